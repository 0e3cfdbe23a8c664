#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ozn_model/compare/OzmTgCompareWalk.h"

namespace ozn {

/// Tells which triangles of a reference mesh may lie within a radius of the points in one small box.
///
/// The box is cut into 4 x 4 x 4 sub-boxes, numbered 16 x + 4 y + z, and each gets a list of the triangles that reach
/// it once it is widened by the radius. Callers see these lists in their results: an empty one decides what a distant
/// point is given, and their order is the order of overlapping pairs.
///
/// For each box: Collect, then Fill for the sub-boxes that are wanted, then read the lists. Failures call the assert
/// hook. `Record` is OzmTguCompareTriangle or OzmTguOverlapTriangle.
template <class Record>
class OzmTgTriangleCandidateGrid {
public:
    static constexpr unsigned kSubBoxes = 64;
    static constexpr std::uint64_t kAllSubBoxes = ~std::uint64_t{0};

    /// Begins a comparison. The mesh must not change until it is over.
    void SetReference(const OzmTgMultiSection& reference);
    const OzmTgMultiSection& GetReference() const { return *m_pReference; }

    /// Lays the grid over a box, and finds the triangle cells below `start` that are near it.
    bool Collect(const OzmTguMMBox& box, float radius, const OzmTgMultiSectionPart& start);
    bool IsAnyCellNear() const { return !m_vzNearCell.empty(); }

    /// The sub-box of a point. Fails for one well above the box.
    std::optional<unsigned> LookUp(const OzmTguPoint& point) const {
        unsigned subBox = 0;
        for (unsigned axis = 0; axis < 3; ++axis) {
            const float* boundaries = m_azAxis[axis].m_afBoundary;
            const float coordinate = point[axis];
            if (!(coordinate < boundaries[kSlabs - 1])) return Refuse(std::nullopt);
            subBox *= kSlabs;
            for (unsigned k = 0; k < kSlabs - 1; ++k) subBox += coordinate >= boundaries[k];
        }
        return subBox;
    }

    /// Makes the lists of the sub-boxes whose bits are set; the others are left empty.
    void Fill(std::uint64_t wantedSubBoxes);

    /// Candidates are numbers for the two functions below, good until the next Fill.
    std::span<const std::uint32_t> GetCandidates(unsigned subBox) const { return m_aviCandidate[subBox]; }
    Record& GetRecord(std::uint32_t candidate) { return m_vzRecord[candidate]; }
    std::int64_t GetTriangle(std::uint32_t candidate) const { return m_viTriangle[candidate]; }

private:
    static constexpr unsigned kSlabs = 4;

    struct Axis {
        float m_afBoundary[kSlabs];  ///< Where each slab ends.
        /// The slabs, widened by the radius.
        float m_afLower[kSlabs];
        float m_afUpper[kSlabs];
    };
    struct Cell {
        std::uint64_t m_iSection;
        std::uint16_t m_iCode;
    };
    /// A run of m_vzRecord.
    struct Run {
        std::uint32_t m_iBegin;
        std::uint32_t m_iEnd;
    };

    void PrepareSlabs(const OzmTguMMBox& box, float radius);
    bool CollectCells(const OzmTguMMBox& box, float radius, const OzmTgMultiSectionPart& part);
    Run GetRecordsOf(const Cell& cell);
    void DropRecords();
    std::uint64_t GetSubBoxesReached(const Record& record) const;

    const OzmTgMultiSection* m_pReference = nullptr;
    std::array<Axis, 3> m_azAxis = {};
    std::vector<Cell> m_vzNearCell;
    std::vector<std::uint16_t> m_viCode;
    std::array<std::vector<std::uint32_t>, kSubBoxes> m_aviCandidate;

    // Neighbouring boxes are near much the same cells, so the records of a cell are kept for a while.
    std::vector<Record> m_vzRecord;
    std::vector<std::int64_t> m_viTriangle;
    std::unordered_map<std::uint64_t, Run> m_zRunOfCell;
};

extern template class OzmTgTriangleCandidateGrid<OzmTguCompareTriangle>;
extern template class OzmTgTriangleCandidateGrid<OzmTguOverlapTriangle>;

}  // namespace ozn
