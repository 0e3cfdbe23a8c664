/*
 * Checks OzmDefaultPolygonSet by building small sets and comparing what its queries return with
 * hand-worked lists. Most tests start from one fixture set and take a PolygonSetContents snapshot,
 * which walks the public queries and can be compared as a whole; refused calls are compared by the
 * text that FailureOf hands back. The later tests build their own sets and follow normals as a set
 * changes from no vectors to one per corner or one per vertex. Numbers of points, vectors,
 * polygons and groups start at 1 throughout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "ozn_model/polygon/PolygonSetContents.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using Set = OzmPolygonSet;
using Loops = std::vector<Indices>;
using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::Pointwise;

// Serves as the vertex list, while the reversed array serves as the vector list. Vertex v is thus
// paired with vector 6 - v, and a mix-up of the two lists shows at every corner but the one with
// vertex 3.
constexpr std::int64_t kFive[] = {1, 2, 3, 4, 5};
constexpr std::int64_t kFiveBackwards[] = {5, 4, 3, 2, 1};

/// A quad (1), a strip (2 to 4), a fan (5 to 7) and a group.
class DefaultPolygonSet : public ::testing::Test {
protected:
    // The order matters: points and vectors come first because corners are checked against them,
    // and the group comes last because it names polygon 7, which exists only once the fan is in.
    // Three triangles of a strip or fan read 3 + 2 = 5 entries of each array.
    DefaultPolygonSet() {
        AddSamplePoints(set, 5);
        AddPolygon(set, {1, 2, 3, 4});
        set.AddTriStrip(3, kFive, kFiveBackwards);
        set.AddTriFan(3, kFive, kFiveBackwards);
        set.AddPolygonGroup({7, 1, 7});
    }

    // With one vector per corner, the vector numbers are kept apart from the vertex numbers, so
    // both can be checked.
    OzmDefaultPolygonSet set{OZM_NORM_VEC_MODE_PER_TVERTEX};
};

TEST_F(DefaultPolygonSet, StripsAndFansBecomeTrianglesAndGiveTheirSequencesBack) {
    // Every second strip triangle has its first two corners swapped to keep the winding: 1 2 3,
    // then 3 2 4 instead of 2 3 4, then 3 4 5. Fan triangles all start at vertex 1.
    const PolygonSetContents contents(set);
    EXPECT_THAT(contents.polygons, ElementsAre(Loops{{1, 2, 3, 4}}, Loops{{1, 2, 3}}, Loops{{3, 2, 4}},
                                               Loops{{3, 4, 5}}, Loops{{1, 2, 3}}, Loops{{1, 3, 4}}, Loops{{1, 4, 5}}));
    // The quad's own 1 to 4, then 6 - v for each triangle corner: strip triangle 3 2 4 gives 3 4
    // 2. The swap must therefore move a corner's vertex and vector together.
    EXPECT_EQ(contents.cornerVectors, (Indices{1, 2, 3, 4, 5, 4, 3, 3, 4, 2, 3, 2, 1, 5, 4, 3, 5, 3, 2, 5, 2, 1}));
    EXPECT_EQ(contents.strips, (Loops{{2, 3, 4}}));
    EXPECT_EQ(contents.fans, (Loops{{5, 6, 7}}));
    EXPECT_EQ(contents.groups, (Loops{{7, 1, 7}}));

    for (const auto& [query, first] : {std::pair(&Set::GetTriStrip, 2), std::pair(&Set::GetTriFan, 5)}) {
        Indices vertices(6), vectors(6);
        // The result is the full length of the sequence, 5, even when only one entry may be
        // written. The vector array may be null.
        EXPECT_EQ((set.*query)(first, 1, vertices.data(), nullptr), 5u);
        EXPECT_THAT(vertices, ElementsAre(1, 0, 0, 0, 0, 0));
        EXPECT_EQ((set.*query)(first, 6, vertices.data(), vectors.data()), 5u);
        EXPECT_THAT(vertices, ElementsAre(1, 2, 3, 4, 5, 0));
        EXPECT_THAT(vectors, ElementsAre(5, 4, 3, 2, 1, 0));
        // A strip or fan is found only by its first polygon; its second triangle yields nothing.
        EXPECT_EQ((set.*query)(first + 1, 6, vertices.data(), nullptr), 0u);
    }

    // Indexed by flags / 2, so the lowest bit must make no difference. Value 2 leaves out the
    // strip's polygons 2 to 4, value 4 the fan's 5 to 7, and 6 leaves only the quad.
    const Loops byFlags = {{1, 2, 3, 4, 5, 6, 7}, {1, 5, 6, 7}, {1, 2, 3, 4}, {1}};
    for (std::uint32_t flags = 0; flags < 8; ++flags) {
        EXPECT_EQ(ListOf(set, &Set::GetAllExclusivePolygonIndex, flags), byFlags[flags / 2]);
    }
}

TEST_F(DefaultPolygonSet, RecordsOutOfOrderAreFoundFirstComeFirst) {
    // The second argument is one past the last polygon, so (1, 3) covers 1 and 2. The record (2,
    // 3) would cover 2 alone, but a lookup by first polygon stops at the older record, which is
    // why 2 3 4 is listed twice.
    set.AssignTriStripOnlyForSerialize(1, 3);
    set.AssignTriStripOnlyForSerialize(2, 3);
    EXPECT_EQ(PolygonSetContents(set).strips, (Loops{{2, 3, 4}, {1, 2}, {2, 3, 4}}));
    std::int64_t vertices[4];
    EXPECT_EQ(set.GetTriStrip(1, 4, vertices, nullptr), 0u) << "a quad is no part of a strip";
}

TEST_F(DefaultPolygonSet, ListsCountFullyWriteNoMoreThanAskedAndRefuseNull) {
    // These additions give every list below at least two entries. The new strip is polygon 8, the
    // new fan 9, and the triangle with the hole 10.
    set.AddTriStrip(1, kFive, kFive);
    set.AddTriFan(1, kFive, kFive);
    set.AddPolygonGroup({});
    AddPolygon(set, {1, 2, 3});
    AddHole(set, {3, 4, 5});
    const auto check = [&](const std::string& refusal, auto query, auto... args) {
        const Indices full = ListOf(set, query, args...);
        // With two or more entries, a buffer limited to one shows both that the full count is
        // returned and that the -1 behind the first entry survives. A failure here leaves only the
        // lambda, so the remaining queries still run.
        ASSERT_GE(full.size(), 2u) << refusal;
        Indices part(2, -1);
        EXPECT_EQ((set.*query)(args..., 1, part.data()), full.size());
        EXPECT_THAT(part, ElementsAre(full[0], -1));
        EXPECT_EQ(FailureOf([&] { (set.*query)(args..., 1, nullptr); }), refusal + " != NULL");
    };
    for (const auto query :
         {&Set::GetAllPolygonIndex, &Set::GetAllVertexIndex, &Set::GetAllVectorIndex, &Set::GetAllPolygonGroupIndex}) {
        check("nAllocatedIndex == 0 || aiIndex", query);
    }
    check("nAllocatedIndex == 0 || aiIndex", &Set::GetAllLoopIndexInPolygon, 10);
    check("nAllocatedIndex == 0 || aiIndex", &Set::GetAllTVertexIndexInLoop, 1, 1);
    check("nAllocatedIndex == 0 || aiTriStrip", &Set::GetAllTriStripIndex);
    check("nAllocatedIndex == 0 || aiTriFan", &Set::GetAllTriFanIndex);
    check("nAllocatedIndex == 0 || aiPolygon", &Set::GetTriStripPolygon, 2);
    check("nAllocatedIndex == 0 || aiPolygon", &Set::GetTriFanPolygon, 5);
    // Polygons outside both strips and fans are 1 and 10, just enough for the check.
    check("nAllocatedIndex == 0 || aiPolygon", &Set::GetAllExclusivePolygonIndex, 6u);
    check("aiPolygon", &Set::GetAllPolygonIndexInPolygonGroup, 1);
}

TEST_F(DefaultPolygonSet, RefusalsLeaveTheSetUnchanged) {
    // Two triangles read four entries, so the bad 6 is met last, after three good ones. A set that
    // stored corners while still checking would be caught with a partial triangle.
    static constexpr std::int64_t kLastIsBad[] = {1, 2, 3, 6};
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"aiVertex != NULL", [&] { set.AddPolygon(3, nullptr, kFive); }},
        {"aiNormalVector != NULL", [&] { set.AddPolygon(3, kFive, nullptr); }},
        {"aiVertex != NULL", [&] { set.AddInnerLoopToLastPolygon(3, nullptr, kFive); }},
        {"aiNormalVector != NULL", [&] { set.AddInnerLoopToLastPolygon(3, kFive, nullptr); }},
        {"aiNormal != NULL", [&] { set.AddTriFan(1, kFive, nullptr); }},
        {"nTriangle > 0", [&] { set.AddTriStrip(0, kFive, kFive); }},
        {"IsValidVertexIndex( aiVertex[i] )",
         [&] {
             AddPolygon(set, {1, 2, 0});
         }},
        {"IsValidVertexIndex( aiVertex[i] )",
         [&] {
             AddHole(set, {1, 2, 6});
         }},
        {"IsValidVertexIndex( aiVertex[i] )", [&] { set.AddTriStrip(2, kLastIsBad, kFive); }},
        {"IsValidVectorIndex( aiNormalVector[i] )", [&] { set.AddTriFan(2, kFive, kLastIsBad); }},
        {"IsValidPolygonIndex( aiPolygon[i] )",
         [&] {
             set.AddPolygonGroup({1, 8});
         }},
        {"IsSupportedNormalVectorMode(eNormalVectorMode)", [&] { set.Initialize(OZM_NORM_VEC_MODE_UNKNOWN); }},
        {"GetNormalVectorMode() == OZM_NORM_VEC_MODE_PER_VERTEX", [&] { set.GetVertexNormalVectorIndex(1); }},
        {"GetPolygonIndexBegin() <= iTriFan", [&] { set.GetTriFanPolygon(0, 0, nullptr); }},
        {"vector", [&] { set.GetVertexCoord(6); }},
        {"vector", [&] { set.GetAllLoopIndexInPolygon(-1, 0, nullptr); }},
    };
    // Taken once and compared after each refusal, so a change left behind is reported with the
    // call that first made it.
    const PolygonSetContents before(set);
    for (const auto& [text, action] : cases) {
        EXPECT_EQ(FailureOf(action), text);
        EXPECT_EQ(PolygonSetContents(set), before) << text;
    }
    // The snapshot leaves the data type out, so it is checked on its own: the refused hole must
    // not have turned the set into one with inner loops.
    EXPECT_EQ(set.GetDataType(), OZM_POLYGON_SET_TYPE_OUTER_LOOP_ONLY);

    // Initialize also empties the set, so there is no last polygon to take a hole. The lone vertex
    // added next has no vector, and in per-vertex mode a polygon is accepted only when both counts
    // agree.
    set.Initialize(OZM_NORM_VEC_MODE_PER_VERTEX);
    EXPECT_EQ(FailureOf([&] { AddHole(set, {1}); }), "GetPolygonIndexBegin() < GetPolygonIndexEnd()");
    set.AddVertex({});
    EXPECT_EQ(FailureOf([&] { AddPolygon(set, {1}); }), "m_zCoordinates.size() == m_zVectors.size()");
    OzmDefaultPolygonSet unknown(OZM_NORM_VEC_MODE_UNKNOWN);
    EXPECT_EQ(FailureOf([&] { AddPolygon(unknown, {1}); }), "Not implemented.");
}

TEST_F(DefaultPolygonSet, DataTypeOnlyMovesTowardsTheGeneral) {
    // 22 + 1 = 23 needs five binary digits, since 15 is the largest number that fits in four.
    EXPECT_EQ(set.GetRequiredIndexSize(), 5) << "22 corners and the reserved one";
    // The hole goes into polygon 7, the fan's last triangle, so the fan is no longer listed while
    // the strip stays. The plain quad added next does not bring the data type back.
    AddHole(set, {1, 2, 3});
    AddPolygon(set, {1, 2, 3, 4});
    EXPECT_EQ(set.GetDataType(), OZM_POLYGON_SET_TYPE_WITH_INNER_LOOP);
    EXPECT_EQ(PolygonSetContents(set).strips.size(), 1u);
    EXPECT_EQ(PolygonSetContents(set).fans.size(), 0u) << "its last triangle got the hole";

    // Starting afresh is what lets the type return to the narrowest one: the emptied set holds a
    // single triangle.
    set.Initialize(OZM_NORM_VEC_MODE_NONE);
    EXPECT_EQ(set.GetRequiredIndexSize(), 1);
    AddSamplePoints(set, 3);
    AddPolygon(set, {1, 2, 3});
    EXPECT_EQ(set.GetDataType(), OZM_POLYGON_SET_TYPE_TRIANGULATED);
    EXPECT_EQ(FailureOf([&] { set.GetTVertexNormalVectorIndex(1, 1, 1); }), "Invalid normal vector mode.");
}

TEST_F(DefaultPolygonSet, CopiesHaveTheTrianglesButNoStripsOrFans) {
    PolygonSetContents expected(set);
    expected.strips = expected.fans = {};
    EXPECT_EQ(PolygonSetContents(*std::unique_ptr<Set>(set.CreateClone())), expected);

    // The target begins with another mode and a strip of its own, so the assignment has to replace
    // the mode and drop the old strip as well as bring in the new polygons.
    OzmDefaultPolygonSet target;
    AddSamplePoints(target, 5);
    target.AddTriStrip(3, kFive, nullptr);
    target = set;
    EXPECT_EQ(PolygonSetContents(target), expected);
    EXPECT_EQ(target.GetDataType(), OZM_POLYGON_SET_TYPE_OUTER_LOOP_ONLY);
}

TEST_F(DefaultPolygonSet, TransformMovesPointsAndLeavesNormalsUnnormalised) {
    set.Transform(1e-12, kTurnScaleMove);
    // Point 3 is (3, 9, 0): x = -2 * 9 + 10 = -8, y = 2 * 3 + 20 = 26, z = 30. Vector 3, (0, 0,
    // 3), is doubled but not moved.
    EXPECT_EQ(ToXyz(set.GetVertexCoord(3)), (Xyz{-8, 26, 30}));
    EXPECT_EQ(ToXyz(set.GetVector(3)), (Xyz{0, 0, 6}));
}

TEST(PolygonNormals, CubeGetsFacetNormalsThenDiagonals) {
    OzmDefaultPolygonSet cube;
    // Vertex i + 1 takes the signs of x, y and z from bits 0, 1 and 2 of i. Each face below is
    // wound so that its normal points outwards, in the order -x, +x, -y, +y, -z, +z.
    for (int i = 0; i < 8; ++i) cube.AddVertex({i & 1 ? 1. : -1., i & 2 ? 1. : -1., i & 4 ? 1. : -1.});
    for (const Indices& face :
         Loops{{1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 3, 4, 2}, {5, 6, 8, 7}})
        AddPolygon(cube, face);
    // Belongs to no polygon, so no facet contributes to its normal. The copy is made before any
    // normals exist, to reach per-vertex mode without the detour taken by the first cube.
    const std::int64_t unused = cube.AddVertex({9, 9, 9});
    OzmDefaultPolygonSet direct(cube);

    cube.ForceTVertexNormalVectorMode(1e-12);
    const PolygonSetContents flat(cube);
    EXPECT_EQ(flat.vectors, (std::vector<Xyz>{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}));
    // Four corners per face share one vector: corners 0 to 3 use vector 1, corners 20 to 23 use
    // vector 6.
    for (std::int64_t i = 0; i < 24; ++i) EXPECT_EQ(flat.cornerVectors[i], i / 4 + 1);
    cube.ForceTVertexNormalVectorMode(1e-12);
    EXPECT_EQ(PolygonSetContents(cube), flat);

    cube.ForceVertexNormalVectorMode(1e-12);
    PolygonSetContents smooth(cube);
    // Three unit facet normals meet at each corner of the cube. Their sum is (±1, ±1, ±1), which
    // is the vertex itself, and its length is the root of 3.
    for (int i = 0; i < 8; ++i) {
        Xyz diagonal = smooth.vertices[i];
        for (double& x : diagonal) x /= std::sqrt(3.);
        EXPECT_THAT(smooth.vectors[i], Pointwise(DoubleEq(), diagonal));
    }
    EXPECT_EQ(ToXyz(cube.GetVector(unused)), Xyz{});
    // The second round finds the set already in per-vertex mode and must change nothing.
    for (int i = 0; i < 2; ++i) {
        direct.ForceVertexNormalVectorMode(1e-12);
        EXPECT_EQ(PolygonSetContents(direct), smooth);
    }

    // Going back to one vector per corner keeps the smooth vectors instead of computing facet
    // normals again; only the mode differs.
    cube.ForceTVertexNormalVectorMode(1e-12);
    smooth.mode = OZM_NORM_VEC_MODE_PER_TVERTEX;
    EXPECT_EQ(PolygonSetContents(cube), smooth);
}

TEST(PolygonNormals, AVertexUsedTwiceCountsItsFirstCornerTwice) {
    OzmDefaultPolygonSet set(OZM_NORM_VEC_MODE_PER_TVERTEX);
    for (const _qh_vec& v : {_qh_vec{1.5, 0, 0}, {0, 0, 1}, {0, 4, 0}}) {
        set.AddVertex({});
        set.AddVector(v);
    }
    // Vertex 1 fills corners 1 and 3 of the first polygon, and the vector of corner 1 counts for
    // both: 2 * (1.5, 0, 0) + (0, 4, 0) = (3, 4, 0), which divided by 5 gives (0.6, 0.8, 0).
    // Vector 2 at corner 3 plays no part.
    set.AddPolygon(3, Indices{1, 2, 1}.data(), Indices{1, 2, 2}.data());
    set.AddPolygon(1, Indices{1}.data(), Indices{3}.data());
    set.ForceVertexNormalVectorMode(1e-12);
    EXPECT_THAT(ToXyz(set.GetVector(1)), Pointwise(DoubleEq(), Xyz{0.6, 0.8, 0}));
}

TEST(PolygonNormals, DegenerateFacetsGetZeroAndFreeHolesAreRefused) {
    OzmDefaultPolygonSet set;
    AddSamplePoints(set, 4);
    // The repeated first corner gives a zero normal although the outline encloses an area. The
    // two-corner polygon has no plane and gets zero too.
    AddPolygon(set, {1, 1, 2, 3});
    AddPolygon(set, {3, 4});
    AddPolygon(set, {1, 2, 3});
    AddHole(set, {4});
    // Vertex 4 occurs in the hole of polygon 3 but not in its outer loop, where its corner is
    // looked for. Facet normals have been made by then, so the set is left in per-corner mode,
    // with the hole's corner using its polygon's vector 3.
    EXPECT_EQ(FailureOf([&] { set.ForceVertexNormalVectorMode(1e-12); }), "iTVertex < iTVertexEnd");
    const PolygonSetContents contents(set);
    EXPECT_EQ(contents.mode, OZM_NORM_VEC_MODE_PER_TVERTEX);
    EXPECT_EQ(contents.vectors, (std::vector<Xyz>{{}, {}, {0, 0, 1}}));
    EXPECT_EQ(contents.cornerVectors.back(), 3);
}

}  // namespace
}  // namespace ozn::test
