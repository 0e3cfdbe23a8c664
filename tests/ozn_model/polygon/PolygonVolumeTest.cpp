/*
 * Builds polygon volumes and multi-points in a test session and checks what their sets, faces,
 * points and properties hold after being replaced, transformed, copied, converted, saved or
 * undone. A test asks a volume to initialise a set of some kind, then fills that set in place, by
 * hand or with FillTriangles or FillMeshN. Tests that undo close the setup with Check before they
 * change anything, so that Undo takes back the change and not the setup. Results are compared as
 * counts or as snapshots taken before the change.
 */
#include <gmock/gmock.h>

#include <array>
#include <vector>

#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/mesh/facade/OzmMultiTrianglePrimitiveSet.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/polygon/OzmMeshNPolygonSet.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmPointArray.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn_model/polygon/PolygonSetContents.h"
#include "support/AssertHook.h"
#include "support/ErrorLog.h"
#include "support/References.h"
#include "support/TestMesh.h"

namespace ozn::test {
namespace {

/// A strip of `count` triangles along x.
void FillTriangles(OzmTriangleSet& set, int count) {
    // A strip needs two points more than it has triangles, because each triangle after the first
    // reuses two points of the one before: 4 triangles take 6 points.
    OzmTgMultiTriangleCreator creator(false, count, count + 2);
    // Integer division makes a zigzag: points 0 to 5 are (0,0), (0,1), (1,0), (1,1), (2,0), (2,1).
    // No three points in a row lie on one line, so each triangle has an area.
    for (int i = 0; i < count + 2; ++i)
        creator.AddPoint(static_cast<float>(i / 2), static_cast<float>(i % 2), 0, nullptr);
    for (int i = 0; i < count; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
    // ASSERT_TRUE returns without a value when it fails, which is why this helper must stay void.
    ASSERT_TRUE(creator.Create(&set, nullptr, nullptr));
}

// T may itself be an array type: Allocate<double[3]>(3) gives a pointer to three rows of three
// doubles.
template <class T>
T* Allocate(std::size_t count) {
    // FillMeshN writes only x and y of its vertices, so their z of 0 depends on this memory coming
    // back zeroed.
    return static_cast<T*>(OzaCallocMemory(count, sizeof(T)));
}

/// One triangle with corners at (i, 2i, 0).
void FillMeshN(OzmMeshNPolygonSet& set) {
    // The levels are attached from the outside in: polygon 0 is in place before its loop, and the
    // loop before its vertex indices, since each setter addresses the level above by index.
    set.SetVertexData(Allocate<double[3]>(3));
    set.SetVertexNum(3);
    // The corners (0,0,0), (1,2,0) and (2,4,0) lie on one line. That is enough here, where only
    // the stored vertices and polygons are compared.
    for (int i = 0; i < 3; ++i) set.GetVertexData()[i][0] = i, set.GetVertexData()[i][1] = 2 * i;
    set.SetPolygonData(Allocate<OzmMeshNPolygon>(1));
    set.SetPolygonNum(1);
    set.SetLoopData(0, Allocate<OzmMeshNLoop>(1));
    set.SetLoopNum(0, 1);
    set.SetVertexIndexArrayInLoop(0, 0, Allocate<std::int32_t>(3));
    set.SetVertexNumInLoop(0, 0, 3);
    for (int t = 0; t < 3; ++t) set.SetVertexIndexInLoop(0, 0, t, t);
}

// The name lets a test find the volume again with FindNamed in a session loaded from a document,
// where this pointer is of no use.
OzmPolygonVolumePtr AddVolume(const TestModel& model, const std::string& name = "volume") {
    return Named(OzaCreatePolygonVolume(AddRep(model)), name);
}

TEST(PolygonVolume, TakingBackTheSetItHoldsKeepsIt) {
    const TestModel model;
    const OzmPolygonVolumePtr volume = AddVolume(model);
    OzmDefaultPolygonSet* set = volume->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_NONE);
    const std::int64_t corners[] = {set->AddVertex({0, 0, 0}), set->AddVertex({1, 0, 0}), set->AddVertex({0, 1, 0})};
    volume->CreateFace(set->AddPolygonGroup({set->AddPolygon(3, corners, nullptr)}));
    // The argument is the very set that the volume holds. A replacement that freed the old set
    // before taking the new one would leave the volume with a dangling pointer.
    volume->ReplacePolygonSetByDefaultPolygonSet(set);
    EXPECT_EQ(volume->GetPolygonSet(), set);
    EXPECT_EQ(PolygonSetContents(*set).polygons.size(), 1u);
    EXPECT_EQ(volume->GetFaceList().size(), 1u);

    // From here on the volume holds a triangle set instead, so the pointer to the default set is
    // not used again.
    OzmTriangleSet* triangles = volume->InitializePolygonSetByTriangleSet();
    FillTriangles(*triangles, 4);
    volume->CreateFace(0);
    volume->ReplacePolygonSetByTriangleSet(triangles);
    EXPECT_EQ(volume->GetTriangleSetNotForEdit(), triangles);
    EXPECT_EQ(triangles->GetValidTriangleCount(), 4);
    // Taking back a triangle set is expected to leave no faces, unlike the default set above,
    // whose one face stays.
    EXPECT_TRUE(volume->GetFaceList().empty());
    EXPECT_EQ(volume->GetPolygonSetType(), OzmPolygonVolume::TRIANGLE_TYPE);
}

TEST(PolygonVolume, ATransformMovesSetVolumeAndFacePropertiesOnce) {
    const TestModel model;
    const OzmPolygonVolumePtr volume = AddVolume(model);
    OzmDefaultPolygonSet* set = volume->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_NONE);
    const std::int64_t vertex = set->AddVertex({1, 0, 0});
    const std::int64_t corners[] = {vertex, set->AddVertex({2, 0, 0}), set->AddVertex({1, 1, 0})};
    const OzmPolygonFacePtr face = volume->CreateFace(set->AddPolygonGroup({set->AddPolygon(3, corners, nullptr)}));
    const double origin[3] = {1, 2, 3};
    volume->SetFloatingPoint3Property("At", origin, OZM_PROPTYPE_POINT);
    face->SetFloatingPoint3Property("At", origin, OZM_PROPTYPE_POINT);

