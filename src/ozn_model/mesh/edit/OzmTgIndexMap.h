#pragma once

#include <bit>
#include <bitset>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"

namespace ozn {

/// The vertices or edges that an edit scope has put into rich format.
///
/// They are restored by bucket (the low bits of the local index), then by section, then in the order listed. That
/// order numbers the external index entries, so it reaches the archive.
class OzmTgIndexMap {
public:
    static constexpr unsigned kBuckets = 64;

    /// The number of entries added since the last clearing of either kind.
    std::uint32_t GetCount() const { return m_nCount; }
    /// One bit for each bucket that may hold entries.
    std::uint64_t GetUsedBuckets() const { return m_iUsedBuckets; }

    void Add(std::uint64_t section, std::uint16_t local) {
        Bucket& bucket = m_azBucket[local % kBuckets];
        if (bucket.m_azRecent[0].m_iSection != section) {
            std::swap(bucket.m_azRecent[0], bucket.m_azRecent[1]);
            if (bucket.m_azRecent[0].m_iSection != section) bucket.m_azRecent[0] = {section, &bucket.m_zLists[section]};
            m_iUsedBuckets |= std::uint64_t{1} << (local % kBuckets);
        }
        List& list = *bucket.m_azRecent[0].m_pList;
        if (list.m_zListed[local / kBuckets]) return;
        if (list.m_viLocal.empty()) list.m_viLocal.reserve(kUsualListSize);
        list.m_viLocal.push_back(local);
        list.m_zListed[local / kBuckets] = true;
        ++m_nCount;
    }

    /// Calls `visit(global index)` for a bucket's entries. Without `bAll`, its two most recent sections are left out.
    template <class Visit>
    void ForEach(unsigned iBucket, bool bAll, Visit visit) const {
        const Bucket& bucket = m_azBucket[iBucket];
        for (const auto& [section, list] : bucket.m_zLists) {
            if (!bAll && bucket.IsRecent(section)) continue;
            for (const std::uint16_t local : list.m_viLocal) visit(tg::JoinIndex(section, local));
        }
    }

    /// Drops the entries that ForEach visits with the same flag.
    void Clear(bool bAll) {
        for (std::uint64_t used = m_iUsedBuckets; used != 0; used &= used - 1) {
            Bucket& bucket = m_azBucket[std::countr_zero(used)];
            if (bAll) bucket.m_azRecent[0] = bucket.m_azRecent[1] = {};
            std::erase_if(bucket.m_zLists, [&](const auto& entry) { return !bucket.IsRecent(entry.first); });
        }
        if (bAll) m_iUsedBuckets = 0;
        m_nCount = 0;
    }

private:
    static constexpr std::size_t kUsualListSize = 50;

    struct List {
        std::vector<std::uint16_t> m_viLocal;
        std::bitset<tg::kMaxRecords / kBuckets + 1> m_zListed;
    };
    struct Recent {
        std::uint64_t m_iSection = ~std::uint64_t{0};
        List* m_pList = nullptr;
    };
    struct Bucket {
        bool IsRecent(std::uint64_t section) const {
            return section == m_azRecent[0].m_iSection || section == m_azRecent[1].m_iSection;
        }

        Recent m_azRecent[2];
        std::map<std::uint64_t, List> m_zLists;
    };

    std::uint32_t m_nCount = 0;
    std::uint64_t m_iUsedBuckets = 0;
    Bucket m_azBucket[kBuckets];
};

struct OzmTgMultiTriangleBaseWithPrimitiveOperation::RichPrimitives {
    OzmTgIndexMap m_zVertices;
    OzmTgIndexMap m_zEdges;
};

}  // namespace ozn
