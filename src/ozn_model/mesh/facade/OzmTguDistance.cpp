/*
 * Computes squared distances from a point to a segment and to a triangle. The triangle routine
 * first tries the plane and, when the foot of the point is not strictly inside or the triangle is
 * degenerate, falls back to its three edges through the segment routine.
 */
#include "ozn/model/mesh/facade/OzmTguDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ozn_model/mesh/facade/OzmTguVector.h"

namespace ozn {
namespace {

using tg::kNegligible;
using tg::Vector;

constexpr double kShortestToNormalize = 1e-13;

Vector st_Normalize(const Vector& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > kShortestToNormalize ? Vector{v.x / length, v.y / length, v.z / length} : v;
}

float st_GetSquareDistance(const float a[3], const float b[3]) { return Vector::Between(a, b).GetSquareLength(); }

}  // namespace

float OzaTguGetSquareDistancePointToSegment(const float a[3], const float b[3], const float point[3]) {
    const Vector edge = Vector::Between(a, b);
    const float squareLength = Dot(edge, edge);
    // The position of the foot along the edge, 0 at a and 1 at b. From (0,0,0) to (4,0,0), the
    // point (1,3,0) gives t = 4 / 16 = 0.25, foot (1,0,0) and result 9. A segment without length
    // counts as point a.
    const float t = squareLength >= kNegligible ? Dot(Vector::Between(a, point), edge) / squareLength : 0;
    // Written as a negation so that a NaN also ends at point a.
    if (!(t >= kNegligible)) return st_GetSquareDistance(a, point);
    if (t > 1) return st_GetSquareDistance(b, point);
    const float foot[3] = {a[0] + t * edge.x, a[1] + t * edge.y, a[2] + t * edge.z};
    return st_GetSquareDistance(foot, point);
}

float OzaTguGetSquareDistancePointToTriangle(const float corners[9], const float point[3], const float limits[2]) {
    const Vector edge1 = Vector::Between(corners, corners + 3);
    const Vector edge2 = Vector::Between(corners, corners + 6);
    const Vector normal = Cross(edge1, edge2);
    if (!edge1.IsNegligible() && !edge2.IsNegligible() && !normal.IsNegligible()) {
        const Vector offset = Vector::Between(corners, point);
        const float lift = Dot(offset, normal);
        // The squared distance to the plane cannot exceed that to the triangle, so this is a cheap
        // way out.
        if (lift * lift / Dot(normal, normal) > limits[1]) return limits[1];

        const Vector unitNormal = st_Normalize(normal);
        // Perpendicular to edge2 within the plane, so the products for u drop the share of edge2;
        // across1 does the same for v.
        const Vector across2 = Cross(unitNormal, st_Normalize(edge2));
        const Vector across1 = Cross(unitNormal, st_Normalize(edge1));
        const float u = Dot(offset, across2) / Dot(edge1, across2);
        const float v = Dot(offset, across1) / Dot(edge2, across1);
        if (u > 0 && u < 1 && v > 0 && u + v < 1) {
            const float height = Dot(offset, unitNormal);
            return height * height;
        }
    }

    float nearest = std::numeric_limits<float>::infinity();
    // The pairs are offsets of corners in the float array.
    for (const auto& [from, to] : {std::pair(0, 3), {0, 6}, {3, 6}}) {
        nearest = std::min(nearest, OzaTguGetSquareDistancePointToSegment(corners + from, corners + to, point));
        if (nearest < limits[0]) return 0;
    }
    return std::min(nearest, limits[1]);
}

}  // namespace ozn
