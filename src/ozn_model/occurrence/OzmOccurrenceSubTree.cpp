// Operations on everything below an occurrence.
#include <unordered_set>
#include <vector>

#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/occurrence/OccurrenceSupport.h"
#include "ozn_model/occurrence/OccurrenceTakeBack.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

/// Pairs the occurrences and instances of two sub-trees by their positions, as far as the source is built.
void st_PrepareOccurrenceMap(const OzmOccurrencePtr& pzSrcOcc, const OzmOccurrencePtr& pzDstOcc,
                             OzmElementMap& zMap) try {
    zMap.InsertOccurrence(pzSrcOcc, pzDstOcc);
    if (pzSrcOcc->IsChildOccInstListOmitted()) {
        OZN_ASSERT(pzDstOcc->IsChildOccInstListOmitted());
        return;
    }

    const auto listSrcChild = pzSrcOcc->GetChildOccInstList();
    const auto listDstChild = pzDstOcc->GetChildOccInstList();
    OZN_ASSERT(listSrcChild.size() == listDstChild.size());
    auto itDst = listDstChild.begin();
    for (const OzmOccInstPtr& pzSrcInst : listSrcChild) {
        const OzmOccInstPtr pzDstInst = *itDst;
        const OzmOccurrencePtr pzSrcChild = pzSrcInst->GetChildOccurrence();
        const OzmOccurrencePtr pzDstChild = pzDstInst->GetChildOccurrence();
        OZN_REQUIRE(pzSrcChild, "! pzSrcOcc.IsNull()");
        OZN_REQUIRE(pzDstChild, "! pzDstOcc.IsNull()");
        zMap.InsertOccInst(pzSrcInst, pzDstInst);
        st_PrepareOccurrenceMap(pzSrcChild, pzDstChild, zMap);
        ++itDst;
    }
    OZN_ASSERT(itDst == listDstChild.end());
} catch (...) {
    RethrowLogged("st_PrepareOccurrenceMap");
}

/// The bases of the source's own placements, at any depth of its built children. Children built from a base place
/// nothing new.
void st_CollectPlacedBases(const OzmOccurrence& zSource, std::vector<const OzmOccurrence*>& zBases) {
    for (const OzmOccInstPtr& pzInst : zSource.GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence();
        if (!pzChild) continue;
        const OzmOccurrencePtr pzChildBase = pzChild->GetBaseOccurrence();
        if (pzInst->IsOriginal() && pzChildBase) zBases.push_back(pzChildBase.Get());
        st_CollectPlacedBases(*pzChild, zBases);
    }
}

/// Whether copying the source's built children under the target would let an occurrence reach itself. One walk up
/// from the target serves all the placements.
bool st_CopyWouldContainItself(const OzmOccurrence& zTarget, const OzmOccurrence& zSource) {
    std::vector<const OzmOccurrence*> zBases;
    st_CollectPlacedBases(zSource, zBases);
    if (zBases.empty()) return false;
    std::unordered_set<const OzmOccurrence*> zSought;
    for (const OzmOccurrence* pBase : zBases) {
        if (pBase->GetOwnerOccTreeScope() == zTarget.GetOwnerOccTreeScope()) return true;
        zSought.insert(pBase);
    }
    return MeetsOnTheWayUp({&zTarget}, [&](const OzmOccurrence& zOcc) { return zSought.contains(&zOcc); });
}

/// The occurrence and the built ones below it: each gets a base in the new tree.
void st_CollectBuilt(const OzmOccurrence& zOcc, std::vector<const OzmOccurrence*>& zBuilt) {
    zBuilt.push_back(&zOcc);
    for (const OzmOccInstPtr& pzInst : zOcc.GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        if (const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence()) st_CollectBuilt(*pzChild, zBuilt);
    }
}

/// Records, before the first change, every object that moving the built sub-tree onto its mapped bases changes, so
/// that the move itself needs no memory and cannot stop halfway. A base that the map lacks refuses the move here, with
/// nothing changed yet.
void st_PrepareRebasing(OzmOccurrence& zOcc, const OzmElementMap& zMap) {
    const OzmOccurrencePtr pzBase = zOcc.GetBaseOccurrence();
    const OzmOccurrencePtr pzNewBase = pzBase ? zMap.FindOccurrence(pzBase) : nullptr;
    OZN_REQUIRE(pzNewBase, "! pzNewBaseOcc.IsNull()");
    zOcc.PreChange();
    pzBase->PreChange();
    pzNewBase->PreChange();
    for (const OzmOccInstPtr& pzInst : zOcc.GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        const OzmOccInstPtr pzBaseInst = pzInst->GetBaseOccInst();
        const OzmOccInstPtr pzNewBaseInst = pzBaseInst ? zMap.FindOccInst(pzBaseInst) : nullptr;
        OZN_REQUIRE(pzNewBaseInst, "!pNewBaseInst.IsNull()");
        const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence();
        OZN_REQUIRE(pzChild, "! pzChildOcc.IsNull()");
        pzInst->PreChange();
        pzBaseInst->PreChange();
        pzNewBaseInst->PreChange();
        st_PrepareRebasing(*pzChild, zMap);
    }
}

}  // namespace

