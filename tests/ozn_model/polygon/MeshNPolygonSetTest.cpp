/*
 * Checks OzmMeshNPolygonSet, which is filled through raw arrays and setters that count from 0 but
 * answers the common polygon set queries with numbers from 1. The fixture hands over tables for
 * vertices, polygons, loops and one face. Tests then edit, clone or clear them and compare
 * PolygonSetContents snapshots. Several also store the set and load the bytes into an
 * OzmDefaultPolygonSet, which must give the same answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ozn/model/polygon/OzmMeshNPolygonSet.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn_model/polygon/PolygonSetContents.h"
#include "support/ArchiveBytes.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using Set = OzmPolygonSet;
using Loops = std::vector<Indices>;

// The memory is zeroed, so entries the fixture does not set, such as attributes and the face's
// first polygon index, are 0. T may be an array type: double[3] yields a pointer to rows of three.
template <class T>
T* Allocate(std::size_t count) {
    return static_cast<T*>(OzaCallocMemory(count, sizeof(T)));
}

/// Four vertices at (i, 0, 0) with texture coordinates, three polygons of which the second has a hole, and a face.
class MeshNPolygonSet : public ::testing::Test {
protected:
    // Each table is handed over before its count, because a new polygon table sets the polygon
    // count back to 0. The vertex count is shared by the coordinates and the texture coordinates.
    MeshNPolygonSet() {
        set.SetVertexData(Allocate<double[3]>(4));
        set.SetUVData(Allocate<double[2]>(4));
        set.SetVertexNum(4);
        for (int i = 0; i < 4; ++i) set.GetVertexData()[i][0] = set.GetUVData()[i][1] = i;

        set.SetPolygonData(Allocate<OzmMeshNPolygon>(3));
        set.SetPolygonNum(3);
        for (int p = 0; p < 3; ++p) {
            const int loopCount = p == 1 ? 2 : 1;
            set.SetLoopData(p, Allocate<OzmMeshNLoop>(loopCount));
            set.SetLoopNum(p, loopCount);
            for (int l = 0; l < loopCount; ++l) {
                set.SetVertexIndexArrayInLoop(p, l, Allocate<std::int32_t>(3));
                set.SetVertexNumInLoop(p, l, 3);
                // Counted from 0: the hole of the middle polygon gets 2, 3, 0, which the queries
                // report as 3, 4, 1.
                for (int t = 0; t < 3; ++t) set.SetVertexIndexInLoop(p, l, t, (p + l + t) % 4);
            }
        }

        set.SetFaceData(Allocate<OzmMeshNFace>(1));
        set.SetFaceNum(1);
        set.SetPolygonIndexArrayInFace(0, Allocate<std::int32_t>(2));
        set.SetPolygonNumInFace(0, 2);
        set.SetPolygonIndexInFace(0, 1, 2);
    }

    // Handing over normals also puts the set into per-vertex mode.
    void AddNormals() {
        set.SetNormalVectorData(Allocate<double[3]>(4));
        for (int i = 0; i < 4; ++i) set.GetNormalVectorData()[i][0] = 1;
    }

    PolygonSetContents Reloaded() {
        OzmDefaultPolygonSet loaded;
        LoadBare(StoreBare([&](OzmArchive& ar) { ar << set; }), [&](OzmArchive& ar) { ar >> loaded; });
        return PolygonSetContents(loaded);
    }

    OzmMeshNPolygonSet set;
};

TEST_F(MeshNPolygonSet, NumbersFromOneAndReadsBackAsADefaultSet) {
    EXPECT_EQ(PolygonSetContents(set).polygons, (std::vector<Loops>{{{1, 2, 3}}, {{2, 3, 4}, {3, 4, 1}}, {{3, 4, 1}}}));
    EXPECT_EQ(set.GetRequiredIndexSize(), 5) << "four loops of three corners and a reserved one";
    EXPECT_EQ(Reloaded(), PolygonSetContents(set));

    AddNormals();
    set.Transform(1e-12, kTurnScaleMove);
    // Vertex 4 is (3, 0, 0), so y = 2 * 3 + 20 = 26 while x and z are just the move. The normal
    // (1, 0, 0) turns into (0, 2, 0), doubled and not moved.
    EXPECT_EQ(ToXyz(set.GetVertexCoord(4)), (Xyz{10, 26, 30}));
    EXPECT_EQ(ToXyz(set.GetVector(set.GetTVertexNormalVectorIndex(2, 2, 2))), (Xyz{0, 2, 0}));
    EXPECT_EQ(Reloaded(), PolygonSetContents(set));
}

TEST_F(MeshNPolygonSet, LoadsWithoutItsNormalsOrLoops) {
    // Even a null array switches the mode to per vertex. The loaded set then has a zero vector for
    // each of the four vertices, and the polygon without loops comes back with one empty loop.
    set.SetNormalVectorData(nullptr);
    set.ClearVertexData(2, 0);
    set.ClearLoopData(2);
    PolygonSetContents expected(set);
    ASSERT_EQ(expected.mode, OZM_NORM_VEC_MODE_PER_VERTEX);
    expected.vectors.resize(4);
    expected.polygons[2].emplace_back();
    EXPECT_EQ(Reloaded(), expected);
}

TEST_F(MeshNPolygonSet, GroupsSortByTheBytesOfTheirAttributesAndFollowEdits) {
    // With the low byte first, 256 is 00 01 and 1 is 01 00, so the polygon with 256 sorts ahead:
    // group 1 is {2} and group 2 is {1, 3}. Number 0 gives an empty list, while 3 is refused.
    for (int p = 0; p < 3; ++p) set.SetPolygonAttrData(p, 4, p == 1 ? 256 : 1);
    EXPECT_EQ(ListOf(set, &Set::GetAllPolygonIndexInPolygonGroup, 2), (Indices{1, 3})) << "asked before any listing";
    EXPECT_EQ(ListOf(set, &Set::GetAllPolygonIndexInPolygonGroup, 0), Indices{});
    EXPECT_EQ(FailureOf([&] { set.GetAllPolygonIndexInPolygonGroup(3, 0, nullptr); }), "vector");

    // Polygon 3 has 0 in attribute 2 and polygon 1 has 1, so 3 comes first although its attribute
    // 1 is the larger. The groups were already listed once, so they have to be worked out anew
    // after an edit or a change of the polygon count.
    set.SetPolygonAttrData(0, 2, 1);
    set.SetPolygonAttrData(2, 1, 2);
    EXPECT_EQ(Reloaded().groups, (Loops{{2}, {3}, {1}})) << "attribute 2 weighs more than attribute 1";
    set.SetPolygonNum(2);
    EXPECT_EQ(Reloaded().groups, (Loops{{2}, {1}}));
    set.SetPolygonNum(3);
}

TEST_F(MeshNPolygonSet, CloneIsDeep) {
    AddNormals();
    set.SetTolerance(1, 3);
    set.SetPolygonAttrData(2, 7, 77);
    const PolygonSetContents before(set);
    const std::unique_ptr<OzmMeshNPolygonSet> clone(set.CreateClone());
    // Emptying the source before looking at the clone would expose any table the two still shared.
    // Tolerance, texture coordinates, attributes and faces are checked one by one because the
    // snapshot does not hold them.
    set.ClearAllData();

    // The set is empty and keeps its mode.
    EXPECT_EQ(PolygonSetContents(set), PolygonSetContents(OzmMeshNPolygonSet(OZM_NORM_VEC_MODE_PER_VERTEX)));
    EXPECT_EQ(PolygonSetContents(*clone), before);
    EXPECT_EQ(clone->GetTolerance(1), 3.0);
    EXPECT_EQ(clone->GetUVCoord(3, 1), 3.0);
    EXPECT_EQ(clone->GetPolygonAttrData(2, 7), 77);
    EXPECT_EQ(clone->GetPolygonIndexInFace(0, 1), 2);
}

TEST_F(MeshNPolygonSet, SettersKeepWhatTheyAreHandedAgain) {
    const PolygonSetContents before(set);
    // Passing in the array the set already holds must neither release it nor reset its count.
    set.SetVertexData(set.GetVertexData());
    set.SetPolygonData(set.GetPolygonData());
    EXPECT_EQ(PolygonSetContents(set), before);

    // The loops move over to a new table of polygons.
    auto* polygons = Allocate<OzmMeshNPolygon>(3);
    // Copies the loop pointers, not the loops, so for a moment both tables point to the same ones.
    // They must outlive the old table, and the count has to be set again before they can be seen.
    std::copy_n(set.GetPolygonData(), 3, polygons);
    set.SetPolygonData(polygons);
    EXPECT_EQ(set.GetPolygonNum(), 0);
    set.SetPolygonNum(3);
    EXPECT_EQ(PolygonSetContents(set), before);
}

TEST_F(MeshNPolygonSet, AbsentArraysAreEmptyAndBadIndicesAreRefused) {
    EXPECT_EQ(FailureOf([&] { set.GetAllLoopIndexInPolygon(4, 0, nullptr); }), "vector");
    EXPECT_EQ(FailureOf([&] { set.GetAllTVertexIndexInLoop(1, 2, 0, nullptr); }), "vector");
    EXPECT_EQ(FailureOf([&] { set.GetTVertexVertexIndex(1, 1, 0); }), "vector");
    EXPECT_EQ(FailureOf([&] { set.GetVector(1); }), "vector");
    // Index 4 is the first one past four vertices. The setter takes it, and the refusal comes on
    // the way through the archive.
    set.SetVertexIndexInLoop(0, 0, 0, 4);
    EXPECT_EQ(FailureOf([&] { Reloaded(); }), "vector");

    // The count stays 4 for the texture coordinates, so transforming and listing have to go by the
    // missing coordinate array and not by the count.
    set.ClearVertexData();
    EXPECT_EQ(set.GetVertexNum(), 4) << "the texture coordinates remain";
    set.Transform(1e-12, kTurnScaleMove);
    EXPECT_EQ(set.GetAllVertexIndex(0, nullptr), 0u);
    set.ClearUVData();
    EXPECT_EQ(set.GetVertexNum(), 0);

    // Counts without tables: cloning must not follow the null pointers, and the clone lists no
    // groups.
    OzmMeshNPolygonSet countsOnly;
    countsOnly.SetPolygonNum(2);
    countsOnly.SetFaceNum(2);
    EXPECT_EQ(std::unique_ptr<Set>(countsOnly.CreateClone())->GetAllPolygonGroupIndex(0, nullptr), 0u);
}

}  // namespace
}  // namespace ozn::test
