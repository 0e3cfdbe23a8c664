/*
 * Maps small integer keys to names and element sizes, a key being the index of its entry. Freeing
 * blanks an entry without moving the rest, so keys in use keep their numbers; GetFreeKey then
 * finds the gap and Set fills it. The archive holds names and keys but no element sizes, so
 * reading does not bring those back.
 */
#include "ozn/model/mesh/data/OzmTgKeyTable.h"

#include <algorithm>
#include <cstddef>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/mesh/data/OzmTgAssert.h"

namespace ozn {

std::string GetWorkDataCacheDesc(std::uint32_t nElementSize) {
    return "OZM_TG_WORK_DATA_CACHE_SIZE_" + std::to_string(static_cast<std::int32_t>(nElementSize));
}

bool OzmTgKeyTable::IsCached(std::uint32_t key) const {
    // An element size of 16 asks for the name OZM_TG_WORK_DATA_CACHE_SIZE_16.
    return IsUsed(key) && m_vzEntry[key].m_strName == GetWorkDataCacheDesc(m_vzEntry[key].m_nElementSize);
}

bool OzmTgKeyTable::Find(const std::string& name, std::uint32_t* pKey) const {
    if (!pKey) return Refuse();
    // When nothing matches, *pKey ends at GetSize().
    for (*pKey = 0; *pKey < GetSize(); ++*pKey) {
        if (IsUsed(*pKey) && m_vzEntry[*pKey].m_strName == name) return true;
    }
    return false;
}

std::uint32_t OzmTgKeyTable::GetFreeKey() const {
    // Without a gap this ends at GetSize(), the one new key that Set can append.
    std::uint32_t key = 0;
    while (IsUsed(key)) ++key;
    return key;
}

void OzmTgKeyTable::Set(std::uint32_t key, const std::string& name, std::uint32_t nElementSize) {
    // The name is copied before the table changes, so that running out of memory leaves the table as it was.
    Set(key, std::string(name), nElementSize);
}

void OzmTgKeyTable::Reserve(std::uint32_t key) {
    if (key >= GetSize() && m_vzEntry.capacity() <= key)
        m_vzEntry.reserve(std::max(std::size_t{key} + 1, 2 * m_vzEntry.capacity()));
}

// key may be at most GetSize(): an equal one appends, a lower one overwrites.
void OzmTgKeyTable::Set(std::uint32_t key, std::string&& name, std::uint32_t nElementSize) {
    Entry entry{std::move(name), static_cast<std::int32_t>(key), nElementSize};
    if (key == GetSize()) {
        m_vzEntry.push_back(std::move(entry));
    } else {
        m_vzEntry[key] = std::move(entry);
    }
}

bool OzmTgKeyTable::Free(std::uint32_t key) {
    if (!IsUsed(key)) return Refuse();
    m_vzEntry[key] = {};
    return true;
}

bool OzmTgKeyTable::IsValid() const {
    for (std::uint32_t key = 0; key < GetSize(); ++key) {
        const Entry& entry = m_vzEntry[key];
        // A free entry has key -1 and no name; another must carry its own index, so entry 2 with
        // key 3 is invalid.
        const bool bFree = entry.m_iKey == -1 && entry.m_strName.empty();
        if (!bFree && entry.m_iKey != static_cast<std::int32_t>(key)) return false;
    }
    return true;
}

OzmArchive& operator<<(OzmArchive& ar, const OzmTgKeyTable& table) {
    ar << std::int64_t{table.GetSize()};
    for (const OzmTgKeyTable::Entry& entry : table.m_vzEntry) ar << entry.m_strName << entry.m_iKey;
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, OzmTgKeyTable& table) {
    OzmTgKeyTable read;
    ar.ReadRun(read.m_vzEntry, ar.ReadCount<std::int64_t>(),
               [&ar](OzmTgKeyTable::Entry& entry) { ar >> entry.m_strName >> entry.m_iKey; });
    if (!read.IsValid()) ar.Fail();
    table = std::move(read);
    return ar;
}

}  // namespace ozn
