#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithPrimitiveAccess.h"

#include <algorithm>
#include <set>

#include "ozn_model/mesh/section/OzmTgIndexList.h"

namespace ozn {
namespace {

using Access = OzmTgMultiTriangleBaseWithPrimitiveAccess;
using Indices = std::vector<std::int64_t>;

/// A fan with more edges than this is reported to the assert hook, though it may be sound.
constexpr std::size_t kLargestUsualFan = 999;

/// An edge met on the way round a vertex.
struct FanStep {
    OzmTgEdgeRef edge;
    std::int64_t aTriangle[2];
    /// The triangle across which the edge was reached; -1 for the first edge.
    std::int64_t crossed;
};

/// The edge of a triangle that touches a base vertex and is not `edge`; `edge` itself when there is none.
inline std::int64_t st_GetOtherEdge(const OzmTgTriangleRef& triangle, std::int64_t base, std::int64_t edge) {
    // The base's own section has no instance of it, so there the vertex records need not be read.
    const std::int64_t local = base - tg::JoinIndex(triangle.GetSectionIndex(), 0);
    const bool bAtHome = local == tg::LocalOf(base);
    const auto isCorner = [&](int k) {
        return bAtHome ? triangle->m_aiCorner[k] == local : triangle.GetVertex(k) == base;
    };
    const bool abCorner[4] = {isCorner(0), isCorner(1), isCorner(2), isCorner(0)};
    for (std::int32_t k = 0; k < 3; ++k) {
        if (!abCorner[k] && !abCorner[k + 1]) continue;
        if (const std::int64_t other = triangle.GetEdge(k); other != edge) return other;
    }
    return edge;
}

std::size_t st_CountEdgeSlots(const OzmTgMultiSection& mesh) {
    std::size_t count = 0;
    mesh.ForEachSection([&](const OzmTgSection& section, std::uint64_t) { count += section.GetEdges().size(); });
    return count;
}

/// Goes round a base vertex from one of its edges, across triangles, and back the other way if it comes to a border.
/// `visit(step)` answers false to end the walk early. False is returned only for damaged data.
template <class Visit>
bool st_WalkFan(const OzmTgMultiSection& mesh, std::int64_t base, std::int64_t start, Visit visit) {
    const auto arrive = [&](std::int64_t index, std::int64_t crossed, FanStep& step) {
        const OzmTgEdgeRef edge = mesh.GetEdge(index);
        if (edge) step = {edge, {edge.GetTriangleSafely(0), edge.GetTriangleSafely(1)}, crossed};
        return static_cast<bool>(edge);
    };
    FanStep step{};
    if (!arrive(start, -1, step)) return Refuse();
    if (!visit(step)) return true;

    std::size_t nEdges = 1;
    std::size_t nSlots = kLargestUsualFan;
    const std::int64_t aWay[2] = {step.aTriangle[0], step.aTriangle[1]};
    for (std::int64_t ahead : aWay) {
        for (std::int64_t current = start; ahead >= 0;) {
            const OzmTgTriangleRef triangle = mesh.GetTriangle(ahead);
            if (!triangle) return Refuse();
            const std::int64_t next = st_GetOtherEdge(triangle, base, current);
            if (next == current) break;
            if (next == start) return true;
            if (++nEdges > nSlots && nEdges > (nSlots = st_CountEdgeSlots(mesh))) return Refuse();
            if (!arrive(next, ahead, step)) return Refuse();
            if (!visit(step)) return true;
            current = next;
            ahead = step.aTriangle[0] != ahead   ? step.aTriangle[0]
                    : step.aTriangle[1] != ahead ? step.aTriangle[1]
                                                 : -1;
        }
        // Only a degenerate triangle stops the walk at once. Such a vertex is marked non-manifold if it has more.
        if (nEdges == 1) break;
    }
    return true;
}

}  // namespace

bool Access::GetVertexPoint(std::int64_t vertex, float point[3]) const {
    const OzmTgVertexRef ref = GetVertex(vertex);
    if (!point || !ref) return Refuse();
    ref.GetPoint(point);
    return true;
}

bool Access::GetTrianglePoint(std::int64_t triangle, float points[9]) const {
    const OzmTgTriangleRef ref = GetTriangle(triangle);
    if (!points || !ref) return Refuse();
    ref.GetSection()->GetTrianglePoint(ref.GetLocalIndex(), points);
    return true;
}

bool Access::GetEdgeFromTriangle(std::int64_t triangle, std::int64_t edges[3]) const {
    if (!edges) return Refuse();
    const OzmTgTriangleRef ref = GetTriangle(triangle);
    for (std::int32_t k = 0; k < 3; ++k) edges[k] = ref ? ref.GetEdge(k) : tg::kInvalid;
    return ref || Refuse();
}

bool Access::GetVertexFromEdge(std::int64_t edge, std::int64_t vertices[2], bool bBase) const {
    if (!vertices) return Refuse();
    const OzmTgEdgeRef ref = GetEdge(edge);
    for (std::int32_t k = 0; k < 2; ++k) vertices[k] = !ref ? 0 : bBase ? ref.GetVertex(k) : ref.GetDummyVertex(k);
    return ref || Refuse();
}

bool Access::GetVertexFromTriangle(std::int64_t triangle, std::int64_t vertices[3], bool bBase) const {
    if (!vertices) return Refuse();
    const OzmTgTriangleRef ref = GetTriangle(triangle);
    for (std::int32_t k = 0; k < 3; ++k) vertices[k] = !ref ? 0 : bBase ? ref.GetVertex(k) : ref.GetDummyVertex(k);
    return ref || Refuse();
}

bool Access::GetAllTriangleFromEdge(std::int64_t edge, Indices& triangles) const {
    triangles.clear();
    const OzmTgEdgeRef ref = GetEdge(edge);
    if (!ref) return Refuse();
    AppendTriangles(ref, triangles);
    return true;
}

bool Access::GetAllTriangleFromEdges(const Indices& edges, Indices& triangles) const {
    return GatherTriangles(edges, triangles);
}

bool Access::GatherTriangles(std::span<const std::int64_t> edges, Indices& triangles) const {
    triangles.clear();
    for (const std::int64_t edge : edges) {
        const OzmTgEdgeRef ref = GetEdge(edge);
        if (!ref) {
            triangles.clear();
            return Refuse();
        }
        AppendTriangles(ref, triangles);
    }
    RemoveRepeats(triangles);
    return true;
}

bool Access::GetAllEdgeAndTriangleFromVertex(std::int64_t vertex, Indices& edges, Indices* pTriangles) const {
    return GatherFan(vertex, &edges, pTriangles);
}

bool Access::GetAllTriangleFromVertex(std::int64_t vertex, Indices& triangles) const {
    return GatherFan(vertex, nullptr, &triangles);
}

bool Access::GatherFan(std::int64_t vertex, Indices* pEdges, Indices* pTriangles) const {
    const auto clear = [&] {
        if (pEdges) pEdges->clear();
        if (pTriangles) pTriangles->clear();
    };
    clear();
    OzmTgVertexRef base = GetVertex(vertex);
    if (base && !base->IsBaseInstance()) base = GetVertex(GetBaseVertexGlobalIndexWithoutCheck(vertex));
    if (!base) return Refuse();
    if (base->IsNotUsed()) return true;
    if (base->IsRichFormat()) {
        const std::span<const std::int64_t> edges = base->m_zEdges.GetEntries();
        if (pEdges) pEdges->assign(edges.begin(), edges.end());
        return !pTriangles || GatherTriangles(edges, *pTriangles);
    }

    std::size_t nEdges = 0;
    std::int64_t closing = -1;
    const bool bSound = st_WalkFan(*this, base.GetIndex(), base.GetEdge(), [&](const FanStep& step) {
        if (++nEdges > kLargestUsualFan) CallAssertHook();
        if (pEdges) pEdges->push_back(step.edge.GetIndex());
        if (!pTriangles) return true;
        // Two triangles are met twice: the one just crossed, and the one that closes the fan at its first edge.
        for (const std::int64_t triangle : step.aTriangle) {
            if (triangle >= 0 && triangle != step.crossed && triangle != closing) pTriangles->push_back(triangle);
        }
        if (nEdges == 1) closing = step.aTriangle[1];
        return true;
    });
    if (!bSound) clear();
    return bSound;
}

bool Access::CheckIsNonManifoldByConnectedEdge(std::int64_t vertex, std::int64_t edge, std::int32_t* pnEdges,
                                               bool* pbNonManifold) const {
    const std::int64_t base = GetBaseVertexGlobalIndex(vertex);
    if (base < 0 || edge < 0 || !pnEdges || !pbNonManifold) return Refuse();
    *pnEdges = 1;
    *pbNonManifold = false;
    return st_WalkFan(*this, base, edge, [&](const FanStep& step) {
        if (step.crossed >= 0) ++*pnEdges;
        *pbNonManifold = step.edge->IsNonManifold();
        return !*pbNonManifold;
    });
}

bool Access::AppendNeighbors(std::int64_t triangle, std::int64_t excluded, Indices& triangles) const {
    const OzmTgTriangleRef ref = GetTriangle(triangle);
    for (std::int32_t k = 0; k < 3; ++k) {
        const OzmTgEdgeRef edge = ref ? GetEdge(ref.GetEdge(k)) : OzmTgEdgeRef();
        if (!edge) {
            triangles.clear();
            return Refuse();
        }
        AppendTriangles(edge, triangles, excluded);
    }
    return true;
}

bool Access::GetNeighborTriangle(std::int64_t triangle, Indices& triangles) const {
    triangles.clear();
    if (!AppendNeighbors(triangle, triangle, triangles)) return false;
    RemoveRepeats(triangles);
    return true;
}

bool Access::GetNeighborTriangleN(std::int64_t triangle, Indices& triangles, std::uint32_t nSteps) const {
    triangles.clear();
    if (nSteps <= 1) return nSteps == 0 || GetNeighborTriangle(triangle, triangles);
    Indices frontier;
    if (!GetNeighborTriangle(triangle, frontier)) return Refuse();
    const auto appendNextRing = [&](Indices& ring) {
        return std::ranges::all_of(frontier, [&](std::int64_t i) { return AppendNeighbors(i, triangle, ring); });
    };
    if (nSteps == 2) {
        if (!appendNextRing(triangles)) return Refuse();
        RemoveRepeats(triangles);
        return true;
    }

    std::set<std::int64_t> found(frontier.begin(), frontier.end());
    for (std::uint32_t step = 1; step < nSteps && !frontier.empty(); ++step) {
        Indices ring;
        if (!appendNextRing(ring)) return Refuse();
        std::erase_if(ring, [&](std::int64_t i) { return !found.insert(i).second; });
        frontier = std::move(ring);
    }
    triangles.assign(found.begin(), found.end());
    return true;
}

bool Access::IsVertexNotUsed(std::int64_t vertex) const {
    const OzmTgVertexRef ref = GetVertex(vertex);
    return ref ? ref->IsNotUsed() : Refuse(true);
}

bool Access::IsVertexNonManifold(std::int64_t vertex) const {
    const OzmTgVertexRef ref = GetVertex(vertex);
    return ref ? ref->IsNonManifold() : Refuse(true);
}

bool Access::IsEdgeFree(std::int64_t edge) const {
    const OzmTgEdgeRef ref = GetEdge(edge);
    return ref ? ref->IsFree() : Refuse(true);
}

bool Access::IsEdgeNonManifold(std::int64_t edge) const {
    const OzmTgEdgeRef ref = GetEdge(edge);
    return ref ? ref->IsNonManifold() : Refuse(true);
}

bool Access::IsTriangleEdgeReverse(std::int64_t triangle, std::int32_t k) const {
    const OzmTgTriangleRef ref = GetTriangle(triangle);
    const OzmTgEdgeRef edge = ref ? GetEdge(ref.GetEdge(k)) : OzmTgEdgeRef();
    return edge ? edge.GetVertex(0) > edge.GetVertex(1) : Refuse();
}

}  // namespace ozn
