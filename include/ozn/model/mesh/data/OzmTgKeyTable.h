#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ozn/Export.h"

namespace ozn {

class OzmArchive;

/// The name that a detached work key bears while it waits for another user of its element size.
OZN_API std::string GetWorkDataCacheDesc(std::uint32_t nElementSize);

/// Gives names to the data keys or work-data keys of a mesh or point cloud. A key is its entry's position.
class OZN_API OzmTgKeyTable {
public:
    struct Entry {
        bool operator==(const Entry& other) const { return m_strName == other.m_strName && m_iKey == other.m_iKey; }

        std::string m_strName;
        std::int32_t m_iKey = -1;          ///< -1 while the entry is free.
        std::uint32_t m_nElementSize = 0;  ///< For work keys; neither archived nor compared.
    };

    /// The number of entries, free ones included.
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_vzEntry.size()); }
    const Entry& operator[](std::uint32_t key) const { return m_vzEntry[key]; }
    bool IsUsed(std::uint32_t key) const { return key < GetSize() && m_vzEntry[key].m_iKey >= 0; }
    /// True for a work key that bears the cache name of its element size.
    bool IsCached(std::uint32_t key) const;

    /// An unknown name gives false and the table's size. A null `pKey` is refused.
    bool Find(const std::string& name, std::uint32_t* pKey) const;
    /// The lowest free key, else the table's size.
    std::uint32_t GetFreeKey() const;
    /// Takes or renames a key, which must not lie beyond the table's size.
    void Set(std::uint32_t key, const std::string& name, std::uint32_t nElementSize = 0);
    /// The same, needing no memory once Reserve has made room for the key.
    void Set(std::uint32_t key, std::string&& name, std::uint32_t nElementSize = 0);
    void Reserve(std::uint32_t key);
    /// Refuses a key that is not in use.
    bool Free(std::uint32_t key);
    void Clear() { m_vzEntry.clear(); }

    /// True when free entries have no name and the others hold their own position. Does not call the hook.
    bool IsValid() const;
    bool operator==(const OzmTgKeyTable&) const = default;

    /// The entry count in 64 bits, then each name and key.
    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgKeyTable& table);
    /// Throws OzmArchiveException unless the table read is valid.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgKeyTable& table);

private:
    std::vector<Entry> m_vzEntry;
};

OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgKeyTable& table);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgKeyTable& table);

}  // namespace ozn
