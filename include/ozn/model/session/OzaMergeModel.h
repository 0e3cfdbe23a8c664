#pragma once

#include <map>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/session/OzmModelSession.h"

// What has to come along when content is cloned, or moves from one session to another.

namespace ozn {

/// Leads from a pattern of the source to the pattern of the target that stands for it.
using OzmHatchingPatternMap = std::map<OzmHatchingPatternPtr, OzmHatchingPatternPtr>;

/// Has the target hand out every colour that the source has handed out.
OZN_API void OzaMergeMaterialColor(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget);
/// Copies the files attached to the source. Where an id is taken, the target keeps its own file.
OZN_API void OzaMergeModelAttachedFile(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget);
/// Copies the patterns of which the target has none of the same name and definition, and adds all pairs to the map.
OZN_API void OzaMergeHatchingPatternContainer(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget,
                                              OzmHatchingPatternMap& zPatternMap);

/// Sets an element's hatching properties again, to the map's patterns or, with an empty map, to their own; an element
/// that has any then joins `pzFamily`. A property is removed when its pattern is gone, or when a map that is not empty
/// leaves it with a pattern of another session than the family's.
OZN_API void OzaOverWriteHatchingPatternProperty(OzmObjectPtr pzObject, OzmObjectFamily* pzFamily,
                                                 const OzmHatchingPatternMap& zPatternMap);

/// Doubles the references to the first owner's elements for their counterparts, which the map must have.
/// Both owners must be loaded.
OZN_API void OzaCopyElementReferenceOfPointerElementProperty(const OzmElementOwnerPtr& pzOriginalPointee,
                                                             const OzmElementOwnerPtr& pzNewPointee,
                                                             OzmElementMap* pzOrgToNew);

}  // namespace ozn
