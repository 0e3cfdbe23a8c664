/*
 * Checks a section against its own mesh, and compares two sections for equal content. IsValid goes
 * from the section's tables to its records and looks up their neighbours through the mesh by
 * mesh-wide index. IsSameData compares plain fields and sizes first, then the records slot by
 * slot, each side through its own mesh. Both therefore need m_pMesh to be set.
 */
#include <algorithm>

#include "ozn/model/mesh/section/OzmTgMultiSection.h"
#include "ozn_model/mesh/section/OzmTgIndexList.h"

namespace ozn {
namespace {

bool st_IsSame(const OzmTgVertexRef& a, const OzmTgVertexRef& b) {
    if (a.GetEdge() != b.GetEdge()) return false;
    if (!a->IsRichFormat()) return true;
    if (a.GetRichEdgeSize() != b.GetRichEdgeSize()) return false;
    // Lists of equal length that differ in entries or order go through Refuse, while the
    // differences tested above simply give false.
    return std::ranges::equal(a->m_zEdges.GetEntries(), b->m_zEdges.GetEntries()) || Refuse();
}

bool st_IsSame(const OzmTgEdgeRef& a, const OzmTgEdgeRef& b) {
    if (!std::ranges::equal(a->m_aiEnd, b->m_aiEnd) || a.GetVertex(0) != b.GetVertex(0) ||
        a.GetVertex(1) != b.GetVertex(1) || a->IsRichFormat() != b->IsRichFormat()) {
        return false;
    }
    // Order counts: the same two triangles in swapped slots, or in another list order, make the
    // edges different.
    if (a->IsRichFormat()) return std::ranges::equal(a->m_zTriangles.GetEntries(), b->m_zTriangles.GetEntries());
    return a.GetTriangle(0) == b.GetTriangle(0) && a.GetTriangle(1) == b.GetTriangle(1);
}

bool st_IsSame(const OzmTgTriangleRef& a, const OzmTgTriangleRef& b) {
    for (std::int32_t k = 0; k < 3; ++k) {
        if (a->m_aiCorner[k] != b->m_aiCorner[k] || a.GetVertex(k) != b.GetVertex(k) || a.GetEdge(k) != b.GetEdge(k)) {
            return false;
        }
    }
    return true;
}

// Both meshes are asked for the same section number, so the two sections must sit at the same
// place in their meshes. Both must also have nSlots slots, which IsSameData tests beforehand.
template <class Ref>
bool st_AreSlotsSame(const OzmTgMultiSection& meshA, const OzmTgMultiSection& meshB, std::uint64_t section,
                     std::size_t nSlots, Ref (OzmTgMultiSection::*get)(std::int64_t) const) {
    for (std::uint16_t local = 0; local < nSlots; ++local) {
        const Ref a = (meshA.*get)(tg::JoinIndex(section, local));
        const Ref b = (meshB.*get)(tg::JoinIndex(section, local));
        // Two live records are compared, one live record alone is a difference, and two empty
        // slots count as equal.
        if (a && b ? !st_IsSame(a, b) : a || b) return false;
    }
    return true;
}

bool st_AreDistinctAndLive(const OzmTgMultiSection& mesh, std::uint32_t kind, const OzmTgRichList& list) {
    return !HasRepeats(list.GetEntries()) &&
           std::ranges::all_of(list.GetEntries(), [&](std::int64_t index) { return mesh.IsPrimitive(kind, index); });
}

bool st_IsValid(const OzmTgMultiSection& mesh, const OzmTgTriangleRef& triangle) {
    for (std::int32_t k = 0; k < 3; ++k) {
        if (!mesh.GetVertex(triangle.GetVertex(k)) || !mesh.GetEdge(triangle.GetEdge(k))) return false;
    }
    return true;
}

bool st_IsValid(const OzmTgMultiSection& mesh, const OzmTgEdgeRef& edge) {
    if (!mesh.GetVertex(edge.GetVertex(0)) || !mesh.GetVertex(edge.GetVertex(1))) return false;
    if (edge->IsRichFormat()) return st_AreDistinctAndLive(mesh, tg::kTriangle, edge->m_zTriangles);
    // The first triangle must exist. The second is not looked up and only has to differ from it,
    // so an edge with triangle 7 on both sides fails.
    return mesh.GetTriangle(edge.GetTriangle(0)) && edge.GetTriangle(0) != edge.GetTriangle(1);
}

}  // namespace

bool OzmTgSection::IsValid(std::uint64_t section) const {
    if (!m_pMesh || m_iOwn != static_cast<std::int64_t>(section)) return Refuse();
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        if (!IsLocalSectionValid(kind) || !GetAdditionalData(kind).IsValid() ||
            !GetWorkAdditionalData(kind).IsValid()) {
            return Refuse();
        }
    }
    // Inside an edit scope the box and the counts are allowed to lag behind.
    if (!m_pMesh->m_bSuspended) {
        // The box is computed in a copy, so the check leaves the stored one alone. While
        // m_bBoxDirty is set a different box is accepted, but the counts must still match.
        OzmTguMMBox box = m_zBox;
        if (!ComputeMMBox(box) || CountPrimitives() != m_anCount || (!m_bBoxDirty && box != m_zBox)) return Refuse();
    }
    return AreRecordsValid(section) || Refuse();
}

