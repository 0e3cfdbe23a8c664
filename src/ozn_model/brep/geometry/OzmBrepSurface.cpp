/*
 * Holds the surface geometry of a TSurface and a link back to it, which also leads to the
 * enclosing scope. Setting, deleting and editing the geometry begin with PreChange, before
 * anything is altered.
 */
#include "ozn/model/brep/geometry/OzmBrepSurface.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BREP_CLASS(OzmBrepSurface);

OzmBrepSurface::OzmBrepSurface() : m_zOwnerRUH(this) {}

OzmBrepSurface::~OzmBrepSurface() = default;

OzmCompRepScopePtr OzmBrepSurface::FindBelongingCompRepScope() const { return brep::ScopeOfPair(m_zOwnerRUH); }

OzmBrepTSurfacePtr OzmBrepSurface::GetTSurface() const { return m_zOwnerRUH.GetPair(); }

void OzmBrepSurface::SetGeometry(const _nf_surf* pzSurface) {
    PreChange();
    m_zGeometry = pzSurface;
}

void OzmBrepSurface::DeleteGeometry() {
    PreChange();
    m_zGeometry.Attach(nullptr);
}

// The caller edits the held surface directly through the returned pointer, so PreChange has to run
// here, before the pointer is given out.
_nf_surf* OzmBrepSurface::ModifyGeometry() {
    PreChange();
    return m_zGeometry;
}

void OzmBrepSurface::OnDeleteElement() try {
    // The owner link goes first, so the base class deletes an element that is already detached.
    m_zOwnerRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepSurface::OnDeleteElement");
}

void OzmBrepSurface::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeValue(ar, m_zGeometry);
} catch (...) {
    RethrowLogged("OzmBrepSurface::SerializeContents");
}

void OzmBrepSurface::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    // The owner link is left to ar.Delay and is not part of the contents.
    ar.Delay(m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepSurface::SerializeRelations");
}

}  // namespace ozn
