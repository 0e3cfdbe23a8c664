#include <algorithm>
#include <new>

#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"
#include "ozn/model/mesh/edit/OzmTgStatusNotificationCache.h"
#include "ozn_model/mesh/edit/OzmTgIndexMap.h"

namespace ozn {

using Operation = OzmTgMultiTriangleBaseWithPrimitiveOperation;

/// A triangle on its way into the mesh. Side k joins corner k and the next corner.
struct Operation::Insertion {
    static std::size_t Next(std::size_t k) { return k == 2 ? 0 : k + 1; }
    static std::size_t Previous(std::size_t k) { return k == 0 ? 2 : k - 1; }

    /// The ends of a side in the order in which its edge stores them.
    std::pair<std::int64_t, std::int64_t> GetEnds(std::size_t side) const {
        return std::minmax(aiCorner[side], aiCorner[Next(side)]);
    }

    OzmTgTriangleRef triangle;
    std::array<std::int64_t, 3> aiCorner = {};  ///< Base vertices.
    std::array<OzmTgVertexRef, 3> azCorner;
    /// The record by which the triangle's section knows each corner; 0 until it is needed.
    std::array<std::uint16_t, 3> aiLocal = {};
    std::array<std::int64_t, 3> aiEdge = {tg::kInvalid, tg::kInvalid, tg::kInvalid};
    std::array<bool, 3> abNewEdge = {};
    /// The lists of the instances that corners from other sections take in the triangle's section.
    std::array<OzmTgRichList, 3> azInstanceEdges;

