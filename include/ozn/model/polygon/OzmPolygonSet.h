#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/support/Vector.h"

namespace ozn {

class OzmArchive;

/// Where a polygon set keeps its normals.
enum OzmPolygonSetNormalVectorMode : std::int32_t {
    OZM_NORM_VEC_MODE_UNKNOWN = -1,
    OZM_NORM_VEC_MODE_PER_TVERTEX = 0,  ///< Every corner names its own vector.
    OZM_NORM_VEC_MODE_PER_VERTEX = 1,   ///< Vector i belongs to vertex i.
    OZM_NORM_VEC_MODE_NONE = 2,
};

/// The shape of a set's polygons, from the most general to the most special.
enum OzmPolygonSetType : std::int32_t {
    OZM_POLYGON_SET_TYPE_WITH_INNER_LOOP = 0,
    OZM_POLYGON_SET_TYPE_OUTER_LOOP_ONLY = 1,
    OZM_POLYGON_SET_TYPE_TRIANGULATED = 2,
};

/// A read-mostly view of polygons with their vertices and normal vectors.
///
/// A polygon is an outer loop followed by its holes; a loop is a cycle of corners ("t-vertices").
/// Each kind of set has its own numbering, so use only indices that the same set has listed, and pass
/// a loop or corner back together with the polygon and loop it was listed for.
///
/// Every operation that lists indices returns the full count and writes no more than `nAllocatedIndex`
/// entries. Call it with 0 and a null array to learn the count.
class OZN_API OzmPolygonSet {
public:
    /// Names no element in the sets that number from 1.
    static constexpr std::int64_t INDEX_NONE = 0;

    /// Flags of GetAllExclusivePolygonIndex.
    static constexpr std::uint32_t EXCLUDE_TRI_STRIP = 2;
    static constexpr std::uint32_t EXCLUDE_TRI_FAN = 4;

    virtual ~OzmPolygonSet();

    /// The number of bits that the set's indices need.
    virtual std::int32_t GetRequiredIndexSize() const = 0;
    virtual OzmPolygonSetType GetDataType() const = 0;
    virtual OzmPolygonSetNormalVectorMode GetNormalVectorMode() const = 0;

    virtual std::uint64_t GetAllPolygonIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const = 0;
    /// The outer loop comes first.
    virtual std::uint64_t GetAllLoopIndexInPolygon(std::int64_t iPolygon, std::uint64_t nAllocatedIndex,
                                                   std::int64_t* aiIndex) const = 0;
    /// In winding order.
    virtual std::uint64_t GetAllTVertexIndexInLoop(std::int64_t iPolygon, std::int64_t iLoop,
                                                   std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const = 0;
    virtual std::int64_t GetTVertexVertexIndex(std::int64_t iPolygon, std::int64_t iLoop,
                                               std::int64_t iTVertex) const = 0;
    /// Fails on a set without normals.
    virtual std::int64_t GetTVertexNormalVectorIndex(std::int64_t iPolygon, std::int64_t iLoop,
                                                     std::int64_t iTVertex) const = 0;
    /// Fails unless the normals are per vertex.
    virtual std::int64_t GetVertexNormalVectorIndex(std::int64_t iVertex) const = 0;
    virtual std::uint64_t GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const = 0;
    virtual std::uint64_t GetAllVectorIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const = 0;

    /// A strip or fan is a run of ordinary triangles, named by the first of them. Queries about an
    /// index that names none answer 0.
    virtual std::uint64_t GetAllTriStripIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiTriStrip) const = 0;
    /// The strip as a sequence of vertices, two more than it has triangles. `aiNormal` may be null.
    virtual std::uint64_t GetTriStrip(std::int64_t iTriStrip, std::uint64_t nAllocatedIndex, std::int64_t* aiVertex,
                                      std::int64_t* aiNormal) const = 0;
    virtual std::uint64_t GetTriStripPolygon(std::int64_t iTriStrip, std::uint64_t nAllocatedIndex,
                                             std::int64_t* aiPolygon) const = 0;
    /// All polygons but the triangles of strips, of fans, or of both.
    virtual std::uint64_t GetAllExclusivePolygonIndex(std::uint32_t nFlags, std::uint64_t nAllocatedIndex,
                                                      std::int64_t* aiPolygon) const;
    virtual std::uint64_t GetAllTriFanIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiTriFan) const = 0;
    /// The fan as a sequence of vertices, hub first. `aiNormal` may be null.
    virtual std::uint64_t GetTriFan(std::int64_t iTriFan, std::uint64_t nAllocatedIndex, std::int64_t* aiVertex,
                                    std::int64_t* aiNormal) const = 0;
    virtual std::uint64_t GetTriFanPolygon(std::int64_t iTriFan, std::uint64_t nAllocatedIndex,
                                           std::int64_t* aiPolygon) const = 0;

    virtual _qh_vec GetVertexCoord(std::int64_t iVertex) const = 0;
    virtual _qh_vec GetVector(std::int64_t iVector) const = 0;

    /// Groups are lists of polygons, and may overlap.
    virtual std::uint64_t GetAllPolygonGroupIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const = 0;
    virtual std::uint64_t GetAllPolygonIndexInPolygonGroup(std::int64_t iGroup, std::uint64_t nAllocatedIndex,
                                                           std::int64_t* aiPolygon) const = 0;

    /// Moves the set by a matrix of 16 doubles. The default and MeshN sets neither divide by the weight
    /// nor bring the normals back to unit length.
    virtual void Transform(double dZeroTol, const double* adMatrix) = 0;

protected:
    OzmPolygonSet() = default;
    OzmPolygonSet(const OzmPolygonSet&) = default;
    OzmPolygonSet& operator=(const OzmPolygonSet&) = default;
};

/// Writes a set of any kind. It is read back as an OzmDefaultPolygonSet.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmPolygonSet& zPolySet);

}  // namespace ozn
