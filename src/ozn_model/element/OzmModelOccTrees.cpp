// The model's current occurrence tree, and the index of the trees that are placed directly under its root.
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"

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

}  // namespace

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
    try {
        itEntry->second = pzCurrent->GetRootOccurrence()->AddChildOccurrenceFromOccTree(pzOccTree);
    } catch (...) {
        if (bAdded) m_zAttachMap.erase(itEntry);
        throw;
    }
} catch (...) {
    RethrowLogged("OzmModel::AttachOccTree");
}

void OzmModel::DetachOccTree(const OzmOccTreePtr& pzOccTree) try {
    OZN_ASSERT(!pzOccTree.IsNull());
    const OzmOccInstPtr pzInst = GetModelTopOccInstFor(pzOccTree);
    if (!pzInst) return;
    pzInst->GetChildOccurrence()->DeleteElement();
    pzInst->DeleteElement();
    RefreshAttachMap();
    m_zAttachMap.erase(pzOccTree);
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

void OzmModel::ForgetOccTree(const OzmOccTreePtr& pzOccTree, const OzmComponentPtr& pzFormerOwner) {
    if (pzFormerOwner && IsModelComponentForOznInternalUse(pzFormerOwner)) {
        RebuildAttachMap(Misfits::SKIP);  // Another tree may be current now.
    } else {
        RefreshAttachMap();
        m_zAttachMap.erase(pzOccTree);
    }
}

void OzmModel::OnPostSerialize(const OzmArchive& ar) try {
    // An undo step rebuilds the map at its end, whether it restored the model or not.
    if (!ar.IsUndoing()) RecreateAttachOccTreeDataForNoxInternalUse();
} catch (...) {
    RethrowLogged("OzmModel::OnPostSerialize");
}

}  // namespace ozn
