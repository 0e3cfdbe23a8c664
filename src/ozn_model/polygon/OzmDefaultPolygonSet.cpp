/*
 * Builds and edits a polygon mesh kept in flat tables that refer to one another by index: a
 * polygon entry holds its first loop, a loop entry its first corner, and a corner its vertex and,
 * in one mode, its vector. Ends are not stored, because an entry stops where the next one starts,
 * so tables grow at the back. Vertices, and vectors where the mode uses them, must be in place
 * before a polygon names them. The adding methods check their input first and then go through
 * AppendPolygon and AddLoop. Strips and fans are ordinary triangles, plus a polygon range noted in
 * a side list.
 */
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {

// The six tables begin with one placeholder entry, which makes 1 the first index handed out for a
// real item. The strip and fan lists have no placeholder.
OzmDefaultPolygonSet::OzmDefaultPolygonSet(OzmPolygonSetNormalVectorMode eNormalVectorMode)
    : m_eNormalVectorMode(eNormalVectorMode),
      m_zCoordinates(1),
      m_zVectors(1),
      m_zTVertices(1),
      m_zLoops(1),
      m_zPolygons(1),
      m_zPolygonGroups(1) {}

// The strip and fan lists are not taken over, so the copy has their triangles as plain polygons.
OzmDefaultPolygonSet::OzmDefaultPolygonSet(const OzmDefaultPolygonSet& zOther)
    : OzmPolygonSet(zOther),
      m_eNormalVectorMode(zOther.m_eNormalVectorMode),
      m_eDataType(zOther.m_eDataType),
      m_zCoordinates(zOther.m_zCoordinates),
      m_zVectors(zOther.m_zVectors),
      m_zTVertices(zOther.m_zTVertices),
      m_zLoops(zOther.m_zLoops),
      m_zPolygons(zOther.m_zPolygons),
      m_zPolygonGroups(zOther.m_zPolygonGroups) {}

OzmDefaultPolygonSet::~OzmDefaultPolygonSet() = default;

// Copies first and swaps afterwards: if memory runs out while zCopy is built, this set still has
// its old content.
OzmDefaultPolygonSet& OzmDefaultPolygonSet::operator=(const OzmDefaultPolygonSet& zOther) try {
    if (this == &zOther) return *this;
    OzmDefaultPolygonSet zCopy(zOther);
    m_eNormalVectorMode = zCopy.m_eNormalVectorMode;
    m_eDataType = zCopy.m_eDataType;
    m_zCoordinates.swap(zCopy.m_zCoordinates);
    m_zVectors.swap(zCopy.m_zVectors);
    m_zTVertices.swap(zCopy.m_zTVertices);
    m_zLoops.swap(zCopy.m_zLoops);
    m_zPolygons.swap(zCopy.m_zPolygons);
    m_zPolygonGroups.swap(zCopy.m_zPolygonGroups);
    // The old runs name polygons of the replaced tables, so they must go. The source's runs are
    // not taken over, as in the copy constructor.
    m_zStrips = {};
    m_zFans = {};
    return *this;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::operator=");
}

OzmDefaultPolygonSet* OzmDefaultPolygonSet::CreateClone() const try {
    return new OzmDefaultPolygonSet(*this);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::CreateClone");
}

// Empties the set by assigning a fresh one, so indices obtained earlier no longer refer to
// anything. The mode is tested before the old content is dropped.
void OzmDefaultPolygonSet::Initialize(OzmPolygonSetNormalVectorMode eNormalVectorMode) try {
    OZN_ASSERT(IsSupportedNormalVectorMode(eNormalVectorMode));
    *this = OzmDefaultPolygonSet(eNormalVectorMode);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::Initialize");
}

bool OzmDefaultPolygonSet::IsSupportedNormalVectorMode(OzmPolygonSetNormalVectorMode eNormalVectorMode) {
    // Relies on the numeric order of the enumerators: a mode placed between these two would be
    // accepted here and must then be handled wherever the mode is tested.
    return OZM_NORM_VEC_MODE_PER_TVERTEX <= eNormalVectorMode && eNormalVectorMode <= OZM_NORM_VEC_MODE_NONE;
}

// The extra entry is the placeholder at index 0. The other tables reserve in the same way.
void OzmDefaultPolygonSet::ReserveVertex(std::uint64_t nCount) try { m_zCoordinates.reserve(nCount + 1); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReserveVertex");
}

void OzmDefaultPolygonSet::ReserveVector(std::uint64_t nCount) try { m_zVectors.reserve(nCount + 1); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReserveVector");
}

void OzmDefaultPolygonSet::ReserveTVertex(std::uint64_t nCount) try { m_zTVertices.reserve(nCount + 1); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReserveTVertex");
}

void OzmDefaultPolygonSet::ReserveLoop(std::uint64_t nCount) try { m_zLoops.reserve(nCount + 1); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReserveLoop");
}

void OzmDefaultPolygonSet::ReservePolygon(std::uint64_t nCount) try { m_zPolygons.reserve(nCount + 1); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReservePolygon");
}

void OzmDefaultPolygonSet::ReservePolygonGroup(std::uint64_t nCount) try {
    m_zPolygonGroups.reserve(nCount + 1);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReservePolygonGroup");
}

// Counts runs, not triangles, and needs no extra entry because run lists have no placeholder. The
// triangles themselves need room through ReservePolygon, ReserveLoop and ReserveTVertex.
void OzmDefaultPolygonSet::ReserveStrip(std::uint64_t nCount) try { m_zStrips.zRuns.reserve(nCount); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReserveStrip");
}

void OzmDefaultPolygonSet::ReserveFan(std::uint64_t nCount) try { m_zFans.zRuns.reserve(nCount); } catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::ReserveFan");
}

