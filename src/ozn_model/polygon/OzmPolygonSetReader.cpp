/*
 * Rebuilds a polygon set from its stored form. The base reader controls the sequence: header, then
 * one array after another until the end code, adding each item to the set. The Parse and Skip
 * methods, implemented over an OzmArchive by OzmPolygonSetArchiveReader, supply the raw values.
 * Stored indices may have gaps, so vertices, vectors and polygons are entered in index maps as
 * they are added, and later items are translated through these. An array must therefore follow
 * those it refers to. Stored sizes allow unknown arrays and extra trailing fields to be skipped.
 */
#include "ozn/model/polygon/OzmPolygonSetReader.h"

#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetFormat.h"

namespace ozn {

namespace {

/// How far the count in an array's title is trusted before its items have been read.
constexpr std::uint64_t MAX_RESERVED_ITEMS = 1 << 16;

/// The set refuses a null array even for a loop without corners.
const std::int64_t* st_NonNullData(const std::vector<std::int64_t>& zIndices) {
    // An empty vector's data() may be null. The static lives on after the return, and its value
    // does not matter because the corner count passed with it is 0.
    static constexpr std::int64_t NO_INDEX = 0;
    return zIndices.empty() ? &NO_INDEX : zIndices.data();
}

}  // namespace

OzmArchive& operator>>(OzmArchive& ar, OzmDefaultPolygonSet& zPolySet) {
    OzmPolygonSetArchiveReader(ar).ReadPolygonSet(&zPolySet);
    return ar;
}

// Keeps the usual case, where old and new indices both rise by one, as a single run without a map
// entry per item. Old 5, 6, 7 to new 0, 1, 2 gives a run of 3. Old 9 to new 3 breaks it (9 - 5 is
// not 3) and goes to m_zOthers, as does everything added after it.
void OzmPolygonSetReader::IndexMap::Add(std::int64_t iOld, std::int64_t iNew) {
    if (m_nRun == 0) {
        m_iFirstOld = iOld;
        m_iFirstNew = iNew;
    }
    if (m_zOthers.empty() && iOld - m_iFirstOld == m_nRun && iNew - m_iFirstNew == m_nRun) {
        ++m_nRun;
    } else {
        m_zOthers[iOld] = iNew;
    }
}

std::int64_t OzmPolygonSetReader::IndexMap::Find(std::int64_t iOld) const {
    // The map is searched before the run, so an old index that was added again yields its latest
    // new index.
    if (!m_zOthers.empty()) {
        if (const auto it = m_zOthers.find(iOld); it != m_zOthers.end()) return it->second;
    }
    // The unsigned offset covers both ends with one comparison: for a run starting at 5, index 4
    // wraps to a huge number and is not found. An empty map has a run of 0 and finds nothing.
    const std::uint64_t nOffset = iOld - m_iFirstOld;
    return nOffset < m_nRun ? static_cast<std::int64_t>(m_iFirstNew + nOffset) : OzmPolygonSet::INDEX_NONE;
}

OzmPolygonSetReader::~OzmPolygonSetReader() = default;

void OzmPolygonSetReader::ReadPolygonSet(OzmDefaultPolygonSet* pzPolySet) try {
    OZN_ASSERT(pzPolySet != NULL);
    auto eNormalVectorMode = OZM_NORM_VEC_MODE_UNKNOWN;
    auto eDataType = OZM_POLYGON_SET_TYPE_TRIANGULATED;  // Not used: the set works it out as it is filled.
    std::int32_t nIndexSize = 0;
    ReadPolygonSetHeader(eNormalVectorMode, eDataType, nIndexSize);
    // The size is only checked here. The archive reader takes indices as 64-bit values whatever it
    // says.
    OZN_REQUIRE(0 <= nIndexSize && nIndexSize < 64, "This polygon model is too large and this program cannot open it.");

    pzPolySet->Initialize(eNormalVectorMode);
    // The geometry reader has to fill a group map, but it is dropped here because groups keep
    // their numbers.
    std::map<std::int64_t, std::int64_t> zPolygonGroupMap;
    ReadPolygonSetGeometry(pzPolySet, &zPolygonGroupMap);
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadPolygonSet");
}

void OzmPolygonSetReader::ReadPolygonSetGeometry(OzmDefaultPolygonSet* pzPolySet,
                                                 std::map<std::int64_t, std::int64_t>* pzPolygonGroupMap) try {
    OZN_ASSERT(pzPolySet != NULL);
    OZN_ASSERT(pzPolygonGroupMap != NULL);
    pzPolygonGroupMap->clear();
    m_pzPolySet = pzPolySet;
    m_pzPolygonGroupMap = pzPolygonGroupMap;
    // The pointers are borrowed for this call only. The guard also runs when reading throws, so
    // the next set never starts with the index maps of this one.
    const OzuScopeExit zForget([this] {
        m_pzPolySet = nullptr;
        m_pzPolygonGroupMap = nullptr;
        m_zVertexMap = m_zVectorMap = m_zPolygonMap = {};
    });
    ReadArraysInElement();
    // Reached only after the end code of the set has been read; an exception on the way skips it.
    pzPolySet->FinishStoredPolygons();
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadPolygonSetGeometry");
}

// The arrays are taken in the order in which they are stored. ParseArrayTitle ends the loop by
// returning false.
void OzmPolygonSetReader::ReadArraysInElement() try {
    std::int32_t iCode = 0;
    std::uint64_t nCount = 0;
    while (ParseArrayTitle(iCode, nCount)) ReadArrayInPolygonSet(iCode, nCount);
} catch (...) {
    RethrowLogged("ReadArraysInElement");
}

void OzmPolygonSetReader::ReadArrayInPolygonSet(std::int32_t iCode, std::uint64_t nCount) try {
    // Limits only the memory requested in advance. A title that claims 1,000,000 items reserves
    // 65,536, yet all 1,000,000 are still read.
    const std::uint64_t nReserved = std::min(nCount, MAX_RESERVED_ITEMS);
    switch (iCode) {
        case PSAF_VERTEX_ARRAY:
            m_pzPolySet->ReserveVertex(nReserved);
            return ReadArray(nCount, &OzmPolygonSetReader::ReadVertex);
        case PSAF_VECTOR_ARRAY:
            m_pzPolySet->ReserveVector(nReserved);
            return ReadArray(nCount, &OzmPolygonSetReader::ReadVector);
        case PSAF_POLYGON_ARRAY:
            // Assumes triangles with one loop each. This is just an estimate, since the loops
            // actually read decide what is added.
            m_pzPolySet->ReserveTVertex(3 * nReserved);
            m_pzPolySet->ReserveLoop(nReserved);
            m_pzPolySet->ReservePolygon(nReserved);
            return ReadArray(nCount, &OzmPolygonSetReader::ReadPolygon);
        case PSAF_GROUP_ARRAY:
            m_pzPolySet->ReservePolygonGroup(nReserved);
            return ReadArray(nCount, &OzmPolygonSetReader::ReadPolygonGroup);
        case PSAF_STRIP_ARRAY:
            m_pzPolySet->ReserveStrip(nReserved);
            return ReadArray(nCount, &OzmPolygonSetReader::ReadStrip);
        case PSAF_FAN_ARRAY:
            m_pzPolySet->ReserveFan(nReserved);
            return ReadArray(nCount, &OzmPolygonSetReader::ReadFan);
        // An unknown code is no error: its items are passed over one by one and its end code is
        // still checked.
        default:
            return ReadArray(nCount, &OzmPolygonSetReader::SkipArrayItem);
    }
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadArrayInPolygonSet");
}

// The end code directly after the last item shows that the count and the item sizes agreed with
// the data.
void OzmPolygonSetReader::ReadArray(std::uint64_t nCount, void (OzmPolygonSetReader::*pfnReadItem)()) try {
    for (std::uint64_t i = 0; i < nCount; ++i) (this->*pfnReadItem)();
    ReadExpectedEndCode(PSAF_ARRAY_END);
} catch (...) {
    RethrowLogged("ReadArray");
}

void OzmPolygonSetReader::ReadVertex() try {
    std::int64_t iOldIndex = 0;
    _qh_vec zPoint{};
    ParseVertex(iOldIndex, zPoint);
    m_zVertexMap.Add(iOldIndex, m_pzPolySet->AddVertex(zPoint));
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadVertex");
}

void OzmPolygonSetReader::ReadVector() try {
    std::int64_t iOldIndex = 0;
    _qh_vec zVector{};
    ParseVector(iOldIndex, zVector);
    m_zVectorMap.Add(iOldIndex, m_pzPolySet->AddVector(zVector));
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadVector");
}

void OzmPolygonSetReader::ReadPolygon() try {
    std::int64_t iOldIndex = 0;
    std::int32_t nFlags = 0;
    std::int64_t nCount = 0;
    ParsePolygonTitle(iOldIndex, nFlags, nCount);
    // nCount has two meanings: the number of loops if the flag is set, otherwise the corner count
    // of the only loop. Without the flag, 4 means one loop with four corners.
    if (nFlags & PSAF_WITH_LOOP_COUNT) {
        ParsePolygonArrayOfVertexNumInLoop(nCount, m_zCornerCounts);
    } else {
        m_zCornerCounts.assign(1, nCount);
    }
    // A MeshN polygon may have no loop at all. Its group still names it, so it gets an empty one.
    if (m_zCornerCounts.empty()) m_zCornerCounts.push_back(0);

    // Each loop stores its vertices and then, if flagged, its normals, before the next loop
    // begins. The reads must keep this order.
    for (std::size_t iLoop = 0; iLoop < m_zCornerCounts.size(); ++iLoop) {
        ParsePolygonTVertexArrayForOneLoop(m_zCornerCounts[iLoop], m_zLoopVertices);
        ModifyIndexToMappedIndex(m_zLoopVertices, m_zVertexMap);
        const std::int64_t* aiVertex = st_NonNullData(m_zLoopVertices);
        // Null tells the set that there are no normals, which is why an empty loop with normals
        // still needs a non-null pointer.
        const std::int64_t* aiVector = nullptr;
        if (nFlags & PSAF_WITH_NORMALS) {
            ParsePolygonTVertexNormalVectorArrayForOneLoop(m_zCornerCounts[iLoop], m_zLoopVectors);
            ModifyIndexToMappedIndex(m_zLoopVectors, m_zVectorMap);
            aiVector = st_NonNullData(m_zLoopVectors);
        }
        // The first loop creates the polygon and the others attach to the last polygon added, so
        // no other polygon may be added in between.
        if (iLoop == 0) {
            m_zPolygonMap.Add(iOldIndex, m_pzPolySet->AddStoredPolygon(m_zLoopVertices.size(), aiVertex, aiVector));
        } else {
            m_pzPolySet->AddInnerLoopToLastPolygon(m_zLoopVertices.size(), aiVertex, aiVector);
        }
    }
    // Closes the block that ParsePolygonTitle opened and drops any fields left in it.
    SkipLastOfPolygon();
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadPolygon");
}

void OzmPolygonSetReader::ReadPolygonGroup() try {
    std::int64_t iOldIndex = 0;
    std::vector<std::int64_t> zPolygons;
    ParsePolygonGroup(iOldIndex, zPolygons);
    ModifyIndexToMappedIndex(zPolygons, m_zPolygonMap);
    const std::int64_t iGroup = m_pzPolySet->AddPolygonGroup(zPolygons);
    (*m_pzPolygonGroupMap)[iOldIndex] = iGroup;
    // Polygon faces store group numbers, so groups cannot be renumbered.
    OZN_ASSERT(iGroup == iOldIndex);
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadPolygonGroup");
}

// The record's own number has to be read to get past it, but is not used.
void OzmPolygonSetReader::ReadStrip() try {
    std::int64_t iNumber = 0;
    std::int64_t aiPolygon[2] = {};
    ParseStrip(iNumber, aiPolygon);
    AssignRun(aiPolygon, &OzmDefaultPolygonSet::AssignTriStripOnlyForSerialize);
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadStrip");
}

void OzmPolygonSetReader::ReadFan() try {
    std::int64_t iNumber = 0;
    std::int64_t aiPolygon[2] = {};
    ParseFan(iNumber, aiPolygon);
    AssignRun(aiPolygon, &OzmDefaultPolygonSet::AssignTriFanOnlyForSerialize);
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ReadFan");
}

// The stored pair names the first and last polygon, both included, while the set is given an end
// one past the last. Polygons 10 and 13, if their numbers are unchanged, are passed as 10 and 14.
void OzmPolygonSetReader::AssignRun(const std::int64_t* aiPolygon,
                                    void (OzmDefaultPolygonSet::*pfnAssign)(std::int64_t, std::int64_t)) {
    const std::int64_t iFirst = m_zPolygonMap.Find(aiPolygon[0]);
    const std::int64_t iLast = m_zPolygonMap.Find(aiPolygon[1]);
    // Nothing is lost with a senseless record: its triangles are polygons in their own right.
    if (iFirst != OzmPolygonSet::INDEX_NONE && iFirst <= iLast) (m_pzPolySet->*pfnAssign)(iFirst, iLast + 1);
}

// Replaces the indices in place. One that was not added earlier stops the reading, unlike in
// AssignRun, because a polygon or group cannot do without it.
void OzmPolygonSetReader::ModifyIndexToMappedIndex(std::vector<std::int64_t>& zIndices, const IndexMap& zIndexMap) try {
    for (std::int64_t& iIndex : zIndices) {
        iIndex = zIndexMap.Find(iIndex);
        OZN_REQUIRE(iIndex != OzmPolygonSet::INDEX_NONE, "itFound != zIndexMap.end()");
    }
} catch (...) {
    RethrowLogged("OzmPolygonSetReader::ModifyIndexToMappedIndex");
}

void OzmPolygonSetArchiveReader::ReadPolygonSetHeader(OzmPolygonSetNormalVectorMode& eNormalVectorMode,
                                                      OzmPolygonSetType& eDataType, std::int32_t& nIndexSize) try {
    // Read only to move past it; the value is not compared.
    m_ar.ReadValue<std::int32_t>();  // PSAF_HEADER_START
    eNormalVectorMode = static_cast<OzmPolygonSetNormalVectorMode>(m_ar.ReadValue<std::int32_t>());
    eDataType = static_cast<OzmPolygonSetType>(m_ar.ReadValue<std::int32_t>());
    m_ar >> nIndexSize;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ReadPolygonSetHeader");
}

void OzmPolygonSetArchiveReader::ReadExpectedEndCode(std::int32_t iCode) try {
    const auto iValue = m_ar.ReadValue<std::int32_t>();
    OZN_ASSERT(iCode == iValue);
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ReadExpectedEndCode");
}

// The record size is kept in m_nBytePerRecord for the items that follow. After the end code of the
// set there is neither size nor count, so nCount is left as it was.
bool OzmPolygonSetArchiveReader::ParseArrayTitle(std::int32_t& iCode, std::uint64_t& nCount) try {
    m_ar >> iCode;
    if (iCode == PSAF_SET_END) return false;
    m_ar >> m_nBytePerRecord;
    OZN_ASSERT(m_nBytePerRecord >= 0);
    const std::int64_t nItem = ReadIndex();
    // Checked while still signed, since a negative count would become a huge unsigned one.
    OZN_ASSERT(nItem >= 0);
    nCount = nItem;
    return true;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ParseArrayTitle");
}

// The index lies in front of the record and is not part of its size. If the title states 32 bytes,
// the point takes 24 and the other 8 are skipped.
void OzmPolygonSetArchiveReader::ParseVertex(std::int64_t& iVertex, _qh_vec& zPoint) try {
    m_ar >> iVertex;
    OpenRecord();
    m_ar >> zPoint;
    SkipUnreadRecord(PSAF_VERTEX_SIZE);
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ParseVertex");
}

// Works because points and vectors have the same layout and the same size.
void OzmPolygonSetArchiveReader::ParseVector(std::int64_t& iVector, _qh_vec& zVector) { ParseVertex(iVector, zVector); }

// Leaves the block open for the loop data; SkipLastOfPolygon must be called before another block
// is opened.
void OzmPolygonSetArchiveReader::ParsePolygonTitle(std::int64_t& iPolygon, std::int32_t& nFlags,
                                                   std::int64_t& nCount) try {
    m_ar >> iPolygon;
    OpenBlock();
    m_ar >> nFlags >> nCount;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ParsePolygonTitle");
}

void OzmPolygonSetArchiveReader::ParsePolygonArrayOfVertexNumInLoop(std::int64_t nLoop,
                                                                    std::vector<std::int64_t>& zCornerCounts) {
    ReadIndexArray(nLoop, zCornerCounts);
}

void OzmPolygonSetArchiveReader::ParsePolygonTVertexArrayForOneLoop(std::int64_t nCorner,
                                                                    std::vector<std::int64_t>& zVertices) {
    ReadIndexArray(nCorner, zVertices);
}

void OzmPolygonSetArchiveReader::ParsePolygonTVertexNormalVectorArrayForOneLoop(std::int64_t nCorner,
                                                                                std::vector<std::int64_t>& zVectors) {
    ReadIndexArray(nCorner, zVectors);
}

void OzmPolygonSetArchiveReader::SkipLastOfPolygon() try { CloseBlock(); } catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::SkipLastOfPolygon");
}

