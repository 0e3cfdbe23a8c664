/*
 * Feeds generated points and triangles to the library's own builders. Meshes are filled item by
 * item through a creator, while clouds pull their points in blocks from a Reader, which computes
 * them on demand and so needs no array of its own. A Reader serves one pass, since its position is
 * not reset.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "Workloads.h"
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"

// From the shared inputs to meshes and point clouds.
namespace ozn::bench {

using Indices = std::vector<std::int64_t>;

inline void Build(const Torus& torus, OzmTgMultiTriangle& mesh, Indices* pPointMap = nullptr,
                  Indices* pTriangleMap = nullptr) {
    OzmTgMultiTriangleCreator creator(false, std::ssize(torus.triangles), std::ssize(torus.points));
    for (const auto& [x, y, z] : torus.points) creator.AddPoint(x, y, z, nullptr);
    for (const auto& [a, b, c] : torus.triangles) creator.AddTriangle(a, b, c, nullptr);
    // Each map, if asked for, gives the mesh's index for every input index.
    creator.Create(&mesh, pPointMap, pTriangleMap);
}

/// Delivers `count` points, each made by `pointAt(index)`.
template <class PointAt>
class Reader : public OzmTgPointReader {
public:
    Reader(std::size_t count, PointAt pointAt) : m_count(count), m_pointAt(pointAt) {}

    bool IsUseNormal() const override { return false; }
    bool IsUseColor() const override { return false; }
    std::int64_t GetPointNum() const override { return static_cast<std::int64_t>(m_count); }

    // `*pnCount` holds the room on entry and the number delivered on return. With 10 points and
    // room for 4, three calls deliver 4, 4 and 2, and the third sets `*pbEnd`.
    bool ReadPoint(std::uint32_t* pnCount, float* aPoint, float*, std::uint8_t*, std::uint64_t*, bool* pbEnd) override {
        *pnCount = static_cast<std::uint32_t>(std::min<std::size_t>(*pnCount, m_count - m_next));
        for (std::uint32_t i = 0; i < *pnCount; ++i) aPoint = std::copy_n(m_pointAt(m_next++).data(), 3, aPoint);
        *pbEnd = m_next == m_count;
        return true;
    }

private:
    std::size_t m_count;
    std::size_t m_next = 0;
    PointAt m_pointAt;
};

inline void Build(OzmPointCloud& cloud, const std::vector<Point>& points) {
    Reader reader(points.size(), [&points](std::size_t i) { return points[i]; });
    cloud.CreatePointCloud(&reader);
}

}  // namespace ozn::bench
