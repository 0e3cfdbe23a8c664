/*
 * Deals the points of a cube out to levels of detail and checks tables of such levels.
 * OrderByLevelOfDetail sorts the points by Morton code, walks the sorted list once to give each a
 * level, then gathers them by level with a counting sort. The sort comes first because a point's
 * level follows from its own cell, the cell before it and the level given there.
 */
#include "ozn_model/point_cloud/LevelOfDetail.h"

#include <array>
#include <bit>
#include <numeric>

#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn::cloud {
namespace {

constexpr std::uint32_t FINEST_LEVEL = OZM_TG_LEVEL_COUNT - 1;
constexpr std::uint32_t CELLS_PER_AXIS = 1 << FINEST_LEVEL;
// Half of a Morton code, so that two passes sort all of it: with 6 as the finest level a code has
// 18 bits and a digit 9.
constexpr std::uint32_t DIGIT_BITS = 3 * FINEST_LEVEL / 2;

struct Entry {
    std::uint32_t cell;  ///< Morton code at the finest level.
    std::uint32_t index;
};

/// The centres of the cells along one axis, as a binary heap: entry i has the halves 2i and 2i + 1.
class AxisCells {
public:
    AxisCells(float center, float halfLength) {
        m_aCenter[1] = center;
        for (std::uint32_t i = 1; i < CELLS_PER_AXIS / 2; ++i) {
            // The step halves once per tree depth, which begins at i = 1, 2, 4 and so on: centre 0
            // and half length 8 give entries 2 and 3 at -4 and 4, then 4 and 5 at -6 and -2.
            if (std::has_single_bit(i)) halfLength *= 0.5f;
            m_aCenter[2 * i] = m_aCenter[i] - halfLength;
            m_aCenter[2 * i + 1] = m_aCenter[i] + halfLength;
        }
    }

    // A coordinate exactly on a centre goes to the lower half, and one outside the cube ends in a
    // border cell.
    std::uint32_t Descend(std::uint32_t i, float coordinate) const { return 2 * i + (coordinate > m_aCenter[i]); }

private:
    std::array<float, CELLS_PER_AXIS> m_aCenter{};
};

/// The points by ascending cell and, within a cell, by descending index.
std::vector<Entry> st_SortByCell(const std::vector<float>& coordinates, const float cube[2][3]) {
    float center[3];
    GetMidpoint(cube, center);
    const float half = HalfLength(cube);
    const AxisCells xCells(center[0], half), yCells(center[1], half), zCells(center[2], half);

    std::vector<Entry> entries(coordinates.size() / 3);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const float* point = &coordinates[3 * i];
        std::uint32_t x = 1, y = 1, z = 1;
        for (std::uint32_t level = 0; level < FINEST_LEVEL; ++level) {
            x = xCells.Descend(x, point[0]);
            y = yCells.Descend(y, point[1]);
            z = zCells.Descend(z, point[2]);
        }
        // After six steps a heap index lies in 64 to 127, so taking off 64 leaves the cell number.
        // Filling from the back puts higher indices first, and the stable passes below keep that
        // order within a cell.
        entries[entries.size() - 1 - i] = {MortonCode(x - CELLS_PER_AXIS, y - CELLS_PER_AXIS, z - CELLS_PER_AXIS),
                                           static_cast<std::uint32_t>(i)};
    }

    std::vector<Entry> sorted(entries.size());
    for (const std::uint32_t shift : {0u, DIGIT_BITS}) {
        std::array<std::uint32_t, 1 << DIGIT_BITS> next{};
        const auto digit = [&](const Entry& entry) { return (entry.cell >> shift) % next.size(); };
        for (const Entry& entry : entries) ++next[digit(entry)];
        std::exclusive_scan(next.begin(), next.end(), next.begin(), 0u);
        for (const Entry& entry : entries) sorted[next[digit(entry)]++] = entry;
        entries.swap(sorted);
    }
    return entries;
}

/// Each point goes to the coarsest level at which its cell has not yet contributed one.
std::vector<std::uint8_t> st_AssignLevels(const std::vector<Entry>& entries) {
    std::vector<std::uint8_t> levelOf(entries.size());
    std::uint32_t level = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const auto changedBits = static_cast<std::uint32_t>(std::bit_width(entries[i].cell ^ entries[i - 1].cell));
        // Three bits of the code describe one level, so the highest changed bit tells the coarsest
        // level with a new cell: bit width 18 gives 7 - 6 = 1, and 0 gives 7, the same finest
        // cell.
        const std::uint32_t firstNewLevel = FINEST_LEVEL + 1 - (changedBits + 2) / 3;
        // The shared cells are used up down to the previous point's level, so the next level is
        // due unless a coarser cell is new. Eight points alone in one cell get 0, 1, 2, 3, 4, 5,
        // 6, 6.
        level = std::min(std::min(level + 1, firstNewLevel), FINEST_LEVEL);
        levelOf[i] = static_cast<std::uint8_t>(level);
    }
    return levelOf;
}

}  // namespace

std::vector<std::uint32_t> OrderByLevelOfDetail(const std::vector<float>& coordinates, const float cube[2][3],
                                                OzmTgLevelTable& levels) {
    const std::vector<Entry> entries = st_SortByCell(coordinates, cube);
    const std::vector<std::uint8_t> levelOf = st_AssignLevels(entries);

    std::array<std::uint32_t, OZM_TG_LEVEL_COUNT> next{};
    for (const std::uint8_t level : levelOf) ++next[level];
    std::exclusive_scan(next.begin(), next.end(), next.begin(), 0u);

    std::vector<Entry> placed(entries.size());
    // Placing moves each level's start up to its end, which is why next can serve as the table of
    // ends below.
    for (std::size_t i = 0; i < entries.size(); ++i) placed[next[levelOf[i]]++] = entries[i];
    for (auto run = placed.begin() + next[FINEST_LEVEL - 1]; run != placed.end();) {
        const auto end = std::find_if(run, placed.end(), [&](const Entry& entry) { return entry.cell != run->cell; });
        std::reverse(run, end);
        run = end;
    }
    std::vector<std::uint32_t> order(placed.size());
    std::transform(placed.begin(), placed.end(), order.begin(), [](const Entry& entry) { return entry.index; });

    float radius = BoundingRadius(HalfLength(cube));
    for (std::size_t level = 0; level < levels.size(); ++level, radius *= 0.5f) levels[level] = {radius, next[level]};
    return order;
}

bool DoLevelsEndAt(const OzmTgLevelTable& levels, std::size_t nPoints) {
    const auto byEnd = [](const OzmTgRadiusLastIndex& a, const OzmTgRadiusLastIndex& b) { return a.second < b.second; };
    return levels.back().second == nPoints && std::is_sorted(levels.begin(), levels.end(), byEnd);
}

bool AreLevelsValid(const OzmTgLevelTable& levels, std::size_t nPoints) {
    float coarser = levels.front().first;
    for (const auto& [radius, end] : levels) {
        // Put as a negation so that a NaN radius fails as well.
        if (!(0 <= radius && radius <= coarser)) return false;
        coarser = radius;
    }
    return DoLevelsEndAt(levels, nPoints);
}

}  // namespace ozn::cloud