    // The translation is in elements 12 to 14, so the vertex (1,0,0) goes to (11,20,30) and the
    // property (1,2,3) to (11,22,33). Were the face's property moved a second time along with its
    // volume, it would read (21,42,63).
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    volume->Transform(1e-12, matrix);
    EXPECT_EQ(ToXyz(volume->GetPolygonSet()->GetVertexCoord(vertex)), (Xyz{11, 20, 30}));
    // The volume and the face are turned into base pointers so that one loop can check both.
    for (const OzmElementPtr& element : {OzmElementPtr(volume), OzmElementPtr(face)}) {
        double at[3] = {};
        ASSERT_TRUE(element->GetFloatingPoint3Property("At", at));
        EXPECT_EQ((Xyz{at[0], at[1], at[2]}), (Xyz{11, 22, 33}));
    }
}

// A face keeps its group index when its volume takes a smaller set; a copy must still come out whole.
TEST(PolygonVolume, AFaceThatOutlivedItsGroupIsCloned) {
    const TestModel model;
    const OzmPolygonVolumePtr volume = AddVolume(model);
    OzmDefaultPolygonSet* set = volume->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_NONE);
    const std::int64_t corners[] = {set->AddVertex({0, 0, 0}), set->AddVertex({1, 0, 0}), set->AddVertex({0, 1, 0})};
    const std::int64_t group = set->AddPolygonGroup({set->AddPolygon(3, corners, nullptr)});
    Named(volume->CreateFace(group), "face");
    // The new set has no polygon group, so the index that the face keeps now refers to nothing.
    volume->ReplacePolygonSetByDefaultPolygonSet(new OzmDefaultPolygonSet(OZM_NORM_VEC_MODE_NONE));

    OzmElementMap map;
    const auto copy = volume->Duplicate(nullptr, &map).DynamicCast<OzmPolygonVolume>();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetFaceList().size(), 1u);
    // The copied face must carry the stale index over unchanged, although the copied set has no
    // such group either.
    EXPECT_EQ(copy->GetFaceList().front()->GetPolygonGroupIndex(), group);
    EXPECT_EQ(NameOf(copy->GetFaceList().front()), "face");
}

