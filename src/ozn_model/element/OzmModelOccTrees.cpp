// The model's current occurrence tree, and the index of the trees that are placed directly under its root.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/component/OzmComponentScope.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/object/OzmPrivateFuncs.h"

namespace ozn {
namespace {

/// False once the instance, or the occurrence it placed, has been deleted.
bool st_IsPlacing(const OzmOccInstPtr& pzInst) { return pzInst && pzInst->GetChildOccurrence(); }

/// The component whose tree has the occurrence as its root. A placement only refers to what it places, so a tree
/// that no component of the model owns would be gone as soon as a reader let go of what it read.
OzmComponentPtr st_OwnerOfRoot(const OzmOccurrence& zRoot) {
    const OzmOccTreePtr pzTree = zRoot.GetOwnerOccTree();
    return pzTree ? pzTree->GetOwnerComponent() : nullptr;
}

/// Whether the trees may place themselves: some tree holds an occurrence whose base lies in the same tree, or the trees
/// place each other in a cycle. Without either, every base leads further down an order of the trees, and no expansion
/// can come back. Each occurrence is met once, down from its tree's root, and nothing is looked up for it but its
/// base's tree, which is mostly the one before. On the way it refuses an occurrence or instance below a root that its
/// tree does not hold: the lists built from it on first use would have no tree to go into.
bool st_MayPlaceThemselves(const std::vector<const OzmOccurrence*>& zRoots,
                           const std::vector<const OzmOccTreeScope*>& zScopes) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<const OzmOccTreeScope*, std::size_t> zNumbers;
    for (const OzmOccTreeScope* pScope : zScopes) zNumbers.emplace(pScope, zNumbers.size());

    std::vector<std::vector<std::size_t>> zPlaced(zRoots.size());
    std::vector<std::size_t> zLastPlacer(zRoots.size(), kNone);
    std::vector<const OzmOccurrence*> zPending;
    std::pair<const OzmOccTreeScope*, std::size_t> zLast{nullptr, kNone};
    bool bLookCloser = false;
    for (std::size_t iTree = 0; iTree < zRoots.size(); ++iTree) {
        const OzmOccTreeScope* pTreeScope = zScopes[iTree];
        zPending.assign(1, zRoots[iTree]);
        while (!zPending.empty()) {
            const OzmOccurrence* pOcc = zPending.back();
            zPending.pop_back();
            OZN_REQUIRE(pOcc->GetOwnerOccTreeScope().Get() == pTreeScope, "an occurrence lies in another tree");
            if (const OzmOccurrencePtr pzBase = bLookCloser ? nullptr : pOcc->GetBaseOccurrence()) {
                const OzmOccTreeScope* pScope = pzBase->GetOwnerOccTreeScope().Get();
                std::size_t iBaseTree = kNone;
                if (pScope == zLast.first) {
                    iBaseTree = zLast.second;
                } else if (const auto itFound = pScope ? zNumbers.find(pScope) : zNumbers.end();
                           itFound != zNumbers.end()) {
                    zLast = *itFound;
                    iBaseTree = zLast.second;
                }
                // A base in no tree of the model, or in the same tree: look closer once all is walked.
                if (iBaseTree == kNone || iBaseTree == iTree) {
                    bLookCloser = true;
                } else if (zLastPlacer[iBaseTree] != iTree) {
                    zLastPlacer[iBaseTree] = iTree;
                    zPlaced[iTree].push_back(iBaseTree);
                }
            }
            for (const OzmOccInstPtr& pzInst : pOcc->GetChildOccInstListWithoutBuildForNoxInternalUse()) {
                OZN_REQUIRE(pzInst->GetOwnerOccTreeScope().Get() == pTreeScope,
                            "an occurrence instance lies in another tree");
                if (const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence()) zPending.push_back(pzChild.Get());
            }
        }
    }
    if (bLookCloser) return true;

