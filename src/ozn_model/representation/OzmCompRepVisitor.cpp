/*
 * Applies one operation, OnElementOperation, to an element and what it holds. DoOperation brackets
 * the walk with the pre and post hooks; DoOperationSub offers the element to a B-rep walker first,
 * then handles polygon data itself. The operation's answer steers the walk: false keeps it out of
 * what lies below that element.
 */
#include "ozn/model/representation/OzmCompRepVisitor.h"

#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/brep/topology/OzmBrepVisitor.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/polygon/OzmPolygonFace.h"

namespace ozn {

class OzmCompRepVisitor::BrepVisitor : public OzmBrepVisitor {
public:
    explicit BrepVisitor(OzmCompRepVisitor& zMainVisitor) : m_zMainVisitor(zMainVisitor) {
        m_bVisitSharedElementOnce = true;
    }

    /// False for an element that is no part of a B-rep.
    bool TryToVisit(OzmElement& zElement) {
        return TryToVisitAs<OzmBrepVertex, OzmBrepTVertex, OzmBrepEdge, OzmBrepTEdge, OzmBrepTSurface, OzmBrepLoop,
                            OzmBrepFace, OzmBrepTFace, OzmBrepShell, OzmBrepVolume, OzmBrepPoint, OzmBrepCurve,
                            OzmBrepUVGeom, OzmBrepSurface>(zElement);
    }

private:
    // Tests the kinds in list order and stops at the first match, so that the typed pointer picks
    // the walk for that kind. An OzmBrepEdge fails the first two tests, matches the third and is
    // walked as an edge. True says only that the kind was recognised, not what the operation
    // answered.
    template <class Kind, class... Others>
    bool TryToVisitAs(OzmElement& zElement) {
        if (zElement.IsKindOf(Kind::_GetOzmClass())) {
            VisitUpToDown(OzmSmartPtr<Kind, 1>(static_cast<Kind*>(&zElement)));
            return true;
        }
        // Without this check the last kind would ask for an instance with no Kind, which does not
        // compile.
        if constexpr (sizeof...(Others) != 0) return TryToVisitAs<Others...>(zElement);
        return false;
    }

    bool Operate(OzmElement* pElement) { return m_zMainVisitor.OnElementOperation(pElement); }

    bool OnVisitVolume(const OzmBrepVolumePtr& pzVolume) override { return Operate(pzVolume.Get()); }
    bool OnVisitShell(const OzmBrepShellPtr& pzShell) override { return Operate(pzShell.Get()); }
    bool OnVisitTFace(const OzmBrepTFacePtr& pzTFace) override { return Operate(pzTFace.Get()); }
    bool OnVisitFace(const OzmBrepFacePtr& pzFace) override { return Operate(pzFace.Get()); }
    bool OnVisitTSurface(const OzmBrepTSurfacePtr& pzTSurface) override { return Operate(pzTSurface.Get()); }
    bool OnVisitSurface(const OzmBrepSurfacePtr& pzSurface) override { return Operate(pzSurface.Get()); }
    bool OnVisitLoop(const OzmBrepLoopPtr& pzLoop) override { return Operate(pzLoop.Get()); }
    bool OnVisitTEdge(const OzmBrepTEdgePtr& pzTEdge) override { return Operate(pzTEdge.Get()); }
    bool OnVisitUVGeom(const OzmBrepUVGeomPtr& pzUVGeom) override { return Operate(pzUVGeom.Get()); }
    bool OnVisitEdge(const OzmBrepEdgePtr& pzEdge) override { return Operate(pzEdge.Get()); }
    bool OnVisitCurve(const OzmBrepCurvePtr& pzCurve) override { return Operate(pzCurve.Get()); }
    bool OnVisitTVertex(const OzmBrepTVertexPtr& pzTVertex) override { return Operate(pzTVertex.Get()); }
    bool OnVisitVertex(const OzmBrepVertexPtr& pzVertex) override { return Operate(pzVertex.Get()); }
    bool OnVisitPoint(const OzmBrepPointPtr& pzPoint) override { return Operate(pzPoint.Get()); }

    OzmCompRepVisitor& m_zMainVisitor;
};

OzmCompRepVisitor::~OzmCompRepVisitor() = default;

// A null element still runs both hooks. If the walk throws, OnPostOperation is skipped, so an
// override cannot rely on it for cleanup.
void OzmCompRepVisitor::DoOperation(OzmElement* pElement) try {
    OnPreOperation();
    DoOperationSub(pElement);
    OnPostOperation();
} catch (...) {
    RethrowLogged("OzmCompRepVisitor::DoOperation");
}

void OzmCompRepVisitor::DoOperationSub(OzmElement* pElement) try {
    if (!pElement || BrepVisitor(*this).TryToVisit(*pElement)) return;
    if (auto* pVolume = OzaDynamicCast<OzmPolygonVolume>(pElement)) return DoOperationImpl(pVolume);
    // These are visited alone, so the answer has nothing to steer. A kind not listed is left
    // untouched, with no error.
    for (const OzmRuntimeClass* pzClass :
         {&classOzmMultiPoint, &classOzmMultiPolyline, &classOzmPolygonFace, &classOzmTriangleSetSection}) {
        if (pElement->IsKindOf(pzClass)) OnElementOperation(pElement);
    }
} catch (...) {
    RethrowLogged("OzmCompRepVisitor::DoOperationSub");
}

void OzmCompRepVisitor::DoOperationImpl(OzmPolygonVolume* pVolume) try {
    // Refusing the volume skips its faces, while a face's own answer is ignored: with three faces,
    // an accepted volume makes four calls and a refused one makes one.
    if (!OnElementOperation(pVolume)) return;
    for (const OzmPolygonFacePtr& pzFace : pVolume->GetFaceList()) OnElementOperation(pzFace.Get());
} catch (...) {
    RethrowLogged("OzmCompRepVisitor::DoOperationImpl(OzmPolygonVolume*)");
}

}  // namespace ozn
