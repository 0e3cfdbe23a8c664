#pragma once

#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/assembly/OzmAssembly.h"
#include "ozn/assembly/OzmBody.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/brep/geometry/OzmBrepCurve.h"
#include "ozn/model/brep/geometry/OzmBrepPoint.h"
#include "ozn/model/brep/geometry/OzmBrepSurface.h"
#include "ozn/model/brep/geometry/OzmBrepUVGeom.h"
#include "ozn/model/brep/topology/OzmBrepEdge.h"
#include "ozn/model/brep/topology/OzmBrepFace.h"
#include "ozn/model/brep/topology/OzmBrepLoop.h"
#include "ozn/model/brep/topology/OzmBrepShell.h"
#include "ozn/model/brep/topology/OzmBrepTEdge.h"
#include "ozn/model/brep/topology/OzmBrepTFace.h"
#include "ozn/model/brep/topology/OzmBrepTSurface.h"
#include "ozn/model/brep/topology/OzmBrepTVertex.h"
#include "ozn/model/brep/topology/OzmBrepVertex.h"
#include "ozn/model/brep/topology/OzmBrepVolume.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/component/OzmComponentScope.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/reference/OzmAlienSelection.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmCompRepEquality.h"
#include "ozn/model/representation/OzmCompRepScope.h"
#include "ozn_model/occurrence/OzmOccTreeScopeAccess.h"
#include "ozn_model/polygon/OzmTriangleSetSectionAccess.h"

