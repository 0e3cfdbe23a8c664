#include <algorithm>
#include <utility>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/occurrence/OccurrenceSupport.h"
#include "ozn_model/occurrence/OccurrenceTakeBack.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"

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

/// An item that the merge takes out of a list, and where it stood there.
template <class Ring>
struct Moved {
    typename Ring::ItemPtr pzItem;
    Ring* pFormerRing = nullptr;
    typename Ring::PairRUH* pFormerNext = nullptr;
    std::int32_t iFormerId = -1;
};

template <class Ring>
void st_Leave(Moved<Ring>& zMoved, typename Ring::PairRUH& zHandle) {
    zMoved.pFormerRing = zHandle.GetPairRUH();
    typename Ring::PairRUH* pNext = zHandle.GetNextRUH();
    zMoved.pFormerNext = pNext && pNext->GetRawObject() ? pNext : nullptr;
    zHandle.Detach(false);
}

/// Puts the item back where it stood. Taken back in the reverse order of leaving, each finds its former neighbour.
template <class Ring>
void st_Return(const Moved<Ring>& zMoved, typename Ring::PairRUH& zHandle) {
    if (!zMoved.pFormerRing) return;
    zHandle.Detach(false);
    typename Ring::PairRUH* pNext = zMoved.pFormerNext;
    if (pNext && pNext->GetPairRUH() != zMoved.pFormerRing) pNext = nullptr;
    zMoved.pFormerRing->Insert(pNext, &zHandle);
}

}  // namespace

struct OzmOccTree::Merging {
    OzmOccTreePtr pzSource;
    bool bSameComponent = false;
    /// A root that a tree lacks is made first, and goes again, with the scope made for it, when the merge fails.
    struct Root {
        OzmOccTree* pTree = nullptr;
        bool bHadRoot = true, bHadScope = true;
        MemberEnds zEnds;
    };
    Root zRoots[2];
    /// Taking over the source's aliases may give this tree one of its own in its component.
    bool bHadAlias = true;
    std::uint64_t nFormerAliasIndex = 0;
    OzmOccTreeScopePtr pzScope, pzSourceScope;
    OzmOccurrencePtr pzRoot, pzSourceRoot;
    bool bRootWasConfigured = false;

    /// A child of the source's root that comes here, and where its members begin in the lists below.
    struct Coming {
        Moved<OzmOccurrence::ChildOccInstRUH> zChild;
        std::size_t nFirstInst = 0, nFirstOcc = 0;
    };
    std::vector<Coming> zComing;
    std::vector<Moved<OzmOccTreeScope::OccInstRUH>> zInsts;
    std::vector<Moved<OzmOccTreeScope::OccurrenceRUH>> zOccs;
    std::size_t nInstsMoved = 0, nOccsMoved = 0, nComingLeft = 0;

    /// The placements of the source in third trees, which take this root as their base.
    std::vector<Moved<OzmOccurrence::DerivedOccurrenceRUH>> zPlaced;
    std::size_t nPlacedMoved = 0;
    std::vector<OzmOccInstPtr> zEarlierChildren;
    /// Where the trees that can gain members on the way ended before, to take those members back.
    std::vector<MemberEnds> zEnds;

    /// The attribute uses copied from the source that this tree did not have.
    CopiedAttrUses zUses;
    /// The assembly elements that come here naming an occurrence that stays in the source, and whether that is its
    /// root.
    std::vector<std::pair<OzmAssyElementPtr, bool>> zAssyElements;
    /// The source's scope contents and values, made ready to be taken over with no memory.
    OzmElementOwnerScope::TakeOver zTakeOver;
    std::vector<OzmPropertyValue> zValues;
};

