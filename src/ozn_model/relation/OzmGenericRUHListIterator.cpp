#include "ozn/model/relation/OzmGenericRUHListIterator.h"

#include "ozn/model/relation/OzmGenericRUHList.h"

namespace ozn {
namespace {

using Hook = OzmGenericRUHListRelationHook;
using Relation = OzmGenericRUHListRelation;

/// The relation at which a walk in that direction enters one of the hook's lists; null when the list is empty.
Relation* st_GetEntry(const Hook& zHook, bool bMasterSide, bool bForward) {
    if (bMasterSide) return bForward ? zHook.GetFirstMasterRelation() : zHook.GetLastMasterRelation();
    return bForward ? zHook.GetFirstSlaveRelation() : zHook.GetLastSlaveRelation();
}

Relation* st_GetNeighbour(const Relation& zRelation, bool bMasterSide, bool bForward) {
    if (bMasterSide) return bForward ? zRelation.GetNextInMaster() : zRelation.GetPrevInMaster();
    return bForward ? zRelation.GetNextInSlave() : zRelation.GetPrevInSlave();
}

/// The hook that follows in that direction, or the first for null. Null after the last.
const Hook* st_GetFollowingHook(const OzmGenericRUHList& zList, const Hook* pHook, bool bForward) {
    const Hook* pFirst = bForward ? zList.GetFirstRelationHook() : zList.GetLastRelationHook();
    if (!pHook) return pFirst;
    const Hook* pNext = bForward ? pHook->GetNextHook() : pHook->GetPrevHook();
    return pNext == pFirst ? nullptr : pNext;
}

}  // namespace

OzmElementPtr OzmGenericRUHListIterator::operator*() const try {
    OZN_REQUIRE(m_pzCurrent, "m_pzCurrent != NULL");
    return m_bOnMasterSide ? m_pzCurrent->GetSlaveElement() : m_pzCurrent->GetMasterElement();
} catch (...) {
    RethrowLogged("OzmGenericRUHListIterator::operator *");
}

OzmGenericRUHListIterator& OzmGenericRUHListIterator::operator++() try {
    OZN_REQUIRE(m_pzGenericRUHList, "m_pzGenericRUHList != NULL");
    Step(true);
    return *this;
} catch (...) {
    RethrowLogged("OzmGenericRUHListIterator::operator ++");
}

OzmGenericRUHListIterator& OzmGenericRUHListIterator::operator--() try {
    OZN_REQUIRE(m_pzGenericRUHList, "m_pzGenericRUHList != NULL");
    if (m_pzCurrent) {
        Step(false);
    } else {
        EnterList(false);
    }
    return *this;
} catch (...) {
    RethrowLogged("OzmGenericRUHListIterator::operator --");
}

OzmGenericRUHListIterator OzmGenericRUHListIterator::operator++(int) {
    const OzmGenericRUHListIterator zBefore = *this;
    ++*this;
    return zBefore;
}

OzmGenericRUHListIterator OzmGenericRUHListIterator::operator--(int) {
    const OzmGenericRUHListIterator zBefore = *this;
    --*this;
    return zBefore;
}

std::int32_t OzmGenericRUHListIterator::GetCurrentMeaningCode() const try {
    return GetCurrentHook()->GetMeaningCode();
} catch (...) {
    RethrowLogged("OzmGenericRUHListIterator::GetCurrentMeaningCode");
}

OzmGenericRUHListIterator OzmGenericRUHListIterator::GetNextInSameSideInSameMeaningCodeAsRing() const try {
    return GetNeighbourAsRing(true);
} catch (...) {
    RethrowLogged("OzmGenericRUHListIterator::GetNextInSameSideInSameMeaningCodeAsRing");
}

OzmGenericRUHListIterator OzmGenericRUHListIterator::GetPrevInSameSideInSameMeaningCodeAsRing() const try {
    return GetNeighbourAsRing(false);
} catch (...) {
    RethrowLogged("OzmGenericRUHListIterator::GetPrevInSameSideInSameMeaningCodeAsRing");
}

OzmGenericRUHListIterator OzmGenericRUHListIterator::GetNeighbourAsRing(bool bForward) const {
    OZN_REQUIRE(m_pzGenericRUHList, "m_pzGenericRUHList != NULL");
    OZN_REQUIRE(m_pzCurrent, "m_pzCurrent != NULL");
    OzmGenericRUHListIterator zNeighbour = *this;
    zNeighbour.m_pzCurrent = st_GetNeighbour(*m_pzCurrent, m_bOnMasterSide, bForward);
    return zNeighbour;
}

Hook* OzmGenericRUHListIterator::GetCurrentHook() const {
    OZN_REQUIRE(m_pzCurrent, "m_pzCurrent != NULL");
    Hook* pzCurrentHook = m_bOnMasterSide ? m_pzCurrent->GetMasterRelationHook() : m_pzCurrent->GetSlaveRelationHook();
    OZN_REQUIRE(pzCurrentHook, "pzCurrentHook != NULL");
    return pzCurrentHook;
}

/// False, with the iterator unchanged, when the side is empty or not walked.
bool OzmGenericRUHListIterator::EnterSide(const Hook& zHook, bool bMasterSide, bool bForward) {
    if (!(bMasterSide ? m_bIncludeMaster : m_bIncludeSlave)) return false;
    Relation* pEntry = st_GetEntry(zHook, bMasterSide, bForward);
    if (!pEntry) return false;
    m_pzCurrent = pEntry;
    m_bOnMasterSide = bMasterSide;
    return true;
}

/// Goes to the first relation of the walk in that direction that lies beyond `pPassed`, if there is one.
void OzmGenericRUHListIterator::EnterList(bool bForward, const Hook* pPassed) {
    while ((pPassed = st_GetFollowingHook(*m_pzGenericRUHList, pPassed, bForward))) {
        if (!IsIterateAllMeaningCode() && pPassed->GetMeaningCode() != m_iMeaningCode) continue;
        // Forward the master side comes first, and backward the slave side.
        if (EnterSide(*pPassed, bForward, bForward) || EnterSide(*pPassed, !bForward, bForward)) return;
    }
}

void OzmGenericRUHListIterator::Step(bool bForward) {
    const Hook* pHook = GetCurrentHook();
    if (m_pzCurrent != st_GetEntry(*pHook, m_bOnMasterSide, !bForward)) {
        m_pzCurrent = st_GetNeighbour(*m_pzCurrent, m_bOnMasterSide, bForward);
        return;
    }
    const bool bOnFirstSide = m_bOnMasterSide == bForward;
    if (bOnFirstSide && EnterSide(*pHook, !m_bOnMasterSide, bForward)) return;
    m_pzCurrent = nullptr;
    if (IsIterateAllMeaningCode()) EnterList(bForward, pHook);
}

OzmGenericRUHListIterator OzmReadableGruhList::begin() const {
    if (!m_pzHook) return end();
    return {m_pzList,       st_GetEntry(*m_pzHook, m_bMasterSide, true),
            m_bMasterSide,  m_bMasterSide,
            !m_bMasterSide, m_pzHook->GetMeaningCode()};
}

OzmGenericRUHListIterator OzmReadableGruhList::end() const {
    return OzmGenericRUHListIterator::GetEndIterator(m_pzList, m_bMasterSide, !m_bMasterSide,
                                                     m_pzHook ? m_pzHook->GetMeaningCode() : 0);
}

std::uint64_t OzmReadableGruhList::size() const {
    if (!m_pzHook) return 0;
    return m_bMasterSide ? m_pzHook->GetMasterRelationSize() : m_pzHook->GetSlaveRelationSize();
}

}  // namespace ozn
