#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "ozn/Export.h"
#include "ozn/model/compare/OzmTgProgress.h"

namespace ozn {

class OzmTriangleSet;
struct OzmTguOverlapTriangle;
template <class Record>
class OzmTgTriangleCandidateGrid;

/// Finds the places where a vertex of one triangle set lies on a triangle of another, or of the same set.
///
/// Only the vertices of the first set are tested: triangles that merely cross go unreported, and swapping the sets
/// changes the answer. One object serves any number of detections, one at a time.
class OZN_API OzmTgDetectOverlapTriangle {
public:
    /// Global indices: a triangle of the first set, and one of the second.
    using TrianglePairs = std::deque<std::pair<std::uint64_t, std::uint64_t>>;

    /// Progress runs from `progressBase` over `progressSpan`. `groupSize` matters to a set that is compared with
    /// itself: vertices joined by edges that are about this short, or shorter, count as one. 0 joins all that is
    /// connected.
    OzmTgDetectOverlapTriangle(float tolerance, OzmTgProgressCB pfnProgress, std::uint32_t progressBase,
                               float progressSpan, float groupSize);
    ~OzmTgDetectOverlapTriangle();

    /// For each vertex of the first set within the tolerance of a triangle of the second, appends every triangle
    /// around the vertex, paired with that one. So a pair may come more than once. Within one set, triangles that
    /// share a vertex are not paired.
    ///
    /// Both sets need triangles, and neither the tolerance nor the group size may be negative. The pairs found before
    /// a failure or a cancellation stay.
    bool DetectOverlapTriangle(const OzmTriangleSet* pFirst, const OzmTriangleSet* pSecond, TrianglePairs& pairs);

private:
    class Detection;

    float m_fTolerance;
    OzmTgProgressCB m_pfnProgress;
    std::uint32_t m_iProgressBase;
    float m_fProgressSpan;
    float m_fGroupSize;
    std::unique_ptr<OzmTgTriangleCandidateGrid<OzmTguOverlapTriangle>> m_pGrid;
};

}  // namespace ozn
