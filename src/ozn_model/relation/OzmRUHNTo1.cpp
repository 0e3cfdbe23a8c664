#include "ozn/model/archive/OzmArchive.h"
#include "ozn_model/relation/OzmRUHShared.h"

namespace ozn {

void OzmRUHNTo1Core::Link(OzmRUH1ToNCore* pzPairRUH, OzmRUHNTo1Core* pPrevRUH, OzmRUHNTo1Core* pNextRUH) {
    OZN_REQUIRE(pPrevRUH, "pPrevRUH != NULL");
    OZN_REQUIRE(pNextRUH, "pNextRUH != NULL");
    pPrevRUH->m_pzNextRUH = pNextRUH->m_pzPrevRUH = this;
    m_pzPairRUH = pzPairRUH;
    m_pzPrevRUH = pPrevRUH;
    m_pzNextRUH = pNextRUH;
}

void OzmRUHNTo1Core::Unlink() {
    OZN_REQUIRE(m_pzPrevRUH, "m_pzPrevRUH != NULL");
    OZN_REQUIRE(m_pzNextRUH, "m_pzNextRUH != NULL");
    m_pzPrevRUH->m_pzNextRUH = m_pzNextRUH;
    m_pzNextRUH->m_pzPrevRUH = m_pzPrevRUH;
    m_pzPairRUH = nullptr;
    m_pzPrevRUH = m_pzNextRUH = nullptr;
}

OzmRUHReferences OzmRUHNTo1Core::LeaveRing(const OzmRUHRelation& zRelation) {
    OzmRUH1ToNCore* pzRing = m_pzPairRUH;
    if (!pzRing) return {};
    Unlink();
    --pzRing->m_nCount;
    return {OzmRUHReference::Adopt(zRelation.zSecond, m_pObject),
            OzmRUHReference::Adopt(zRelation.zFirst, pzRing->m_pObject)};
}

void OzmRUHNTo1Core::Detach(const OzmRUHRelation& zRelation, bool bNotify) {
    if (!m_pzPairRUH) return;
    OZN_REQUIRE(m_pObject, "pPairRUH != NULL");  // The anchor is not an item.
    const OzmRUHRelation::Side& zOwnerSide = zRelation.zFirst;
    const OzmRUHRelation::Side& zItemSide = zRelation.zSecond;
    OzmObject* pItem = m_pObject;

    zItemSide.pfnOnPreChange(pItem);
    if (bNotify) zItemSide.pfnOnPreDetach(pItem);
    if (!m_pzPairRUH) return;  // A hook has done the work.
    OzmObject* pOwner = m_pzPairRUH->m_pObject;
    zOwnerSide.pfnOnPreChange(pOwner);

    // The owner may take the item with it, and the item's last hook is still to come.
    OzmRUHReference zHeldItem = OzmRUHReference::Hold(pItem);
    OzmRUHReferences zReferences = LeaveRing(zRelation);
    if (bNotify) zOwnerSide.pfnOnPostDetach(pOwner);
    zReferences.zFirst.Release();
    if (bNotify) zItemSide.pfnOnPostDetach(pItem);
    zReferences.zSecond.Release();
    zHeldItem.Release();
}

void OzmRUHNTo1Core::DetachForDestructor(const OzmRUHRelation& zRelation) noexcept {
    ruh::PreChangeWithoutFailing(zRelation.zSecond, m_pObject);
    if (m_pzPairRUH) ruh::PreChangeWithoutFailing(zRelation.zFirst, m_pzPairRUH->m_pObject);
    LeaveRing(zRelation);
}

void OzmRUHNTo1Core::Serialize(const OzmRUHRelation& zRelation, AnchorGetter pfnGetAnchor, OzmArchive& ar) {
    if (ar.IsSerializeContentsPhase()) {
        if (ar.IsStoring() && zRelation.zFirst.bCounted && m_pzPairRUH)
            ruh::WriteHeldObject(ar, m_pzPairRUH->m_pObject);
        return;
    }
    if (!ar.IsUndoing()) return;  // In a document the ring carries the link.

    if (ar.IsStoring()) {
        ruh::WriteLinkTag(ar, IsPairSet());
        if (m_pzPairRUH) ruh::WriteHandleForUndo(ar, m_pzPairRUH->m_pObject, m_pzPairRUH);
        return;
    }

    if (!ruh::ReadLinkTag(ar)) return;
    auto* pzRing = static_cast<OzmRUH1ToNCore*>(ruh::ReadHandleForUndo(ar));
    if (!pzRing || m_pzPairRUH) return;

    // An owner that is reloaded too restores the link itself. Any other still holds the replaced instance.
    const auto* pzReloaded = ar.GetUndoObjectIdSet();
    if (pzReloaded && pzReloaded->contains(pzRing->m_pObject->GetObjectHeader()->GetID())) return;
    if (OzmRUHNTo1Core* pzReplaced = FindReplacedRUH(*pfnGetAnchor(pzRing), ar)) {
        Link(pzRing, pzReplaced, pzReplaced->m_pzNextRUH);
        pzReplaced->Unlink();
    }
}

OzmRUHNTo1Core* OzmRUHNTo1Core::FindReplacedRUH(const OzmRUHNTo1Core& zAnchor, const OzmArchive& ar) const {
    const OzmObjectHeader* pHeader = m_pObject->GetObjectHeader();
    const std::size_t nDistance = ruh::GetDistance(m_pObject, this);

    if (const auto* pzInstances = ar.GetReplacedObjectMap()) {
        const auto it = pzInstances->find(pHeader);
        if (it == pzInstances->end()) return nullptr;
        auto* pzRUH = static_cast<OzmRUHNTo1Core*>(ruh::GetHandleAt(it->second, nDistance));
        return pzRUH->m_pzPairRUH == zAnchor.m_pzPairRUH ? pzRUH : nullptr;
    }
    for (OzmRUHNTo1Core* pzRUH = zAnchor.m_pzNextRUH; pzRUH != &zAnchor; pzRUH = pzRUH->m_pzNextRUH) {
        if (pzRUH->m_pObject->GetObjectHeader() == pHeader && ruh::GetDistance(pzRUH->m_pObject, pzRUH) == nDistance) {
            return pzRUH;
        }
    }
    return nullptr;
}

}  // namespace ozn
