/*
 * Checks the creator that collects points and triangles and then builds a mesh split into
 * sections. Input goes in either by adding one element after another or by setting a size first
 * and filling it by index, and the two ways cannot be mixed in one creator. Create then turns the
 * input into a mesh and can return maps from input positions to mesh ids, with -1 for a triangle
 * that was not built. The tests compare meshes by their saved bytes, and use AssertHook to tell
 * refused calls from clean runs.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <memory>

#include "support/AssertHook.h"
#include "support/SampleMesh.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using Creator = OzmTgMultiTriangleCreator;

// The corners lie on one line, yet the triangle builds: what gets a triangle refused below is a
// repeated corner, not a lack of area.
SampleMesh OneTriangle() { return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}, {}, {}}; }

Creator::Items::value_type Item(unsigned char flag, std::int32_t value) {
    // Byte 0 holds the flags and bytes 1 to 4 the value. The name plays no part, since items are
    // matched to the declared data by position.
    std::vector<unsigned char> bytes(5, flag);
    std::memcpy(&bytes[1], &value, 4);
    return {"ignored", bytes};
}

TEST(MeshCreator, BuildsAClosedSurfaceAcrossSections) {
    AssertHook hook;
    SampleMesh torus = SampleMesh::Torus(30, 20);
    TestMesh mesh;
    torus.Build(mesh, 8);
    EXPECT_EQ(mesh.Inside().GetSectionCount(), 8u);
    EXPECT_FALSE(mesh.IsGlobalIndexWithinInt32());
    // A torus has Euler number 0: 600 vertices - 1800 edges + 1200 triangles. Split evenly over 8
    // sections, the vertices come to 75 in each.
    EXPECT_EQ(mesh.GetValidVertexCount() - mesh.GetValidEdgeCount() + mesh.GetValidTriangleCount(), 0);
    for (std::uint64_t section = 0; section < 8; ++section) {
        EXPECT_EQ(mesh.Section(section).GetPrimitiveNum(tg::kVertex), 75);
    }
    torus.Oracle().ExpectMatches(mesh);
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(hook.TakeCalls(), 0);
}

/// Takes triangles out, doubles some and adds some at random, so that there are borders and non-manifold places.
SampleMesh DamagedTorus(std::int64_t nu, std::int64_t nv, std::size_t nStrays, bool bDegenerate) {
    SampleMesh sample = SampleMesh::Torus(nu, nv);
    std::mt19937 random(1);
    std::erase_if(sample.triangles, [&](const MeshCorners&) { return random() % 6 == 0; });
    const auto anyTriangle = [&]() -> MeshCorners& { return sample.triangles[random() % sample.triangles.size()]; };
    for (std::size_t i = 0; i < nStrays; ++i) {
        MeshCorners stray = anyTriangle();
        // Every third stray stays an exact double. The next gets a corner of some other triangle,
        // and the one after that repeats its own first corner if degenerate triangles are wanted,
        // or else also gets a foreign corner.
        if (i % 3 != 0) stray[2] = i % 3 == 1 || !bDegenerate ? anyTriangle()[0] : stray[0];
        // A foreign corner may happen to equal one of the stray's own, so without bDegenerate such
        // strays are dropped and fewer than nStrays may be added.
        if (bDegenerate || (stray[2] != stray[0] && stray[2] != stray[1])) sample.triangles.push_back(stray);
    }
    for (MeshCorners& triangle : sample.triangles) std::swap(triangle, anyTriangle());
    return sample;
}

TEST(MeshCreator, StoresTheSameBytesAsSingleInsertions) {
    AssertHook hook;
    const struct {
        SampleMesh sample;
        std::size_t nSections;
        bool bDegenerate;
    } cases[] = {
        {SampleMesh::Torus(24, 16), 4, false},
        {DamagedTorus(24, 16, 60, false), 8, false},
        {DamagedTorus(24, 16, 60, true), 4, true},
        // So many vertices in one scope that it restores some of them early.
        {DamagedTorus(80, 79, 5500, false), 4, false},
    };
    // Bound by value, because Build fills the maps in the sample and the cases are const.
    for (auto [sample, nSections, bDegenerate] : cases) {
        TestMesh built, inserted;
        built.SetEnableCreateDegenerateTriangle(bDegenerate);
        inserted.SetEnableCreateDegenerateTriangle(bDegenerate);
        sample.Build(built, nSections);
        // Any test limit, even the usual count, sends every triangle through AddTriangle.
        const SectionLimit limit(29500);
        // Kept aside, since the second Build overwrites the map in the sample.
        const MeshIndices triangleMap = sample.triangleMap;
        sample.Build(inserted, nSections);
        EXPECT_EQ(sample.triangleMap, triangleMap);
        EXPECT_TRUE(built.Save() == inserted.Save());
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(MeshCreator, BothWidthsAndBothStylesGiveTheSameMesh) {
    const SampleMesh torus = SampleMesh::Torus(12, 9);
    std::vector<ByteVector> saved;
    for (const bool bSized : {false, true}) {
        for (const std::int64_t nExpected : {-1, 108}) {
            auto pCreator = std::make_unique<Creator>(true, -1, nExpected);
            if (bSized) {
                ASSERT_TRUE(pCreator->SetSize(216, 108));
                // Fills from the back, so triangle 215 arrives before any point is set: corners
                // are checked against the size, not against points already given. Each point is
                // set twice, as i / 2 is 107 for both 215 and 214.
                for (std::size_t i = 216; i-- > 0;) {
                    const MeshCorners& t = torus.triangles[i];
                    const MeshPoint& p = torus.points[i / 2];
                    ASSERT_TRUE(pCreator->SetTriangle(i, t[0], t[1], t[2]));
                    ASSERT_TRUE(pCreator->SetPoint(i / 2, p[0], p[1], p[2]));
                }
            } else {
                torus.AddTo(*pCreator);
            }
            Creator copy;
            copy = *pCreator;
            // The copy has to build from its own data once the source is destroyed.
            pCreator.reset();
            TestMesh mesh;
            ASSERT_TRUE(copy.Create(&mesh, nullptr, nullptr));
            EXPECT_TRUE(mesh.IsGlobalIndexWithinInt32());
            saved.push_back(mesh.Save());
            EXPECT_EQ(saved.back(), saved.front());
        }
    }
}

TEST(MeshCreator, SplitsAtTheMedianOfTheLongestAxis) {
    // Ids in the second section start at 32769, those in the first at 1. For x = 0, 1, 2 the lower
    // half gets 3 / 2 = 1 point, so the ids are 1, 32769 and 32770. If two axes are equally long,
    // the lower one is taken: extents 10, 10, 1 give axis 0.
    const struct {
        std::vector<MeshPoint> points;
        std::uint32_t axis;
        MeshIndices vertices;
    } cases[] = {
        {{{5, 5, 5}}, 0, {32769}},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, {1, 32769, 32770}},
        {{{10, 0, 0}, {0, 10, 1}}, 0, {32769, 1}},
        {{{0, 3, 0}, {1, 0, 3}}, 1, {32769, 1}},
        {{{0, 0, 3}, {1, 2, 0}}, 2, {32769, 1}},
        // The first pass turns equal points round.
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0, {32769, 32770, 1, 2}},
    };
    for (const auto& [points, expectedAxis, vertices] : cases) {
        SampleMesh sample{points, {}, {}, {}};
        TestMesh mesh;
        sample.Build(mesh);
        std::uint32_t axis = 3;
        EXPECT_TRUE(mesh.Inside().GetCopmlexDivisionAxis(1, 2, &axis));
        EXPECT_EQ(axis, expectedAxis);
        EXPECT_EQ(sample.pointMap, vertices);
        EXPECT_TRUE(mesh.IsVertexNotUsed(vertices[0]));
        EXPECT_TRUE(mesh.IsValid());
    }
}

TEST(MeshCreator, SectionCountFollowsTheInputSize) {
    // The counts fit the smallest power of two above triangles / 3200 and points / 1600: 6400
    // triangles give exactly 2, so 4 sections are needed, and 65537 give about 20.5, so 32.
    for (const auto& [nTriangles, nPoints, nSections] :
         {std::array<std::uint64_t, 3>{6399, 1, 2}, {6400, 8, 4}, {0, 3199, 2}, {0, 3200, 4}, {65537, 2, 32}}) {
        Creator creator;
        TestMesh mesh;
        MeshIndices triangleMap;
        ASSERT_TRUE(creator.SetSize(nTriangles, nPoints) && creator.Create(&mesh, nullptr, &triangleMap));
        EXPECT_EQ(mesh.Inside().GetSectionCount(), nSections);
        EXPECT_EQ(triangleMap, MeshIndices(nTriangles, -1));
    }
}

TEST(MeshCreator, CopiesItemsAndKeepsEarlierKeys) {
    AssertHook hook;
    TestMesh mesh;
    std::uint32_t earlier = 0, earlierWork = 0;
    ASSERT_TRUE(mesh.AttachVertexData("earlier", OZM_ADDITIONAL_DATA_TYPE_DOUBLE, &earlier));
    ASSERT_TRUE(mesh.AttachWorkEdgeData("earlier", 0, &earlierWork));

    Creator creator;
    ASSERT_TRUE(creator.SetAdditionalData({{"number", OZM_ADDITIONAL_DATA_TYPE_INT32}, {"mark", {}}}, {},
                                          {{"never given", OZM_ADDITIONAL_DATA_TYPE_FLOAT}}, {{"scratch", 4}}));
    // Bit 0 of the flags says whether a value is present, and the bits above it are the tiny
    // value. 0x0B is set with tiny value 11 / 2 = 5, and 0x07 gives 3. 0x06 has bit 0 clear, so
    // its value 1 must not reach the mesh.
    const Creator::Items unset = {Item(0x06, 1)}, both = {Item(0x0B, 42), {"", {0x07}}}, scratch = {Item(0x03, -9)};
    ASSERT_TRUE(creator.AddPoint(0, 0, 0, nullptr, &unset) && creator.AddPoint(1, 0, 0, nullptr, &both) &&
                creator.AddPoint(2, 1, 0, nullptr));
    // This one lies in the second block.
    std::int64_t id = -1;
    while (id < 65536) ASSERT_TRUE(creator.AddTriangle(-1, -1, -1, &id));
    ASSERT_TRUE(creator.AddTriangle(0, 1, 2, &id, nullptr, &scratch));
    EXPECT_EQ(id, 65537);
    MeshIndices vertices;
    ASSERT_TRUE(creator.Create(&mesh, &vertices, nullptr));

    std::uint32_t number = 0, mark = 0, key = 0;
    ASSERT_TRUE(mesh.GetVertexDataKey("number", &number) && mesh.GetVertexDataKey("mark", &mark));
    std::int32_t value = 0;
    ASSERT_EQ(mesh.Ring(vertices[1]).size(), 2u);
    for (const std::int64_t record : mesh.Ring(vertices[1])) {
        EXPECT_TRUE(mesh.GetVertexData(record, number, &value));
        EXPECT_EQ(value, 42);
        EXPECT_EQ(mesh.GetTinyVertexData(record, number), 5);
        EXPECT_EQ(mesh.GetTinyVertexData(record, mark), 3);
    }
    EXPECT_EQ(mesh.GetVertexData(vertices[0], number), nullptr);
    EXPECT_EQ(mesh.GetVertexData(vertices[2], number), nullptr);
    const std::int64_t triangle = mesh.GetBeginTriangle().GetIndex();
    ASSERT_TRUE(mesh.GetWorkTriangleDataKey("scratch", &key) && mesh.GetWorkTriangleData(triangle, key, &value));
    EXPECT_EQ(value, -9);
    ASSERT_TRUE(mesh.GetTriangleDataKey("never given", &key));
    EXPECT_EQ(mesh.GetTriangleData(triangle, key), nullptr);

    const double half = 0.5;
    // Keys attached before Create must still work on the vertices and edges it made.
    EXPECT_TRUE(mesh.SetVertexData(vertices[2], earlier, &half));
    EXPECT_TRUE(mesh.SetWorkTinyEdgeData(mesh.GetBeginEdge().GetIndex(), earlierWork, 1));
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(MeshCreator, RefusesCallsOutOfOrderAndBadItems) {
    AssertHook hook;
    // Runs once without an expected point count and once with one, since that choice decides the
    // width of the stored ids.
    for (const std::int64_t nExpected : {-1, 3}) {
        std::int64_t id = 0;
        TestMesh mesh, another;
        Creator sized(false, -1, nExpected);
        ASSERT_TRUE(sized.SetAdditionalData({{"a", OZM_ADDITIONAL_DATA_TYPE_FLOAT}}, {}, {}, {}));
        // A second call is turned down by its result alone, without an assertion.
        EXPECT_FALSE(sized.SetAdditionalData({}, {}, {}, {}));
        EXPECT_EQ(hook.TakeCalls(), 0);
        EXPECT_TRUE(hook.Refused(sized.Create(&mesh, nullptr, nullptr)));
        EXPECT_TRUE(hook.Refused(sized.SetSize(4, 0)));
        if (nExpected > 0) {
            EXPECT_TRUE(hook.Refused(sized.SetSize(1u << 31, 1)));
        }
        ASSERT_TRUE(sized.SetSize(3, 3));
        EXPECT_TRUE(hook.Refused(sized.SetSize(3, 3)));
        EXPECT_TRUE(hook.Refused(sized.AddPoint(0, 0, 0, &id)));
        EXPECT_EQ(id, -1);
        EXPECT_TRUE(hook.Refused(sized.SetPoint(3, 0, 0, 0)));
        EXPECT_TRUE(hook.Refused(sized.SetTriangle(3, 0, 1, 2)));
        EXPECT_TRUE(hook.Refused(sized.SetTriangle(0, 0, 1, 3)));
        const Creator::Items surplus = {Item(1, 0), Item(1, 0)}, tooShort = {{"a", {1, 2}}}, one = {Item(1, 0)};
        EXPECT_TRUE(hook.Refused(sized.SetPoint(0, 0, 0, 0, &surplus)));
        EXPECT_TRUE(hook.Refused(sized.SetPoint(0, 0, 0, 0, &tooShort)));
        EXPECT_TRUE(hook.Refused(sized.SetTriangle(0, 0, 1, 2, nullptr, &one)));
        // No SetPoint has succeeded, yet this triangle still builds, because SetSize alone makes
        // points 0 to 2 exist. Triangles 0 and 2 were never set and map to -1.
        ASSERT_TRUE(sized.SetTriangle(1, 0, 1, 2));
        EXPECT_TRUE(hook.Refused(sized.Create(nullptr, nullptr, nullptr)));
        MeshIndices triangles;
        ASSERT_TRUE(sized.Create(&mesh, nullptr, &triangles));
        EXPECT_THAT(triangles, ElementsAre(-1, mesh.GetBeginTriangle().GetIndex(), -1));
        EXPECT_TRUE(hook.Refused(sized.Create(&another, nullptr, nullptr)));
        EXPECT_TRUE(hook.Refused(sized.SetPoint(0, 0, 0, 0)));
        EXPECT_TRUE(hook.Refused(sized.AddPoint(0, 0, 0, nullptr)));

        Creator growing(false, -1, nExpected);
        OneTriangle().AddTo(growing);
        EXPECT_TRUE(hook.Refused(growing.SetSize(1, 3)));
        EXPECT_TRUE(hook.Refused(growing.SetPoint(0, 0, 0, 0)));
        EXPECT_TRUE(hook.Refused(growing.SetAdditionalData({}, {}, {}, {})));
        const ByteVector before = mesh.Save();
        // A mesh that already has content is refused and left as it was, and the creator can still
        // build into an empty one.
        EXPECT_TRUE(hook.Refused(growing.Create(&mesh, nullptr, nullptr)));
        EXPECT_EQ(mesh.Save(), before);
        EXPECT_TRUE(growing.Create(&another, nullptr, nullptr));
    }
}

TEST(MeshCreator, RefusesBadInputWhenItBuilds) {
    AssertHook hook;
    // Takes the creator by value, so each check adds to a copy of its own. bMeshUntouched tells
    // whether the refusal must come before the mesh is initialized.
    const auto refuses = [&](Creator creator, const MeshCorners& corners, bool bMeshUntouched) {
        OneTriangle().AddTo(creator);
        creator.AddTriangle(corners[0], corners[1], corners[2], nullptr);
        TestMesh mesh;
        return hook.Refused(creator.Create(&mesh, nullptr, nullptr)) && mesh.IsInitialized() != bMeshUntouched;
    };
    // A corner that names no point added so far is refused by the call that passes it, and the rest still builds.
    const auto refusedAtTheCall = [&](Creator creator, const MeshCorners& corners) {
        OneTriangle().AddTo(creator);
        std::int64_t id = 7;
        const bool bRefused = hook.Refused(creator.AddTriangle(corners[0], corners[1], corners[2], &id)) && id == -1;
        TestMesh mesh;
        return bRefused && creator.Create(&mesh, nullptr, nullptr) && mesh.GetValidTriangleCount() == 1 &&
               hook.TakeCalls() == 0;
    };
    for (const Creator& creator : {Creator(), Creator(false, 2, 3)}) {
        EXPECT_TRUE(refusedAtTheCall(creator, {0, 1, 3}));
        EXPECT_TRUE(refusedAtTheCall(creator, {-1, 1, 2}));
        // Cut to 32 bits this corner would be 2, a valid point, so the check has to come before
        // any narrowing.
        EXPECT_TRUE(refusedAtTheCall(creator, {0, 1, (std::int64_t{1} << 32) + 2}));
        // A repeated corner passes AddTriangle and is refused only in Create, when the mesh is
        // already initialized.
        EXPECT_TRUE(refuses(creator, {0, 1, 1}, false));
    }
    // One triangle is expected but two are added. The next check expects two points and gets
    // three. Both are found before the mesh is touched.
    EXPECT_TRUE(refuses(Creator(false, 1, 3), {2, 1, 0}, true));
    EXPECT_TRUE(refuses(Creator(false, 209'715'199, 2), {2, 1, 0}, true));
    // Expected counts bind only while they choose 32-bit ids.
    EXPECT_FALSE(refuses(Creator(false, 209'715'200, 2), {2, 1, 0}, true));
    EXPECT_FALSE(refuses(Creator(false, 1, -1), {2, 1, 0}, true));
    // The equal names are refused by Create, after it has initialized the mesh.
    Creator sameNames;
    sameNames.SetAdditionalData({{"a", {}}, {"a", {}}}, {}, {}, {});
    EXPECT_TRUE(refuses(sameNames, {2, 1, 0}, false));
}

}  // namespace
}  // namespace ozn::test
