/*
 * Walks occurrence trees depth first, calling hooks for the instances and occurrences it meets,
 * and keeps a stack of instance transforms along the current path. Visiting a session starts a
 * walk at the root of each top component tree; visiting an occurrence goes through its base, if
 * enabled, and then its children. A false from a found hook ends the whole walk, passed up through
 * the nested calls.
 */
#include "ozn/model/occurrence/OzmOccTreeVisitor.h"

#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/support/Vector.h"

namespace ozn {
namespace {

constexpr std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

OzmOccTreeVisitor::OzmOccTreeVisitor() : m_zMatrixStack{kIdentity} {}

OzmOccTreeVisitor::~OzmOccTreeVisitor() = default;

bool OzmOccTreeVisitor::Visit(const OzmOccurrencePtr& pzOcc) try {
    OZN_REQUIRE(pzOcc, "! pzOcc.IsNull()");
    // An occurrence shared by several paths is reported only on the first one. Meeting it again
    // counts as success, so the walk goes on with its siblings.
    if (!m_zVisited.insert(pzOcc).second) return true;
    if (!OnOccurrenceFound(pzOcc)) return false;

    // No scope guard, since the hook may throw as well.
    bool bFinished = false;
    try {
        bFinished = VisitBaseAndChildren(pzOcc);
    } catch (...) {
        // Once OnOccurrenceFound has accepted an occurrence, its exit hook runs whether the walk
        // below finishes, stops or throws.
        OnExitOccurrence(pzOcc);
        throw;
    }
    OnExitOccurrence(pzOcc);
    return bFinished;
} catch (...) {
    RethrowLogged("OzmOccTreeVisitor::VisitOccurrence");
}

bool OzmOccTreeVisitor::VisitBaseAndChildren(const OzmOccurrencePtr& pzOcc) {
    // The base is visited under the same matrices as the occurrence itself, since no instance lies
    // between them.
    if (m_bVisitBaseOccurrence && !pzOcc->IsOriginal() && !Visit(pzOcc->GetBaseOccurrence())) return false;
    if (!OnIsVisitChildOccInst(pzOcc)) return true;

    OzmOccInstPtr pzInst;  // Held until the iterator has left it, in case a hook deletes it.
    for (const OzmOccInstPtr& pzNext : pzOcc->GetChildOccInstList()) {
        pzInst = pzNext;
        OZN_REQUIRE(pzInst, "! pzInst.IsNull()");
        // Pushed before the hooks run, so GetInheritedMatrix called from OnOccInstFound already
        // includes this instance.
        pzInst->GetTransformationProperty("$Xform", m_zMatrixStack.emplace_back(kIdentity).data());
        const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence();
        OZN_REQUIRE(pzChild, "! pzChild.IsNull()");
        if (!OnOccInstFound(pzInst) || !Visit(pzChild)) return false;
        m_zMatrixStack.pop_back();
    }
    return true;
}

bool OzmOccTreeVisitor::Visit(const OzmModelSessionPtr& pzSession) try {
    OZN_ASSERT(!pzSession.IsNull());
    std::vector<OzmOccTreePtr> zTrees;
    pzSession->CollectTopComponentOccTree(&zTrees);
    for (const OzmOccTreePtr& pzTree : zTrees) {
        const OzmOccInstPtr pzRootInst = pzSession->GetModelTopOccInstFor(pzTree);
        OZN_REQUIRE(pzRootInst, "! pzRootInst.IsNull()");
        // No matrix is pushed for the top instance.
        if (!OnOccInstFound(pzRootInst) || !Visit(pzTree->GetRootOccurrence())) return false;
    }
    return true;
} catch (...) {
    RethrowLogged("OzmOccTreeVisitor::Visit");
}

void OzmOccTreeVisitor::GetInheritedMatrix(double* adTransform) try {
    OZN_REQUIRE(adTransform, "adTransform != NULL");
    std::array<double, 16> zProduct = kIdentity;
    // Multiplies from the outermost entry inwards: a stack of identity, A, B gives A times B.
    for (const std::array<double, 16>& zFactor : m_zMatrixStack) {
        const std::array<double, 16> zOuter = zProduct;
        zqMtxPrd(4, 4, 4, zOuter.data(), zFactor.data(), zProduct.data());
    }
    zqMtxCpy(4, 4, zProduct.data(), adTransform);
} catch (...) {
    RethrowLogged("OzlOccTreeVisitor::GetInheritedMatrix");
}

void OzmOccTreeVisitor::OnExitOccurrence(const OzmOccurrencePtr& /*pzOcc*/) {}

// By default an omitted child list is not asked for, and the walk goes no deeper there.
bool OzmOccTreeVisitor::OnIsVisitChildOccInst(const OzmOccurrencePtr& pzOcc) {
    return !pzOcc->IsChildOccInstListOmitted();
}

bool OzmOccTreeOccurrenceVisitor::OnOccInstFound(const OzmOccInstPtr& /*pzInst*/) { return true; }

bool OzmOccTreeOccInstVisitor::OnOccurrenceFound(const OzmOccurrencePtr& /*pzOcc*/) { return true; }

}  // namespace ozn