// A MeshN set goes into documents as a default set, and undo brings it back as it was.
TEST(PolygonVolume, AMeshNSetIsNeitherLostByADocumentNorByUndo) {
    const TestModel model(/*undoCount=*/10);
    const OzmPolygonVolumePtr volume = AddVolume(model);
    FillMeshN(*volume->InitializePolygonSetByMeshNPolygonSet(OZM_NORM_VEC_MODE_NONE));
    model.Undo().Check();
    // This snapshot is taken before the edit below and serves twice: for the reloaded volume and
    // for the state after Undo.
    const PolygonSetContents original(*volume->GetPolygonSet());
    ASSERT_EQ(original.polygons.size(), 1u);

    const TestModel loaded = Reloaded(model);
    const auto reloaded = FindNamed<OzmPolygonVolume>(loaded, "volume");
    EXPECT_EQ(reloaded->GetPolygonSetType(), OzmPolygonVolume::DEFAULT_TYPE);
    EXPECT_EQ(PolygonSetContents(*reloaded->GetPolygonSet()).vertices, original.vertices);
    EXPECT_EQ(PolygonSetContents(*reloaded->GetPolygonSet()).polygons, original.polygons);

    // This is a plain write into the vertex array, which the set cannot notice by itself. Undo can
    // bring back the old z of 0 only if the old contents were recorded when the array was fetched
    // for editing.
    volume->GetMeshNPolygonSet()->GetVertexData()[0][2] = 5;
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(volume->GetPolygonSetType(), OzmPolygonVolume::MESHN_TYPE);
    EXPECT_EQ(PolygonSetContents(*volume->GetPolygonSet()).vertices, original.vertices);
    ASSERT_TRUE(model.Undo().Redo());
    // The set is fetched from the volume again, not kept across Undo and Redo, which may put
    // another object in its place.
    EXPECT_EQ(volume->GetMeshNPolygonSet()->GetVertexCoord(0, 2), 5);
}

// While a vertex set keeps members in the mesh, the mesh cannot be copied; neither can its volume.
TEST(PolygonVolume, ACloneFailsWhenItsTriangleSetCannotBeCopied) {
    const TestModel model;
    const OzmCompRepPtr rep = AddRep(model);
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(rep);
    FillTriangles(*volume->InitializePolygonSetByTriangleSet(), 4);
    const OzmTriangleSet* set = volume->GetTriangleSetNotForEdit();
    AssertHook hook;
    OzmMultiTriangleVertexSet members(set);
    // One member is enough to block the copy.
    ASSERT_TRUE(members.insert(set->GetBeginVertex().GetIndex()));
    const OzmComponentPtr component = model->CreateComponent(kPartType);
    const OzmCompRepCloningPolicy policy;
    EXPECT_EQ(FailureOf([&] { volume->Duplicate(nullptr, nullptr); }), "pzSet != NULL");
    // Cloning the representation has to copy the volume in it, so it fails on the same condition.
    EXPECT_EQ(FailureOf([&] { rep->CreateClone(component, &policy, nullptr); }), "pzSet != NULL");
    EXPECT_GT(hook.TakeCalls(), 0);

    // Once the vertex set is empty the same volume can be copied, which also shows that the failed
    // attempts left its four triangles intact.
    members.clear();
    const auto copy = volume->Duplicate(nullptr, nullptr).DynamicCast<OzmPolygonVolume>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTriangleSetNotForEdit()->GetValidTriangleCount(), 4);
}

TEST(TriangleSet, ClearEmptiesTheSetAndIsUndone) {
    const TestModel model(/*undoCount=*/10);
    const OzmPolygonVolumePtr volume = AddVolume(model);
    FillTriangles(*volume->InitializePolygonSetByTriangleSet(), 6);
    // Closing the step here keeps the filling out of the next one, so the count goes from 6 to 0
    // with Clear, back to 6 with Undo and to 0 again with Redo.
    model.Undo().Check();
    ASSERT_TRUE(volume->GetTriangleSet()->Clear());
    EXPECT_EQ(volume->GetTriangleSetNotForEdit()->GetValidTriangleCount(), 0);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(volume->GetTriangleSetNotForEdit()->GetValidTriangleCount(), 6);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(volume->GetTriangleSetNotForEdit()->GetValidTriangleCount(), 0);
}

