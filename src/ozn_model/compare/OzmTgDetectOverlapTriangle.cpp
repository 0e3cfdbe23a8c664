/*
 * Finds pairs of triangles where a vertex of the first set lies on a triangle of the second,
 * within a tolerance. The leaf walk yields cells of vertices, the grid collects the second set's
 * triangles near each cell, and each hit pairs all triangles around the vertex with the one it
 * lies on. If both sets are the same object, vertex groups keep connected neighbours from being
 * reported. Pairs are appended as they are found, so one pair can appear more than once, and those
 * found before a failure or cancellation remain.
 */
#include "ozn/model/compare/OzmTgDetectOverlapTriangle.h"

#include <algorithm>
#include <optional>

#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn_model/compare/OzmTgTriangleCandidateGrid.h"
#include "ozn_model/compare/OzmTgVertexGroups.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {

/// One run of the detector.
class OzmTgDetectOverlapTriangle::Detection {
public:
    using Grid = OzmTgTriangleCandidateGrid<OzmTguOverlapTriangle>;
    using Part = OzmTgMultiSectionPart;

    /// `pGroups` is given when the two sets are one.
    Detection(const OzmTgDetectOverlapTriangle& detector, const OzmTgMultiTriangle& first,
              const OzmTgVertexGroups* pGroups, TrianglePairs& pairs)
        : m_detector(detector),
          m_first(OzmTgMeshAccess::Layers(first)),
          m_grid(*detector.m_pGrid),
          m_pGroups(pGroups),
          m_pairs(pairs),
          m_zProgress(detector.m_pfnProgress) {}

    bool Run() {
        const auto onLeaf = [this](const Part& leaf, const Part& second) { return CompareLeaf(leaf, second); };
        // Parts beyond the tolerance cannot touch the second set, so they count as done.
        const auto onLeftOut = [](const Part&) { return true; };
        return OzmTgLeafWalk{m_first, m_grid.GetReference(), m_detector.m_fTolerance, onLeaf, onLeftOut}.Run();
    }

private:
    // Maps the run onto a slice of the caller's progress. With base 50 and span 50, section 30 of
    // 120 gives 12.5, cut to 12, and reports 62.
    bool ReportProgress(const Part& leaf) {
        const float share = static_cast<float>(leaf.GetLastSection()) * m_detector.m_fProgressSpan /
                            static_cast<float>(m_first.GetOriginalSectionCount());
        const auto progress = static_cast<std::uint32_t>(TruncateToInt32(share)) + m_detector.m_iProgressBase;
        return m_zProgress.Report(static_cast<std::int32_t>(progress));
    }

    bool CompareLeaf(const Part& leaf, const Part& second) {
        const auto compareCell = [&](const OzmTgVertexCell& cell) { return CompareSection(cell, second); };
        return ReportProgress(leaf) &&
               ForEachSectionOfLeaf(m_first, leaf, [&](const OzmTgSection&, std::uint64_t index) {
                   return ForEachVertexCell(m_first, index, compareCell);
               });
    }

    // The grid has a fixed order of use: Collect for this cell, then Fill, and only then LookUp
    // and GetCandidates. All sub-boxes are filled because the vertices may fall into any of them.
    bool CompareSection(const OzmTgVertexCell& cell, const Part& second) {
        if (!m_grid.Collect(cell.box, m_detector.m_fTolerance, second)) return false;
        if (!m_grid.IsAnyCellNear()) return true;
        m_grid.Fill(Grid::kAllSubBoxes);
        for (std::size_t i = 0; i < cell.vertices.size(); ++i) {
            if (!CompareVertex(cell.vertices[i], cell.points[i])) return false;
        }
        return true;
    }

    bool CompareVertex(std::int64_t vertex, const OzmTguPoint& point) {
        const std::optional<unsigned> subBox = m_grid.LookUp(point);
        // A point without a sub-box ends the run as a failure; it does not count as a vertex
        // without hits.
        if (!subBox) return false;
        const float squareTolerance = m_detector.m_fTolerance * m_detector.m_fTolerance;
        // Empty means not fetched yet. PairFan fetches the fan at the first hit, so vertices that
        // lie on nothing cost no lookup, and further hits reuse it.
        m_viFan.clear();
        for (const std::uint32_t candidate : m_grid.GetCandidates(*subBox)) {
            const OzmTguOverlapTriangle& record = m_grid.GetRecord(candidate);
            const bool bOn = OzaTguIsPointOnTriangle(record.m_afCorner, point.data(), squareTolerance,
                                                     record.m_afNormal, record.m_afEdge);
            // PairFan returns false only on failure, never for a lack of pairs.
            if (bOn && !PairFan(vertex, candidate)) return Refuse();
        }
        return true;
    }

