#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ozn/model/polygon/OzmPolygonSet.h"

namespace ozn {

struct OzmMeshNLoop {
    std::int32_t nVertex;
    std::int32_t* aiVertex;  ///< Positions in the vertex table, from 0.
};

struct OzmMeshNPolygon {
    std::int32_t aiAttr[8];
    std::int32_t nLoop;
    OzmMeshNLoop* azLoop;  ///< The outer loop comes first.
};

struct OzmMeshNFace {
    std::int32_t nPolygon;
    std::int32_t* aiPolygon;
};

/// A polygon set over plain arrays that the caller fills.
///
/// The set takes over every array it is given, so allocate them with OzaCallocMemory. Counts are
/// separate: set them after their arrays, since replacing an array may reset its count. The operations
/// of this class take unchecked positions from 0. Those of OzmPolygonSet number from 1, treat an absent
/// array as empty, and fail with "vector" for an index outside the tables.
///
/// Polygons that agree in their first five attributes form a group.
class OZN_API OzmMeshNPolygonSet : public OzmPolygonSet {
public:
    using Triple = double[3];
    using Pair = double[2];

    explicit OzmMeshNPolygonSet(OzmPolygonSetNormalVectorMode eNormalVectorMode = OZM_NORM_VEC_MODE_NONE);
    OzmMeshNPolygonSet(const OzmMeshNPolygonSet&) = delete;
    OzmMeshNPolygonSet& operator=(const OzmMeshNPolygonSet&) = delete;
    ~OzmMeshNPolygonSet() override;

    static bool IsSupportedNormalVectorMode(OzmPolygonSetNormalVectorMode eNormalVectorMode);
    /// A deep copy, which the caller deletes.
    OzmMeshNPolygonSet* CreateClone() const;

    void SetVertexData(Triple* aadVertex);
    /// Also switches to normals per vertex.
    void SetNormalVectorData(Triple* aadNormal);
    void SetUVData(Pair* aadUV);
    void SetPolygonData(OzmMeshNPolygon* azPolygon);
    void SetFaceData(OzmMeshNFace* azFace);
    void SetLoopData(std::int32_t iPolygon, OzmMeshNLoop* azLoop);
    void SetVertexIndexArrayInLoop(std::int32_t iPolygon, std::int32_t iLoop, std::int32_t* aiVertex);
    void SetPolygonIndexArrayInFace(std::int32_t iFace, std::int32_t* aiPolygon);

    /// The vertex count becomes 0 with the last of the three vertex tables.
    void ClearVertexData();
    /// Per-vertex normals become none.
    void ClearNormalVectorData();
    void ClearUVData();
    /// These three, and the setters that replace the same arrays, free only the outer array. The arrays
    /// that its records point to are the caller's again.
    ///@{
    void ClearPolygonData();
    void ClearLoopData(std::int32_t iPolygon);
    void ClearFaceData();
    ///@}
    void ClearVertexData(std::int32_t iPolygon, std::int32_t iLoop);
    void ClearPolygonIndexArray(std::int32_t iFace);
    /// Frees every array, with the arrays that records point to; the normal-vector mode stays.
    void ClearAllData();

    std::int32_t GetVertexNum() const { return m_nVertex; }
    void SetVertexNum(std::int32_t nVertex) { m_nVertex = nVertex; }
    std::int32_t GetPolygonNum() const { return m_nPolygon; }
    void SetPolygonNum(std::int32_t nPolygon);
    std::int32_t GetFaceNum() const { return m_nFace; }
    void SetFaceNum(std::int32_t nFace) { m_nFace = nFace; }
    std::int32_t GetLoopNum(std::int32_t iPolygon) const { return m_azPolygon[iPolygon].nLoop; }
    void SetLoopNum(std::int32_t iPolygon, std::int32_t nLoop) { m_azPolygon[iPolygon].nLoop = nLoop; }
    std::int32_t GetVertexNumInLoop(std::int32_t iPolygon, std::int32_t iLoop) const {
        return GetLoopData(iPolygon)[iLoop].nVertex;
    }
    void SetVertexNumInLoop(std::int32_t iPolygon, std::int32_t iLoop, std::int32_t nVertex) {
        GetLoopData(iPolygon)[iLoop].nVertex = nVertex;
    }
    std::int32_t GetPolygonNumInFace(std::int32_t iFace) const { return m_azFace[iFace].nPolygon; }
    void SetPolygonNumInFace(std::int32_t iFace, std::int32_t nPolygon) { m_azFace[iFace].nPolygon = nPolygon; }

    double GetVertexCoord(std::int32_t iVertex, std::int32_t iCoord) const { return m_aadVertex[iVertex][iCoord]; }
    double GetNormalVector(std::int32_t iVertex, std::int32_t iCoord) const { return m_aadNormal[iVertex][iCoord]; }
    double GetUVCoord(std::int32_t iVertex, std::int32_t iCoord) const { return m_aadUV[iVertex][iCoord]; }
    std::int32_t GetVertexIndexInLoop(std::int32_t iPolygon, std::int32_t iLoop, std::int32_t iPosition) const {
        return GetVertexIndexArrayInLoop(iPolygon, iLoop)[iPosition];
    }
    void SetVertexIndexInLoop(std::int32_t iPolygon, std::int32_t iLoop, std::int32_t iPosition, std::int32_t iVertex) {
        GetVertexIndexArrayInLoop(iPolygon, iLoop)[iPosition] = iVertex;
    }
    std::int32_t GetPolygonIndexInFace(std::int32_t iFace, std::int32_t iPosition) const {
        return m_azFace[iFace].aiPolygon[iPosition];
    }
    void SetPolygonIndexInFace(std::int32_t iFace, std::int32_t iPosition, std::int32_t iPolygon) {
        m_azFace[iFace].aiPolygon[iPosition] = iPolygon;
    }
    std::int32_t GetPolygonAttrData(std::int32_t iPolygon, std::int32_t iAttr) const {
        return m_azPolygon[iPolygon].aiAttr[iAttr];
    }
    void SetPolygonAttrData(std::int32_t iPolygon, std::int32_t iAttr, std::int32_t iValue);