bool OzmTgSection::IsLocalSectionValid(std::uint32_t kind) const {
    const LocalSection& index = m_azLocalSection[kind];
    // An index that is not prepared must be wholly empty, with nothing left over from an earlier
    // one.
    if (!index.m_bPrepared) return index.m_vCut.empty() && index.m_viLocal.empty() && index.m_viCellEnd.empty();
    // Sorting a copy brings repeats together: 4, 2, 4 becomes 2, 4, 4 and fails. At a cut,
    // neighbouring cells may touch or overlap, but a gap between them is invalid.
    std::vector<std::uint16_t> sorted = index.m_viLocal;
    std::ranges::sort(sorted);
    return sorted.size() == m_anCount[kind] && std::ranges::adjacent_find(sorted) == sorted.end() &&
           std::ranges::none_of(index.m_vCut, [](const auto& cut) { return cut.second > cut.first; });
}

bool OzmTgSection::AreRecordsValid(std::uint64_t section) const {
    for (std::uint16_t local = 0; local < m_vzTriangle.size(); ++local) {
        const OzmTgTriangleRef triangle = m_pMesh->GetTriangle(tg::JoinIndex(section, local));
        // A slot without a live record gives an empty Ref and is passed over.
        if (triangle && !st_IsValid(*m_pMesh, triangle)) return false;
    }
    for (std::uint16_t local = 0; local < m_vzEdge.size(); ++local) {
        const OzmTgEdgeRef edge = m_pMesh->GetEdge(tg::JoinIndex(section, local));
        if (edge && !st_IsValid(*m_pMesh, edge)) return false;
    }
    return std::ranges::all_of(m_vzVertex, [&](const OzmTgVertex& vertex) {
        return !vertex.IsRichFormat() || st_AreDistinctAndLive(*m_pMesh, tg::kEdge, vertex.m_zEdges);
    });
}

// The local sections are left out of the comparison, so a section that has prepared them can equal
// one that has not.
bool OzmTgSection::IsSameData(const OzmTgSection& other, std::uint64_t section) const {
    if (!m_pMesh || !other.m_pMesh) return Refuse();
    if (m_anCount != other.m_anCount || m_aiCursor != other.m_aiCursor ||
        m_iExternalCursor != other.m_iExternalCursor || m_bBoxDirty != other.m_bBoxDirty || m_zBox != other.m_zBox ||
        m_vfPoint != other.m_vfPoint || m_vdPoint != other.m_vdPoint || m_vzVertex.size() != other.m_vzVertex.size() ||
        m_vzEdge.size() != other.m_vzEdge.size() || m_vzTriangle.size() != other.m_vzTriangle.size()) {
        return false;
    }
    if (!st_AreSlotsSame(*m_pMesh, *other.m_pMesh, section, m_vzVertex.size(), &OzmTgMultiSection::GetVertex) ||
        !st_AreSlotsSame(*m_pMesh, *other.m_pMesh, section, m_vzEdge.size(), &OzmTgMultiSection::GetEdge) ||
        !st_AreSlotsSame(*m_pMesh, *other.m_pMesh, section, m_vzTriangle.size(), &OzmTgMultiSection::GetTriangle)) {
        return false;
    }
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        if (!GetAdditionalData(kind).IsSameData(other.GetAdditionalData(kind))) return false;
    }
    return m_iOwn == other.m_iOwn && m_iParent == other.m_iParent && m_aiChild == other.m_aiChild;
}

}  // namespace ozn
