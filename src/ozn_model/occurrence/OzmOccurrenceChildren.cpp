// How an occurrence gets its children: built from its base on demand, or attached and passed on to what derives from
// it.
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/occurrence/OccurrenceSupport.h"
#include "ozn_model/undo/OzmDerivedStateScope.h"

namespace ozn {

bool IsAtOrBelow(const OzmOccurrence& zLow, const OzmOccurrence& zHigh) {
    if (&zLow == &zHigh) return true;
    for (OzmOccInstPtr pzInst = zLow.GetParentOccInst(); pzInst;) {
        const OzmOccurrencePtr pzAbove = pzInst->GetParentOccurrence();
        if (!pzAbove) return false;
        if (pzAbove == &zHigh) return true;
        pzInst = pzAbove->GetParentOccInst();
    }
    return false;
}

bool MeetsOnTheWayUp(const std::vector<const OzmOccurrence*>& zStarts,
                     const std::function<bool(const OzmOccurrence&)>& isSought) {
    // What reaches an occurrence is its parent, and what is derived from it: a placement of it, or a copy of it that
    // a placement has built. Each is looked at once.
    std::unordered_set<const OzmOccurrence*> zSeen(zStarts.begin(), zStarts.end());
    std::vector<const OzmOccurrence*> zPending(zSeen.begin(), zSeen.end());
    const auto meet = [&](const OzmOccurrencePtr& pzOcc) {
        if (pzOcc && zSeen.insert(pzOcc.Get()).second) zPending.push_back(pzOcc.Get());
    };
    while (!zPending.empty()) {
        const OzmOccurrence* pOcc = zPending.back();
        zPending.pop_back();
        if (isSought(*pOcc)) return true;
        if (const OzmOccInstPtr pzInst = pOcc->GetParentOccInst()) meet(pzInst->GetParentOccurrence());
        for (const OzmOccurrencePtr& pzDerived : pOcc->GetCurrentDerivedOccurrences()) meet(pzDerived);
    }
    return false;
}

bool Reaches(const OzmOccurrence& zFrom, const OzmOccurrence& zTo) {
    if (&zFrom == &zTo) return true;
    // Nothing reaches an occurrence that has no parent and is placed nowhere, as while an assembly is built from the
    // bottom; that common case costs no walk.
    if (!zTo.GetParentOccInst() && zTo.GetCurrentDerivedOccurrences().empty()) return false;
    return MeetsOnTheWayUp({&zTo}, [&](const OzmOccurrence& zOcc) { return &zOcc == &zFrom; });
}

bool WouldContainItself(const OzmOccurrence& zHost, const OzmOccurrence& zPlacedBase) {
    const OzmOccTreeScope* pPlaced = zPlacedBase.GetOwnerOccTreeScope().Get();
    const OzmOccTreeScope* pHost = zHost.GetOwnerOccTreeScope().Get();
    if (!pPlaced || !pHost) return false;
    return pPlaced == pHost || Reaches(zPlacedBase, zHost);
}

// ---- Building on demand ----

bool OzmOccurrence::IsChildOccInstListOmitted() const { return !m_bConfigured && !m_zChildOccInstsRUH.IsPairSet(); }

OzmOccurrence::ChildOccInstRUH* OzmOccurrence::GetChildOccInstRuhList(bool bBuild) try {
    if (bBuild) BuildChildOccInstFromBaseOccurrence();
    return &m_zChildOccInstsRUH;
} catch (...) {
    RethrowLogged("OzmOccurrence::GetChildOccInstRuhList");
}

OzmOccurrence::ChildOccInstRUH::Readable OzmOccurrence::GetChildOccInstList() try {
    return GetChildOccInstRuhList(true)->GetReadable();
} catch (...) {
    RethrowLogged("OzmOccurrence::GetChildOccInstList");
}

OzmOccInstPtr OzmOccurrence::GetFirstChildOccInst() try { return GetChildOccInstRuhList(true)->front(); } catch (...) {
    RethrowLogged("OzmOccurrence::GetFirstChildOccInst");
}

void OzmOccurrence::BuildChildOccInstFromBaseOccurrence() try {
    if (!IsChildOccInstListOmitted() || IsOriginal()) return;
    const OzmDerivedStateScope zDerived(*this);
    const ChildOccInstRUH* pzBaseChildren;
    {
        // Building the base's list first tells this occurrence of each child there, which it takes anyway.
        m_bBuildingChildren = true;
        const OzuScopeExit zBuilt([this] { m_bBuildingChildren = false; });
        pzBaseChildren = m_zBaseRUH.GetRawPair()->GetChildOccInstRuhList(true);
    }
    if (!IsChildOccInstListOmitted()) return;  // The base has passed its new children on to us.
    for (const OzmOccInstPtr& pzBaseInst : *pzBaseChildren) InsertChildOccInstForBaseOccInst(pzBaseInst);
} catch (...) {
    RethrowLogged("OzmOccurrence::BuildChildOccInstFromBaseOccurrence");
}

OzmOccurrence::DerivedOccurrenceRUH* OzmOccurrence::GetDerivedOccurrenceRuhList(bool bBuild) try {
    if (bBuild) BuildDerivedOccFromParentOccurrence();
    return &m_zDerivedRUH;
} catch (...) {
    RethrowLogged("OzmOccurrence::GetDerivedOccurrenceRuhList");
}

OzmOccurrence::DerivedOccurrenceRUH::Readable OzmOccurrence::GetDerivedOccurrenceList() try {
    return GetDerivedOccurrenceRuhList(true)->GetReadable();
} catch (...) {
    RethrowLogged("OzmOccurrence::GetDerivedOccurrenceList");
}

void OzmOccurrence::BuildDerivedOccFromParentOccurrence() try {
    const OzmOccInstPtr pzInst = GetParentOccInst();
    const OzmOccurrencePtr pzParent = pzInst ? pzInst->GetParentOccurrence() : nullptr;
    if (!pzParent) return;
    for (const OzmOccurrencePtr& pzDerived : *pzParent->GetDerivedOccurrenceRuhList(true)) {
        pzDerived->BuildChildOccInstFromBaseOccurrence();
    }
} catch (...) {
    RethrowLogged("OzmOccurrence::BuildDerivedOccFromParentOccurrence");
}

// ---- Inserting ----

bool OzmOccurrence::HasBuiltDerivedOccurrence() const {
    for (const OzmOccurrencePtr& pzDerived : m_zDerivedRUH) {
        // One that waits for this list to build its own takes every child from it then, and passes them on: what is
        // derived from it need not be asked. That keeps a deep chain of placements from being walked at each level.
        if (pzDerived->m_bBuildingChildren) continue;
        if (!pzDerived->IsChildOccInstListOmitted() || pzDerived->HasBuiltDerivedOccurrence()) return true;
    }
    return false;
}

void OzmOccurrence::InsertChildOccInst(const OzmOccInstPtr& pzChild) try {
    if (pzChild->m_zParentOccurrenceRUH.GetPairRUH() == &m_zChildOccInstsRUH) return;
    m_zChildOccInstsRUH.Insert(nullptr, &pzChild->m_zParentOccurrenceRUH);
    for (const OzmOccurrencePtr& pzDerived : m_zDerivedRUH) {
        if (!pzDerived->IsChildOccInstListOmitted()) {
            pzDerived->InsertChildOccInstForBaseOccInst(pzChild);
        } else if (!pzDerived->m_bBuildingChildren && pzDerived->HasBuiltDerivedOccurrence()) {
            // That one will never ask its base again, so the child has to get there now.
            pzDerived->BuildChildOccInstFromBaseOccurrence();
        }
    }
} catch (...) {
    RethrowLogged("OzmOccurrence::InsertChildOccInst");
}

OzmOccInstPtr OzmOccurrence::InsertChildOccInstForBaseOccInst(const OzmOccInstPtr& pzBaseInst) try {
    const OzmOccTreePtr pzTree = GetOwnerOccTree();
    OZN_ASSERT(!pzTree.IsNull());
    OzmOccInstPtr pzInst = pzTree->CreateOccInst(pzBaseInst);
    pzTree->CreateOccurrence(pzBaseInst->GetChildOccurrence())->AttachParentOccInst(pzInst);
    InsertChildOccInst(pzInst);
    return pzInst;
} catch (...) {
    RethrowLogged("OzmOccurrence::InsertChildOccInstForBaseOccInst");
}

// ---- Attaching and detaching ----

void OzmOccurrence::RequireAttachable(const OzmOccInstPtr& pChild) const {
    OZN_ASSERT(!pChild.IsNull());
    OZN_ASSERT(pChild->GetOwnerOccTree() == GetOwnerOccTree());
    OZN_ASSERT(!pChild->GetChildOccurrence().IsNull());
}

namespace {

/// A root of the model's own trees, whose children a document keeps as the placements of whole trees.
bool st_IsRootOfModelTree(const OzmOccurrence& zOccurrence) {
    if (!zOccurrence.IsRoot()) return false;
    const OzmOccTreePtr pzTree = zOccurrence.GetOwnerOccTree();
    const OzmComponentPtr pzOwner = pzTree ? pzTree->GetOwnerComponent() : nullptr;
    return pzOwner && pzOwner->GetComponentID() == 0;
}

}  // namespace

void OzmOccurrence::AttachChildOccInst(const OzmOccInstPtr& pChild) try {
    RequireAttachable(pChild);
    // A copy of a placement deeper down in another tree is no placement of a tree: a document whose model tree held
    // it could not be read back.
    if (const OzmOccurrencePtr pzBase = pChild->GetChildOccurrence()->GetBaseOccurrence();
        pzBase && !pzBase->IsRoot()) {
        OZN_REQUIRE(!st_IsRootOfModelTree(*this), "the model's tree places whole trees only");
    }
    // A cycle would hang loose from the root, and its file could not be read back.
    OZN_REQUIRE(!IsAtOrBelow(*this, *pChild->GetChildOccurrence()), "an occurrence would lie below itself");
    // Whatever the child leads to through its children and bases, this occurrence must not be among it.
    const OzmOccurrencePtr pzChildOcc = pChild->GetChildOccurrence();
    const OzmOccurrencePtr pzChildBase = pzChildOcc->GetBaseOccurrence();
    OZN_REQUIRE(!pzChildBase || pzChildBase->GetOwnerOccTreeScope() != GetOwnerOccTreeScope(), kTreeWouldContainItself);
    OZN_REQUIRE(!Reaches(*pzChildOcc, *this), kTreeWouldContainItself);
    // What derives from the former parent has copies of the child, which would show it there still, beside the copies
    // that the new parent passes on. Listed first, so that nothing needs memory once the child has moved.
    std::vector<OzmOccInstPtr> zFormerCopies;
    if (const OzmOccurrencePtr pzFormer = pChild->GetParentOccurrence(); pzFormer && pzFormer != this) {
        for (const OzmOccInstPtr& pzCopy : *pChild->GetDerivedOccInstRuhList()) {
            const OzmOccurrencePtr pzShowing = pzCopy->GetParentOccurrence();
            if (pzShowing && pzShowing->GetBaseOccurrence() == pzFormer) zFormerCopies.push_back(pzCopy);
        }
    }
    const OzmOccurrencePtr pzFormerParent = pChild->GetParentOccurrence();
    Configure();
    InsertChildOccInst(pChild);
    // The model's index of the trees it places follows its own attaching; a placement that comes to or leaves a root
    // of the model's trees otherwise has it built anew from the root's children on its next use.
    if (st_IsRootOfModelTree(*this) || (pzFormerParent && st_IsRootOfModelTree(*pzFormerParent))) {
        const OzmModelSession* pzSession = GetModelSessionRawPointer();
        if (const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr) pzModel->m_bAttachMapStale = true;
    }
    for (const OzmOccInstPtr& pzCopy : zFormerCopies) pzCopy->DeleteElement();
} catch (...) {
    RethrowLogged("OzmOccurrence::AttachChildOccInst");
}

void OzmOccurrence::AttachChildOccInstWithoutConfigureForNoxInternalUse(const OzmOccInstPtr& pChild) try {
    RequireAttachable(pChild);
    InsertChildOccInst(pChild);
} catch (...) {
    RethrowLogged("OzmOccurrence::AttachChildOccInst");
}

void OzmOccurrence::DetachChildOccInst(const OzmOccInstPtr& pChild) try {
    OZN_ASSERT(!pChild.IsNull());
    // First, or a list that has lost its last child would count as omitted and be built again.
    Configure();
    pChild->m_zParentOccurrenceRUH.Detach(true);
    if (st_IsRootOfModelTree(*this)) {
        const OzmModelSession* pzSession = GetModelSessionRawPointer();
        if (const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr) pzModel->m_bAttachMapStale = true;
    }
} catch (...) {
    RethrowLogged("OzmOccurrence::DetachChildOccInst");
}

OzmOccInstPtr OzmOccurrence::AttachChildOccFromChildBase(const OzmOccurrencePtr& pzChildBaseOcc) try {
    OZN_ASSERT(!pzChildBaseOcc.IsNull());
    const OzmOccTreePtr pzTree = GetOwnerOccTree();
    OZN_ASSERT(!pzTree.IsNull());
    // Its expansion would never end: every walk down the tree, and the building of its lists, would run away.
    OZN_REQUIRE(!WouldContainItself(*this, *pzChildBaseOcc), kTreeWouldContainItself);
    OzmOccInstPtr pzInst = pzTree->CreateOccInst(nullptr);
    OzmOccurrencePtr pzChild;
    try {
        pzChild = pzTree->CreateOccurrence(pzChildBaseOcc);
        pzChild->AttachParentOccInst(pzInst);
        AttachChildOccInst(pzInst);
    } catch (...) {
        pzInst->DeleteElement();
        if (pzChild) pzChild->DeleteElement();
        throw;
    }
    return pzInst;
} catch (...) {
    RethrowLogged("OzmOccurrence::AttachChildOccFromChildBase");
}

OzmOccInstPtr OzmOccurrence::AddChildOccurrenceFromOccTree(const OzmOccTreePtr& pzSubTree) try {
    OZN_ASSERT(!pzSubTree.IsNull());
    OZN_ASSERT(pzSubTree != GetOwnerOccTree());
    // A file keeps no link to a deleted tree, so the placement would come back without its base.
    OZN_ASSERT(!pzSubTree->IsDeletedObject());
    OzmOccInstPtr pzInst = AttachChildOccFromChildBase(pzSubTree->GetRootOccurrence());
    try {
        pzInst->Configure();
    } catch (...) {
        // The placement goes again, with the occurrence that it made.
        pzInst->DeleteElement();
        throw;
    }
    return pzInst;
} catch (...) {
    RethrowLogged("OzmOccurrence::AddChildOccurrenceFromOccTree");
}

}  // namespace ozn
