#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"

namespace ozn {

/// With more listed than this, an inner scope's end restores some, which bounds the memory of a long run of edits.
inline constexpr std::uint32_t kMaxListedVertices = 2500;
inline constexpr std::uint32_t kMaxListedEdges = 7500;

/// The vertices or edges that an edit scope has put into rich format.
///
/// They are restored by bucket (the low bits of the local index), then by section, then in the order listed. That
/// order numbers the external index entries, so it reaches the archive. A partial restoration spares the two
/// sections that each bucket has seen last, which are likely to be edited again.
class OzmTgIndexMap {
public:
    static constexpr unsigned kBuckets = 64;

    /// The number of entries added since the last clearing of either kind.
    std::uint32_t GetCount() const { return m_nCount; }
    /// One bit for each bucket that may hold entries.
    std::uint64_t GetUsedBuckets() const { return m_iUsedBuckets; }

    void Add(std::uint64_t section, std::uint16_t local) {
        Bucket& bucket = m_azBucket[local % kBuckets];
        if (bucket.m_aiRecent[0] != section) {
            bucket.m_aiRecent = {section, bucket.m_aiRecent[0]};
            m_iUsedBuckets |= std::uint64_t{1} << (local % kBuckets);
        }
        if (section != m_iLastSection) {
            m_pLastListed = &m_zListed[section];
            m_iLastSection = section;
        }
        if (m_pLastListed->m_zLocals[local]) return;
        bucket.m_viEntry.push_back(tg::JoinIndex(section, local));
        m_pLastListed->m_zLocals[local] = true;
        ++m_pLastListed->m_nLocals;
        ++m_nCount;
    }

    /// Calls `visit(global index)` for a bucket's entries; without `bAll`, only for those that are not spared.
    template <class Visit>
    void ForEach(unsigned iBucket, bool bAll, Visit visit) {
        Bucket& bucket = m_azBucket[iBucket];
        SortBySection(bucket.m_viEntry);
        for (const std::int64_t entry : bucket.m_viEntry) {
            if (bAll || !bucket.IsSpared(entry)) visit(entry);
        }
    }

    /// Drops the entries that ForEach visits with the same flag.
    void Clear(bool bAll);

private:
    static constexpr std::uint64_t kNoSection = ~std::uint64_t{0};

    static std::uint64_t SectionOf(std::int64_t entry) { return static_cast<std::uint64_t>(entry) >> tg::kLocalBits; }
    static void SortBySection(std::vector<std::int64_t>& entries);

    struct Bucket {
        bool IsSpared(std::int64_t entry) const {
            return SectionOf(entry) == m_aiRecent[0] || SectionOf(entry) == m_aiRecent[1];
        }

        std::array<std::uint64_t, 2> m_aiRecent = {kNoSection, kNoSection};
        std::vector<std::int64_t> m_viEntry;
    };
    /// The local indices that are listed for one section.
    struct Listed {
        std::uint32_t m_nLocals = 0;
        std::bitset<tg::kMaxRecords + 1> m_zLocals;
    };

    std::uint32_t m_nCount = 0;
    std::uint64_t m_iUsedBuckets = 0;
    std::uint64_t m_iLastSection = kNoSection;
    Listed* m_pLastListed = nullptr;
    std::map<std::uint64_t, Listed> m_zListed;
    Bucket m_azBucket[kBuckets];
};

struct OzmTgMultiTriangleBaseWithPrimitiveOperation::RichPrimitives {
    OzmTgIndexMap m_zVertices;
    OzmTgIndexMap m_zEdges;
};

/// A pair of extended sections that an edit made goes again when the edit does not get through, so that the mesh
/// stays as it was. Sections that an element has taken stay, and the owner hears when such an edit ends.
struct OzmTgMultiTriangleBaseWithPrimitiveOperation::GrowthTakeBack {
    explicit GrowthTakeBack(OzmTgMultiTriangleBaseWithPrimitiveOperation& mesh)
        : m_mesh(mesh), m_nSectionsBefore(mesh.GetSectionCount()) {}
    GrowthTakeBack(const GrowthTakeBack&) = delete;
    GrowthTakeBack& operator=(const GrowthTakeBack&) = delete;
    ~GrowthTakeBack() {
        if (!m_bDone) m_mesh.TakeBackEmptyExtendedPair(m_nSectionsBefore);
        if (m_mesh.m_bGrownInEdit) {
            m_mesh.m_bGrownInEdit = false;
            m_mesh.OnGrownEditEnd();
        }
    }

    OzmTgMultiTriangleBaseWithPrimitiveOperation& m_mesh;
    const std::uint64_t m_nSectionsBefore;
    bool m_bDone = false;
};

}  // namespace ozn
