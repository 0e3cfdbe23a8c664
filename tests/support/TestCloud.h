/*
 * Makes repeatable point lists, feeds them to a point cloud through a reader, and reads points and
 * octree parts back. Normals and colours are computed from a point's place in the list, so a test
 * can work out what each point should carry even if the cloud stores them in another order.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "ozn/model/point_cloud/OzmPointCloud.h"

namespace ozn::test {

using CloudPoint = std::array<float, 3>;
using CloudColor = std::array<std::uint8_t, 4>;

/// A unit normal and a colour made from a point's place in the input.
inline CloudPoint NormalOf(std::uint32_t id) {
    // Whole radians from 0 to 999, so places 1 and 1001 share a normal.
    const auto angle = static_cast<float>(id % 1000);
    return {std::cos(angle), std::sin(angle), 0};
}
inline CloudColor ColorOf(std::uint32_t id) {
    CloudColor color;
    // Copies all four bytes of the number, so different places never share a colour.
    std::memcpy(color.data(), &id, sizeof id);
    return color;
}

/// Reads a list of points. With colours on, each point's colour tells its place in the list.
class ListReader : public OzmTgPointReader {
public:
    explicit ListReader(std::vector<CloudPoint> list, bool withNormals = false, bool withColors = false)
        : points(std::move(list)), normals(withNormals), colors(withColors) {}

    bool IsUseNormal() const override { return normals; }
    bool IsUseColor() const override { return colors; }
    bool IsUseOrgIndex() const override { return orgIndices; }
    std::int64_t GetPointNum() const override { return -1; }

    // Without a box it returns false and leaves the result untouched.
    bool GetMMBox(float result[2][3]) const override {
        if (box) std::memcpy(result, box->data(), sizeof *box);
        return box.has_value();
    }

    // Delivers the least of the room offered, runLength and what is left. Ten points with a
    // runLength of 4 and room for 100 come as 4, 4 and 2, and the end is reported together with
    // the last two. An empty list gives no points and the end at once.
    bool ReadPoint(std::uint32_t* pCount, float* aPoint, float* aNormal, std::uint8_t* aColor, std::uint64_t* aOrgIndex,
                   bool* pEnd) override {
        *pCount = std::min({*pCount, runLength, static_cast<std::uint32_t>(points.size()) - m_next});
        for (std::uint32_t i = 0; i < *pCount; ++i, ++m_next) {
            std::memcpy(aPoint + 3 * i, &points[m_next], sizeof(CloudPoint));
            if (aNormal) std::memcpy(aNormal + 3 * i, NormalOf(m_next).data(), sizeof(CloudPoint));
            if (aColor) std::memcpy(aColor + 4 * i, ColorOf(m_next).data(), sizeof(CloudColor));
            aOrgIndex[i] = m_next;
        }
        *pEnd = m_next == points.size();
        return true;
    }

    std::vector<CloudPoint> points;
    bool normals;
    bool colors;
    bool orgIndices = false;
    std::uint32_t runLength = 0xFFFFFFFF;
    std::optional<std::array<CloudPoint, 2>> box;

private:
    // Never goes back to 0, so a reader serves one pass.
    std::uint32_t m_next = 0;
};

// Takes the reader by value, so the caller's own copy stays unread.
inline std::unique_ptr<OzmPointCloud> MakeCloud(ListReader reader) {
    auto cloud = std::make_unique<OzmPointCloud>();
    EXPECT_TRUE(cloud->CreatePointCloud(&reader));
    return cloud;
}

inline CloudPoint RandomPoint(std::mt19937& random, float size = 1) {
    // The shift leaves 24 bits, which a float holds exactly, so the factor before size stays below
    // 1. All 32 bits could round up to 1.
    const auto coordinate = [&] { return static_cast<float>(random() >> 8) * 0x1p-24f * size; };
    return {coordinate(), coordinate(), coordinate()};
}

inline std::vector<CloudPoint> RandomPoints(std::size_t count, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::vector<CloudPoint> points(count);
    for (CloudPoint& point : points) point = RandomPoint(random);
    return points;
}

/// Few points, yet an octree of `depth` levels with points in every leaf: they crowd towards the origin.
inline std::vector<CloudPoint> CrowdedPoints(unsigned depth) {
    std::mt19937 random(1);
    std::vector<CloudPoint> points(10100 + 100 * depth);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first 100 * depth points go in turn to cubes of side 1, 1/2, 1/4 and so on, and the
        // rest to the smallest. With depth 3 that is 100 for each of three cubes, then 10100 more
        // within side 1/4. The depth must be at least 1.
        const std::size_t halvings = i < 100 * depth ? i % depth : depth - 1;
        points[i] = RandomPoint(random, std::ldexp(1.0f, -static_cast<int>(halvings)));
    }
    // These two corners fix the bounding box to the unit cube, so that halving it meets the sides
    // of the cubes above.
    points[0] = {0, 0, 0};
    points[1] = {1, 1, 1};
    return points;
}

inline CloudPoint PointAt(const OzmPointCloud& cloud, std::uint64_t index) {
    CloudPoint point{};
    EXPECT_TRUE(cloud.GetPoint(index, point.data()));
    return point;
}

inline std::vector<CloudPoint> PointsOf(const OzmPointCloud& cloud) {
    std::vector<CloudPoint> points(cloud.GetPointNum());
    for (std::size_t i = 0; i < points.size(); ++i) cloud.GetPoint(i, points[i].data());
    return points;
}

/// Every part of the octree, parents first.
inline std::vector<OzmTgPointArrayIt> PartsOf(const OzmPointCloud& cloud) {
    std::vector<OzmTgPointArrayIt> parts(1);
    EXPECT_TRUE(cloud.GetTopPointCloudPart(parts[0]));
    // The list grows while it is walked, which puts parents before children. It needs an index,
    // because insert may move the elements.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].IsMosptNodeWithMospt()) continue;
        OzmTgPointArrayIt children[8];
        if (!cloud.GetChildPointCloudPart(parts[i], children)) break;
        parts.insert(parts.end(), children, children + 8);
    }
    return parts;
}

}  // namespace ozn::test
