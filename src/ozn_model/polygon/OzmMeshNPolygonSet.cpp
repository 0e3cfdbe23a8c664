/*
 * Keeps a polygon mesh as plain C arrays: a vertex table with optional normals and UV pairs beside
 * it, polygons that own loops of vertex positions, and faces that own lists of polygons. The set
 * owns these arrays, takes them over through the setters and releases them in ClearAllData. Stored
 * positions and the setters count from 0, while the query methods count from 1 and check their
 * arguments, so the conversion sits in a few helpers. Polygon groups are derived from the polygon
 * attributes on first use and dropped when a setter changes the polygons. StoreTables and
 * LoadTables must follow the same order.
 */
#include "ozn/model/polygon/OzmMeshNPolygonSet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {

namespace {

/// The entries that really exist: none when the array is absent, whatever its count says.
template <class T>
std::span<T> st_View(T* aEntry, std::int32_t nCount) {
    // A negative count gives an empty span too; cast without the test, it would turn into a huge
    // size.
    return {aEntry, aEntry && nCount > 0 ? static_cast<std::size_t>(nCount) : 0};
}

/// The entry that has the given index when counting from 1.
template <class T>
T& st_Numbered(std::span<T> zEntries, std::int64_t iIndex) {
    // The subtraction is done unsigned, so index 0 wraps round to the largest 64-bit value and
    // CheckedAt sees a position far beyond the end, not the entry before the first. Index 1 gives
    // position 0.
    return CheckedAt(zEntries, static_cast<std::uint64_t>(iIndex) - 1);
}

// Lists the numbers 1 to n for n entries. The end of the range is excluded, hence the + 1: three
// entries give the range 1 to 4 and the numbers 1, 2, 3.
template <class List>
std::uint64_t st_ListNumbers(const List& zEntries, std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) {
    return OzmPolygonIndexUtil::FillIndexRange(1, std::ssize(zEntries) + 1, nAllocatedIndex, aiIndex);
}

// The new array is zero-filled. Cleanup depends on that: a record that has not been filled yet has
// null pointers and counts of 0, so it reads as empty.
template <class T>
T* st_AllocateLike(std::span<T> zEntries) {
    return static_cast<T*>(OzaCallocMemory(zEntries.size(), sizeof(T)));
}

// Copies raw bytes, so T must hold no pointers to memory of its own. Records that do, such as
// polygons and faces, are copied entry by entry instead.
template <class T>
T* st_Duplicate(T* aEntry, std::int32_t nCount) {
    const std::span<T> zEntries = st_View(aEntry, nCount);
    T* aCopy = st_AllocateLike(zEntries);
    if (aCopy) std::memcpy(aCopy, aEntry, zEntries.size_bytes());
    return aCopy;
}

/// Copies into a zeroed record, which owns all that has been allocated when an allocation fails.
void st_CopyPolygon(const OzmMeshNPolygon& zSource, OzmMeshNPolygon& zTarget) {
    std::copy(std::begin(zSource.aiAttr), std::end(zSource.aiAttr), zTarget.aiAttr);
    const std::span<OzmMeshNLoop> zLoops = st_View(zSource.azLoop, zSource.nLoop);
    // Set before the loops are filled, so that ClearAllData can walk the loops copied so far when
    // a later allocation throws.
    zTarget.nLoop = zSource.nLoop;
    zTarget.azLoop = st_AllocateLike(zLoops);
    for (std::size_t i = 0; i < zLoops.size(); ++i) {
        // The right-hand side is complete before it is assigned. When st_Duplicate throws, this
        // entry is still zeroed, and the loops before it stay reachable through zTarget.
        zTarget.azLoop[i] = {zLoops[i].nVertex, st_Duplicate(zLoops[i].aiVertex, zLoops[i].nVertex)};
    }
}

/// The count, which may disagree with the array, and the entries that exist.
template <class T, class StoreEntry>
void st_StoreArray(OzmArchive& ar, T* aEntry, std::int32_t nCount, StoreEntry storeEntry) {
    // The flag is true just when entries follow. A count of 5 without an array is written as 5 and
    // false, and the count of 5 survives the round trip with no entries read.
    ar << nCount << !st_View(aEntry, nCount).empty();
    for (const T& entry : st_View(aEntry, nCount)) storeEntry(entry);
}

// Counterpart of st_StoreArray. When the flag is false, aEntry keeps its value, so it must be null
// on entry. The new array is hung into its record before the entries are read, so a read that
// throws halfway leaves it owned by the set.
template <class T, class LoadEntry>
void st_LoadArray(OzmArchive& ar, T*& aEntry, std::int32_t& nCount, LoadEntry loadEntry) {
    ar >> nCount;
    // Zeroed memory matters for nested arrays: an entry not reached before a failure has null
    // pointers, and cleanup finds nothing to free in it.
    if (ar.ReadValue<bool>()) aEntry = static_cast<T*>(OzaCallocMemory(static_cast<std::size_t>(nCount), sizeof(T)));
    for (T& entry : st_View(aEntry, nCount)) loadEntry(entry);
}

/// The same for entries that hold no pointers.
template <class T>
void st_StoreArray(OzmArchive& ar, T* aEntry, std::int32_t nCount) {
    // The bytes go out as they lie in memory, so the size and layout of T are part of the file
    // format.
    st_StoreArray(ar, aEntry, nCount, [&](const T& entry) { ar.Write(&entry, sizeof entry); });
}

// Fills each entry with exactly sizeof(T) bytes, the same number that st_StoreArray wrote for it.
template <class T>
void st_LoadArray(OzmArchive& ar, T*& aEntry, std::int32_t& nCount) {
    st_LoadArray(ar, aEntry, nCount, [&](T& entry) { ar.ReadExactly(&entry, sizeof entry); });
}

using GroupKey = std::array<std::uint8_t, 20>;

/// Polygon faces store group numbers, so the order of the keys, as little-endian bytes, must not change.
GroupKey st_MakeGroupKey(const OzmMeshNPolygon& zPolygon) {
    GroupKey zKey;
    std::size_t nByte = 0;
    // aiAttr[4] decides the order first, then 0, 2, 1 and 3. The lowest byte of each value comes
    // first, so keys do not sort by numeric value: 256 gives the bytes 0, 1, 0, 0 and comes before
    // 1, which gives 1, 0, 0, 0.
    for (const int iAttr : {4, 0, 2, 1, 3}) {
        for (const int nShift : {0, 8, 16, 24})
            zKey[nByte++] = static_cast<std::uint8_t>(zPolygon.aiAttr[iAttr] >> nShift);
    }
    return zKey;
}

}  // namespace