// Returns the index by which polygons refer to the point. The first call makes the size 2 and so
// returns 1. Equal points are not merged.
std::int64_t OzmDefaultPolygonSet::AddVertex(const _qh_vec& zPoint) try {
    m_zCoordinates.push_back(zPoint);
    return std::ssize(m_zCoordinates) - 1;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddVertex");
}

// In per-vertex mode a vector belongs to the vertex with the same index, so vectors have to be
// added in the order of the vertices.
std::int64_t OzmDefaultPolygonSet::AddVector(const _qh_vec& zVector) try {
    m_zVectors.push_back(zVector);
    return std::ssize(m_zVectors) - 1;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddVector");
}

// Adds a polygon with one outer loop and returns its index. The checks come before the first
// append, so a corner refused by CheckCorners leaves no half-written loop behind. In per-vertex
// mode the vectors of the vertices must already have been added.
std::int64_t OzmDefaultPolygonSet::AddPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                              const std::int64_t* aiNormalVector) try {
    CheckLoopArrays(aiVertex, aiNormalVector);
    CheckOneVectorPerVertex();
    CheckCorners(nVertex, aiVertex, aiNormalVector);
    return AppendPolygon(nVertex, aiVertex, aiNormalVector);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddPolygon");
}

// Variant of AddPolygon for sets whose vectors may be fewer than their vertices. It fills the gap
// instead of insisting on equal counts.
std::int64_t OzmDefaultPolygonSet::AddStoredPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                                    const std::int64_t* aiNormalVector) try {
    // CheckCorners looks up the vertex index in the vector table too, so the table must be long
    // enough before it runs. With 9 vertex entries and 4 vector entries, 5 value-initialised
    // vectors are appended.
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX && m_zVectors.size() < m_zCoordinates.size()) {
        m_zVectors.resize(m_zCoordinates.size());
    }
    CheckLoopArrays(aiVertex, aiNormalVector);
    CheckCorners(nVertex, aiVertex, aiNormalVector);
    return AppendPolygon(nVertex, aiVertex, aiNormalVector);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddPolygon");
}

// Covers vertices added after the last stored polygon, for which AddStoredPolygon had no chance to
// pad. Without this, the equal-count check in a later AddPolygon would not hold. A set without
// polygons is left as it is, so its vectors can still be added normally.
void OzmDefaultPolygonSet::FinishStoredPolygons() try {
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX && GetPolygonIndexBegin() < GetPolygonIndexEnd() &&
        m_zVectors.size() < m_zCoordinates.size()) {
        m_zVectors.resize(m_zCoordinates.size());
    }
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::FinishStoredPolygons");
}

// Appends a loop without a new polygon entry. Since the last polygon owns the loops up to the end
// of the table, it gains this one, which is why no earlier polygon can be extended. Returns the
// loop's index, not the polygon's.
std::int64_t OzmDefaultPolygonSet::AddInnerLoopToLastPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                                             const std::int64_t* aiNormalVector) try {
    OZN_ASSERT(GetPolygonIndexBegin() < GetPolygonIndexEnd());
    CheckLoopArrays(aiVertex, aiNormalVector);
    CheckCorners(nVertex, aiVertex, aiNormalVector);
    // A polygon with a second loop can no longer be part of a strip or fan. If the last run is
    // polygons 5 to 7 and 7 is the last polygon, the run ends at 8 and is dropped, while its three
    // triangles stay as polygons.
    m_zStrips.DropLastIfEndingAt(GetPolygonIndexEnd());
    m_zFans.DropLastIfEndingAt(GetPolygonIndexEnd());
    m_eDataType = OZM_POLYGON_SET_TYPE_WITH_INNER_LOOP;
    return AddLoop(nVertex, aiVertex, aiNormalVector);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddInnerLoopToLastPolygon");
}

