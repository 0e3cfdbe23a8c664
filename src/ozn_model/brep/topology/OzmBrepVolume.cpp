#include "ozn/model/brep/topology/OzmBrepVolume.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepVolume);

OzmBrepVolume::OzmBrepVolume() : m_zShellsRUH(this), m_zBackNetRUH(this) {}

OzmBrepVolume::~OzmBrepVolume() = default;

OzmCompRepScopePtr OzmBrepVolume::FindBelongingCompRepScope() const { return GetOwnerCompRepScope(); }

void OzmBrepVolume::SetSolidFlag(OzmTernaryFlag eFlag) {
    PreChange();
    m_eSolidFlag = eFlag;
}

void OzmBrepVolume::InsertShell(const OzmBrepShellPtr& pzPos, const OzmBrepShellPtr& pzShell) {
    OzmBrepAccess::kVolumeShells.Insert(this, pzPos, pzShell);
}

void OzmBrepVolume::AddShell(const OzmBrepShellPtr& pzShell) { OzmBrepAccess::kVolumeShells.Add(this, pzShell); }

void OzmBrepVolume::RemoveShell(const OzmBrepShellPtr& pzShell) { OzmBrepAccess::kVolumeShells.Remove(this, pzShell); }

void OzmBrepVolume::RemoveAllShell() { OzmBrepAccess::kVolumeShells.RemoveAll(this); }

bool OzmBrepVolume::IsSetShell(const OzmBrepShellPtr& pzShell) const {
    return OzmBrepAccess::kVolumeShells.IsSet(this, pzShell);
}

void OzmBrepVolume::SetFirstShellAsRing(const OzmBrepShellPtr& pzShell) {
    OzmBrepAccess::kVolumeShells.SetFirst(this, pzShell);
}

void OzmBrepVolume::OnDeleteElement() try {
    m_zShellsRUH.DeleteAllElement();
    DetachFromCompRepBackNet();
    OzmCompRepChildElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepVolume::OnDeleteElement");
}

void OzmBrepVolume::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeFlag(ar, m_eSolidFlag);
} catch (...) {
    RethrowLogged("OzmBrepVolume::SerializeContents");
}

void OzmBrepVolume::SerializeRelations(OzmArchive& ar) try {
    OzmCompRepChildElement::SerializeRelations(ar);
    ar.Delay(m_zShellsRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepVolume::SerializeRelations");
}

}  // namespace ozn