    Triple* GetVertexData() const { return m_aadVertex; }
    Triple* GetNormalVectorData() const { return m_aadNormal; }
    Pair* GetUVData() const { return m_aadUV; }
    OzmMeshNPolygon* GetPolygonData() const { return m_azPolygon; }
    OzmMeshNFace* GetFaceData() const { return m_azFace; }
    OzmMeshNLoop* GetLoopData(std::int32_t iPolygon) const { return m_azPolygon[iPolygon].azLoop; }
    std::int32_t* GetVertexIndexArrayInLoop(std::int32_t iPolygon, std::int32_t iLoop) const {
        return GetLoopData(iPolygon)[iLoop].aiVertex;
    }
    std::int32_t* GetPolygonIndexArrayInFace(std::int32_t iFace) const { return m_azFace[iFace].aiPolygon; }

    /// Two slots for the caller's use.
    double GetTolerance(std::int32_t iSlot) const { return m_adTolerance[iSlot]; }
    void SetTolerance(std::int32_t iSlot, std::int32_t iValue) { m_adTolerance[iSlot] = iValue; }

    std::int32_t GetRequiredIndexSize() const override;
    OzmPolygonSetType GetDataType() const override;
    OzmPolygonSetNormalVectorMode GetNormalVectorMode() const override;
    std::uint64_t GetAllPolygonIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllLoopIndexInPolygon(std::int64_t iPolygon, std::uint64_t nAllocatedIndex,
                                           std::int64_t* aiIndex) const override;
    std::uint64_t GetAllTVertexIndexInLoop(std::int64_t iPolygon, std::int64_t iLoop, std::uint64_t nAllocatedIndex,
                                           std::int64_t* aiIndex) const override;
    std::int64_t GetTVertexVertexIndex(std::int64_t iPolygon, std::int64_t iLoop, std::int64_t iTVertex) const override;
    std::int64_t GetTVertexNormalVectorIndex(std::int64_t iPolygon, std::int64_t iLoop,
                                             std::int64_t iTVertex) const override;
    std::int64_t GetVertexNormalVectorIndex(std::int64_t iVertex) const override;
    std::uint64_t GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllVectorIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllTriStripIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiTriStrip) const override;
    std::uint64_t GetTriStrip(std::int64_t iTriStrip, std::uint64_t nAllocatedIndex, std::int64_t* aiVertex,
                              std::int64_t* aiNormal) const override;
    std::uint64_t GetTriStripPolygon(std::int64_t iTriStrip, std::uint64_t nAllocatedIndex,
                                     std::int64_t* aiPolygon) const override;
    std::uint64_t GetAllTriFanIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiTriFan) const override;
    std::uint64_t GetTriFan(std::int64_t iTriFan, std::uint64_t nAllocatedIndex, std::int64_t* aiVertex,
                            std::int64_t* aiNormal) const override;
    std::uint64_t GetTriFanPolygon(std::int64_t iTriFan, std::uint64_t nAllocatedIndex,
                                   std::int64_t* aiPolygon) const override;
    _qh_vec GetVertexCoord(std::int64_t iVertex) const override;
    _qh_vec GetVector(std::int64_t iVector) const override;
    std::uint64_t GetAllPolygonGroupIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllPolygonIndexInPolygonGroup(std::int64_t iGroup, std::uint64_t nAllocatedIndex,
                                                   std::int64_t* aiPolygon) const override;
    void Transform(double dZeroTol, const double* adMatrix) override;

private:
    friend class OzmPolygonVolume;

    using PolygonGroup = std::vector<std::int32_t>;

    /// All that a clone would get, for undo records only: nothing is checked. Load into an empty set.
    void StoreTables(OzmArchive& ar) const;
    void LoadTables(OzmArchive& ar);

    std::span<OzmMeshNPolygon> GetPolygons() const;
    std::span<OzmMeshNLoop> GetLoops(std::int64_t iPolygon) const;
    std::span<std::int32_t> GetCorners(std::int64_t iPolygon, std::int64_t iLoop) const;
    const std::vector<PolygonGroup>& PreparePolygonGroups() const;
    void ResetVertexNumIfNoTable();

    OzmPolygonSetNormalVectorMode m_eNormalVectorMode;
    double m_adTolerance[2] = {};
    std::int32_t m_nVertex = 0;
    Triple* m_aadVertex = nullptr;
    Triple* m_aadNormal = nullptr;
    Pair* m_aadUV = nullptr;
    std::int32_t m_nPolygon = 0;
    OzmMeshNPolygon* m_azPolygon = nullptr;
    std::int32_t m_nFace = 0;
    OzmMeshNFace* m_azFace = nullptr;
    mutable std::vector<PolygonGroup> m_zPolygonGroups;  ///< Built when asked for while empty.
};

}  // namespace ozn
