// The library's persistent classes, in the order of their ids. Archives list the classes in the reverse of this order,
// and the order is that of static initialisation: that is why all the records are defined in this one source.
#include "ozn_model/object/OzmLibraryClass.h"

#include "ozn/assembly/OzmAsmInst.h"
OZM_LIBRARY_CLASS(1, OzmAsmInst)

#include "ozn/assembly/OzmAssembly.h"
OZM_LIBRARY_CLASS(2, OzmAssembly)

#include "ozn/assembly/OzmBody.h"
OZM_LIBRARY_CLASS(3, OzmBody)

#include "ozn/model/object/OzmObjectBase.h"
OZM_LIBRARY_CLASS(4, OzmObjectBase)

#include "ozn/model/object/OzmObject.h"
OZM_LIBRARY_CLASS(5, OzmObject)

#include "ozn/model/element/OzmElement.h"
OZM_LIBRARY_CLASS(6, OzmElement)

#include "ozn/model/element/OzmModel.h"
OZM_LIBRARY_CLASS(7, OzmModel)

#include "ozn/model/occurrence/OzmOccurrence.h"
OZM_LIBRARY_CLASS(8, OzmOccurrence)

#include "ozn/model/element/OzmElementWrapper.h"
OZM_LIBRARY_CLASS(9, OzmElementWrapper)

#include "ozn/model/occurrence/OzmOccInst.h"
OZM_LIBRARY_CLASS(10, OzmOccInst)

#include "ozn/model/component/OzmComponentScope.h"
OZM_LIBRARY_CLASS(11, OzmComponentScope)

#include "ozn/model/component/OzmComponent.h"
OZM_LIBRARY_CLASS(12, OzmComponent)

#include "ozn/model/element/OzmElementOwnerScope.h"
OZM_LIBRARY_CLASS(13, OzmElementOwnerScope)

#include "ozn/model/representation/OzmCompRep.h"
OZM_LIBRARY_CLASS(14, OzmCompRep)

#include "ozn/model/representation/OzmCompRepScope.h"
OZM_LIBRARY_CLASS(15, OzmCompRepScope)

#include "ozn/model/occurrence/OzmOccTreeScope.h"
OZM_LIBRARY_CLASS(16, OzmOccTreeScope)

#include "ozn/model/occurrence/OzmOccTree.h"
OZM_LIBRARY_CLASS(17, OzmOccTree)

#include "ozn/model/attribute/OzmAttribute.h"
OZM_LIBRARY_CLASS(18, OzmAttribute)

#include "ozn/model/reference/OzmImportedElementBase.h"
OZM_LIBRARY_CLASS(19, OzmImportedElementBase)

#include "ozn/model/attribute/OzmAnnotationWrapper.h"
OZM_LIBRARY_CLASS(20, OzmAnnotationWrapper)

#include "ozn/model/element/OzmElementOwner.h"
OZM_LIBRARY_CLASS(21, OzmElementOwner)

#include "ozn/model/element/OzmObjectWrapper.h"
OZM_LIBRARY_CLASS(22, OzmObjectWrapper)

#include "ozn/model/polygon/OzmPolygonFace.h"
OZM_LIBRARY_CLASS(23, OzmPolygonFace)

#include "ozn/model/representation/OzmCompRepChildElement.h"
OZM_LIBRARY_CLASS(24, OzmCompRepChildElement)

#include "ozn/model/brep/topology/OzmBrepVertex.h"
OZM_LIBRARY_CLASS(25, OzmBrepVertex)

#include "ozn/model/brep/topology/OzmBrepEdge.h"
OZM_LIBRARY_CLASS(26, OzmBrepEdge)

#include "ozn/model/brep/topology/OzmBrepTSurface.h"
OZM_LIBRARY_CLASS(27, OzmBrepTSurface)

#include "ozn/model/brep/topology/OzmBrepFace.h"
OZM_LIBRARY_CLASS(28, OzmBrepFace)

#include "ozn/model/brep/topology/OzmBrepVolume.h"
OZM_LIBRARY_CLASS(29, OzmBrepVolume)

#include "ozn/model/polygon/OzmMultiPoint.h"
OZM_LIBRARY_CLASS(30, OzmMultiPoint)

#include "ozn/model/polygon/OzmMultiPolyline.h"
OZM_LIBRARY_CLASS(31, OzmMultiPolyline)

#include "ozn/model/polygon/OzmPolygonVolume.h"
OZM_LIBRARY_CLASS(32, OzmPolygonVolume)

#include "ozn/model/brep/topology/OzmBrepShell.h"
OZM_LIBRARY_CLASS(33, OzmBrepShell)

#include "ozn/model/brep/topology/OzmBrepLoop.h"
OZM_LIBRARY_CLASS(34, OzmBrepLoop)

#include "ozn/model/brep/topology/OzmBrepTFace.h"
OZM_LIBRARY_CLASS(35, OzmBrepTFace)

#include "ozn/model/brep/topology/OzmBrepTEdge.h"
OZM_LIBRARY_CLASS(36, OzmBrepTEdge)

#include "ozn/model/brep/topology/OzmBrepTVertex.h"
OZM_LIBRARY_CLASS(37, OzmBrepTVertex)

#include "ozn/model/element/OzmElementAlias.h"
OZM_LIBRARY_CLASS(38, OzmElementAlias)

#include "ozn/model/polygon/OzmTriangleSetSection.h"
OZM_LIBRARY_CLASS(39, OzmTriangleSetSection)

#include "ozn/model/reference/OzmAssyElement.h"
OZM_LIBRARY_CLASS(40, OzmAssyElement)

#include "ozn/model/reference/OzmImportedElement.h"
OZM_LIBRARY_CLASS(41, OzmImportedElement)

#include "ozn/model/reference/OzmExtraElement.h"
OZM_LIBRARY_CLASS(42, OzmExtraElement)

#include "ozn/model/representation/OzmCompRepEquality.h"
OZM_LIBRARY_CLASS(43, OzmCompRepEquality)

#include "ozn/model/brep/geometry/OzmBrepUVGeom.h"
OZM_LIBRARY_CLASS(44, OzmBrepUVGeom)

#include "ozn/model/brep/geometry/OzmBrepSurface.h"
OZM_LIBRARY_CLASS(45, OzmBrepSurface)

#include "ozn/model/brep/geometry/OzmBrepPoint.h"
OZM_LIBRARY_CLASS(46, OzmBrepPoint)

#include "ozn/model/brep/geometry/OzmBrepCurve.h"
OZM_LIBRARY_CLASS(47, OzmBrepCurve)

#include "ozn/model/reference/OzmAlienSelectionManager.h"
OZM_LIBRARY_CLASS(48, OzmAlienSelectionManager)

#include "ozn/model/reference/OzmAlienSelection.h"
OZM_LIBRARY_CLASS(49, OzmAlienSelection)
