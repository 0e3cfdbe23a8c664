// Polygon volumes with their three kinds of set, faces, point sets and polylines.
#include <algorithm>
#include <functional>
#include <sstream>

#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmMeshNPolygonSet.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmMultiPolyline.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn/utility/error/OzuGuard.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"

namespace ozn::test {
namespace {

using Indices = std::vector<std::int64_t>;

// Asks the query twice: with no room and a null buffer it returns the count, then it fills a list
// of that size. Args go in front of those two parameters, so for the loops of polygon p the calls
// are query(p, 0, nullptr) and query(p, n, data). The set must not change in between.
template <class Query, class... Args>
Indices ListOf(const OzmPolygonSet& set, Query query, Args... args) {
    // The parentheses matter: they make a list of that many zeros, where braces would make a list
    // holding the count as its one element.
    Indices list((set.*query)(args..., 0, nullptr));
    (set.*query)(args..., list.size(), list.data());
    return list;
}

// Nine significant digits tell any two floats apart and still drop the noise at the end of a
// double: 0.30000000000000004 reads as 0.3.
std::string TextOf(const _qh_vec& v) {
    std::ostringstream text;
    text.precision(9);
    text << v.x << ',' << v.y << ',' << v.z;
    return text.str();
}

/// Corners by their coordinates, so that a set which numbers its vertices afresh, as a loaded mesh may, reads the same.
void DescribeSet(Dumper& out, const OzmPolygonSet& set) {
    using Set = OzmPolygonSet;
    std::ostringstream text;
    text << set.GetNormalVectorMode() << ' ' << ListOf(set, &Set::GetAllVertexIndex).size() << " vertices";
    for (const std::int64_t p : ListOf(set, &Set::GetAllPolygonIndex)) {
        text << " |";
        // Each loop gets its own parentheses, so a hole is kept apart from the outline: a plain
        // triangle reads " | ( 0,0,0 1,0,0 0,1,0)", and a polygon with a hole has a second pair.
        for (const std::int64_t l : ListOf(set, &Set::GetAllLoopIndexInPolygon, p)) {
            text << " (";
            for (const std::int64_t t : ListOf(set, &Set::GetAllTVertexIndexInLoop, p, l))
                text << ' ' << TextOf(set.GetVertexCoord(set.GetTVertexVertexIndex(p, l, t)));
            text << ')';
        }
    }
    for (const std::int64_t g : ListOf(set, &Set::GetAllPolygonGroupIndex))
        text << " group " << ListOf(set, &Set::GetAllPolygonIndexInPolygonGroup, g).size();
    text << " strips " << ListOf(set, &Set::GetAllTriStripIndex).size();
    text << " fans " << ListOf(set, &Set::GetAllTriFanIndex).size();
    // A hash keeps the dump short at the price of not showing which corner differs. std::hash
    // promises equal results only within one run of a program, so this field suits comparing dumps
    // of the same run, not a stored one.
    out.Field("set", std::hash<std::string>()(text.str()));
}

OZN_DESCRIBE(OzmPolygonVolume, volume) {
    OzmPolygonVolume::PolygonSetType type = volume.GetPolygonSetType();
    // A document brings a MeshN set back as a default set.
    if (out.IsStoredOnly() && type == OzmPolygonVolume::MESHN_TYPE) type = OzmPolygonVolume::DEFAULT_TYPE;
    out.Field("type", type, "unloaded index", volume.GetUnloadedVolumeActualIndex());
    if (type == OzmPolygonVolume::TRIANGLE_TYPE) {
        const OzmTriangleSet& set = *volume.GetTriangleSetNotForEdit();
        out.Field("mesh", set.GetValidVertexCount(), set.GetValidTriangleCount());
        DescribeSet(out, set);
    } else if (const OzmPolygonSet* set = volume.GetPolygonSet()) {
        DescribeSet(out, *set);
    }
    out.Links("face", volume.GetFaceList());
}

OZN_DESCRIBE(OzmPolygonFace, face) {
    out.Field("group", face.GetPolygonGroupIndex());
    out.Link("volume", face.GetVolume());
}

OZN_DESCRIBE(OzmTriangleSetSection, section) {
    if (!out.IsStoredOnly()) out.Field("section", section.GetTgSectionID(), section.IsInSet());
}

OZN_DESCRIBE(OzmMultiPoint, points) {
    out.Field("type", points.GetMultiPointType());
    std::vector<_qh_vec> all(points.GetAllPoint(0, nullptr));
    points.GetAllPoint(all.size(), all.data());
    std::string text;
    for (const _qh_vec& point : all) text += TextOf(point) + ' ';
    out.Field("points", all.size(), std::hash<std::string>()(text));
}

OZN_DESCRIBE(OzmMultiPolyline, polylines) {
    out.Field("type", polylines.GetPolylineSetType());
    std::vector<std::int64_t> lines(polylines.GetAllPolylineIndex(0, nullptr));
    polylines.GetAllPolylineIndex(lines.size(), lines.data());
    std::string text;
    for (const std::int64_t line : lines) {
        std::vector<_qh_vec> coordinates(polylines.GetAllCoordInPolyline(line, 0, nullptr));
        polylines.GetAllCoordInPolyline(line, coordinates.size(), coordinates.data());
        // The bar opens each line, so the lines a b and c differ from the lines a and b c, though
        // their points are the same.
        text += '|';
        for (const _qh_vec& point : coordinates) text += TextOf(point) + ' ';
    }
    // The vertex count shows sharing, which coordinates hide: two lines of two points with a
    // common end have 3 vertices if they share it and 4 if each has its own.
    out.Field("polylines", lines.size(), polylines.GetAllVertexIndex(0, nullptr), std::hash<std::string>()(text));
}

// ---- Making sets ----

_qh_vec SomePoint(RandomEdits& edits) { return {edits.Real(), edits.Real(), edits.Real()}; }

template <class T>
T* Allocate(std::size_t count) {
    // The memory comes from the library's own allocator, not from new, because the pointer goes
    // straight to the set and nothing here frees it.
    return static_cast<T*>(OzaCallocMemory(count, sizeof(T)));
}

/// A fan of triangles around vertex 1, in one group, and sometimes a square with a hole.
void FillDefault(RandomEdits& edits, OzmDefaultPolygonSet& set) {
    // Gives 3 to 6 vertices. Corner indexes count from 1 here, so with 5 vertices the triangles
    // are 1 2 3, 1 3 4 and 1 4 5.
    const int count = 3 + edits.Below(4);
    for (int i = 0; i < count; ++i) set.AddVertex(SomePoint(edits));
    Indices polygons;
    for (std::int64_t i = 2; i < count; ++i) {
        const Indices corners{1, i, i + 1};
        polygons.push_back(set.AddPolygon(3, corners.data(), nullptr));
    }
    // Grouped before the square is added, so the square stays out of this group.
    set.AddPolygonGroup(polygons.size(), polygons.data());
    // The hole names vertices 5 and 6, so this needs the largest count, 6. The draw comes before
    // the look at the count, so it is used up either way.
    if (edits.OneIn(3) && count >= 6) {
        const Indices outer{1, 2, 3, 4}, inner{5, 6, 4};
        set.AddPolygon(outer.size(), outer.data(), nullptr);
        set.AddInnerLoopToLastPolygon(inner.size(), inner.data(), nullptr);
    }
}

/// Triangles over a strip of points; the points are positions from 0.
void FillMeshN(RandomEdits& edits, OzmMeshNPolygonSet& set) {
    const int points = 3 + edits.Below(3), triangles = points - 2;
    set.SetVertexData(Allocate<double[3]>(points));
    set.SetVertexNum(points);
    for (int i = 0; i < points; ++i) {
        for (int c = 0; c < 3; ++c) set.GetVertexData()[i][c] = edits.Real();
    }
    set.SetPolygonData(Allocate<OzmMeshNPolygon>(triangles));
    set.SetPolygonNum(triangles);
    // Triangle p takes points p, p + 1 and p + 2; with 5 points the last, p = 2, takes 2, 3 and 4,
    // the highest position there is. The loop and its index array have to be in place before
    // corners are written to them.
    for (int p = 0; p < triangles; ++p) {
        set.SetLoopData(p, Allocate<OzmMeshNLoop>(1));
        set.SetLoopNum(p, 1);
        set.SetVertexIndexArrayInLoop(p, 0, Allocate<std::int32_t>(3));
        set.SetVertexNumInLoop(p, 0, 3);
        for (int t = 0; t < 3; ++t) set.SetVertexIndexInLoop(p, 0, t, p + t);
    }
}

bool FillTriangles(RandomEdits& edits, OzmTriangleSet& set) {
    const int count = 2 + edits.Below(6);
    OzmTgMultiTriangleCreator creator(false, count, count + 2);
    const float offset = static_cast<float>(edits.Real());
    // Whole-number division places the points in pairs along a zigzag: 0 to 3 land at (0,0),
    // (0,1), (1,0) and (1,1), shifted in x by offset and all at height offset. Each triangle then
    // takes three points in a row, so count triangles need count + 2 points.
    for (int i = 0; i < count + 2; ++i)
        creator.AddPoint(offset + static_cast<float>(i / 2), static_cast<float>(i % 2), offset, nullptr);
    for (int i = 0; i < count; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
    return creator.Create(&set, nullptr, nullptr);
}

// Serves new volumes and, through RefillPolygonVolume, ones that may already hold a set; each
// branch therefore starts by initialising the kind of set that it fills.
void FillVolume(RandomEdits& edits, OzmPolygonVolume& volume) {
    switch (edits.Below(3)) {
        case 0:
            FillDefault(edits, *volume.InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_NONE));
            if (edits.OneIn(2)) volume.CreateFace(1);
            return;
        case 1:
            return FillMeshN(edits, *volume.InitializePolygonSetByMeshNPolygonSet(OZM_NORM_VEC_MODE_NONE));
        default:
            if (!FillTriangles(edits, *volume.InitializePolygonSetByTriangleSet()))
                ThrowRuntimeError("the mesh creator refused a strip");
    }
}

OzmCompRepPtr PickPolygonRep(RandomEdits& edits) {
    return edits.Pick<OzmCompRep>(
        [](OzmCompRep& rep) { return rep.IsLoaded() && rep.GetCompRepType() == OzmCompRep::POLYGON_TYPE; });
}

OzmPolygonVolumePtr PickVolume(RandomEdits& edits, OzmPolygonVolume::PolygonSetType type) {
    return edits.Pick<OzmPolygonVolume>([&](OzmPolygonVolume& v) { return v.GetPolygonSetType() == type; });
}

// ---- Volumes ----

OZN_RANDOM_EDIT(CreatePolygonVolume, 4) {
    const OzmCompRepPtr rep = PickPolygonRep(edits);
    if (!rep) return false;
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(rep);
    // One volume in six stays unfilled, so the describer and the filters below have to allow for a
    // volume without a set.
    if (!edits.OneIn(6)) FillVolume(edits, *volume);
    return true;
}

OZN_RANDOM_EDIT(RefillPolygonVolume, 1) {
    const OzmPolygonVolumePtr volume = edits.Pick<OzmPolygonVolume>();
    if (volume) FillVolume(edits, *volume);
    return !volume.IsNull();
}

OZN_RANDOM_EDIT(EditDefaultPolygonSet, 3) {
    const OzmPolygonVolumePtr volume = PickVolume(edits, OzmPolygonVolume::DEFAULT_TYPE);
    if (!volume) return false;
    OzmDefaultPolygonSet& set = *volume->GetDefaultPolygonSet();
    const Indices vertices = ListOf(set, &OzmPolygonSet::GetAllVertexIndex);
    if (vertices.size() < 2 || edits.OneIn(5)) {
        FillDefault(edits, set);
        return true;
    }
    // The limit is one less than the size so that first + 1 is still in the list: of 4 vertices,
    // first is 0, 1 or 2.
    const std::size_t first = edits.Below(vertices.size() - 1);
    const Indices corners{vertices[first], vertices[first + 1], set.AddVertex(SomePoint(edits))};
    const std::int64_t polygon = set.AddPolygon(corners.size(), corners.data(), nullptr);
    if (edits.OneIn(2)) {
        set.AddPolygonGroup(1, &polygon);
    } else if (edits.OneIn(2)) {
        set.Transform(1e-9, edits.Matrix().data());
    }
    return true;
}

OZN_RANDOM_EDIT(EditMeshNPolygonSet, 2) {
    const OzmPolygonVolumePtr volume = PickVolume(edits, OzmPolygonVolume::MESHN_TYPE);
    if (!volume) return false;
    OzmMeshNPolygonSet& set = *volume->GetMeshNPolygonSet();
    if (set.GetVertexNum() == 0 || edits.OneIn(4)) {
        set.ClearAllData();
        FillMeshN(edits, set);
    } else {
        // The right side of an assignment is evaluated first, so the draws are the value, then the
        // vertex, then the axis. The test above has made sure that there is a vertex to draw.
        set.GetVertexData()[edits.Below(set.GetVertexNum())][edits.Below(3)] = edits.Real();
    }
    return true;
}

OZN_RANDOM_EDIT(EditTriangleSet, 4) {
    const OzmPolygonVolumePtr volume = PickVolume(edits, OzmPolygonVolume::TRIANGLE_TYPE);
    if (!volume) return false;
    OzmTriangleSet& set = *volume->GetTriangleSet();
    const Indices vertices = ListOf(set, &OzmPolygonSet::GetAllVertexIndex);
    const Indices triangles = ListOf(set, &OzmPolygonSet::GetAllPolygonIndex);
    bool done = true;
    // With fewer than two vertices only a refill is possible. Otherwise draws 3, 4 and 5 share the
    // default, so half of the edits add a vertex.
    switch (vertices.size() < 2 ? 0 : edits.Below(6)) {
        case 0:
            done = set.Clear() && FillTriangles(edits, set);
            break;
        case 1:
            if (!triangles.empty()) done = set.RemoveTriangle(triangles[edits.Below(triangles.size())]);
            break;
        case 2:
            set.Transform(1e-9, edits.Matrix().data());
            break;
        default: {
            const float point[3] = {static_cast<float>(edits.Real()), static_cast<float>(edits.Real()), 1};
            std::int64_t corners[3] = {vertices[edits.Below(vertices.size())], 0, 0};
            done = set.AddVertex(point, &corners[1]);
            // Listed again after AddVertex, so the third corner may turn out to be the new vertex,
            // or the first corner again. No triangle is made in those cases, and the new vertex
            // stays without one.
            const Indices others = ListOf(set, &OzmPolygonSet::GetAllVertexIndex);
            corners[2] = others[edits.Below(others.size())];
            if (done && corners[2] != corners[0] && corners[2] != corners[1]) done = set.AddTriangle(corners, nullptr);
        }
    }
    if (!done) ThrowRuntimeError("the triangle set refused an edit");
    return true;
}

OZN_RANDOM_EDIT(ConvertPolygonVolume, 1) {
    const OzmPolygonVolumePtr volume = edits.Pick<OzmPolygonVolume>([](OzmPolygonVolume& v) {
        return v.GetPolygonSet() && v.GetPolygonSet()->GetDataType() == OZM_POLYGON_SET_TYPE_TRIANGULATED;
    });
    if (!volume) return false;
    // Converts to the kind that the set is not: a triangle set becomes a default set, and anything
    // else that the filter let through as triangulated becomes a triangle set.
    if (volume->GetPolygonSetType() == OzmPolygonVolume::TRIANGLE_TYPE) {
        volume->ConvertTriangleSetTypeToDefaultPolygonSetType();
    } else {
        volume->ConvertToTriangleSetType();
    }
    return true;
}

OZN_RANDOM_EDIT(CreatePolygonFace, 2) {
    const OzmPolygonVolumePtr volume = edits.Pick<OzmPolygonVolume>([](OzmPolygonVolume& v) {
        // Called without room, the query returns how many groups there are, so the filter takes
        // volumes with at least one and the draw below has something to pick from.
        return v.GetPolygonSet() && v.GetPolygonSet()->GetAllPolygonGroupIndex(0, nullptr);
    });
    if (!volume) return false;
    const Indices groups = ListOf(*volume->GetPolygonSet(), &OzmPolygonSet::GetAllPolygonGroupIndex);
    volume->CreateFace(groups[edits.Below(groups.size())]);
    return true;
}

OZN_RANDOM_EDIT(DeletePolygonFace, 1) {
    const OzmPolygonFacePtr face = edits.Pick<OzmPolygonFace>();
    if (face) face->DeleteElement();
    return !face.IsNull();
}

OZN_RANDOM_EDIT(TransformPolygonElement, 1) {
    // Drawn before the choice of element, so it uses up its numbers even if nothing is found to
    // transform.
    const std::array<double, 16> matrix = edits.Matrix();
    switch (edits.Below(2)) {
        case 0:
            if (const OzmPolygonVolumePtr volume = edits.Pick<OzmPolygonVolume>())
                return volume->Transform(1e-9, matrix.data()), true;
            return false;
        default:
            if (const OzmMultiPointPtr points = edits.Pick<OzmMultiPoint>())
                return points->Transform(1e-9, matrix.data()), true;
            return false;
    }
}

// ---- Points ----

/// A cloud whose edits wait for an update, which Apply gives them before it ends.
OZN_RANDOM_EDIT(CreateMultiPoint, 3) {
    const OzmCompRepPtr rep = PickPolygonRep(edits);
    if (!rep) return false;
    const OzmMultiPointPtr points = OzaCreateMultiPoint(rep);
    for (int i = 1 + edits.Below(8); i > 0; --i) points->AddPoint(SomePoint(edits));
    if (edits.OneIn(2)) points->ConvertToCloudType();
    return true;
}

OZN_RANDOM_EDIT(EditMultiPoint, 4) {
    const OzmMultiPointPtr points = edits.Pick<OzmMultiPoint>();
    if (!points) return false;
    // Past this test the points are a cloud: an array gains a point here, and so does one cloud in
    // four, by the same call.
    if (points->GetMultiPointType() == OzmMultiPoint::ARRAY_TYPE || edits.OneIn(4)) {
        points->AddPoint(SomePoint(edits));
        return true;
    }
    OzmPointCloud& cloud = *points->ModifyPointCloud();
    const std::uint64_t count = cloud.GetPointNum();
    const float at[3] = {static_cast<float>(edits.Real()), static_cast<float>(edits.Real()), 0};
    const std::uint64_t index = count == 0 ? 0 : edits.Below(count);
    bool done = true;
    // A removal or a move leaves its index vacated until an update renumbers the points. If index
    // 2 of 5 was removed and comes up again before that, the edit adds a point instead.
    switch (count == 0 || edits.IsVacated(points, index) ? 0 : edits.Below(3)) {
        case 0: {
            const float normal[3] = {0, 0, 1};
            const std::uint8_t color[4] = {1, 2, 3, 4};
            done = cloud.AddPoint(at, cloud.IsUseNormal() ? normal : nullptr, cloud.IsUseColor() ? color : nullptr,
                                  nullptr);
            break;
        }
        case 1:
            done = cloud.RemovePoint(index);
            edits.Vacate(points, index);
            break;
        default:
            done = cloud.MovePoint(index, at);
            edits.Vacate(points, index);
    }
    if (!done) ThrowRuntimeError("the cloud refused an edit");
    // Either the cloud is updated now and the record of vacated indexes is told of the
    // renumbering, or the points are noted as waiting for an update. Renumbered has to follow
    // UpdatePointCloud.
    if (edits.OneIn(2)) {
        cloud.UpdatePointCloud();
        edits.Renumbered(points);
    } else {
        edits.AwaitUpdate(points);
    }
    return true;
}

OZN_RANDOM_EDIT(ConvertMultiPoint, 1) {
    const OzmMultiPointPtr points = edits.Pick<OzmMultiPoint>();
    if (!points) return false;
    points->GetMultiPointType() == OzmMultiPoint::ARRAY_TYPE ? points->ConvertToCloudType()
                                                             : points->ConvertToArrayType();
    return true;
}

// ---- Polylines ----

void AddPolyline(RandomEdits& edits, OzmMultiPolyline& polylines) {
    polylines.AddPolyline();
    for (int i = 2 + edits.Below(3); i > 0; --i) {
        if (polylines.GetPolylineSetType() == OZM_POLYLINE_SET_TYPE_POINT_ARRAY) {
            polylines.AddVertexForLastPolyline(SomePoint(edits));
        } else {
            // In the other kind of set, lines refer to vertices by index, counted from 1: with 4
            // present, the draw gives 1 to 4. About half of the corners reuse a vertex in this
            // way, while an empty set gets a new one.
            const std::uint64_t present = polylines.GetAllVertexIndex(0, nullptr);
            polylines.AddVertexForLastPolyline(present && edits.OneIn(2) ? 1 + edits.Below(present)
                                                                         : polylines.AddVertex(SomePoint(edits)));
        }
    }
}

OZN_RANDOM_EDIT(CreateMultiPolyline, 3) {
    const OzmCompRepPtr rep = PickPolygonRep(edits);
    if (!rep) return false;
    const OzmMultiPolylinePtr polylines = OzaCreateMultiPolyline(rep, OzmPolylineSetType{edits.Below(2)});
    for (int i = edits.Below(3); i > 0; --i) AddPolyline(edits, *polylines);
    return true;
}

OZN_RANDOM_EDIT(EditMultiPolyline, 3) {
    const OzmMultiPolylinePtr polylines = edits.Pick<OzmMultiPolyline>();
    if (!polylines) return false;
    if (edits.OneIn(6)) {
        edits.OneIn(2) ? polylines->Clear() : polylines->InitializePolylineSet(OzmPolylineSetType{edits.Below(2)});
    } else {
        AddPolyline(edits, *polylines);
    }
    return true;
}

}  // namespace
}  // namespace ozn::test
