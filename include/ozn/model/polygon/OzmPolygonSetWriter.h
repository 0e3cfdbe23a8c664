#pragma once

#include <cstdint>
#include <vector>

#include "ozn/model/polygon/OzmPolygonSet.h"

namespace ozn {

/// Walks a polygon set in storage order; a subclass gives each step its bytes.
///
/// After the header come the vertices, vectors, polygons, groups, strips and fans. Each of these arrays
/// that is not empty is written as a title, its items and an array end.
class OZN_API OzmPolygonSetWriter {
public:
    virtual ~OzmPolygonSetWriter();

    /// Null writes a header with an unknown normal mode, which no reader accepts.
    void WritePolygonSet(const OzmPolygonSet* pzPolySet);

protected:
    virtual void WritePolygonSetHeader(std::int32_t iIndex, OzmPolygonSetNormalVectorMode eNormalVectorMode,
                                       OzmPolygonSetType eDataType, std::int32_t nIndexSize) = 0;
    virtual void WriteVertexArrayTitle(std::uint64_t nCount) = 0;
    virtual void WriteVertex(std::int64_t iVertex, const _qh_vec& zPoint) = 0;
    virtual void WriteVectorArrayTitle(std::uint64_t nCount) = 0;
    virtual void WriteVector(std::int64_t iVector, const _qh_vec& zVector) = 0;
    virtual void WritePolygonArrayTitle(std::uint64_t nCount) = 0;
    virtual void WritePolygon(const OzmPolygonSet* pzPolySet, std::int64_t iPolygon) = 0;
    virtual void WritePolygonGroupArrayTitle(std::uint64_t nCount) = 0;
    virtual void WritePolygonGroup(std::int64_t iGroup, const std::vector<std::int64_t>& zPolygons) = 0;
    virtual void WriteStripArrayTitle(std::uint64_t nCount) = 0;
    /// `aiPolygon` holds the first and the last triangle.
    virtual void WriteStrip(std::int64_t iNumber, const std::int64_t* aiPolygon) = 0;
    virtual void WriteFanArrayTitle(std::uint64_t nCount) = 0;
    virtual void WriteFan(std::int64_t iNumber, const std::int64_t* aiPolygon) = 0;
    virtual void WriteEndCode() = 0;
    virtual void WriteElementArrayEnd() = 0;

private:
    void WritePolygonSetGeometry(const OzmPolygonSet* pzPolySet);
};

/// Writes a polygon set to an archive.
class OZN_API OzmPolygonSetArchiveWriter : public OzmPolygonSetWriter {
public:
    explicit OzmPolygonSetArchiveWriter(OzmArchive& ar) : m_ar(ar) {}

protected:
    void WritePolygonSetHeader(std::int32_t iIndex, OzmPolygonSetNormalVectorMode eNormalVectorMode,
                               OzmPolygonSetType eDataType, std::int32_t nIndexSize) override;
    void WriteVertexArrayTitle(std::uint64_t nCount) override;
    void WriteVertex(std::int64_t iVertex, const _qh_vec& zPoint) override;
    void WriteVectorArrayTitle(std::uint64_t nCount) override;
    void WriteVector(std::int64_t iVector, const _qh_vec& zVector) override;
    void WritePolygonArrayTitle(std::uint64_t nCount) override;
    void WritePolygon(const OzmPolygonSet* pzPolySet, std::int64_t iPolygon) override;
    void WritePolygonGroupArrayTitle(std::uint64_t nCount) override;
    void WritePolygonGroup(std::int64_t iGroup, const std::vector<std::int64_t>& zPolygons) override;
    void WriteStripArrayTitle(std::uint64_t nCount) override;
    void WriteStrip(std::int64_t iNumber, const std::int64_t* aiPolygon) override;
    void WriteFanArrayTitle(std::uint64_t nCount) override;
    void WriteFan(std::int64_t iNumber, const std::int64_t* aiPolygon) override;
    void WriteEndCode() override;
    void WriteElementArrayEnd() override;

private:
    void WriteElementArrayTitle(std::int32_t iCode, std::uint64_t nCount, std::int32_t nBytePerRecord);
    void WriteIndexArray(bool bWithCount, const std::vector<std::int64_t>& zIndices);

    OzmArchive& m_ar;
    // Reused from polygon to polygon.
    std::vector<std::int64_t> m_zLoops;
    std::vector<std::int64_t> m_zCornerCounts;
    std::vector<std::int64_t> m_zTVertices;
};

}  // namespace ozn
