#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/relation/OzmGenericRUHList.h"

namespace ozn {
namespace {

using Hook = OzmGenericRUHListRelationHook;
using Relation = OzmGenericRUHListRelation;

constexpr std::uint8_t kHoldsMaster = 1;
constexpr std::uint8_t kHoldsSlave = 2;

bool st_BelongsInDocument(const Relation& zRelation, const OzmElement& zFarEnd) {
    if (zFarEnd.IsDeletedObject()) return false;
    const OzmElementPtr pzMaster = zRelation.GetMasterElement();
    return pzMaster->GetObjectPlugin()->OnCanLinkToGenericRUHList(pzMaster, zRelation.GetSlaveElement());
}

/// An entry that is left out keeps its place, as a null reference. Undo leaves nothing out: it has to restore the
/// order.
void st_WriteEntry(OzmArchive& ar, const Relation& zRelation, const OzmElementPtr& pzFarEnd) {
    const bool bStored = pzFarEnd && (ar.IsUndoing() || st_BelongsInDocument(zRelation, *pzFarEnd));
    std::uint8_t nFlags = 0;
    if (bStored && zRelation.IsIncRefForMasterElement()) nFlags |= kHoldsMaster;
    if (bStored && zRelation.IsIncRefForSlaveElement()) nFlags |= kHoldsSlave;
    ar << nFlags;
    if (!bStored || !ar.TryToWriteXmObject(pzFarEnd)) ar.WriteXmObject(nullptr);
}

}  // namespace

void OzmGenericRUHList::Serialize(OzmArchive& ar) try {
    if (!ar.IsStoring()) {
        Load(ar);
    } else if (ar.IsSerializeContentsPhase()) {
        StoreHeldElements(ar);
    } else {
        Store(ar);
    }
} catch (...) {
    RethrowLogged("OzmGenericRUHList::Serialize");
}

void OzmGenericRUHList::StoreHeldElements(OzmArchive& ar) const {
    for (const Hook* pHook : GetListImpl()) {
        for (const Relation* pRelation : pHook->GetMasterList()) {
            if (pRelation->IsIncRefForSlaveElement()) ar << pRelation->GetSlaveElement();
        }
        for (const Relation* pRelation : pHook->GetSlaveList()) {
            if (pRelation->IsIncRefForMasterElement()) ar << pRelation->GetMasterElement();
        }
    }
}

void OzmGenericRUHList::Store(OzmArchive& ar) const {
    ar << static_cast<std::int32_t>(GetHookCount());
    for (const Hook* pHook : GetListImpl()) {
        ar.WriteMeaningCode(pHook->GetMeaningCode());
        ar << static_cast<std::int32_t>(pHook->GetMasterRelationSize());
        for (const Relation* pRelation : pHook->GetMasterList())
            st_WriteEntry(ar, *pRelation, pRelation->GetSlaveElement());
        ar << static_cast<std::int32_t>(pHook->GetSlaveRelationSize());
        for (const Relation* pRelation : pHook->GetSlaveList())
            st_WriteEntry(ar, *pRelation, pRelation->GetMasterElement());
    }
}

void OzmGenericRUHList::Load(OzmArchive& ar) {
    for (auto nHooks = ar.ReadCount<std::int32_t>(); nHooks > 0; --nHooks) {
        const std::int32_t iCode = ar.ReadMeaningCode();
        for (const bool bMasterSide : {true, false}) {
            for (auto nLeft = ar.ReadCount<std::int32_t>(); nLeft > 0; --nLeft) LoadEntry(ar, iCode, bMasterSide);
        }
    }
}

/// Puts the relation last on this side. The far end orders its own side, unless undo is restoring this end alone: then
/// the new relation takes the place of the replaced instance's.
void OzmGenericRUHList::LoadEntry(OzmArchive& ar, std::int32_t iCode, bool bMasterSide) {
    const auto nFlags = ar.ReadValue<std::uint8_t>();
    // Stray bits are damage, and the two that count decide what this relation keeps alive.
    if ((nFlags & ~(kHoldsMaster | kHoldsSlave)) != 0) ar.Fail();
    const auto pzFarEnd = ar.ReadXmObject(OzmElement::_GetOzmClass(), nullptr).StaticCast<OzmElement>();
    if (!pzFarEnd) return;

    const bool bHoldsMaster = (nFlags & kHoldsMaster) != 0;
    const bool bHoldsSlave = (nFlags & kHoldsSlave) != 0;
    Relation* pReplaced = ar.IsUndoing() ? FindReplacedRelation(ar, pzFarEnd.Get(), iCode, bMasterSide) : nullptr;
    if (bMasterSide) {
        MakeRelation(pzFarEnd, iCode, bHoldsMaster, bHoldsSlave, nullptr, pReplaced, true, false);
    } else {
        pzFarEnd->GetGenericRUHList()->MakeRelation(m_pOwner, iCode, bHoldsMaster, bHoldsSlave, pReplaced, nullptr,
                                                    false, true);
    }
    delete pReplaced;
}

/// The relation that the far end has with the instance which this list's owner replaces.
Relation* OzmGenericRUHList::FindReplacedRelation(const OzmArchive& ar, const OzmElement* pFarEnd, std::int32_t iCode,
                                                  bool bMasterSide) const {
    const Hook* pFarHook = FindRelationHook(pFarEnd, iCode);
    if (!pFarHook) return nullptr;

    if (const OzmArchive::ReplacedObjectMap* pzInstances = ar.GetReplacedObjectMap()) {
        const auto it = pzInstances->find(m_pOwner->GetObjectHeader());
        if (it == pzInstances->end()) return nullptr;
        const Hook* pOldHook = FindRelationHook(static_cast<const OzmElement*>(it->second), iCode);
        if (!pOldHook) return nullptr;
        return bMasterSide ? pOldHook->FindRelationInMaster(pFarHook) : pFarHook->FindRelationInMaster(pOldHook);
    }

    const auto search = [&](const auto& zFarList) -> Relation* {
        for (Relation* pRelation : zFarList) {
            const Hook* pHook = bMasterSide ? pRelation->GetMasterRelationHook() : pRelation->GetSlaveRelationHook();
            const OzmElement* pElement = pHook ? pHook->GetRawOwnerElement() : m_pOwner;
            if (pElement != m_pOwner && pElement->GetObjectHeader() == m_pOwner->GetObjectHeader()) return pRelation;
        }
        return nullptr;
    };
    return bMasterSide ? search(pFarHook->GetSlaveList()) : search(pFarHook->GetMasterList());
}

}  // namespace ozn