    enum class Mark : std::uint8_t { NEW, OPEN, DONE };
    std::vector<Mark> zMarks(zRoots.size(), Mark::NEW);
    std::vector<std::pair<std::size_t, std::size_t>> zFrames;  // a tree, and how many of its placed ones are entered
    for (std::size_t iStart = 0; iStart < zRoots.size(); ++iStart) {
        if (zMarks[iStart] != Mark::NEW) continue;
        zMarks[iStart] = Mark::OPEN;
        zFrames.emplace_back(iStart, 0);
        while (!zFrames.empty()) {
            auto& [iTree, nEntered] = zFrames.back();
            if (nEntered == zPlaced[iTree].size()) {
                zMarks[iTree] = Mark::DONE;
                zFrames.pop_back();
                continue;
            }
            const std::size_t iNext = zPlaced[iTree][nEntered++];
            if (zMarks[iNext] == Mark::OPEN) return true;
            if (zMarks[iNext] == Mark::NEW) {
                zMarks[iNext] = Mark::OPEN;
                zFrames.emplace_back(iNext, 0);
            }
        }
    }
    return false;
}

/// Refuses occurrences whose expansion would never end: one that lies, through its children and its bases, below
/// itself. That happens when a tree comes to place itself, directly or through others. The file's links are followed
/// once each, without building any list.
void st_RefuseEndlessExpansion(const std::vector<const OzmOccurrence*>& zRoots) {
    enum class Mark : std::uint8_t { OPEN, DONE };
    std::unordered_map<const OzmOccurrence*, Mark> zMarks;
    // The frames of the walk, each with where its successors begin in `zNext`.
    std::vector<std::pair<const OzmOccurrence*, std::size_t>> zFrames;
    std::vector<const OzmOccurrence*> zNext;
    const auto enter = [&](const OzmOccurrence* pOcc) {
        zMarks.emplace(pOcc, Mark::OPEN);
        zFrames.emplace_back(pOcc, zNext.size());
        if (const OzmOccurrencePtr pzBase = pOcc->GetBaseOccurrence()) zNext.push_back(pzBase.Get());
        for (const OzmOccInstPtr& pzInst : pOcc->GetChildOccInstListWithoutBuildForNoxInternalUse()) {
            if (const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence()) zNext.push_back(pzChild.Get());
        }
    };

    for (const OzmOccurrence* pRoot : zRoots) {
        if (zMarks.contains(pRoot)) continue;
        enter(pRoot);
        while (!zFrames.empty()) {
            if (zNext.size() == zFrames.back().second) {
                zMarks[zFrames.back().first] = Mark::DONE;
                zFrames.pop_back();
                continue;
            }
            const OzmOccurrence* pNext = zNext.back();
            zNext.pop_back();
            const auto itMark = zMarks.find(pNext);
            if (itMark == zMarks.end()) {
                enter(pNext);
            } else {
                OZN_REQUIRE(itMark->second == Mark::DONE, "an occurrence tree contains itself");
            }
        }
    }
}

}  // namespace

void OzmModel::RefuseSelfContainingTrees() {
    std::vector<const OzmOccurrence*> zRoots;
    std::vector<const OzmOccTreeScope*> zScopes;
    for (const OzmComponentPtr& pzComp : m_zComponentsRUH) {
        const OzmComponentScopePtr pzScope = pzComp->m_zChildScopeRUH.GetPair();
        if (!pzScope) continue;
        for (const OzmOccTreePtr& pzTree : pzScope->GetOccTreeList()) {
            if (const OzmOccurrencePtr pzRoot = pzTree->FindRootOccurrence()) {
                zRoots.push_back(pzRoot.Get());
                zScopes.push_back(pzTree->m_zChildScopeRUH.GetRawPair());
            }
        }
    }
    if (st_MayPlaceThemselves(zRoots, zScopes)) st_RefuseEndlessExpansion(zRoots);
}

OzmOccTreePtr OzmModel::GetCurrentOccTree() try {
    const OzmComponentPtr pzComp = GetModelComponentForNoxInternalUse();
    OZN_ASSERT(!pzComp.IsNull());
    return pzComp->GetCurrentOccTree();
} catch (...) {
    RethrowLogged("OzmModel::GetCurrentOccTree");
}