// Both arrays hold nTriangle + 2 entries. The result is the polygon index of the first triangle,
// which is also the number by which GetTriStrip finds the strip.
std::int64_t OzmDefaultPolygonSet::AddTriStrip(std::uint64_t nTriangle, const std::int64_t* aiVertex,
                                               const std::int64_t* aiNormal) try {
    return AddRun(RunKind::Strip, nTriangle, aiVertex, aiNormal);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddTriStrip");
}

std::int64_t OzmDefaultPolygonSet::AddTriFan(std::uint64_t nTriangle, const std::int64_t* aiVertex,
                                             const std::int64_t* aiNormal) try {
    return AddRun(RunKind::Fan, nTriangle, aiVertex, aiNormal);
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddTriFan");
}

// Stores the list as given, with its order and duplicates. The polygons must exist already, and
// the indices are checked before the group is added. An empty group is allowed and may come with a
// null pointer.
std::int64_t OzmDefaultPolygonSet::AddPolygonGroup(std::uint64_t nPolygon, const std::int64_t* aiPolygon) try {
    OZN_ASSERT(nPolygon == 0 || aiPolygon != NULL);
    for (std::uint64_t i = 0; i < nPolygon; ++i) {
        OZN_REQUIRE(IsValidPolygonIndex(aiPolygon[i]), "IsValidPolygonIndex( aiPolygon[i] )");
    }
    m_zPolygonGroups.emplace_back(aiPolygon, aiPolygon + nPolygon);
    return std::ssize(m_zPolygonGroups) - 1;
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AddPolygonGroup");
}

std::int64_t OzmDefaultPolygonSet::AddPolygonGroup(const PolygonGroup& aiPolygon) {
    return AddPolygonGroup(aiPolygon.size(), aiPolygon.data());
}

// Notes polygons iFirst to iEnd - 1 as a strip without creating any. Whether they are triangles is
// tested on reading, in GetRun.
void OzmDefaultPolygonSet::AssignTriStripOnlyForSerialize(std::int64_t iFirst, std::int64_t iEnd) try {
    m_zStrips.Add({iFirst, iEnd});
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AssignTriStripOnlyForSerialize");
}

void OzmDefaultPolygonSet::AssignTriFanOnlyForSerialize(std::int64_t iFirst, std::int64_t iEnd) try {
    m_zFans.Add({iFirst, iEnd});
} catch (...) {
    RethrowLogged("OzmDefaultPolygonSet::AssignTriFanOnlyForSerialize");
}

// Points and vectors go through the same matrix with different weights. The other tables hold
// indices, so they remain valid. The placeholders are transformed too, which has no effect on real
// items.
void OzmDefaultPolygonSet::Transform(double /*dZeroTol*/, const double* adMatrix) {
    for (auto& [x, y, z] : m_zCoordinates) TransformTriple(adMatrix, POINT_WEIGHT, x, y, z);
    for (auto& [x, y, z] : m_zVectors) TransformTriple(adMatrix, DIRECTION_WEIGHT, x, y, z);
}

// The size includes the placeholder: with 5 vertices it is 6, and 5 is the highest valid index.
bool OzmDefaultPolygonSet::IsValidVertexIndex(std::int64_t iVertex) const {
    return INDEX_NONE < iVertex && iVertex < std::ssize(m_zCoordinates);
}

bool OzmDefaultPolygonSet::IsValidVectorIndex(std::int64_t iVector) const {
    return INDEX_NONE < iVector && iVector < std::ssize(m_zVectors);
}

bool OzmDefaultPolygonSet::IsValidPolygonIndex(std::int64_t iPolygon) const {
    return GetPolygonIndexBegin() <= iPolygon && iPolygon < GetPolygonIndexEnd();
}

// Normal indices are needed just in per-corner mode. In the other supported modes the pointer is
// not read and may be null.
void OzmDefaultPolygonSet::CheckLoopArrays(const std::int64_t* aiVertex, const std::int64_t* aiNormalVector) const {
    OZN_ASSERT(aiVertex != NULL);
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_TVERTEX) OZN_ASSERT(aiNormalVector != NULL);
    OZN_REQUIRE(IsSupportedNormalVectorMode(m_eNormalVectorMode), "Not implemented.");
}

// Vertex i uses vector i in this mode, so the tables must match in length. Both sizes include a
// placeholder, which cancels out.
void OzmDefaultPolygonSet::CheckOneVectorPerVertex() const {
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX) OZN_ASSERT(m_zCoordinates.size() == m_zVectors.size());
}