    /// A vertex or edge as it was before the preparation put it into rich format.
    struct Before {
        std::int64_t index = tg::kInvalid;
        std::int64_t edge = tg::kInvalid;  ///< A vertex's.
        std::int16_t fields[2] = {};       ///< An edge's, with the triangles they named.
        std::int64_t triangles[2] = {};
    };
    std::array<Before, 3> azCornerBefore;
    std::size_t nCornersBefore = 0;
    std::array<Before, 6> azEdgeBefore;
    std::size_t nEdgesBefore = 0;
    std::vector<Before> vzMoreEdgesBefore;  ///< Past the six, which only edges with the same ends need.
};

bool Operation::AddTriangle(const std::int64_t vertices[3], std::int64_t* pTriangle) {
    if (!IsInitialized()) return Refuse();
    const OzmTgStatusNotificationCache scope(this, 0);
    if (!vertices || vertices[0] < 0 || vertices[1] < 0 || vertices[2] < 0) return Refuse();
    if (!m_bDegenerateEnabled &&
        (vertices[0] == vertices[1] || vertices[1] == vertices[2] || vertices[2] == vertices[0])) {
        return Refuse();
    }

    Insertion insertion;
    for (std::size_t k = 0; k < 3; ++k) {
        OzmTgVertexRef& corner = insertion.azCorner[k];
        corner = GetVertex(vertices[k]);
        if (corner && !corner->IsBaseInstance()) corner = GetVertex(GetBaseVertexGlobalIndexWithoutCheck(vertices[k]));
        insertion.aiCorner[k] = corner ? corner.GetIndex() : -1;
    }
    if (pTriangle) *pTriangle = tg::kInvalid;
    GrowthTakeBack growth(*this);
    std::uint64_t section = 0;
    if (std::ranges::min(insertion.aiCorner) < 0 ||
        !GetOrCreateLeafExtendedSectionToAddPrimitive(nullptr, SectionOf(insertion.aiCorner[0]), &section)) {
        return Refuse();
    }
    PreChangeByIndexOfSection(section, false);
    const auto& corners = insertion.aiCorner;
    const bool bShortPath = (m_bCreating || m_zModified.m_bAllModified) && !m_bDegenerateEnabled &&
                            !m_zModified.m_bDetecting && corners[0] != corners[1] && corners[1] != corners[2] &&
                            corners[2] != corners[0];
    // Whatever the insertion needs memory for is had before the triangle takes a slot, so that running out of it
    // leaves the mesh as it was: should the preparation fail, it takes back what it changed. A mesh that the creator
    // builds is discarded whole when building fails, so its insertions go without.
    if (m_bCreating) {
        for (const OzmTgVertexRef& vertex : insertion.azCorner)
            PreChangeByIndexOfSection(vertex.GetSectionIndex(), false);
    } else if (!PrepareInsertion(insertion, section, bShortPath)) {
        return Refuse();
    }
    const std::uint16_t local = GetSection(section)->CreateNewTriangle(section);
    if (local == tg::kNoLocal) return Refuse();
    insertion.triangle = GetTriangleSlot(tg::JoinIndex(section, local));

    // Past this point the triangle holds its slot, and so the section stays.
    growth.m_bDone = true;
    if (!AddTriangleImpl(insertion, bShortPath)) return Refuse();
    if (pTriangle) *pTriangle = insertion.triangle.GetIndex();
    return true;
}

/// Puts a triangle's corners and edges into rich format for its removal. When that cannot be done, for want of memory
/// too, it takes them back to what they held, so that the mesh stays as it was; after it, removal needs no memory.
bool Operation::BeginRemoval(std::int64_t triangle, const std::array<std::int64_t, 3>& corners,
                             const std::array<std::int64_t, 3>& edges) {
    Insertion before;
    const auto begin = [&] {
        for (const std::int64_t corner : corners) {
            OzmTgVertexRef vertex = GetVertex(corner);
            before.azCornerBefore[before.nCornersBefore++] = {vertex.GetIndex(), vertex->m_iEdge, {}, {}};
            if (!BeginEdit(vertex)) return false;
        }
        for (const std::int64_t index : edges) {
            OzmTgEdgeRef edge = GetEdge(index);
            Insertion::Before& record = before.azEdgeBefore[before.nEdgesBefore++];
            record.index = edge.GetIndex();
            std::ranges::copy(edge->m_aiTriangle, record.fields);
            if (!edge->IsRichFormat()) {
                for (std::int32_t k = 0; k < 2; ++k) record.triangles[k] = edge.GetTriangle(k);
            }
            // Room for the references that the edge's restoration stores again once the triangle has gone.
            edge.GetSection()->MakeRoom(0, 0, 0, 2);
            BeginEdit(edge);
        }
        return RecordTriangleModified(triangle, corners);
    };
    bool bBegun = false;
    try {
        bBegun = begin();
    } catch (...) {
        TakeBackPreparation(before);
        throw;
    }
    if (!bBegun) TakeBackPreparation(before);
    return bBegun;
}

/// Puts the corners and the edges that the triangle joins into rich format, and makes room in every list, record
/// array and external index table that the insertion grows. Nothing here adds to the mesh.
bool Operation::PrepareInsertion(Insertion& insertion, std::uint64_t section, bool bShortPath) {
    bool bReady = false;
    try {
        bReady = PrepareInsertionImpl(insertion, section, bShortPath);
    } catch (...) {
        TakeBackPreparation(insertion);
        throw;
    }
    if (!bReady) TakeBackPreparation(insertion);
    return bReady;
}

/// Takes the records back to what they held, last change first, since an edge or a corner may come twice. The scope
/// then finds them out of rich format and leaves them so.
void Operation::TakeBackPreparation(Insertion& insertion) {
    const auto takeBackEdge = [&](const Insertion::Before& before) {
        if (OzmTgEdgeRef edge = GetEdgeSlot(before.index)) edge.TakeBackRichFormat(before.fields, before.triangles);
    };
    std::for_each(insertion.vzMoreEdgesBefore.rbegin(), insertion.vzMoreEdgesBefore.rend(), takeBackEdge);
    std::for_each(insertion.azEdgeBefore.rend() - static_cast<std::ptrdiff_t>(insertion.nEdgesBefore),
                  insertion.azEdgeBefore.rend(), takeBackEdge);
    for (std::size_t k = insertion.nCornersBefore; k-- > 0;) {
        const Insertion::Before& before = insertion.azCornerBefore[k];
        if (OzmTgVertexRef vertex = GetVertexSlot(before.index)) vertex.TakeBackRichFormat(before.edge);
    }
}

bool Operation::PrepareInsertionImpl(Insertion& insertion, std::uint64_t section, bool bShortPath) {
    GetRichPrimitives();
    for (const OzmTgVertexRef& vertex : insertion.azCorner) PreChangeByIndexOfSection(vertex.GetSectionIndex(), false);
    for (OzmTgVertexRef& vertex : insertion.azCorner) {
        Insertion::Before& before = insertion.azCornerBefore[insertion.nCornersBefore++];
        before.index = vertex.GetIndex();
        before.edge = vertex->m_iEdge;
        if (!BeginEdit(vertex)) return false;
        // Each corner takes at most two new edges, in every member of its ring.
        vertex.ForEachInstance([](OzmTgVertexRef& member) {
            member->m_zEdges.Reserve(2);
            return true;
        });
    }
    if (!(bShortPath ? JoinEdgesByCorners(insertion, false) : JoinEdgesBySides(insertion, false))) return false;
    insertion.aiEdge = {tg::kInvalid, tg::kInvalid, tg::kInvalid};
    // The triangle, its new edges and the instances of corners from other sections; references to edges of other
    // sections, and to the triangles of its new edges.
    OzmTgSection& target = *GetSection(section);
    target.MakeRoom(3, 3, 1, 9);
    // Room may have moved the section's vertices.
    for (OzmTgVertexRef& vertex : insertion.azCorner) vertex = GetVertexSlot(vertex.GetIndex());
    // A corner of another section takes an instance here, with its list and its values.
    for (std::size_t k = 0; k < 3; ++k) {
        const OzmTgVertexRef& vertex = insertion.azCorner[k];
        bool bHasMember = false;
        vertex.ForEachInstance([&](const OzmTgVertexRef& member) {
            bHasMember = member.GetSectionIndex() == section;
            return !bHasMember;
        });
        if (!bHasMember) target.MakeRoomForInstance(vertex, insertion.azInstanceEdges[k]);
    }
    return true;
}

bool Operation::AddTriangleImpl(Insertion& insertion, bool bShortPath) {
    RecordModified(tg::kTriangle, insertion.triangle.GetIndex());
    for (OzmTgVertexRef& vertex : insertion.azCorner) {
        // In rich format already, so this only lists it again.
        if (!BeginEdit(vertex)) return false;
        RecordModified(tg::kVertex, vertex.GetIndex());
    }
    if (!(bShortPath ? JoinEdgesByCorners(insertion, true) : JoinEdgesBySides(insertion, true)) ||
        !CreateMissingEdges(insertion)) {
        return false;
    }

    for (std::size_t k = 0; k < 3; ++k) {
        OzmTgVertexRef& vertex = insertion.azCorner[k];
        const std::size_t before = Insertion::Previous(k);
        for (const std::size_t side : {k, before}) {
            if (insertion.abNewEdge[side] && !vertex.AddEdgeToVector(insertion.aiEdge[side])) return false;
        }
        if (insertion.abNewEdge[k] || insertion.abNewEdge[before]) vertex.SetEdge(tg::kEditingAppended);
        if (!PlaceCorner(insertion, k)) return false;
    }
    // A reused slot may hold anything, and comes to life with its corners.
    *insertion.triangle.GetRecord() = {};
    std::ranges::copy(insertion.aiLocal, insertion.triangle->m_aiCorner);
    for (std::int32_t k = 0; k < 3; ++k) {
        if (!insertion.triangle.SetEdge(insertion.aiEdge[static_cast<std::size_t>(k)], k)) return false;
    }
    return RecordNeighborsModified(insertion);
}

/// Finds the existing edges by their ends, which also works when corners repeat. Without `bJoin` it only readies
/// each edge that it would join.
bool Operation::JoinEdgesBySides(Insertion& insertion, bool bJoin) {
    for (const OzmTgVertexRef& corner : insertion.azCorner) {
        for (const std::int64_t index : corner->m_zEdges.GetEntries()) {
            RecordModified(tg::kEdge, index);
            OzmTgEdgeRef edge = GetEdge(index);
            if (!edge) return false;
            if (std::ranges::count(insertion.aiEdge, index) > 0) continue;

            const std::pair ends(edge.GetVertex(0), edge.GetVertex(1));
            bool bOnSide = false;
            for (std::size_t side = 0; side < 3; ++side) {
                if (ends != insertion.GetEnds(side)) continue;
                insertion.aiEdge[side] = index;
                bOnSide = true;
            }
            if (bOnSide && !(bJoin ? JoinEdge(edge, insertion.triangle.GetIndex()) : ReadyEdge(insertion, edge)))
                return false;
        }
    }
    return true;
}

/// Finds them as what two corners' lists have in common, without reading other edges. The corners must differ.
/// Where two edges join the same corners, the side takes the one that comes last in the list walked, as the full
/// insertion does; each side walks the list of corner 0 where it has that corner, and else the list of corner 2.
bool Operation::JoinEdgesByCorners(Insertion& insertion, bool bJoin) {
    std::span<const std::int64_t> lists[3];
    for (std::size_t k = 0; k < 3; ++k) lists[k] = insertion.azCorner[k]->m_zEdges.GetEntries();
    constexpr std::size_t kWalked[3][2] = {{0, 1}, {2, 1}, {0, 2}};
    for (std::size_t side = 0; side < 3; ++side) {
        const std::span<const std::int64_t> walked = lists[kWalked[side][0]], other = lists[kWalked[side][1]];
        const auto shared = std::find_first_of(walked.rbegin(), walked.rend(), other.begin(), other.end());
        if (shared == walked.rend()) continue;
        insertion.aiEdge[side] = *shared;
        OzmTgEdgeRef edge = GetEdge(*shared);
        if (!edge || !(bJoin ? JoinEdge(edge, insertion.triangle.GetIndex()) : ReadyEdge(insertion, edge)))
            return false;
    }
    return true;
}

/// Puts an edge into rich format with room for one more triangle, and room in its section for the references that
/// its restoration makes.
bool Operation::ReadyEdge(Insertion& insertion, OzmTgEdgeRef& edge) {
    PreChangeByIndexOfSection(edge.GetSectionIndex(), false);
    Insertion::Before before;
    before.index = edge.GetIndex();
    std::ranges::copy(edge->m_aiTriangle, before.fields);
    if (!edge->IsRichFormat()) {
        for (std::int32_t k = 0; k < 2; ++k) before.triangles[k] = edge.GetTriangle(k);
    }
    if (insertion.nEdgesBefore < insertion.azEdgeBefore.size()) {
        insertion.azEdgeBefore[insertion.nEdgesBefore++] = before;
    } else {
        insertion.vzMoreEdgesBefore.push_back(before);
    }
    BeginEdit(edge);
    edge->m_zTriangles.Reserve(1);
    edge.GetSection()->MakeRoom(0, 0, 0, 2);
    return true;
}

bool Operation::JoinEdge(OzmTgEdgeRef& edge, std::int64_t triangle) {
    PreChangeByIndexOfSection(edge.GetSectionIndex(), false);
    BeginEdit(edge);
    edge->m_aiTriangle[0] = tg::kEditingAppended;
    return edge.AddTriangleToVector(triangle);
}

bool Operation::CreateMissingEdges(Insertion& insertion) {
    const std::uint64_t section = insertion.triangle.GetSectionIndex();
    for (std::size_t side = 0; side < 3; ++side) {
        if (insertion.aiEdge[side] >= 0) continue;
        insertion.abNewEdge[side] = true;
        const auto ends = insertion.GetEnds(side);
        // In a degenerate triangle, sides with the same ends share an edge.
        for (std::size_t earlier = 0; earlier < side; ++earlier) {
            if (insertion.GetEnds(earlier) == ends) insertion.aiEdge[side] = insertion.aiEdge[earlier];
        }
        if (insertion.aiEdge[side] >= 0) continue;

        const std::uint16_t local = insertion.triangle.GetSection()->CreateNewEdge(section);
        if (local == tg::kNoLocal) return false;
        insertion.aiEdge[side] = tg::JoinIndex(section, local);
        RecordModified(tg::kEdge, insertion.aiEdge[side]);
        std::size_t first = side, second = Insertion::Next(side);
        if (insertion.aiCorner[first] != ends.first) std::swap(first, second);
        if (!PlaceCorner(insertion, first) || !PlaceCorner(insertion, second)) return false;

        OzmTgEdgeRef edge = GetEdgeSlot(insertion.aiEdge[side]);
        *edge.GetRecord() = {};
        edge.SetVertex(insertion.aiLocal[first], 0);
        edge.SetVertex(insertion.aiLocal[second], 1);
        if (!edge.ChangeToManifold(insertion.triangle.GetIndex())) return false;
    }
    return true;
}

bool Operation::PlaceCorner(Insertion& insertion, std::size_t corner) {
    std::uint16_t& local = insertion.aiLocal[corner];
    const std::uint64_t section = insertion.triangle.GetSectionIndex();
    if (insertion.azCorner[corner].GetSectionIndex() == section) {
        local = insertion.azCorner[corner].GetLocalIndex();
    } else if (local == 0) {
        local = insertion.triangle.GetSection()->GetOrCreateDummyVertex(&insertion.azCorner[corner], section,
                                                                        &insertion.azInstanceEdges[corner]);
        // A new instance may have moved the section's vertices.
        for (OzmTgVertexRef& vertex : insertion.azCorner) vertex = GetVertexSlot(vertex.GetIndex());
    }
    return local != tg::kNoLocal;
}

bool Operation::RecordNeighborsModified(const Insertion& insertion) {
    if (!m_zModified.m_bDetecting) return true;
    try {
        std::vector<std::int64_t> triangles;
        for (const std::int64_t edge : insertion.aiEdge) {
            if (!GetAllTriangleFromEdge(edge, triangles)) return false;
            std::erase(triangles, insertion.triangle.GetIndex());
            for (const std::int64_t triangle : triangles) RecordModified(tg::kTriangle, triangle);
        }
    } catch (const std::bad_alloc&) {
        // The triangle is in; the collection only loses its detail.
        CutDetectionShort(m_zModified.m_nLimit);
    }
    return true;
}

}  // namespace ozn
