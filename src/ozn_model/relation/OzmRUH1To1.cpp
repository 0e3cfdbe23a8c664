#include "ozn/model/archive/OzmArchive.h"
#include "ozn_model/relation/OzmRUHShared.h"

namespace ozn {

void OzmRUH1To1Core::Pair(const OzmRUHRelation& zRelation, OzmRUH1To1Core& zPartner) {
    ruh::TakeReferences(zRelation, m_pObject, zPartner.m_pObject);
    m_pzPairRUH = &zPartner;
    zPartner.m_pzPairRUH = this;
}

OzmRUHReferences OzmRUH1To1Core::Unpair(const OzmRUHRelation& zRelation) {
    OzmRUH1To1Core* pzPartner = std::exchange(m_pzPairRUH, nullptr);
    if (!pzPartner) return {};
    pzPartner->m_pzPairRUH = nullptr;
    return {OzmRUHReference::Adopt(zRelation.zSecond, pzPartner->m_pObject),
            OzmRUHReference::Adopt(zRelation.zFirst, m_pObject)};
}

void OzmRUH1To1Core::Attach(const OzmRUHRelation& zRelation, OzmRUH1To1Core* pzPairRUH) {
    OZN_REQUIRE(pzPairRUH, "pzPairRUH != NULL");
    OzmObject* pPartner = pzPairRUH->m_pObject;

    // Breaks the pairing of `zHandle`, which is on our side, and tells the object that is left alone.
    const auto cutLoose = [&zRelation](OzmRUH1To1Core& zHandle, const OzmRUHRelation::Side& zSide, OzmObject* pLeft) {
        zSide.pfnOnPreChange(pLeft);
        OzmRUHReferences zReferences = zHandle.Unpair(zRelation);
        zSide.pfnOnPostDetach(pLeft);
        return zReferences;
    };
    OzmRUHReferences zOfOurOldPairing;
    OzmRUHReferences zOfItsOldPairing;

    zRelation.zFirst.pfnOnPreChange(m_pObject);
    if (m_pzPairRUH && m_pzPairRUH != pzPairRUH) {
        zOfOurOldPairing = cutLoose(*this, zRelation.zSecond, m_pzPairRUH->m_pObject);
    }
    zRelation.zSecond.pfnOnPreChange(pPartner);
    if (OzmRUH1To1Core* pzRival = pzPairRUH->m_pzPairRUH; pzRival && pzRival != this) {
        zOfItsOldPairing = cutLoose(*pzRival, zRelation.zFirst, pzRival->m_pObject);
    }

    zRelation.pfnOnPreAttach(m_pObject, pPartner);
    if (m_pzPairRUH != pzPairRUH) Pair(zRelation, *pzPairRUH);
    zRelation.pfnOnPostAttach(m_pObject, pPartner);
    // Release last: an old partner may be all that holds the new one, or us.
    zOfOurOldPairing.Release();
    zOfItsOldPairing.Release();
}

void OzmRUH1To1Core::Detach(const OzmRUHRelation& zRelation, bool bNotify) {
    if (!m_pzPairRUH) return;
    OzmObject* pObject = m_pObject;
    OzmObject* pPartner = m_pzPairRUH->m_pObject;

    if (bNotify) zRelation.zFirst.pfnOnPreChange(pObject);
    zRelation.zSecond.pfnOnPreChange(pPartner);

    // The partner may take this object with it, and our last hook is still to come.
    OzmRUHReference zHeldObject = OzmRUHReference::Hold(pObject);
    OzmRUHReferences zReferences = Unpair(zRelation);
    if (bNotify) zRelation.zSecond.pfnOnPostDetach(pPartner);
    zReferences.zSecond.Release();
    if (bNotify) zRelation.zFirst.pfnOnPostDetach(pObject);
    zReferences.zFirst.Release();
    zHeldObject.Release();
}

void OzmRUH1To1Core::DetachForDestructor(const OzmRUHRelation& zRelation) noexcept {
    ruh::PreChangeWithoutFailing(zRelation.zSecond, m_pzPairRUH->m_pObject);
    Unpair(zRelation);
}

void OzmRUH1To1Core::Serialize(const OzmRUHRelation& zRelation, const std::type_info& zPairType, OzmArchive& ar) {
    if (ar.IsStoring()) {
        Store(zRelation, ar);
    } else {
        Load(zRelation, zPairType, ar);
    }
}

void OzmRUH1To1Core::Store(const OzmRUHRelation& zRelation, OzmArchive& ar) const {
    if (ar.IsSerializeContentsPhase()) {
        if (zRelation.zSecond.bCounted && m_pzPairRUH) ruh::WriteHeldObject(ar, m_pzPairRUH->m_pObject);
    } else if (ar.IsUndoing()) {
        ruh::WriteLinkTag(ar, IsPairSet());
        if (m_pzPairRUH) ruh::WriteHandleForUndo(ar, m_pzPairRUH->m_pObject, m_pzPairRUH);
    } else {
        // A partner that is not in the document is left out.
        const bool bLinked = m_pzPairRUH && ar.GetVoidIndex(m_pzPairRUH) != 0;
        ruh::WriteLinkTag(ar, bLinked);
        if (bLinked) ar.WriteVoidPtr(m_pzPairRUH);
    }
}

void OzmRUH1To1Core::Load(const OzmRUHRelation& zRelation, const std::type_info& zPairType, OzmArchive& ar) {
    if (!ruh::ReadLinkTag(ar)) return;
    auto* pzPartner =
        static_cast<OzmRUH1To1Core*>(ar.IsUndoing() ? ruh::ReadHandleForUndo(ar) : ar.ReadTypedPtr(zPairType));
    if (!pzPartner || pzPartner == m_pzPairRUH) return;

    OzmRUHReferences zOfOurOldPairing = Unpair(zRelation);
    OzmRUHReferences zOfItsOldPairing;
    if (pzPartner->m_pzPairRUH) zOfItsOldPairing = pzPartner->m_pzPairRUH->Unpair(zRelation);
    Pair(zRelation, *pzPartner);
    zOfOurOldPairing.Release();
    zOfItsOldPairing.Release();
}

}  // namespace ozn
