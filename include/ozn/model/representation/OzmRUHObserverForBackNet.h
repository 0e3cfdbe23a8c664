#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/relation/OzmRUHObserver.h"

// The observers by which an edit anywhere in a representation keeps its back net and its element ids up to date.
namespace ozn {

/// Tells the session's listeners of the elements that join or leave a relation.
struct OZN_API OzmRUHObserverForUbrBackNet : OzmDefaultRUHObserver {
    using OzmDefaultRUHObserver::OnPostAttach;
    using OzmDefaultRUHObserver::OnPostDetach;

    static void OnPostAttach(OzmElement* pFirst, OzmElement* pSecond);
    static void OnPostAttach(OzmCompRepScope* pScope, OzmElement* pElement);
    static void OnPostDetach(OzmElement* pElement);
};

/// Also registers and numbers what becomes reachable from a representation.
struct OZN_API OzmRUHObserverForBackNet : OzmRUHObserverForUbrBackNet {
    using OzmRUHObserverForUbrBackNet::OnPostAttach;
    using OzmRUHObserverForUbrBackNet::OnPreAttach;

    static void OnPostAttach(OzmCompRepScope* pScope, OzmCompRepChildElement* pElement);

    // A part joins the scope of its owner.
    static void OnPostAttach(OzmBrepVolume* pVolume, OzmBrepShell* pShell);
    static void OnPostAttach(OzmBrepShell* pShell, OzmBrepTFace* pTFace);
    static void OnPostAttach(OzmBrepFace* pFace, OzmBrepLoop* pLoop);
    static void OnPostAttach(OzmBrepLoop* pLoop, OzmBrepTEdge* pTEdge);
    static void OnPostAttach(OzmBrepEdge* pEdge, OzmBrepTVertex* pTVertex);
    static void OnPostAttach(OzmBrepTVertex* pTVertex, OzmBrepEdge* pEdge) { OnPostAttach(pEdge, pTVertex); }
    static void OnPostAttach(OzmPolygonVolume* pVolume, OzmPolygonFace* pFace);
    /// Records the scope that will number the face, before the link.
    static void OnPreAttach(OzmPolygonVolume* pVolume, OzmPolygonFace* pFace);

    // A shared element joins the scope of its new use.
    static void OnPostAttach(OzmBrepFace* pFace, OzmBrepTFace* pTFace);
    static void OnPostAttach(OzmBrepTSurface* pTSurface, OzmBrepFace* pFace);
    static void OnPostAttach(OzmBrepEdge* pEdge, OzmBrepTEdge* pTEdge);
    static void OnPostAttach(OzmBrepVertex* pVertex, OzmBrepTVertex* pTVertex);

    // Before each of those links: when the element joins a representation, what the hook after the link will
    // register and number there is recorded now with undo on, and the room for numbering a shell afresh is made, so
    // that the link, once made, needs no memory to complete.
    static void OnPreAttach(OzmBrepVolume* pVolume, OzmBrepShell* pShell);
    static void OnPreAttach(OzmBrepShell* pShell, OzmBrepTFace* pTFace);
    static void OnPreAttach(OzmBrepFace* pFace, OzmBrepLoop* pLoop);
    static void OnPreAttach(OzmBrepLoop* pLoop, OzmBrepTEdge* pTEdge);
    static void OnPreAttach(OzmBrepEdge* pEdge, OzmBrepTVertex* pTVertex);
    static void OnPreAttach(OzmBrepTVertex* pTVertex, OzmBrepEdge* pEdge) { OnPreAttach(pEdge, pTVertex); }
    static void OnPreAttach(OzmBrepFace* pFace, OzmBrepTFace* pTFace);
    static void OnPreAttach(OzmBrepTSurface* pTSurface, OzmBrepFace* pFace);
    static void OnPreAttach(OzmBrepEdge* pEdge, OzmBrepTEdge* pTEdge);
    static void OnPreAttach(OzmBrepVertex* pVertex, OzmBrepTVertex* pTVertex);

    /// Numbers the element and what is below it; shells, loops, uses and geometry get the id 0. Below a new element,
    /// what has an id keeps it. Below one that had an id, all is numbered again that no other scope uses.
    static void SetElementId(OzmCompRepScope* pScope, OzmElement* pElement);

private:
    static void SetElementIdImpl(OzmCompRepScope* pScope, OzmElement* pElement);
};

// The OnPreChange hooks from here on announce that the element's shape is about to change.

struct OZN_API OzmBrepFaceToLoopRUHObserverForShapeChanged : OzmRUHObserverForBackNet {
    using OzmRUHObserverForBackNet::OnPreChange;
    static void OnPreChange(OzmBrepFace* pFace);
};

struct OZN_API OzmBrepLoopToTEdgeRUHObserverForShapeChanged : OzmRUHObserverForBackNet {
    using OzmRUHObserverForBackNet::OnPreChange;
    static void OnPreChange(OzmBrepLoop* pLoop);
};

struct OZN_API OzmRUH1To1ObserverForShapeChanged : OzmRUHObserverForBackNet {
    using OzmRUHObserverForBackNet::OnPreChange;
    static void OnPreChange(OzmBrepEdge* pEdge);
    static void OnPreChange(OzmBrepTEdge* pTEdge);
    static void OnPreChange(OzmBrepTSurface* pTSurface);
    static void OnPreChange(OzmBrepVertex* pVertex);
};

/// When the last use in its scope leaves a shared element, the element moves to the next scope that uses it.
struct OZN_API OzmRUHNTo1ObserverForCompRepBackNet : OzmRUHObserverForBackNet {
    using OzmRUHObserverForBackNet::OnPreChange;
    using OzmRUHObserverForBackNet::OnPreDetach;
    static void OnPreChange(OzmBrepTEdge* pTEdge);
    static void OnPreDetach(OzmBrepTFace* pTFace);
    static void OnPreDetach(OzmBrepTEdge* pTEdge);
    static void OnPreDetach(OzmBrepTVertex* pTVertex);
};

/// The same for the faces on a topological surface.
struct OZN_API OzmBrepTSurfaceToFaceRUHObserver : OzmRUHObserverForBackNet {
    using OzmRUHObserverForBackNet::OnPreChange;
    using OzmRUHObserverForBackNet::OnPreDetach;
    static void OnPreChange(OzmBrepFace* pFace);
    static void OnPreDetach(OzmBrepFace* pFace);
};

}  // namespace ozn