OzmMeshNPolygonSet::OzmMeshNPolygonSet(OzmPolygonSetNormalVectorMode eNormalVectorMode)
    : m_eNormalVectorMode(eNormalVectorMode) {}

// The arrays are raw pointers that nothing else releases.
OzmMeshNPolygonSet::~OzmMeshNPolygonSet() { ClearAllData(); }

// Normals have no index table of their own here, so they can only run parallel to the vertices or
// be absent.
bool OzmMeshNPolygonSet::IsSupportedNormalVectorMode(OzmPolygonSetNormalVectorMode eNormalVectorMode) {
    return eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX || eNormalVectorMode == OZM_NORM_VEC_MODE_NONE;
}

// Makes a deep copy that shares no array with this set; the caller owns the result. Until the
// release at the end, the unique_ptr destroys a half-built clone when something throws, which is
// why counts are set before the arrays they describe are filled.
OzmMeshNPolygonSet* OzmMeshNPolygonSet::CreateClone() const try {
    auto pzClone = std::make_unique<OzmMeshNPolygonSet>(m_eNormalVectorMode);
    std::copy(std::begin(m_adTolerance), std::end(m_adTolerance), pzClone->m_adTolerance);
    // The groups hold polygon numbers, not pointers, so they are as valid for the clone as for
    // this set.
    pzClone->m_zPolygonGroups = m_zPolygonGroups;

    pzClone->m_nVertex = m_nVertex;
    // The three tables share one count; a table that is absent here has no entries to copy.
    pzClone->m_aadVertex = st_Duplicate(m_aadVertex, m_nVertex);
    pzClone->m_aadNormal = st_Duplicate(m_aadNormal, m_nVertex);
    pzClone->m_aadUV = st_Duplicate(m_aadUV, m_nVertex);

    const std::span<OzmMeshNPolygon> zPolygons = GetPolygons();
    pzClone->m_nPolygon = m_nPolygon;
    pzClone->m_azPolygon = st_AllocateLike(zPolygons);
    for (std::size_t i = 0; i < zPolygons.size(); ++i) st_CopyPolygon(zPolygons[i], pzClone->m_azPolygon[i]);

    const std::span<OzmMeshNFace> zFaces = st_View(m_azFace, m_nFace);
    pzClone->m_nFace = m_nFace;
    pzClone->m_azFace = st_AllocateLike(zFaces);
    for (std::size_t i = 0; i < zFaces.size(); ++i) {
        // As with the loops, the list is duplicated before the record is assigned, so a failure
        // leaves this face zeroed and the earlier ones owned by the clone.
        pzClone->m_azFace[i] = {zFaces[i].nPolygon, st_Duplicate(zFaces[i].aiPolygon, zFaces[i].nPolygon)};
    }
    return pzClone.release();
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::CreateClone");
}

