/*
 * Sorts the points of a node into a grid of cells and answers radius and nearest-point queries
 * from it. UpdataSearchTree places planes in the box, gives each point the Morton code of its cell
 * and stores the point indices ordered by cell, with one end position per cell. A query builds the
 * grid on first use, collects the cells around the position and then tests the distances. Sorting
 * and searching both find cells through GridPlanes, so they agree on where a point belongs.
 */
#include <numeric>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmTgMospt.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

constexpr std::size_t MAX_POINTS_OF_SMALL_GRID = 1000;

// Planes cut each axis into one more cell than there are planes: 3 planes give 64 cells, 7 give
// 512.
constexpr std::uint32_t st_CellCount(std::uint32_t nPlanes) { return (nPlanes + 1) * (nPlanes + 1) * (nPlanes + 1); }

/// Finds the cell of a coordinate. One on a plane belongs to the lower cell, one beyond the box to the outermost.
class GridPlanes {
public:
    explicit GridPlanes(const std::vector<float>& planes) : m_aPlane(planes.data()), m_nPerAxis(planes.size() / 3) {}

    // A binary search without branches that fits exactly 3 or 7 planes per axis. With planes at 1
    // to 7, 5.5 passes plane 4 (cell 4), not plane 6, then passes plane 5, which gives cell 5. The
    // comparisons are negated so that a NaN ends in the last cell.
    std::uint32_t GetCell(std::size_t axis, float coordinate) const {
        const float* aPlane = m_aPlane + axis * m_nPerAxis;
        std::uint32_t cell = 0;
        if (m_nPerAxis > 3) cell = 4 * !(coordinate <= aPlane[3]);
        cell += 2 * !(coordinate <= aPlane[cell + 1]);
        return cell + !(coordinate <= aPlane[cell]);
    }

private:
    const float* m_aPlane;
    std::size_t m_nPerAxis;
};

}  // namespace

// An empty index means that no grid is built, and the next radius query then builds one. The
// planes stay, since UpdataSearchTree replaces them itself.
void OzmTgMospt::ClearSearchGrid() const {
    if (m_zGrid.GetSearchIndex().empty()) return;
    std::vector<std::uint32_t>().swap(m_zGrid.ModifySearchIndex());
    std::vector<std::uint32_t>().swap(m_zGrid.ModifySearchDivIndex());
}

bool OzmTgMospt::UpdataSearchTree() const {
    // Both stores must stay in memory for the whole build, because references into them are held
    // throughout.
    const OzmTgResidentScope built(m_zPoints), grid(m_zGrid);
    if (!built || !grid) return false;
    const std::vector<float>& coordinates = m_zPoints.GetPoint();
    const std::size_t nPoints = coordinates.size() / 3;
    ClearSearchGrid();
    m_bSmallGrid = nPoints <= MAX_POINTS_OF_SMALL_GRID;
    std::vector<float>& planes = m_zGrid.ModifyDivXYZ();
    planes.clear();
    if (nPoints == 0) return true;

    for (int axis = 0; axis < 3; ++axis) {
        // Planes are stored axis by axis, all of x first, as GetCell expects. A box from 0 to 8
        // with 7 planes gets a step of 1 and planes at 1 to 7. A flat axis gets equal planes,
        // which is allowed.
        const float step = (m_aBox[1][axis] - m_aBox[0][axis]) / static_cast<float>(GetPlaneCount() + 1);
        for (std::uint32_t j = 1; j <= GetPlaneCount(); ++j) {
            planes.push_back(static_cast<float>(j) * step + m_aBox[0][axis]);
        }
    }

    // A counting sort. Each cell's entry runs from its start to its end as its points are placed.
    const GridPlanes cells(planes);
    std::vector<std::uint16_t> codes(nPoints);
    std::vector<std::uint32_t> cellEnds(st_CellCount(GetPlaneCount()));
    for (std::size_t i = 0; i < nPoints; ++i) {
        const float* point = &coordinates[3 * i];
        codes[i] = static_cast<std::uint16_t>(
            cloud::MortonCode(cells.GetCell(0, point[0]), cells.GetCell(1, point[1]), cells.GetCell(2, point[2])));
        ++cellEnds[codes[i]];
    }
    // Turns counts into starts: 2, 0, 3 become 0, 2, 2. Placing the points then moves each entry
    // to its cell's end, 2, 2, 5, which is the form that is stored. Points within a cell keep
    // their ascending order.
    std::exclusive_scan(cellEnds.begin(), cellEnds.end(), cellEnds.begin(), 0u);
    std::vector<std::uint32_t> sorted(nPoints);
    for (std::size_t i = 0; i < nPoints; ++i) sorted[cellEnds[codes[i]]++] = static_cast<std::uint32_t>(i);
    m_zGrid.ModifySearchDivIndex() = std::move(cellEnds);
    m_zGrid.ModifySearchIndex() = std::move(sorted);
    return true;
}

// The range is half open. With ends 2, 2, 5, cell 1 gets 2 to 2, which is empty, and cell 2 gets 2
// to 5. No grid is built here, so without one every cell is refused.
bool OzmTgMospt::GetSearchIndexRange(std::uint32_t cell, std::uint32_t range[2]) const {
    const std::vector<std::uint32_t>& cellEnds = m_zGrid.GetSearchDivIndex();
    if (!range || cell >= cellEnds.size()) return Refuse();
    range[0] = cell == 0 ? 0 : cellEnds[cell - 1];
    range[1] = cellEnds[cell];
    return true;
}

