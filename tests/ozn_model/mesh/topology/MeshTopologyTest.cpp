/*
 * Fans of triangles around one vertex, and a randomly edited mesh, are used to pin down what the
 * topology queries return and in which order. Each fan test builds its triangles in a chosen
 * sequence, because that sequence decides the indices and the stored edge from which a walk
 * starts. Other tests feed the queries a damaged fan and dead indices, and check both the refusal
 * and what is left in the outputs. The last test compares iteration over parts of a mesh with the
 * oracle, section by section.
 */
#include <gmock/gmock.h>

#include "support/AssertHook.h"
#include "support/MeshOracle.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A centre, vertex 0, and a rim. Triangle i joins rim vertices i and i + 1.
struct Fan {
    // The order lists the triangles to build and their sequence. One left out opens the fan and
    // keeps 0 in t, so its entry must not be used. The remainder closes the ring: with four rim
    // vertices, triangle 3 joins v[4] and v[1].
    Fan(std::size_t nRim, const std::vector<std::size_t>& order) : t(nRim) {
        std::vector<MeshPoint> points(nRim + 1);
        for (std::size_t i = 0; i < nRim; ++i) points[i + 1] = {std::cos(float(i)), std::sin(float(i)), 1};
        v = mesh.Seed(points);
        // Lives to the end of the constructor and so spans the triangles added below.
        const OzmTgStatusNotificationCache scope(&mesh.Inside(), 0);
        for (const std::size_t i : order) t[i] = mesh.Triangle({v[0], v[1 + i], v[1 + (i + 1) % nRim]});
    }

    TestMesh mesh;
    MeshIndices v, t;
};

TEST(MeshTopology, AFanGoesOneWayFromTheStoredEdgeAndThenTheOther) {
    Fan open(6, {2, 1, 3, 0, 4});
    MeshIndices edges, triangles, rim;
    ASSERT_TRUE(open.mesh.GetAllEdgeAndTriangleFromVertex(open.v[0], edges, triangles));
    // Triangle 5 is missing, so the fan is open. The stored edge goes to v[3] and borders t[2] and
    // t[1], which come first. One way round, the edges to v[4] and v[5] add t[3] and t[4], and
    // v[6] ends it. The other way, v[2] adds t[0] and v[1] ends it.
    EXPECT_THAT(triangles, ElementsAre(open.t[2], open.t[1], open.t[3], open.t[4], open.t[0]));
    for (const std::int64_t edge : edges) {
        std::int64_t ends[2];
        ASSERT_TRUE(open.mesh.GetVertexFromEdge(edge, ends));
        // The sum of both ends less the centre is the rim end, whichever way round the edge is
        // stored.
        rim.push_back(ends[0] + ends[1] - open.v[0]);
    }
    EXPECT_THAT(rim, ElementsAre(open.v[3], open.v[4], open.v[5], open.v[6], open.v[2], open.v[1]));

    Fan closed(4, {0, 1, 2, 3});
    ASSERT_TRUE(closed.mesh.GetAllTriangleFromVertex(closed.v[0], triangles));
    // The start edge borders t[0] and t[3]. The walk then adds t[1] and t[2] and closes the ring
    // without listing t[3] twice.
    EXPECT_THAT(triangles, ElementsAre(closed.t[0], closed.t[3], closed.t[1], closed.t[2]));
}