// Writes the mode, the tolerances, the three vertex tables, then polygons and faces with their
// nested arrays. The shared vertex count goes out three times, once with each table. A change in
// order or type here needs the same change in LoadTables.
void OzmMeshNPolygonSet::StoreTables(OzmArchive& ar) const {
    ar << static_cast<std::int32_t>(m_eNormalVectorMode) << m_adTolerance[0] << m_adTolerance[1];
    st_StoreArray(ar, m_aadVertex, m_nVertex);
    st_StoreArray(ar, m_aadNormal, m_nVertex);
    st_StoreArray(ar, m_aadUV, m_nVertex);
    const auto storeLoop = [&](const OzmMeshNLoop& zLoop) { st_StoreArray(ar, zLoop.aiVertex, zLoop.nVertex); };
    st_StoreArray(ar, m_azPolygon, m_nPolygon, [&](const OzmMeshNPolygon& zPolygon) {
        for (const std::int32_t iAttr : zPolygon.aiAttr) ar << iAttr;
        st_StoreArray(ar, zPolygon.azLoop, zPolygon.nLoop, storeLoop);
    });
    st_StoreArray(ar, m_azFace, m_nFace,
                  [&](const OzmMeshNFace& zFace) { st_StoreArray(ar, zFace.aiPolygon, zFace.nPolygon); });
}

// Reads in the order of StoreTables. The pointers held before are overwritten without being freed
// and the cached groups are not reset, so the set must be empty when this is called.
void OzmMeshNPolygonSet::LoadTables(OzmArchive& ar) {
    m_eNormalVectorMode = OzmPolygonSetNormalVectorMode{ar.ReadValue<std::int32_t>()};
    ar >> m_adTolerance[0] >> m_adTolerance[1];
    // Each of these three calls sets m_nVertex again; StoreTables wrote the same number each time.
    st_LoadArray(ar, m_aadVertex, m_nVertex);
    st_LoadArray(ar, m_aadNormal, m_nVertex);
    st_LoadArray(ar, m_aadUV, m_nVertex);
    const auto loadLoop = [&](OzmMeshNLoop& zLoop) { st_LoadArray(ar, zLoop.aiVertex, zLoop.nVertex); };
    st_LoadArray(ar, m_azPolygon, m_nPolygon, [&](OzmMeshNPolygon& zPolygon) {
        for (std::int32_t& iAttr : zPolygon.aiAttr) ar >> iAttr;
        st_LoadArray(ar, zPolygon.azLoop, zPolygon.nLoop, loadLoop);
    });
    st_LoadArray(ar, m_azFace, m_nFace,
                 [&](OzmMeshNFace& zFace) { st_LoadArray(ar, zFace.aiPolygon, zFace.nPolygon); });
}

// Each setter may be handed the array that it already holds, and must not free it then.

