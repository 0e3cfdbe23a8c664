/*
 * Converts a polygon set between having no normals, a normal index at each corner and one normal
 * per vertex. The two Force methods choose the steps and do nothing if the mode is already right.
 * Going from no normals to vertex normals passes through corner normals, because the averaging
 * step reads a normal for each corner. The conversions rewrite the vector table, the corners'
 * vector indices and the mode together, since GetTVertexNormalVectorIndex interprets a corner
 * according to the mode.
 */
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

_qh_vec st_UnitOrZero(double dZeroTol, const _qh_vec& zVector) {
    double adVector[3] = {zVector.x, zVector.y, zVector.z};
    // Normalises in place. A nonzero result from zqVecUnt counts as failure and yields the zero
    // vector, so callers get no error for a degenerate direction.
    if (zqVecUnt(dZeroTol, adVector, adVector) != 0) zqVecIni(adVector, 0);
    return {adVector[0], adVector[1], adVector[2]};
}

}  // namespace

void OzmDefaultPolygonSet::ForceTVertexNormalVectorMode(double dZeroTol) try {
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX) {
        ReformatNormalVectorModeFromVertexToTVertex();
    } else if (m_eNormalVectorMode != OZM_NORM_VEC_MODE_PER_TVERTEX) {
        ReformatNormalVectorModeFromNoNormalToTVertex(dZeroTol);
    }
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ForceTVertexNormalVectorMode");
}

void OzmDefaultPolygonSet::ForceVertexNormalVectorMode(double dZeroTol) try {
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX) return;
    // Gives the corners flat polygon normals first, and these are then averaged like any others.
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_NONE) ReformatNormalVectorModeFromNoNormalToTVertex(dZeroTol);
    ReformatNormalVectorModeFromTVertexToVertex(dZeroTol);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ForceVertexNormalVectorMode");
}

void OzmDefaultPolygonSet::ReformatNormalVectorModeFromVertexToTVertex() {
    m_eNormalVectorMode = OZM_NORM_VEC_MODE_PER_TVERTEX;
    // Vertex i used vector i, so the vertex index is already the right vector index and the vector
    // table stays untouched.
    for (TVertex& zCorner : m_zTVertices) zCorner.iVector = zCorner.iVertex;
}

// Creates one vector per polygon, stored under the polygon's own index: the corners of polygon 3
// all point to vector 3. Whatever the vector table held before is overwritten or cut off.
void OzmDefaultPolygonSet::ReformatNormalVectorModeFromNoNormalToTVertex(double dZeroTol) try {
    m_zVectors.resize(m_zPolygons.size());
    m_eNormalVectorMode = OZM_NORM_VEC_MODE_PER_TVERTEX;
    for (std::int64_t iPolygon = GetPolygonIndexBegin(); iPolygon < GetPolygonIndexEnd(); ++iPolygon) {
        m_zVectors[iPolygon] = CalcLoopNormal(dZeroTol, iPolygon, m_zPolygons[iPolygon]);
        const Range zCorners = GetTVertexRangeOfPolygon(iPolygon);
        // The range spans the inner loops as well, so their corners share the normal computed from
        // the outer loop.
        for (std::int64_t i = zCorners.iBegin; i < zCorners.iEnd; ++i) m_zTVertices[i].iVector = iPolygon;
    }
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReformatNormalVectorModeFromNoNomalToTVertex");
}

// Sums the normals meeting at a vertex and scales the sum to unit length: (1,0,0) and (0,1,0) give
// about (0.71,0.71,0). Normals are added as stored, without weighting by area. A vertex without
// corners, or whose normals cancel out, gets the zero vector.
void OzmDefaultPolygonSet::ReformatNormalVectorModeFromTVertexToVertex(double dZeroTol) try {
    std::vector<_qh_vec> zSums(m_zCoordinates.size());
    // For each vertex, its first corner on the latest outer loop that has one.
    std::vector<std::int64_t> zOuterCorners(m_zCoordinates.size(), INDEX_NONE);

    for (std::int64_t iPolygon = GetPolygonIndexBegin(); iPolygon < GetPolygonIndexEnd(); ++iPolygon) {
        const std::int64_t iOuterLoop = m_zPolygons[iPolygon];
        const Range zOuter = GetTVertexRange(iOuterLoop);
        // Walking backwards lets the first corner win when a vertex occurs twice on the loop.
        for (std::int64_t i = zOuter.iEnd - 1; i >= zOuter.iBegin; --i) zOuterCorners[m_zTVertices[i].iVertex] = i;

        const Range zCorners = GetTVertexRangeOfPolygon(iPolygon);
        for (std::int64_t i = zCorners.iBegin; i < zCorners.iEnd; ++i) {
            const std::int64_t iVertex = m_zTVertices[i].iVertex;
            // The table is not cleared between polygons. Corner indices grow from polygon to
            // polygon, so an entry below zOuter.iBegin is a leftover: with an outer loop at
            // corners 10 to 13, a 7 means that the vertex is not on it. The method stops here
            // before it has changed any member.
            OZN_REQUIRE(zOuterCorners[iVertex] >= zOuter.iBegin, "iTVertex < iTVertexEnd");
            const _qh_vec zNormal =
                GetVector(GetTVertexNormalVectorIndex(iPolygon, iOuterLoop, zOuterCorners[iVertex]));
            _qh_vec& zSum = zSums[iVertex];
            zSum = {zSum.x + zNormal.x, zSum.y + zNormal.y, zSum.z + zNormal.z};
        }
    }
    for (_qh_vec& zSum : zSums) zSum = st_UnitOrZero(dZeroTol, zSum);

    // The mode may change only after the sums are done, because until then the lookup must return
    // the corners' own vector indices.
    m_eNormalVectorMode = OZM_NORM_VEC_MODE_PER_VERTEX;
    m_zVectors.swap(zSums);
    for (TVertex& zCorner : m_zTVertices) zCorner.iVector = INDEX_NONE;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReformatNormalVectorModeFromTVertexToVertex");
}

// Takes the cross product of the edges from the first corner to the second and third; later
// corners have no influence. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), so a
// counter-clockwise loop faces the viewer. Fewer than three corners give the zero vector.
_qh_vec OzmDefaultPolygonSet::CalcLoopNormal(double dZeroTol, std::int64_t iPolygon, std::int64_t iLoop) const try {
    const Range zCorners = GetTVertexRange(iLoop);
    if (zCorners.iEnd - zCorners.iBegin < 3) return {};
    const auto fnPoint = [&](std::int64_t i) {
        return GetVertexCoord(GetTVertexVertexIndex(iPolygon, iLoop, zCorners.iBegin + i));
    };
    const _qh_vec p0 = fnPoint(0), p1 = fnPoint(1), p2 = fnPoint(2);
    const _qh_vec a = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const _qh_vec b = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    // The tolerance is applied with the unscaled product, whose length is twice the area of the
    // triangle.
    return st_UnitOrZero(dZeroTol, {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::CalcLoopNormal");
}

}  // namespace ozn
