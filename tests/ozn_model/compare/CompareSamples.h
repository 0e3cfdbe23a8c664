/*
 * Gives the comparison tests their reference geometry and a recorder for progress callbacks. A
 * SampleSet keeps the plain points and triangles next to the library's triangle set, so that a
 * test can run the library on the set and compute the expected distance from the plain copy. The
 * two halves are not linked: a test that moves a vertex has to change both.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ozn/model/compare/OzmTgProgress.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "support/SampleMesh.h"

namespace ozn::test {

/// In double precision, and by other formulas than the library's.
inline double ExactDistance(const MeshPoint& point, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    struct Vec {
        Vec Plus(const Vec& v, double times) const { return {x + times * v.x, y + times * v.y, z + times * v.z}; }
        double Dot(const Vec& v) const { return x * v.x + y * v.y + z * v.z; }
        double x, y, z;
    };
    const auto between = [](const MeshPoint& from, const MeshPoint& to) {
        return Vec{double{to[0]} - from[0], double{to[1]} - from[1], double{to[2]} - from[2]};
    };
    const auto toSegment = [&](const MeshPoint& from, const MeshPoint& to) {
        const Vec edge = between(from, to), offset = between(from, point);
        // An edge of no length would divide 0 by 0, so its start point is used instead.
        const Vec gap = offset.Plus(edge, from == to ? 0 : -std::clamp(offset.Dot(edge) / edge.Dot(edge), 0.0, 1.0));
        return std::sqrt(gap.Dot(gap));
    };
    const Vec u = between(a, b), v = between(a, c), w = between(a, point);
    // The determinant is 0 when the corners lie on one line; the edges alone then decide.
    if (const double determinant = u.Dot(u) * v.Dot(v) - u.Dot(v) * u.Dot(v); determinant > 0) {
        const double s = (w.Dot(u) * v.Dot(v) - w.Dot(v) * u.Dot(v)) / determinant;
        const double t = (w.Dot(v) * u.Dot(u) - w.Dot(u) * u.Dot(v)) / determinant;
        const Vec gap = w.Plus(u, -s).Plus(v, -t);
        // With corners (0,0,0), (4,0,0), (0,4,0) and the point (1,1,0.25), s and t are both 64 /
        // 256 = 0.25, so the foot is inside and the distance is 0.25. A foot outside leaves the
        // nearest point on an edge.
        if (s >= 0 && t >= 0 && s + t <= 1) return std::sqrt(gap.Dot(gap));
    }
    return std::min({toSegment(a, b), toSegment(b, c), toSegment(c, a)});
}

/// A sample and the triangle set made of it.
struct SampleSet : SampleMesh {
    /// With `bExtended`, the second half of the triangles is added one by one, and goes into extended sections.
    explicit SampleSet(const SampleMesh& sample, std::size_t nSections = 2, bool bExtended = false)
        : SampleMesh(sample) {
        // The base keeps just the first half for Build; the loop below appends the rest, so
        // triangleMap[i] goes on belonging to triangles[i].
        if (bExtended) triangles.resize(triangles.size() / 2);
        Build(set, nSections);
        const SectionLimit limit(110);
        for (std::size_t i = triangles.size(); i < sample.triangles.size(); ++i) {
            triangles.push_back(sample.triangles[i]);
            EXPECT_TRUE(set.AddTriangle(Vertices(triangles[i]).data(), &triangleMap.emplace_back()));
        }
    }

    double DistanceTo(const MeshPoint& point, std::size_t triangle) const {
        const auto corner = [&](std::size_t k) { return points[static_cast<std::size_t>(triangles[triangle][k])]; };
        return ExactDistance(point, corner(0), corner(1), corner(2));
    }

    OzmTriangleSet set;
};

/// Notes what a progress callback is told, and cancels from a given value on.
class ProgressLog {
public:
    // The callback is a lambda without captures, so its log and limit have to be static. Each
    // Start clears the log and sets the limit for callbacks handed out earlier too. The default of
    // 1000 is above any percentage, so nothing is cancelled.
    static OzmTgProgressCB Start(std::int32_t cancelAt = 1000) {
        s_values.clear();
        s_cancelAt = cancelAt;
        return [](std::int32_t progress) -> std::int32_t {
            s_values.push_back(progress);
            return progress >= s_cancelAt;
        };
    }

    static inline std::vector<std::int32_t> s_values;

private:
    static inline std::int32_t s_cancelAt = 0;
};

}  // namespace ozn::test