bool OzmOccurrence::IsIndependent(const OzmOccurrencePtr& pzOther) try {
    if (!pzOther) return true;
    if (GetOriginalOccurrence() == pzOther->GetOriginalOccurrence()) return false;
    for (const OzmOccInstPtr& pzInst : pzOther->GetChildOccInstList()) {
        if (!IsIndependent(pzInst->GetChildOccurrence())) return false;
    }
    return true;
} catch (...) {
    RethrowLogged("OzmOccurrence::IsIndependent");
}

void OzmOccurrence::ReplaceBaseOccurrence(const OzmOccTreePtr& pzNewBaseOccTree, OzmElementMap* pzOldToNew) try {
    OZN_REQUIRE(pzNewBaseOccTree, "! pzNewBaseOccTree.IsNull()");
    const OzmOccurrencePtr pzBaseOcc = GetBaseOccurrence();
    OZN_REQUIRE(pzBaseOcc, "! pzBaseOcc.IsNull()");
    OZN_ASSERT(pzBaseOcc->IsRoot());
    const OzmOccurrencePtr pzNewBaseOcc = pzNewBaseOccTree->GetRootOccurrence();
    OZN_REQUIRE(pzNewBaseOcc, "! pzNewBaseOcc.IsNull()");
    // Each occurrence here and below takes a base in the new tree, so none of them may be reached from that tree.
    std::vector<const OzmOccurrence*> zRebased;
    st_CollectBuilt(*this, zRebased);
    const OzmOccTreeScope* pNewScope = pzNewBaseOcc->GetOwnerOccTreeScope().Get();
    OZN_REQUIRE(
        !MeetsOnTheWayUp(zRebased,
                         [&](const OzmOccurrence& zOcc) { return zOcc.GetOwnerOccTreeScope().Get() == pNewScope; }),
        kTreeWouldContainItself);

    OzmElementMap zLocalMap;
    OzmElementMap& zMap = pzOldToNew ? *pzOldToNew : zLocalMap;
    st_PrepareOccurrenceMap(pzBaseOcc, pzNewBaseOcc, zMap);
    st_PrepareRebasing(*this, zMap);
    const OzmEditUnderWay zUnderWay(*this);
    ReplaceBaseOccurrenceAfterMap(&zMap);

    // The model's index of the trees it places must name the tree that this placement shows now.
    const OzmModelSession* pzSession = GetModelSessionRawPointer();
    const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr;
    if (const OzmOccInstPtr pzInst = GetParentOccInst(); pzModel && pzInst) {
        pzModel->FollowReplacedBase(pzBaseOcc->GetOwnerOccTree(), pzNewBaseOccTree, pzInst);
    }
} catch (...) {
    RethrowLogged("OzmOccurrence::ReplaceBaseOccurrence");
}

void OzmOccurrence::ReplaceBaseOccurrenceAfterMap(const OzmElementMap* pmapOcc) try {
    OZN_ASSERT(pmapOcc);
    const OzmOccurrencePtr pzNewBaseOcc = IsOriginal() ? nullptr : pmapOcc->FindOccurrence(GetBaseOccurrence());
    OZN_REQUIRE(pzNewBaseOcc, "! pzNewBaseOcc.IsNull()");
    m_zBaseRUH.Detach(true);
    pzNewBaseOcc->m_zDerivedRUH.Insert(nullptr, &m_zBaseRUH);

    for (const OzmOccInstPtr& pzInst : m_zChildOccInstsRUH) {
        pzInst->SetBaseInstanceForNoxInternalUse(pzInst->IsOriginal() ? nullptr
                                                                      : pmapOcc->FindOccInst(pzInst->GetBaseOccInst()));
        const OzmOccurrencePtr pzChildOcc = pzInst->GetChildOccurrence();
        OZN_REQUIRE(pzChildOcc, "! pzChildOcc.IsNull()");
        pzChildOcc->ReplaceBaseOccurrenceAfterMap(pmapOcc);
    }
} catch (...) {
    RethrowLogged("OzmOccurrence::ReplaceBaseOccurrenceAfterMap");
}

