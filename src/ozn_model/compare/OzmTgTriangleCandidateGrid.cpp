/*
 * Finds, for each of the 64 sub-boxes of a box, the reference triangles that may come within a
 * radius of it. Collect lays out the slabs of each axis and walks the mesh's parts down to the
 * leaves, noting the cells near the box. Fill then turns those cells into triangle records, tests
 * them against the slabs and adds their numbers to the lists of the sub-boxes they reach. Records
 * outlive a box and serve later ones, until SetReference or a full cache drops them.
 */
#include "ozn_model/compare/OzmTgTriangleCandidateGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ozn {
namespace {

/// Beyond this many, the records are dropped before the next box.
constexpr std::size_t kRecordsKept = 1 << 16;

/// For an axis and a set of its slabs, the sub-boxes in those slabs. Both sets are bit masks.
constexpr auto kSubBoxesInSlabs = [] {
    std::array<std::array<std::uint64_t, 16>, 3> table = {};
    for (unsigned axis = 0; axis < 3; ++axis) {
        for (unsigned slabs = 0; slabs < 16; ++slabs) {
            for (unsigned subBox = 0; subBox < 64; ++subBox) {
                // Undoes the numbering 16 x + 4 y + z. Sub-box 27 gives x = 27 >> 4 & 3 = 1, y =
                // 27 >> 2 & 3 = 2 and z = 27 & 3 = 3.
                const unsigned slab = subBox >> (4 - 2 * axis) & 3;
                if (slabs >> slab & 1) table[axis][slabs] |= std::uint64_t{1} << subBox;
            }
        }
    }
    return table;
}();

void st_Complete(OzmTguCompareTriangle& triangle) { OzaTguSetTriangleCenterAndRadius(triangle); }
void st_Complete(OzmTguOverlapTriangle& triangle) { OzaTguSetOverlapTriangle(triangle); }

// The slab rules. They do not short-circuit, so that all slabs of an axis can be tested at once.

/// By the bounding sphere, for which touching is not enough.
unsigned st_Reaches(const OzmTguCompareTriangle& triangle, unsigned axis, float lower, float upper) {
    // A centre within the slab counts whatever the radius, so a triangle shrunk to a point is
    // still found. From outside, the sphere must pass the face: with an upper face at 1 and a
    // centre at 1.5, radius 0.5 fails and 0.6 reaches.
    const float center = triangle.m_afCenter[axis];
    const float radius = triangle.m_fRadius;
    return (unsigned{center >= lower} | unsigned{center + radius > lower}) &
           (unsigned{center <= upper} | unsigned{center - radius < upper});
}

/// By the extent.
unsigned st_Reaches(const OzmTguOverlapTriangle& triangle, unsigned axis, float lower, float upper) {
    return unsigned{lower <= triangle.m_zBox.m_afMax[axis]} & unsigned{upper >= triangle.m_zBox.m_afMin[axis]};
}

}  // namespace

template <class Record>
void OzmTgTriangleCandidateGrid<Record>::SetReference(const OzmTgMultiSection& reference) {
    m_pReference = &reference;
    // The cache is keyed by section and cell code alone, so records of the previous mesh would be
    // taken for this one's.
    DropRecords();
}

template <class Record>
bool OzmTgTriangleCandidateGrid<Record>::Collect(const OzmTguMMBox& box, float radius,
                                                 const OzmTgMultiSectionPart& start) {
    PrepareSlabs(box, radius);
    m_vzNearCell.clear();
    return CollectCells(box, radius, start);
}

template <class Record>
void OzmTgTriangleCandidateGrid<Record>::PrepareSlabs(const OzmTguMMBox& box, float radius) {
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float min = box.m_afMin[axis];
        const float max = box.m_afMax[axis];
        const float step = (max - min) * 0.25f;
        // The last cut is max itself, free of the rounding in min + step * 4. For a box from 0 to
        // 8 and radius 1, slab 1 ends at 4 for LookUp but takes triangles from 1 to 5.
        const float cuts[kSlabs + 1] = {min, min + step, min + step * 2, min + step * 3, max};
        Axis& slabs = m_azAxis[axis];
        for (unsigned k = 0; k < kSlabs; ++k) {
            slabs.m_afBoundary[k] = cuts[k + 1];
            slabs.m_afLower[k] = cuts[k] - radius;
            slabs.m_afUpper[k] = cuts[k + 1] + radius;
        }
        // The last slab includes the box's face, also where coordinates are so large that adding 1 changes nothing.
        slabs.m_afBoundary[kSlabs - 1] += std::max(1.0f, std::abs(max) * (4 * std::numeric_limits<float>::epsilon()));
    }
}

