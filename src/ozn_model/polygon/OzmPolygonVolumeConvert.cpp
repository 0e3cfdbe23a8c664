/*
 * Turns a volume's polygons into a triangle mesh and back. Both directions build the complete new
 * set before they exchange it, so a failure while building leaves the volume with its old set.
 * Each goes in two passes, vertices before triangles, joined by a map from old vertex indexes to
 * new ones. The way to a mesh drops the volume's faces, while the way back keeps them.
 */
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/mesh/facade/OzmMultiTrianglePrimitiveSet.h"
#include "ozn/model/mesh/facade/OzmTgMultiTrianglePrimitiveVisitor.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {
namespace {

// ---- To a triangle set ----

using PointIds = std::unordered_map<std::int64_t, std::int64_t>;

PointIds st_AddPoints(const OzmPolygonSet& zSet, OzmTgMultiTriangleCreator& zCreator) {
    std::vector<std::int64_t> zVertices;
    OzmPolygonIndexUtil::FetchIndexList(zVertices, [&](auto n, auto ai) { return zSet.GetAllVertexIndex(n, ai); });
    PointIds zPointIds(zVertices.size());
    for (const std::int64_t iVertex : zVertices) {
        const _qh_vec zPoint = zSet.GetVertexCoord(iVertex);
        // The mesh takes float coordinates, so a point can move: 16777217 becomes 16777216, and
        // two vertices that close can end up in one place. The subscript creates the map entry,
        // and AddPoint writes the new id straight into it.
        const bool bRet = zCreator.AddPoint(static_cast<float>(zPoint.x), static_cast<float>(zPoint.y),
                                            static_cast<float>(zPoint.z), &zPointIds[iVertex]);
        OZN_ASSERT(bRet);
    }
    return zPointIds;
}

void st_AddTriangles(const OzmPolygonSet& zSet, const PointIds& zPointIds, OzmTgMultiTriangleCreator& zCreator) {
    std::vector<std::int64_t> zPolygons;
    OzmPolygonIndexUtil::FetchIndexList(zPolygons, [&](auto n, auto ai) { return zSet.GetAllPolygonIndex(n, ai); });
    for (const std::int64_t iPolygon : zPolygons) {
        std::int64_t iLoop = 0;
        // The buffer has room for one loop and the count must be exactly one, so a polygon with a
        // hole does not pass. The corner count below is held to three in the same way.
        const std::uint64_t nAllLoopNum = zSet.GetAllLoopIndexInPolygon(iPolygon, 1, &iLoop);
        OZN_ASSERT(nAllLoopNum == 1);
        std::int64_t aiCorner[3];
        const std::uint64_t nAllTVertexNum = zSet.GetAllTVertexIndexInLoop(iPolygon, iLoop, 3, aiCorner);
        OZN_ASSERT(nAllTVertexNum == 3);
        // Each entry starts as a corner index and is overwritten with a point id: corner 7 on
        // vertex 12, which was added as point 3, becomes 3. A vertex that the set did not list has
        // no id and throws.
        for (std::int64_t& iCorner : aiCorner) {
            const auto it = zPointIds.find(zSet.GetTVertexVertexIndex(iPolygon, iLoop, iCorner));
            if (it == zPointIds.end()) ThrowOutOfRange();
            iCorner = it->second;
        }
        const bool bRet = zCreator.AddTriangle(aiCorner[0], aiCorner[1], aiCorner[2], nullptr);
        OZN_ASSERT(bRet);
    }
}

/// Null when the mesh cannot be built.
OzmTriangleSet* st_CreateTriangleSet(const OzmPolygonSet& zSet) {
    OzmTgMultiTriangleCreator zCreator;
    // The inner call runs first, as an argument is evaluated before the function is entered, so
    // the points are in the creator before a triangle names them.
    st_AddTriangles(zSet, st_AddPoints(zSet, zCreator), zCreator);

    auto pzNew = std::make_unique<OzmTriangleSet>();
    const auto& zLayers = OzmTgMeshAccess::Layers(*pzNew);
    // Narrowing to float can flatten a thin triangle. Degenerate triangles are therefore let in
    // while the mesh is built and removed afterwards, and the switch gets its former value back
    // before the set is handed out.
    const bool bWasEnabled = zLayers.SetEnableCreateDegenerateTriangle(true);
    if (!zCreator.Create(pzNew.get(), nullptr, nullptr) || !pzNew->RemoveAllDegenerateTriangle()) return nullptr;
    zLayers.SetEnableCreateDegenerateTriangle(bWasEnabled);
    // The caller owns the result and has to pass it on to a volume or delete it.
    return pzNew.release();
}

// ---- To a default set ----

/// Copies vertices or triangles, as its type says. The map leads from the mesh's vertices to the set's.
class CopyingVisitor : public OzmTgMultiTrianglePrimitiveVisitor {
public:
    CopyingVisitor(VisitorType eType, OzmDefaultPolygonSet& zSet, OzmMultiTriangleVertexMap& zVertexMap)
        : OzmTgMultiTrianglePrimitiveVisitor(eType), m_zSet(zSet), m_zVertexMap(zVertexMap) {}

