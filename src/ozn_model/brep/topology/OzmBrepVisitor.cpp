#include "ozn/model/brep/topology/OzmBrepVisitor.h"

#include "ozn/model/brep/OzmBrep.h"

namespace ozn {

static OzmBrepTFacePtr st_FirstUse(const OzmBrepFacePtr& pzFace) { return pzFace->GetTFaceList().front(); }
static OzmBrepTEdgePtr st_FirstUse(const OzmBrepEdgePtr& pzEdge) { return pzEdge->GetTEdgeList().front(); }
static OzmBrepTVertexPtr st_FirstUse(const OzmBrepVertexPtr& pzVertex) { return pzVertex->GetTVertexList().front(); }

OzmBrepVisitor::~OzmBrepVisitor() = default;

template <class List>
void OzmBrepVisitor::VisitEach(const List& zList) {
    for (auto it = zList.begin(); it != zList.end();) {
        // Held until the step is made, since a hook may remove it. Moved to another list, it leads to that one's end.
        const auto pzItem = *it;
        OZN_REQUIRE(pzItem, "m_pCurrentRUH != NULL");
        DoVisitUpToDown(pzItem);
        ++it;
    }
}

template <class Ptr>
void OzmBrepVisitor::VisitIfSet(Ptr pzElement) {
    if (pzElement) DoVisitUpToDown(std::move(pzElement));
}

template <class UsePtr, class SharedPtr>
void OzmBrepVisitor::VisitShared(const UsePtr& pzUse, SharedPtr pzShared) {
    if (pzShared && (!m_bVisitSharedElementOnce || st_FirstUse(pzShared) == pzUse))
        DoVisitUpToDown(std::move(pzShared));
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepVolumePtr pzVolume) try {
    if (!OnVisitVolume(pzVolume) || !pzVolume) return;
    VisitEach(pzVolume->GetShellList());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepVolume*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepShellPtr pzShell) try {
    if (!OnVisitShell(pzShell) || !pzShell) return;
    VisitEach(pzShell->GetTFaceList());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepShell*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepTFacePtr pzTFace) try {
    if (!OnVisitTFace(pzTFace) || !pzTFace) return;
    VisitShared(pzTFace, pzTFace->GetFace());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepTFace*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepFacePtr pzFace) try {
    if (!OnVisitFace(pzFace) || !pzFace) return;
    VisitEach(pzFace->GetLoopList());
    VisitIfSet(pzFace->GetTSurface());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepFace*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepTSurfacePtr pzTSurface) try {
    if (!OnVisitTSurface(pzTSurface) || !pzTSurface) return;
    VisitIfSet(pzTSurface->GetSurface());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepTSurface*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepLoopPtr pzLoop) try {
    if (!OnVisitLoop(pzLoop) || !pzLoop) return;
    VisitEach(pzLoop->GetTEdgeList());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepLoop*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepTEdgePtr pzTEdge) try {
    if (!OnVisitTEdge(pzTEdge) || !pzTEdge) return;
    VisitIfSet(pzTEdge->GetUVGeom());
    VisitShared(pzTEdge, pzTEdge->GetEdge());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepTEdge*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepEdgePtr pzEdge) try {
    if (!OnVisitEdge(pzEdge) || !pzEdge) return;
    VisitIfSet(pzEdge->GetStartTVertex());
    VisitIfSet(pzEdge->GetEndTVertex());
    VisitIfSet(pzEdge->GetCurve());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepEdge*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepTVertexPtr pzTVertex) try {
    if (!OnVisitTVertex(pzTVertex) || !pzTVertex) return;
    VisitShared(pzTVertex, pzTVertex->GetVertex());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepTVertex*)");
}

void OzmBrepVisitor::DoVisitUpToDown(OzmBrepVertexPtr pzVertex) try {
    if (!OnVisitVertex(pzVertex) || !pzVertex) return;
    VisitIfSet(pzVertex->GetPoint());
} catch (...) {
    RethrowLogged("OzmBrepVisitor::DoVisitUpToDown(OzmBrepVertex*)");
}

}  // namespace ozn
