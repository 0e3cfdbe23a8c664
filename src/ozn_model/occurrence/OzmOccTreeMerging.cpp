#include <vector>

#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/occurrence/OccurrenceSupport.h"

namespace ozn {
namespace {

/// Whether the merged tree would let an occurrence reach itself. The two roots become one, so that happens when either
/// reaches either, through anything but a placement of the source within the target, which goes with the source.
bool st_WouldContainItself(const OzmOccTreePtr& pzTarget, const OzmOccTreePtr& pzSource) {
    const OzmOccurrencePtr pzRoot = pzTarget->GetRootOccurrence();
    const OzmOccurrencePtr pzSourceRoot = pzSource->GetRootOccurrence();
    std::vector<const OzmOccurrence*> zAbove;
    for (const OzmOccurrencePtr& pzRootOf : {pzRoot, pzSourceRoot}) {
        for (const OzmOccurrencePtr& pzPlaced : pzRootOf->GetCurrentDerivedOccurrences()) {
            if (pzRootOf == pzSourceRoot && pzPlaced->GetOwnerOccTree() == pzTarget) continue;
            zAbove.push_back(pzPlaced.Get());
        }
    }
    if (zAbove.empty()) return false;
    return MeetsOnTheWayUp(
        zAbove, [&](const OzmOccurrence& zOcc) { return &zOcc == pzRoot.Get() || &zOcc == pzSourceRoot.Get(); });
}

void st_MergeRepresentations(OzmOccurrence& zRoot, const OzmOccurrence& zSourceRoot) {
    OzmCompRepPtr pzSourceRep = zSourceRoot.GetRepresentation();
    if (const OzmCompRepPtr pzRep = zRoot.GetRepresentation()) {
        pzRep->MergeCompRepWith(&pzSourceRep);
    } else {
        zRoot.SetRepresentation(pzSourceRep);
    }
}

}  // namespace

void OzmOccTree::ImmigrateOccInst(const OzmOccInstPtr& pzOccInst) {
    const OzmOccTreeScopePtr pzScope = GetOccTreeScope();
    pzOccInst->m_zOwnerScopeRUH.Detach(false);
    pzScope->m_zOccInstsRUH.Insert(nullptr, &pzOccInst->m_zOwnerScopeRUH);
    pzOccInst->SetId(pzScope->IncreaseOccInstId());

    const OzmOccurrencePtr pzChild = pzOccInst->GetChildOccurrence();
    if (!pzChild) return;
    pzChild->m_zOwnerScopeRUH.Detach(false);
    pzScope->m_zOccurrencesRUH.Insert(nullptr, &pzChild->m_zOwnerScopeRUH);
    pzChild->SetId(pzScope->IncreaseOccId());
    for (const OzmOccInstPtr& pzBelow : pzChild->m_zChildOccInstsRUH) ImmigrateOccInst(pzBelow);
}

void OzmOccTree::MoveToFront(OzmOccInst& zOccInst) {
    if (OzmOccurrence::ChildOccInstRUH* pzSiblings = zOccInst.m_zParentOccurrenceRUH.GetPairRUH();
        pzSiblings && pzSiblings->GetFirstRUH() != &zOccInst.m_zParentOccurrenceRUH) {
        pzSiblings->Move(pzSiblings->GetFirstRUH(), &zOccInst.m_zParentOccurrenceRUH);
    }
    for (const OzmOccInstPtr& pzDerived : zOccInst.m_zDerivedRUH) MoveToFront(*pzDerived);
}

void OzmOccTree::TakeOverPlacementsOf(OzmOccurrence& zSourceRoot, const std::vector<OzmOccInstPtr>& zEarlierChildren) {
    const OzmOccurrencePtr pzRoot = GetRootOccurrence();
    for (const OzmOccurrencePtr& pzPlaced : zSourceRoot.GetDerivedOccurrenceList().Snapshot()) {
        if (const OzmElementOwnerPtr pzOwner = pzPlaced->GetElementOwner(); !pzOwner || pzOwner == this) continue;
        pzPlaced->m_zBaseRUH.Detach(false);
        pzRoot->m_zDerivedRUH.Insert(nullptr, &pzPlaced->m_zBaseRUH);

        // A built list never asks its base again. It gets the children in the order that an omitted one would.
        if (!pzPlaced->IsChildOccInstListOmitted()) {
            std::vector<OzmOccInstPtr> zAdded;
            for (const OzmOccInstPtr& pzChild : zEarlierChildren) {
                zAdded.push_back(pzPlaced->InsertChildOccInstForBaseOccInst(pzChild));
            }
            for (auto it = zAdded.rbegin(); it != zAdded.rend(); ++it) MoveToFront(**it);
        } else if (pzPlaced->HasBuiltDerivedOccurrence()) {
            pzPlaced->BuildChildOccInstFromBaseOccurrence();
        }
    }
}

/// They have moved here already, but may still name occurrences that are about to be deleted with the source.
void OzmOccTree::TakeOverAssyElementsOf(OzmOccTree& zSource) {
    for (const OzmOccurrencePtr& pzOcc : zSource.GetOccTreeScope()->m_zOccurrencesRUH) {
        const OzmOccurrence::AssyElementList& zList = *pzOcc;
        for (const OzmAssyElementPtr& pzElement : std::vector<OzmAssyElementPtr>(zList.begin(), zList.end())) {
            if (pzElement->GetElementOwner() != this) continue;
            if (pzOcc->IsRoot()) {
                pzElement->PreChange();
                pzElement->StoreSpecifyingOccurrence(GetRootOccurrence());
            } else {
                pzElement->DeleteElement();
            }
        }
    }
}

void OzmOccTree::MergeOccTreeWith(OzmOccTreePtr* ppzTreeToBeDeleted) try {
    OZN_REQUIRE(ppzTreeToBeDeleted, "ppzTreeToBeDeleted != NULL");
    const OzmOccTreePtr pzSource = *ppzTreeToBeDeleted;
    if (!pzSource || pzSource->IsDeletedObject()) return ppzTreeToBeDeleted->Reset();
    if (pzSource == this) return;

    const bool bSameComponent = GetOwnerComponent() == pzSource->GetOwnerComponent();
    const OzmOccurrencePtr pzRoot = GetRootOccurrence();
    const OzmOccurrencePtr pzSourceRoot = pzSource->GetRootOccurrence();
    OZN_REQUIRE(!st_WouldContainItself(this, pzSource), "the merged occurrence tree would contain itself");

    const std::vector<OzmOccInstPtr> zEarlierChildren = pzRoot->GetChildOccInstList().Snapshot();
    for (const OzmOccInstPtr& pzChild : pzSourceRoot->GetChildOccInstList().Snapshot()) {
        if (pzChild->GetElementOwner() != pzSource) continue;
        ImmigrateOccInst(pzChild);
        pzChild->m_zParentOccurrenceRUH.Detach(false);
        pzRoot->AttachChildOccInst(pzChild);
    }
    st_MergeRepresentations(*pzRoot, *pzSourceRoot);
    TakeOverPlacementsOf(*pzSourceRoot, zEarlierChildren);

    GetChildScope()->MoveAllElementsInElementOwnerFrom(pzSource->GetChildScope());
    TakeOverAssyElementsOf(*pzSource);
    if (bSameComponent) CopyAttrUseFrom(pzSource, false);
    CopyPropertiesFrom(pzSource);
    pzSource->DeleteElement();

    const OzmModelSession* pzSession = GetModelSessionRawPointer();
    if (const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr) {
        pzModel->RebuildAttachMap(OzmModel::Misfits::SKIP);
    }
    if (pzSource->IsDeletedObject()) ppzTreeToBeDeleted->Reset();
} catch (...) {
    RethrowLogged("OzmOccTree::MergeOccTreeWith");
}

}  // namespace ozn