void OzmDefaultPolygonSet::CheckCorners(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                        const std::int64_t* aiNormalVector) const {
    for (std::uint64_t i = 0; i < nVertex; ++i) {
        OZN_REQUIRE(IsValidVertexIndex(aiVertex[i]), "IsValidVertexIndex( aiVertex[i] )");
        if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_TVERTEX) {
            OZN_REQUIRE(IsValidVectorIndex(aiNormalVector[i]), "IsValidVectorIndex( aiNormalVector[i] )");
        } else if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX) {
            // The vertex index doubles as the vector index here, so it must be valid in both
            // tables.
            OZN_REQUIRE(IsValidVectorIndex(aiVertex[i]), "IsValidVectorIndex( aiVertex[i] )");
        }
    }
}

// Expects checked input. The new polygon entry is the index of its outer loop, so AddLoop has to
// run first.
std::int64_t OzmDefaultPolygonSet::AppendPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                                 const std::int64_t* aiNormalVector) {
    m_zPolygons.push_back(AddLoop(nVertex, aiVertex, aiNormalVector));
    // A triangle leaves the type alone. For larger polygons, std::min lets the type move to a
    // lower enumerator but not back up, so one triangle after a quad does not undo the change.
    if (nVertex > 3) m_eDataType = std::min(m_eDataType, OZM_POLYGON_SET_TYPE_OUTER_LOOP_ONLY);
    return GetPolygonIndexEnd() - 1;
}

std::int64_t OzmDefaultPolygonSet::AddLoop(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                           const std::int64_t* aiNormalVector) {
    const bool bOwnVectors = m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_TVERTEX;
    // The start must be taken before the corners are appended. In an empty set the first loop
    // starts at corner 1, and after four corners the next one starts at 5.
    m_zLoops.push_back(std::ssize(m_zTVertices));
    for (std::uint64_t i = 0; i < nVertex; ++i) {
        // Outside per-corner mode the corner stores no vector. GetTVertexNormalVectorIndex then
        // derives it from the vertex or refuses.
        m_zTVertices.push_back({aiVertex[i], bOwnVectors ? aiNormalVector[i] : INDEX_NONE});
    }
    return std::ssize(m_zLoops) - 1;
}

// Turns a strip or fan into separate triangles and records their polygon range. The triangles get
// consecutive indices, which is what lets a run be stored as a begin and an end.
std::int64_t OzmDefaultPolygonSet::AddRun(RunKind eKind, std::uint64_t nTriangle, const std::int64_t* aiVertex,
                                          const std::int64_t* aiNormal) {
    const bool bOwnVectors = m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_TVERTEX;
    OZN_ASSERT(nTriangle > 0);
    OZN_ASSERT(aiVertex != NULL);
    if (bOwnVectors) OZN_ASSERT(aiNormal != NULL);
    CheckLoopArrays(aiVertex, aiNormal);
    CheckOneVectorPerVertex();
    // The whole input is checked before the first triangle goes in, so a bad last index cannot
    // leave part of a run behind.
    CheckCorners(nTriangle + 2, aiVertex, aiNormal);

    const std::int64_t iFirst = GetPolygonIndexEnd();
    for (std::uint64_t i = 0; i < nTriangle; ++i) {
        const auto fnTriangle = [&](const std::int64_t* ai) -> std::array<std::int64_t, 3> {
            // A fan a b c d e gives (a,b,c), (a,c,d), (a,d,e); a strip gives (a,b,c), (c,b,d),
            // (c,d,e). In both, triangle i ends with entry i + 2, and GetRun depends on this to
            // recover the input.
            if (eKind == RunKind::Fan) return {ai[0], ai[i + 1], ai[i + 2]};
            // Every other triangle of a strip is turned over, so that all face one way.
            if (i % 2 == 1) return {ai[i + 1], ai[i], ai[i + 2]};
            return {ai[i], ai[i + 1], ai[i + 2]};
        };
        // Normals are reordered exactly like vertices, so a normal stays with its corner. The
        // temporary arrays live until the call returns, which keeps the pointers valid.
        AppendPolygon(3, fnTriangle(aiVertex).data(), bOwnVectors ? fnTriangle(aiNormal).data() : nullptr);
    }
    (eKind == RunKind::Strip ? m_zStrips : m_zFans).Add({iFirst, GetPolygonIndexEnd()});
    return iFirst;
}

// Clears the flag once a run starts before its predecessor, as with starts 1, 9, 4, and
// CountTriangles then searches linearly. AddRun appends at the end of the polygons, but the
// serialization methods may bring any order.
void OzmDefaultPolygonSet::RunList::Add(Range zRun) {
    if (!zRuns.empty() && zRun.iBegin < zRuns.back().iBegin) bSorted = false;
    zRuns.push_back(zRun);
}

// Looks at the last run added and no other, and the end it compares is exclusive.
void OzmDefaultPolygonSet::RunList::DropLastIfEndingAt(std::int64_t iEnd) {
    if (!zRuns.empty() && zRuns.back().iEnd == iEnd) zRuns.pop_back();
}

}  // namespace ozn