void OzmOccTree::PrepareMerging(Merging& zMerging) {
    OzmOccTree& zSource = *zMerging.pzSource;
    zMerging.pzScope = GetOccTreeScope();
    zMerging.pzSourceScope = zSource.GetOccTreeScope();
    OzmOccurrence& zRoot = *zMerging.pzRoot;
    OzmOccurrence& zSourceRoot = *zMerging.pzSourceRoot;
    zMerging.zEarlierChildren = zRoot.GetChildOccInstList().Snapshot();

    // The members that come, in the order that they come.
    const auto collect = [&](const auto& self, const OzmOccInstPtr& pzInst) -> void {
        pzInst->PreChange();
        zMerging.zInsts.push_back({pzInst, nullptr, nullptr, pzInst->GetId()});
        const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence();
        if (!pzChild) return;
        pzChild->PreChange();
        zMerging.zOccs.push_back({pzChild, nullptr, nullptr, pzChild->GetId()});
        for (const OzmOccInstPtr& pzBelow : pzChild->m_zChildOccInstsRUH) self(self, pzBelow);
    };
    for (const OzmOccInstPtr& pzChild : zSourceRoot.GetChildOccInstList().Snapshot()) {
        if (pzChild->GetElementOwner() != zMerging.pzSource) continue;
        zMerging.zComing.push_back({{pzChild}, zMerging.zInsts.size(), zMerging.zOccs.size()});
        collect(collect, pzChild);
    }
    for (const OzmOccurrencePtr& pzPlaced : zSourceRoot.GetDerivedOccurrenceList().Snapshot()) {
        if (const OzmElementOwnerPtr pzOwner = pzPlaced->GetElementOwner(); !pzOwner || pzOwner == this) continue;
        pzPlaced->PreChange();
        zMerging.zPlaced.push_back({pzPlaced});
    }
    zMerging.pzScope->PreChange();
    zMerging.pzSourceScope->PreChange();
    zRoot.PreChange();
    zSourceRoot.PreChange();

    // Passing the children on makes members in the trees that place this one, and so does giving them to the
    // placements that come here; each tree is noted once. Neither this tree nor the source is among them, since the
    // result would contain itself.
    std::vector<OzmOccurrence*> zReached{&zRoot};
    for (const auto& zPlaced : zMerging.zPlaced) zReached.push_back(zPlaced.pzItem.Get());
    std::vector<const OzmOccTreeScope*> zNoted{zMerging.pzScope.Get(), zMerging.pzSourceScope.Get()};
    for (std::size_t i = 0; i < zReached.size(); ++i) {
        OzmOccTreeScope* pScope = zReached[i]->m_zOwnerScopeRUH.GetRawPair();
        if (pScope && std::find(zNoted.begin(), zNoted.end(), pScope) == zNoted.end()) {
            zNoted.push_back(pScope);
            zMerging.zEnds.push_back(NoteMemberEnds(*pScope));
        }
        for (const OzmOccurrencePtr& pzDerived : zReached[i]->m_zDerivedRUH) zReached.push_back(pzDerived.Get());
    }
}

void OzmOccTree::ImmigrateOccInst(Merging& zMerging, std::size_t nComing) try {
    Merging::Coming& zComing = zMerging.zComing[nComing];
    OzmOccTreeScope& zScope = *zMerging.pzScope;
    const std::size_t nInstsEnd =
        nComing + 1 < zMerging.zComing.size() ? zMerging.zComing[nComing + 1].nFirstInst : zMerging.zInsts.size();
    const std::size_t nOccsEnd =
        nComing + 1 < zMerging.zComing.size() ? zMerging.zComing[nComing + 1].nFirstOcc : zMerging.zOccs.size();
    // Each is counted before it moves, so that one stopped on its way is taken back too.
    while (zMerging.nInstsMoved < nInstsEnd) {
        auto& zMoved = zMerging.zInsts[zMerging.nInstsMoved++];
        st_Leave(zMoved, zMoved.pzItem->m_zOwnerScopeRUH);
        zScope.m_zOccInstsRUH.Insert(nullptr, &zMoved.pzItem->m_zOwnerScopeRUH);
        zMoved.pzItem->SetId(zScope.IncreaseOccInstId());
    }
    while (zMerging.nOccsMoved < nOccsEnd) {
        auto& zMoved = zMerging.zOccs[zMerging.nOccsMoved++];
        st_Leave(zMoved, zMoved.pzItem->m_zOwnerScopeRUH);
        zScope.m_zOccurrencesRUH.Insert(nullptr, &zMoved.pzItem->m_zOwnerScopeRUH);
        zMoved.pzItem->SetId(zScope.IncreaseOccId());
    }

    const OzmOccInstPtr& pzChild = zComing.zChild.pzItem;
    zMerging.nComingLeft = nComing + 1;
    st_Leave(zComing.zChild, pzChild->m_zParentOccurrenceRUH);
    zMerging.pzRoot->AttachChildOccInst(pzChild);
} catch (...) {
    RethrowLogged("OzmOccTree::ImmigrateOccInst");
}

void OzmOccTree::MoveToFront(OzmOccInst& zOccInst) {
    if (OzmOccurrence::ChildOccInstRUH* pzSiblings = zOccInst.m_zParentOccurrenceRUH.GetPairRUH();
        pzSiblings && pzSiblings->GetFirstRUH() != &zOccInst.m_zParentOccurrenceRUH) {
        pzSiblings->Move(pzSiblings->GetFirstRUH(), &zOccInst.m_zParentOccurrenceRUH);
    }
    for (const OzmOccInstPtr& pzDerived : zOccInst.m_zDerivedRUH) MoveToFront(*pzDerived);
}