void OzmModel::SetCurrentOccTree(const OzmOccTreePtr& pzOccTree) try {
    OZN_ASSERT(pzOccTree.IsNull() || pzOccTree->GetOwnerComponent() == GetModelComponentForNoxInternalUse());
    if (pzOccTree == GetCurrentOccTree()) return;
    GetModelComponentForNoxInternalUse()->GetComponentScope()->StoreCurrentOccTree(pzOccTree);
    RecreateAttachOccTreeDataForNoxInternalUse();
} catch (...) {
    RethrowLogged("OzmModel::SetCurrentOccTree");
}

OzmOccInstPtr OzmModel::GetModelTopOccInstFor(const OzmOccTreePtr& pzOccTree) try {
    OZN_ASSERT(!pzOccTree.IsNull());
    RefreshAttachMap();
    const auto itFound = m_zAttachMap.find(pzOccTree);
    if (itFound == m_zAttachMap.end()) return nullptr;
    if (OzmOccInstPtr pzInst = itFound->second.Lock(); st_IsPlacing(pzInst)) return pzInst;
    // That placement has gone, but the root may place the tree once more.
    if (OzmOccInstPtr pzOther = FindPlacementUnderRoot(pzOccTree)) {
        itFound->second = pzOther;
        return pzOther;
    }
    m_zAttachMap.erase(itFound);
    return nullptr;
} catch (...) {
    RethrowLogged("OzmModel::GetModelTopOccInstFor");
}

void OzmModel::AttachOccTree(const OzmOccTreePtr& pzOccTree) try {
    OZN_ASSERT(!pzOccTree.IsNull());
    if (GetModelTopOccInstFor(pzOccTree)) return;
    const OzmOccTreePtr pzCurrent = GetCurrentOccTree();
    OZN_REQUIRE(pzCurrent, "!pzOccTree.IsNull()");
    // The index makes room first: a tree must not be placed without its entry.
    const auto [itEntry, bAdded] = m_zAttachMap.try_emplace(pzOccTree);
    // Fresh here, after the look-up above. The new placement comes last under the root, and is the one that a rebuilt
    // index names, so the placing need not have the index rebuilt.
    const bool bWasStale = m_bAttachMapStale;
    try {
        itEntry->second = pzCurrent->GetRootOccurrence()->AddChildOccurrenceFromOccTree(pzOccTree);
    } catch (...) {
        if (bAdded) m_zAttachMap.erase(itEntry);
        throw;
    }
    m_bAttachMapStale = bWasStale;
} catch (...) {
    RethrowLogged("OzmModel::AttachOccTree");
}

void OzmModel::DetachOccTree(const OzmOccTreePtr& pzOccTree) try {
    OZN_ASSERT(!pzOccTree.IsNull());
    const OzmOccInstPtr pzInst = GetModelTopOccInstFor(pzOccTree);
    if (!pzInst) return;
    {
        // One deletion: once the occurrence has begun to go, its placement goes too.
        const OzmObjectAccess::ElementDeletionScope zDetaching(*this);
        pzInst->GetChildOccurrence()->DeleteElement();
        pzInst->DeleteElement();
    }
    RefreshAttachMap();
    // A further placement of the tree under the root stays attached, and the next call detaches it.
    if (OzmOccInstPtr pzOther = FindPlacementUnderRoot(pzOccTree)) {
        m_zAttachMap.insert_or_assign(pzOccTree, std::move(pzOther));
    } else {
        m_zAttachMap.erase(pzOccTree);
    }
} catch (...) {
    RethrowLogged("OzmModel::DetachOccTree");
}

std::int32_t OzmModel::CollectTopComponentOccTree(std::vector<OzmOccTreePtr>* pzOccTrees) try {
    if (!pzOccTrees) {
        RefreshAttachMap();
        std::erase_if(m_zAttachMap, [](const auto& zEntry) { return !st_IsPlacing(zEntry.second.Lock()); });
        return static_cast<std::int32_t>(m_zAttachMap.size());
    }

    pzOccTrees->clear();
    const OzmOccTreePtr pzCurrent = GetCurrentOccTree();
    if (!pzCurrent) return 0;
    for (const OzmOccInstPtr& pzInst : pzCurrent->GetRootOccurrence()->GetChildOccInstList()) {
        if (const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence()) {
            pzOccTrees->push_back(pzChild->GetOriginalOccurrence()->GetOwnerOccTree());
        }
    }
    return static_cast<std::int32_t>(pzOccTrees->size());
} catch (...) {
    RethrowLogged("OzmModel::CollectTopComponentOccTree");
}

