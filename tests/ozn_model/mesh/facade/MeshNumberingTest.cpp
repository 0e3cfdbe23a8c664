/*
 * Checks the consecutive numbers a mesh gives its vertices, edges and triangles, and the normals
 * that can be attached to vertices and triangles. A generic walker compares the lookups in both
 * directions with the iterators, and the numbering test repeats it after each step of a chain of
 * edits, a reload and a duplication, so that stale numbers show up at the step that caused them.
 * Calls that must be refused go through the assert hook, whose count is expected to be zero after
 * the others.
 */
#include "support/AssertHook.h"
#include "support/SampleMesh.h"

namespace ozn::test {
namespace {

using Lookup = bool (OzmTgMultiTriangle::*)(std::int64_t, std::int64_t*) const;

// Numbers must run from 0 in iteration order, and the two lookups must be inverses of each other.
// A failed ASSERT leaves only this helper, and the calling test goes on.
template <class It>
void ExpectNumbered(const OzmTgMultiTriangle& mesh, It it, It end, Lookup toNumber, Lookup toIndex) {
    std::int64_t number = 0, answer = -1;
    for (; it != end; ++it, ++number) {
        ASSERT_TRUE((mesh.*toNumber)(it.GetIndex(), &answer));
        ASSERT_EQ(answer, number);
        ASSERT_TRUE((mesh.*toIndex)(number, &answer));
        ASSERT_EQ(answer, it.GetIndex());
    }
    // Here number is the count, one past the last number in use: the lookup still returns true but
    // answers 0. For an empty mesh the loop is skipped and this is the only check, on number 0.
    ASSERT_TRUE((mesh.*toIndex)(number, &answer));
    EXPECT_EQ(answer, 0);
}

void ExpectAllNumbered(const OzmTgMultiTriangle& mesh) {
    using Mesh = OzmTgMultiTriangle;
    ExpectNumbered(mesh, mesh.GetBeginVertex(), mesh.GetEndVertex(), &Mesh::GetVertexSequentialIndex,
                   &Mesh::GetVertexGlobalIndex);
    ExpectNumbered(mesh, mesh.GetBeginEdge(), mesh.GetEndEdge(), &Mesh::GetEdgeSequentialIndex,
                   &Mesh::GetEdgeGlobalIndex);
    ExpectNumbered(mesh, mesh.GetBeginTriangle(), mesh.GetEndTriangle(), &Mesh::GetTriangleSequentialIndex,
                   &Mesh::GetTriangleGlobalIndex);
}

TEST(MeshNumbering, FollowsIterationOrderThroughEveryChange) {
    AssertHook hook;
    SampleMesh torus = SampleMesh::Torus(10, 6), smaller = SampleMesh::Torus(4, 3);
    TestMesh mesh, other;
    ExpectAllNumbered(mesh);
    torus.Build(mesh, 4);
    ExpectAllNumbered(mesh);
    const ByteVector built = mesh.Save();

    ASSERT_TRUE(mesh.ReverseTriangle(torus.triangleMap[3]));
    ExpectAllNumbered(mesh);
    ASSERT_TRUE(mesh.RemoveTriangle(torus.triangleMap[0]));
    ExpectAllNumbered(mesh);
    const SectionLimit limit(10);
    const std::int64_t first = mesh.Vertex({-4, -4, 0}), second = mesh.Vertex({-4, -3, 0});
    // The new vertices must have opened a section beyond the first four, or numbering across such
    // sections would go unchecked.
    ASSERT_GT(mesh.Inside().GetSectionCount(), 4u);
    ExpectAllNumbered(mesh);
    mesh.Triangle({second, torus.pointMap[0], torus.pointMap[30]});
    ExpectAllNumbered(mesh);
    ASSERT_TRUE(mesh.RemoveVertex(first));
    ExpectAllNumbered(mesh);
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(hook.TakeCalls(), 0);

    std::int64_t answer = 0;
    EXPECT_TRUE(hook.Refused(mesh.GetVertexSequentialIndex(first, &answer)));
    EXPECT_TRUE(hook.Refused(mesh.GetEdgeGlobalIndex(-1, &answer)));
    EXPECT_TRUE(hook.Refused(mesh.GetEdgeGlobalIndex(65536, &answer)));
    // Both calls have to return false for this to pass. They are made outside Refused, so the hook
    // count at the end covers them too.
    EXPECT_FALSE(mesh.GetEdgeGlobalIndex(0, nullptr) || mesh.GetVertexSequentialIndex(second, nullptr));

    mesh.Restore(built);
    ExpectAllNumbered(mesh);
    OzmTgSection::SetPrimitiveLimitFotTest(-1);
    smaller.Build(other);
    ASSERT_TRUE(other.Duplicate_OzmTgMultiTriangle(mesh));
    ExpectAllNumbered(mesh);
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(MeshNormals, LiveFromAttachingToDetachingOrALoad) {
    AssertHook hook;
    SampleMesh torus = SampleMesh::Torus(4, 3);
    TestMesh mesh;
    torus.Build(mesh);
    const MeshPoint up = {0, 0, 1};
    MeshPoint read = {};
    const auto vertex = mesh.GetBeginVertex();
    const auto triangle = mesh.GetBeginTriangle();
    EXPECT_FALSE(mesh.SetVertexNormal(vertex, up.data()) || mesh.DetachVertexNormalData());

    ASSERT_TRUE(mesh.AttachVertexNormalData(false) && mesh.AttachTriangleNormalData(true));
    EXPECT_FALSE(mesh.GetVertexNormal(vertex, read.data()));
    EXPECT_TRUE(mesh.SetVertexNormal(vertex, up.data()) && mesh.SetTriangleNormal(triangle, up.data()));
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_TRUE(hook.Refused(mesh.AttachVertexNormalData(true)));
    EXPECT_TRUE(mesh.GetVertexNormal(vertex.GetIndex(), read.data()));
    EXPECT_EQ(read, up);
    EXPECT_TRUE(mesh.InvalidateVertexNormal(vertex));
    EXPECT_FALSE(mesh.GetVertexNormal(vertex, read.data()) || mesh.InvalidateVertexNormal(tg::JoinIndex(2, 1)));
    EXPECT_TRUE(mesh.GetTriangleNormal(triangle, read.data()));
    // Detaching discards the values, so attaching again starts with no normal set, although this
    // triangle had one just before.
    EXPECT_TRUE(mesh.DetachTriangleNormalData() && mesh.AttachTriangleNormalData(true));
    EXPECT_FALSE(mesh.GetTriangleNormal(triangle, read.data()));

    // The sequential indices now take the key that the normals had.
    mesh.Restore(mesh.Save());
    std::int64_t number = 0;
    ASSERT_TRUE(mesh.GetVertexSequentialIndex(vertex.GetIndex(), &number));
    EXPECT_FALSE(mesh.GetVertexNormal(vertex, read.data()));
    // Attaching twice was refused above, so success here shows that the reload removed the earlier
    // attachment.
    EXPECT_TRUE(mesh.AttachVertexNormalData(true));
    EXPECT_EQ(hook.TakeCalls(), 0);
}

}  // namespace
}  // namespace ozn::test
