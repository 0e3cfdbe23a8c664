/*
 * Checks sets and maps of mesh vertices and triangles against plain containers and against edits
 * of the mesh they are bound to. Random insertions, erasures and clears run on nine of each over a
 * single mesh, with a std::map as the model for each pair. Shorter tests cover membership when
 * records are added, duplicated or reused, and the refusal of bad arguments.
 */
#include <cstring>
#include <deque>

#include "ozn/model/mesh/facade/OzmMultiTrianglePrimitiveSet.h"
#include "ozn/utility/error/OzuException.h"
#include "support/AssertHook.h"
#include "support/SampleMesh.h"

namespace ozn::test {
namespace {

MeshIndices Members(const OzmMultiTrianglePrimitiveCollection& collection) {
    MeshIndices members;
    for (auto i = collection.get_begin_index(); i != collection.get_end_index(); i = collection.get_next_index(i)) {
        members.push_back(i);
    }
    EXPECT_EQ(members.size(), collection.size());
    return members;
}

TEST(MeshSets, NineSetsAndMapsAgreeWithPlainContainers) {
    AssertHook hook;
    SampleMesh torus = SampleMesh::Torus(10, 6);
    TestMesh mesh;
    torus.Build(mesh, 8);
    std::deque<OzmMultiTriangleTriangleSet> sets;
    std::deque<OzmMultiTriangleTriangleMap> maps;
    std::map<std::int64_t, std::uint64_t> models[9];
    // Sets and maps are created in turn, yet each kind gets seven native ones, so the two are
    // counted apart.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sets.emplace_back(&mesh).native(), i < 7);
        EXPECT_EQ(maps.emplace_back(&mesh, 8).native(), i < 7);
    }

    std::mt19937 random(1);
    for (std::uint64_t step = 0; step < 3000; ++step) {
        const std::size_t i = random() % 9;
        const std::int64_t triangle = torus.triangleMap[random() % torus.triangleMap.size()];
        const auto choice = random() % 40;
        // Of 40 choices, 1 clears, 1 reverses, 13 erase and 25 insert, so the collections tend to
        // fill between clears. A clear takes i and 8 - i together, which pairs 0 and 1 with 8 and
        // 7, the two that began as non-native.
        if (choice == 0) {
            // Both give their slots back, which the next to be used may take.
            for (const std::size_t j : {i, 8 - i}) {
                sets[j].clear();
                maps[j].clear();
                models[j].clear();
            }
        } else if (choice == 1) {
            ASSERT_TRUE(mesh.ReverseTriangle(triangle));
        } else if (choice < 15) {
            sets[i].erase(triangle);
            maps[i].erase(triangle);
            models[i].erase(triangle);
        } else {
            // Inserting a member again returns false but must still overwrite the map's value,
            // which the memcmp below compares with the latest step.
            const bool bNew = models[i].insert_or_assign(triangle, step).second;
            ASSERT_EQ(sets[i].insert(triangle), bNew);
            ASSERT_EQ(maps[i].insert(triangle, &step), bNew);
        }
        if (choice == 0) continue;
        ASSERT_EQ(sets[i].find(triangle), models[i].contains(triangle) ? triangle : -1);
        MeshIndices expected;
        for (const auto& [member, value] : models[i]) {
            expected.push_back(member);
            ASSERT_EQ(std::memcmp(maps[i].get_data(member), &value, 8), 0);
        }
        // The model is ordered by index, so this also demands that iteration runs in ascending
        // index order.
        ASSERT_EQ(Members(sets[i]), expected);
        ASSERT_EQ(Members(maps[i]), expected);
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(MeshSets, MembershipStaysWithItsRecord) {
    TestMesh mesh, copy;
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}});
    OzmMultiTriangleVertexSet set(&mesh);
    OzmMultiTriangleVertexMap map(&mesh, 1);
    ASSERT_TRUE(set.insert(v[2]) && map.insert(v[2], "x"));
    const std::int64_t triangle = mesh.Triangle({v[0], v[1], v[2]});
    // The triangle has given v[2] a second record; membership must stay with the first one alone.
    ASSERT_EQ(mesh.Ring(v[2]).size(), 2u);
    EXPECT_EQ(Members(set), MeshIndices{v[2]});
    EXPECT_EQ(Members(map), MeshIndices{v[2]});

    // Duplicating is turned down while the set and the map have members, so both are cleared
    // before the next try.
    EXPECT_FALSE(mesh.Duplicate_OzmTgMultiTriangle(copy));
    map.clear();
    set.clear();
    ASSERT_TRUE(mesh.Duplicate_OzmTgMultiTriangle(copy));
    EXPECT_EQ(OzmMultiTriangleVertexSet(&copy).find(v[2]), -1);

    const std::int64_t instance = mesh.Ring(v[2])[1];
    ASSERT_TRUE(set.insert(instance));
    EXPECT_EQ(Members(set), MeshIndices{instance});
    ASSERT_TRUE(mesh.RemoveTriangle(triangle));
    MeshIndices added;
    for (int i = 0; i < 3; ++i) added.push_back(mesh.Vertex({0, 0, 0}));
    // One of the three new vertices takes over the index freed by removing the triangle, and it
    // must not inherit the old record's membership.
    ASSERT_EQ(std::ranges::count(added, instance), 1);
    EXPECT_EQ(set.get_begin_index(), -1);
}

TEST(MeshSets, RefusesBadArguments) {
    AssertHook hook;
    TestMesh mesh;
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {1, 0, 0}});
    EXPECT_THROW(OzmMultiTriangleEdgeSet(nullptr), OzuRuntimeError);
    std::deque<OzmMultiTriangleVertexSet> sets;
    for (int i = 0; i < 8; ++i) sets.emplace_back(&mesh);
    OzmMultiTriangleVertexMap map(&mesh, 1);
    for (const std::int64_t bad : {std::int64_t{-1}, v[0] + 1, tg::JoinIndex(2, 1)}) {
        EXPECT_TRUE(hook.Refused(sets[0].insert(bad)));
        EXPECT_TRUE(hook.Refused(map.insert(bad, "x")));
        EXPECT_TRUE(hook.Refused(sets[0].find(bad) != -1));
    }
    EXPECT_TRUE(hook.Refused(map.insert(v[0], nullptr)));
    // The refused insertions must leave nothing behind.
    EXPECT_TRUE(sets[0].empty() && map.empty());
    // v[0] is a vertex of the mesh but not a member of this set, so asking for its successor is
    // refused.
    EXPECT_TRUE(hook.Refused(sets[7].get_next_index(v[0]) != -1));
}

}  // namespace
}  // namespace ozn::test
