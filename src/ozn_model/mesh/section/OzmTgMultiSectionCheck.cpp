/*
 * Checks a mesh for inner consistency and compares two meshes for equal data. IsValid goes from
 * local to mesh-wide: flags and null sections, keys, each section by itself, primitive counts, the
 * box tree, and last the topology. The order matters, as later stages dereference sections and
 * nodes without asking. TopologyAudit keeps running balances between the kinds of primitive, which
 * say something only after all of its passes have run.
 */
#include <algorithm>
#include <cmath>

#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithIterativeAccess.h"
#include "ozn_model/mesh/section/OzmTgIndexList.h"

namespace ozn {
namespace {

/// Checks that every adjacency is known from both of its sides.
///
/// Each side lists distinct neighbours, and each listed neighbour is checked to point back. If the other side then
/// counts as many pairs in all, it has none that the first side lacks.
class TopologyAudit {
public:
    explicit TopologyAudit(const OzmTgMultiTriangleBaseWithIterativeAccess& mesh) : m_mesh(mesh) {}

    // A lone triangle shows how a balance works out: its three vertices list 2 edges each, which
    // adds 6, and its three edges take off 2 each, which leaves 0. A failing pass stops those
    // after it.
    bool Run() {
        return m_mesh.ForEachPrimitive(tg::kVertex, [&](std::int64_t i) { return IsRingClosed(i); }) &&
               m_mesh.ForEachPrimitive(tg::kVertex, [&](std::int64_t i) { return CheckFan(i); }) &&
               m_mesh.ForEachPrimitive(tg::kEdge, [&](std::int64_t i) { return CheckEdge(i); }) &&
               m_mesh.ForEachPrimitive(tg::kTriangle, [&](std::int64_t i) { return CountTriangle(i); }) &&
               m_nVertexEdges == 0 && m_nVertexTriangles == 0 && m_nEdgeTriangles == 0;
    }

private:
    // A corner or edge that occurs twice counts once, because the side that lists neighbours has
    // no repeats either: 5, 5, 7 gives 1 + 0 + 1 = 2.
    static std::int64_t CountDistinct(std::int64_t a, std::int64_t b, std::int64_t c) {
        return 1 + (b != a) + (c != a && c != b);
    }

    bool IsRingClosed(std::int64_t vertex) const {
        OzmTgVertexRef member = m_mesh.GetVertex(vertex);
        if (member->IsSingleInstance()) return true;
        // A vertex in a ring passes only as the base of that ring. The section count bounds the
        // steps, and a base that leads straight back to itself is met with nMembers still at 1 and
        // fails.
        for (std::uint64_t nMembers = 1; nMembers <= m_mesh.GetSectionCount(); ++nMembers) {
            member.BeNext();
            if (!member) return false;
            if (member->IsBaseInstance()) return member.GetIndex() == vertex && nMembers > 1;
        }
        return false;
    }

    bool CheckFan(std::int64_t vertex) {
        if (!m_mesh.GetAllEdgeAndTriangleFromVertex(vertex, m_viEdges, &m_viTriangles) || HasRepeats(m_viEdges) ||
            HasRepeats(m_viTriangles)) {
            return false;
        }
        for (const std::int64_t index : m_viEdges) {
            const OzmTgEdgeRef edge = m_mesh.GetEdge(index);
            if (!edge || (edge.GetVertex(0) != vertex && edge.GetVertex(1) != vertex)) return false;
        }
        for (const std::int64_t index : m_viTriangles) {
            const OzmTgTriangleRef triangle = m_mesh.GetTriangle(index);
            if (!triangle || (triangle.GetVertex(0) != vertex && triangle.GetVertex(1) != vertex &&
                              triangle.GetVertex(2) != vertex)) {
                return false;
            }
        }
        m_nVertexEdges += std::ssize(m_viEdges);
        m_nVertexTriangles += std::ssize(m_viTriangles);
        // IsMarkRight reads the two lists filled above, so it has to run before they are filled
        // for another vertex.
        return IsMarkRight(m_mesh.GetVertex(vertex));
    }

    bool IsMarkRight(const OzmTgVertexRef& vertex) const {
        if (vertex->IsRichFormat() && m_viTriangles.size() < 2) return false;
        if (m_viTriangles.empty()) return true;
        const bool bMarked = vertex->IsNonManifold();
        std::int32_t nConnected = 0;
        bool bCrowdedEdge = false;
        // A marked vertex is examined from its first listed edge, an unmarked one from the edge it
        // stores itself.
        if (!m_mesh.CheckIsNonManifoldByConnectedEdge(vertex.GetIndex(), bMarked ? m_viEdges[0] : vertex.GetEdge(),
                                                      &nConnected, &bCrowdedEdge)) {
            return false;
        }
        // A mark needs a cause: a crowded edge, or a connected count other than the number of
        // listed edges, such as 3 against 6. For an unmarked vertex only the crowded edge is ruled
        // out.
        return bMarked ? bCrowdedEdge || nConnected != std::ssize(m_viEdges) : !bCrowdedEdge;
    }

