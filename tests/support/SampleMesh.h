#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "support/MeshOracle.h"

namespace ozn::test {

/// Input for the bulk creator: points, and triangles over their positions.
struct SampleMesh {
    /// A closed surface of nu x nv points, with many equal coordinates.
    static SampleMesh Torus(std::int64_t nu, std::int64_t nv, double scale = 1) {
        SampleMesh torus;
        const auto id = [&](std::int64_t i, std::int64_t j) { return i % nu * nv + j % nv; };
        for (std::int64_t i = 0; i < nu; ++i) {
            for (std::int64_t j = 0; j < nv; ++j) {
                const double u = 2 * std::numbers::pi * double(i) / double(nu);
                const double v = 2 * std::numbers::pi * double(j) / double(nv);
                const double r = scale * (3 + std::cos(v));
                torus.points.push_back({float(r * std::cos(u)), float(r * std::sin(u)), float(scale * std::sin(v))});
                torus.triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
                torus.triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
            }
        }
        return torus;
    }

    void AddTo(OzmTgMultiTriangleCreator& creator) const {
        for (const MeshPoint& p : points) EXPECT_TRUE(creator.AddPoint(p[0], p[1], p[2], nullptr));
        for (const MeshCorners& t : triangles) EXPECT_TRUE(creator.AddTriangle(t[0], t[1], t[2], nullptr));
    }

    /// Fills the mesh and the two maps. Unset triangles are added as padding, which buys a small mesh more sections.
    void Build(OzmTgMultiTriangle& mesh, std::size_t nMinSections = 2) {
        OzmTgMultiTriangleCreator creator;
        AddTo(creator);
        for (std::size_t n = triangles.size(); n < 1600 * nMinSections; ++n) creator.AddTriangle(-1, -1, -1, nullptr);
        EXPECT_TRUE(creator.Create(&mesh, &pointMap, &triangleMap));
        triangleMap.resize(triangles.size());
    }

    /// What the built mesh should hold.
    MeshOracle Oracle() const {
        MeshOracle oracle;
        for (std::size_t i = 0; i < points.size(); ++i) oracle.points[pointMap[i]] = points[i];
        for (std::size_t i = 0; i < triangles.size(); ++i) oracle.triangles[triangleMap[i]] = Vertices(triangles[i]);
        return oracle;
    }
    MeshCorners Vertices(MeshCorners corners) const {
        for (std::int64_t& corner : corners) corner = pointMap[static_cast<std::size_t>(corner)];
        return corners;
    }

    std::vector<MeshPoint> points;
    std::vector<MeshCorners> triangles;
    MeshIndices pointMap;
    MeshIndices triangleMap;
};

}  // namespace ozn::test
