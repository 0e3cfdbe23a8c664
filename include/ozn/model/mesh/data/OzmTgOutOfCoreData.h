#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

class OzmTgOutOfCoreManager;

/// Base of everything that the out-of-core manager may swap out. A derived class says what its bytes are.
///
/// The owner activates a payload before each use. Activating one may evict any other payload of the same key, so
/// pointers into a payload are good only until then, unless an OzmTgResidentScope keeps it in memory.
class OZN_API OzmTgOutOfCoreData {
public:
    explicit OzmTgOutOfCoreData(std::uint32_t key = 0);
    OzmTgOutOfCoreData(const OzmTgOutOfCoreData&) = delete;
    OzmTgOutOfCoreData& operator=(const OzmTgOutOfCoreData&) = delete;
    virtual ~OzmTgOutOfCoreData();

    /// Loads the payload if need be and makes it the most recently used one. After a failure it is not resident
    /// and its record is kept.
    bool Activate() const { return !m_bSwapping || (m_bResident && !m_pNext) || ActivateInManager(); }
    /// Stores the payload if it changed and frees its memory. After a failure it is still resident.
    bool Inactivate();

    /// False while the contents are in the swap file only.
    bool IsInMemory() const { return m_bResident || m_iRecord == 0; }
    OzmTgOutOfCoreData* GetPrevInList() const { return m_pPrev; }
    OzmTgOutOfCoreData* GetNextInList() const { return m_pNext; }

protected:
    /// Rebuilds the contents from the record, if GetDataSize says that there is one.
    virtual bool OnLoad() = 0;
    /// Hands the contents to StoreData.
    virtual bool OnStore() = 0;
    virtual bool OnClear() = 0;
    /// The record length to reserve for `nSize` bytes.
    virtual std::uint64_t DecideFileSize(std::uint64_t nSize);

    /// Marks the contents as changed. Call it after activating.
    void Modify() { m_bDirty = true; }
    std::uint64_t GetDataSize() const { return m_nDataSize; }

    bool StoreData(const void* pData, std::uint64_t nSize);
    bool LoadData(void* pBuffer, std::uint64_t nSize);
    bool ReadDataPartially(std::uint64_t nPieces, const std::uint64_t aOffset[], const std::uint64_t aSize[],
                           void* const apBuffer[]) const;
    /// Maps the record; a non-zero mode asks for reading only. Until the view is released, no other record of the
    /// key can be read or written.
    bool GetDirectData(std::int32_t mode, void** ppData, std::uint64_t* pnSize) const;
    bool ReleaseDirectData() const;

    /// Prepares `target`, which must be bound to key 0 and stays so, to receive a copy.
    bool Duplicate_OzmTgOutOfCoreData(OzmTgOutOfCoreData& target, std::uint32_t key) const;

private:
    friend class OzmTgOutOfCoreManager;
    friend class OzmTgAutoReleaseDirectData;
    friend class OzmTgResidentScope;

    bool ActivateInManager() const;
    bool Load();
    bool Store();
    bool Clear();
    void InsertToList(OzmTgOutOfCoreData* pAfter);
    void RemoveFromList();

    bool m_bSwapping = false;
    bool m_bResident = false;
    bool m_bDirty = false;
    mutable std::uint32_t m_nScopes = 0;
    std::uint32_t m_iKey;
    OzmTgOutOfCoreManager* m_pManager;  ///< Null when the key got no manager.
    std::uint64_t m_iRecord = 0;
    std::uint64_t m_nDataSize = 0;
    std::uint64_t m_nReservedSize = 0;
    OzmTgOutOfCoreData* m_pPrev = nullptr;
    OzmTgOutOfCoreData* m_pNext = nullptr;
};

/// Activates a payload and keeps it from being evicted, for work that needs several payloads at once.
class OzmTgResidentScope {
public:
    explicit OzmTgResidentScope(const OzmTgOutOfCoreData& data) : m_data(data), m_bLoaded(data.Activate()) {
        ++m_data.m_nScopes;
    }
    OzmTgResidentScope(const OzmTgResidentScope&) = delete;
    OzmTgResidentScope& operator=(const OzmTgResidentScope&) = delete;
    ~OzmTgResidentScope() { --m_data.m_nScopes; }

    /// False when the payload could not be loaded.
    explicit operator bool() const { return m_bLoaded; }

private:
    const OzmTgOutOfCoreData& m_data;
    bool m_bLoaded;
};

/// Releases a payload's direct view at the end of a scope.
class OzmTgAutoReleaseDirectData {
public:
    explicit OzmTgAutoReleaseDirectData(const OzmTgOutOfCoreData* pData) : m_pData(pData) {}
    OzmTgAutoReleaseDirectData(const OzmTgAutoReleaseDirectData&) = delete;
    OzmTgAutoReleaseDirectData& operator=(const OzmTgAutoReleaseDirectData&) = delete;
    ~OzmTgAutoReleaseDirectData() {
        if (m_pData) m_pData->ReleaseDirectData();
    }

private:
    const OzmTgOutOfCoreData* m_pData;
};

}  // namespace ozn