void OzmModel::RecreateAttachOccTreeDataForNoxInternalUse() try { RebuildAttachMap(Misfits::FAIL); } catch (...) {
    RethrowLogged("OzmModel::RecreateAttachOccTreeDataForNoxInternalUse");
}

// This runs after loads and undo steps, so it must not create what the restored state never had.
void OzmModel::RebuildAttachMap(Misfits eMisfits) {
    const AttachMap zFormer = std::exchange(m_zAttachMap, {});
    m_bAttachMapStale = true;
    const OzmComponentPtr pzComp = LookupComponentByID(0);
    const OzmComponentScopePtr pzScope = pzComp ? pzComp->m_zChildScopeRUH.GetPair() : nullptr;
    const OzmOccTreePtr pzCurrent = pzScope ? pzScope->GetCurrentOccTree() : nullptr;
    const OzmOccurrencePtr pzRoot = pzCurrent ? pzCurrent->FindRootOccurrence() : nullptr;
    if (!pzRoot) {
        m_bAttachMapStale = false;
        return;
    }

    for (const OzmOccInstPtr& pzInst : pzRoot->GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        if (!st_IsPlacing(pzInst)) continue;
        const OzmOccurrencePtr pzBaseOcc = pzInst->GetChildOccurrence()->GetBaseOccurrence();
        if (eMisfits == Misfits::FAIL) {
            OZN_ASSERT(!pzBaseOcc.IsNull());
            OZN_ASSERT(pzBaseOcc->IsRoot());
            const OzmComponentPtr pzOwner = st_OwnerOfRoot(*pzBaseOcc);
            OZN_REQUIRE(pzOwner && pzOwner->m_zOwnerModelRUH.GetRawPair() == this,
                        "a placed tree belongs to no component of the model");
        }
        const OzmOccTreePtr pzTree = pzBaseOcc ? pzBaseOcc->GetOwnerOccTree() : nullptr;
        if (pzTree && pzBaseOcc->IsRoot()) m_zAttachMap.insert_or_assign(pzTree, pzInst);
    }
    m_bAttachMapStale = false;
}

OzmOccInstPtr OzmModel::FindPlacementUnderRoot(const OzmOccTreePtr& pzOccTree) const {
    const OzmComponentPtr pzComp = LookupComponentByID(0);
    const OzmComponentScopePtr pzScope = pzComp ? pzComp->m_zChildScopeRUH.GetPair() : nullptr;
    const OzmOccTreePtr pzCurrent = pzScope ? pzScope->GetCurrentOccTree() : nullptr;
    const OzmOccurrencePtr pzRoot = pzCurrent ? pzCurrent->FindRootOccurrence() : nullptr;
    const OzmOccurrencePtr pzTreeRoot = pzOccTree ? pzOccTree->FindRootOccurrence() : nullptr;
    if (!pzRoot || !pzTreeRoot) return nullptr;
    // Whatever places the tree is derived from its root, so only those occurrences are looked at, however many
    // trees the root places.
    OzmOccInstPtr pzFound;
    std::size_t nFound = 0;
    for (const OzmOccurrencePtr& pzPlaced : pzTreeRoot->GetCurrentDerivedOccurrences()) {
        OzmOccInstPtr pzInst = pzPlaced->GetParentOccInst();
        if (!st_IsPlacing(pzInst) || pzInst->GetParentOccurrence() != pzRoot) continue;
        pzFound = std::move(pzInst);
        ++nFound;
    }
    if (nFound <= 1) return pzFound;
    // The root places the tree more than once: the last of those placements among its children is the one found.
    for (const OzmOccInstPtr& pzInst : pzRoot->GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        if (!st_IsPlacing(pzInst)) continue;
        const OzmOccurrencePtr pzBase = pzInst->GetChildOccurrence()->GetBaseOccurrence();
        if (pzBase && pzBase->GetOwnerOccTree() == pzOccTree && pzBase->IsRoot()) pzFound = pzInst;
    }
    return pzFound;
}

