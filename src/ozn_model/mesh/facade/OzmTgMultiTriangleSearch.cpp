/*
 * Finds the vertices or triangles of a mesh near a point, either within a radius or as a wanted
 * number of nearest ones, and checks such a result against the rest of the mesh. SearchCount works
 * through SearchRadius: it guesses a radius, searches, and enlarges the radius until enough turn
 * up, then stores the final radius and count per kind as the basis of its next guess. The radius
 * search descends through the boxes of the parts, then goes through the cells of the leaf sections
 * to single primitives. Distances are compared as squares, and roots are taken just before a
 * result is handed out.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"
#include "ozn/model/mesh/facade/OzmTguDistance.h"

namespace ozn {
namespace {

using Found = std::vector<std::uint64_t>;

constexpr float kFar = OzmTguMMBox::kFar;
constexpr float kFirstRadius = 0.1f;
// A cached radius can be 0 when the wanted vertices lie exactly on the point. Scaling 0 would
// leave it at 0 through all growth rounds, so such an entry is passed over for kFirstRadius.
constexpr double kSmallestCachedRadius = 1e-6;
constexpr int kMaxRadiusGrowths = 1000;

float st_Square(float value) { return value * value; }

float st_GetSquareDistance(const float a[3], const float b[3]) {
    return st_Square(a[0] - b[0]) + st_Square(a[1] - b[1]) + st_Square(a[2] - b[2]);
}

/// Just beyond a radius, and never 0, which would make every triangle that is further away count as touching.
float st_GetFarLimit(float radius) { return std::max(st_Square(1.001f * radius), std::numeric_limits<float>::min()); }

/// The limits bound the effort for a triangle; a vertex is always measured exactly.
float st_Measure(const OzmTgMultiSection& mesh, std::uint32_t kind, std::int64_t index, const float point[3],
                 float nearLimit, float farLimit) {
    // Room for three corners; a vertex fills just the first three floats. The section is used
    // without a null check, so the index must come from a search or have been looked up before.
    float points[9];
    if (kind == tg::kVertex) {
        mesh.FindSection(index)->GetPoint(tg::LocalOf(index), points);
        return st_GetSquareDistance(points, point);
    }
    mesh.FindSection(index)->GetTrianglePoint(tg::LocalOf(index), points);
    const float limits[2] = {nearLimit, farLimit};
    return OzaTguGetSquareDistancePointToTriangle(points, point, limits);
}

/// Collects the primitives of a kind within a radius, pruning by the boxes of parts and then by cells.
class RadiusSearch {
public:
    RadiusSearch(const OzmTgMultiSection& mesh, std::uint32_t kind, const float point[3], float radius, Found& found)
        : m_mesh(mesh), m_iKind(kind), m_pPoint(point), m_fRadius(radius), m_found(found) {}

    bool SearchPart(const OzmTgMultiSectionPart& part) {
        float bounds[6];
        if (!m_mesh.GetMinMaxBox(part, bounds)) return Refuse();
        const OzmTguMMBox box = OzmTguMMBox::FromArray(bounds);
        // A part with nothing in reach is a success without finds, not a failure.
        if (box.IsEmpty() || box.GetSquareDistance(m_pPoint) > st_Square(m_fRadius)) return true;
        if (!m_mesh.IsLeafMultiSectionPart(part)) {
            OzmTgMultiSectionPart first, second;
            return (m_mesh.GetChildMultiSectionPart(part, first, second) && SearchPart(first) && SearchPart(second)) ||
                   Refuse();
        }
        // The member buffer can be shared by the whole recursion because it is filled at leaves,
        // which do not recurse.
        m_viSection.clear();
        return (m_mesh.GetSection(part.GetLastSection())->GetAllChildSection(m_viSection) &&
                std::ranges::all_of(m_viSection, [&](std::uint64_t section) { return SearchSection(section); })) ||
               Refuse();
    }

private:
    bool SearchSection(std::uint64_t index) {
        const OzmTgSection& section = *m_mesh.GetSection(index);
        if (!section.PrepareLocalSection(m_iKind, index) ||
            !section.GetNeighboringLocalSection(m_iKind, m_pPoint, m_fRadius, m_viCell)) {
            return false;
        }
        for (const std::uint16_t cell : m_viCell) {
            for (const std::uint16_t local : section.GetLocalSectionPrimitives(m_iKind, cell)) {
                if (m_iKind == tg::kVertex ? IsVertexNear(section, local) : IsTriangleNear(section, local)) {
                    m_found.push_back(static_cast<std::uint64_t>(tg::JoinIndex(index, local)));
                }
            }
        }
        return true;
    }

    bool IsVertexNear(const OzmTgSection& section, std::uint16_t local) const {
        float point[3];
        section.GetPoint(local, point);
        return st_GetSquareDistance(point, m_pPoint) <= st_Square(m_fRadius);
    }

    bool IsTriangleNear(const OzmTgSection& section, std::uint16_t local) const {
        float corners[9];
        section.GetTrianglePoint(local, corners);
        if (OzmTguMMBox::FromTriangle(corners).GetSquareDistance(m_pPoint) > st_Square(m_fRadius)) return false;
        // The limits bracket the radius so that a cut-short measurement still falls on the right
        // side of the test. For radius 10 they are about 99.8 and 100.2: an edge nearer than the
        // first yields 0, which passes against 100, and a triangle beyond the second yields 100.2,
        // which fails.
        const float limits[2] = {st_Square(0.999f * m_fRadius), st_GetFarLimit(m_fRadius)};
        // Rounding can lift a corner off its own triangle's plane.
        const auto isAt = [&](const float* corner) { return std::equal(corner, corner + 3, m_pPoint); };
        return OzaTguGetSquareDistancePointToTriangle(corners, m_pPoint, limits) <= st_Square(m_fRadius) ||
               isAt(corners) || isAt(corners + 3) || isAt(corners + 6);
    }

    const OzmTgMultiSection& m_mesh;
    std::uint32_t m_iKind;
    const float* m_pPoint;
    float m_fRadius;
    Found& m_found;
    std::vector<std::uint64_t> m_viSection;
    std::vector<std::uint16_t> m_viCell;
};

/// Keeps the nearest `count` of those found within the radius, sorted, and returns the distance of the last.
float st_KeepNearest(const OzmTgMultiSection& mesh, std::uint32_t kind, const float point[3], float radius,
                     std::uint32_t count, Found& found) {
    std::vector<std::pair<float, std::uint64_t>> ranked;
    ranked.reserve(found.size());
    for (const std::uint64_t index : found) {
        ranked.emplace_back(st_Measure(mesh, kind, static_cast<std::int64_t>(index), point, 0, st_GetFarLimit(radius)),
                            index);
    }
    // Needs at least `count` finds and a count of 1 or more. Pairs compare by distance first and
    // index second, so equal distances give a repeatable order.
    std::partial_sort(ranked.begin(), ranked.begin() + count, ranked.end());
    found.resize(count);
    for (std::size_t i = 0; i < count; ++i) found[i] = ranked[i].second;
    return std::sqrt(ranked[count - 1].first);
}

}  // namespace

bool OzmTgMultiTriangle::SearchRadius(std::uint32_t kind, const float point[3], float radius, Found& found) const {
    if (!point) return Refuse();
    found.clear();
    // A negative radius succeeds with an empty result.
    return radius < 0 || RadiusSearch(*this, kind, point, radius, found).SearchPart(GetTopMultiSectionPart()) ||
           Refuse();
}

// range[0] is the number wanted and range[1] the most that is handed back untrimmed. With {5, 20},
// 12 finds are returned unsorted as they are, while 50 are cut to the nearest 5, sorted.
bool OzmTgMultiTriangle::SearchCount(std::uint32_t kind, const float point[3], const std::uint32_t range[2],
                                     Found& found) const {
    if (!point) return Refuse();
    found.clear();
    if (!range || range[0] > range[1]) return Refuse();
    const std::uint32_t nWanted = range[0];
    if (nWanted == 0) return true;
    // Without this test the radius would keep growing for primitives that do not exist.
    if (GetValidCount(kind, GetTopMultiSectionPart()) < nWanted) return Refuse();

    SearchCache& cache = m_azSearchCache[kind];
    // Scales the last radius by the ratio of wanted to found, plus a fifth. If radius 0.5 last
    // gave 10 finds and 20 are wanted now, the search starts at 0.5 * 1.2 * 20 / 10 = 1.2.
    float radius = cache.m_fRadius > kSmallestCachedRadius && cache.m_nFound != 0
                       ? cache.m_fRadius * 1.2f * static_cast<float>(nWanted) / static_cast<float>(cache.m_nFound)
                       : kFirstRadius;
    for (int nGrowths = 0; nGrowths < kMaxRadiusGrowths; ++nGrowths) {
        if (!SearchRadius(kind, point, radius, found)) break;
        if (found.size() >= nWanted) {
            if (found.size() > range[1]) radius = st_KeepNearest(*this, kind, point, radius, nWanted, found);
            cache = {radius, static_cast<std::uint32_t>(found.size())};
            return true;
        }
        // Grows faster the further the result falls short. With 60 wanted, 1 find multiplies the
        // radius by 6, 10 finds by 2 and 25 finds by 1.5. SearchRadius clears the finds before the
        // next round, so none is counted twice.
        radius *= 30 * found.size() < nWanted ? 6 : 3 * found.size() < nWanted ? 2 : 1.5f;
    }
    return Refuse();
}

bool OzmTgMultiTriangle::CheckNeighbors(std::uint32_t kind, const float point[3], const Found& found, float* pFarthest,
                                        float* pNearestOther) const {
    if (!point || !pFarthest || !pNearestOther) return Refuse();
    // The references bind to the caller's variables, which hold squares until the roots are taken
    // below.
    float& farthest = *pFarthest = 0;
    float& nearest = *pNearestOther = kFar;
    const std::unordered_set<std::int64_t> members(found.begin(), found.end());
    for (const std::uint64_t member : found) {
        const auto index = static_cast<std::int64_t>(member);
        // Checked before measuring, since st_Measure relies on an existing section.
        if (kind == tg::kVertex ? !GetVertex(index) : !GetTriangle(index)) return Refuse();
        // The farthest square so far serves as near limit: a triangle known to be nearer may
        // report 0, which leaves the maximum unchanged.
        farthest = std::max(farthest, st_Measure(*this, kind, index, point, farthest, kFar));
    }
    farthest = std::sqrt(farthest);

    // The box distance is a lower bound for the triangle, so a box beyond the nearest outsider
    // spares the exact measurement.
    const auto isBoxTooFar = [&](std::int64_t triangle) {
        float corners[9];
        return GetTrianglePoint(triangle, corners) &&
               OzmTguMMBox::FromTriangle(corners).GetSquareDistance(point) > nearest;
    };
    ForEachPrimitive(kind, [&](std::int64_t index) {
        if (members.contains(index) || (kind == tg::kTriangle && isBoxTooFar(index))) return true;
        nearest = std::min(nearest, st_Measure(*this, kind, index, point, 0, nearest));
        return true;
    });
    nearest = std::sqrt(nearest);
    // Holds when no outsider is nearer than the farthest member; ties pass, and so does an empty
    // result, whose farthest distance is 0.
    return farthest <= nearest || Refuse();
}

}  // namespace ozn
