/*
 * Edits single vertices and triangles of the mesh and collects which elements were touched. An
 * edit opens a status scope, checks its element and calls PreChange or its section form before it
 * writes. Removing a triangle detaches its corners first, then its edges, and deletes the triangle
 * last. Touched elements gather in m_zModified between StartDetectModifiedElement and
 * EndDetectModifiedElement; a collection that outgrows its limit is dropped, which the end call
 * shows by returning false.
 */
#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"

#include <algorithm>
#include <new>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/mesh/edit/OzmTgStatusNotificationCache.h"
#include "ozn_model/mesh/edit/OzmTgIndexMap.h"

namespace ozn {

using Operation = OzmTgMultiTriangleBaseWithPrimitiveOperation;

Operation::OzmTgMultiTriangleBaseWithPrimitiveOperation() = default;

OzmTgMultiTriangleBaseWithPrimitiveOperation::~OzmTgMultiTriangleBaseWithPrimitiveOperation() = default;

void Operation::OnPostLoad(OzmArchive&) {
    m_zModified = {};
    // Undo records a mesh in the middle of the edit that gives it more sections, and a file may have been written
    // inside a caller's scope. Either way only this mesh's own open scopes may suspend the checks of its counts
    // and boxes: a flag that nothing would ever clear lets IsValid pass counts that lie.
    m_bSuspended = m_nStatusScopes > 0;
}

bool Operation::SetPoint(const float point[3], std::int64_t vertex) {
    if (!IsInitialized()) return Refuse();
    const OzmTgStatusNotificationCache scope(this, 0);
    OzmTgVertexRef ref = GetVertex(vertex);
    if (!point || !ref) return Refuse();
    PreChange(vertex, false);
    ref.SetPoint(point);
    RecordModified(tg::kVertex, GetBaseVertexGlobalIndexWithoutCheck(vertex));
    // The edges and triangles around the vertex change shape with it, so they are reported too; -1
    // leaves no triangle out.
    return RecordFanModified(vertex, -1);
}

bool Operation::AddVertex(const float point[3], std::int64_t* pVertex) {
    if (pVertex) *pVertex = tg::kInvalid;
    // Refused here, before the placement search would report it as well.
    if (!point || !IsInitialized()) return Refuse();
    const OzmTgStatusNotificationCache scope(this, 0);
    std::int64_t original = 0;
    std::uint64_t section = 0;
    // Declared before the search, so that it holds the section count from before any split, and
    // after the scope, so that it is destroyed first and takes an unused pair back while the
    // status scope is still open.
    GrowthTakeBack growth(*this);
    if (!GetSectionIndexToAddPoint(point, &original) ||
        !GetOrCreateLeafExtendedSectionToAddPrimitive(point, static_cast<std::uint64_t>(original), &section)) {
        return Refuse();
    }
    PreChangeByIndexOfSection(section, false);
    const std::uint16_t local = GetSection(section)->CreateNewVertex();
    if (local == tg::kNoLocal) return Refuse();
    // From here the vertex occupies the section, so a pair added for it has to stay.
    growth.m_bDone = true;

    OzmTgVertexRef ref = GetVertexSlot(tg::JoinIndex(section, local));
    ref.InitializeAsBaseVertex();
    ref.SetEdge(tg::kNone);
    ref.SetPoint(point);
    if (pVertex) *pVertex = ref.GetIndex();
    RecordModified(tg::kVertex, ref.GetIndex());
    return true;
}

bool Operation::RemoveVertex(std::int64_t vertex) {
    if (!IsInitialized()) return Refuse();
    const OzmTgStatusNotificationCache scope(this, 0);
    const OzmTgVertexRef ref = GetVertex(vertex);
    if (!ref || !ref->IsNotUsed()) return Refuse();
    PreChange(vertex, false);
    // The base index is looked up while the vertex still exists.
    RecordModified(tg::kVertex, GetBaseVertexGlobalIndexWithoutCheck(vertex));
    return DeleteWithData(tg::kVertex, vertex);
}

bool Operation::ReverseTriangle(std::int64_t triangle) {
    if (!IsInitialized()) return Refuse();
    const OzmTgStatusNotificationCache scope(this, 0);
    std::array<std::int64_t, 3> corners, edges;
    if (!ReadTriangle(triangle, corners, edges)) return Refuse();
    PreChange(triangle, false);

    // Values may depend on the orientation. The triangle's number and its memberships do not.
    OzmTgTriangleRef ref = GetTriangle(triangle);
    ref.GetSection()->ModifyAdditionalData(tg::kTriangle).InvalidateData(ref.GetLocalIndex());
    const OzmTgKeyTable& keys = m_azWorkKeys[tg::kTriangle];
    for (std::uint32_t key = 0; key < keys.GetSize(); ++key) {
        if (keys.IsUsed(key) && !IsMembershipKey(tg::kTriangle, key) &&
            keys[key].m_strName != tg::kSequentialIndexKeyNames[tg::kTriangle]) {
            ref.GetSection()->InvalidateWorkData(tg::kTriangle, ref.GetLocalIndex(), key);
        }
    }
    // The fans are walked before the triangle turns, so a failed walk leaves its orientation as it
    // was.
    if (!RecordTriangleModified(triangle, corners)) return Refuse();
    ref.Reverse();
    return true;
}

bool Operation::RemoveTriangle(std::int64_t triangle) {
    if (!IsInitialized()) return Refuse();
    const OzmTgStatusNotificationCache scope(this, 0);
    std::array<std::int64_t, 3> corners, edges;
    if (!ReadTriangle(triangle, corners, edges)) return Refuse();
    triangle = GetTriangle(triangle).GetIndex();

    PreChange(triangle, false);
    for (const std::int64_t corner : corners) PreChange(corner, false);
    for (const std::int64_t edge : edges) PreChange(edge, false);
    if (!BeginRemoval(triangle, corners, edges)) return Refuse();

    // A degenerate triangle names a corner, and an edge, more than once.
    const auto isFirst = [](const std::array<std::int64_t, 3>& indices, std::size_t k) {
        // Only the first mention counts: for 4, 4, 7 the middle one is skipped, so that nothing is
        // detached or deleted twice.
        return (k < 1 || indices[k] != indices[0]) && (k < 2 || indices[k] != indices[1]);
    };
    // Corners come before edges because DetachCorner asks whether an edge is free. Were the edges
    // handled first, some would be gone, and one shared by two triangles could already look free
    // after losing this one.
    for (std::size_t k = 0; k < 3; ++k) {
        if (isFirst(corners, k) && !DetachCorner(corners, edges, k)) return Refuse();
    }
    for (std::size_t k = 0; k < 3; ++k) {
        if (!isFirst(edges, k)) continue;
        OzmTgEdgeRef edge = GetEdge(edges[k]);
        if (!(edge->IsFree() ? DeleteWithData(tg::kEdge, edges[k]) : edge.RemoveTriangleFromVector(triangle))) {
            return Refuse();
        }
    }
    return DeleteWithData(tg::kTriangle, triangle);
}

/// The base vertices and the edges of a triangle, if all of them are live.
bool Operation::ReadTriangle(std::int64_t triangle, std::array<std::int64_t, 3>& corners,
                             std::array<std::int64_t, 3>& edges) const {
    // The order matters, because the later tests use the indices that the earlier calls fill in.
    // On false the arrays may be only partly filled.
    return GetTriangle(triangle) && GetVertexFromTriangle(triangle, corners.data(), true) &&
           GetEdgeFromTriangle(triangle, edges.data()) &&
           std::ranges::all_of(corners, [&](std::int64_t i) { return IsPrimitive(tg::kVertex, i); }) &&
           std::ranges::all_of(edges, [&](std::int64_t i) { return IsPrimitive(tg::kEdge, i); });
}

/// Takes the edges that go with the triangle out of a corner's list, or deletes the corner if it has no others.
bool Operation::DetachCorner(const std::array<std::int64_t, 3>& corners, const std::array<std::int64_t, 3>& edges,
                             std::size_t corner) {
    OzmTgVertexRef vertex = GetVertex(corners[corner]);
    // The all_of below holds for an empty list and would delete the corner, so a corner without
    // listed edges is refused here.
    if (vertex.GetRichEdgeSize() == 0) return false;
    // Corner k touches edges k + 2 and k, modulo 3: corner 0 has edges 2 and 0, corner 1 has edges
    // 0 and 1.
    const std::int64_t before = edges[(corner + 2) % 3];
    const std::int64_t after = edges[corner];
    const auto isGoing = [&](std::int64_t edge) {
        return (edge == before || edge == after) && GetEdge(edge)->IsFree();
    };
    if (std::ranges::all_of(vertex->m_zEdges.GetEntries(), isGoing))
        return DeleteWithData(tg::kVertex, corners[corner]);
    return (!isGoing(before) || vertex.RemoveEdgeFromVector(before)) &&
           (!isGoing(after) || vertex.RemoveEdgeFromVector(after));
}

bool Operation::DeleteWithData(std::uint32_t kind, std::int64_t index) {
    const std::uint64_t section = SectionOf(index);
    const auto local = static_cast<std::int16_t>(tg::LocalOf(index));
    const bool bDeleted = kind == tg::kVertex ? DeleteVertex(section, local)
                          : kind == tg::kEdge ? DeleteEdge(section, local)
                                              : DeleteTriangle(section, local);
    if (!bDeleted) return Refuse();
    // The values are invalidated only after the deletion has succeeded, so a refused one keeps
    // them.
    GetSection(section)->InvalidateItem(kind, tg::LocalOf(index));
    return true;
}

bool Operation::StartDetectModifiedElement(std::int32_t limit) const {
    // A collection that was cut short stays so until it is ended.
    if (!m_zModified.m_bDetecting && m_zModified.m_nCount > 0) return true;
    if (!m_zModified.m_bDetecting) m_zModified.m_nCount = 0;
    // A call during a running collection keeps what was gathered and only replaces the limit.
    m_zModified.m_bDetecting = true;
    m_zModified.m_nLimit = limit;
    return true;
}

bool Operation::EndDetectModifiedElement(std::set<std::int64_t>* pVertices, std::set<std::int64_t>* pEdges,
                                         std::set<std::int64_t>* pTriangles) const {
    // The exchange resets the member, so a new collection can start at once. A false result means
    // that none was running or that it was cut short, so empty sets then do not mean that nothing
    // changed.
    ModifiedElements modified = std::exchange(m_zModified, {});
    if (pVertices) *pVertices = std::move(modified.m_aIndices[tg::kVertex]);
    if (pEdges) *pEdges = std::move(modified.m_aIndices[tg::kEdge]);
    if (pTriangles) *pTriangles = std::move(modified.m_aIndices[tg::kTriangle]);
    return modified.m_bDetecting;
}

void Operation::SetAllPrimitiveModified() {
    if (m_zModified.m_bDetecting) CutDetectionShort(m_zModified.m_nLimit);
    // Set after CutDetectionShort, which resets the whole of m_zModified and would wipe the flag.
    m_zModified.m_bAllModified = true;
    for (std::uint64_t section = 0; section < GetSectionCount(); ++section) PreChangeByIndexOfSection(section, false);
}

// Frees the sets and ends the detection. A positive count left without m_bDetecting is the mark of
// a cut, which StartDetectModifiedElement looks for.
void Operation::CutDetectionShort(std::int32_t count) {
    m_zModified = {};
    m_zModified.m_nCount = count;
}

void Operation::InsertModified(std::uint32_t kind, std::int64_t index) {
    // The count covers vertices, edges and triangles together. With a limit of 3, three different
    // elements are kept and the next call drops them all, even if it repeats one, since the test
    // comes before the insertion.
    if (m_zModified.m_nCount >= m_zModified.m_nLimit) return CutDetectionShort(m_zModified.m_nCount);
    try {
        if (m_zModified.m_aIndices[kind].insert(index).second) ++m_zModified.m_nCount;
    } catch (const std::bad_alloc&) {
        // An edit must not stop halfway for its report: a collection cut short tells the caller to look at all.
        CutDetectionShort(m_zModified.m_nLimit);
    }
}

bool Operation::RecordFanModified(std::int64_t vertex, std::int64_t exceptTriangle) {
    // Without a running collection the walk around the vertex is spared, and the vertex is not
    // checked either.
    if (!m_zModified.m_bDetecting) return true;
    std::vector<std::int64_t> edges, triangles;
    if (!GetAllEdgeAndTriangleFromVertex(vertex, edges, &triangles)) return Refuse();
    std::erase(triangles, exceptTriangle);
    for (const std::int64_t edge : edges) RecordModified(tg::kEdge, edge);
    for (const std::int64_t triangle : triangles) RecordModified(tg::kTriangle, triangle);
    return true;
}

bool Operation::RecordTriangleModified(std::int64_t triangle, const std::array<std::int64_t, 3>& corners) {
    RecordModified(tg::kTriangle, triangle);
    for (const std::int64_t corner : corners) RecordModified(tg::kVertex, corner);
    // The triangle itself is recorded above, so each fan leaves it out. The first corner whose fan
    // cannot be read ends the walk.
    return std::ranges::all_of(corners, [&](std::int64_t corner) { return RecordFanModified(corner, triangle); });
}

}  // namespace ozn