    std::int32_t DoForVertexWithData(std::int64_t iVertex, const float afPoint[3]) override {
        // The map keeps the index that the set gave out. If mesh vertex 40 becomes vertex 0, a
        // triangle corner at 40 is later written as 0.
        const std::int64_t iNew = m_zSet.AddVertex({afPoint[0], afPoint[1], afPoint[2]});
        return m_zVertexMap.insert(iVertex, &iNew) ? kGoOn : kStop;
    }

    // Works from the vertex indexes and leaves the coordinates unused, so triangles that share a
    // mesh vertex share the copied one: two triangles on a common edge give 4 vertices, not 6. A
    // vertex missing from the map stops the walk before its polygon is added.
    std::int32_t DoForTriangleWithData(std::int64_t, const std::int64_t aiVertex[3], const float[9]) override {
        std::int64_t aiNew[3];
        for (int k = 0; k < 3; ++k) {
            const void* pNew = m_zVertexMap.get_data(aiVertex[k]);
            if (!pNew) return kStop;
            // The map hands out untyped data, and memcpy reads it without relying on its
            // alignment.
            std::memcpy(&aiNew[k], pNew, sizeof aiNew[k]);
        }
        m_zSet.AddPolygon(3, aiNew, nullptr);
        return kGoOn;
    }

private:
    static constexpr std::int32_t kGoOn = 0;
    static constexpr std::int32_t kStop = 1;

    OzmDefaultPolygonSet& m_zSet;
    OzmMultiTriangleVertexMap& m_zVertexMap;
};

/// Null when the mesh cannot be walked.
OzmDefaultPolygonSet* st_CreateDefaultSet(const OzmTriangleSet& zMesh) {
    auto pzNew = std::make_unique<OzmDefaultPolygonSet>(OZM_NORM_VEC_MODE_NONE);
    OzmMultiTriangleVertexMap zVertexMap(&zMesh, sizeof(std::int64_t));
    CopyingVisitor zVertices(CopyingVisitor::kVertexWithData, *pzNew, zVertexMap);
    CopyingVisitor zTriangles(CopyingVisitor::kTriangleWithData, *pzNew, zVertexMap);
    // The order matters: the first walk fills the map that the second reads, and the second does
    // not start if the first fails. After a failure in either, the unique_ptr frees the partly
    // filled set.
    return zMesh.DoForPrimitive(&zVertices) && zMesh.DoForPrimitive(&zTriangles) ? pzNew.release() : nullptr;
}

}  // namespace

void OzmPolygonVolume::ConvertToTriangleSetType() try {
    OZN_REQUIRE(m_ePolygonSetType != NULL_TYPE && m_ePolygonSetType != TRIANGLE_TYPE,
                "NULL_TYPE != m_ePolygonSetType.Get() && TRIANGLE_TYPE != m_ePolygonSetType.Get()");
    const OzmPolygonSet* pzSet = GetPolygonSet();
    // Tested before any building, since st_AddTriangles accepts just polygons with one loop of
    // three corners.
    OZN_ASSERT(pzSet->GetDataType() == OZM_POLYGON_SET_TYPE_TRIANGULATED);
    // With no polygons there is nothing to build, so the volume gets a new empty mesh. Vertices
    // that no polygon uses are not carried over.
    if (pzSet->GetAllPolygonIndex(0, nullptr) == 0) {
        InitializePolygonSetByTriangleSet();
        return;
    }
    OzmTriangleSet* pzSetNew = st_CreateTriangleSet(*pzSet);
    OZN_ASSERT(pzSetNew != NULL);
    // This destroys the old set, so pzSet must not be used afterwards. The volume now owns
    // pzSetNew.
    ReplacePolygonSetByTriangleSet(pzSetNew);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::ConvertToTriangleSetType");
}

void OzmPolygonVolume::ConvertTriangleSetTypeToDefaultPolygonSetType() try {
    // Reading the mesh sends no notices; they go out with the exchange at the end, once the new
    // set exists.
    const OzmTriangleSet* pzTriSet = GetTriangleSetNotForEdit();
    OZN_ASSERT(pzTriSet != NULL);
    OzmDefaultPolygonSet* pzSet = st_CreateDefaultSet(*pzTriSet);
    OZN_ASSERT(pzSet != NULL);
    ReplacePolygonSetByDefaultPolygonSet(pzSet);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::ConvertTriangleSetTypeToDefaultPolygonSetType");
}

}  // namespace ozn
