#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Single-precision geometry of point clouds. Results decide the octree and the stored order of the points, so each
// formula exists once: a node's centre must equal its store's split point to the bit.
namespace ozn::cloud {

inline constexpr int OCTANT_COUNT = 8;

/// The bit of an octant number that selects the upper half of an axis.
constexpr int AxisBit(int axis) { return 4 >> axis; }

/// A coordinate equal to the centre's belongs to the lower half.
inline int Octant(const float* point, const float* center) {
    return 4 * (point[0] > center[0]) + 2 * (point[1] > center[1]) + (point[2] > center[2]);
}

inline float SquaredDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return (dy * dy + dx * dx) + dz * dz;
}

inline void CopyBox(const float from[2][3], float to[2][3]) { std::memcpy(to, from, sizeof(float[2][3])); }

inline void SetEmptyBox(float box[2][3]) {
    std::fill_n(box[0], 3, FLT_MAX);
    std::fill_n(box[1], 3, -FLT_MAX);
}

inline void SetCube(const float* center, float halfLength, float box[2][3]) {
    for (int axis = 0; axis < 3; ++axis) {
        box[0][axis] = center[axis] - halfLength;
        box[1][axis] = center[axis] + halfLength;
    }
}

inline void GetMidpoint(const float box[2][3], float* center) {
    for (int axis = 0; axis < 3; ++axis) center[axis] = (box[0][axis] + box[1][axis]) * 0.5f;
}

inline float HalfLength(const float box[2][3], int axis = 0) { return (box[1][axis] - box[0][axis]) * 0.5f; }

inline float BoundingRadius(float halfLength) { return std::sqrt(halfLength * 3 * halfLength); }

inline bool IsOutside(const float box[2][3], const float* point) {
    for (int axis = 0; axis < 3; ++axis) {
        if (point[axis] < box[0][axis] || point[axis] > box[1][axis]) return true;
    }
    return false;
}

inline void GrowBox(float box[2][3], const float* point) {
    for (int axis = 0; axis < 3; ++axis) {
        box[0][axis] = std::min(box[0][axis], point[axis]);
        box[1][axis] = std::max(box[1][axis], point[axis]);
    }
}

inline bool IsStrictlyInside(const float* center, float halfLength, const float* point) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!(center[axis] - halfLength < point[axis] && point[axis] < center[axis] + halfLength)) return false;
    }
    return true;
}

/// Spreads up to six bits so that two zeros follow each: one axis of a Morton code.
constexpr std::uint32_t SpreadBits(std::uint32_t bits) {
    bits = (bits | bits << 8) & 0x0F00F;
    bits = (bits | bits << 4) & 0x030C3;
    return (bits | bits << 2) & 0x09249;
}

constexpr std::uint32_t MortonCode(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return SpreadBits(x) << 2 | SpreadBits(y) << 1 | SpreadBits(z);
}

/// Items `order[0]`, `order[1]` ... of an array with `Width` elements an item. An empty array stays empty.
template <std::size_t Width, class T>
std::vector<T> Gather(const std::vector<T>& items, const std::vector<std::uint32_t>& order) {
    std::vector<T> result(items.empty() ? 0 : Width * order.size());
    for (std::size_t i = 0; i < result.size() / Width; ++i) {
        std::memcpy(&result[Width * i], &items[Width * order[i]], Width * sizeof(T));
    }
    return result;
}

/// Cuts `indices` to the `count` nearest, nearest first and then by index, and returns the distance of the last.
template <class Index, class SquaredDistanceOf>
float KeepNearest(std::vector<Index>& indices, std::size_t count, SquaredDistanceOf squaredDistanceOf) {
    std::vector<std::pair<float, Index>> ranked;
    ranked.reserve(indices.size());
    for (const Index index : indices) ranked.emplace_back(squaredDistanceOf(index), index);
    if (ranked.size() > 2 * count) {
        std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end());
        ranked.resize(count);
    }
    std::sort(ranked.begin(), ranked.end());
    indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) indices[i] = ranked[i].second;
    return std::sqrt(ranked[count - 1].first);
}

}  // namespace ozn::cloud
