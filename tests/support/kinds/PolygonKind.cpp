#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmMultiPolyline.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "support/ArchiveBytes.h"
#include "support/ModelDump.h"

namespace ozn::test {
namespace {

std::vector<double> Coordinates(const std::vector<_qh_vec>& points) {
    std::vector<double> numbers;
    for (const _qh_vec& point : points) numbers.insert(numbers.end(), {point.x, point.y, point.z});
    return numbers;
}

OZN_DESCRIBE(OzmPolygonVolume, volume) {
    out.Field("set", volume.GetPolygonSetType(), "unloaded", volume.GetUnloadedVolumeActualIndex());
    out.Links("face", volume.GetFaceList());
    if (const OzmPolygonSet* set = volume.GetPolygonSet()) {
        // Every kind of set has the same general stored form.
        const ByteVector bytes = StoreBare([&](OzmArchive& ar) { ar << *set; });
        out.Field("polygons", std::hash<std::string>()({bytes.begin(), bytes.end()}));
    }
}

OZN_DESCRIBE(OzmPolygonFace, face) {
    out.Field("group", face.GetPolygonGroupIndex());
    out.Link("volume", face.GetVolume());
}

OZN_DESCRIBE(OzmTriangleSetSection, section) { out.Field("section", section.GetTgSectionID(), section.IsInSet()); }

OZN_DESCRIBE(OzmMultiPoint, points) {
    std::vector<_qh_vec> all(points.GetAllPoint(0, nullptr));
    points.GetAllPoint(all.size(), all.data());
    out.Field("kind", points.GetMultiPointType());
    out.Numbers("points", Coordinates(all));
}

OZN_DESCRIBE(OzmMultiPolyline, wires) {
    out.Field("kind", wires.GetPolylineSetType());
    std::vector<std::int64_t> polylines(wires.GetAllPolylineIndex(0, nullptr));
    wires.GetAllPolylineIndex(polylines.size(), polylines.data());
    for (const std::int64_t polyline : polylines) {
        std::vector<_qh_vec> points(wires.GetAllCoordInPolyline(polyline, 0, nullptr));
        wires.GetAllCoordInPolyline(polyline, points.size(), points.data());
        out.Numbers("polyline", Coordinates(points));
    }
}

}  // namespace
}  // namespace ozn::test
