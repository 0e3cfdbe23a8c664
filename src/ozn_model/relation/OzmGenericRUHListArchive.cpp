#include <algorithm>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn_model/relation/OzmGenericRUHListSpares.h"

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

/// Whether the archive takes the relation at all. Undo takes every one: it has to restore the order.
bool st_IsStored(const OzmArchive& ar, const Relation& zRelation, const OzmElement* pFarEnd) {
    return pFarEnd && (ar.IsUndoing() || st_BelongsInDocument(zRelation, *pFarEnd));
}

/// Tells whether the far end is named. One that the document has not reached yet keeps its place as a null
/// reference: it may come in a later top object, which then gives the relation.
bool st_WriteEntry(OzmArchive& ar, const Relation& zRelation, const OzmElementPtr& pzFarEnd) {
    std::uint8_t nFlags = 0;
    if (zRelation.IsIncRefForMasterElement()) nFlags |= kHoldsMaster;
    if (zRelation.IsIncRefForSlaveElement()) nFlags |= kHoldsSlave;
    ar << nFlags;
    if (ar.TryToWriteXmObject(pzFarEnd)) return true;
    ar.WriteXmObject(nullptr);
    ar.NoteLinkLeftOut(&zRelation);
    return false;
}

const OzmElement* st_GetFarEnd(const Relation& zRelation, bool bMasterSide) {
    return bMasterSide ? zRelation.GetSlaveRelationHook()->GetRawOwnerElement()
                       : zRelation.GetMasterRelationHook()->GetRawOwnerElement();
}

/// A relation that a list left out, and that the element at its far end now gives. A reader appends it to that list.
struct LateRelation {
    const Relation* pRelation;
    /// The list's side of the relation.
    bool bMasterSide;
};

/// The relations of the list that the reader has by the time it reads the late one, in the list's order. Empty when
/// appending the late one keeps that order.
std::vector<const Relation*> st_GetKnownOrder(OzmArchive& ar, const LateRelation& zLate) {
    const Relation& zRelation = *zLate.pRelation;
    const Hook* pHook = zLate.bMasterSide ? zRelation.GetMasterRelationHook() : zRelation.GetSlaveRelationHook();
    const auto isKnown = [&](const Relation* pRelation) {
        if (pRelation == &zRelation) return true;
        const OzmElement* pFarEnd = st_GetFarEnd(*pRelation, zLate.bMasterSide);
        return !ar.IsLinkLeftOut(pRelation) && ar.GetObjIndex(pFarEnd) != 0 &&
               st_BelongsInDocument(*pRelation, *pFarEnd);
    };
    std::vector<const Relation*> zKnown;
    bool bKnownAfterLate = false;
    const bool bMaster = zLate.bMasterSide;
    const Relation* pFirst = bMaster ? pHook->GetFirstMasterRelation() : pHook->GetFirstSlaveRelation();
    const Relation* pRelation = pFirst;
    do {
        if (isKnown(pRelation)) {
            bKnownAfterLate = bKnownAfterLate || std::ranges::count(zKnown, &zRelation) != 0;
            zKnown.push_back(pRelation);
        }
        pRelation = bMaster ? pRelation->GetNextInMaster() : pRelation->GetNextInSlave();
    } while (pRelation != pFirst);
    if (!bKnownAfterLate) zKnown.clear();
    return zKnown;
}

/// After the list's own form, for each late relation whose list would lose its order: the element that holds that
/// list, the code, whether it is the master side, and the far ends of the relations the reader has, in order.
void st_WriteKnownOrders(OzmArchive& ar, const std::vector<LateRelation>& zLate) {
    for (const LateRelation& zEntry : zLate) {
        const std::vector<const Relation*> zKnown = st_GetKnownOrder(ar, zEntry);
        if (zKnown.empty()) continue;
        const Relation& zRelation = *zEntry.pRelation;
        ar.WriteXmObject(zEntry.bMasterSide ? zRelation.GetMasterElement() : zRelation.GetSlaveElement());
        ar.WriteMeaningCode(zRelation.GetMasterRelationHook()->GetMeaningCode());
        ar << static_cast<std::uint8_t>(zEntry.bMasterSide);
        ar << static_cast<std::int32_t>(zKnown.size());
        for (const Relation* pRelation : zKnown) {
            ar.WriteXmObject(zEntry.bMasterSide ? pRelation->GetSlaveElement() : pRelation->GetMasterElement());
        }
    }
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
            const OzmElementPtr pzSlave = pRelation->GetSlaveElement();
            if (pRelation->IsIncRefForSlaveElement() && st_IsStored(ar, *pRelation, pzSlave.Get())) ar << pzSlave;
        }
        for (const Relation* pRelation : pHook->GetSlaveList()) {
            const OzmElementPtr pzMaster = pRelation->GetMasterElement();
            if (pRelation->IsIncRefForMasterElement() && st_IsStored(ar, *pRelation, pzMaster.Get())) ar << pzMaster;
        }
    }
}