    /// Pairs the triangles around a vertex with a candidate that it lies on.
    bool PairFan(std::int64_t vertex, std::uint32_t candidate) {
        const std::int64_t other = m_grid.GetTriangle(candidate);
        std::vector<std::int64_t>& otherLinks = m_grid.GetRecord(candidate).m_viGroupLink;
        std::int64_t corners[3];
        if (m_pGroups) {
            if (!m_first.GetVertexFromTriangle(other, corners, true)) return false;
            // By far the most frequent case: the candidate is itself one of the fan.
            if (std::ranges::count(corners, vertex) > 0) return true;
            // The links stay in the candidate's record, so another vertex that hits the same
            // record need not gather them again.
            if (otherLinks.empty()) AppendLinks(corners, otherLinks);
        }

        if (m_viFan.empty() && !m_first.GetAllTriangleFromVertex(vertex, m_viFan)) return false;
        for (const std::int64_t triangle : m_viFan) {
            if (m_pGroups) {
                if (!m_first.GetVertexFromTriangle(triangle, corners, true)) return false;
                // Triangles of one mesh that share a group touch there by construction, which is
                // no overlap.
                if (IsGroupShared(corners, otherLinks)) continue;
            }
            m_pairs.emplace_back(static_cast<std::uint64_t>(triangle), static_cast<std::uint64_t>(other));
        }
        return true;
    }

    // Appends one full block of links per corner, in a fixed order; IsGroupShared relies on that
    // layout.
    void AppendLinks(const std::int64_t (&corners)[3], std::vector<std::int64_t>& links) const {
        for (const std::int64_t corner : corners) {
            const OzmTgVertexGroups::Links roots = m_pGroups->GetLinks(corner);
            links.insert(links.end(), roots.begin(), roots.end());
        }
    }

    bool IsGroupShared(const std::int64_t (&corners)[3], const std::vector<std::int64_t>& otherLinks) const {
        for (const std::int64_t corner : corners) {
            const OzmTgVertexGroups::Links roots = m_pGroups->GetLinks(corner);
            for (std::size_t i = 0; i < otherLinks.size(); ++i) {
                // The modulo compares each link only with the one at the same place in its block.
                // If a vertex had two links, entries 0, 2 and 4 would be tested against roots[0],
                // and 1, 3 and 5 against roots[1].
                if (otherLinks[i] == roots[i % roots.size()]) return true;
            }
        }
        return false;
    }

    const OzmTgDetectOverlapTriangle& m_detector;
    const OzmTgMultiTriangleBaseWithPrimitiveAccess& m_first;
    // Belongs to the detector and outlives the run, so two runs of one detector must not overlap
    // in time.
    Grid& m_grid;
    const OzmTgVertexGroups* m_pGroups;
    TrianglePairs& m_pairs;
    OzmTgProgress m_zProgress;
    /// The triangles around the current vertex, once it is found to lie on a candidate.
    std::vector<std::int64_t> m_viFan;
};

OzmTgDetectOverlapTriangle::OzmTgDetectOverlapTriangle(float tolerance, OzmTgProgressCB pfnProgress,
                                                       std::uint32_t progressBase, float progressSpan, float groupSize)
    : m_fTolerance(tolerance),
      m_pfnProgress(pfnProgress),
      m_iProgressBase(progressBase),
      m_fProgressSpan(progressSpan),
      m_fGroupSize(groupSize) {}

OzmTgDetectOverlapTriangle::~OzmTgDetectOverlapTriangle() = default;

bool OzmTgDetectOverlapTriangle::DetectOverlapTriangle(const OzmTriangleSet* pFirst, const OzmTriangleSet* pSecond,
                                                       TrianglePairs& pairs) {
    // Written as !(x >= 0) so that NaN is refused too; x < 0 would let it through.
    if (!pFirst || !pSecond || !(m_fTolerance >= 0) || !(m_fGroupSize >= 0)) return Refuse();
    if (pFirst->GetValidTriangleCount() == 0 || pSecond->GetValidTriangleCount() == 0) return Refuse();

    if (!m_pGrid) m_pGrid = std::make_unique<Detection::Grid>();
    m_pGrid->SetReference(OzmTgMeshAccess::Layers(*pSecond));
    // Without groups no neighbour is filtered out, since triangles of different sets share no
    // vertices.
    if (pFirst != pSecond) return Detection(*this, *pFirst, nullptr, pairs).Run();

    // Has to be built before the run and outlive it, as Detection keeps only a pointer.
    OzmTgVertexGroups groups(*pFirst);
    return groups.Build(m_fGroupSize) && Detection(*this, *pFirst, &groups, pairs).Run();
}

}  // namespace ozn
