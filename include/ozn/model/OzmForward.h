#pragma once

#include "ozn/Export.h"
#include "ozn/utility/core/OzuRefCountPtr.h"

// The model classes refer to each other in circles, so their headers share these declarations.
namespace ozn {

class OzmArchive;
class OzmElementMap;
class OzmModelSession;
class OzmObjectFamily;
class OzmObjectHeader;
class OzmObjectPlugin;
class OzmPropertyValue;
class OzmRuntimeClass;
class OzmRuntimeClassTable;
class OzmUndoManager;

template <class T, int n = 1>
class OzmSmartPtr;

using OzmModelSessionPtr = OzuRefCountPtr<OzmModelSession>;
using OzmRuntimeClassTablePtr = OzuRefCountPtr<OzmRuntimeClassTable>;

// The persistent classes.
class OzmAlienSelection;
class OzmAlienSelectionManager;
class OzmAnnotationWrapper;
class OzmAsmInst;
class OzmAssembly;
class OzmAssyElement;
class OzmAttribute;
class OzmBody;
class OzmBrepCurve;
class OzmBrepEdge;
class OzmBrepFace;
class OzmBrepLoop;
class OzmBrepPoint;
class OzmBrepShell;
class OzmBrepSurface;
class OzmBrepTEdge;
class OzmBrepTFace;
class OzmBrepTSurface;
class OzmBrepTVertex;
class OzmBrepUVGeom;
class OzmBrepVertex;
class OzmBrepVolume;
class OzmCompRep;
class OzmCompRepChildElement;
class OzmCompRepEquality;
class OzmCompRepScope;
class OzmComponent;
class OzmComponentScope;
class OzmElement;
class OzmElementAlias;
class OzmElementOwner;
class OzmElementOwnerScope;
class OzmElementWrapper;
class OzmExtraElement;
class OzmImportedElement;
class OzmImportedElementBase;
class OzmModel;
class OzmMultiPoint;
class OzmMultiPolyline;
class OzmObject;
class OzmObjectBase;
class OzmObjectWrapper;
class OzmOccInst;
class OzmOccTree;
class OzmOccTreeScope;
class OzmOccurrence;
class OzmPolygonFace;
class OzmPolygonVolume;
class OzmTriangleSetSection;

// Counted pointers to them.
using OzmAlienSelectionPtr = OzmSmartPtr<OzmAlienSelection, 1>;
using OzmAlienSelectionManagerPtr = OzmSmartPtr<OzmAlienSelectionManager, 1>;
using OzmAnnotationWrapperPtr = OzmSmartPtr<OzmAnnotationWrapper, 1>;
using OzmAsmInstPtr = OzmSmartPtr<OzmAsmInst, 1>;
using OzmAssemblyPtr = OzmSmartPtr<OzmAssembly, 1>;
using OzmAssyElementPtr = OzmSmartPtr<OzmAssyElement, 1>;
using OzmAttributePtr = OzmSmartPtr<OzmAttribute, 1>;
using OzmBodyPtr = OzmSmartPtr<OzmBody, 1>;
using OzmBrepCurvePtr = OzmSmartPtr<OzmBrepCurve, 1>;
using OzmBrepEdgePtr = OzmSmartPtr<OzmBrepEdge, 1>;
using OzmBrepFacePtr = OzmSmartPtr<OzmBrepFace, 1>;
using OzmBrepLoopPtr = OzmSmartPtr<OzmBrepLoop, 1>;
using OzmBrepPointPtr = OzmSmartPtr<OzmBrepPoint, 1>;
using OzmBrepShellPtr = OzmSmartPtr<OzmBrepShell, 1>;
using OzmBrepSurfacePtr = OzmSmartPtr<OzmBrepSurface, 1>;
using OzmBrepTEdgePtr = OzmSmartPtr<OzmBrepTEdge, 1>;
using OzmBrepTFacePtr = OzmSmartPtr<OzmBrepTFace, 1>;
using OzmBrepTSurfacePtr = OzmSmartPtr<OzmBrepTSurface, 1>;
using OzmBrepTVertexPtr = OzmSmartPtr<OzmBrepTVertex, 1>;
using OzmBrepUVGeomPtr = OzmSmartPtr<OzmBrepUVGeom, 1>;
using OzmBrepVertexPtr = OzmSmartPtr<OzmBrepVertex, 1>;
using OzmBrepVolumePtr = OzmSmartPtr<OzmBrepVolume, 1>;
using OzmCompRepPtr = OzmSmartPtr<OzmCompRep, 1>;
using OzmCompRepChildElementPtr = OzmSmartPtr<OzmCompRepChildElement, 1>;
using OzmCompRepEqualityPtr = OzmSmartPtr<OzmCompRepEquality, 1>;
using OzmCompRepScopePtr = OzmSmartPtr<OzmCompRepScope, 1>;
using OzmComponentPtr = OzmSmartPtr<OzmComponent, 1>;
using OzmComponentScopePtr = OzmSmartPtr<OzmComponentScope, 1>;
using OzmElementPtr = OzmSmartPtr<OzmElement, 1>;
using OzmElementAliasPtr = OzmSmartPtr<OzmElementAlias, 1>;
using OzmElementOwnerPtr = OzmSmartPtr<OzmElementOwner, 1>;
using OzmElementOwnerScopePtr = OzmSmartPtr<OzmElementOwnerScope, 1>;
using OzmElementWrapperPtr = OzmSmartPtr<OzmElementWrapper, 1>;
using OzmExtraElementPtr = OzmSmartPtr<OzmExtraElement, 1>;
using OzmImportedElementPtr = OzmSmartPtr<OzmImportedElement, 1>;
using OzmImportedElementBasePtr = OzmSmartPtr<OzmImportedElementBase, 1>;
using OzmModelPtr = OzmSmartPtr<OzmModel, 1>;
using OzmMultiPointPtr = OzmSmartPtr<OzmMultiPoint, 1>;
using OzmMultiPolylinePtr = OzmSmartPtr<OzmMultiPolyline, 1>;
using OzmObjectPtr = OzmSmartPtr<OzmObject, 1>;
using OzmObjectWrapperPtr = OzmSmartPtr<OzmObjectWrapper, 1>;
using OzmOccInstPtr = OzmSmartPtr<OzmOccInst, 1>;
using OzmOccTreePtr = OzmSmartPtr<OzmOccTree, 1>;
using OzmOccTreeScopePtr = OzmSmartPtr<OzmOccTreeScope, 1>;
using OzmOccurrencePtr = OzmSmartPtr<OzmOccurrence, 1>;
using OzmPolygonFacePtr = OzmSmartPtr<OzmPolygonFace, 1>;
using OzmPolygonVolumePtr = OzmSmartPtr<OzmPolygonVolume, 1>;
using OzmTriangleSetSectionPtr = OzmSmartPtr<OzmTriangleSetSection, 1>;

// Their class records.
extern OZN_API OzmRuntimeClass classOzmAlienSelection;
extern OZN_API OzmRuntimeClass classOzmAlienSelectionManager;
extern OZN_API OzmRuntimeClass classOzmAnnotationWrapper;
extern OZN_API OzmRuntimeClass classOzmAsmInst;
extern OZN_API OzmRuntimeClass classOzmAssembly;
extern OZN_API OzmRuntimeClass classOzmAssyElement;
extern OZN_API OzmRuntimeClass classOzmAttribute;
extern OZN_API OzmRuntimeClass classOzmBody;
extern OZN_API OzmRuntimeClass classOzmBrepCurve;
extern OZN_API OzmRuntimeClass classOzmBrepEdge;
extern OZN_API OzmRuntimeClass classOzmBrepFace;
extern OZN_API OzmRuntimeClass classOzmBrepLoop;
extern OZN_API OzmRuntimeClass classOzmBrepPoint;
extern OZN_API OzmRuntimeClass classOzmBrepShell;
extern OZN_API OzmRuntimeClass classOzmBrepSurface;
extern OZN_API OzmRuntimeClass classOzmBrepTEdge;
extern OZN_API OzmRuntimeClass classOzmBrepTFace;
extern OZN_API OzmRuntimeClass classOzmBrepTSurface;
extern OZN_API OzmRuntimeClass classOzmBrepTVertex;
extern OZN_API OzmRuntimeClass classOzmBrepUVGeom;
extern OZN_API OzmRuntimeClass classOzmBrepVertex;
extern OZN_API OzmRuntimeClass classOzmBrepVolume;
extern OZN_API OzmRuntimeClass classOzmCompRep;
extern OZN_API OzmRuntimeClass classOzmCompRepChildElement;
extern OZN_API OzmRuntimeClass classOzmCompRepEquality;
extern OZN_API OzmRuntimeClass classOzmCompRepScope;
extern OZN_API OzmRuntimeClass classOzmComponent;
extern OZN_API OzmRuntimeClass classOzmComponentScope;
extern OZN_API OzmRuntimeClass classOzmElement;
extern OZN_API OzmRuntimeClass classOzmElementAlias;
extern OZN_API OzmRuntimeClass classOzmElementOwner;
extern OZN_API OzmRuntimeClass classOzmElementOwnerScope;
extern OZN_API OzmRuntimeClass classOzmElementWrapper;
extern OZN_API OzmRuntimeClass classOzmExtraElement;
extern OZN_API OzmRuntimeClass classOzmImportedElement;
extern OZN_API OzmRuntimeClass classOzmImportedElementBase;
extern OZN_API OzmRuntimeClass classOzmModel;
extern OZN_API OzmRuntimeClass classOzmMultiPoint;
extern OZN_API OzmRuntimeClass classOzmMultiPolyline;
extern OZN_API OzmRuntimeClass classOzmObject;
extern OZN_API OzmRuntimeClass classOzmObjectBase;
extern OZN_API OzmRuntimeClass classOzmObjectWrapper;
extern OZN_API OzmRuntimeClass classOzmOccInst;
extern OZN_API OzmRuntimeClass classOzmOccTree;
extern OZN_API OzmRuntimeClass classOzmOccTreeScope;
extern OZN_API OzmRuntimeClass classOzmOccurrence;
extern OZN_API OzmRuntimeClass classOzmPolygonFace;
extern OZN_API OzmRuntimeClass classOzmPolygonVolume;
extern OZN_API OzmRuntimeClass classOzmTriangleSetSection;

}  // namespace ozn
