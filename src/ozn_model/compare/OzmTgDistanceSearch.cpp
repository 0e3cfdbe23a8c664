#include "ozn_model/compare/OzmTgDistanceSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ozn_model/mesh/facade/OzmTguVector.h"

namespace ozn {
namespace {

using tg::Vector;

/// The distance before any triangle is seen.
constexpr float kNoDistance = 1e35f;
/// Widens a bound on a squared distance, so that rounding cannot exclude a triangle that matters.
constexpr float kSlack = 1.0001f;

/// Measured along the axes, so it is never less than the distance to the triangle.
float st_GetCornerDistance(const OzmTguCompareTriangle& triangle, const OzmTguPoint& point) {
    const auto to = [&](int k) {
        return Vector::Between(point.data(), triangle.m_afCorner + 3 * k).GetManhattanLength();
    };
    return std::min(std::min(to(0), to(1)), to(2));
}

bool st_IsSphereWithin(const OzmTguCompareTriangle& triangle, const OzmTguPoint& point, float distance) {
    const Vector gap = Vector::Between(point.data(), triangle.m_afCenter);
    const float radius = triangle.m_fRadius;
    return gap.GetSquareLength() < (distance + radius) * (distance + radius) &&
           std::max(std::max(std::abs(gap.x), std::abs(gap.y)), std::abs(gap.z)) - radius < distance;
}

bool st_IsBoxWithin(const OzmTguCompareTriangle& triangle, const OzmTguPoint& point, float distance) {
    const auto gapOn = [&](unsigned axis) {
        const float a = triangle.m_afCorner[axis], b = triangle.m_afCorner[axis + 3], c = triangle.m_afCorner[axis + 6];
        const float p = point[axis];
        return std::min(std::max(p, std::min(std::min(a, b), c)), std::max(std::max(a, b), c)) - p;
    };
    return Vector{gapOn(0), gapOn(1), gapOn(2)}.GetSquareLength() <= distance * distance * kSlack;
}

}  // namespace

void OzmTgDistanceSearch::SetReference(const OzmTgMultiSection& reference, const float range[2]) {
    m_zGrid.SetReference(reference);
    m_fMin = range[0];
    m_fMax = range[1];
}

bool OzmTgDistanceSearch::Measure(const OzmTguMMBox& box, std::span<const OzmTguPoint> points,
                                  const OzmTgMultiSectionPart& start, const Proceed& proceed) {
    m_vfValue.assign(points.size(), GetOutOfLimit());
    const auto runPass = [&](float radius) {
        return m_zGrid.Collect(box, radius, start) && (!m_zGrid.IsAnyCellNear() || RunPass(points, radius, proceed));
    };

    // A first pass with a small radius settles the near points from short lists. It pays only when the full radius
    // would make the lists much longer, which takes about the width of a sub-box. It settles only what the full pass
    // would find, so where it starts and when it gives up change no value, only the time.
    const float diagonal = std::sqrt(Vector::Between(box.m_afMin, box.m_afMax).GetSquareLength());
    const float smallRadius = std::max(diagonal / 80, m_fMin * 2);
    if (m_fMax > std::max(smallRadius, diagonal / 6) && !runPass(smallRadius)) return false;
    return runPass(m_fMax);
}

bool OzmTgDistanceSearch::RunPass(std::span<const OzmTguPoint> points, float radius, const Proceed& proceed) {
    for (std::vector<std::uint32_t>& pending : m_aviPending) pending.clear();
    std::uint64_t wantedSubBoxes = 0;
    std::size_t nDone = 0;
    const auto advance = [&] { return !proceed || proceed(nDone++); };
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        if (m_vfValue[i] < m_fMax) {
            if (!advance()) return false;
            continue;
        }
        const std::optional<unsigned> subBox = m_zGrid.LookUp(points[i]);
        if (!subBox) return false;
        m_aviPending[*subBox].push_back(i);
        wantedSubBoxes |= std::uint64_t{1} << *subBox;
    }
    if (wantedSubBoxes == 0) return true;

    m_zGrid.Fill(wantedSubBoxes);
    const bool bFullRange = radius == m_fMax;
    std::size_t nMissed = 0;
    for (unsigned subBox = 0; subBox < Grid::kSubBoxes; ++subBox) {
        LoadBatches(m_zGrid.GetCandidates(subBox));
        for (const std::uint32_t i : m_aviPending[subBox]) {
            if (!advance()) return false;
            const float distance = m_vzBatch.empty() ? kNoDistance : GetDistance(points[i], radius);
            if (bFullRange ? distance <= radius : distance < radius) m_vfValue[i] = distance;
            // A first pass gives up on a box that is mostly out of its reach.
            if (!bFullRange && distance > radius && ++nMissed > points.size() / 5) return true;
        }
    }
    return true;
}