void OzmOccTree::TakeOverPlacement(Merging& zMerging, std::size_t nPlaced) {
    auto& zMoved = zMerging.zPlaced[nPlaced];
    OzmOccurrence& zPlaced = *zMoved.pzItem;
    zMerging.nPlacedMoved = nPlaced + 1;
    st_Leave(zMoved, zPlaced.m_zBaseRUH);
    zMerging.pzRoot->m_zDerivedRUH.Insert(nullptr, &zPlaced.m_zBaseRUH);

    // A built list never asks its base again. It gets the children in the order that an omitted one would.
    if (!zPlaced.IsChildOccInstListOmitted()) {
        std::vector<OzmOccInstPtr> zAdded;
        zAdded.reserve(zMerging.zEarlierChildren.size());
        for (const OzmOccInstPtr& pzChild : zMerging.zEarlierChildren) {
            zAdded.push_back(zPlaced.InsertChildOccInstForBaseOccInst(pzChild));
        }
        for (auto it = zAdded.rbegin(); it != zAdded.rend(); ++it) MoveToFront(**it);
    } else if (zPlaced.HasBuiltDerivedOccurrence()) {
        zPlaced.BuildChildOccInstFromBaseOccurrence();
    }
}

void OzmOccTree::TakeBackMerging(Merging& zMerging) noexcept {
    // Everything that changes back was recorded on the way. A failure that has cost the history meanwhile would have
    // the taking back record anew, so it goes unrecorded.
    const OzmUnrecordedScope zUnrecorded(*this);
    TakeBackCopiedAttrUsesForNoxInternalUse(zMerging.zUses, "OzmOccTree::MergeOccTreeWith");
    // The members made in other trees first, which lets go of their links to the members that came.
    for (auto it = zMerging.zEnds.rbegin(); it != zMerging.zEnds.rend(); ++it) TakeBackMembersSince(*it);
    try {
        for (std::size_t i = zMerging.nPlacedMoved; i-- > 0;) {
            st_Return(zMerging.zPlaced[i], zMerging.zPlaced[i].pzItem->m_zBaseRUH);
        }
        for (std::size_t i = zMerging.nComingLeft; i-- > 0;) {
            Moved<OzmOccurrence::ChildOccInstRUH>& zChild = zMerging.zComing[i].zChild;
            st_Return(zChild, zChild.pzItem->m_zParentOccurrenceRUH);
        }
        for (std::size_t i = zMerging.nOccsMoved; i-- > 0;) {
            auto& zMoved = zMerging.zOccs[i];
            st_Return(zMoved, zMoved.pzItem->m_zOwnerScopeRUH);
            zMoved.pzItem->SetId(zMoved.iFormerId);
        }
        for (std::size_t i = zMerging.nInstsMoved; i-- > 0;) {
            auto& zMoved = zMerging.zInsts[i];
            st_Return(zMoved, zMoved.pzItem->m_zOwnerScopeRUH);
            zMoved.pzItem->SetId(zMoved.iFormerId);
        }
        if (zMerging.pzRoot && !zMerging.bRootWasConfigured && zMerging.pzRoot->IsConfigured()) {
            zMerging.pzRoot->SetConfiguredForNoxInternalUse(false);
        }
    } catch (...) {
        ClearCaught("OzmOccTree::MergeOccTreeWith", "a member stays where the merge took it");
    }
    if (OzmElementOwnerScope* pOwnerScope = zMerging.bHadAlias ? nullptr : m_zOwnerScopeRUH.GetRawPair()) {
        pOwnerScope->TakeBackNewAlias(*this, zMerging.nFormerAliasIndex);
    }
    for (const Merging::Root& zRoot : zMerging.zRoots) {
        OzmOccTreeScope* pScope = zRoot.pTree && !zRoot.bHadRoot ? zRoot.pTree->m_zChildScopeRUH.GetRawPair() : nullptr;
        if (!pScope) continue;
        TakeBackMembersSince(zRoot.bHadScope ? zRoot.zEnds : MemberEnds{pScope, nullptr, nullptr});
        try {
            if (!zRoot.bHadScope) zRoot.pTree->m_zChildScopeRUH.Set(nullptr);
        } catch (...) {
            ClearCaught("OzmOccTree::MergeOccTreeWith", "a scope made for the merge stays");
        }
    }
}

// Whatever can fail comes first: the records, the lists and the new aliases, and the changes that can be taken back
// with no memory (the members that come, the placements, the attribute uses), ending with the representations'
// merge, which is whole by itself. What follows needs no memory, and the source's deletion goes to its end once
// begun.
void OzmOccTree::NoteBeforeMerging(Merging& zMerging) {
    zMerging.bSameComponent = GetOwnerComponent() == zMerging.pzSource->GetOwnerComponent();
    for (Merging::Root& zRoot : zMerging.zRoots) {
        zRoot.pTree = &zRoot == zMerging.zRoots ? this : zMerging.pzSource.Get();
        zRoot.bHadRoot = zRoot.pTree->FindRootOccurrence() != nullptr;
        OzmOccTreeScope* pScope = zRoot.pTree->m_zChildScopeRUH.GetRawPair();
        zRoot.bHadScope = pScope != nullptr;
        if (pScope) zRoot.zEnds = NoteMemberEnds(*pScope);
    }
    zMerging.bHadAlias = GetElementAlias() != nullptr;
    zMerging.nFormerAliasIndex = GetAssignedAliasIndex();
}

