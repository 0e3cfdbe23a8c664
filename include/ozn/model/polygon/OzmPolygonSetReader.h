#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "ozn/model/polygon/OzmDefaultPolygonSet.h"

namespace ozn {

/// Fills a default polygon set from a stored one; a subclass parses the bytes.
///
/// Stored items carry the indices they had in the writing set, and are renumbered from 1. Arrays of an
/// unknown code are skipped.
class OZN_API OzmPolygonSetReader {
public:
    virtual ~OzmPolygonSetReader();

    /// Reads the header, empties the set and reads the arrays.
    void ReadPolygonSet(OzmDefaultPolygonSet* pzPolySet);
    /// Reads the arrays only. The map receives the new index of each stored group.
    void ReadPolygonSetGeometry(OzmDefaultPolygonSet* pzPolySet,
                                std::map<std::int64_t, std::int64_t>* pzPolygonGroupMap);

protected:
    virtual void ReadPolygonSetHeader(OzmPolygonSetNormalVectorMode& eNormalVectorMode, OzmPolygonSetType& eDataType,
                                      std::int32_t& nIndexSize) = 0;
    virtual void ReadExpectedEndCode(std::int32_t iCode) = 0;
    /// False at the end of the set.
    virtual bool ParseArrayTitle(std::int32_t& iCode, std::uint64_t& nCount) = 0;
    virtual void ParseVertex(std::int64_t& iVertex, _qh_vec& zPoint) = 0;
    virtual void ParseVector(std::int64_t& iVector, _qh_vec& zVector) = 0;
    /// `nCount` counts the loops, or the corners when the flags say that there is just one loop.
    virtual void ParsePolygonTitle(std::int64_t& iPolygon, std::int32_t& nFlags, std::int64_t& nCount) = 0;
    virtual void ParsePolygonArrayOfVertexNumInLoop(std::int64_t nLoop, std::vector<std::int64_t>& zCornerCounts) = 0;
    virtual void ParsePolygonTVertexArrayForOneLoop(std::int64_t nCorner, std::vector<std::int64_t>& zVertices) = 0;
    virtual void ParsePolygonTVertexNormalVectorArrayForOneLoop(std::int64_t nCorner,
                                                                std::vector<std::int64_t>& zVectors) = 0;
    virtual void SkipLastOfPolygon() = 0;
    virtual void ParsePolygonGroup(std::int64_t& iGroup, std::vector<std::int64_t>& zPolygons) = 0;
    /// `aiPolygon` receives the first and the last triangle.
    virtual void ParseStrip(std::int64_t& iNumber, std::int64_t* aiPolygon) = 0;
    virtual void ParseFan(std::int64_t& iNumber, std::int64_t* aiPolygon) = 0;
    virtual void SkipArrayItem() = 0;

private:
    /// Stored index to new index. Most sets number their elements without gaps, which costs no memory here.
    class IndexMap {
    public:
        void Add(std::int64_t iOld, std::int64_t iNew);
        /// INDEX_NONE for an index that was not added.
        std::int64_t Find(std::int64_t iOld) const;

    private:
        // The leading run in which both indices count up by one.
        std::uint64_t m_iFirstOld = 0;
        std::uint64_t m_iFirstNew = 0;
        std::uint64_t m_nRun = 0;
        std::unordered_map<std::int64_t, std::int64_t> m_zOthers;
    };

    void ReadArraysInElement();
    void ReadArrayInPolygonSet(std::int32_t iCode, std::uint64_t nCount);
    void ReadArray(std::uint64_t nCount, void (OzmPolygonSetReader::*pfnReadItem)());
    void ReadVertex();
    void ReadVector();
    void ReadPolygon();
    void ReadPolygonGroup();
    void ReadStrip();
    void ReadFan();
    void AssignRun(const std::int64_t* aiPolygon, void (OzmDefaultPolygonSet::*pfnAssign)(std::int64_t, std::int64_t));
    static void ModifyIndexToMappedIndex(std::vector<std::int64_t>& zIndices, const IndexMap& zIndexMap);

    OzmDefaultPolygonSet* m_pzPolySet = nullptr;
    IndexMap m_zVertexMap;
    IndexMap m_zVectorMap;
    IndexMap m_zPolygonMap;
    std::map<std::int64_t, std::int64_t>* m_pzPolygonGroupMap = nullptr;
    // Reused from polygon to polygon.
    std::vector<std::int64_t> m_zCornerCounts;
    std::vector<std::int64_t> m_zLoopVertices;
    std::vector<std::int64_t> m_zLoopVectors;
};

/// Reads a polygon set from an archive.
class OZN_API OzmPolygonSetArchiveReader : public OzmPolygonSetReader {
public:
    explicit OzmPolygonSetArchiveReader(OzmArchive& ar) : m_ar(ar) {}

protected:
    void ReadPolygonSetHeader(OzmPolygonSetNormalVectorMode& eNormalVectorMode, OzmPolygonSetType& eDataType,
                              std::int32_t& nIndexSize) override;
    void ReadExpectedEndCode(std::int32_t iCode) override;
    bool ParseArrayTitle(std::int32_t& iCode, std::uint64_t& nCount) override;
    void ParseVertex(std::int64_t& iVertex, _qh_vec& zPoint) override;
    void ParseVector(std::int64_t& iVector, _qh_vec& zVector) override;
    void ParsePolygonTitle(std::int64_t& iPolygon, std::int32_t& nFlags, std::int64_t& nCount) override;
    void ParsePolygonArrayOfVertexNumInLoop(std::int64_t nLoop, std::vector<std::int64_t>& zCornerCounts) override;
    void ParsePolygonTVertexArrayForOneLoop(std::int64_t nCorner, std::vector<std::int64_t>& zVertices) override;
    void ParsePolygonTVertexNormalVectorArrayForOneLoop(std::int64_t nCorner,
                                                        std::vector<std::int64_t>& zVectors) override;
    void SkipLastOfPolygon() override;
    void ParsePolygonGroup(std::int64_t& iGroup, std::vector<std::int64_t>& zPolygons) override;
    void ParseStrip(std::int64_t& iNumber, std::int64_t* aiPolygon) override;
    void ParseFan(std::int64_t& iNumber, std::int64_t* aiPolygon) override;
    void SkipArrayItem() override;

private:
    std::int64_t ReadIndex();
    void ReadIndexArray(std::int64_t nCount, std::vector<std::int64_t>& zIndices);
    void OpenBlock();
    void CloseBlock();
    void OpenRecord();
    void SkipUnreadRecord(std::int32_t nByteRead);
    void SkipData(std::int32_t nByte);

    OzmArchive& m_ar;
    std::int32_t m_nBytePerRecord = 0;  ///< Of the array being read; 0 when its items are blocks.
    std::int32_t m_nSerialSize = 0;     ///< Of the open block.
    std::uint64_t m_nHeadPos = 0;       ///< Where the contents of the open block begin.
};

}  // namespace ozn