void OzmOccurrence::CopyChildrenFrom(const OzmOccurrencePtr& pzSource, OzmElementMap* pzOrgToNew) try {
    OZN_ASSERT(!pzSource.IsNull());
    OZN_ASSERT(GetBaseOccurrence() == pzSource->GetBaseOccurrence());
    if (pzSource == this) return;
    // Clearing the children would take the source, or this occurrence, away with them.
    OZN_REQUIRE(!IsAtOrBelow(*pzSource, *this) && !IsAtOrBelow(*this, *pzSource),
                "the source lies below or above this occurrence");
    OZN_REQUIRE(!st_CopyWouldContainItself(*this, *pzSource), kTreeWouldContainItself);

    // Two lists that mirror the same base: this one only loses its children.
    if (pzSource->IsChildOccInstListOmitted() && !m_bConfigured) return m_zChildOccInstsRUH.DeleteAllElement();

    const std::vector<OzmOccInstPtr> zFormer = m_zChildOccInstsRUH.Snapshot();
    const std::vector<OzmOccInstPtr> zSources = pzSource->GetChildOccInstList().Snapshot();
    // The copies come first, beside the former children, so that a copy that cannot be finished can go again with
    // nothing lost: what it made in this tree and in the trees that place this occurrence (where the new children are
    // passed on), and the configuration that it gave on the way up.
    std::vector<OzmOccTree::MemberEnds> zEnds;
    std::unordered_set<const OzmOccTreeScope*> zNoted;
    std::vector<OzmOccurrence*> zReached{this};
    for (std::size_t i = 0; i < zReached.size(); ++i) {
        OzmOccTreeScope* pScope = zReached[i]->m_zOwnerScopeRUH.GetRawPair();
        if (pScope && zNoted.insert(pScope).second) zEnds.push_back(OzmOccTree::NoteMemberEnds(*pScope));
        for (const OzmOccurrencePtr& pzDerived : zReached[i]->m_zDerivedRUH) zReached.push_back(pzDerived.Get());
    }
    std::vector<OzmOccurrence*> zUnconfigured;
    std::vector<OzmOccInst*> zUnconfiguredInsts;
    for (OzmOccurrence* pOcc = this; pOcc && !pOcc->m_bConfigured;) {
        zUnconfigured.push_back(pOcc);
        OzmOccInst* pInst = pOcc->m_zParentOccInstRUH.GetRawPair();
        if (!pInst || pInst->m_bConfigured) break;
        zUnconfiguredInsts.push_back(pInst);
        pOcc = pInst->m_zParentOccurrenceRUH.GetRawPair();
    }

    try {
        // Otherwise a list that the source has pruned to nothing would count as omitted here.
        if (pzSource->IsConfigured()) ConfigureWithoutBuild();
        for (const OzmOccInstPtr& pzSrcInst : zSources) {
            const OzmOccurrencePtr pzSrcChildOcc = pzSrcInst->GetChildOccurrence();
            OZN_ASSERT(!pzSrcChildOcc.IsNull());
            OzmOccInstPtr pzNewInst;
            if (pzSrcInst->IsOriginal()) {
                ConfigureWithoutBuild();  // The base's children come from the source, if at all.
                pzNewInst = AttachChildOccFromChildBase(pzSrcChildOcc->GetBaseOccurrence());
            } else {
                pzNewInst = InsertChildOccInstForBaseOccInst(pzSrcInst->GetBaseOccInst());
            }

            const OzmOccurrencePtr pzNewChildOcc = pzNewInst->GetChildOccurrence();
            if (pzOrgToNew) pzOrgToNew->InsertOccurrence(pzSrcChildOcc, pzNewChildOcc);
            pzNewInst->CopyOccInstPropertiesFrom(pzSrcInst);
            pzNewChildOcc->CopyPropertiesFrom(pzSrcChildOcc);
            pzNewChildOcc->SetRepresentationWithoutConfigureForNoxInternalUse(pzSrcChildOcc->GetRepresentation());
            if (!pzSrcChildOcc->IsChildOccInstListOmitted()) {
                pzNewChildOcc->CopyChildrenFrom(pzSrcChildOcc, pzOrgToNew);
            }
        }
    } catch (...) {
        // Whatever the records cost, the take-back runs to its end.
        const OzmObjectAccess::ElementDeletionScope zTakingBack(*this);
        OzmObjectAccess::NoteChangeInElementDeletion(*this);
        for (auto it = zEnds.rbegin(); it != zEnds.rend(); ++it) OzmOccTree::TakeBackMembersSince(*it);
        try {
            for (OzmOccurrence* pOcc : zUnconfigured) {
                if (pOcc->m_bConfigured) pOcc->SetConfiguredForNoxInternalUse(false);
            }
            for (OzmOccInst* pInst : zUnconfiguredInsts) {
                if (pInst->m_bConfigured) pInst->SetConfiguredForNoxInternalUse(false);
            }
        } catch (...) {
            ClearCaught("OzmOccurrence::CopyChildrenFrom", "a configuration stays");
        }
        throw;
    }

    // The former children go last, in one deletion that runs to its end once it has begun.
    const OzmObjectAccess::ElementDeletionScope zReplacing(*this);
    OzmObjectAccess::NoteChangeInElementDeletion(*this);
    for (const OzmOccInstPtr& pzFormer : zFormer) pzFormer->DeleteElement();
} catch (...) {
    RethrowLogged("OzmOccurrence::CopyChildrenFrom");
}

}  // namespace ozn
