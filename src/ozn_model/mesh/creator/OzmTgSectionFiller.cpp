/*
 * Builds the triangles of one section, taking a short way for those between vertices that were
 * unused at the start and AddTriangle for the rest. Fill measures the border first, since that
 * decides whether the short way is open at all, and then tries WireDirectly on each triangle
 * before AddTriangle. In the meantime a directly wired vertex carries kEditingAppended and a list
 * of its edges, which SettleInnerVertices finally turns into the lasting form.
 */
#include "ozn_model/mesh/creator/OzmTgSectionFiller.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "ozn/model/mesh/edit/OzmTgStatusNotificationCache.h"
#include "ozn_model/mesh/edit/OzmTgIndexMap.h"

namespace ozn {
namespace {

// Side k runs from corner k to corner kNext[k], so corner k touches sides k and kPrevious[k]:
// corner 0 lies on sides 0 and 2.
constexpr std::size_t kNext[3] = {1, 2, 0};
constexpr std::size_t kPrevious[3] = {2, 0, 1};

/// The edge that two vertices have in common, or -1.
std::int64_t st_FindEdge(const OzmTgVertex& a, const OzmTgVertex& b) {
    for (const std::int64_t edge : a.m_zEdges.GetEntries()) {
        for (const std::int64_t other : b.m_zEdges.GetEntries()) {
            if (edge == other) return edge;
        }
    }
    return -1;
}

}  // namespace

// The section must exist, since the result of GetSection is dereferenced at once. The inner
// vertices are fixed here: one stays inner after triangles use it, and one added later lies past
// the end of m_vbInner and is not inner.
OzmTgSectionFiller::OzmTgSectionFiller(OzmTgMultiTriangleBaseWithPrimitiveOperation& mesh, std::uint64_t section)
    : m_mesh(mesh),
      m_section(*mesh.GetSection(section)),
      m_iSection(section),
      m_iFirstIndex(tg::JoinIndex(section, 0)),
      m_vbInner(m_section.GetVertices().size()),
      m_vbSecondFan(m_vbInner.size()) {
    std::ranges::transform(m_section.GetVertices(), m_vbInner.begin(), &OzmTgVertex::IsNotUsed);
}

bool OzmTgSectionFiller::Fill(std::span<const Corners> triangles, std::span<std::int64_t> indices) {
    const Border border = MeasureBorder(triangles);
    const bool bDirectly = MayWireDirectly(triangles.size(), border);
    const auto capped = [](std::size_t count) { return std::min<std::size_t>(count, tg::kMaxRecords); };
    m_section.Reserve(capped(m_vbInner.size() + border.m_nInstances), capped(3 * triangles.size()),
                      capped(triangles.size()), 0);
    bool bFilled = true;
    {
        const OzmTgStatusNotificationCache scope(&m_mesh, 0);
        for (std::size_t i = 0; bFilled && i < triangles.size(); ++i) {
            // A triangle that WireDirectly declines has left no trace, so AddTriangle can take it
            // from the start. A failure there ends the loop, but the vertices wired so far are
            // still settled below.
            bFilled = (bDirectly && WireDirectly(triangles[i], indices[i])) ||
                      m_mesh.AddTriangle(triangles[i].data(), &indices[i]);
        }
    }
    if (bDirectly) SettleInnerVertices();
    // At once, so that the next section reuses the memory.
    m_section.ShrinkToFit();
    return bFilled;
}

OzmTgSectionFiller::Border OzmTgSectionFiller::MeasureBorder(std::span<const Corners> triangles) const {
    Border border;
    std::vector<std::int64_t> foreign;
    for (const Corners& corners : triangles) {
        if (AreInner(corners)) continue;
        ++border.m_nTriangles;
        std::ranges::copy_if(corners, std::back_inserter(foreign),
                             [&](std::int64_t vertex) { return m_mesh.SectionOf(vertex) != m_iSection; });
    }
    std::ranges::sort(foreign);
    // Each foreign vertex counts once, however many triangles use it: 7, 9, 7 gives two instances.
    border.m_nInstances = static_cast<std::size_t>(std::unique(foreign.begin(), foreign.end()) - foreign.begin());
    return border;
}

/// Only while AddTriangle would neither report the triangles, nor split the section, nor restore some of the scope's
/// primitives early: the moment of that depends on all that the scope has listed.
bool OzmTgSectionFiller::MayWireDirectly(std::size_t nTriangles, const Border& border) const {
    // An edge is listed when a second triangle joins it, and only on the border is the first not one of ours.
    const std::size_t nMostListedEdges = 3 * (nTriangles + border.m_nTriangles) / 2;
    return !m_mesh.IsDetectingModifiedElement() && OzmTgSection::s_iPrimitiveLimitFotTest < 0 &&
           m_vbInner.size() + border.m_nInstances <= kMaxListedVertices && nMostListedEdges <= kMaxListedEdges;
}

/// Declines, without a change, all but a proper triangle of inner vertices whose edges have room for it.
bool OzmTgSectionFiller::WireDirectly(const Corners& corners, std::int64_t& index) {
    if (!AreInner(corners) || corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0]) {
        return false;
    }
    OzmTgTriangle triangle;
    OzmTgVertex* apVertex[3];
    for (std::size_t k = 0; k < 3; ++k) {
        triangle.m_aiCorner[k] = tg::LocalOf(corners[k]);
        apVertex[k] = &m_section.m_vzVertex[triangle.m_aiCorner[k]];
    }
    std::int64_t existing[3];
    // The three sides are looked up before a record is made, so that declining needs no undoing.
    // An edge has two triangle places; if the second is taken, this would be a third triangle,
    // which is left to AddTriangle.
    for (std::size_t side = 0; side < 3; ++side) {
        existing[side] = st_FindEdge(*apVertex[side], *apVertex[kNext[side]]);
        if (existing[side] >= 0 && m_section.m_vzEdge[tg::LocalOf(existing[side])].m_aiTriangle[1] != tg::kNone) {
            return false;
        }
    }