    bool CheckEdge(std::int64_t index) {
        const OzmTgEdgeRef edge = m_mesh.GetEdge(index);
        if (!m_mesh.GetVertex(edge.GetDummyVertex(0)) || !m_mesh.GetVertex(edge.GetDummyVertex(1))) return false;
        // Each distinct end takes off one of the pairs that CheckFan added. An edge with the same
        // vertex at both ends is listed there once, so it takes off 1.
        m_nVertexEdges -= edge.GetVertex(0) == edge.GetVertex(1) ? 1 : 2;

        m_mesh.GetAllTriangleFromEdge(index, m_viTriangles);
        m_nEdgeTriangles += std::ssize(m_viTriangles);
        // The test for an empty list is needed because all_of accepts one, while an edge without
        // triangles has to fail.
        return !m_viTriangles.empty() && std::ranges::all_of(m_viTriangles, [&](std::int64_t i) {
            const OzmTgTriangleRef triangle = m_mesh.GetTriangle(i);
            return triangle &&
                   (triangle.GetEdge(0) == index || triangle.GetEdge(1) == index || triangle.GetEdge(2) == index);
        });
    }

    // Judges nothing itself and returns true so that the pass goes on; a mismatch shows in the
    // balances that Run tests at the end.
    bool CountTriangle(std::int64_t index) {
        const OzmTgTriangleRef triangle = m_mesh.GetTriangle(index);
        m_nVertexTriangles -= CountDistinct(triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2));
        m_nEdgeTriangles -= CountDistinct(triangle.GetEdge(0), triangle.GetEdge(1), triangle.GetEdge(2));
        return true;
    }

    const OzmTgMultiTriangleBaseWithIterativeAccess& m_mesh;
    // Both lists are refilled for each vertex, and the triangles for each edge as well, so their
    // content holds only for the primitive at hand.
    std::vector<std::int64_t> m_viEdges;
    std::vector<std::int64_t> m_viTriangles;
    /// Pairs as the first kind lists them, less those that the second kind has.
    std::int64_t m_nVertexEdges = 0;
    std::int64_t m_nVertexTriangles = 0;
    std::int64_t m_nEdgeTriangles = 0;
};

bool st_AreKeysInUse(const OzmTgKeyTable& names, const OzmTgAdditionalData& data) {
    // The test goes one way: a key that the data uses but the table does not is accepted.
    for (std::uint32_t key = 0; key < names.GetSize(); ++key) {
        if (names.IsUsed(key) && !data.IsKeyUsed(key)) return false;
    }
    return true;
}

/// Merging passes over boxes that are empty or a point, so those need not lie inside.
bool st_Encloses(const OzmTguMMBox& outer, const OzmTguMMBox& inner) {
    // Enclosing means that adding the inner box changes nothing: 0 to 4 stays as it is with 1 to 3
    // but grows with 1 to 5.
    OzmTguMMBox both = outer;
    both.Add(inner);
    return inner.IsEmpty() || inner.IsPoint() || both == outer;
}

bool st_IsNearlySame(const OzmTguMMBox& a, const OzmTguMMBox& b) {
    // The negated comparison lets a difference that is not a number pass, so two equal infinities
    // match. The tolerance forgives next to nothing at ordinary sizes: neighbouring floats just
    // above 1 are about 1e-7 apart and do not match.
    const auto isNear = [](float x, float y) { return !(std::abs(x - y) > 1e-30f); };
    return std::ranges::equal(a.m_afMin, b.m_afMin, isNear) && std::ranges::equal(a.m_afMax, b.m_afMax, isNear);
}

}  // namespace

