/*
 * Holds the coordinate of a vertex and a link back to that vertex, through which the scope is
 * found as well. The coordinate is a plain value, so it can be replaced but not deleted.
 */
#include "ozn/model/brep/geometry/OzmBrepPoint.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BREP_CLASS(OzmBrepPoint);

// A new point starts with the modify number -1, which the constructors of the curve, surface and
// UV classes do not set.
OzmBrepPoint::OzmBrepPoint() : m_zOwnerRUH(this) { SetModifyNumForNoxInternalUse(-1); }

OzmBrepPoint::~OzmBrepPoint() = default;

OzmCompRepScopePtr OzmBrepPoint::FindBelongingCompRepScope() const { return brep::ScopeOfPair(m_zOwnerRUH); }

OzmBrepVertexPtr OzmBrepPoint::GetVertex() const { return m_zOwnerRUH.GetPair(); }

void OzmBrepPoint::SetCoordinate(const ECoord3& zCoordinate) {
    // Has to come before the assignment, while the old coordinate is still in place.
    PreChange();
    m_zCoordinate = zCoordinate;
}

void OzmBrepPoint::OnDeleteElement() try {
    // Cuts the link to the vertex before the base class goes on with the deletion.
    m_zOwnerRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepPoint::OnDeleteElement");
}

void OzmBrepPoint::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeValue(ar, m_zCoordinate);
} catch (...) {
    RethrowLogged("OzmBrepPoint::SerializeContents");
}

void OzmBrepPoint::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepPoint::SerializeRelations");
}

}  // namespace ozn