void OzmOccTree::NoteAssyElementsComing(Merging& zMerging) {
    // They come here with the source's contents, but may still name occurrences that go with the source.
    for (const OzmOccurrencePtr& pzOcc : zMerging.pzSourceScope->m_zOccurrencesRUH) {
        for (OzmAssyElement* pElement : static_cast<const OzmOccurrence::AssyElementList&>(*pzOcc)) {
            if (pElement->GetElementOwnerScope() != zMerging.pzSourceScope) continue;
            pElement->PreChange();
            zMerging.zAssyElements.emplace_back(pElement, pzOcc->IsRoot());
        }
    }
}

void OzmOccTree::FinishMerging(Merging& zMerging) {
    // From here on nothing needs memory but what a deletion needs, and a record that cannot be made costs the history
    // instead.
    const OzmObjectAccess::ElementDeletionScope zFinishing(*this);
    OzmObjectAccess::NoteChangeInElementDeletion(*this);
    zMerging.pzScope->TakeOverItems(zMerging.zTakeOver);
    zMerging.pzScope->TakeOverPreparedAliases(*zMerging.zTakeOver.pzSource, zMerging.zTakeOver.zAliases);
    for (const auto& [pzElement, bAtRoot] : zMerging.zAssyElements) {
        if (pzElement->GetElementOwner() != this) continue;
        if (bAtRoot) {
            pzElement->StoreSpecifyingOccurrence(zMerging.pzRoot);
        } else {
            pzElement->DeleteElement();
        }
    }
    StorePreparedProperties(zMerging.zValues);
    zMerging.pzSource->DeleteElement();
}

void OzmOccTree::MergeOccTreeWith(OzmOccTreePtr* ppzTreeToBeDeleted) try {
    OZN_REQUIRE(ppzTreeToBeDeleted, "ppzTreeToBeDeleted != NULL");
    const OzmOccTreePtr pzSource = *ppzTreeToBeDeleted;
    if (!pzSource || pzSource->IsDeletedObject()) return ppzTreeToBeDeleted->Reset();
    if (pzSource == this) return;

    Merging zMerging;
    zMerging.pzSource = pzSource;
    NoteBeforeMerging(zMerging);
    try {
        zMerging.pzRoot = GetRootOccurrence();
        zMerging.bRootWasConfigured = zMerging.pzRoot->IsConfigured();
        zMerging.pzSourceRoot = pzSource->GetRootOccurrence();
        OZN_REQUIRE(!st_WouldContainItself(this, pzSource), "the merged occurrence tree would contain itself");

        PrepareMerging(zMerging);
        zMerging.zTakeOver = zMerging.pzScope->PrepareTakeOver(zMerging.pzSourceScope);
        zMerging.zValues = PrepareCopyOfPropertiesFrom(pzSource, true);
        PreChange();
        pzSource->PreChange();

        for (std::size_t i = 0; i < zMerging.zComing.size(); ++i) ImmigrateOccInst(zMerging, i);
        for (std::size_t i = 0; i < zMerging.zPlaced.size(); ++i) TakeOverPlacement(zMerging, i);
        if (zMerging.bSameComponent) CopyAttrUsesToMergeForNoxInternalUse(*zMerging.pzSource, &zMerging.zUses);
        NoteAssyElementsComing(zMerging);

        OzmCompRepPtr pzSourceRep = zMerging.pzSourceRoot->GetRepresentation();
        if (const OzmCompRepPtr pzRep = zMerging.pzRoot->GetRepresentation()) {
            pzRep->MergeCompRepWith(&pzSourceRep);
        } else {
            zMerging.pzRoot->SetRepresentation(pzSourceRep);
        }
    } catch (...) {
        TakeBackMerging(zMerging);
        throw;
    }
    FinishMerging(zMerging);

    const OzmModelSession* pzSession = GetModelSessionRawPointer();
    if (const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr) {
        try {
            pzModel->RebuildAttachMap(OzmModel::Misfits::SKIP);
        } catch (...) {
            // The index is left stale, and is rebuilt from the trees on its next use.
            ClearCaught("OzmOccTree::MergeOccTreeWith", "the index of attached trees is rebuilt later");
        }
    }
    if (pzSource->IsDeletedObject()) ppzTreeToBeDeleted->Reset();
} catch (...) {
    RethrowLogged("OzmOccTree::MergeOccTreeWith");
}

}  // namespace ozn
