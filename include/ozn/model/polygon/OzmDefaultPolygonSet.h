#pragma once

#include <cstdint>
#include <vector>

#include "ozn/model/polygon/OzmPolygonSet.h"

namespace ozn {

/// The general polygon set, built polygon by polygon.
///
/// Every element is numbered set-wide from 1, in the order added. A query with an index outside the
/// set fails with "vector". An addition that is refused leaves the set as it was.
class OZN_API OzmDefaultPolygonSet : public OzmPolygonSet {
public:
    using PolygonGroup = std::vector<std::int64_t>;

    explicit OzmDefaultPolygonSet(OzmPolygonSetNormalVectorMode eNormalVectorMode = OZM_NORM_VEC_MODE_NONE);
    ~OzmDefaultPolygonSet() override;

    /// Copies and clones have all the triangles of strips and fans, but no strips or fans.
    OzmDefaultPolygonSet(const OzmDefaultPolygonSet& zOther);
    OzmDefaultPolygonSet& operator=(const OzmDefaultPolygonSet& zOther);
    /// The caller deletes the clone.
    OzmDefaultPolygonSet* CreateClone() const;

    /// Empties the set.
    void Initialize(OzmPolygonSetNormalVectorMode eNormalVectorMode);

    void ReserveVertex(std::uint64_t nCount);
    void ReserveVector(std::uint64_t nCount);
    void ReserveTVertex(std::uint64_t nCount);
    void ReserveLoop(std::uint64_t nCount);
    void ReservePolygon(std::uint64_t nCount);
    void ReservePolygonGroup(std::uint64_t nCount);
    void ReserveStrip(std::uint64_t nCount);
    void ReserveFan(std::uint64_t nCount);

    /// Each addition returns the index of what it added. Arrays of vector indices are read only when
    /// the normals are per t-vertex.
    std::int64_t AddVertex(const _qh_vec& zPoint);
    std::int64_t AddVector(const _qh_vec& zVector);
    /// With normals per vertex, the set must hold as many vectors as vertices.
    std::int64_t AddPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex, const std::int64_t* aiNormalVector);
    /// A strip or fan that ends with the last polygon is dissolved into its triangles.
    std::int64_t AddInnerLoopToLastPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                           const std::int64_t* aiNormalVector);
    /// The arrays hold `nTriangle` + 2 entries.
    std::int64_t AddTriStrip(std::uint64_t nTriangle, const std::int64_t* aiVertex, const std::int64_t* aiNormal);
    std::int64_t AddTriFan(std::uint64_t nTriangle, const std::int64_t* aiVertex, const std::int64_t* aiNormal);
    std::int64_t AddPolygonGroup(std::uint64_t nPolygon, const std::int64_t* aiPolygon);
    std::int64_t AddPolygonGroup(const PolygonGroup& aiPolygon);

    /// Declare the polygons from `iFirst` up to, not including, `iEnd` a strip or fan, unchecked.
    void AssignTriStripOnlyForSerialize(std::int64_t iFirst, std::int64_t iEnd);
    void AssignTriFanOnlyForSerialize(std::int64_t iFirst, std::int64_t iEnd);

    /// Gives every corner a normal: its vertex's, or else that of the first three corners of its polygon.
    void ForceTVertexNormalVectorMode(double dZeroTol);
    /// Gives every vertex the unit sum of the normals of its corners. Fails when a polygon uses a
    /// vertex only on an inner loop.
    void ForceVertexNormalVectorMode(double dZeroTol);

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
    friend class OzmPolygonSetReader;

    struct TVertex {
        std::int64_t iVertex;
        std::int64_t iVector;  ///< 0 unless the normals are per t-vertex.
    };

    struct Range {
        std::int64_t iBegin;
        std::int64_t iEnd;
    };

    /// The strips or the fans, as ranges of polygons.
    struct RunList {
        std::vector<Range> zRuns;
        bool bSorted = true;

        void Add(Range zRun);
        void DropLastIfEndingAt(std::int64_t iEnd);
        std::uint64_t CountTriangles(std::int64_t iFirst) const;
        std::uint64_t ListFirstTriangles(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const;
    };

    enum class RunKind { Strip, Fan };

    static bool IsSupportedNormalVectorMode(OzmPolygonSetNormalVectorMode eNormalVectorMode);
    bool IsValidVertexIndex(std::int64_t iVertex) const;
    bool IsValidVectorIndex(std::int64_t iVector) const;
    bool IsValidPolygonIndex(std::int64_t iPolygon) const;
    static std::int64_t GetPolygonIndexBegin() { return INDEX_NONE + 1; }
    std::int64_t GetPolygonIndexEnd() const { return static_cast<std::int64_t>(m_zPolygons.size()); }
    Range GetLoopRange(std::int64_t iPolygon) const;
    Range GetTVertexRange(std::int64_t iLoop) const;
    Range GetTVertexRangeOfPolygon(std::int64_t iPolygon) const;

    void CheckLoopArrays(const std::int64_t* aiVertex, const std::int64_t* aiNormalVector) const;
    void CheckOneVectorPerVertex() const;
    void CheckCorners(std::uint64_t nVertex, const std::int64_t* aiVertex, const std::int64_t* aiNormalVector) const;
    std::int64_t AppendPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex, const std::int64_t* aiNormalVector);
    std::int64_t AddLoop(std::uint64_t nVertex, const std::int64_t* aiVertex, const std::int64_t* aiNormalVector);
    std::int64_t AddRun(RunKind eKind, std::uint64_t nTriangle, const std::int64_t* aiVertex,
                        const std::int64_t* aiNormal);
    /// AddPolygon for stored sets, whose per-vertex normals may be fewer or more than their vertices.
    std::int64_t AddStoredPolygon(std::uint64_t nVertex, const std::int64_t* aiVertex,
                                  const std::int64_t* aiNormalVector);
    /// Once a stored set is read: a set of per-vertex normals that holds polygons has a vector for every vertex, also
    /// for vertices that the file lists after its polygons.
    void FinishStoredPolygons();

    std::uint64_t GetRun(const RunList& zList, std::int64_t iFirst, std::uint64_t nAllocatedIndex,
                         std::int64_t* aiVertex, std::int64_t* aiNormal) const;
    std::uint64_t GetRunPolygon(const RunList& zList, std::int64_t iFirst, std::uint64_t nAllocatedIndex,
                                std::int64_t* aiPolygon) const;

    void ReformatNormalVectorModeFromVertexToTVertex();
    void ReformatNormalVectorModeFromNoNormalToTVertex(double dZeroTol);
    void ReformatNormalVectorModeFromTVertexToVertex(double dZeroTol);
    _qh_vec CalcLoopNormal(double dZeroTol, std::int64_t iPolygon, std::int64_t iLoop) const;

    OzmPolygonSetNormalVectorMode m_eNormalVectorMode;
    OzmPolygonSetType m_eDataType = OZM_POLYGON_SET_TYPE_TRIANGULATED;
    // Entry 0 of each of these six arrays is reserved.
    std::vector<_qh_vec> m_zCoordinates;
    std::vector<_qh_vec> m_zVectors;
    std::vector<TVertex> m_zTVertices;
    std::vector<std::int64_t> m_zLoops;     ///< The first t-vertex of each loop.
    std::vector<std::int64_t> m_zPolygons;  ///< The first loop of each polygon.
    std::vector<PolygonGroup> m_zPolygonGroups;
    RunList m_zStrips;
    RunList m_zFans;
};

/// Replaces the set by a stored one, renumbered from 1. A failure leaves what was read so far.
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmDefaultPolygonSet& zPolySet);

}  // namespace ozn
