/*
 * Stores a polygon set as a header, a series of titled arrays and an end code. The base writer
 * walks the set and decides the order, while OzmPolygonSetArchiveWriter puts each piece into an
 * OzmArchive. Items are stored with the indices they have in the set, gaps included, and the
 * reader maps them to new ones. Layout and order must match OzmPolygonSetReader, which translates
 * references as it reads and so needs the referenced items first.
 */
#include "ozn/model/polygon/OzmPolygonSetWriter.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetFormat.h"

namespace ozn {

using OzmPolygonIndexUtil::FetchIndexList;

OzmArchive& operator<<(OzmArchive& ar, const OzmPolygonSet& zPolySet) {
    OzmPolygonSetArchiveWriter(ar).WritePolygonSet(&zPolySet);
    return ar;
}

OzmPolygonSetWriter::~OzmPolygonSetWriter() = default;

void OzmPolygonSetWriter::WritePolygonSet(const OzmPolygonSet* pzPolySet) try {
    if (pzPolySet) {
        WritePolygonSetHeader(0, pzPolySet->GetNormalVectorMode(), pzPolySet->GetDataType(),
                              pzPolySet->GetRequiredIndexSize());
        WritePolygonSetGeometry(pzPolySet);
    } else {
        // A null set still gets a header and the end code, so it can be read back as a set without
        // any arrays.
        WritePolygonSetHeader(-1, OZM_NORM_VEC_MODE_UNKNOWN, OZM_POLYGON_SET_TYPE_WITH_INNER_LOOP, 0);
    }
    WriteEndCode();
} catch (...) {
    RethrowLogged("OzmPolygonSetWriter::WritePolygonSet");
}

void OzmPolygonSetWriter::WritePolygonSetGeometry(const OzmPolygonSet* pzPolySet) try {
    using Set = OzmPolygonSet;
    using Writer = OzmPolygonSetWriter;
    // Two buffers are needed: zIndices is still being looped over while zMembers is filled for
    // each group.
    std::vector<std::int64_t> zIndices, zMembers;

    // Writes one complete array: title, items, end code. An empty list writes nothing at all, not
    // even a title.
    const auto fnWriteArray = [&](auto pfnList, auto pfnWriteTitle, auto fnWriteItem) {
        FetchIndexList(zIndices, [&](auto n, auto ai) { return (pzPolySet->*pfnList)(n, ai); });
        if (zIndices.empty()) return;
        (this->*pfnWriteTitle)(zIndices.size());
        for (const std::int64_t iIndex : zIndices) fnWriteItem(iIndex);
        WriteElementArrayEnd();
    };
    // A run is identified by its first triangle and its triangles are numbered consecutively, so
    // first and last describe it fully. Run 10 with 4 triangles is stored as 10 and 13.
    const auto fnWriteRuns = [&](auto pfnList, auto pfnListTriangles, auto pfnWriteTitle, auto pfnWriteRun) {
        std::int64_t iNumber = 0;
        fnWriteArray(pfnList, pfnWriteTitle, [&](std::int64_t iFirst) {
            // Called without a buffer, the listing method just returns the count.
            const auto nTriangle = static_cast<std::int64_t>((pzPolySet->*pfnListTriangles)(iFirst, 0, nullptr));
            const std::int64_t aiPolygon[2] = {iFirst, iFirst + nTriangle - 1};
            (this->*pfnWriteRun)(++iNumber, aiPolygon);
        });
    };

    // Vertices and vectors must precede the polygons that use them, and polygons must precede
    // groups, strips and fans.
    fnWriteArray(&Set::GetAllVertexIndex, &Writer::WriteVertexArrayTitle,
                 [&](std::int64_t i) { WriteVertex(i, pzPolySet->GetVertexCoord(i)); });
    fnWriteArray(&Set::GetAllVectorIndex, &Writer::WriteVectorArrayTitle,
                 [&](std::int64_t i) { WriteVector(i, pzPolySet->GetVector(i)); });
    fnWriteArray(&Set::GetAllPolygonIndex, &Writer::WritePolygonArrayTitle,
                 [&](std::int64_t i) { WritePolygon(pzPolySet, i); });
    fnWriteArray(&Set::GetAllPolygonGroupIndex, &Writer::WritePolygonGroupArrayTitle, [&](std::int64_t i) {
        FetchIndexList(zMembers,
                       [&](auto n, auto ai) { return pzPolySet->GetAllPolygonIndexInPolygonGroup(i, n, ai); });
        WritePolygonGroup(i, zMembers);
    });
    fnWriteRuns(&Set::GetAllTriStripIndex, &Set::GetTriStripPolygon, &Writer::WriteStripArrayTitle,
                &Writer::WriteStrip);
    fnWriteRuns(&Set::GetAllTriFanIndex, &Set::GetTriFanPolygon, &Writer::WriteFanArrayTitle, &Writer::WriteFan);
} catch (...) {
    RethrowLogged("OzmPolygonSetWriter::WritePolygonSetGeometry");
}

void OzmPolygonSetArchiveWriter::WritePolygonSetHeader(std::int32_t /*iIndex*/,
                                                       OzmPolygonSetNormalVectorMode eNormalVectorMode,
                                                       OzmPolygonSetType eDataType, std::int32_t nIndexSize) try {
    // The reader takes both enums back as 32-bit values, so they are converted explicitly.
    m_ar << PSAF_HEADER_START << std::int32_t{eNormalVectorMode} << std::int32_t{eDataType} << nIndexSize;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WritePolygonSetHeader");
}

void OzmPolygonSetArchiveWriter::WriteVertexArrayTitle(std::uint64_t nCount) {
    WriteElementArrayTitle(PSAF_VERTEX_ARRAY, nCount, PSAF_VERTEX_SIZE);
}

void OzmPolygonSetArchiveWriter::WriteVectorArrayTitle(std::uint64_t nCount) {
    WriteElementArrayTitle(PSAF_VECTOR_ARRAY, nCount, PSAF_VECTOR_SIZE);
}

// Polygons and groups differ in length, so the title gives no fixed size and each item carries its
// own.
void OzmPolygonSetArchiveWriter::WritePolygonArrayTitle(std::uint64_t nCount) {
    WriteElementArrayTitle(PSAF_POLYGON_ARRAY, nCount, PSAF_VARIABLE_SIZE);
}

void OzmPolygonSetArchiveWriter::WritePolygonGroupArrayTitle(std::uint64_t nCount) {
    WriteElementArrayTitle(PSAF_GROUP_ARRAY, nCount, PSAF_VARIABLE_SIZE);
}

void OzmPolygonSetArchiveWriter::WriteStripArrayTitle(std::uint64_t nCount) {
    WriteElementArrayTitle(PSAF_STRIP_ARRAY, nCount, PSAF_RUN_SIZE);
}

void OzmPolygonSetArchiveWriter::WriteFanArrayTitle(std::uint64_t nCount) {
    WriteElementArrayTitle(PSAF_FAN_ARRAY, nCount, PSAF_RUN_SIZE);
}

// Doubles are never compressed, so these items always have the size that their title states.
static_assert(3 * sizeof(double) == PSAF_VERTEX_SIZE && 3 * sizeof(double) == PSAF_VECTOR_SIZE);

void OzmPolygonSetArchiveWriter::WriteVertex(std::int64_t iVertex, const _qh_vec& zPoint) try {
    m_ar << iVertex << zPoint;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WriteVertex");
}

void OzmPolygonSetArchiveWriter::WriteVector(std::int64_t iVector, const _qh_vec& zVector) try {
    m_ar << iVector << zVector;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WriteVector");
}

// Stores the index, then a sized block with flags, corner counts and the corners loop by loop. The
// member vectors are buffers reused from polygon to polygon.
void OzmPolygonSetArchiveWriter::WritePolygon(const OzmPolygonSet* pzPolySet, std::int64_t iPolygon) try {
    FetchIndexList(m_zLoops, [&](auto n, auto ai) { return pzPolySet->GetAllLoopIndexInPolygon(iPolygon, n, ai); });
    m_zCornerCounts.clear();
    for (const std::int64_t iLoop : m_zLoops) {
        m_zCornerCounts.push_back(
            static_cast<std::int64_t>(pzPolySet->GetAllTVertexIndexInLoop(iPolygon, iLoop, 0, nullptr)));
    }
    const bool bWithNormals = pzPolySet->GetNormalVectorMode() == OZM_NORM_VEC_MODE_PER_TVERTEX;
    // The usual single loop saves a number: four corners are stored as just 4, while loops of 4
    // and 3 are stored as 2, 4, 3. A polygon without loops is stored with a loop count of 0.
    const bool bWithLoopCount = m_zLoops.size() != 1;

    m_ar << iPolygon;
    // Must follow the index, because the reader takes the index before it opens the block.
    const OzmArchiveSizeBlock zBlock(m_ar);
    m_ar << ((bWithNormals ? PSAF_WITH_NORMALS : 0) | (bWithLoopCount ? PSAF_WITH_LOOP_COUNT : 0));
    WriteIndexArray(bWithLoopCount, m_zCornerCounts);
    for (std::size_t i = 0; i < m_zLoops.size(); ++i) {
        const std::int64_t iLoop = m_zLoops[i];
        // The counts found above give the exact buffer size, so this second call fetches the whole
        // loop.
        m_zTVertices.resize(m_zCornerCounts[i]);
        pzPolySet->GetAllTVertexIndexInLoop(iPolygon, iLoop, m_zTVertices.size(), m_zTVertices.data());
        for (const std::int64_t iTVertex : m_zTVertices)
            m_ar << pzPolySet->GetTVertexVertexIndex(iPolygon, iLoop, iTVertex);
        if (!bWithNormals) continue;
        // The normals follow in the same corner order as the vertices, so the reader can pair them
        // by position.
        for (const std::int64_t iTVertex : m_zTVertices)
            m_ar << pzPolySet->GetTVertexNormalVectorIndex(iPolygon, iLoop, iTVertex);
    }
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WritePolygon");
}

void OzmPolygonSetArchiveWriter::WritePolygonGroup(std::int64_t iGroup,
                                                   const std::vector<std::int64_t>& zPolygons) try {
    m_ar << iGroup;
    const OzmArchiveSizeBlock zBlock(m_ar);
    // A group always stores its count, even 0, since nothing else tells the reader how many
    // polygons follow.
    WriteIndexArray(true, zPolygons);
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WritePolygonGroup");
}

void OzmPolygonSetArchiveWriter::WriteStrip(std::int64_t iNumber, const std::int64_t* aiPolygon) try {
    m_ar << iNumber << aiPolygon[0] << aiPolygon[1];
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WriteStrip");
}

void OzmPolygonSetArchiveWriter::WriteFan(std::int64_t iNumber, const std::int64_t* aiPolygon) {
    WriteStrip(iNumber, aiPolygon);
}

void OzmPolygonSetArchiveWriter::WriteEndCode() try { m_ar << PSAF_SET_END; } catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WriteEndCode");
}

void OzmPolygonSetArchiveWriter::WriteElementArrayEnd() try { m_ar << PSAF_ARRAY_END; } catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WriteElementArrayEnd");
}

void OzmPolygonSetArchiveWriter::WriteElementArrayTitle(std::int32_t iCode, std::uint64_t nCount,
                                                        std::int32_t nBytePerRecord) try {
    // ParseArrayTitle expects this order: code, record size, count.
    m_ar << iCode << nBytePerRecord << nCount;
} catch (...) {
    RethrowLogged("OzmPolygonSetArchiveWriter::WriteElementArrayTitle");
}

// Without the count, the reader must know the length from elsewhere; WritePolygon uses this for
// its single corner count.
void OzmPolygonSetArchiveWriter::WriteIndexArray(bool bWithCount, const std::vector<std::int64_t>& zIndices) {
    if (bWithCount) m_ar << static_cast<std::int64_t>(zIndices.size());
    for (const std::int64_t iIndex : zIndices) m_ar << iIndex;
}

}  // namespace ozn
