#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreData.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn/utility/file/OzuFilePath.h"
#include "ozn/utility/text/OzuString.h"
#include "ozn_model/mesh/data/OzmTgOutOfCoreMemoryStorage.h"
#include "ozn_utility/error/OutOfMemory.h"
#include "platform/Platform.h"

namespace ozn {
namespace {

/// Storing a payload to make room may need memory. One that runs out of it stays in memory, as after a refusal, so
/// that making room does not fail the activation of another, least of all of one that is in memory already. What
/// the storage itself throws is reported as before.
bool st_Evicted(OzmTgOutOfCoreData& zData) {
    try {
        return zData.Inactivate();
    } catch (...) {
        if (!IsCaughtOutOfMemory()) throw;
        return false;
    }
}

constexpr std::uint32_t DEFAULT_KEY = 0;
constexpr std::int32_t NO_SWAPPING = -1;

struct Registry {
    struct Key {
        OzmTgOutOfCoreManager* pManager = nullptr;
        std::int32_t nResidentLimit = NO_SWAPPING;
        bool bEmpty = false;  ///< Given back, and free for GetEmptyManagerKey.
        /// Reserved while swapping was off. Its owners hold no manager and so could never give a later one back:
        /// the key keeps its payloads in memory for as long as it is held.
        bool bNoManager = false;
        /// Owners and payloads of a key without a manager; the last one gives the key back.
        std::uint64_t nUsersWithoutManager = 0;
    };

    /// Allocates nothing, since a manager's destructor calls it.
    void GiveBack(std::uint32_t key) noexcept {
        const bool bWasEmpty = keys[key].bEmpty;
        // Payloads made without a key count on the default one never swapping.
        keys[key] = {.bEmpty = key != DEFAULT_KEY};
        if (key == DEFAULT_KEY || bWasEmpty) return;
        ++nEmpty;
        nLowestEmpty = std::min(nLowestEmpty, key);
    }

    /// The lowest key given back, or none. Without a key given back this costs nothing, and the search for one begins
    /// where the last ended, or lower where a key was given back since.
    std::optional<std::uint32_t> TakeEmptyKey() {
        if (nEmpty == 0) return std::nullopt;
        std::uint32_t key = nLowestEmpty;
        while (key < keys.size() && !keys[key].bEmpty) ++key;
        if (key == keys.size()) {
            // The count was wrong; no key is handed out twice for it.
            nEmpty = 0;
            return std::nullopt;
        }
        Take(keys[key]);
        nLowestEmpty = key + 1;
        return key;
    }

    /// The key is in use from now on.
    void Take(Key& entry) noexcept {
        if (!std::exchange(entry.bEmpty, false)) return;
        --nEmpty;
    }