namespace ozn {

/// Calls `take` with each owner that holds `pObject` by one counted reference, once for each such link: a scope its
/// attributes, references, extra elements and aliases, a representation's scope its elements, a representation its
/// scope, a component's scope its representations and trees, a tree its scope, a component its scope; a tree's scope
/// each of its occurrences and instances, and its root once more through the root slot; an instance its child
/// occurrence, an occurrence its child instances, a base instance those derived from it, an assembly element the
/// occurrence it names; a volume its shells, a shell its face uses, a face use its face, a face its loops, a loop its
/// edge uses, an edge use its edge, an edge its two vertex uses and a vertex use its vertex, a face its surface group;
/// a surface group its surface, an edge its curve, a vertex its point, an edge use its curve on the surface; a polygon
/// volume its faces and, through its triangle set, the elements of the set's sections; a manager its alien selections;
/// an assembly its instances, and an instance the assembly or the body that it places; each representation of a set of
/// equal ones the set. Aliases and sets of equal representations hold nothing by counted links, so that no ring runs
/// through them; they are named so that the list is whole. The model's holds on its components and on the trees it
/// has placed are not named: the model is gone when a session's end reads this. Any other holder of the object, the
/// one of a root slot that lies in another tree among them, is not named, so the object looks held from outside and
/// stays. The calls name their classes so that an element placed elsewhere (a face answers the scope of its body's
/// representation) is not taken for a child.
///
/// A test holds this list against the reference counts of a model with an object of every class, so that a counted
/// link that a class gains and that the list leaves out shows there.
template <class Take>
void OzmForEachCountingOwner(OzmObject* pObject, Take take) {
    // Each owner is read into a plain pointer first, so that no counted pointer of this reading is left while `take`
    // looks at the owner's count.
    OzmObject* apOwners[3] = {};
    // Faces, edges, vertices and surface groups are shared: each of their uses holds them once, and a face is the use
    // of its surface group. Assemblies and bodies likewise, by each instance that places them.
    const auto takeUses = [&take](const auto& zUses) {
        for (auto it = zUses.begin(); it != zUses.end(); ++it) {
            OzmObject* pUse = (*it).Get();
            take(pUse);
        }
    };
    if (const auto* pAttribute = dynamic_cast<const OzmAttribute*>(pObject)) {
        apOwners[0] = pAttribute->OzmAttribute::GetElementOwnerScope().Get();
    } else if (const auto* pImported = dynamic_cast<const OzmImportedElementBase*>(pObject)) {
        apOwners[0] = pImported->OzmImportedElementBase::GetElementOwnerScope().Get();
    } else if (const auto* pExtra = dynamic_cast<const OzmExtraElement*>(pObject)) {
        apOwners[0] = pExtra->OzmExtraElement::GetElementOwnerScope().Get();
    } else if (const auto* pChild = dynamic_cast<const OzmCompRepChildElement*>(pObject)) {
        apOwners[0] = pChild->OzmCompRepChildElement::GetElementOwnerScope().Get();
        if (const auto* pFace = dynamic_cast<const OzmBrepFace*>(pObject)) {
            takeUses(pFace->GetTFaceList());
        } else if (const auto* pEdge = dynamic_cast<const OzmBrepEdge*>(pObject)) {
            takeUses(pEdge->GetTEdgeList());
        } else if (const auto* pVertex = dynamic_cast<const OzmBrepVertex*>(pObject)) {
            takeUses(pVertex->GetTVertexList());
        } else if (const auto* pSurfaceGroup = dynamic_cast<const OzmBrepTSurface*>(pObject)) {
            takeUses(pSurfaceGroup->GetFaceList());
        }
    } else if (const auto* pUse = dynamic_cast<const OzmBrepTFace*>(pObject)) {
        apOwners[0] = pUse->GetShell().Get();
    } else if (const auto* pEdgeUse = dynamic_cast<const OzmBrepTEdge*>(pObject)) {
        apOwners[0] = pEdgeUse->GetLoop().Get();
    } else if (const auto* pVertexUse = dynamic_cast<const OzmBrepTVertex*>(pObject)) {
        apOwners[0] = pVertexUse->GetEdge().Get();
    } else if (const auto* pLoop = dynamic_cast<const OzmBrepLoop*>(pObject)) {
        apOwners[0] = pLoop->GetFace().Get();
    } else if (const auto* pShell = dynamic_cast<const OzmBrepShell*>(pObject)) {
        apOwners[0] = pShell->GetVolume().Get();
    } else if (const auto* pOccurrence = dynamic_cast<const OzmOccurrence*>(pObject)) {
        OzmOccTreeScope* pScope = pOccurrence->GetOwnerOccTreeScope().Get();
        apOwners[0] = pScope;
        apOwners[1] = pOccurrence->GetParentOccInst().Get();
        if (!apOwners[1] && pScope && OzmOccTreeScopeAccess::FindRootOccurrence(*pScope) == pOccurrence)
            apOwners[1] = pScope;
        OzmOccTreeScopeAccess::ForEachAssyElementNaming(*pOccurrence, take);
    } else if (const auto* pInstance = dynamic_cast<const OzmOccInst*>(pObject)) {
        apOwners[0] = pInstance->GetOwnerOccTreeScope().Get();
        apOwners[1] = pInstance->GetParentOccurrence().Get();
        apOwners[2] = pInstance->GetBaseOccInst().Get();
    } else if (const auto* pRep = dynamic_cast<const OzmCompRep*>(pObject)) {
        apOwners[0] = pRep->OzmCompRep::GetElementOwnerScope().Get();
    } else if (const auto* pRepScope = dynamic_cast<const OzmCompRepScope*>(pObject)) {
        apOwners[0] = pRepScope->GetOwnerCompRep().Get();
    } else if (const auto* pTree = dynamic_cast<const OzmOccTree*>(pObject)) {
        apOwners[0] = pTree->OzmOccTree::GetOwnerComponentScope().Get();
    } else if (const auto* pTreeScope = dynamic_cast<const OzmOccTreeScope*>(pObject)) {
        apOwners[0] = pTreeScope->GetOwnerOccTree().Get();
    } else if (const auto* pScope = dynamic_cast<const OzmComponentScope*>(pObject)) {
        apOwners[0] = pScope->GetOwnerComponent().Get();
    } else if (const auto* pSurface = dynamic_cast<const OzmBrepSurface*>(pObject)) {
        apOwners[0] = pSurface->GetTSurface().Get();
    } else if (const auto* pCurve = dynamic_cast<const OzmBrepCurve*>(pObject)) {
        apOwners[0] = pCurve->GetEdge().Get();
    } else if (const auto* pPoint = dynamic_cast<const OzmBrepPoint*>(pObject)) {
        apOwners[0] = pPoint->GetVertex().Get();
    } else if (const auto* pUVGeom = dynamic_cast<const OzmBrepUVGeom*>(pObject)) {
        apOwners[0] = pUVGeom->GetTEdge().Get();
    } else if (const auto* pPolygonFace = dynamic_cast<const OzmPolygonFace*>(pObject)) {
        apOwners[0] = pPolygonFace->GetVolume().Get();
    } else if (const auto* pSection = dynamic_cast<const OzmTriangleSetSection*>(pObject)) {
        apOwners[0] = OzmTriangleSetSectionAccess::FindHoldingVolume(*pSection);
    } else if (const auto* pSelection = dynamic_cast<const OzmAlienSelection*>(pObject)) {
        apOwners[0] = pSelection->GetManager().Get();
    } else if (const auto* pAsmInst = dynamic_cast<const OzmAsmInst*>(pObject)) {
        apOwners[0] = pAsmInst->GetParentAssembly().Get();
    } else if (const auto* pAssembly = dynamic_cast<const OzmAssembly*>(pObject)) {
        takeUses(pAssembly->GetParentAsmInstList());
    } else if (const auto* pBody = dynamic_cast<const OzmBody*>(pObject)) {
        takeUses(pBody->GetAsmInstList());
    } else if (const auto* pAlias = dynamic_cast<const OzmElementAlias*>(pObject)) {
        apOwners[0] = pAlias->GetBelongingScope().Get();
    } else if (const auto* pEquality = dynamic_cast<const OzmCompRepEquality*>(pObject)) {
        takeUses(pEquality->GetCompRepList());
    }
    for (OzmObject* pOwner : apOwners) {
        if (pOwner) take(pOwner);
    }
}
}  // namespace ozn
