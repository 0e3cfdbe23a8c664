/*
 * Completes triangle records from their corners, and measures points, boxes and vertex cells
 * against each other in single precision. Lengths are mostly compared squared, and normals and
 * edges stay unnormalised, with the tolerances scaled to match. OzaTguIsPointOnTriangle expects
 * the normal and edges in the form that OzaTguSetOverlapTriangle stores.
 */
#include "ozn_model/compare/OzmTguCompareGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"
#include "ozn/model/mesh/facade/OzmTguDistance.h"
#include "ozn_model/mesh/facade/OzmTguVector.h"

namespace ozn {
namespace {

using tg::Vector;

bool st_IsNearOutline(const float corners[9], const float point[3], float squareTolerance) {
    const auto isNear = [&](int from, int to) {
        return OzaTguGetSquareDistancePointToSegment(corners + 3 * from, corners + 3 * to, point) <= squareTolerance;
    };
    return isNear(0, 1) || isNear(0, 2) || isNear(1, 2);
}

// In these two, `own`, `next` and `last` lead from the point to the three corners.

bool st_IsBeyondCorner(const Vector& own, const Vector& next, const Vector& last, float squareTolerance) {
    const float squareDistance = own.GetSquareLength();
    // Dot(own, next) exceeds the squared distance just when the edge from this corner to the next
    // leads away from the point. If both edges do, the corner is the nearest spot. With own (1,
    // 0), next (2, 1) and last (2, -1), both products are 2 against 1.
    return squareDistance > squareTolerance && Dot(own, next) > squareDistance && Dot(own, last) > squareDistance;
}

bool st_IsBeyondEdge(const Vector& own, const Vector& next, const Vector& last, const Vector& edge,
                     float squareTolerance) {
    // Everything is scaled by the edge's squared length, which saves a division.
    const float scale = edge.GetSquareLength();
    // The perpendicular from the point to the edge's line, times scale. An edge from (-1, 1) to
    // (1, 1) seen from the origin has scale 4 and gives (0, 4), for a true distance of 1.
    const Vector toEdge = own * scale - edge * (Dot(own, next) - own.GetSquareLength());
    // The second test asks whether the third corner lies past the edge as seen from the point. If
    // it does, the point is outside; if not, it is on the inner side however far the edge.
    return toEdge.GetSquareLength() > scale * squareTolerance * scale && Dot(last * scale - toEdge, toEdge) > 0;
}

}  // namespace

void OzaTguSetTriangleCenterAndRadius(OzmTguCompareTriangle& triangle) {
    const float* corners = triangle.m_afCorner;
    const auto mean = [&](int axis) { return (corners[axis] + corners[axis + 3] + corners[axis + 6]) * 0.33333334f; };
    const Vector center = {mean(0), mean(1), mean(2)};
    const auto reach = [&](int k) { return (Vector::FromArray(corners + 3 * k) - center).GetSquareLength(); };
    center.CopyTo(triangle.m_afCenter);
    // The furthest corner sets the radius, so the sphere covers the triangle, though it need not
    // be the smallest that does.
    triangle.m_fRadius = std::sqrt(std::max(std::max(reach(0), reach(1)), reach(2)));
}

void OzaTguSetOverlapTriangle(OzmTguOverlapTriangle& triangle) {
    const float* corners = triangle.m_afCorner;
    float* edges = triangle.m_afEdge;
    // The edges run 0 to 1, 1 to 2 and 2 to 0, the order in which OzaTguIsPointOnTriangle pairs
    // them with corners.
    for (int k = 0; k < 3; ++k) Vector::Between(corners + 3 * k, corners + 3 * ((k + 1) % 3)).CopyTo(edges + 3 * k);
    Cross(Vector::FromArray(edges), Vector::FromArray(edges + 3)).CopyTo(triangle.m_afNormal);
    triangle.m_zBox = OzmTguMMBox::FromTriangle(corners);
    // A record that is filled again must not keep the roots of its former corners.
    triangle.m_viGroupLink.clear();
}

float OzaTguGetDistancePointToTriangle(const OzmTguCompareTriangle& triangle, const float point[3],
                                       const float bound[2], const float squareBound[2]) {
    const float squareDistance = OzaTguGetSquareDistancePointToTriangle(triangle.m_afCorner, point, squareBound);
    // With bounds 1 and 3, a squared distance of 4 gives 2, while 9 and 16 both give 3 without a
    // root.
    return squareDistance < squareBound[1] ? std::sqrt(squareDistance) : bound[1];
}

bool OzaTguIsPointOnTriangle(const float corners[9], const float point[3], float squareTolerance, const float normal[3],
                             const float edges[9]) {
    const Vector n = Vector::FromArray(normal);
    // Without an area there is no plane and no inner side of an edge, so the tests below would reject nothing.
    if (n.IsNegligible()) return st_IsNearOutline(corners, point, squareTolerance);

    const Vector a = Vector::Between(point, corners);
    const float lift = Dot(a, n);
    // The lift is the distance to the plane times the normal's length, so the tolerance is scaled
    // by that length squared instead of dividing.
    if (lift * lift > n.GetSquareLength() * squareTolerance) return false;

    const Vector b = Vector::Between(point, corners + 3);
    const Vector c = Vector::Between(point, corners + 6);
    // The edge tests measure to endless lines. A point off the end of an edge can be near those
    // lines and still far from the triangle, which is why the corners are tested too.
    return !st_IsBeyondCorner(a, b, c, squareTolerance) && !st_IsBeyondCorner(b, c, a, squareTolerance) &&
           !st_IsBeyondCorner(c, a, b, squareTolerance) &&
           !st_IsBeyondEdge(a, b, c, Vector::FromArray(edges), squareTolerance) &&
           !st_IsBeyondEdge(b, c, a, Vector::FromArray(edges + 3), squareTolerance) &&
           !st_IsBeyondEdge(c, a, b, Vector::FromArray(edges + 6), squareTolerance);
}

float OzaTguGetSquareDistanceBoxToBox(const OzmTguMMBox& a, const OzmTguMMBox& b) { return a.GetSquareDistance(b); }

bool OzaTguGetVertexGroupCell(const OzmTgMultiTriangle& mesh, std::int64_t vertex, const float origin[3], float scale,
                              std::int32_t cell[6]) {
    float point[3];
    if (!mesh.GetVertexPoint(vertex, point)) return Refuse();
    for (int axis = 0; axis < 3; ++axis) {
        const float position = (point[axis] - origin[axis]) * scale;
        cell[2 * axis] = TruncateToInt32(position);
        // At scale 5, points 0.33 and 0.43 from the origin are at 1.65 and 2.15, in cells 1 and 2.
        // Shifted, they are at 2.15 and 2.65, both in cell 2.
        cell[2 * axis + 1] = TruncateToInt32(position + 0.5f);
    }
    return true;
}

std::int32_t TruncateToInt32(float value) {
    // Casting a float that does not fit is undefined in C++. NaN fails the comparison as well and
    // takes the other branch.
    return std::abs(value) < 0x1p31f ? static_cast<std::int32_t>(value) : std::numeric_limits<std::int32_t>::min();
}

}  // namespace ozn