    std::vector<Key> keys{DEFAULT_KEY + 1};
    std::size_t nEmpty = 0;          ///< The keys given back and not taken again.
    std::uint32_t nLowestEmpty = 0;  ///< No key below it is given back.
    OzuString fileBase;
    std::uint32_t nStoragesMade = 0;
    bool bFailed = false;
};

/// Never destroyed, since a caller's static objects may hold payloads.
Registry& st_Registry() {
    static Registry& registry = *new Registry;
    return registry;
}

std::string st_MakeSwapPath(Registry& registry) {
    OzuFilePath path(registry.fileBase);
    path.AppendName("OZMTG" + std::to_string(std::clock()) + '_' + std::to_string(platform::GetProcessNumber()) + '_' +
                    std::to_string(registry.nStoragesMade++) + "_0");
    return path.c_str_acp();
}

}  // namespace

OzmTgOutOfCoreManagerKeyOwner::OzmTgOutOfCoreManagerKeyOwner(std::uint32_t key)
    : m_iKey(key), m_pManager(OzmTgOutOfCoreManager::GetInstance(key)) {
    if (m_pManager)
        m_pManager->IncCount();
    else
        OzmTgOutOfCoreManager::CountUserWithoutManager(key, true);
}

OzmTgOutOfCoreManagerKeyOwner::OzmTgOutOfCoreManagerKeyOwner(const OzmTgOutOfCoreManagerKeyOwner& other)
    : OzmTgOutOfCoreManagerKeyOwner(other.m_iKey) {}

OzmTgOutOfCoreManagerKeyOwner::~OzmTgOutOfCoreManagerKeyOwner() {
    if (m_pManager)
        m_pManager->DecCount();
    else
        OzmTgOutOfCoreManager::CountUserWithoutManager(m_iKey, false);
}

OzmTgOutOfCoreManager::OzmTgOutOfCoreManager(std::uint32_t key, std::int32_t nResidentLimit,
                                             std::unique_ptr<OzmTgOutOfCoreMemoryStorage> pStorage)
    : m_iKey(key), m_nResidentLimit(nResidentLimit), m_pStorage(std::move(pStorage)) {}

OzmTgOutOfCoreManager::~OzmTgOutOfCoreManager() {
    if (m_nResident != 0) CallAssertHook();
    Registry& registry = st_Registry();
    if (m_iKey < registry.keys.size() && registry.keys[m_iKey].pManager == this) registry.GiveBack(m_iKey);
}

bool OzmTgOutOfCoreManager::SetOutOfCoreFileBase(const char* path) {
    Registry& registry = st_Registry();
    registry.fileBase = path;
    // A new folder is the caller's way back from a failed manager: keys reserved from now on may swap again.
    if (!registry.fileBase.empty()) registry.bFailed = false;
    return true;
}

OzmTgOutOfCoreManagerKeyOwner OzmTgOutOfCoreManager::GetEmptyManagerKey(std::int32_t nResidentLimit) {
    [[maybe_unused]] static const bool s_bRegistered = (OzaAddFreeMemFuncAtExitApp(FreeStaticObject), true);
    Registry& registry = st_Registry();
    const std::optional<std::uint32_t> reused = registry.TakeEmptyKey();
    const auto key = reused.value_or(static_cast<std::uint32_t>(registry.keys.size()));
    if (!reused) registry.keys.emplace_back();
    registry.keys[key].nResidentLimit = nResidentLimit;
    try {
        return OzmTgOutOfCoreManagerKeyOwner(key);
    } catch (...) {
        registry.GiveBack(key);
        throw;
    }
}

void OzmTgOutOfCoreManager::KillManager(std::uint32_t key) {
    const Registry& registry = st_Registry();
    if (key < registry.keys.size() && registry.keys[key].pManager) registry.keys[key].pManager->m_bKilled = true;
}

OzmTgOutOfCoreManager* OzmTgOutOfCoreManager::GetInstance(std::uint32_t key) {
    Registry& registry = st_Registry();
    if (key >= registry.keys.size()) return Refuse(nullptr);
    Registry::Key& entry = registry.keys[key];
    // Managers from before a failure stay reachable: their payloads may be swapped out.
    if (entry.pManager || entry.bNoManager) return entry.pManager;
    const auto noManager = [&] {
        entry.bNoManager = key != DEFAULT_KEY;
        return nullptr;
    };
    if (registry.bFailed) return noManager();

    std::unique_ptr<OzmTgOutOfCoreMemoryStorage> pStorage;
    if (entry.nResidentLimit > 0) {
        registry.bFailed = registry.fileBase.empty();
        if (registry.bFailed) return noManager();
        pStorage = std::make_unique<OzmTgOutOfCoreMemoryStorage>(st_MakeSwapPath(registry));
    }
    entry.pManager = new OzmTgOutOfCoreManager(key, entry.nResidentLimit, std::move(pStorage));
    registry.Take(entry);
    return entry.pManager;
}

void OzmTgOutOfCoreManager::CountUserWithoutManager(std::uint32_t key, bool bAdded) noexcept {
    Registry& registry = st_Registry();
    if (key >= registry.keys.size() || !registry.keys[key].bNoManager) return;
    Registry::Key& entry = registry.keys[key];
    if (bAdded)
        ++entry.nUsersWithoutManager;
    else if (--entry.nUsersWithoutManager == 0)
        registry.GiveBack(key);
}

void OzmTgOutOfCoreManager::FreeStaticObject() {
    Registry& registry = st_Registry();
    registry.keys = std::vector<Registry::Key>(DEFAULT_KEY + 1);
    registry.nEmpty = 0;
    registry.nLowestEmpty = 0;
    registry.fileBase = "";
}

void OzmTgOutOfCoreManager::DecCount() {
    if (--m_nUsers == 0) delete this;
}

void OzmTgOutOfCoreManager::Activate(OzmTgOutOfCoreData* pData) {
    if (std::exchange(m_bEvictionFailed, false)) CallAssertHook();
    const auto nLimit = static_cast<std::uint32_t>(m_nResidentLimit);
    EvictDownTo(pData->m_bResident ? nLimit : nLimit - 1, pData);
    if (pData->m_bResident) Inactivate(pData);
    pData->InsertToList(m_pTail);
    pData->m_bResident = true;
    m_pTail = pData;
    if (!m_pHead) m_pHead = pData;
    ++m_nResident;
}

void OzmTgOutOfCoreManager::EvictDownTo(std::uint32_t nResident, const OzmTgOutOfCoreData* pSpared) {
    for (OzmTgOutOfCoreData* pNext = m_pHead; pNext && m_nResident > nResident;) {
        OzmTgOutOfCoreData* pData = std::exchange(pNext, pNext->m_pNext);
        if (pData == pSpared || pData->m_nScopes != 0 || st_Evicted(*pData)) continue;
        // The limit is exceeded for now; the next activation tries again.
        m_bEvictionFailed = true;
        return CallAssertHook();
    }
}

void OzmTgOutOfCoreManager::Inactivate(OzmTgOutOfCoreData* pData) {
    if (m_pHead == pData) m_pHead = pData->m_pNext;
    if (m_pTail == pData) m_pTail = pData->m_pPrev;
    pData->RemoveFromList();
    pData->m_bResident = false;
    --m_nResident;
}

bool OzmTgOutOfCoreManager::AddData(const void* pData, std::uint64_t nSize, std::uint64_t nHeadroom,
                                    std::uint64_t* pRecord) {
    if (!IsEnable() || !pData) return Refuse();
    *pRecord = m_pStorage->Add(pData, nSize, nHeadroom);
    return true;
}

bool OzmTgOutOfCoreManager::RemoveData(std::uint64_t record) {
    if (!IsEnable()) return Refuse();
    if (!m_bKilled) m_pStorage->Remove(record);
    return true;
}

bool OzmTgOutOfCoreManager::ReplaceData(std::uint64_t record, const void* pData, std::uint64_t nSize) {
    return (IsEnable() && pData && m_pStorage->Replace(record, pData, nSize)) || Refuse();
}

bool OzmTgOutOfCoreManager::ReadData(std::uint64_t record, void* pBuffer, std::uint64_t nSize) {
    return (IsEnable() && m_pStorage->Read(record, pBuffer, nSize)) || Refuse();
}

bool OzmTgOutOfCoreManager::ReadDataPartially(std::uint64_t record, std::uint64_t nPieces,
                                              const std::uint64_t aOffset[], const std::uint64_t aSize[],
                                              void* const apBuffer[]) {
    if (!IsEnable() || !aOffset || !aSize || !apBuffer) return Refuse();
    return m_pStorage->ReadPartially(record, nPieces, aOffset, aSize, apBuffer) || Refuse();
}

bool OzmTgOutOfCoreManager::GetDirectData(std::uint64_t record, std::int32_t mode, void** ppData,
                                          std::uint64_t* pnSize) {
    return (IsEnable() && ppData && pnSize && m_pStorage->OpenView(record, mode != 0, ppData, pnSize)) || Refuse();
}

bool OzmTgOutOfCoreManager::ReleaseDirectData() {
    if (!IsEnable()) return Refuse();
    m_pStorage->CloseView();
    return true;
}

}  // namespace ozn
