/*
 * Values attached to mesh vertices, edges and triangles are written here and read back after the
 * mesh has changed. One test edits a mesh at random and compares it with an oracle, while the
 * others start from a fixture with a single triangle and check one rule each. Two families of
 * calls run side by side: typed data, whose key has a declared type, and work data, whose key has
 * a size in bytes. Keys of both families also take a tiny value, which reads as -1 while unset.
 */
#include <gmock/gmock.h>

#include "support/AssertHook.h"
#include "support/MeshOracle.h"

namespace ozn::test {
namespace {

TEST(MeshData, ValuesFollowVerticesThroughInstancesNewSectionsAndReusedSlots) {
    // Sections this small make 150 edits spill over more than four of them, which the end of the
    // test confirms.
    const SectionLimit limit(20);
    TestMesh mesh;
    std::uint32_t gap = 0, key = 0, workKey = 0;
    // Attached before the build, with a free key below.
    ASSERT_TRUE(mesh.AttachVertexData("gap", OZM_ADDITIONAL_DATA_TYPE_DOUBLE, &gap));
    // "gap" takes key 0 and "id" key 1, so detaching "gap" leaves the key in use above a free one
    // while the mesh grows.
    ASSERT_TRUE(mesh.AttachVertexData("id", OZM_ADDITIONAL_DATA_TYPE_INT32, &key));
    ASSERT_TRUE(mesh.DetachVertexData(gap));
    // Twelve bytes hold three 32-bit values. The loop checks the last of them, so a copy cut short
    // would show.
    ASSERT_TRUE(mesh.AttachWorkVertexData("scratch", 12, &workKey));
    RandomMeshEdits edits(mesh, 3);

    std::map<std::int64_t, std::int32_t> ids;
    for (std::int32_t step = 0; step < 150; ++step) {
        edits.Apply(1);
        // Forgetting a vertex that has gone means that a later vertex with the same index must
        // read as unset until it is written again.
        std::erase_if(ids, [&](const auto& entry) { return !edits.oracle.points.contains(entry.first); });
        for (const auto& [vertex, point] : edits.oracle.points) {
            const MeshIndices ring = mesh.Ring(vertex);
            const bool bKnown = ids.contains(vertex);
            // Typed and work values are written through the last record of the ring, yet each
            // record of the ring must give them back.
            for (const std::int64_t member : ring) {
                std::int32_t id = -1, work[3] = {-1, -1, -1};
                ASSERT_EQ(mesh.GetVertexData(member, key, &id), bKnown) << "record " << member;
                ASSERT_EQ(mesh.GetWorkVertexData(member, workKey, work), bKnown);
                // The tiny value shares the key but not the bytes of the typed one. At step 130
                // the integer is 130 and the tiny value 130 % 128 = 2, so a tiny write into the
                // integer's storage would change the id.
                ASSERT_TRUE(!bKnown ||
                            (id == ids[vertex] && work[2] == id && mesh.GetTinyVertexData(member, key) == id % 128));
            }
            // A new vertex is written at once, a known one only when the sum divides by 7: vertex
            // 3 at steps 4, 11, 18. In between, its old value has to survive the edits.
            if (bKnown && (vertex + step) % 7 != 0) continue;
            const std::int32_t values[3] = {step, step, step};
            ASSERT_TRUE(mesh.SetVertexData(ring.back(), key, values) &&
                        mesh.SetWorkVertexData(ring.back(), workKey, values) &&
                        mesh.SetTinyVertexData(vertex, key, static_cast<char>(step % 128)));
            ids[vertex] = step;
        }
    }
    EXPECT_GT(mesh.Inside().GetSectionCount(), 4u);
    EXPECT_TRUE(mesh.IsValid());
}

class MeshDataOnATriangle : public testing::Test {
protected:
    TestMesh mesh;
    MeshIndices v = mesh.Seed({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}});
    std::int64_t triangle = mesh.Triangle({v[0], v[1], v[2]});
    AssertHook hook;
    // 99 is a key that no attach here hands out, so a key left unwritten stands out.
    std::uint32_t key = 99, other = 99;
};

TEST_F(MeshDataOnATriangle, NamesMapToTheLowestFreeKey) {
    ASSERT_TRUE(mesh.AttachEdgeData("a", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key));
    ASSERT_TRUE(mesh.AttachEdgeData("b", OZM_ADDITIONAL_DATA_TYPE_INT64, &other));
    // The name is taken, so the attach is refused, but it still reports the key the name already
    // has: "other" goes from 1, the key of "b", to 0, the key of "a".
    EXPECT_TRUE(hook.Refused(mesh.AttachEdgeData("a", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &other)));
    EXPECT_EQ(other, 0u);
    // Names belong to one kind of primitive, so the "a" of the edges is unknown among the
    // vertices.
    EXPECT_FALSE(mesh.GetVertexDataKey("a", &other));
    EXPECT_TRUE(hook.Refused(mesh.AttachEdgeData("untyped", OZM_ADDITIONAL_DATA_TYPE_NONE, &other)));
    EXPECT_FALSE(mesh.GetEdgeDataKey("untyped", &other));

    ASSERT_TRUE(mesh.DetachEdgeData(key));
    EXPECT_TRUE(hook.Refused(mesh.DetachEdgeData(key)));
    OzmAdditionalDataType eType{};
    // Key 0 is free again and lies below the key of "b", so "c" gets it, with its own type in
    // place of the earlier float.
    ASSERT_TRUE(mesh.AttachEdgeData("c", OZM_ADDITIONAL_DATA_TYPE_DOUBLE, &key) && mesh.GetEdgeDataType(0, &eType));
    EXPECT_EQ(eType, OZM_ADDITIONAL_DATA_TYPE_DOUBLE);
    EXPECT_TRUE(mesh.IsValid());
}

TEST_F(MeshDataOnATriangle, ADetachedWorkKeyIsKeptForTheNextOfItsSize) {
    const double value = 1;
    ASSERT_TRUE(mesh.AttachWorkTriangleData("a", 8, &key) && mesh.SetWorkTriangleData(triangle, key, &value));
    ASSERT_TRUE(mesh.DetachWorkTriangleData(key));
    // With caching on, a detached work key stays attached under a name made from its size. "b"
    // needs 4 bytes and cannot use it, whereas "c" needs 8 and gets it back, with the value of "a"
    // unset.
    EXPECT_TRUE(mesh.GetWorkTriangleDataKey("OZM_TG_WORK_DATA_CACHE_SIZE_8", &other));
    ASSERT_TRUE(mesh.AttachWorkTriangleData("b", 4, &other));
    EXPECT_NE(other, key);
    ASSERT_TRUE(mesh.AttachWorkTriangleData("c", 8, &other));
    EXPECT_EQ(other, key);
    EXPECT_EQ(mesh.GetWorkTriangleData(triangle, key), nullptr);

    EXPECT_TRUE(mesh.Inside().SetKeepWorkDataAsCache(false));
    ASSERT_TRUE(mesh.DetachWorkTriangleData(key));
    // Starts at 5 to show that the refused query writes 0.
    std::uint32_t nSize = 5;
    EXPECT_TRUE(hook.Refused(mesh.GetWorkTriangleDataSize(key, &nSize)));
    EXPECT_EQ(nSize, 0u);
}

TEST_F(MeshDataOnATriangle, ReversalAndRemovalUnsetValues) {
    std::uint32_t edgeKey = 0;
    // The work key has a size of 0 and still takes tiny values.
    ASSERT_TRUE(mesh.AttachTriangleData("a", OZM_ADDITIONAL_DATA_TYPE_TINY, &key) &&
                mesh.AttachWorkTriangleData("b", 0, &other) &&
                mesh.AttachEdgeData("c", OZM_ADDITIONAL_DATA_TYPE_TINY, &edgeKey));
    const auto set = [&] {
        return mesh.SetTinyTriangleData(triangle, key, 3) && mesh.SetWorkTinyTriangleData(triangle, other, 4);
    };
    const auto get = [&] {
        return std::array<int, 3>{mesh.GetTinyTriangleData(triangle, key),
                                  mesh.GetWorkTinyTriangleData(triangle, other), mesh.GetTinyEdgeData(0, edgeKey)};
    };
    ASSERT_TRUE(set() && mesh.SetTinyEdgeData(0, edgeKey, 5));
    EXPECT_THAT(get(), testing::ElementsAre(3, 4, 5));
    ASSERT_TRUE(mesh.ReverseTriangle(triangle));
    // Reversal unsets what the triangle holds and leaves the value on its edge alone.
    EXPECT_THAT(get(), testing::ElementsAre(-1, -1, 5));
    // The values must be set again first, because after the reversal they already read as -1 and
    // the removal would prove nothing.
    ASSERT_TRUE(set() && mesh.RemoveTriangle(triangle));
    EXPECT_THAT(get(), testing::ElementsAre(-1, -1, -1));
}

TEST_F(MeshDataOnATriangle, AnUnsetValueIsNoErrorInEitherFormOfRead) {
    ASSERT_TRUE(mesh.AttachVertexData("a", OZM_ADDITIONAL_DATA_TYPE_INT32, &key) &&
                mesh.AttachWorkVertexData("b", 4, &other));
    std::int32_t value = 7;
    EXPECT_EQ(mesh.GetVertexData(v[0], key), nullptr);
    EXPECT_FALSE(mesh.GetVertexData(v[0], key, &value));
    EXPECT_EQ(mesh.GetWorkVertexData(v[0], other), nullptr);
    EXPECT_FALSE(mesh.GetWorkVertexData(v[0], other, &value));
    // Reading an unset value is an ordinary answer: null from one form, false from the other, no
    // assertion, and an output left at 7. A null output or an unattached key is refused instead,
    // even when a value is stored.
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_EQ(value, 7);

    const std::int32_t stored = 5;
    ASSERT_TRUE(mesh.SetVertexData(v[0], key, &stored) && mesh.SetWorkVertexData(v[0], other, &stored));
    EXPECT_TRUE(mesh.GetVertexData(v[0], key, &value) && value == 5);
    EXPECT_TRUE(hook.Refused(mesh.GetVertexData(v[0], key, nullptr)));
    EXPECT_TRUE(hook.Refused(mesh.GetWorkVertexData(v[0], other, nullptr)));
    EXPECT_TRUE(hook.Refused(mesh.GetVertexData(v[0], key + 1, &value)));
    EXPECT_TRUE(hook.Refused(mesh.GetWorkVertexData(v[0], other + 1, &value)));
}

TEST_F(MeshDataOnATriangle, WritesNeedARecordAndALiveVertex) {
    ASSERT_TRUE(mesh.AttachVertexData("a", OZM_ADDITIONAL_DATA_TYPE_TINY, &key) &&
                mesh.AttachWorkEdgeData("b", 0, &other));
    ASSERT_TRUE(mesh.RemoveTriangle(triangle));
    // Besides a negative and a far too large index, the list has v[2], which died with its only
    // triangle, so a record that once existed is refused as well. The same numbers serve as edge
    // indices, since no edge is left either.
    for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{500}, v[2], tg::JoinIndex(2, 1)}) {
        EXPECT_TRUE(hook.Refused(mesh.SetTinyVertexData(bad, key, 1)));
        EXPECT_TRUE(hook.Refused(mesh.InvalidateVertexData(bad, key)));
        EXPECT_TRUE(hook.Refused(mesh.SetWorkTinyEdgeData(bad, other, 1)));
        EXPECT_EQ(mesh.GetTinyVertexData(bad, key), -1);
    }
}

}  // namespace
}  // namespace ozn::test
