/*
 * Answers read requests on the polygon set by turning the start-only tables into half-open index
 * ranges. GetLoopRange and GetTVertexRange do this for polygons and loops, and the listing methods
 * pass such ranges on to be written into the caller's buffer. Strips and fans share GetRun and
 * GetRunPolygon, which look up a run by its first triangle and rebuild its data from the stored
 * polygons. Nothing is cached, so results follow later additions, and a range of the last polygon
 * or loop can grow.
 */
#include <algorithm>
#include <iterator>

#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {

using OzmPolygonIndexUtil::FillIndexRange;

namespace {

/// Entry i of `zStarts` owns the items up to the start of the next entry, and the last one all the rest.
std::int64_t st_GetEndOfEntry(const std::vector<std::int64_t>& zStarts, std::int64_t i, std::int64_t iEndOfItems) {
    // With starts 0, 1, 5 and 8 items, entry 1 owns items 1 to 4 and entry 2 owns 5 to 7. The
    // index itself is not checked here.
    return i + 1 < std::ssize(zStarts) ? zStarts[i + 1] : iEndOfItems;
}

}  // namespace

OzmDefaultPolygonSet::Range OzmDefaultPolygonSet::GetLoopRange(std::int64_t iPolygon) const {
    // A braced list is evaluated from left to right, so CheckedAt sees the index before
    // st_GetEndOfEntry uses it. The last polygon reaches to the end of the loop table, which is
    // how AddInnerLoopToLastPolygon extends it.
    return {CheckedAt(m_zPolygons, iPolygon), st_GetEndOfEntry(m_zPolygons, iPolygon, std::ssize(m_zLoops))};
}

OzmDefaultPolygonSet::Range OzmDefaultPolygonSet::GetTVertexRange(std::int64_t iLoop) const {
    return {CheckedAt(m_zLoops, iLoop), st_GetEndOfEntry(m_zLoops, iLoop, std::ssize(m_zTVertices))};
}

// The loops of a polygon are stored one after another, and so are their corners, so one range
// covers them all. It relies on a polygon having at least one loop, which AppendPolygon provides.
OzmDefaultPolygonSet::Range OzmDefaultPolygonSet::GetTVertexRangeOfPolygon(std::int64_t iPolygon) const {
    const Range zLoops = GetLoopRange(iPolygon);
    return {GetTVertexRange(zLoops.iBegin).iBegin, GetTVertexRange(zLoops.iEnd - 1).iEnd};
}

std::int32_t OzmDefaultPolygonSet::GetRequiredIndexSize() const {
    // The sizes count the placeholder, so the largest one is one above the highest index in that
    // table. Strips and fans need no part in this, since they are identified by polygon indices.
    return OzmPolygonIndexUtil::GetBitLength(std::max({m_zCoordinates.size(), m_zVectors.size(), m_zTVertices.size(),
                                                       m_zLoops.size(), m_zPolygons.size(), m_zPolygonGroups.size()}));
}

OzmPolygonSetType OzmDefaultPolygonSet::GetDataType() const { return m_eDataType; }

OzmPolygonSetNormalVectorMode OzmDefaultPolygonSet::GetNormalVectorMode() const { return m_eNormalVectorMode; }

std::uint64_t OzmDefaultPolygonSet::GetAllPolygonIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return FillIndexRange(GetPolygonIndexBegin(), GetPolygonIndexEnd(), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllPolygonIndex");
}

