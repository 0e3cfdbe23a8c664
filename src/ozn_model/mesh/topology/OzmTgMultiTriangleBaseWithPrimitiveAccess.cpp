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
    std::int64_t edge = -1;
    /// Its first two triangles; negative where it has fewer.
    std::int64_t first = -1, second = -1;
    bool bNonManifold = false;
    /// The triangle across which the edge was reached; -1 for the first edge.
    std::int64_t crossed = -1;
};

/// Reads the records around one base vertex. A fan seldom leaves its section, so the last section is kept at hand.
class FanReader {
public:
    FanReader(const OzmTgMultiSection& mesh, const OzmTgVertexRef& base) : m_mesh(mesh), m_iBase(base.GetIndex()) {
        Select(*base.GetSection(), base.GetSectionIndex());
    }

    [[gnu::always_inline]] bool ReadEdge(std::int64_t index, FanStep& step) {
        const std::uint16_t local = tg::LocalOf(index);
        if (!Enter(index) || local >= m_edges.size() || m_edges[local].IsInvalid()) return false;
        const OzmTgEdge& edge = m_edges[local];
        step.edge = index;
        if (edge.IsRichFormat()) {
            const auto triangles = edge.m_zTriangles.GetEntries();
            step.first = triangles.size() > 0 ? triangles[0] : tg::kNone;
            step.second = triangles.size() > 1 ? triangles[1] : tg::kNone;
        } else {
            step.first = Resolve(edge.m_aiTriangle[0]);
            step.second = Resolve(edge.m_aiTriangle[1]);
        }
        step.bNonManifold = edge.IsNonManifold();
        return true;
    }

    /// The edge of a triangle that touches the vertex and is not `edge`; `edge` itself when there is none, and a
    /// negative value when the triangle cannot be read.
    [[gnu::always_inline]] std::int64_t GetOtherEdge(std::int64_t index, std::int64_t edge) {
        const std::uint16_t local = tg::LocalOf(index);
        if (!Enter(index) || local >= m_triangles.size() || m_triangles[local].IsInvalid()) return tg::kInvalid;
        const OzmTgTriangle& triangle = m_triangles[local];
        const bool bAt0 = IsVertex(triangle.m_aiCorner[0]);
        const bool bAt1 = IsVertex(triangle.m_aiCorner[1]);
        const bool bAt2 = IsVertex(triangle.m_aiCorner[2]);
        if ((bAt0 || bAt1) && Resolve(triangle.m_aiEdge[0]) != edge) return Resolve(triangle.m_aiEdge[0]);
        if ((bAt1 || bAt2) && Resolve(triangle.m_aiEdge[1]) != edge) return Resolve(triangle.m_aiEdge[1]);
        return bAt2 || bAt0 ? Resolve(triangle.m_aiEdge[2]) : edge;
    }

private:
    bool Enter(std::int64_t index) {
        if (index - tg::LocalOf(index) == m_iOrigin) [[likely]] {
            return true;
        }
        const OzmTgSection* pSection = m_mesh.FindSection(index);
        if (pSection) Select(*pSection, m_mesh.SectionOf(index));
        return pSection != nullptr;
    }
    void Select(const OzmTgSection& section, std::uint64_t position) {
        m_pSection = &section;
        m_iOrigin = tg::JoinIndex(position, 0);
        m_edges = section.GetEdges();
        m_triangles = section.GetTriangles();
    }
    std::int64_t Resolve(std::int16_t reference) const {
        if (reference >= 0) [[likely]] {
            return m_iOrigin + reference;
        }
        return m_pSection->ResolveReference(reference, 0);
    }
    bool IsVertex(std::uint16_t local) const {
        // The base's own section has no instance of it, so there the vertex records need not be read.
        if (m_iBase - tg::LocalOf(m_iBase) == m_iOrigin) [[likely]] {
            return local == tg::LocalOf(m_iBase);
        }
        return m_pSection->GetBaseVertex(local, m_mesh.SectionOf(m_iOrigin)) == m_iBase;
    }

    const OzmTgMultiSection& m_mesh;
    const std::int64_t m_iBase;
    const OzmTgSection* m_pSection = nullptr;
    std::int64_t m_iOrigin = 0;  ///< The global index of the section's first slot.
    std::span<const OzmTgEdge> m_edges;
    std::span<const OzmTgTriangle> m_triangles;
};

[[gnu::cold]] std::size_t st_CountEdgeSlots(const OzmTgMultiSection& mesh) {
    std::size_t count = 0;
    mesh.ForEachSection([&](const OzmTgSection& section, std::uint64_t) { count += section.GetEdges().size(); });
    return count;
}

/// Goes round a base vertex from one of its edges, across triangles, and back the other way if it comes to a border.
/// `visit(step)` answers false to end the walk early. False is returned only for damaged data.
template <class Visit>
[[gnu::always_inline]] inline bool st_WalkFan(const OzmTgMultiSection& mesh, const OzmTgVertexRef& base,
                                              std::int64_t start, Visit visit) {
    FanReader reader(mesh, base);
    FanStep step;
    if (!reader.ReadEdge(start, step)) return Refuse();
    if (!visit(step)) return true;

    std::size_t nEdges = 1;
    std::size_t nSlots = kLargestUsualFan;
    std::int64_t ahead = step.first;
    std::int64_t otherWay = step.second;
    for (;;) {
        const std::int64_t next = ahead >= 0 ? reader.GetOtherEdge(ahead, step.edge) : step.edge;
        if (next == step.edge) {
            // Only a degenerate triangle stops the walk at once. Such a vertex is marked non-manifold if it has more.
            if (otherWay < 0 || nEdges == 1) return true;
            step.edge = start;
            ahead = std::exchange(otherWay, -1);
            continue;
        }
        if (next == start) return true;
        if (++nEdges > nSlots && nEdges > (nSlots = st_CountEdgeSlots(mesh))) return Refuse();
        if (!reader.ReadEdge(next, step)) return Refuse();
        step.crossed = ahead;
        if (!visit(step)) return true;
        ahead = step.first != ahead ? step.first : step.second != ahead ? step.second : -1;
    }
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
    const bool bSound = st_WalkFan(
        *this, base, base.GetEdge(), [&](const FanStep& step) __attribute__((always_inline)) {
            if (++nEdges > kLargestUsualFan) CallAssertHook();
            if (pEdges) pEdges->push_back(std::int64_t{step.edge});
            if (!pTriangles) return true;
            // Two triangles are met twice: the one just crossed, and the one that closes the fan at its first edge.
            const std::int64_t triangle = step.first != step.crossed ? step.first : step.second;
            if (triangle >= 0 && triangle != closing) pTriangles->push_back(triangle);
            if (nEdges == 1 && step.second >= 0) {
                closing = step.second;
                pTriangles->push_back(std::int64_t{closing});
            }
            return true;
        });
    if (!bSound) clear();
    return bSound;
}

bool Access::CheckIsNonManifoldByConnectedEdge(std::int64_t vertex, std::int64_t edge, std::int32_t* pnEdges,
                                               bool* pbNonManifold) const {
    const OzmTgVertexRef base = GetVertex(GetBaseVertexGlobalIndex(vertex));
    if (!base || edge < 0 || !pnEdges || !pbNonManifold) return Refuse();
    *pnEdges = 1;
    *pbNonManifold = false;
    return st_WalkFan(*this, base, edge, [&](const FanStep& step) {
        if (step.crossed >= 0) ++*pnEdges;
        *pbNonManifold = step.bNonManifold;
        return !step.bNonManifold;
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