void OzmModel::FollowReplacedBase(const OzmOccTreePtr& pzFormer, const OzmOccTreePtr& pzNew,
                                  const OzmOccInstPtr& pzInst) try {
    const auto itFormer = m_zAttachMap.find(pzFormer);
    if (itFormer == m_zAttachMap.end() || itFormer->second.Lock() != pzInst) return;
    m_zAttachMap.erase(itFormer);
    // Another placement of the new tree may be indexed already; that one stays.
    if (!GetModelTopOccInstFor(pzNew)) m_zAttachMap.insert_or_assign(pzNew, pzInst);

    // The former tree stays attached if the root places it once more.
    const OzmOccurrencePtr pzParent = pzInst->GetParentOccurrence();
    if (!pzParent) return;
    for (const OzmOccInstPtr& pzOther : pzParent->GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        if (!st_IsPlacing(pzOther)) continue;
        const OzmOccurrencePtr pzBase = pzOther->GetChildOccurrence()->GetBaseOccurrence();
        if (pzBase && pzBase->GetOwnerOccTree() == pzFormer && pzBase->IsRoot()) {
            m_zAttachMap.insert_or_assign(pzFormer, pzOther);
            return;
        }
    }
} catch (...) {
    // The placement has its new base already; the index is rebuilt from the trees on its next use.
    m_bAttachMapStale = true;
}

void OzmModel::ForgetOccTree(const OzmOccTreePtr& pzOccTree, const OzmComponentPtr& pzFormerOwner) noexcept {
    // The tree is gone by now, so its deletion must not fail here: an index that cannot be rebuilt for want of memory
    // stays marked stale, and its next use rebuilds it from the trees.
    try {
        if (pzFormerOwner && IsModelComponentForOznInternalUse(pzFormerOwner)) {
            RebuildAttachMap(Misfits::SKIP);  // Another tree may be current now.
        } else {
            RefreshAttachMap();
        }
    } catch (...) {
        m_bAttachMapStale = true;
    }
    m_zAttachMap.erase(pzOccTree);
}

void OzmModel::RenumberSharedComponentIds() {
    // No writer gives two components one id, but damage can; a save would then name both alike, and what refers to
    // one would come back bound to the other. Each later holder of a taken id gets a fresh one, as attaching does; the
    // model's own component keeps its id wherever it stands.
    std::unordered_set<std::int32_t> zTaken;
    std::int32_t iHighest = m_nLastComponentId;
    const OzmComponent* pzModelComponent = nullptr;
    for (const OzmComponentPtr& pzComponent : m_zComponentsRUH) {
        iHighest = std::max(iHighest, pzComponent->GetComponentID());
        if (!pzModelComponent && pzComponent->GetComponentID() == 0 &&
            pzComponent->GetType() == OZM_COMPONENT_TYPE_MODEL) {
            pzModelComponent = pzComponent.Get();
            zTaken.insert(0);
        }
    }
    for (const OzmComponentPtr& pzComponent : m_zComponentsRUH) {
        const std::int32_t iId = pzComponent->GetComponentID();
        if (pzComponent.Get() == pzModelComponent || iId < 0 || zTaken.insert(iId).second) continue;
        iHighest = OzaNextId(iHighest);
        pzComponent->SetComponentID(iHighest);
        zTaken.insert(iHighest);
    }
    if (iHighest != m_nLastComponentId) SetLastComponentId(iHighest);
}

void OzmModel::OnPostSerialize(const OzmArchive& ar) try {
    // An undo step rebuilds the map at its end, whether it restored the model or not.
    if (ar.IsUndoing()) return;
    if (ar.IsLoading()) {
        RefuseSelfContainingTrees();
        RenumberSharedComponentIds();
    }
    RecreateAttachOccTreeDataForNoxInternalUse();
} catch (...) {
    RethrowLogged("OzmModel::OnPostSerialize");
}

}  // namespace ozn