TEST(MeshTopology, AHugeFanSucceedsButADamagedOneEnds) {
    std::vector<std::size_t> order(1100);
    std::iota(order.begin(), order.end(), 0);
    Fan cone(order.size(), order);
    // Created after the cone is built, so that the count below is that of the query alone.
    AssertHook hook;
    MeshIndices triangles;
    EXPECT_TRUE(cone.mesh.GetAllTriangleFromVertex(cone.v[0], triangles));
    EXPECT_EQ(triangles.size(), 1100u);
    // The query returns the complete fan and succeeds, although it raises assertions on the way.
    EXPECT_EQ(hook.TakeCalls(), 101);

    // An edge on the rim leads into the fan, but the fan never leads back to it.
    Fan fan(4, {0, 1, 2, 3});
    MeshCorners edges;
    ASSERT_TRUE(fan.mesh.GetEdgeFromTriangle(fan.t[0], edges.data()));
    // Edge 1 of triangle 0 joins v[1] and v[2], so the centre now starts from an edge it does not
    // lie on. A walk that waits to meet its start again would not end.
    fan.mesh.Inside().GetVertex(fan.v[0]).SetEdge(edges[1]);
    EXPECT_TRUE(hook.Refused(fan.mesh.GetAllTriangleFromVertex(fan.v[0], triangles)));
    // The list came in with the 1100 triangles of the cone, so a refused query clears it.
    EXPECT_THAT(triangles, IsEmpty());
    std::int32_t count = 0;
    bool bNonManifold = false;
    EXPECT_TRUE(
        hook.Refused(fan.mesh.Inside().CheckIsNonManifoldByConnectedEdge(fan.v[0], edges[1], &count, &bNonManifold)));
}

TEST(MeshTopology, NeighborsComeInEdgeOrderUpToTwoStepsAndAscendingBeyond) {
    // Building from 8 down to 0 makes indices fall as positions rise, so ascending index order
    // cannot be confused with order along the fan. Triangle 9 is left out, which makes the fan a
    // strip.
    Fan fan(10, {8, 7, 6, 5, 4, 3, 2, 1, 0});
    const MeshIndices& t = fan.t;
    const auto within = [&](std::uint32_t nSteps) {
        MeshIndices found = {99};
        EXPECT_TRUE(fan.mesh.GetNeighborTriangleN(t[4], found, nSteps));
        return found;
    };
    EXPECT_THAT(within(0), IsEmpty());
    EXPECT_THAT(within(1), ElementsAre(t[3], t[5]));
    // Each direct neighbour is followed by the one behind it: t[3] then t[2], t[5] then t[6]. With
    // three steps the result is sorted by index instead, and t[7] has the lowest.
    EXPECT_THAT(within(2), ElementsAre(t[3], t[2], t[5], t[6]));
    EXPECT_THAT(within(3), ElementsAre(t[7], t[6], t[5], t[3], t[2], t[1]));
    // Nine triangles less the start leave eight. The largest step count neither overflows nor
    // keeps the search going once nothing new turns up.
    EXPECT_EQ(within(0xFFFFFFFF).size(), 8u);
}

TEST(MeshTopology, QueriesRefuseWhatIsNotLive) {
    Fan fan(4, {0, 1});
    const TestMesh& mesh = fan.mesh;
    AssertHook hook;
    for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{500}, tg::JoinIndex(2, 1)}) {
        EXPECT_FALSE(mesh.IsValidVertex(bad) || mesh.IsValidEdge(bad) || mesh.IsValidTriangle(bad));
        EXPECT_EQ((++mesh.GetVertexItFromIndex(bad)).GetIndex(), -1);
        // Asking whether an index is valid, or stepping an iterator made from a dead one, raises
        // no assertion.
        EXPECT_EQ(hook.TakeCalls(), 0);

        MeshCorners out = {7, 7, 7};
        MeshIndices list = {7};
        float points[9];
        EXPECT_TRUE(hook.Refused(mesh.GetEdgeFromTriangle(bad, out.data())));
        EXPECT_THAT(out, testing::Each(tg::kInvalid));
        EXPECT_TRUE(hook.Refused(mesh.GetVertexFromTriangle(bad, out.data())));
        // This failure writes 0, whereas the edge query writes kInvalid. Since 0 is also the index
        // of a real vertex, the caller has to look at the returned value.
        EXPECT_THAT(out, testing::Each(0));
        EXPECT_TRUE(hook.Refused(mesh.GetAllEdgeFromVertex(bad, list)));
        EXPECT_THAT(list, IsEmpty());
        EXPECT_TRUE(hook.Refused(mesh.GetAllTriangleFromEdge(bad, list)));
        EXPECT_TRUE(hook.Refused(mesh.GetNeighborTriangleN(bad, list, 3)));
        EXPECT_TRUE(hook.Refused(mesh.GetVertexPoint(bad, points)));
        EXPECT_TRUE(hook.Refused(mesh.GetTrianglePoint(bad, points)));
        EXPECT_TRUE(hook.Refused(mesh.IsTriangleEdgeReverse(bad, 0)));
        EXPECT_TRUE(mesh.IsVertexNotUsed(bad) && mesh.IsVertexNonManifold(bad) && mesh.IsEdgeFree(bad) &&
                    mesh.IsEdgeNonManifold(bad));
        // For a dead index the four predicates all answer true, with one assertion each.
        EXPECT_EQ(hook.TakeCalls(), 4);
    }
    EXPECT_TRUE(hook.Refused(mesh.IsTriangleEdgeReverse(fan.t[0], 3)));
}

