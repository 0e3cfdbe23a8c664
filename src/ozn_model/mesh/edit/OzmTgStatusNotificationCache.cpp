/*
 * Counts nested edit scopes on a mesh and, when the outermost status scope closes, settles the
 * vertices and edges that edits put into rich format. BeginEdit lists a record and converts it;
 * the closing scope passes the lists to RestoreRichFormat, which takes each bucket's edges before
 * its vertices. Records left without triangles or edges are deleted there. An open status scope
 * also holds one box scope, so the section boxes are updated only after the restoration.
 */
#include "ozn/model/mesh/edit/OzmTgStatusNotificationCache.h"

#include <bit>
#include <exception>

#include "ozn_model/mesh/edit/OzmTgIndexMap.h"

namespace ozn {

using Operation = OzmTgMultiTriangleBaseWithPrimitiveOperation;

OzmTgStatusNotificationCache::OzmTgStatusNotificationCache(Operation* pMesh, std::int32_t) : m_pMesh(pMesh) {
    m_pMesh ? m_pMesh->OpenStatusScope() : CallAssertHook();
}

OzmTgStatusNotificationCache::~OzmTgStatusNotificationCache() noexcept(false) {
    try {
        m_pMesh ? m_pMesh->CloseStatusScope() : CallAssertHook();
    } catch (...) {
        // While the stack unwinds, a second exception leaving a destructor would end the program,
        // so it is dropped here and only the first travels on.
        if (std::uncaught_exceptions() == 0) throw;
    }
}

OzmTgAvoidFrequentlyMinMaxBoxUpdate::OzmTgAvoidFrequentlyMinMaxBoxUpdate(Operation* pMesh, std::int32_t)
    : m_pMesh(pMesh) {
    if (m_pMesh) {
        ++m_pMesh->m_nBoxScopes;
    } else {
        CallAssertHook();
    }
}

OzmTgAvoidFrequentlyMinMaxBoxUpdate::~OzmTgAvoidFrequentlyMinMaxBoxUpdate() noexcept(false) {
    try {
        m_pMesh ? m_pMesh->CloseBoxScope() : CallAssertHook();
    } catch (...) {
        if (std::uncaught_exceptions() == 0) throw;
    }
}

void Operation::OpenStatusScope() {
    // Only the step from 0 to 1 suspends the mesh and takes a box scope; nested scopes just raise
    // the count, so every open needs its close.
    if (m_nStatusScopes++ > 0) return;
    m_bSuspended = true;
    ++m_nBoxScopes;
}

void Operation::CloseStatusScope() {
    const auto restore = [&](bool bAll) {
        // The lists are cleared only after the restoration returns, so an exception leaves them in
        // place.
        RestoreRichFormat(m_pRichPrimitives->m_zVertices, m_pRichPrimitives->m_zEdges, bAll);
        m_pRichPrimitives->m_zVertices.Clear(bAll);
        m_pRichPrimitives->m_zEdges.Clear(bAll);
    };
    // With two scopes open, the inner close goes from 2 to 1 and normally leaves the lists for the
    // outer one. Lists past their limits are worked off early, with bAll false.
    if (--m_nStatusScopes > 0) {
        if (m_pRichPrimitives && (m_pRichPrimitives->m_zVertices.GetCount() > kMaxListedVertices ||
                                  m_pRichPrimitives->m_zEdges.GetCount() > kMaxListedEdges)) {
            restore(false);
        }
        return;
    }

    // Runs on both the normal and the throwing path, so the box scope taken by the first
    // OpenStatusScope is given back either way.
    const auto finish = [&] {
        m_bSuspended = false;
        CloseBoxScope();
    };
    try {
        if (m_pRichPrimitives) restore(true);
    } catch (...) {
        // What is still listed is restored with the next scope.
        finish();
        throw;
    }
    finish();
}

void Operation::CloseBoxScope() {
    if (--m_nBoxScopes == 0) UpdateAllSections();
}

void Operation::ReleaseStatusNotificationCacheData() const {
    // An open status scope still needs the lists when it closes, so they are kept until the count
    // is 0.
    if (m_nStatusScopes == 0) m_pRichPrimitives.reset();
}

Operation::RichPrimitives& Operation::GetRichPrimitives() {
    if (!m_pRichPrimitives) m_pRichPrimitives = std::make_unique<RichPrimitives>();
    return *m_pRichPrimitives;
}

bool Operation::BeginEdit(OzmTgVertexRef& vertex) {
    // Listing comes before converting: if the list cannot grow, the vertex is untouched, and a
    // listed vertex that never became rich is skipped by RestoreVertex.
    GetRichPrimitives().m_zVertices.Add(vertex.GetSectionIndex(), vertex.GetLocalIndex());
    return vertex.ChangeToRichFormat(vertex.GetIndex(), this);
}

void Operation::BeginEdit(OzmTgEdgeRef& edge) {
    GetRichPrimitives().m_zEdges.Add(edge.GetSectionIndex(), edge.GetLocalIndex());
    edge.ChangeToRichFormat();
}

bool Operation::RestoreRichFormat(OzmTgIndexMap& vertices, OzmTgIndexMap& edges, bool bAll) {
    struct Restoring {
        Operation& m_mesh;
        explicit Restoring(Operation& mesh) : m_mesh(mesh) { m_mesh.OnRestoreRichFormat(true); }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;
        // Being a destructor, this also reports the end when a restoration throws.
        ~Restoring() { m_mesh.OnRestoreRichFormat(false); }
    } const restoring(*this);
    bool bRestored = true;
    // Visits the set bits from the lowest up: 0b1010 gives bucket 1, then 0b1000 gives bucket 3.
    // The &= on the results lets the walk go on after a failure.
    for (std::uint64_t used = vertices.GetUsedBuckets() | edges.GetUsedBuckets(); used != 0; used &= used - 1) {
        const auto bucket = static_cast<unsigned>(std::countr_zero(used));
        edges.ForEach(bucket, bAll, [&](std::int64_t index) { bRestored &= RestoreEdge(index); });
        vertices.ForEach(bucket, bAll, [&](std::int64_t index) { bRestored &= RestoreVertex(index); });
    }
    return bRestored || Refuse();
}

bool Operation::RestoreEdge(std::int64_t index) {
    OzmTgEdgeRef edge = GetEdge(index);
    // A listed edge may since have been deleted or taken back, or be marked already; JoinEdge
    // overwrites that mark, so an edge that gains a triangle is examined again.
    if (!edge || !edge->IsRichFormat() || edge->m_aiTriangle[0] == tg::kNonManifold) return true;
    if (edge->m_zTriangles.GetSize() == 0) {
        DeleteWithData(tg::kEdge, index);
        return Refuse();
    }
    if (!edge->IsNonManifold()) return edge.ChangeToManifold(edge.GetTriangleSafely(0), edge.GetTriangleSafely(1));
    edge->m_aiTriangle[0] = tg::kNonManifold;
    return true;
}

bool Operation::RestoreVertex(std::int64_t index) {
    OzmTgVertexRef vertex = GetVertex(index);
    if (!vertex || !vertex->IsRichFormat()) return true;
    if (vertex.GetRichEdgeSize() == 0) {
        DeleteWithData(tg::kVertex, index);
        return Refuse();
    }
    const std::int64_t edge = vertex.GetRichEdgeIndex(0);
    std::int32_t nConnected = 0;
    bool bCrowdedEdge = false;
    const bool bChecked = CheckIsNonManifoldByConnectedEdge(index, edge, &nConnected, &bCrowdedEdge);
    // The vertex is manifold only if the walk from its first edge accounts for its whole list. If
    // 3 of 6 listed edges are connected, it is marked non-manifold instead.
    if (bChecked && !bCrowdedEdge && static_cast<std::uint64_t>(nConnected) == vertex.GetRichEdgeSize()) {
        vertex.ChangeToManifold(edge);
    } else {
        vertex.SetEdge(tg::kNonManifold);
    }
    // Being non-manifold is no failure; only a check that could not be completed is, and then the
    // vertex is marked all the same.
    return bChecked;
}

}  // namespace ozn