template <class Record>
bool OzmTgTriangleCandidateGrid<Record>::CollectCells(const OzmTguMMBox& box, float radius,
                                                      const OzmTgMultiSectionPart& part) {
    if (m_pReference->IsLeafMultiSectionPart(part)) {
        return ForEachSectionOfLeaf(*m_pReference, part, [&](const OzmTgSection& section, std::uint64_t index) {
            if (!section.PrepareLocalSection(tg::kTriangle, index) ||
                !section.GetNeighboringLocalSection(tg::kTriangle, &box, radius, m_viCode)) {
                return Refuse();
            }
            for (const std::uint16_t code : m_viCode) m_vzNearCell.push_back({index, code});
            return true;
        });
    }
    OzmTgMultiSectionPart halves[2];
    if (!m_pReference->GetChildMultiSectionPart(part, halves[0], halves[1])) return Refuse();
    return std::ranges::all_of(halves, [&](const OzmTgMultiSectionPart& half) {
        const OzmTgReach reach = GetReach(*m_pReference, half, box, radius);
        // A half beyond the radius is skipped as a success. Any outcome but these two counts as a
        // failure and ends the walk.
        return reach == OzmTgReach::kWithin ? CollectCells(box, radius, half) : reach == OzmTgReach::kBeyond;
    });
}

template <class Record>
void OzmTgTriangleCandidateGrid<Record>::Fill(std::uint64_t wantedSubBoxes) {
    // Dropping has to wait for the start of a Fill, since the lists made below hold indices into
    // the records. One Fill may therefore go past the limit.
    if (m_vzRecord.size() > kRecordsKept) DropRecords();
    for (std::vector<std::uint32_t>& candidates : m_aviCandidate) candidates.clear();
    for (const Cell& cell : m_vzNearCell) {
        const Run run = GetRecordsOf(cell);
        for (std::uint32_t candidate = run.m_iBegin; candidate < run.m_iEnd; ++candidate) {
            std::uint64_t subBoxes = GetSubBoxesReached(m_vzRecord[candidate]) & wantedSubBoxes;
            // Each turn takes the lowest set bit and clears it: 20 (binary 10100) yields sub-boxes
            // 2 and 4. The lists follow the order of m_vzNearCell, so a cached cell changes the
            // numbers but not the order of triangles.
            for (; subBoxes != 0; subBoxes &= subBoxes - 1) {
                m_aviCandidate[static_cast<std::size_t>(std::countr_zero(subBoxes))].push_back(candidate);
            }
        }
    }
}

template <class Record>
auto OzmTgTriangleCandidateGrid<Record>::GetRecordsOf(const Cell& cell) -> Run {
    // A cell without triangles keeps an empty run, so its section is not asked again.
    const auto [entry, bNew] = m_zRunOfCell.try_emplace(cell.m_iSection * kCellsPerSection + cell.m_iCode);
    Run& run = entry->second;
    if (!bNew) return run;

    const OzmTgSection& section = *m_pReference->GetSection(cell.m_iSection);
    run.m_iBegin = static_cast<std::uint32_t>(m_vzRecord.size());
    for (const std::uint16_t local : section.GetLocalSectionPrimitives(tg::kTriangle, cell.m_iCode)) {
        // m_vzRecord and m_viTriangle grow in step, because one candidate number indexes both.
        Record& record = m_vzRecord.emplace_back();
        section.GetTrianglePoint(local, record.m_afCorner);
        st_Complete(record);
        m_viTriangle.push_back(tg::JoinIndex(cell.m_iSection, local));
    }
    run.m_iEnd = static_cast<std::uint32_t>(m_vzRecord.size());
    return run;
}

template <class Record>
void OzmTgTriangleCandidateGrid<Record>::DropRecords() {
    m_vzRecord.clear();
    m_viTriangle.clear();
    m_zRunOfCell.clear();
}

template <class Record>
std::uint64_t OzmTgTriangleCandidateGrid<Record>::GetSubBoxesReached(const Record& record) const {
    static constexpr unsigned kSlabBits[kSlabs] = {1, 2, 4, 8};
    std::uint64_t subBoxes = kAllSubBoxes;
    for (unsigned axis = 0; axis < 3 && subBoxes != 0; ++axis) {
        unsigned slabs = 0;
        for (unsigned k = 0; k < kSlabs; ++k) {
            // Negating 1 gives all ones and 0 stays 0, which picks the slab's bit without a
            // branch. A record that reaches x slabs 1 and 2 gives slabs = 6, and so sub-boxes 16
            // to 47 before y and z narrow them.
            slabs |= -st_Reaches(record, axis, m_azAxis[axis].m_afLower[k], m_azAxis[axis].m_afUpper[k]) & kSlabBits[k];
        }
        subBoxes &= kSubBoxesInSlabs[axis][slabs];
    }
    return subBoxes;
}

// Another record type needs a line here and its own st_Complete and st_Reaches.
template class OzmTgTriangleCandidateGrid<OzmTguCompareTriangle>;
template class OzmTgTriangleCandidateGrid<OzmTguOverlapTriangle>;

}  // namespace ozn
