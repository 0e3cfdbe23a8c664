#pragma once

#include <cstdint>
#include <memory>

#include "ozn/Export.h"

namespace ozn {

class OzmTgOutOfCoreData;
class OzmTgOutOfCoreManager;
class OzmTgOutOfCoreMemoryStorage;

/// Keeps a manager key reserved. The key is given back when its last owner and its last payload are gone.
class OZN_API OzmTgOutOfCoreManagerKeyOwner {
public:
    explicit OzmTgOutOfCoreManagerKeyOwner(std::uint32_t key);
    OzmTgOutOfCoreManagerKeyOwner(const OzmTgOutOfCoreManagerKeyOwner& other);
    OzmTgOutOfCoreManagerKeyOwner& operator=(const OzmTgOutOfCoreManagerKeyOwner&) = delete;
    virtual ~OzmTgOutOfCoreManagerKeyOwner();

    std::uint32_t GetKey() const { return m_iKey; }

private:
    std::uint32_t m_iKey;
    OzmTgOutOfCoreManager* m_pManager;  ///< Null when the key got no manager.
};

/// Swaps the payloads of one key: the most recently used ones stay in memory, up to the key's limit, and the others
/// go to a pair of temporary files. A key whose limit is not positive never swaps; key 0 is always such a key.
///
/// Once a manager could not get its files (no file base was set), no further manager is made until a file base is
/// set again: the keys reserved meanwhile keep their payloads in memory for as long as they are held, even after that.
class OZN_API OzmTgOutOfCoreManager {
public:
    /// The folder for the swap files of managers made from now on. A path that is not empty also lets keys reserved
    /// from now on swap again after a manager failed for want of a folder; null or an empty path unsets the folder.
    static bool SetOutOfCoreFileBase(const char* path);
    /// Reserves the lowest free key, which is never 0. Throws OzuFileException when a swap file cannot be created.
    static OzmTgOutOfCoreManagerKeyOwner GetEmptyManagerKey(std::int32_t nResidentLimit);
    /// Announces that all payloads of the key are about to be destroyed, so that they need not free their records.
    static void KillManager(std::uint32_t key);

    OzmTgOutOfCoreManager(const OzmTgOutOfCoreManager&) = delete;
    OzmTgOutOfCoreManager& operator=(const OzmTgOutOfCoreManager&) = delete;
    virtual ~OzmTgOutOfCoreManager();

private:
    friend class OzmTgOutOfCoreData;
    friend class OzmTgOutOfCoreManagerKeyOwner;

    OzmTgOutOfCoreManager(std::uint32_t key, std::int32_t nResidentLimit,
                          std::unique_ptr<OzmTgOutOfCoreMemoryStorage> pStorage);

    static OzmTgOutOfCoreManager* GetInstance(std::uint32_t key);
    /// Counts an owner or payload of a key that got no manager, and gives the key back after the last one.
    static void CountUserWithoutManager(std::uint32_t key, bool bAdded) noexcept;
    static void FreeStaticObject();

    bool IsEnable() const { return m_nResidentLimit > 0; }
    void IncCount() { ++m_nUsers; }
    /// The last user deletes the manager.
    void DecCount();

    /// Makes the payload resident and the most recently used one. It is not listed when an eviction throws.
    void Activate(OzmTgOutOfCoreData* pData);
    void Inactivate(OzmTgOutOfCoreData* pData);
    void EvictDownTo(std::uint32_t nResident, const OzmTgOutOfCoreData* pSpared);

    bool AddData(const void* pData, std::uint64_t nSize, std::uint64_t nHeadroom, std::uint64_t* pRecord);
    bool RemoveData(std::uint64_t record);
    bool ReplaceData(std::uint64_t record, const void* pData, std::uint64_t nSize);
    bool ReadData(std::uint64_t record, void* pBuffer, std::uint64_t nSize);
    bool ReadDataPartially(std::uint64_t record, std::uint64_t nPieces, const std::uint64_t aOffset[],
                           const std::uint64_t aSize[], void* const apBuffer[]);
    bool GetDirectData(std::uint64_t record, std::int32_t mode, void** ppData, std::uint64_t* pnSize);
    bool ReleaseDirectData();

    std::uint32_t m_iKey;
    std::int32_t m_nResidentLimit;
    std::unique_ptr<OzmTgOutOfCoreMemoryStorage> m_pStorage;  ///< Present exactly when enabled.
    bool m_bKilled = false;
    bool m_bEvictionFailed = false;
    std::uint64_t m_nUsers = 0;
    std::uint32_t m_nResident = 0;
    OzmTgOutOfCoreData* m_pHead = nullptr;  ///< The least recently used payload.
    OzmTgOutOfCoreData* m_pTail = nullptr;
};

}  // namespace ozn