TEST(MeshIteration, APartCoversItsSectionsAndTheirExtensions) {
    EXPECT_EQ(TestMesh().GetBeginEdge().GetIndex(), 65535);

    const SectionLimit limit(10);
    TestMesh mesh;
    RandomMeshEdits edits(mesh, 7);
    edits.Apply(80);
    ASSERT_GT(mesh.Inside().GetSectionCount(), 8u);
    const auto walk = [](auto it, auto end) {
        MeshIndices indices;
        for (; it != end; ++it) indices.push_back(it.GetIndex());
        return indices;
    };
    for (const OzmTgMultiSectionPart part : {OzmTgMultiSectionPart(3, 4), {1, 2}, {3, 2}, {0, 1}, {2, 1}, {3, 1}}) {
        std::vector<std::uint64_t> sections;
        for (auto s = part.GetFirstSection(); s <= part.GetLastSection(); ++s)
            mesh.Section(s).GetAllChildSection(sections);
        // Builds the expected order: sections as GetAllChildSection lists them, and within each
        // the oracle's entries that lie in it. An extension's records thus follow its place in
        // that list and not their index.
        const auto inOrder = [&](const auto& primitives) {
            MeshIndices indices;
            for (const std::uint64_t s : sections) {
                for (const auto& entry : primitives) {
                    if (mesh.Inside().SectionOf(entry.first) == s) indices.push_back(entry.first);
                }
            }
            return indices;
        };
        const MeshIndices vertices = inOrder(edits.oracle.points);
        const MeshIndices triangles = inOrder(edits.oracle.triangles);
        EXPECT_EQ(walk(mesh.GetBeginVertexForInternalUse(part), mesh.GetEndVertexForInternalUse(part)), vertices);
        EXPECT_EQ(walk(mesh.GetBeginTriangleForInternalUse(part), mesh.GetEndTriangleForInternalUse(part)), triangles);
        EXPECT_EQ(mesh.GetValidVertexCountForInternalUse(part), std::ssize(vertices));
        EXPECT_EQ(mesh.GetValidTriangleCountForInternalUse(part), std::ssize(triangles));
        // Edges are not compared with the oracle here, only the count with the walk over the same
        // part.
        EXPECT_EQ(mesh.GetValidEdgeCountForInternalUse(part),
                  std::ssize(walk(mesh.GetBeginEdgeForInternalUse(part), mesh.GetEndEdgeForInternalUse(part))));
    }

    // An end that the mesh has outgrown lies beyond its section's records, and moves on to the new end.
    auto oldEnd = mesh.GetEndVertex();
    EXPECT_EQ(++mesh.GetEndVertex(), oldEnd);
    edits.Apply(40);
    ASSERT_NE(oldEnd, mesh.GetEndVertex());
    // The extra one allows for the old end itself, which the walk may report once before it moves
    // on to live vertices.
    EXPECT_LE(walk(oldEnd, mesh.GetEndVertex()).size(), edits.oracle.points.size() + 1);
}

}  // namespace
}  // namespace ozn::test