void OzmPolygonSetArchiveReader::ParsePolygonGroup(std::int64_t& iGroup, std::vector<std::int64_t>& zPolygons) try {
    m_ar >> iGroup;
    OpenBlock();
    ReadIndexArray(ReadIndex(), zPolygons);
    CloseBlock();
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ParsePolygonGroup");
}

void OzmPolygonSetArchiveReader::ParseStrip(std::int64_t& iNumber, std::int64_t* aiPolygon) try {
    m_ar >> iNumber;
    OpenRecord();
    m_ar >> aiPolygon[0] >> aiPolygon[1];
    SkipUnreadRecord(PSAF_RUN_SIZE);
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ParseStrip");
}

void OzmPolygonSetArchiveReader::ParseFan(std::int64_t& iNumber, std::int64_t* aiPolygon) {
    ParseStrip(iNumber, aiPolygon);
}

// The index comes first in every item, known or not. Nothing of the record itself is read, hence
// the 0.
void OzmPolygonSetArchiveReader::SkipArrayItem() try {
    ReadIndex();
    OpenRecord();
    SkipUnreadRecord(0);
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::SkipArrayItem");
}

std::int64_t OzmPolygonSetArchiveReader::ReadIndex() { return m_ar.ReadValue<std::int64_t>(); }

