#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ozn_model/compare/OzmTgTriangleCandidateGrid.h"

namespace ozn {

/// Finds the distances from the points in one small box to a reference mesh, for both distance comparisons.
class OzmTgDistanceSearch {
public:
    /// Told how many of the box's points are done, before each further one. False cancels.
    using Proceed = std::function<bool(std::size_t nDone)>;

    static bool IsValidRange(const float range[2]) { return range && range[0] >= 0 && range[0] < range[1]; }

    /// Begins a comparison.
    void SetReference(const OzmTgMultiSection& reference, const float range[2]);
    const OzmTgMultiSection& GetReference() const { return m_zGrid.GetReference(); }
    float GetMax() const { return m_fMax; }
    /// The value of a point that has no candidates.
    float GetOutOfLimit() const { return m_fMax * 2; }

    /// Measures against the triangles below `start`. `proceed` may be empty. After a failure or a cancellation, the
    /// points that were not reached are out of limit.
    bool Measure(const OzmTguMMBox& box, std::span<const OzmTguPoint> points, const OzmTgMultiSectionPart& start,
                 const Proceed& proceed);
    /// One for each point.
    std::span<const float> GetValues() const { return m_vfValue; }

private:
    using Grid = OzmTgTriangleCandidateGrid<OzmTguCompareTriangle>;

    /// The bounding spheres of a few candidates, laid out for the processor to take together.
    struct Batch {
        static constexpr std::uint32_t kSize = 4;

        float m_afX[kSize];
        float m_afY[kSize];
        float m_afZ[kSize];
        float m_afRadius[kSize];
        float m_afSquareDistance[kSize];  ///< From the current point to the centre.
        std::uint32_t m_aiCandidate[kSize];
    };

    bool RunPass(std::span<const OzmTguPoint> points, float radius, const Proceed& proceed);
    void LoadBatches(std::span<const std::uint32_t> candidates);
    std::uint32_t FindNearestCenter(const OzmTguPoint& point);
    std::span<const std::uint32_t> SelectWithin(float distance);
    float GetDistance(const OzmTguPoint& point, float radius);

    Grid m_zGrid;
    float m_fMin = 0;
    float m_fMax = 0;
    std::vector<float> m_vfValue;
    /// The points that a pass has to measure, by sub-box.
    std::array<std::vector<std::uint32_t>, Grid::kSubBoxes> m_aviPending;
    std::vector<Batch> m_vzBatch;
    std::vector<std::uint32_t> m_viSelected;
};

}  // namespace ozn
