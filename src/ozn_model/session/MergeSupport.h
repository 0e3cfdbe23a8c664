#pragma once

#include <functional>
#include <vector>

#include "ozn/model/session/OzaMergeModel.h"

namespace ozn {

/// OzaCopyElementReferenceOfPointerElementProperty for the elements that `isWanted` accepts.
void CopyElementReferences(const OzmElementOwnerPtr& pzOriginalPointee, const OzmElementOwnerPtr& pzNewPointee,
                           const OzmElementMap* pzOrgToNew, const std::function<bool(const OzmElementPtr&)>& isWanted);

/// Gives the objects the target's family and patterns, and then announces them there as created.
void RehomeObjects(const std::vector<OzmObjectPtr>& zObjects, OzmModelSession& zTarget,
                   const OzmHatchingPatternMap& zPatternMap);

/// Removes the element's generic relations to elements of other sessions, and returns how many there were.
std::size_t CutRelationsOutOfSession(OzmElement& zElement);

/// Appends those that something other than `zObjects` holds, if there is a list.
void ReportMovedObjects(const std::vector<OzmObjectPtr>& zObjects, std::vector<OzmObjectPtr>* pzMovedObjects);

}  // namespace ozn