std::uint64_t OzmDefaultPolygonSet::GetAllLoopIndexInPolygon(std::int64_t iPolygon, std::uint64_t nAllocatedIndex,
                                                             std::int64_t* aiIndex) const try {
    const Range zLoops = GetLoopRange(iPolygon);
    return FillIndexRange(zLoops.iBegin, zLoops.iEnd, nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllLoopIndexInPolygon");
}

// Loop indices are unique in the whole set, so the polygon is not needed to find the corners.
std::uint64_t OzmDefaultPolygonSet::GetAllTVertexIndexInLoop(std::int64_t /*iPolygon*/, std::int64_t iLoop,
                                                             std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const
    try {
    const Range zCorners = GetTVertexRange(iLoop);
    return FillIndexRange(zCorners.iBegin, zCorners.iEnd, nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllTVertexIndexInLoop");
}

// The corner index counts through the whole set, not from the start of the loop, which makes the
// polygon and the loop redundant here.
std::int64_t OzmDefaultPolygonSet::GetTVertexVertexIndex(std::int64_t /*iPolygon*/, std::int64_t /*iLoop*/,
                                                         std::int64_t iTVertex) const try {
    return CheckedAt(m_zTVertices, iTVertex).iVertex;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetTVertexVertexIndex");
}

// Hides from callers where the vector index is kept: in the corner itself in per-corner mode, or
// equal to the vertex index in per-vertex mode. Any other mode is refused, as there is no normal
// to name.
std::int64_t OzmDefaultPolygonSet::GetTVertexNormalVectorIndex(std::int64_t /*iPolygon*/, std::int64_t /*iLoop*/,
                                                               std::int64_t iTVertex) const try {
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_TVERTEX) return CheckedAt(m_zTVertices, iTVertex).iVector;
    OZN_REQUIRE(m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX, "Invalid normal vector mode.");
    return CheckedAt(m_zTVertices, iTVertex).iVertex;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetTVertexNormalVectorIndex");
}

std::int64_t OzmDefaultPolygonSet::GetVertexNormalVectorIndex(std::int64_t iVertex) const try {
    OZN_ASSERT(GetNormalVectorMode() == OZM_NORM_VEC_MODE_PER_VERTEX);
    // Vertex and vector tables run in parallel in this mode, so the index carries over unchanged.
    return iVertex;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetVertexNormalVectorIndex");
}

std::uint64_t OzmDefaultPolygonSet::GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    // Starts at 1 to leave out the placeholder. Without vertices the range is 1 to 1 and thus
    // empty.
    return FillIndexRange(1, std::ssize(m_zCoordinates), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllVertexIndex");
}

std::uint64_t OzmDefaultPolygonSet::GetAllVectorIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return FillIndexRange(1, std::ssize(m_zVectors), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllVectorIndex");
}

_qh_vec OzmDefaultPolygonSet::GetVertexCoord(std::int64_t iVertex) const try {
    return CheckedAt(m_zCoordinates, iVertex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetVertexCoord");
}

_qh_vec OzmDefaultPolygonSet::GetVector(std::int64_t iVector) const try {
    return CheckedAt(m_zVectors, iVector);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetVector");
}

std::uint64_t OzmDefaultPolygonSet::GetAllPolygonGroupIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const
    try {
    return FillIndexRange(1, std::ssize(m_zPolygonGroups), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllPolygonGroupIndex");
}

std::uint64_t OzmDefaultPolygonSet::GetAllPolygonIndexInPolygonGroup(std::int64_t iGroup, std::uint64_t nAllocatedIndex,
                                                                     std::int64_t* aiPolygon) const try {
    const PolygonGroup& zGroup = CheckedAt(m_zPolygonGroups, iGroup);
    if (nAllocatedIndex > 0) OZN_ASSERT(aiPolygon != NULL);
    // The indices come in the order in which the group was given, and they need not be
    // consecutive, so a list is copied instead of a range.
    return CopyIndexList(zGroup, nAllocatedIndex, aiPolygon);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllPolygonIndexInPolygonGroup");
}

// A strip is known by the polygon index of its first triangle, so strips made of polygons 5 to 7
// and 8 to 9 are listed as 5 and 8. The result is the number of strips even if the buffer is
// smaller; a call with zero capacity therefore tells the size needed.
std::uint64_t OzmDefaultPolygonSet::GetAllTriStripIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiTriStrip) const
    try {
    OZN_ASSERT(nAllocatedIndex == 0 || aiTriStrip != NULL);
    return m_zStrips.ListFirstTriangles(nAllocatedIndex, aiTriStrip);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllTriStripIndex");
}

// Gives back the vertex and normal indices from which the strip was built. iTriStrip must be the
// first triangle: for a strip of polygons 5 to 7, asking for 6 finds nothing and returns 0.
std::uint64_t OzmDefaultPolygonSet::GetTriStrip(std::int64_t iTriStrip, std::uint64_t nAllocatedIndex,
                                                std::int64_t* aiVertex, std::int64_t* aiNormal) const try {
    OZN_ASSERT(GetPolygonIndexBegin() <= iTriStrip);
    return GetRun(m_zStrips, iTriStrip, nAllocatedIndex, aiVertex, aiNormal);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetTriStrip");
}

// Lists the polygons that make up the strip, where GetTriStrip lists its corners. A strip of three
// triangles has three entries here and five there.
std::uint64_t OzmDefaultPolygonSet::GetTriStripPolygon(std::int64_t iTriStrip, std::uint64_t nAllocatedIndex,
                                                       std::int64_t* aiPolygon) const try {
    OZN_ASSERT(GetPolygonIndexBegin() <= iTriStrip);
    return GetRunPolygon(m_zStrips, iTriStrip, nAllocatedIndex, aiPolygon);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetTriStripPolygon");
}

std::uint64_t OzmDefaultPolygonSet::GetAllTriFanIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiTriFan) const try {
    OZN_ASSERT(nAllocatedIndex == 0 || aiTriFan != NULL);
    return m_zFans.ListFirstTriangles(nAllocatedIndex, aiTriFan);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetAllTriFanIndex");
}

std::uint64_t OzmDefaultPolygonSet::GetTriFan(std::int64_t iTriFan, std::uint64_t nAllocatedIndex,
                                              std::int64_t* aiVertex, std::int64_t* aiNormal) const try {
    OZN_ASSERT(GetPolygonIndexBegin() <= iTriFan);
    return GetRun(m_zFans, iTriFan, nAllocatedIndex, aiVertex, aiNormal);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetTriFan");
}

std::uint64_t OzmDefaultPolygonSet::GetTriFanPolygon(std::int64_t iTriFan, std::uint64_t nAllocatedIndex,
                                                     std::int64_t* aiPolygon) const try {
    OZN_ASSERT(GetPolygonIndexBegin() <= iTriFan);
    return GetRunPolygon(m_zFans, iTriFan, nAllocatedIndex, aiPolygon);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::GetTriFanPolygon");
}

// Rebuilds the compact form of a run from its triangles and returns its full length, triangles
// plus two, however few entries fit in the buffers. Either output may be null if the other is
// given. The result is 0 if no run starts at iFirst.
std::uint64_t OzmDefaultPolygonSet::GetRun(const RunList& zList, std::int64_t iFirst, std::uint64_t nAllocatedIndex,
                                           std::int64_t* aiVertex, std::int64_t* aiNormal) const {
    OZN_REQUIRE(m_eNormalVectorMode != OZM_NORM_VEC_MODE_UNKNOWN, "OZM_NORM_VEC_MODE_UNKNOWN != eNormalVectorMode");
    // Without normals the vertex array is the one output that can be filled, so it has to be
    // there.
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_NONE) OZN_ASSERT(nAllocatedIndex == 0 || aiVertex != NULL);
    OZN_ASSERT(nAllocatedIndex == 0 || (aiVertex != NULL || aiNormal != NULL));
    const std::uint64_t nTriangle = zList.CountTriangles(iFirst);
    if (nTriangle == 0) return 0;

    // The first triangle gives three entries, and every later one its last corner.
    for (std::uint64_t i = 0; i < std::min(nAllocatedIndex, nTriangle + 2); ++i) {
        // Entries 0, 1 and 2 are corners 0, 1 and 2 of the first triangle. Entry 3 is corner 2 of
        // the second triangle, entry 4 corner 2 of the third. This fits strips and fans alike,
        // because AddRun puts the newest input entry last in each triangle.
        const std::int64_t iCorner = std::min<std::int64_t>(i, 2);
        const std::int64_t iPolygon = iFirst + static_cast<std::int64_t>(i) - iCorner;
        const Range zLoops = GetLoopRange(iPolygon);
        const Range zCorners = GetTVertexRange(zLoops.iBegin);
        // A recorded run may cover polygons that are not plain triangles, for instance one set
        // through the serialization methods. The result is then 0, though earlier entries may
        // already be written. Polygons beyond the buffer's capacity are not examined.
        if (zLoops.iEnd - zLoops.iBegin != 1 || zCorners.iEnd - zCorners.iBegin != 3) return 0;
        if (aiVertex) aiVertex[i] = GetTVertexVertexIndex(iPolygon, zLoops.iBegin, zCorners.iBegin + iCorner);
        // In a set without normals this lookup refuses, so aiNormal must be null there if any
        // entry is to be written.
        if (aiNormal) aiNormal[i] = GetTVertexNormalVectorIndex(iPolygon, zLoops.iBegin, zCorners.iBegin + iCorner);
    }
    return nTriangle + 2;
}

std::uint64_t OzmDefaultPolygonSet::GetRunPolygon(const RunList& zList, std::int64_t iFirst,
                                                  std::uint64_t nAllocatedIndex, std::int64_t* aiPolygon) const {
    OZN_REQUIRE(m_eNormalVectorMode != OZM_NORM_VEC_MODE_UNKNOWN, "OZM_NORM_VEC_MODE_UNKNOWN != eNormalVectorMode");
    OZN_ASSERT(nAllocatedIndex == 0 || aiPolygon != NULL);
    // The triangles of a run are consecutive polygons, so the count is enough to form the range.
    // An unknown run has count 0 and gives an empty range. The shape of the polygons is not tested
    // here, unlike in GetRun.
    return FillIndexRange(iFirst, iFirst + static_cast<std::int64_t>(zList.CountTriangles(iFirst)), nAllocatedIndex,
                          aiPolygon);
}

// Finds the run that starts at iFirst and returns its length, or 0 if there is none. The binary
// search is valid just for ascending starts, hence the linear search when Add has seen them out of
// order. If two runs share a start, both searches take the one added first.
std::uint64_t OzmDefaultPolygonSet::RunList::CountTriangles(std::int64_t iFirst) const {
    const auto it = bSorted
                        ? std::partition_point(zRuns.begin(), zRuns.end(), [&](Range z) { return z.iBegin < iFirst; })
                        : std::find_if(zRuns.begin(), zRuns.end(), [&](Range z) { return z.iBegin == iFirst; });
    // The binary search stops at the first start not below iFirst, which can belong to another
    // run: with starts 1 and 6, a search for 4 lands on 6. The last comparison keeps an empty or
    // reversed range from turning into a huge unsigned number; a run from 6 to 9 gives 3.
    return it != zRuns.end() && it->iBegin == iFirst && it->iEnd > iFirst ? it->iEnd - iFirst : 0;
}

// Writes no more than fits but returns the number of runs. The order is that of adding, which need
// not be ascending.
std::uint64_t OzmDefaultPolygonSet::RunList::ListFirstTriangles(std::uint64_t nAllocatedIndex,
                                                                std::int64_t* aiIndex) const {
    for (std::uint64_t i = 0; i < nAllocatedIndex && i < zRuns.size(); ++i) aiIndex[i] = zRuns[i].iBegin;
    return zRuns.size();
}

}  // namespace ozn
