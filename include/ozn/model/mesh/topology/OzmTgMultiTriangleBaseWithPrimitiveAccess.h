#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/section/OzmTgMultiSection.h"

namespace ozn {

/// The layer of a mesh that answers questions about adjacency, and keeps values attached to primitives.
///
/// Primitives are named by global index. An index that names no live primitive is refused: the assert hook is
/// called, and lists come back empty.
class OZN_API OzmTgMultiTriangleBaseWithPrimitiveAccess : public OzmTgMultiSection {
public:
    bool GetVertexPoint(std::int64_t vertex, float point[3]) const;
    bool GetTrianglePoint(std::int64_t triangle, float points[9]) const;
    /// Edge k joins corner k and the next corner.
    bool GetEdgeFromTriangle(std::int64_t triangle, std::int64_t edges[3]) const;
    /// Without `bBase`, these give the records in the primitive's own section, which may be instances.
    bool GetVertexFromEdge(std::int64_t edge, std::int64_t vertices[2], bool bBase) const;
    bool GetVertexFromTriangle(std::int64_t triangle, std::int64_t vertices[3], bool bBase) const;
    bool GetAllTriangleFromEdge(std::int64_t edge, std::vector<std::int64_t>& triangles) const;
    bool GetAllTriangleFromEdges(const std::vector<std::int64_t>& edges, std::vector<std::int64_t>& triangles) const;
    /// Around a manifold vertex the order is: its stored edge, those met going one way, those met going the other.
    /// A fan of more than 999 edges calls the assert hook, but succeeds.
    bool GetAllEdgeAndTriangleFromVertex(std::int64_t vertex, std::vector<std::int64_t>& edges,
                                         std::vector<std::int64_t>* pTriangles) const;
    bool GetAllTriangleFromVertex(std::int64_t vertex, std::vector<std::int64_t>& triangles) const;
    /// The triangles that share an edge with this one.
    bool GetNeighborTriangle(std::int64_t triangle, std::vector<std::int64_t>& triangles) const;
    /// The other triangles within `nSteps` such steps: in the order met for one or two steps, else ascending.
    bool GetNeighborTriangleN(std::int64_t triangle, std::vector<std::int64_t>& triangles, std::uint32_t nSteps) const;

    /// These four answer true for what they refuse.
    ///@{
    bool IsVertexNotUsed(std::int64_t vertex) const;
    bool IsVertexNonManifold(std::int64_t vertex) const;
    bool IsEdgeFree(std::int64_t edge) const;
    bool IsEdgeNonManifold(std::int64_t edge) const;
    ///@}
    /// True when the k-th edge has its larger vertex first, which no edit produces. It says nothing about the
    /// direction in which the triangle runs along the edge.
    bool IsTriangleEdgeReverse(std::int64_t triangle, std::int32_t k) const;

    /// Counts the edges that can be reached around a vertex from one of its edges, across triangles. The walk stops
    /// at an edge with more than two triangles, which sets `*pbNonManifold`.
    bool CheckIsNonManifoldByConnectedEdge(std::int64_t vertex, std::int64_t edge, std::int32_t* pnEdges,
                                           bool* pbNonManifold) const;

    // Data: typed values that are archived with the mesh. Changing them announces the section. A vertex's values are
    // written to all its instances. Pointers to values are good until the next edit or write.

    /// A name in use is refused, and `*pKey` receives its key.
    bool AttachData(std::uint32_t kind, const std::string& name, OzmAdditionalDataType eType, std::uint32_t* pKey);
    bool DetachData(std::uint32_t kind, std::uint32_t key);
    bool GetDataKey(std::uint32_t kind, const std::string& name, std::uint32_t* pKey) const;
    bool GetDataType(std::uint32_t kind, std::uint32_t key, OzmAdditionalDataType* peType) const;
    bool SetTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key, char value);
    bool SetData(std::uint32_t kind, std::int64_t index, std::uint32_t key, const void* pValue);
    bool InvalidateData(std::uint32_t kind, std::int64_t index, std::uint32_t key);
    char GetTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const;
    const void* GetData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const;
    bool GetData(std::uint32_t kind, std::int64_t index, std::uint32_t key, void* pValue) const;

    // Work data: the same for scratch values of any size, which are not archived and announce nothing.

    bool AttachWorkData(std::uint32_t kind, const std::string& name, std::uint32_t nElementSize,
                        std::uint32_t* pKey) const;
    bool DetachWorkData(std::uint32_t kind, std::uint32_t key) const;
    bool GetWorkDataKey(std::uint32_t kind, const std::string& name, std::uint32_t* pKey) const;
    bool GetWorkDataSize(std::uint32_t kind, std::uint32_t key, std::uint32_t* pnSize) const;
    bool SetWorkTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key, char value) const;
    bool SetWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key, const void* pValue) const;
    bool InvalidateWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const;
    char GetWorkTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const;
    const void* GetWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const;
    bool GetWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key, void* pValue) const;
    /// While on, as it is at first, a detached work key keeps its memory for the next key of its size. Returns the
    /// previous setting.
    bool SetKeepWorkDataAsCache(bool bKeep) { return std::exchange(m_bKeepWorkDataAsCache, bKeep); }

    // The slots of native primitive sets and maps. Each instance of a vertex is a member in its own right.

    /// These two answer -1 when all slots of the kind are taken.
    ///@{
    std::int32_t AttachPrimitiveSetData(std::uint32_t kind) const;
    std::int32_t AttachPrimitiveMapData(std::uint32_t kind, std::uint32_t nValueSize) const;
    ///@}
    bool DetachPrimitiveSetData(std::uint32_t kind, std::int32_t slot) const;
    bool DetachPrimitiveMapData(std::uint32_t kind, std::int32_t slot) const;
    bool GetPrimitiveSetDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const;
    bool GetPrimitiveMapDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const;
    void SetPrimitiveSetDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index, bool bMember) const;
    void SetPrimitiveMapDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index, bool bMember) const;
    /// The lowest member above an index, which may be negative; -1 when there is none.
    std::int64_t GetNextIndexInPrimitiveSet(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const;
    std::int64_t GetNextIndexInPrimitiveMap(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const;
    const void* GetPrimitiveMapData(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const;
    bool SetPrimitiveMapData(std::uint32_t kind, std::uint32_t slot, std::int64_t index, const void* pValue) const;

private:
    friend class OzmTgMultiTriangleBaseWithPrimitiveOperation;

    class Membership;

    OzmTgMultiTriangleBaseWithPrimitiveAccess() = default;

    bool GatherTriangles(std::span<const std::int64_t> edges, std::vector<std::int64_t>& triangles) const;
    bool GatherFan(std::int64_t vertex, std::vector<std::int64_t>* pEdges, std::vector<std::int64_t>* pTriangles) const;
    /// Appends the triangles at the edges of `triangle`, except `excluded`. A failure empties the list.
    bool AppendNeighbors(std::int64_t triangle, std::int64_t excluded, std::vector<std::int64_t>& triangles) const;
    bool RemoveWorkKey(std::uint32_t kind, std::uint32_t key) const;
    template <class Write>
    bool WriteItem(std::uint32_t kind, std::int64_t index, Write write) const;
    bool PrepareWrite(std::uint32_t kind, std::int64_t index, std::uint32_t key);
};

}  // namespace ozn
