#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ozn {

/// A hash map from addresses to small values, chained within one array.
template <class Value>
class FlatPointerMap {
public:
    /// The key's value, or a value-initialised one.
    Value Get(const void* pKey) const {
        const std::size_t i = Find(pKey);
        return i != kNone ? m_zEntries[i].value : Value{};
    }

    /// The reference lasts until the next call.
    Value& operator[](const void* pKey) {
        if (const std::size_t i = Find(pKey); i != kNone) return m_zEntries[i].value;
        if (m_zEntries.size() == m_zBuckets.size()) Grow();
        m_zEntries.push_back({pKey, kNone, Value{}});
        Chain(m_zEntries.size() - 1);
        return m_zEntries.back().value;
    }

    /// Removes the key, if it is there, and tells whether it was.
    bool Erase(const void* pKey) {
        const std::size_t i = Find(pKey);
        if (i == kNone) return false;
        LinkTo(i) = m_zEntries[i].iNext;
        if (const std::size_t iLast = m_zEntries.size() - 1; i != iLast) {
            LinkTo(iLast) = i;
            m_zEntries[i] = m_zEntries[iLast];
        }
        m_zEntries.pop_back();
        return true;
    }

    /// Makes room for `nMore` keys beyond those held, so that adding them allocates nothing.
    void Reserve(std::size_t nMore) {
        const std::size_t nWanted = m_zEntries.size() + nMore;
        m_zEntries.reserve(nWanted);
        if (m_zBuckets.size() >= nWanted) return;
        // The sizes that growing one step at a time would reach, but with one array of buckets made.
        int nBits = m_nBits + kGrowthBits;
        while ((std::size_t{1} << nBits) < nWanted) nBits += kGrowthBits;
        Rehash(nBits);
    }

    /// Forgets every key and keeps the room. It costs what the keys held cost, not what the room does, so that a map
    /// made large for many walks serves each small one at that one's cost.
    void Clear() noexcept {
        // Buckets lead only to entries: only those that the entries use need emptying, unless they are most of them.
        if (m_zEntries.size() * kFewBuckets < m_zBuckets.size()) {
            for (const Entry& zEntry : m_zEntries) m_zBuckets[BucketOf(zEntry.pKey)] = kNone;
        } else {
            std::fill(m_zBuckets.begin(), m_zBuckets.end(), kNone);
        }
        m_zEntries.clear();
    }

    std::size_t GetCount() const noexcept { return m_zEntries.size(); }

    template <class Visit>
    void ForEachValue(Visit visit) const {
        for (const Entry& zEntry : m_zEntries) visit(zEntry.value);
    }

private:
    struct Entry {
        const void* pKey;
        std::size_t iNext;
        Value value;
    };

    static constexpr std::size_t kNone = ~std::size_t{0};
    static constexpr int kGrowthBits = 2;
    /// Fewer entries than one in this many buckets are cleared one by one.
    static constexpr std::size_t kFewBuckets = 8;

    /// Neighbours in memory get neighbouring buckets. Objects tend to be visited in the order in which they were made,
    /// so that saves most cache misses.
    std::size_t BucketOf(const void* pKey) const {
        const std::uintptr_t n = reinterpret_cast<std::uintptr_t>(pKey) >> 4;
        return (n + (n >> m_nBits) * 0x9E3779B1) & (m_zBuckets.size() - 1);
    }

    std::size_t Find(const void* pKey) const {
        std::size_t i = m_zBuckets.empty() ? kNone : m_zBuckets[BucketOf(pKey)];
        while (i != kNone && m_zEntries[i].pKey != pKey) i = m_zEntries[i].iNext;
        return i;
    }

    /// The bucket or chain link that leads to an entry.
    std::size_t& LinkTo(std::size_t i) {
        std::size_t* piLink = &m_zBuckets[BucketOf(m_zEntries[i].pKey)];
        while (*piLink != i) piLink = &m_zEntries[*piLink].iNext;
        return *piLink;
    }

    void Chain(std::size_t i) {
        std::size_t& iFirst = m_zBuckets[BucketOf(m_zEntries[i].pKey)];
        m_zEntries[i].iNext = iFirst;
        iFirst = i;
    }

    void Grow() { Rehash(m_nBits + kGrowthBits); }

    /// 2 to the power nBits buckets. The map is unchanged when this throws: all that can fail comes first.
    void Rehash(int nBits) {
        const std::size_t nCapacity = std::size_t{1} << nBits;
        m_zEntries.reserve(nCapacity);
        m_zBuckets = std::vector<std::size_t>(nCapacity, kNone);
        m_nBits = nBits;
        for (std::size_t i = 0; i < m_zEntries.size(); ++i) Chain(i);
    }

    std::vector<Entry> m_zEntries;
    std::vector<std::size_t> m_zBuckets;  ///< 2 to the power m_nBits of them, or none yet.
    int m_nBits = 1;
};

}  // namespace ozn
