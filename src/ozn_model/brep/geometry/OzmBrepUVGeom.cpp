/*
 * Holds two curves for a TEdge, one 2D and one 3D, and a link back to that TEdge. The curves are
 * set, deleted and edited independently: no method here derives one from the other or checks that
 * they agree. PreChange comes before a change to either.
 */
#include "ozn/model/brep/geometry/OzmBrepUVGeom.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BREP_CLASS(OzmBrepUVGeom);

OzmBrepUVGeom::OzmBrepUVGeom() : m_zOwnerRUH(this) {}

OzmBrepUVGeom::~OzmBrepUVGeom() = default;

OzmCompRepScopePtr OzmBrepUVGeom::FindBelongingCompRepScope() const { return brep::ScopeOfPair(m_zOwnerRUH); }

OzmBrepTEdgePtr OzmBrepUVGeom::GetTEdge() const { return m_zOwnerRUH.GetPair(); }

void OzmBrepUVGeom::Set2DGeometry(const _nw_curv* pzCurve) {
    PreChange();
    m_z2DGeometry = pzCurve;
}

void OzmBrepUVGeom::Delete2DGeometry() {
    PreChange();
    m_z2DGeometry.Attach(nullptr);
}

// Edits made through the returned pointer reach the held 2D curve, but the 3D curve does not
// follow them.
_nw_curv* OzmBrepUVGeom::Modify2DGeometry() {
    PreChange();
    return m_z2DGeometry;
}

void OzmBrepUVGeom::Set3DGeometry(const _nw_curv* pzCurve) {
    PreChange();
    m_z3DGeometry = pzCurve;
}

void OzmBrepUVGeom::Delete3DGeometry() {
    PreChange();
    m_z3DGeometry.Attach(nullptr);
}

_nw_curv* OzmBrepUVGeom::Modify3DGeometry() {
    PreChange();
    return m_z3DGeometry;
}

void OzmBrepUVGeom::OnDeleteElement() try {
    // Detaches from the TEdge before the base class continues the deletion.
    m_zOwnerRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepUVGeom::OnDeleteElement");
}

void OzmBrepUVGeom::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    // The 2D curve is stored before the 3D one. Both are set from the same pointer type, so the
    // compiler would not notice a swap that loads one in the other's place.
    brep::SerializeValue(ar, m_z2DGeometry);
    brep::SerializeValue(ar, m_z3DGeometry);
} catch (...) {
    RethrowLogged("OzmBrepUVGeom::SerializeContents");
}

void OzmBrepUVGeom::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepUVGeom::SerializeRelations");
}

}  // namespace ozn
