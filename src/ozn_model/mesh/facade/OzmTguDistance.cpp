#include "ozn/model/mesh/facade/OzmTguDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ozn {
namespace {

constexpr double kNegligible = 1e-12;
constexpr double kShortestToNormalize = 1e-13;

struct Vector {
    float x, y, z;
};

Vector st_Between(const float from[3], const float to[3]) {
    return {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
}

float st_Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector st_Cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool st_IsNegligible(const Vector& v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z) < kNegligible; }

Vector st_Normalize(const Vector& v) {
    const float length = std::sqrt(st_Dot(v, v));
    return length > kShortestToNormalize ? Vector{v.x / length, v.y / length, v.z / length} : v;
}

float st_GetSquareDistance(const float a[3], const float b[3]) {
    const Vector gap = st_Between(a, b);
    return st_Dot(gap, gap);
}

}  // namespace

float OzaTguGetSquareDistancePointToSegment(const float a[3], const float b[3], const float point[3]) {
    const Vector edge = st_Between(a, b);
    const float squareLength = st_Dot(edge, edge);
    const float t = squareLength >= kNegligible ? st_Dot(st_Between(a, point), edge) / squareLength : 0;
    if (!(t >= kNegligible)) return st_GetSquareDistance(a, point);
    if (t > 1) return st_GetSquareDistance(b, point);
    const float foot[3] = {a[0] + t * edge.x, a[1] + t * edge.y, a[2] + t * edge.z};
    return st_GetSquareDistance(foot, point);
}

float OzaTguGetSquareDistancePointToTriangle(const float corners[9], const float point[3], const float limits[2]) {
    const Vector edge1 = st_Between(corners, corners + 3);
    const Vector edge2 = st_Between(corners, corners + 6);
    const Vector normal = st_Cross(edge1, edge2);
    if (!st_IsNegligible(edge1) && !st_IsNegligible(edge2) && !st_IsNegligible(normal)) {
        const Vector offset = st_Between(corners, point);
        const float lift = st_Dot(offset, normal);
        if (lift * lift / st_Dot(normal, normal) > limits[1]) return limits[1];

        const Vector unitNormal = st_Normalize(normal);
        const Vector across2 = st_Cross(unitNormal, st_Normalize(edge2));
        const Vector across1 = st_Cross(unitNormal, st_Normalize(edge1));
        const float u = st_Dot(offset, across2) / st_Dot(edge1, across2);
        const float v = st_Dot(offset, across1) / st_Dot(edge2, across1);
        if (u > 0 && u < 1 && v > 0 && u + v < 1) {
            const float height = st_Dot(offset, unitNormal);
            return height * height;
        }
    }

    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& [from, to] : {std::pair(0, 3), {0, 6}, {3, 6}}) {
        nearest = std::min(nearest, OzaTguGetSquareDistancePointToSegment(corners + from, corners + to, point));
        if (nearest < limits[0]) return 0;
    }
    return std::min(nearest, limits[1]);
}

}  // namespace ozn