void OzmPolygonSetArchiveReader::ReadIndexArray(std::int64_t nCount, std::vector<std::int64_t>& zIndices) try {
    OZN_ASSERT(nCount >= 0);
    zIndices.clear();
    // Grows with the values actually read, so an excessive count does not lead to one huge
    // allocation up front.
    for (std::int64_t i = 0; i < nCount; ++i) zIndices.push_back(ReadIndex());
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::ReadIndexArray");
}

// A polygon's block stays open over several calls, which OzmArchiveSizeBlock's scope cannot span.
void OzmPolygonSetArchiveReader::OpenBlock() {
    // While undoing, no size is read here, and CloseBlock must return early in the same way.
    if (m_ar.IsUndoing()) return;
    m_ar >> m_nSerialSize;
    OZN_ASSERT(m_nSerialSize >= 0);
    // Taken after the size was read, so the size does not include itself. There is one position
    // and one size, so blocks cannot be nested.
    m_nHeadPos = m_ar.GetLoadingPositionInFile();
}

void OzmPolygonSetArchiveReader::CloseBlock() {
    if (m_ar.IsUndoing()) return;
    const std::uint64_t nByteRead = m_ar.GetLoadingPositionInFile() - m_nHeadPos;
    // Reading past the block is an error. The check also keeps the difference below from going
    // negative: size 40 with 32 read skips 8, while 44 read fails.
    OZN_REQUIRE(nByteRead <= static_cast<std::uint64_t>(m_nSerialSize), "nCurrentPos - m_nHeadPos <= m_nSerialSize");
    SkipData(m_nSerialSize - static_cast<std::int32_t>(nByteRead));
}

void OzmPolygonSetArchiveReader::OpenRecord() {
    if (m_nBytePerRecord == PSAF_VARIABLE_SIZE) OpenBlock();
}

// nByteRead matters only for fixed-size records; a variable one measures what was read by file
// position.
void OzmPolygonSetArchiveReader::SkipUnreadRecord(std::int32_t nByteRead) try {
    if (m_nBytePerRecord == PSAF_VARIABLE_SIZE) return CloseBlock();
    OZN_ASSERT(nByteRead <= m_nBytePerRecord);
    SkipData(m_nBytePerRecord - nByteRead);
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::SkipUnreadRecord");
}

// Drops the bytes by reading them in pieces: 600 go as 256, 256 and 88 if each read is full. A
// count of 0 does nothing.
void OzmPolygonSetArchiveReader::SkipData(std::int32_t nByte) try {
    while (nByte > 0) {
        char acDropped[256];
        const std::uint64_t nRead = m_ar.Read(acDropped, std::min<std::uint64_t>(nByte, sizeof(acDropped)));
        // Without this, a read that yields nothing would repeat forever.
        OZN_ASSERT(nRead != 0);
        nByte -= static_cast<std::int32_t>(nRead);
    }
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveReader::SkipData");
}

}  // namespace ozn