void OzmMeshNPolygonSet::SetVertexData(Triple* aadVertex) {
    // When the old array was the last of the three vertex tables, ClearVertexData also sets
    // m_nVertex to 0, so a vertex count set before this call is lost.
    if (m_aadVertex && m_aadVertex != aadVertex) ClearVertexData();
    m_aadVertex = aadVertex;
}

// Frees the old array directly and not through ClearNormalVectorData, so the vertex count stays
// even when the normals were the only table.
void OzmMeshNPolygonSet::SetNormalVectorData(Triple* aadNormal) {
    if (m_aadNormal != aadNormal) OzaFreeMemory(&m_aadNormal);
    m_aadNormal = aadNormal;
    m_eNormalVectorMode = OZM_NORM_VEC_MODE_PER_VERTEX;
}

void OzmMeshNPolygonSet::SetUVData(Pair* aadUV) {
    if (m_aadUV && m_aadUV != aadUV) ClearUVData();
    m_aadUV = aadUV;
}

// Replacing an array also sets the polygon count to 0, so the new count has to be set afterwards.
// The groups are dropped in either case, since the same array may have been edited in place.
void OzmMeshNPolygonSet::SetPolygonData(OzmMeshNPolygon* azPolygon) {
    if (m_azPolygon && m_azPolygon != azPolygon) ClearPolygonData();
    m_azPolygon = azPolygon;
    m_zPolygonGroups.clear();
}

void OzmMeshNPolygonSet::SetFaceData(OzmMeshNFace* azFace) {
    if (m_azFace && m_azFace != azFace) ClearFaceData();
    m_azFace = azFace;
}

// iPolygon is a plain array position counted from 0 and is not checked, unlike the number that
// GetLoops takes. Replacing an existing array sets the loop count of this polygon to 0, so the new
// count comes after.
void OzmMeshNPolygonSet::SetLoopData(std::int32_t iPolygon, OzmMeshNLoop* azLoop) {
    OzmMeshNLoop*& azHeld = m_azPolygon[iPolygon].azLoop;
    if (azHeld && azHeld != azLoop) ClearLoopData(iPolygon);
    azHeld = azLoop;
}

// Both positions count from 0, and the entries of aiVertex do too. The corner count of the loop
// falls to 0 when an old array is replaced.
void OzmMeshNPolygonSet::SetVertexIndexArrayInLoop(std::int32_t iPolygon, std::int32_t iLoop, std::int32_t* aiVertex) {
    std::int32_t*& aiHeld = GetLoopData(iPolygon)[iLoop].aiVertex;
    if (aiHeld && aiHeld != aiVertex) ClearVertexData(iPolygon, iLoop);
    aiHeld = aiVertex;
}

void OzmMeshNPolygonSet::SetPolygonIndexArrayInFace(std::int32_t iFace, std::int32_t* aiPolygon) {
    std::int32_t*& aiHeld = m_azFace[iFace].aiPolygon;
    if (aiHeld && aiHeld != aiPolygon) ClearPolygonIndexArray(iFace);
    aiHeld = aiPolygon;
}

// Changes the count alone, not the array. Cached groups could name polygons beyond the new count
// or miss new ones, so they are dropped.
void OzmMeshNPolygonSet::SetPolygonNum(std::int32_t nPolygon) {
    m_nPolygon = nPolygon;
    m_zPolygonGroups.clear();
}

// The attributes form the group key, so a new value can move the polygon to another group and
// renumber the groups.
void OzmMeshNPolygonSet::SetPolygonAttrData(std::int32_t iPolygon, std::int32_t iAttr, std::int32_t iValue) {
    m_azPolygon[iPolygon].aiAttr[iAttr] = iValue;
    m_zPolygonGroups.clear();
}

// The count belongs to vertices, normals and UV pairs together. It may fall to 0 only when the
// last of them is gone, or the remaining tables would look empty.
void OzmMeshNPolygonSet::ResetVertexNumIfNoTable() {
    if (!m_aadVertex && !m_aadNormal && !m_aadUV) m_nVertex = 0;
}

void OzmMeshNPolygonSet::ClearVertexData() {
    OzaFreeMemory(&m_aadVertex);
    ResetVertexNumIfNoTable();
}

