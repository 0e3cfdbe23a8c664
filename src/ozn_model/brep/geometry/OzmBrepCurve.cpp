/*
 * Holds the curve geometry of an edge together with a degenerated flag and a link back to that
 * edge. Methods that change the geometry or the flag call PreChange first, so that it meets the
 * old state.
 */
#include "ozn/model/brep/geometry/OzmBrepCurve.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BREP_CLASS(OzmBrepCurve);

OzmBrepCurve::OzmBrepCurve() : m_zOwnerRUH(this) {}

OzmBrepCurve::~OzmBrepCurve() = default;

OzmCompRepScopePtr OzmBrepCurve::FindBelongingCompRepScope() const { return brep::ScopeOfPair(m_zOwnerRUH); }

OzmBrepEdgePtr OzmBrepCurve::GetEdge() const { return m_zOwnerRUH.GetPair(); }

void OzmBrepCurve::SetGeometry(const _nw_curv* pzCurve) {
    PreChange();
    m_zGeometry = pzCurve;
}

void OzmBrepCurve::DeleteGeometry() {
    PreChange();
    m_zGeometry.Attach(nullptr);
}

// Gives out the held curve itself for editing in place. PreChange runs once per call, so later
// edits through a kept pointer are not announced again.
_nw_curv* OzmBrepCurve::ModifyGeometry() {
    PreChange();
    return m_zGeometry;
}

void OzmBrepCurve::SetDegeneratedFlag(OzmTernaryFlag eFlag) {
    PreChange();
    m_eDegeneratedFlag = eFlag;
}

void OzmBrepCurve::OnDeleteElement() try {
    // The link to the edge is cut before the base class does its part of the deletion.
    m_zOwnerRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepCurve::OnDeleteElement");
}

void OzmBrepCurve::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    // Geometry before flag is the stored order; swapping them changes the archive layout.
    brep::SerializeValue(ar, m_zGeometry);
    brep::SerializeFlag(ar, m_eDegeneratedFlag);
} catch (...) {
    RethrowLogged("OzmBrepCurve::SerializeContents");
}

void OzmBrepCurve::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepCurve::SerializeRelations");
}

}  // namespace ozn