bool OzmTgMospt::GetNeighboringPoint(const float* position, float radius, std::vector<std::uint32_t>& result) const {
    // Written as a negation so that a NaN radius is refused as well. A radius of 0 is valid and
    // finds points exactly at the position.
    if (!position || !(radius >= 0)) return Refuse();
    result.clear();
    if (GetPointNum() == 0) return true;
    const OzmTgResidentScope built(m_zPoints), grid(m_zGrid);
    if (!built || !grid || (m_zGrid.GetSearchIndex().empty() && !UpdataSearchTree())) return Refuse();

    // The cells come from the very planes that sorted the points, so rounding cannot hide one.
    const GridPlanes cells(m_zGrid.GetDivXYZ());
    // The margin only widens the choice of cells, for points at the rim whose rounded distance
    // still passes. A radius of 10 looks 10.1 to each side, but the test below uses 10.
    const float reach = 1.01f * radius;
    std::uint32_t low[3], high[3];
    for (std::size_t axis = 0; axis < 3; ++axis) {
        low[axis] = cells.GetCell(axis, position[axis] - reach);
        high[axis] = cells.GetCell(axis, position[axis] + reach);
    }

    const std::uint32_t* aSorted = m_zGrid.GetSearchIndex().data();
    const std::uint32_t* aCellEnd = m_zGrid.GetSearchDivIndex().data();
    for (std::uint32_t x = low[0]; x <= high[0]; ++x) {
        for (std::uint32_t y = low[1]; y <= high[1]; ++y) {
            for (std::uint32_t z = low[2]; z <= high[2]; ++z) {
                const std::uint32_t cell = cloud::MortonCode(x, y, z);
                // Each cell is visited once and each point lies in one cell, so there are no
                // duplicates. The result is ordered by cell, not by index or distance.
                result.insert(result.end(), aSorted + (cell == 0 ? 0 : aCellEnd[cell - 1]), aSorted + aCellEnd[cell]);
            }
        }
    }

    // The time goes into waiting for memory, so ask for all candidates at once and test them without a branch.
    const float* aPoint = m_zPoints.GetPoint().data();
    for (const std::size_t index : result) __builtin_prefetch(aPoint + 3 * index);
    const float center[3] = {position[0], position[1], position[2]};
    const float squaredRadius = radius * radius;
    std::size_t nFound = 0;
    for (const std::uint32_t index : result) {
        // Every index is written, but the count advances only for a hit, so the next write
        // replaces a miss. From 7, 2, 9 with 2 too far away, 7 and 9 remain. The write position
        // never passes the read position.
        result[nFound] = index;
        nFound += cloud::SquaredDistance(center, aPoint + 3 * std::size_t{index}) <= squaredRadius;
    }
    result.resize(nFound);
    return true;
}

// Widens the radius until at least count[0] points are found. Up to count[1] points are all kept:
// 15 found for counts of 10 and 20 stay 15. If maxRadius yields too few, the result is empty, the
// used radius stays 0 and the return value is false.
bool OzmTgMospt::GetNeighboringPoint(const float* position, const std::uint32_t count[2], float startRadius,
                                     float maxRadius, std::vector<std::uint32_t>& result, float* pUsedRadius) const {
    if (!position || !count || !pUsedRadius || count[0] > count[1]) return Refuse();
    result.clear();
    *pUsedRadius = 0;
    if (startRadius > maxRadius) return false;
    if (count[0] == 0) return true;
    if (GetPointNum() == 0) return false;

    float radius = startRadius;
    while (true) {
        if (!GetNeighboringPoint(position, radius, result)) return Refuse();
        if (result.size() >= count[0]) break;
        if (radius >= maxRadius) {
            result.clear();
            return false;
        }
        // Doubles the radius while less than a third of the wanted points are found, otherwise
        // grows it by half. For 30 points, 5 found at radius 1 lead to 2, and 12 found there lead
        // to 3.
        const float wider = radius * (3 * result.size() < count[0] ? 2.0f : 1.5f);
        // A radius of 0 cannot grow by multiplication, so it jumps to maxRadius; otherwise the
        // loop would never end.
        radius = wider > radius ? std::min(wider, maxRadius) : maxRadius;
    }
    if (result.size() > count[1]) {
        const float* aPoint = m_zPoints.GetPoint().data();
        radius = cloud::KeepNearest(result, count[0],
                                    [&](std::size_t i) { return cloud::SquaredDistance(position, aPoint + 3 * i); });
    }
    *pUsedRadius = radius;
    return true;
}

bool OzmTgMospt::IsSearchGridValid() const {
    const std::vector<std::uint32_t>& sorted = m_zGrid.GetSearchIndex();
    // A grid that has not been built counts as valid.
    if (sorted.empty()) return true;
    if (sorted.size() != GetPointNum()) return false;
    std::vector<bool> seen(sorted.size());
    for (const std::uint32_t index : sorted) {
        if (index >= seen.size() || seen[index]) return false;
        seen[index] = true;
    }

    const std::vector<std::uint32_t>& cellEnds = m_zGrid.GetSearchDivIndex();
    // The size is compared first, so back() is never called on an empty vector.
    if (cellEnds.size() != st_CellCount(GetPlaneCount()) || cellEnds.back() != sorted.size()) return false;
    const std::vector<float>& planes = m_zGrid.GetDivXYZ();
    if (planes.size() != 3 * GetPlaneCount()) return false;
    // GetCell needs ascending planes on each axis, but the values may drop from one axis to the
    // next, so each group is checked by itself.
    for (auto axis = planes.begin(); axis != planes.end(); axis += GetPlaneCount()) {
        if (!std::is_sorted(axis, axis + GetPlaneCount())) return false;
    }
    return std::is_sorted(cellEnds.begin(), cellEnds.end());
}

}  // namespace ozn