void OzmMeshNPolygonSet::ClearNormalVectorData() {
    OzaFreeMemory(&m_aadNormal);
    // Without normals the per-vertex mode would promise data that is not there. Other modes are
    // left as they are.
    if (m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX) m_eNormalVectorMode = OZM_NORM_VEC_MODE_NONE;
    ResetVertexNumIfNoTable();
}

void OzmMeshNPolygonSet::ClearUVData() {
    OzaFreeMemory(&m_aadUV);
    ResetVertexNumIfNoTable();
}

// Frees the outer array only. The loops inside must have been released or handed over before, as
// ClearAllData does.
void OzmMeshNPolygonSet::ClearPolygonData() {
    OzaFreeMemory(&m_azPolygon);
    SetPolygonNum(0);
}

void OzmMeshNPolygonSet::ClearLoopData(std::int32_t iPolygon) {
    OzaFreeMemory(&m_azPolygon[iPolygon].azLoop);
    SetLoopNum(iPolygon, 0);
}

void OzmMeshNPolygonSet::ClearFaceData() {
    OzaFreeMemory(&m_azFace);
    m_nFace = 0;
}

void OzmMeshNPolygonSet::ClearVertexData(std::int32_t iPolygon, std::int32_t iLoop) {
    OzaFreeMemory(&GetLoopData(iPolygon)[iLoop].aiVertex);
    SetVertexNumInLoop(iPolygon, iLoop, 0);
}

void OzmMeshNPolygonSet::ClearPolygonIndexArray(std::int32_t iFace) {
    OzaFreeMemory(&m_azFace[iFace].aiPolygon);
    SetPolygonNumInFace(iFace, 0);
}

void OzmMeshNPolygonSet::ClearAllData() {
    // The normal-vector mode stays, for data of the same layout to come.
    OzaFreeMemory(&m_aadNormal);
    // The normals are gone by now, so once the UV pairs go as well, the shared vertex count drops
    // to 0.
    ClearVertexData();
    ClearUVData();
    // Works from the inside out: corner lists, then loops, then polygons. ClearPolygonData frees
    // the outer array and zeroes the count, after which the inner arrays could not be found.
    for (OzmMeshNPolygon& zPolygon : GetPolygons()) {
        for (OzmMeshNLoop& zLoop : st_View(zPolygon.azLoop, zPolygon.nLoop)) OzaFreeMemory(&zLoop.aiVertex);
        OzaFreeMemory(&zPolygon.azLoop);
    }
    ClearPolygonData();
    for (OzmMeshNFace& zFace : st_View(m_azFace, m_nFace)) OzaFreeMemory(&zFace.aiPolygon);
    ClearFaceData();
}

// The records can be written through this span although the method is const. A change to aiAttr
// made that way does not drop the cached groups; SetPolygonAttrData does.
std::span<OzmMeshNPolygon> OzmMeshNPolygonSet::GetPolygons() const { return st_View(m_azPolygon, m_nPolygon); }

std::span<OzmMeshNLoop> OzmMeshNPolygonSet::GetLoops(std::int64_t iPolygon) const {
    const OzmMeshNPolygon& zPolygon = st_Numbered(GetPolygons(), iPolygon);
    return st_View(zPolygon.azLoop, zPolygon.nLoop);
}

// Goes down through GetLoops, so both numbers count from 1 and are checked on the way. The corners
// themselves are stored positions that count from 0.
std::span<std::int32_t> OzmMeshNPolygonSet::GetCorners(std::int64_t iPolygon, std::int64_t iLoop) const {
    const OzmMeshNLoop& zLoop = st_Numbered(GetLoops(iPolygon), iLoop);
    return st_View(zLoop.aiVertex, zLoop.nVertex);
}