// With small sections, added triangles split sections in a step that holds only sections.
TEST(TriangleSet, GrowthInAStepOfSectionsIsUndoneAndRedone) {
    // Declared before the model, so that the limit is in force when the mesh is made and is lifted
    // only after the model is gone.
    const SectionLimit limit(8);
    const TestModel model(/*undoCount=*/40);
    const OzmPolygonVolumePtr volume = AddVolume(model);
    FillTriangles(*volume->InitializePolygonSetByTriangleSet(), 20);
    // Fetched once, before the first Check, and kept for all six steps. Fetching it for editing
    // inside a step would put the set itself into that step, which then would no longer hold only
    // sections.
    OzmTriangleSet* set = volume->GetTriangleSet();
    model.Undo().Check();
    std::vector<std::array<std::int64_t, 2>> counts;
    const auto countsOf = [&] {
        const OzmTriangleSet* now = volume->GetTriangleSetNotForEdit();
        return std::array<std::int64_t, 2>{now->GetValidVertexCount(), now->GetValidTriangleCount()};
    };
    // Entry 0 is the filled strip with 22 vertices and 20 triangles. Each step adds 20 vertices
    // and 10 triangles, so the last entry is 142 and 80.
    counts.push_back(countsOf());
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 10; ++i) {
            const float a[3] = {static_cast<float>(step), static_cast<float>(i), 1};
            const float b[3] = {static_cast<float>(step), static_cast<float>(i), 2};
            // Every new triangle hangs on the set's first vertex, so that one vertex gathers more
            // and more triangles while sections split.
            std::int64_t vertices[3] = {set->GetBeginVertex().GetIndex(), 0, 0};
            ASSERT_TRUE(set->AddVertex(a, &vertices[1]));
            ASSERT_TRUE(set->AddVertex(b, &vertices[2]));
            ASSERT_TRUE(set->AddTriangle(vertices, nullptr));
        }
        model.Undo().Check();
        counts.push_back(countsOf());
    }
    // Undoing step i must give the counts of entry i - 1, so the loop stops at 1 and leaves the
    // strip itself in place.
    for (std::size_t i = counts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(countsOf(), counts[i - 1]) << i;
        EXPECT_TRUE(volume->GetTriangleSetNotForEdit()->IsValid());
    }
    for (std::size_t i = 1; i < counts.size(); ++i) {
        ASSERT_TRUE(model.Undo().Redo());
        EXPECT_EQ(countsOf(), counts[i]) << i;
    }
    const TestModel loaded = Reloaded(model);
    EXPECT_EQ(FindNamed<OzmPolygonVolume>(loaded, "volume")->GetTriangleSetNotForEdit()->GetValidTriangleCount(),
              counts.back()[1]);
}

TEST(MultiPoint, ConvertingACloudToAnArrayKeepsItsPendingEdits) {
    const TestModel model;
    const auto points = Named(OzaCreateMultiPoint(AddRep(model)), "points");
    for (int i = 0; i < 5; ++i) points->AddPoint({static_cast<double>(i), 0, 0});
    points->ConvertToCloudType();
    OzmPointCloud* cloud = points->ModifyPointCloud();
    const float added[3] = {9, 9, 9};
    ASSERT_TRUE(cloud->AddPoint(added, nullptr, nullptr, nullptr));
    ASSERT_TRUE(cloud->RemovePoint(0));
    points->ConvertToArrayType();
    // With no buffer GetAllPoint only returns the number of points, which sizes the vector for the
    // second call.
    std::vector<_qh_vec> all(points->GetAllPoint(0, nullptr));
    points->GetAllPoint(all.size(), all.data());
    std::vector<Xyz> xyz;
    for (const _qh_vec& p : all) xyz.push_back(ToXyz(p));
    EXPECT_EQ(xyz.size(), 5u);
    // The count alone proves little: 5 points plus one minus one is 5, just as if both edits had
    // been lost. Finding the added point shows that they were kept.
    EXPECT_THAT(xyz, testing::Contains(Xyz{9, 9, 9}));
}

TEST(MultiPoint, ManyPointsBecomeACloudAndBackInOneUpdate) {
    const TestModel model;
    const auto points = OzaCreateMultiPoint(AddRep(model));
    constexpr int kCount = 100000;
    points->ReservePoint(kCount);
    // The points form a grid of 100 by 100 by 10 without duplicates; i = 12345 gives (22.5, 5.75,
    // 0.125). The spacings are powers of two, so the coordinates are exact in float as well as in
    // double and can be compared for equality.
    for (int i = 0; i < kCount; ++i) points->AddPoint({i % 100 * 0.5, i / 100 % 100 * 0.25, i / 10000 * 0.125});
    points->ConvertToCloudType();
    EXPECT_EQ(points->GetPointCloud()->GetPointNum(), static_cast<std::uint64_t>(kCount));
    points->ConvertToArrayType();
    std::vector<_qh_vec> all(points->GetAllPoint(0, nullptr));
    points->GetAllPoint(all.size(), all.data());
    std::vector<Xyz> back;
    for (const _qh_vec& p : all) back.push_back(ToXyz(p));
    // Both lists are sorted because the test does not demand that the cloud keeps the order of the
    // points.
    std::sort(back.begin(), back.end());
    std::vector<Xyz> expected;
    for (int i = 0; i < kCount; ++i) expected.push_back({i % 100 * 0.5, i / 100 % 100 * 0.25, i / 10000 * 0.125});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);
}

}  // namespace
}  // namespace ozn::test
