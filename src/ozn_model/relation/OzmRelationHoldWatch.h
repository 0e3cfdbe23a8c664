#pragma once

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/relation/OzmGenericRUHList.h"

namespace ozn {

/// The family's list of the element lists in which a relation has held an end, kept as the relations are made. The end
/// of the family's session reads it to find the elements that may hold each other in a ring, and keeps its marks in
/// the lists themselves, so that it needs no memory of its own. Entering and leaving cost a few pointers each.
struct OzmRelationHoldWatch {
    /// The element's list, or null when it has none.
    static OzmGenericRUHList* ListOf(const OzmElement& zElement) noexcept {
        return OzmGenericRUHList::FindListOf(zElement);
    }

    /// Enters the list in the list of its element's family, once; a list of an element in no family stays out.
    static void Enter(OzmGenericRUHList& zList) noexcept {
        OzmElement* pOwner = zList.GetRawOwner();
        OzmObjectFamily* pzFamily = pOwner ? pOwner->GetObjectFamily() : nullptr;
        if (pzFamily == zList.m_pzWatchingFamily) return;
        Leave(zList);
        if (!pzFamily) return;
        zList.m_pzWatchingFamily = pzFamily;
        zList.m_pNextWatched = std::exchange(pzFamily->m_pFirstWatchedList, &zList);
        if (zList.m_pNextWatched) zList.m_pNextWatched->m_pPrevWatched = &zList;
    }

    static void Leave(OzmGenericRUHList& zList) noexcept {
        OzmObjectFamily* pzFamily = std::exchange(zList.m_pzWatchingFamily, nullptr);
        if (!pzFamily) return;
        OzmGenericRUHList* pPrev = std::exchange(zList.m_pPrevWatched, nullptr);
        OzmGenericRUHList* pNext = std::exchange(zList.m_pNextWatched, nullptr);
        (pPrev ? pPrev->m_pNextWatched : pzFamily->m_pFirstWatchedList) = pNext;
        if (pNext) pNext->m_pPrevWatched = pPrev;
    }

    /// Follows an element that moves to another family, or to none.
    static void Follow(OzmElement& zElement) noexcept {
        if (OzmGenericRUHList* pzList = ListOf(zElement); pzList && pzList->m_pzWatchingFamily) Enter(*pzList);
    }

    static OzmGenericRUHList* First(const OzmObjectFamily& zFamily) noexcept { return zFamily.m_pFirstWatchedList; }
    static OzmGenericRUHList* Next(const OzmGenericRUHList& zList) noexcept { return zList.m_pNextWatched; }
    /// The family whose list holds the list, or null.
    static OzmObjectFamily* FamilyOf(const OzmGenericRUHList& zList) noexcept { return zList.m_pzWatchingFamily; }

    ///@{
    /// Marks for the end of the session: whether the element stays, and a chain of lists that it threads through them.
    static bool Stays(const OzmGenericRUHList& zList) noexcept { return zList.m_bStays; }
    static void SetStays(OzmGenericRUHList& zList, bool bStays) noexcept { zList.m_bStays = bStays; }
    static OzmGenericRUHList*& Chained(OzmGenericRUHList& zList) noexcept { return zList.m_pNextChained; }
    ///@}
};

}  // namespace ozn