// Sorts polygons with equal attributes into groups and keeps the result. An empty list also means
// that nothing has been built, so a set without polygons comes through here on each call. The
// first call writes to the cache although the method is const, so threads must not make it at the
// same time.
const std::vector<OzmMeshNPolygonSet::PolygonGroup>& OzmMeshNPolygonSet::PreparePolygonGroups() const {
    if (m_zPolygonGroups.empty()) {
        std::map<GroupKey, PolygonGroup> zByKey;
        std::int32_t iPolygon = 0;
        // The increment comes first, so numbers start at 1 and rise within a group.
        for (const OzmMeshNPolygon& zPolygon : GetPolygons()) zByKey[st_MakeGroupKey(zPolygon)].push_back(++iPolygon);
        m_zPolygonGroups.reserve(zByKey.size());
        // The map yields the groups in key order, not in order of appearance. If polygons 1 and 3
        // share a key that sorts after the key of polygon 2, group 1 is {2} and group 2 is {1, 3}.
        for (auto& [zKey, zGroup] : zByKey) m_zPolygonGroups.push_back(std::move(zGroup));
    }
    return m_zPolygonGroups;
}

// Sizes the index type by the largest of four totals. Loops and corners are summed over the whole
// set, with one extra for each polygon or loop. Two polygons with one triangular loop each, on 4
// vertices, give 5 for vertices, 3 for polygons, 4 for loops and 8 for corners, so 8 decides.
std::int32_t OzmMeshNPolygonSet::GetRequiredIndexSize() const {
    std::int64_t nLoop = 0;
    std::int64_t nTVertex = 0;
    for (const OzmMeshNPolygon& zPolygon : GetPolygons()) {
        const std::span<OzmMeshNLoop> zLoops = st_View(zPolygon.azLoop, zPolygon.nLoop);
        nLoop += std::ssize(zLoops) + 1;
        for (const OzmMeshNLoop& zLoop : zLoops) nTVertex += std::ssize(st_View(zLoop.aiVertex, zLoop.nVertex)) + 1;
    }
    // The counts are widened to 64 bits before 1 is added, so the largest 32-bit count does not
    // overflow.
    return OzmPolygonIndexUtil::GetBitLength(
        std::max({std::int64_t{m_nVertex} + 1, std::int64_t{m_nPolygon} + 1, nLoop, nTVertex}));
}

OzmPolygonSetType OzmMeshNPolygonSet::GetDataType() const { return OZM_POLYGON_SET_TYPE_TRIANGULATED; }

OzmPolygonSetNormalVectorMode OzmMeshNPolygonSet::GetNormalVectorMode() const { return m_eNormalVectorMode; }

std::uint64_t OzmMeshNPolygonSet::GetAllPolygonIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return st_ListNumbers(GetPolygons(), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllPolygonIndex");
}

