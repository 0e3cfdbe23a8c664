/*
 * Lets a payload move between memory and a record in its manager's storage. Activation puts it on
 * the manager's list and loads it through the derived class's OnLoad; making room for another
 * calls Inactivate, which stores a changed payload, clears it and takes it off the list. m_iRecord
 * is 0 while there is no record, and the reading functions refuse then. Without a manager, the
 * payload just counts as a user of its key from constructor to destructor.
 */
#include "ozn/model/mesh/data/OzmTgOutOfCoreData.h"

#include <algorithm>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmTgOutOfCoreData::OzmTgOutOfCoreData(std::uint32_t key)
    : m_iKey(key), m_pManager(OzmTgOutOfCoreManager::GetInstance(key)) {
    if (!m_pManager) {
        OzmTgOutOfCoreManager::CountUserWithoutManager(key, true);
        return;
    }
    m_pManager->IncCount();
    m_bSwapping = m_pManager->IsEnable();
}

OzmTgOutOfCoreData::~OzmTgOutOfCoreData() {
    if (!m_pManager) {
        OzmTgOutOfCoreManager::CountUserWithoutManager(m_iKey, false);
        return;
    }
    try {
        if (m_iRecord != 0) m_pManager->RemoveData(m_iRecord);
    } catch (...) {
        ClearCaught("OzmTgOutOfCoreData::~OzmTgOutOfCoreData", "ignore unexpected exception");
    }
    if (m_bResident) m_pManager->Inactivate(this);
    // Last, because the manager deletes itself when its count reaches 0.
    m_pManager->DecCount();
}

bool OzmTgOutOfCoreData::ActivateInManager() const {
    // Where the contents are kept is no part of the payload's value.
    auto* pThis = const_cast<OzmTgOutOfCoreData*>(this);
    bool bLoaded = m_bResident;
    // A resident payload is just moved to the tail, so the head of the list is the one activated
    // longest ago.
    m_pManager->Activate(pThis);
    if (bLoaded) return true;

    // An empty payload must not pass for resident: its next change would overwrite the record.
    const OzuScopeExit unlistUnlessLoaded([&] {
        if (!bLoaded) m_pManager->Inactivate(pThis);
    });
    bLoaded = pThis->Load();
    return bLoaded || Refuse();
}

bool OzmTgOutOfCoreData::Inactivate() {
    if (!m_bResident) return true;
    // A refused store leaves the contents in memory and on the list, so no change is lost. An
    // unchanged payload is cleared without storing.
    if (m_bDirty && !Store()) return Refuse();
    Clear();
    m_pManager->Inactivate(this);
    return true;
}

bool OzmTgOutOfCoreData::Load() { return OnLoad() || Refuse(); }
bool OzmTgOutOfCoreData::Store() { return OnStore() || Refuse(); }
bool OzmTgOutOfCoreData::Clear() { return OnClear() || Refuse(); }

std::uint64_t OzmTgOutOfCoreData::DecideFileSize(std::uint64_t nSize) { return nSize; }

bool OzmTgOutOfCoreData::StoreData(const void* pData, std::uint64_t nSize) {
    if (!m_bSwapping) return Refuse();
    // A record with 1050 bytes reserved is reused for sizes from 525 to 1050; 1100 would not fit
    // and 500 would leave more than half unused, so both get a new record.
    if (m_iRecord != 0 && nSize <= m_nReservedSize && m_nReservedSize <= 2 * nSize) {
        if (!m_pManager->ReplaceData(m_iRecord, pData, nSize)) return Refuse();
    } else {
        if (m_iRecord != 0 && !m_pManager->RemoveData(m_iRecord)) return Refuse();
        // Forgotten before AddData, so that a failure there does not leave the number of a removed
        // record.
        m_iRecord = m_nDataSize = 0;
        // The maximum keeps the headroom from wrapping below zero when DecideFileSize returns less
        // than nSize.
        m_nReservedSize = std::max(DecideFileSize(nSize), nSize);
        if (!m_pManager->AddData(pData, nSize, m_nReservedSize - nSize, &m_iRecord)) return Refuse();
    }
    m_nDataSize = nSize;
    return true;
}

bool OzmTgOutOfCoreData::LoadData(void* pBuffer, std::uint64_t nSize) {
    if (m_iRecord == 0 || !m_pManager->ReadData(m_iRecord, pBuffer, nSize)) return Refuse();
    // What was just read equals the record, so it need not be stored again.
    m_bDirty = false;
    return true;
}

bool OzmTgOutOfCoreData::ReadDataPartially(std::uint64_t nPieces, const std::uint64_t aOffset[],
                                           const std::uint64_t aSize[], void* const apBuffer[]) const {
    return (m_iRecord != 0 && m_pManager->ReadDataPartially(m_iRecord, nPieces, aOffset, aSize, apBuffer)) || Refuse();
}

bool OzmTgOutOfCoreData::GetDirectData(std::int32_t mode, void** ppData, std::uint64_t* pnSize) const {
    return (m_iRecord != 0 && m_pManager->GetDirectData(m_iRecord, mode, ppData, pnSize)) || Refuse();
}

bool OzmTgOutOfCoreData::ReleaseDirectData() const {
    return (m_iRecord != 0 && m_pManager->ReleaseDirectData()) || Refuse();
}

// Without pAfter the node gets no neighbours, as in an empty list.
void OzmTgOutOfCoreData::InsertToList(OzmTgOutOfCoreData* pAfter) {
    m_pPrev = pAfter;
    m_pNext = pAfter ? pAfter->m_pNext : nullptr;
    if (m_pPrev) m_pPrev->m_pNext = this;
    if (m_pNext) m_pNext->m_pPrev = this;
}

void OzmTgOutOfCoreData::RemoveFromList() {
    if (m_pPrev) m_pPrev->m_pNext = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
}

bool OzmTgOutOfCoreData::Duplicate_OzmTgOutOfCoreData(OzmTgOutOfCoreData& target, std::uint32_t) const {
    // A payload on key 0 has never had a record or a place in a list.
    if (target.m_iKey != 0) return Refuse();
    target.m_bDirty = false;
    return true;
}

}  // namespace ozn
