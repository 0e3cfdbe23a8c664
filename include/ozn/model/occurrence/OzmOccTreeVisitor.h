#pragma once

#include <array>
#include <unordered_set>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/utility/core/OzuNonCopyable.h"

namespace ozn {

/// The base of depth-first walks over occurrence trees. A visitor serves one walk, and enters each occurrence once.
///
/// By default it builds nothing: it walks an occurrence's base, and then the children that the occurrence has built.
/// To meet every placement instead, switch the bases off and have OnIsVisitChildOccInst answer true.
class OZN_API OzmOccTreeVisitor : private OzuNonCopyable {
public:
    OzmOccTreeVisitor();
    virtual ~OzmOccTreeVisitor();

    /// False when a hook stopped the walk.
    bool Visit(const OzmOccurrencePtr& pzOcc);
    /// Walks each tree that is attached to the model, after reporting its top instance, whose matrix does not count.
    bool Visit(const OzmModelSessionPtr& pzSession);

    bool IsVisitBaseOccurrence() const { return m_bVisitBaseOccurrence; }
    void SetVisitBaseOccurrence(bool bVisit) { m_bVisitBaseOccurrence = bVisit; }

    /// False stops the whole walk.
    virtual bool OnOccurrenceFound(const OzmOccurrencePtr& pzOcc) = 0;
    virtual bool OnOccInstFound(const OzmOccInstPtr& pzInst) = 0;

protected:
    /// The product of the "$Xform" of the instances on the current path, as 16 doubles. In OnOccInstFound that
    /// includes the instance found.
    virtual void GetInheritedMatrix(double* adTransform);
    /// Follows each OnOccurrenceFound that answered true, even when the walk stops or fails.
    virtual void OnExitOccurrence(const OzmOccurrencePtr& pzOcc);
    /// By default, true unless the child list is omitted.
    virtual bool OnIsVisitChildOccInst(const OzmOccurrencePtr& pzOcc);

private:
    bool VisitBaseAndChildren(const OzmOccurrencePtr& pzOcc);

    std::unordered_set<OzmOccurrencePtr> m_zVisited;
    std::vector<std::array<double, 16>> m_zMatrixStack;
    bool m_bVisitBaseOccurrence = true;
};

/// For a walk that cares about occurrences only.
class OZN_API OzmOccTreeOccurrenceVisitor : public OzmOccTreeVisitor {
public:
    bool OnOccInstFound(const OzmOccInstPtr& pzInst) override;
};

/// For a walk that cares about instances only.
class OZN_API OzmOccTreeOccInstVisitor : public OzmOccTreeVisitor {
public:
    bool OnOccurrenceFound(const OzmOccurrencePtr& pzOcc) override;
};

}  // namespace ozn