std::uint64_t OzmMeshNPolygonSet::GetAllLoopIndexInPolygon(std::int64_t iPolygon, std::uint64_t nAllocatedIndex,
                                                           std::int64_t* aiIndex) const try {
    return st_ListNumbers(GetLoops(iPolygon), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllLoopIndexInPolygon");
}

std::uint64_t OzmMeshNPolygonSet::GetAllTVertexIndexInLoop(std::int64_t iPolygon, std::int64_t iLoop,
                                                           std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const
    try {
    return st_ListNumbers(GetCorners(iPolygon, iLoop), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllTVertexIndexInLoop");
}

// Turns a corner into a vertex number. In a table of 3 vertices a stored 2 gives vertex 3, while a
// stored 3 or -1 is refused.
std::int64_t OzmMeshNPolygonSet::GetTVertexVertexIndex(std::int64_t iPolygon, std::int64_t iLoop,
                                                       std::int64_t iTVertex) const try {
    const std::int32_t iPosition = st_Numbered(GetCorners(iPolygon, iLoop), iTVertex);
    // Saving such a corner would make a file that cannot be loaded.
    if (iPosition < 0 || iPosition >= std::ssize(st_View(m_aadVertex, m_nVertex))) ThrowOutOfRange();
    return iPosition + 1;
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetTVertexVertexIndex");
}

std::int64_t OzmMeshNPolygonSet::GetTVertexNormalVectorIndex(std::int64_t iPolygon, std::int64_t iLoop,
                                                             std::int64_t iTVertex) const try {
    OZN_REQUIRE(m_eNormalVectorMode == OZM_NORM_VEC_MODE_PER_VERTEX, "Invalid normal vector mode.");
    // Going through the vertex number keeps the range check on the corner.
    return GetVertexNormalVectorIndex(GetTVertexVertexIndex(iPolygon, iLoop, iTVertex));
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetTVertexNormalVectorIndex");
}

std::int64_t OzmMeshNPolygonSet::GetVertexNormalVectorIndex(std::int64_t iVertex) const try {
    OZN_ASSERT(GetNormalVectorMode() == OZM_NORM_VEC_MODE_PER_VERTEX);
    // Normal n belongs to vertex n, because both tables are parallel and share one count.
    return iVertex;
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetVertexNormalVectorIndex");
}

std::uint64_t OzmMeshNPolygonSet::GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return st_ListNumbers(st_View(m_aadVertex, m_nVertex), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllVertexIndex");
}

std::uint64_t OzmMeshNPolygonSet::GetAllVectorIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    // The normals are counted by the vertex count; without a normal table the list is empty.
    return st_ListNumbers(st_View(m_aadNormal, m_nVertex), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllVectorIndex");
}

// This kind of set has no strips and no fans.
std::uint64_t OzmMeshNPolygonSet::GetAllTriStripIndex(std::uint64_t, std::int64_t*) const { return 0; }
std::uint64_t OzmMeshNPolygonSet::GetTriStrip(std::int64_t, std::uint64_t, std::int64_t*, std::int64_t*) const {
    return 0;
}
std::uint64_t OzmMeshNPolygonSet::GetTriStripPolygon(std::int64_t, std::uint64_t, std::int64_t*) const { return 0; }
std::uint64_t OzmMeshNPolygonSet::GetAllTriFanIndex(std::uint64_t, std::int64_t*) const { return 0; }
std::uint64_t OzmMeshNPolygonSet::GetTriFan(std::int64_t, std::uint64_t, std::int64_t*, std::int64_t*) const {
    return 0;
}
std::uint64_t OzmMeshNPolygonSet::GetTriFanPolygon(std::int64_t, std::uint64_t, std::int64_t*) const { return 0; }

_qh_vec OzmMeshNPolygonSet::GetVertexCoord(std::int64_t iVertex) const try {
    const auto& [x, y, z] = st_Numbered(st_View(m_aadVertex, m_nVertex), iVertex);
    return {x, y, z};
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetVertexCoord");
}

_qh_vec OzmMeshNPolygonSet::GetVector(std::int64_t iVector) const try {
    const auto& [x, y, z] = st_Numbered(st_View(m_aadNormal, m_nVertex), iVector);
    return {x, y, z};
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetVector");
}

std::uint64_t OzmMeshNPolygonSet::GetAllPolygonGroupIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const
    try {
    return st_ListNumbers(PreparePolygonGroups(), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllPolygonGroupIndex");
}

// Lists the polygon numbers of one group, in rising order. INDEX_NONE gives 0 without building the
// groups, and aiPolygon may be null only when nAllocatedIndex is 0.
std::uint64_t OzmMeshNPolygonSet::GetAllPolygonIndexInPolygonGroup(std::int64_t iGroup, std::uint64_t nAllocatedIndex,
                                                                   std::int64_t* aiPolygon) const try {
    if (nAllocatedIndex > 0) OZN_ASSERT(aiPolygon != NULL);
    if (iGroup == INDEX_NONE) return 0;
    return CopyIndexList(st_Numbered(std::span(PreparePolygonGroups()), iGroup), nAllocatedIndex, aiPolygon);
} catch (...) {
    RethrowLogged("OzmMeshNPolygonSet::GetAllPolygonIndexInPolygonGroup");
}

// Changes the tables in place. Polygons, faces and groups refer to vertices by position or to
// polygons by number, so they stay valid. Normals get the direction weight, since moving a shape
// does not turn its normals.
void OzmMeshNPolygonSet::Transform(double /*dZeroTol*/, const double* adMatrix) {
    for (auto& [x, y, z] : st_View(m_aadVertex, m_nVertex)) TransformTriple(adMatrix, POINT_WEIGHT, x, y, z);
    for (auto& [x, y, z] : st_View(m_aadNormal, m_nVertex)) TransformTriple(adMatrix, DIRECTION_WEIGHT, x, y, z);
}

}  // namespace ozn