bool OzmTgMultiSection::IsValid() const {
    // The search for null sections has to come before AreKeysValid, which dereferences each
    // position.
    if (!m_bInitialized || !m_bDeflagPermitted || m_nDivisions < 1 ||
        std::ranges::count(m_vzPosition, nullptr, &Position::m_pSection) > 0 || !AreKeysValid()) {
        return Refuse();
    }
    std::array<std::int64_t, tg::kKindCount> counts = {};
    for (std::uint64_t index = 0; index < GetSectionCount(); ++index) {
        const OzmTgSection& section = *GetSection(index);
        if (!section.IsValid(index)) return Refuse();
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) counts[kind] += section.GetPrimitiveNum(kind);
    }
    // A negative cached count stands for no count at hand, so only values from 0 up are compared
    // with the sums.
    const auto isCountRight = [](std::int64_t cached, std::int64_t count) { return cached < 0 || cached == count; };
    if (!std::ranges::equal(m_anValidCount, counts, isCountRight) || !IsTreeValid()) return Refuse();
    // The downcast is valid only if this object really is an
    // OzmTgMultiTriangleBaseWithIterativeAccess, which makes that a precondition of IsValid.
    return TopologyAudit(static_cast<const OzmTgMultiTriangleBaseWithIterativeAccess&>(*this)).Run() || Refuse();
}

bool OzmTgMultiSection::AreKeysValid() const {
    // Section 0 is the reference: the key tables are checked against it alone, and the additional
    // data of each section is compared with it.
    const OzmTgSection& first = *GetSection(0);
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        const auto hasSameKeys = [&](const Position& position) {
            return position.m_pSection->GetAdditionalData(kind).IsValidAsSameMultiElementData(
                first.GetAdditionalData(kind));
        };
        if (!st_AreKeysInUse(m_azDataKeys[kind], first.GetAdditionalData(kind)) ||
            !st_AreKeysInUse(m_azWorkKeys[kind], first.GetWorkAdditionalData(kind)) ||
            !std::ranges::all_of(m_vzPosition, hasSameKeys)) {
            return false;
        }
    }
    return true;
}

bool OzmTgMultiSection::IsTreeValid() const {
    if (std::ranges::any_of(m_vzNode, [](const Node& node) { return node.m_iState > Node::kValid; })) return false;
    const std::uint64_t nLeaves = GetOriginalSectionCount();
    // Visits the ranges from pairs up to the whole. With 8 sections, count 2 has last at 1, 3, 5
    // and 7, count 4 at 3 and 7, and count 8 at 7.
    for (std::uint64_t count = 2; count <= nLeaves; count *= 2) {
        const std::uint64_t half = count / 2;
        for (std::uint64_t last = count - 1; last < nLeaves; last += count) {
            const Node& node = *FindNode(last, count);
            if (node.m_iAxis >= Node::kNoAxis) return false;
            if (node.m_iState == Node::kStale) continue;
            for (const std::uint64_t child : {last - half, last}) {
                // No valid node may stand above a stale box. InvalidateCopmlexMMBox counts on this
                // when it stops at the first stale node.
                const bool bStale =
                    half == 1 ? GetSection(child)->IsMMBoxDirty() : FindNode(child, half)->m_iState == Node::kStale;
                if (bStale || !st_Encloses(node.m_zBox, *FindCachedBox(child, half))) return false;
            }
        }
    }
    const Node& root = *FindNode(nLeaves - 1, nLeaves);
    // A root that is up to date needs its minimum at or below its maximum on each axis, which a
    // NaN also fails.
    return root.m_iState == Node::kStale ||
           std::ranges::equal(root.m_zBox.m_afMin, root.m_zBox.m_afMax, std::ranges::less_equal());
}

bool OzmTgMultiSection::IsSameData(const OzmTgMultiSection& other) const {
    if (!IsEnableDeflag() || !other.IsEnableDeflag()) return Refuse();
    if (GetSectionCount() != other.GetSectionCount()) return false;
    for (std::uint64_t index = 0; index < GetSectionCount(); ++index) {
        // Refuse is kept for meshes that cannot be compared; a mere difference returns plain
        // false.
        if (!GetSection(index) || !other.GetSection(index)) return Refuse();
        if (!GetSection(index)->IsSameData(*other.GetSection(index), index)) return false;
    }
    const auto isSameNode = [](const Node& a, const Node& b) {
        // States count as data, so a mesh with a stale box differs from the same mesh with that
        // box computed.
        return a.m_iState == b.m_iState && a.m_iAxis == b.m_iAxis && st_IsNearlySame(a.m_zBox, b.m_zBox);
    };
    // ranges::equal also fails on a different number of nodes, so trees of unequal depth differ.
    // Work keys are left out of the comparison.
    return std::ranges::equal(m_vzNode, other.m_vzNode, isSameNode) && m_nSectionBits == other.m_nSectionBits &&
           m_azDataKeys == other.m_azDataKeys && m_bUseDrawingPoint == other.m_bUseDrawingPoint &&
           m_bUsePrecisePoint == other.m_bUsePrecisePoint;
}

}  // namespace ozn
