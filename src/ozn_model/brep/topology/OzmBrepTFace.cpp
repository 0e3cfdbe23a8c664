#include "ozn/model/brep/topology/OzmBrepTFace.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BREP_CLASS(OzmBrepTFace);

OzmBrepTFace::OzmBrepTFace() : m_zShellRUH(this), m_zFaceRUH(this) {}

OzmBrepTFace::~OzmBrepTFace() = default;

OzmCompRepScopePtr OzmBrepTFace::FindBelongingCompRepScope() const { return brep::ScopeOfUse(m_zShellRUH, m_zFaceRUH); }

void OzmBrepTFace::SetDirection(OzmDirection eDirection) {
    PreChange();
    m_eDirection = eDirection;
}

OzmBrepShellPtr OzmBrepTFace::GetShell() const { return m_zShellRUH.GetPair(); }

OzmBrepTFacePtr OzmBrepTFace::GetNextTFaceInShell() const { return m_zShellRUH.GetNextAsRing(); }

OzmBrepTFacePtr OzmBrepTFace::GetPrevTFaceInShell() const { return m_zShellRUH.GetPrevAsRing(); }

OzmBrepFacePtr OzmBrepTFace::GetFace() const { return m_zFaceRUH.GetPair(); }

OzmBrepTFacePtr OzmBrepTFace::GetNextTFaceInFace() const { return m_zFaceRUH.GetNextAsRing(); }

OzmBrepTFacePtr OzmBrepTFace::GetPrevTFaceInFace() const { return m_zFaceRUH.GetPrevAsRing(); }

void OzmBrepTFace::RemoveFromFace() try { m_zFaceRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepTFace::RemoveFromFace");
}

void OzmBrepTFace::OnDeleteElement() try {
    m_zShellRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepTFace::OnDeleteElement");
}

void OzmBrepTFace::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeFlag(ar, m_eDirection);
} catch (...) {
    RethrowLogged("OzmBrepTFace::SerializeContents");
}

void OzmBrepTFace::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zShellRUH);
    ar.Delay(m_zFaceRUH);
} catch (...) {
    RethrowLogged("OzmBrepTFace::SerializeRelations");
}

}  // namespace ozn