void OzmGenericRUHList::Store(OzmArchive& ar) const {
    // A relation that the document never takes (its far end deleted, or refused by the plug-in) is left out whole,
    // and so is a group left with none: a reader could only drop them, and the next save would then differ.
    struct Entry {
        const Hook* pHook;
        bool bMasterSide;
        const Relation* pRelation;
        OzmElementPtr pzFarEnd;
    };
    std::vector<Entry> zEntries;
    std::int32_t nHooks = 0;
    for (const Hook* pHook : GetListImpl()) {
        const std::size_t nBefore = zEntries.size();
        const auto takeSide = [&](const auto& zList, bool bMasterSide) {
            for (const Relation* pRelation : zList) {
                OzmElementPtr pzFarEnd = bMasterSide ? pRelation->GetSlaveElement() : pRelation->GetMasterElement();
                if (st_IsStored(ar, *pRelation, pzFarEnd.Get())) {
                    zEntries.push_back({pHook, bMasterSide, pRelation, std::move(pzFarEnd)});
                }
            }
        };
        takeSide(pHook->GetMasterList(), true);
        takeSide(pHook->GetSlaveList(), false);
        nHooks += zEntries.size() != nBefore;
    }

    if (ar.IsUndoing()) ar.CountStoredGenericRelations(zEntries.size());
    std::vector<LateRelation> zLate;
    ar << nHooks;
    for (auto it = zEntries.begin(); it != zEntries.end();) {
        const Hook* pHook = it->pHook;
        ar.WriteMeaningCode(pHook->GetMeaningCode());
        for (const bool bMasterSide : {true, false}) {
            const auto itEnd = std::find_if(
                it, zEntries.end(), [&](const Entry& e) { return e.pHook != pHook || e.bMasterSide != bMasterSide; });
            ar << static_cast<std::int32_t>(itEnd - it);
            for (; it != itEnd; ++it) {
                if (st_WriteEntry(ar, *it->pRelation, it->pzFarEnd) && ar.TakeLinkLeftOut(it->pRelation)) {
                    zLate.push_back({it->pRelation, !bMasterSide});
                }
            }
        }
    }
    st_WriteKnownOrders(ar, zLate);
    // A caller's class may go on with data of its own in this block, so its records end with a null reference. Those
    // of the library's classes end with the block, as they always have.
    if (!ar.IsUndoing() && m_pOwner->GetOzmRuntimeClass()->GetLibName() != OzaGetLibName()) ar.WriteXmObject(nullptr);
}

void OzmGenericRUHList::Load(OzmArchive& ar) {
    for (auto nHooks = ar.ReadCount<std::int32_t>(); nHooks > 0; --nHooks) {
        const std::int32_t iCode = ar.ReadMeaningCode();
        for (const bool bMasterSide : {true, false}) {
            for (auto nLeft = ar.ReadCount<std::int32_t>(); nLeft > 0; --nLeft) LoadEntry(ar, iCode, bMasterSide);
        }
    }
    while (ar.IsRelationBlockLeft() && !ar.ReadNullReference()) LoadKnownOrder(ar);
}

/// Moves the named relations of a list, those that it has, to its end in turn. It makes and removes nothing.
void OzmGenericRUHList::LoadKnownOrder(OzmArchive& ar) {
    const auto pzHolder = ar.ReadXmObject(OzmElement::_GetOzmClass(), nullptr).StaticCast<OzmElement>();
    const std::int32_t iCode = ar.ReadMeaningCode();
    const auto nMasterSide = ar.ReadValue<std::uint8_t>();
    if (nMasterSide > 1) ar.Fail();
    for (auto nLeft = ar.ReadCount<std::int32_t>(); nLeft > 0; --nLeft) {
        const auto pzFarEnd = ar.ReadXmObject(OzmElement::_GetOzmClass(), nullptr).StaticCast<OzmElement>();
        if (!pzHolder || !pzFarEnd) continue;
        const OzmElementPtr& pzMaster = nMasterSide ? pzHolder : pzFarEnd;
        const OzmElementPtr& pzSlave = nMasterSide ? pzFarEnd : pzHolder;
        if (!pzMaster->HasGenericRUHList() || !pzMaster->GetGenericRUHList()->FindMasterRelation(pzSlave, iCode))
            continue;
        pzMaster->GetGenericRUHList()->MakeRelation(pzSlave, iCode, false, false, nullptr, nullptr, nMasterSide == 1,
                                                    nMasterSide == 0);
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
    OzmGenericRUHListSpares* pzSpares = ar.GetGenericRelationSpares();
    if (bMasterSide) {
        MakeRelation(pzFarEnd, iCode, bHoldsMaster, bHoldsSlave, nullptr, pReplaced, true, false, pzSpares);
    } else {
        OzmGenericRUHListSpares::PrepareList(*pzFarEnd, pzSpares)
            ->MakeRelation(m_pOwner, iCode, bHoldsMaster, bHoldsSlave, pReplaced, nullptr, false, true, pzSpares);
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
