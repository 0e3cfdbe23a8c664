/*
 * Compares the mesh's spatial queries with brute force over a plain record of its points and
 * corners. EditedTorus applies the same edits to the mesh and to this oracle, which then supplies
 * the expected answers for searches and visitors. HalfSpace tells the mesh which boxes, vertices
 * and triangles to take and records what it is handed. The count search carries a radius over from
 * one call to the next, so the order of the queries in its test is part of the expected result.
 */
#include <gmock/gmock.h>

#include <functional>

#include "ozn/model/mesh/facade/OzmTgMultiTrianglePrimitiveVisitor.h"
#include "ozn/model/mesh/facade/OzmTguDistance.h"
#include "support/AssertHook.h"
#include "support/SampleMesh.h"

namespace ozn::test {
namespace {

using Found = std::vector<std::uint64_t>;
using Visitor = OzmTgMultiTrianglePrimitiveVisitor;
using Vector = std::array<double, 3>;

Vector Between(const MeshPoint& a, const MeshPoint& b) {
    return {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
}
double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// The minimum of |d - u e - v f| lies inside the triangle or on a side; all four candidates are tried.
double TriangleDistance(const std::array<MeshPoint, 3>& corners, const MeshPoint& point) {
    const Vector e = Between(corners[0], corners[1]), f = Between(corners[0], corners[2]);
    const Vector d = Between(corners[0], point), g = Between(corners[1], corners[2]);
    const auto at = [&](double u, double v) {
        return std::hypot(d[0] - u * e[0] - v * f[0], d[1] - u * e[1] - v * f[1], d[2] - u * e[2] - v * f[2]);
    };
    // Gives the nearest point on a side as a fraction of its length; the clamp turns a point
    // beyond an end into that end.
    const auto along = [](const Vector& offset, const Vector& side) {
        return std::clamp(Dot(offset, side) / Dot(side, side), 0.0, 1.0);
    };
    // Seen from corner 0, corner 1 plus t g is (1 - t) e + t f, which is why the third side is
    // tried as at(1 - t, t).
    const double t = along(Between(corners[1], point), g);
    const double onSide = std::min({at(along(d, e), 0), at(0, along(d, f)), at(1 - t, t)});
    // Solves the two normal equations by Cramer's rule. For corners (0,0,0), (10,0,0), (0,10,0)
    // and the point (3,4,2) the determinant is 10000, u is 0.3 and v is 0.4, so the foot lies
    // inside and the distance is 2.
    const double determinant = Dot(e, e) * Dot(f, f) - Dot(e, f) * Dot(e, f);
    const double u = (Dot(d, e) * Dot(f, f) - Dot(d, f) * Dot(e, f)) / determinant;
    const double v = (Dot(d, f) * Dot(e, e) - Dot(d, e) * Dot(e, f)) / determinant;
    return u > 0 && v > 0 && u + v < 1 ? at(u, v) : onSide;
}

/// A torus with a hole in it, and with a flap that lies in extended sections.
struct EditedTorus {
    // The oracle is taken before the edits and then receives each of them by hand; an edit made to
    // the mesh alone would make the comparisons fail.
    explicit EditedTorus(float scale = 1) {
        SampleMesh torus = SampleMesh::Torus(16, 8, scale);
        torus.Build(mesh, 4);
        oracle = torus.Oracle();
        // Prepares the cells, which the edits must then drop.
        Found found;
        EXPECT_TRUE(mesh.GetNeighboringTriangle(torus.points[0].data(), 100 * scale, found));
        for (std::size_t i = 0; i < 40; ++i) {
            EXPECT_TRUE(mesh.RemoveTriangle(torus.triangleMap[i]));
            oracle.RemoveTriangle(torus.triangleMap[i]);
        }
        const SectionLimit limit(20);
        const MeshPoint tip = {-5 * scale, scale, 2 * scale};
        const MeshCorners flap = {mesh.Vertex(tip), torus.pointMap[64], torus.pointMap[65]};
        oracle.points[flap[0]] = tip;
        oracle.triangles[mesh.Triangle(flap)] = flap;
        EXPECT_GT(mesh.Inside().GetSectionCount(), 4u);
    }

    std::array<MeshPoint, 3> Corners(std::int64_t triangle) const {
        const MeshCorners& corners = oracle.triangles.at(triangle);
        return {oracle.points.at(corners[0]), oracle.points.at(corners[1]), oracle.points.at(corners[2])};
    }
    std::map<std::uint64_t, double> Distances(bool bTriangles, const MeshPoint& point) const {
        std::map<std::uint64_t, double> distances;
        if (bTriangles) {
            for (const auto& [i, corners] : oracle.triangles) distances[i] = TriangleDistance(Corners(i), point);
        } else {
            for (const auto& [i, at] : oracle.points)
                distances[i] = std::sqrt(Dot(Between(at, point), Between(at, point)));
        }
        return distances;
    }

    TestMesh mesh;
    MeshOracle oracle;
};

// Passes if found is what lies within radius, give or take 0.01 percent. With radius 2, an item at
// 1.9998 or nearer must be found, one beyond 2.0002 must not, and between them either is accepted.
// With radius 0, items at distance 0 must still be found.
void ExpectAllWithin(const std::map<std::uint64_t, double>& distances, double radius, const Found& found) {
    EXPECT_EQ(std::set(found.begin(), found.end()).size(), found.size());
    for (const std::uint64_t index : found) EXPECT_LE(distances.at(index), radius * 1.0001);
    for (const auto& [index, distance] : distances) {
        EXPECT_TRUE(distance > radius * 0.9999 || std::ranges::count(found, index) > 0) << index;
    }
}

TEST(MeshSearch, AgreesWithBruteForceAtAnyScale) {
    AssertHook hook;
    std::mt19937 random(1);
    for (const float scale : {0.01f, 100.0f}) {
        const EditedTorus torus(scale);
        const TestMesh& mesh = torus.mesh;
        // The remainder becomes an int before 1000 is taken off, as an unsigned value would wrap
        // below zero. A remainder of 1500 gives 0.5, so a reach of 5 at scale 100 yields 250.
        const auto draw = [&](float reach) { return float(int(random() % 2001) - 1000) / 1000 * reach * scale; };
        for (int query = 0; query < 60; ++query) {
            const MeshPoint point = {draw(5), draw(5), draw(2)};
            const float* p = point.data();
            const bool bTriangles = query % 2 != 0;
            const auto distances = torus.Distances(bTriangles, point);
            const float radius = std::abs(draw(2));
            Found found;
            ASSERT_TRUE(bTriangles ? mesh.GetNeighboringTriangle(p, radius, found)
                                   : mesh.GetNeighboringVertex(p, radius, found));
            ExpectAllWithin(distances, radius, found);

            // The lower bound cycles through 1 to 7 while the upper stays at 7, so query 6, for
            // example, demands exactly seven hits.
            const std::uint32_t range[2] = {1u + query % 7, 7};
            ASSERT_TRUE(bTriangles ? mesh.GetNeighboringTriangle(p, range, found)
                                   : mesh.GetNeighboringVertex(p, range, found));
            ASSERT_THAT(found.size(), testing::AllOf(testing::Ge(range[0]), testing::Le(range[1])));
            float farthest = 0, nearestOther = 0;
            ASSERT_TRUE(bTriangles ? mesh.CheckNeighboringTriangle(p, found, &farthest, &nearestOther)
                                   : mesh.CheckNeighboringVertex(p, found, &farthest, &nearestOther));
            // The first call shows that nothing nearer than the farthest hit was missed, the
            // second that no hit lies beyond the nearest item left out. Together they make found a
            // set of nearest items, with near ties free to go either way.
            ExpectAllWithin(distances, farthest, found);
            ExpectAllWithin(distances, nearestOther, found);
        }
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(MeshSearch, RadiusZeroFindsWhatTouchesThePoint) {
    const EditedTorus torus;
    Found found;
    MeshIndices fan;
    // Distance 0 is reached by the vertex itself and by the triangles that have it as a corner, so
    // the triangle search must equal the fan, in whatever order.
    for (const auto& [vertex, point] : torus.oracle.points) {
        ASSERT_TRUE(torus.mesh.GetNeighboringVertex(point.data(), 0.0f, found));
        EXPECT_THAT(found, testing::ElementsAre(vertex));
        ASSERT_TRUE(torus.mesh.GetNeighboringTriangle(point.data(), 0.0f, found));
        ASSERT_TRUE(torus.mesh.GetAllTriangleFromVertex(vertex, fan));
        EXPECT_THAT(found, testing::UnorderedElementsAreArray(fan));
    }
}

TEST(MeshSearch, CountSearchStartsFromTheLastRadius) {
    AssertHook hook;
    TestMesh mesh;
    const MeshIndices v =
        mesh.Seed({{-0.09f, 0, 0}, {-0.05f, 0, 0}, {0, 0, 0}, {0.05f, 0, 0}, {0.11f, 0, 0}, {9, 0, 0}});
    const float origin[3] = {};
    const auto nearest = [&](std::uint32_t least, std::uint32_t most) {
        const std::uint32_t range[2] = {least, most};
        Found found;
        return mesh.GetNeighboringVertex(origin, range, found) ? MeshIndices(found.begin(), found.end())
                                                               : MeshIndices{-1};
    };
    // The distances from the origin are 0.09, 0.05, 0, 0.05, 0.11 and 9. Radius 0.1 takes the
    // first four, and the same request then takes five at 0.12, because the mesh carries the
    // radius over; these calls cannot be reordered.
    EXPECT_EQ(nearest(4, 5), (MeshIndices{v[0], v[1], v[2], v[3]}));        // Radius 0.1.
    EXPECT_EQ(nearest(4, 5), (MeshIndices{v[0], v[1], v[2], v[3], v[4]}));  // 0.12.
    EXPECT_EQ(nearest(3, 3), (MeshIndices{v[0] + 1, v[2], v[3]}));          // 0.0864.
    EXPECT_EQ(nearest(2, 2), (MeshIndices{v[2], v[1]}));                    // Too many, so sorted and cut.
    mesh.Restore(mesh.Save());
    EXPECT_EQ(nearest(1, 5).size(), 4u);
    EXPECT_EQ(nearest(6, 6).size(), 6u);
    EXPECT_EQ(nearest(0, 10), MeshIndices{});
    // The entry put in beforehand shows that a negative radius empties the list and does not
    // merely leave it alone.
    Found found = {1};
    EXPECT_TRUE(mesh.GetNeighboringVertex(origin, -1.0f, found) && found.empty());
    EXPECT_EQ(hook.TakeCalls(), 0);

    EXPECT_TRUE(hook.Refused(nearest(5, 3)[0] >= 0));
    EXPECT_TRUE(hook.Refused(nearest(7, 7)[0] >= 0));
    float farthest = 0, nearestOther = 0;
    // The vertex at distance 9 is not the nearest, because the one at the origin was left out. The
    // check fails but still fills in both distances, 9 and 0.
    EXPECT_TRUE(hook.Refused(mesh.CheckNeighboringVertex(origin, {std::uint64_t(v[5])}, &farthest, &nearestOther)));
    EXPECT_EQ(std::pair(farthest, nearestOther), std::pair(9.0f, 0.0f));
}

TEST(MeshSearch, TriangleDistanceHonoursItsLimits) {
    // Distances and limits are squares. From (3,-2,1) to the side on y = 0 it is 4 + 1 = 5, cut to
    // 3 by an upper limit of 3 and reported as 0 under a lower limit of 6. (13,-4,0) is nearest to
    // the corner (10,0,0), so 9 + 16 = 25. The sliver has two equal corners and must still give 3
    // squared.
    const float triangle[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0}, sliver[9] = {0, 0, 0, 0, 0, 0, 4, 0, 0};
    const struct {
        const float* corners;
        float point[3], limits[2], expected;
    } cases[] = {
        {triangle, {3, 4, 2}, {5, 100}, 4},  {triangle, {3, 4, 20}, {0, 100}, 100},
        {triangle, {3, -2, 1}, {0, 100}, 5}, {triangle, {3, -2, 1}, {6, 100}, 0},
        {triangle, {3, -2, 1}, {0, 3}, 3},   {triangle, {13, -4, 0}, {0, 100}, 25},
        {sliver, {2, 3, 0}, {0, 100}, 9},
    };
    for (const auto& [corners, point, limits, expected] : cases) {
        EXPECT_FLOAT_EQ(OzaTguGetSquareDistancePointToTriangle(corners, point, limits), expected);
    }
}

/// Takes what reaches into x < limit, and compares what it is handed with the oracle.
class HalfSpace : public Visitor {
public:
    HalfSpace(int type, const EditedTorus& torus, float limit)
        : Visitor(static_cast<VisitorType>(type)), m_torus(torus), m_limit(limit) {}
    using Visitor::GetMultiTriangle;
    using Visitor::ModifyMultiTriangle;

    // Answers 1 for a box wholly inside, 0 for one the plane cuts and -1 for one outside. With
    // limit 2.5, x from 1 to 2 gives 1, from 2 to 3 gives 0 and from 3 to 4 gives -1.
    std::int32_t CheckMMBox(const float box[2][3]) const override {
        return box[1][0] < m_limit ? 1 : box[0][0] < m_limit ? 0 : -1;
    }
    std::int32_t CheckVertex(const float point[3]) const override { return point[0] < m_limit; }
    std::int32_t CheckTriangle(const float box[2][3]) const override { return box[0][0] < m_limit; }

    std::int32_t DoForVertex(std::int64_t vertex) override { return Take(kVertex, vertex); }
    std::int32_t DoForTriangle(std::int64_t triangle) override { return Take(kTriangle, triangle); }
    std::int32_t DoForVertexWithData(std::int64_t vertex, const float point[3]) override {
        EXPECT_THAT(m_torus.oracle.points.at(vertex), testing::ElementsAreArray(point, 3));
        return Take(kVertexWithData, vertex);
    }
    std::int32_t DoForTriangleWithData(std::int64_t triangle, const std::int64_t vertices[3],
                                       const float points[9]) override {
        EXPECT_THAT(m_torus.oracle.triangles.at(triangle), testing::ElementsAreArray(vertices, 3));
        EXPECT_THAT(m_torus.Corners(triangle)[2], testing::ElementsAreArray(points + 6, 3));
        return Take(kTriangleWithData, triangle);
    }
    std::int32_t DoForTriangleOnlyWithPoint(std::int64_t triangle, const float points[9]) override {
        EXPECT_THAT(m_torus.Corners(triangle)[1], testing::ElementsAreArray(points + 3, 3));
        return Take(kTriangleOnlyWithPoint, triangle);
    }

    std::map<int, MeshIndices> visited;
    std::function<std::int32_t(std::int64_t)> onVisit = [](std::int64_t) { return 0; };

private:
    // Files the index under the callback that was used, so a visit through the wrong callback
    // shows up as a wrong key. A result of 0 from onVisit lets the visit go on.
    std::int32_t Take(int callback, std::int64_t index) {
        visited[callback].push_back(index);
        return onVisit(index);
    }

    const EditedTorus& m_torus;
    float m_limit;
};

TEST(MeshVisitor, VisitsExactlyTheRegion) {
    AssertHook hook;
    const EditedTorus torus;
    for (const float limit : {-9.0f, -4.5f, -1.0f, 2.5f, 9.0f}) {
        for (int type = 0; type <= 5; ++type) {
            std::map<int, MeshIndices> expected;
            const auto isIn = [&](const MeshPoint& point) { return point[0] < limit; };
            // Types 0 and 1 go by vertices and 2 to 4 by triangles; type 5 expects no callback at
            // all.
            torus.mesh.Inside().ForEachPrimitive(type < 2 ? tg::kVertex : tg::kTriangle, [&](std::int64_t i) {
                if (type < 2 ? isIn(torus.oracle.points.at(i))
                             : type < 5 && std::ranges::any_of(torus.Corners(i), isIn)) {
                    expected[type].push_back(i);
                }
                return true;
            });
            HalfSpace visitor(type, torus, limit);
            EXPECT_TRUE(torus.mesh.DoForPrimitive(&visitor));
            EXPECT_EQ(visitor.GetMultiTriangle(), &torus.mesh);
            EXPECT_EQ(visitor.ModifyMultiTriangle(), nullptr);
            // Only a visit of everything keeps to the iteration order.
            for (auto* pLists : {&expected, &visitor.visited}) {
                if (limit < 9 && !pLists->empty()) std::ranges::sort(pLists->begin()->second);
            }
            EXPECT_EQ(visitor.visited, expected) << "type " << type << ", limit " << limit;
        }
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(MeshVisitor, MayStopOrEdit) {
    AssertHook hook;
    EditedTorus torus;
    EXPECT_TRUE(hook.Refused(torus.mesh.DoForPrimitive(nullptr)));
    // The order counts: limit 9 removes whatever triangles are left, so the pass with -3 has to
    // come first to find some.
    for (const float limit : {-3.0f, 9.0f}) {
        HalfSpace stopping(Visitor::kTriangle, torus, limit);
        stopping.onVisit = [](std::int64_t) { return 1; };
        EXPECT_TRUE(hook.Refused(torus.mesh.DoForPrimitive(&stopping)));
        EXPECT_EQ(stopping.visited[Visitor::kTriangle].size(), 1u);

        // An edit takes the cells away from under a visit that uses them.
        HalfSpace removing(Visitor::kTriangle, torus, limit);
        // A successful removal returns 0, which asks for the visit to go on. At limit -3 the visit
        // still fails, since the edit drops the cells it uses; at 9 it reaches the remaining
        // triangles and returns true.
        removing.onVisit = [&](std::int64_t i) { return !removing.ModifyMultiTriangle()->RemoveTriangle(i); };
        EXPECT_EQ(torus.mesh.DoForPrimitive(&removing), limit > 0);
    }
    EXPECT_EQ(torus.mesh.GetValidTriangleCount(), 0);
}

}  // namespace
}  // namespace ozn::test
