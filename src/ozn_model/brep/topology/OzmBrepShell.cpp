#include "ozn/model/brep/topology/OzmBrepShell.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepShell);

OzmBrepShell::OzmBrepShell() : m_zVolumeRUH(this), m_zTFacesRUH(this), m_zBackNetRUH(this) {}

OzmBrepShell::~OzmBrepShell() = default;

OzmCompRepScopePtr OzmBrepShell::FindBelongingCompRepScope() const {
    return brep::ScopeOfPart(m_zBackNetRUH, m_zVolumeRUH);
}

void OzmBrepShell::SetShellOpenCloseFlag(OzmShellOpenCloseFlag eFlag) {
    PreChange();
    m_eOpenCloseFlag = eFlag;
}

void OzmBrepShell::SetOuterShellFlag(OzmTernaryFlag eFlag) {
    PreChange();
    m_eOuterShellFlag = eFlag;
}

void OzmBrepShell::SetSingleIslandFlag(OzmTernaryFlag eFlag) {
    PreChange();
    m_eSingleIslandFlag = eFlag;
}

OzmBrepVolumePtr OzmBrepShell::GetVolume() const { return m_zVolumeRUH.GetPair(); }

OzmBrepShellPtr OzmBrepShell::GetNextShellInVolume() const { return m_zVolumeRUH.GetNextAsRing(); }

OzmBrepShellPtr OzmBrepShell::GetPrevShellInVolume() const { return m_zVolumeRUH.GetPrevAsRing(); }

void OzmBrepShell::InsertTFace(const OzmBrepTFacePtr& pzPos, const OzmBrepTFacePtr& pzTFace) {
    OzmBrepAccess::kShellTFaces.Insert(this, pzPos, pzTFace);
}

void OzmBrepShell::AddTFace(const OzmBrepTFacePtr& pzTFace) { OzmBrepAccess::kShellTFaces.Add(this, pzTFace); }

void OzmBrepShell::RemoveTFace(const OzmBrepTFacePtr& pzTFace) { OzmBrepAccess::kShellTFaces.Remove(this, pzTFace); }

void OzmBrepShell::RemoveAllTFace() { OzmBrepAccess::kShellTFaces.RemoveAll(this); }

bool OzmBrepShell::IsSetTFace(const OzmBrepTFacePtr& pzTFace) const {
    return OzmBrepAccess::kShellTFaces.IsSet(this, pzTFace);
}

void OzmBrepShell::SetFirstTFaceAsRing(const OzmBrepTFacePtr& pzTFace) {
    OzmBrepAccess::kShellTFaces.SetFirst(this, pzTFace);
}

void OzmBrepShell::OnDeleteElement() try {
    m_zTFacesRUH.DeleteAllElement();
    m_zVolumeRUH.Detach(true);
    DetachFromCompRepBackNet();
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepShell::OnDeleteElement");
}

void OzmBrepShell::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeFlag(ar, m_eOpenCloseFlag);
    brep::SerializeFlag(ar, m_eOuterShellFlag);
    brep::SerializeFlag(ar, m_eSingleIslandFlag);
} catch (...) {
    RethrowLogged("OzmBrepShell::SerializeContents");
}

void OzmBrepShell::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zVolumeRUH);
    ar.Delay(m_zTFacesRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepShell::SerializeRelations");
}

}  // namespace ozn