    const std::uint16_t local = m_section.CreateNewTriangle(m_iSection);
    for (std::size_t side = 0; side < 3; ++side) {
        const bool bNew = existing[side] < 0;
        const std::uint16_t edgeLocal = bNew ? m_section.CreateNewEdge(m_iSection) : tg::LocalOf(existing[side]);
        triangle.m_aiEdge[side] = static_cast<std::int16_t>(edgeLocal);
        OzmTgEdge& edge = m_section.m_vzEdge[edgeLocal];
        edge.m_aiTriangle[bNew ? 0 : 1] = static_cast<std::int16_t>(local);
        if (!bNew) continue;
        edge.m_aiTriangle[1] = tg::kNone;
        // The lower local index comes first, whichever way the side runs: a side from 5 to 2 is
        // stored as 2, 5.
        std::tie(edge.m_aiEnd[0], edge.m_aiEnd[1]) =
            std::minmax(triangle.m_aiCorner[side], triangle.m_aiCorner[kNext[side]]);
    }
    m_section.m_vzTriangle[local] = triangle;

    // With (0, 1, 2) in place, (0, 2, 3) finds the edge 0-2. Vertex 0 then gains just the edge 3-0
    // and its fan goes on; had neither side existed, a second fan would have begun. Edges found
    // are not appended, since both their ends listed them when they were made.
    for (std::size_t k = 0; k < 3; ++k) {
        if (apVertex[k]->IsNotUsed()) {
            apVertex[k]->m_zEdges.Reset();
            apVertex[k]->m_iEdge = tg::kEditingAppended;
        } else if (existing[k] < 0 && existing[kPrevious[k]] < 0) {
            m_vbSecondFan[triangle.m_aiCorner[k]] = true;
        }
        if (existing[k] < 0) apVertex[k]->m_zEdges.Append(m_iFirstIndex + triangle.m_aiEdge[k]);
        if (existing[kPrevious[k]] < 0) apVertex[k]->m_zEdges.Append(m_iFirstIndex + triangle.m_aiEdge[kPrevious[k]]);
    }
    index = m_iFirstIndex + local;
    return true;
}

/// The scope has restored only the vertices that AddTriangle has met.
void OzmTgSectionFiller::SettleInnerVertices() {
    for (std::uint16_t local = 0; local < m_vbInner.size(); ++local) {
        OzmTgVertex& vertex = m_section.m_vzVertex[local];
        if (vertex.m_iEdge != tg::kEditingAppended) continue;
        if (!m_vbSecondFan[local]) {
            // A vertex with a single fan keeps just its first listed edge, which is read before
            // Release gives up the list.
            vertex.m_iEdge = vertex.m_zEdges.GetEntries().front();
            vertex.m_zEdges.Release();
        } else {
            m_mesh.RestoreVertex(m_iFirstIndex + local);
        }
    }
}

}  // namespace ozn
