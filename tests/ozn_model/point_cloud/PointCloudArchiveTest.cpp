/*
 * Stores point clouds as raw bytes and reads them back, both from real clouds and from records
 * assembled field by field. The expected bytes pin the layout, and the hand-made record, which
 * loads as a valid cloud, is then damaged in chosen or random places. A load must either throw or
 * leave a cloud that can still be edited and searched. The same cloud object is often loaded
 * again, so a load also has to replace whatever state was there before.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/ArchiveBytes.h"
#include "support/AssertHook.h"
#include "support/TestCloud.h"

namespace ozn::test {
namespace {

ByteVector Save(const OzmPointCloud& cloud, bool compress = false) {
    return StoreBare([&](OzmArchive& ar) { ar << cloud; }, compress);
}

void Load(OzmPointCloud& cloud, const ByteVector& bytes, bool compress = false) {
    LoadBare(
        bytes, [&](OzmArchive& ar) { ar >> cloud; }, compress);
}

/// A root over the cube of edge 4 about the origin, with one coloured point in the centre of each leaf.
struct HandMadeCloud {
    struct Node {
        bool hasStore = true;
        std::int64_t points = 1, colorBytes = 4, lastLevelEnd = 1, parent = 0, firstChild = -1;
        int dataType = 1, dataSize = 4;
        bool useColor = true;
    };

    // Node 0 is the root without a store of its own, and its eight children start at node 1. The
    // other nodes keep the defaults: parent 0, no children and one point.
    HandMadeCloud() { nodes[0] = {.hasStore = false, .parent = -1, .firstChild = 1}; }

    ByteVector Get() const {
        Bytes out;
        out.I64(nodeCount);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node& node = nodes[i];
            // The shift binds before the &, so bits 4, 2 and 1 of i - 1 choose the side in x, y
            // and z. Node 4 gives 3, binary 011, and so the centre (-1, 1, 1).
            const auto center = [i](int axis) { return i == 0 ? 0.0f : (i - 1) & 4 >> axis ? 1.0f : -1.0f; };
            out.I32(node.hasStore);
            if (node.hasStore) {
                // The first three floats are the lower corner and the next three the upper, one
                // unit from the centre each way.
                for (int k = 0; k < 6; ++k) out.F32(center(k % 3) + (k < 3 ? -1.0f : 1.0f));
                // The second count is in floats, not points: one point makes three.
                out.I64(node.points).I64(3).F32(center(0)).F32(center(1)).F32(center(2));
                out.I64(0).I64(node.colorBytes).Raw(std::string(node.colorBytes, 'c'));
                for (int level = 0; level < 7; ++level) out.F32(1).I32(level == 6 ? node.lastLevelEnd : 1);
                out.I64(1).I64(1).I32(node.dataType).I32(node.dataSize).I64(0).I64(0);
                out.I32(0).I32(node.useColor);
            }
            // Half the edge comes before the radius. The radii 4 and 2 are rounded up from 2 *
            // sqrt(3) = 3.46 and sqrt(3) = 1.73, so the spheres still enclose their cubes.
            out.F32(center(0)).F32(center(1)).F32(center(2)).F32(i == 0 ? 2 : 1).F32(i == 0 ? 4 : 2);
            out.I64(node.parent).I64(node.firstChild).I32(0).I64(0).I64(0).I64(0);
            for (int level = 0; level < 7; ++level) out.F32(0).I32(0);
        }
        return out.I32(0).I32(useColor).I64(1).String("a").I32(key).I32(selfIntersect).Get();
    }

    std::vector<Node> nodes{9};
    std::int64_t nodeCount = 9;
    bool useColor = true;
    int key = 0;
    bool selfIntersect = false;
};

TEST(PointCloudArchive, WritesASmallCloudByteForByte) {
    EXPECT_EQ(Save(OzmPointCloud()), Bytes().I64(0).I32(0).I32(0).I64(0).I32(0).Get());

    const auto cloud = MakeCloud(ListReader({{2, 0, 0}, {0, 0, 0}}, true, true));
    std::uint32_t key;
    ASSERT_TRUE(cloud->AttachData("gone", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key));
    ASSERT_TRUE(cloud->AttachData("kept", OZM_ADDITIONAL_DATA_TYPE_TINY, &key) && cloud->SetTinyData(1, key, 2));
    // Detaching key 0 leaves its slot in place, so "kept" stays at key 1 and the record lists an
    // empty name before it.
    ASSERT_TRUE(cloud->DetachData(0));
    // None of this is stored.
    ASSERT_TRUE(cloud->AttachWorkData("work", 4, &key) && cloud->SetFlag(0, 1, true) && cloud->RemovePoint(1));

    for (const bool compress : {false, true}) {
        Bytes expected(compress);
        expected.I64(1).I32(1).F32(0).F32(-1).F32(-1).F32(2).F32(1).F32(1).I64(2);
        // The store holds the points in another order than the reader gave them: (0, 0, 0), which
        // was point 1, comes first. Its normal and its colour bytes 1, 0, 0, 0 therefore lead as
        // well.
        expected.I64(6).F32(0).F32(0).F32(0).F32(2).F32(0).F32(0);
        expected.I64(6).F32(NormalOf(1)[0]).F32(NormalOf(1)[1]).F32(0).F32(1).F32(0).F32(0);
        expected.I64(8).Raw({1, 0, 0, 0, 0, 0, 0, 0});
        // Each level has half the radius of the one before and the number of points drawn up to
        // it: one at level 0, both from level 1 on.
        for (int level = 0; level < 7; ++level) expected.F32(std::ldexp(std::sqrt(3.0f), -level)).I32(level ? 2 : 1);
        expected.I64(2).I64(2).I32(3).I32(-1).I64(0).I64(0).I32(0).I32(0).I64(2).Raw({0, 5}).I64(0);
        expected.I32(1).I32(1);
        expected.F32(1).F32(0).F32(0).F32(1).F32(std::sqrt(3.0f)).I64(-1).I64(-1).I32(0).I64(0).I64(0).I64(0);
        for (int level = 0; level < 7; ++level) expected.F32(0).I32(0);
        expected.I32(1).I32(1).I64(2).String("").I32(-1).String("kept").I32(1).I32(0);
        EXPECT_EQ(Save(*cloud, compress), expected.Get());
    }
}

TEST(PointCloudArchive, ReplacesACloudThatWasInUse) {
    AssertHook hook;
    const auto original = MakeCloud(ListReader(CrowdedPoints(2), true, true));
    OzmPointCloud loaded;
    std::vector<std::uint64_t> found;
    std::uint32_t key;
    const CloudPoint position = PointAt(*original, original->GetPointNum() - 1);
    for (const bool compress : {false, true}) {
        const ByteVector bytes = Save(*original, compress);
        Load(loaded, bytes, compress);
        EXPECT_TRUE(loaded.IsValid() && loaded.IsSameData(*original));
        EXPECT_TRUE(Save(loaded, compress) == bytes);
        // Leaves work data and search state behind, which the next load has to replace.
        ASSERT_TRUE(loaded.AttachWorkData("work", 4, &key) && loaded.GetNeighboringPoint(position.data(), 0.0f, found));
    }
    // Only one point is left, so an answer drawn from the earlier, larger cloud would show in the
    // count.
    Load(loaded, Save(*MakeCloud(ListReader({position}))));
    ASSERT_TRUE(loaded.GetNeighboringPoint(position.data(), 0.0f, found));
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_TRUE(hook.Refused(loaded.IsSameData(*original)));
}

TEST(PointCloudArchive, SearchesEveryLeafOfACloudMarkedAsOverlapping) {
    HandMadeCloud file;
    file.selfIntersect = true;
    OzmPointCloud cloud;
    Load(cloud, file.Get());
    EXPECT_FALSE(cloud.IsValid());
    EXPECT_EQ(Save(cloud), file.Get());
    std::vector<std::uint64_t> found;
    ASSERT_TRUE(cloud.GetNeighboringPoint(CloudPoint{1, 1, 1}.data(), 2.0f, found));
    // Point 7 is the position itself. Points 6, 5 and 3 differ from it in one axis, by 2, and so
    // lie exactly on the radius, which counts as inside.
    EXPECT_EQ(found, (std::vector<std::uint64_t>{7, 6, 5, 3}));
}

TEST(PointCloudArchive, RejectsRecordsThatDoNotFitTogether) {
    // Each entry breaks one relation in a record that is otherwise sound. The child index 2^32 +
    // 1, for example, would pass for the correct 1 if it were cut to 32 bits.
    const std::function<void(HandMadeCloud&)> damages[] = {
        [](auto& c) { c.nodeCount = -1; },
        [](auto& c) { c.nodes[0].firstChild = 0; },
        [](auto& c) { c.nodes[0].firstChild = 2; },
        [](auto& c) { c.nodes[0].firstChild = (std::int64_t{1} << 32) + 1; },
        [](auto& c) { c.nodes[0].parent = 3; },
        [](auto& c) { c.nodes[3].parent = 3; },
        [](auto& c) { c.nodes[3].firstChild = 1; },
        [](auto& c) { c.nodes[3].hasStore = false; },
        [](auto& c) { c.nodes.resize(c.nodeCount = 10); },
        [](auto& c) { c.nodes[3].points = 2; },
        [](auto& c) { c.nodes[3].lastLevelEnd = 2; },
        [](auto& c) { c.nodes[3].colorBytes = 3; },
        [](auto& c) { c.nodes[3].colorBytes = 0; },
        [](auto& c) { c.nodes[3] = {.colorBytes = 0, .useColor = false}; },
        [](auto& c) { c.nodes[3] = {.dataType = 6, .dataSize = 24}; },
        [](auto& c) { c.useColor = false; },
        [](auto& c) { c.key = 1; },
        [](auto& c) { c.key = -1; },
    };
    OzmPointCloud cloud;
    for (const auto& damage : damages) {
        HandMadeCloud file;
        Load(cloud, file.Get());
        ASSERT_TRUE(cloud.IsValid());
        damage(file);
        // The number printed on failure is the entry's position in the list. After a refused load
        // the cloud is empty and does not keep the points of the sound record loaded just before.
        EXPECT_EQ(ArchiveFailureOf([&] { Load(cloud, file.Get()); }), OzmArchiveException::generic)
            << &damage - damages;
        EXPECT_EQ(cloud.GetPointNum(), 0u);
    }
}

TEST(PointCloudArchive, ADamagedRecordThrowsOrGivesACloudThatCanBeUsed) {
    OzmPointCloud cloud;
    Load(cloud, HandMadeCloud().Get());
    ASSERT_TRUE(cloud.UpdatePointCloud());
    const ByteVector sound = Save(cloud);
    // The fixed seed makes every run damage the same bytes.
    std::mt19937 random(1);
    for (int round = 0; round < 400; ++round) {
        ByteVector bytes = sound;
        if (round % 8 == 0) {
            // The remainder is always below the full size, so at least one byte is missing and the
            // load has to run out of data.
            bytes.resize(random() % bytes.size());
            EXPECT_EQ(ArchiveFailureOf([&] { Load(cloud, bytes); }), OzmArchiveException::endOfFile);
            continue;
        }
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(round % 2 ? 0xFF : random());
        // A changed byte may go unnoticed, for instance in a coordinate, and a random one may even
        // equal the old. Such clouds go on to the calls below, whose results are ignored: they may
        // fail but must not crash or lose one of the eight points.
        if (ArchiveFailureOf([&] { Load(cloud, bytes); }) != OzmArchiveException::none) continue;
        const std::uint32_t bounds[2] = {3, 3};
        const CloudPoint position = RandomPoint(random);
        std::vector<std::uint64_t> found;
        cloud.IsValid();
        cloud.GetNeighboringPoint(position.data(), bounds, found);
        cloud.MovePoint(random() % 8, position.data());
        cloud.UpdatePointCloud();
        EXPECT_EQ(PointsOf(cloud).size(), 8u);
    }
}

}  // namespace
}  // namespace ozn::test