void OzmTgDistanceSearch::LoadBatches(std::span<const std::uint32_t> candidates) {
    m_vzBatch.resize((candidates.size() + Batch::kSize - 1) / Batch::kSize);
    const std::size_t nPlaces = m_vzBatch.size() * Batch::kSize;
    if (m_viSelected.size() < nPlaces) m_viSelected.resize(nPlaces);
    for (std::size_t i = 0; i < nPlaces; ++i) {
        // Repeats of the last candidate fill up the last batch.
        const std::uint32_t candidate = candidates[std::min(i, candidates.size() - 1)];
        const OzmTguCompareTriangle& triangle = m_zGrid.GetRecord(candidate);
        Batch& batch = m_vzBatch[i / Batch::kSize];
        const std::size_t k = i % Batch::kSize;
        batch.m_afX[k] = triangle.m_afCenter[0];
        batch.m_afY[k] = triangle.m_afCenter[1];
        batch.m_afZ[k] = triangle.m_afCenter[2];
        batch.m_afRadius[k] = triangle.m_fRadius;
        batch.m_aiCandidate[k] = candidate;
    }
}

std::uint32_t OzmTgDistanceSearch::FindNearestCenter(const OzmTguPoint& point) {
    const auto [x, y, z] = point;
    float nearest[Batch::kSize];
    std::uint32_t found[Batch::kSize];
    std::ranges::fill(nearest, std::numeric_limits<float>::infinity());
    std::ranges::copy(m_vzBatch.front().m_aiCandidate, found);
    for (Batch& batch : m_vzBatch) {
        for (std::uint32_t k = 0; k < Batch::kSize; ++k) {
            const Vector gap = {batch.m_afX[k] - x, batch.m_afY[k] - y, batch.m_afZ[k] - z};
            const float squareDistance = batch.m_afSquareDistance[k] = gap.GetSquareLength();
            const std::uint32_t ifNearer = -std::uint32_t{squareDistance < nearest[k]};
            found[k] = (batch.m_aiCandidate[k] & ifNearer) | (found[k] & ~ifNearer);
            nearest[k] = std::min(nearest[k], squareDistance);
        }
    }
    return found[std::ranges::min_element(nearest) - nearest];
}

/// The candidates whose spheres come within a distance of the point that FindNearestCenter was given, in order.
std::span<const std::uint32_t> OzmTgDistanceSearch::SelectWithin(float distance) {
    std::uint32_t* pEnd = m_viSelected.data();
    for (const Batch& batch : m_vzBatch) {
        std::uint32_t isWithin[Batch::kSize];
        for (std::uint32_t k = 0; k < Batch::kSize; ++k) {
            const float reach = distance + batch.m_afRadius[k];
            isWithin[k] = batch.m_afSquareDistance[k] <= reach * reach * kSlack;
        }
        for (std::uint32_t k = 0; k < Batch::kSize; ++k) {
            *pEnd = batch.m_aiCandidate[k];
            pEnd += isWithin[k];
        }
    }
    return {m_viSelected.data(), pEnd};
}

/// 0 below the range, and as a rule no more than the radius.
float OzmTgDistanceSearch::GetDistance(const OzmTguPoint& point, float radius) {
    // Any corner bounds the distance, and those of the candidate with the nearest centre leave few others to look at.
    float best = st_GetCornerDistance(m_zGrid.GetRecord(FindNearestCenter(point)), point);
    const std::span<const std::uint32_t> candidates = SelectWithin(best);
    for (const std::uint32_t candidate : candidates) {
        best = std::min(best, st_GetCornerDistance(m_zGrid.GetRecord(candidate), point));
    }

    for (const std::uint32_t candidate : candidates) {
        if (best < m_fMin) break;
        const OzmTguCompareTriangle& triangle = m_zGrid.GetRecord(candidate);
        // While `best` is beyond the radius, even a distant triangle lowers it: to the radius.
        if (best <= radius && !st_IsBoxWithin(triangle, point, best)) continue;
        if (!st_IsSphereWithin(triangle, point, best)) continue;
        const float bound[2] = {m_fMin, std::min(best, radius)};
        const float squareBound[2] = {bound[0] * bound[0], bound[1] * bound[1]};
        best = std::min(best, OzaTguGetDistancePointToTriangle(triangle, point.data(), bound, squareBound));
    }
    return best < m_fMin ? 0 : best;
}

}  // namespace ozn
