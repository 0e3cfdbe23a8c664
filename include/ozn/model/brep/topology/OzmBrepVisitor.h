#pragma once

#include <utility>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

/// Walks a B-rep from any element downwards, depth first. Below a face come its loops and then its surface; below an
/// edge use its geometry and then its edge; below an edge its start, its end and then its curve.
///
/// A hook answers whether the walk is to go below its element. If it takes that element out of the list being walked,
/// the walk fails.
class OZN_API OzmBrepVisitor {
public:
    OzmBrepVisitor() = default;
    virtual ~OzmBrepVisitor();

    template <class T>
    void VisitUpToDown(OzmSmartPtr<T, 1> pzElement) try {
        OnPreVisit();
        DoVisitUpToDown(std::move(pzElement));
        OnPostVisit();
    } catch (...) {
        RethrowLogged("OzmBrepVisitor::VisitUpToDown");
    }

protected:
    virtual void OnPreVisit() {}
    virtual void OnPostVisit() {}

    virtual bool OnVisitVolume(const OzmBrepVolumePtr&) { return true; }
    virtual bool OnVisitShell(const OzmBrepShellPtr&) { return true; }
    virtual bool OnVisitTFace(const OzmBrepTFacePtr&) { return true; }
    virtual bool OnVisitFace(const OzmBrepFacePtr&) { return true; }
    virtual bool OnVisitTSurface(const OzmBrepTSurfacePtr&) { return true; }
    virtual bool OnVisitSurface(const OzmBrepSurfacePtr&) { return true; }
    virtual bool OnVisitLoop(const OzmBrepLoopPtr&) { return true; }
    virtual bool OnVisitTEdge(const OzmBrepTEdgePtr&) { return true; }
    virtual bool OnVisitUVGeom(const OzmBrepUVGeomPtr&) { return true; }
    virtual bool OnVisitEdge(const OzmBrepEdgePtr&) { return true; }
    virtual bool OnVisitCurve(const OzmBrepCurvePtr&) { return true; }
    virtual bool OnVisitTVertex(const OzmBrepTVertexPtr&) { return true; }
    virtual bool OnVisitVertex(const OzmBrepVertexPtr&) { return true; }
    virtual bool OnVisitPoint(const OzmBrepPointPtr&) { return true; }

    /// Enters a face, edge or vertex only from the first of its uses, and so not at all when that one is outside the
    /// walk. A topological surface is entered from each of its faces regardless.
    bool m_bVisitSharedElementOnce = false;

private:
    void DoVisitUpToDown(OzmBrepVolumePtr pzVolume);
    void DoVisitUpToDown(OzmBrepShellPtr pzShell);
    void DoVisitUpToDown(OzmBrepTFacePtr pzTFace);
    void DoVisitUpToDown(OzmBrepFacePtr pzFace);
    void DoVisitUpToDown(OzmBrepTSurfacePtr pzTSurface);
    void DoVisitUpToDown(OzmBrepLoopPtr pzLoop);
    void DoVisitUpToDown(OzmBrepTEdgePtr pzTEdge);
    void DoVisitUpToDown(OzmBrepEdgePtr pzEdge);
    void DoVisitUpToDown(OzmBrepTVertexPtr pzTVertex);
    void DoVisitUpToDown(OzmBrepVertexPtr pzVertex);
    void DoVisitUpToDown(OzmBrepSurfacePtr pzSurface) { OnVisitSurface(pzSurface); }
    void DoVisitUpToDown(OzmBrepUVGeomPtr pzUVGeom) { OnVisitUVGeom(pzUVGeom); }
    void DoVisitUpToDown(OzmBrepCurvePtr pzCurve) { OnVisitCurve(pzCurve); }
    void DoVisitUpToDown(OzmBrepPointPtr pzPoint) { OnVisitPoint(pzPoint); }

    template <class List>
    void VisitEach(const List& zList);
    template <class Ptr>
    void VisitIfSet(Ptr pzElement);
    template <class UsePtr, class SharedPtr>
    void VisitShared(const UsePtr& pzUse, SharedPtr pzShared);
};

}  // namespace ozn
