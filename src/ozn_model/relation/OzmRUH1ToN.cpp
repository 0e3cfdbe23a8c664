#include "ozn/model/archive/OzmArchive.h"
#include "ozn_model/relation/OzmRUHShared.h"

namespace ozn {
namespace {

/// How many items ahead a walk over a ring asks for their memory.
constexpr std::uintptr_t kItemsAhead = 4;

/// Items that were made one after another lie about equally far apart. Following the ring alone waits for each item's
/// memory in turn; asking early for the item some steps ahead, found by that distance, hides most of the wait. A guess
/// that misses costs nothing but the fetch.
void st_FetchAhead(const void* pItem, const void* pNext) {
    const auto nHere = reinterpret_cast<std::uintptr_t>(pItem);
    const std::uintptr_t nStep = reinterpret_cast<std::uintptr_t>(pNext) - nHere;
    __builtin_prefetch(reinterpret_cast<const void*>(nHere + kItemsAhead * nStep));
}

}  // namespace

void OzmRUH1ToNCore::RequireOperands(const Node& zNext, const Node* pzPairRUH) const {
    OZN_REQUIRE(pzPairRUH && pzPairRUH->m_pObject, "pzPairRUH != NULL");
    OZN_REQUIRE(zNext.m_pzPairRUH == this, "pzPos == NULL || pzPos->m_pzPairRUH == this");
}

void OzmRUH1ToNCore::Enter(const OzmRUHRelation& zRelation, Node& zNext, Node& zItem) {
    ruh::TakeReferences(zRelation, m_pObject, zItem.m_pObject);
    zItem.Link(this, zNext.m_pzPrevRUH, &zNext);
    ++m_nCount;
}

void OzmRUH1ToNCore::Insert(const OzmRUHRelation& zRelation, Node& zNext, Node* pzPairRUH) {
    RequireOperands(zNext, pzPairRUH);
    if (pzPairRUH->m_pzPairRUH == this) return;
    const OzmRUHRelation::Side& zOwnerSide = zRelation.zFirst;
    OzmObject* pItem = pzPairRUH->m_pObject;

    zOwnerSide.pfnOnPreChange(m_pObject);
    zRelation.zSecond.pfnOnPreChange(pItem);
    zRelation.pfnOnPreAttach(m_pObject, pItem);

    OzmRUHReferences zOldReferences;
    if (pzPairRUH->m_pzPairRUH) {
        OzmObject* pOldOwner = pzPairRUH->m_pzPairRUH->m_pObject;
        zOwnerSide.pfnOnPreChange(pOldOwner);
        zOwnerSide.pfnOnPreDetach(pOldOwner);
        zOldReferences = pzPairRUH->LeaveRing(zRelation);
        zOwnerSide.pfnOnPostDetach(pOldOwner);
    }

    RequireOperands(zNext, pzPairRUH);  // The hooks may have moved the position.
    Enter(zRelation, zNext, *pzPairRUH);
    zOldReferences.zSecond.Release();
    zRelation.pfnOnPostAttach(m_pObject, pItem);
    // Release last: the old owner may take our neighbours, or us, with it.
    zOldReferences.zFirst.Release();
}

void OzmRUH1ToNCore::Move(const OzmRUHRelation& zRelation, Node& zNext, Node* pzPairRUH) {
    RequireOperands(zNext, pzPairRUH);
    OZN_ASSERT(pzPairRUH->m_pzPairRUH == this);
    if (pzPairRUH == &zNext) return;

    zRelation.zFirst.pfnOnPreChange(m_pObject);
    pzPairRUH->Unlink();
    pzPairRUH->Link(this, zNext.m_pzPrevRUH, &zNext);
}

void OzmRUH1ToNCore::SetFirstElementAsRing(Node& zAnchor, Node* pzPairRUH) {
    RequireOperands(zAnchor, pzPairRUH);
    OZN_ASSERT(pzPairRUH->m_pzPairRUH == this);
    zAnchor.Unlink();
    zAnchor.Link(this, pzPairRUH->m_pzPrevRUH, pzPairRUH);
}

void OzmRUH1ToNCore::RemoveAll(const OzmRUHRelation& zRelation, const Node& zAnchor, bool bNotify) {
    if (m_nCount == 0) return;
    // The links may be all that keeps the owner, and so this ring, alive.
    OzmRUHReference zHeldOwner = OzmRUHReference::Hold(m_pObject);
    while (m_nCount != 0) {
        OZN_REQUIRE(zAnchor.m_pzNextRUH, "pPairRUH != NULL");
        zAnchor.m_pzNextRUH->Detach(zRelation, bNotify);
    }
    zHeldOwner.Release();
}

void OzmRUH1ToNCore::Close(const OzmRUHRelation& zRelation, Node& zAnchor) noexcept {
    while (zAnchor.m_pzNextRUH != &zAnchor) zAnchor.m_pzNextRUH->DetachForDestructor(zRelation);
    zAnchor.Unlink();
}

void OzmRUH1ToNCore::Serialize(const OzmRUHRelation& zRelation, Node& zAnchor, const std::type_info& zItemType,
                               OzmArchive& ar) {
    if (ar.IsStoring()) {
        Store(zRelation, zAnchor, ar);
    } else {
        Load(zRelation, zAnchor, zItemType, ar);
    }
}

void OzmRUH1ToNCore::Store(const OzmRUHRelation& zRelation, const Node& zAnchor, OzmArchive& ar) const {
    const auto forEachItem = [&zAnchor](auto visit) {
        for (const Node* pzRUH = zAnchor.m_pzNextRUH; pzRUH != &zAnchor; pzRUH = pzRUH->m_pzNextRUH) {
            OZN_REQUIRE(pzRUH, "m_pCurrentRUH != NULL");
            st_FetchAhead(pzRUH, pzRUH->m_pzNextRUH);
            visit(*pzRUH);
        }
    };

    if (ar.IsSerializeContentsPhase()) {
        if (zRelation.zSecond.bCounted)
            forEachItem([&](const Node& zItem) { ruh::WriteHeldObject(ar, zItem.m_pObject); });
    } else if (ar.IsUndoing()) {
        ar.WriteSerializeSize_t(m_nCount);
        forEachItem([&](const Node& zItem) { ruh::WriteHandleForUndo(ar, zItem.m_pObject, &zItem); });
    } else {
        // Items that are not in the document are left out.
        ar.WriteCounted<std::uint64_t>([&] {
            std::uint64_t nWritten = 0;
            forEachItem([&](const Node& zItem) { nWritten += ar.TryToWriteVoidPtr(&zItem); });
            return nWritten;
        });
    }
}

void OzmRUH1ToNCore::Load(const OzmRUHRelation& zRelation, Node& zAnchor, const std::type_info& zItemType,
                          OzmArchive& ar) {
    std::size_t nCount = 0;
    for (ar.ReadSerializeSize_t(nCount); nCount != 0; --nCount) {
        auto* pzItem = static_cast<Node*>(ar.IsUndoing() ? ruh::ReadHandleForUndo(ar) : ar.ReadTypedPtr(zItemType));
        if (!pzItem) continue;
        // A document may list an item again, once more of the list's items are known, to give their order.
        if (pzItem->m_pzPairRUH == this) {
            if (!ar.IsUndoing()) Move(zRelation, zAnchor, pzItem);
            continue;
        }

        zRelation.zSecond.pfnOnPreChange(pzItem->m_pObject);
        OzmRUHReferences zOldReferences = pzItem->LeaveRing(zRelation);
        Enter(zRelation, zAnchor, *pzItem);
        zOldReferences.Release();
    }
}

}  // namespace ozn
