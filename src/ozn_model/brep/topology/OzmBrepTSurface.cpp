#include "ozn/model/brep/topology/OzmBrepTSurface.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepTSurface);

OzmBrepTSurface::OzmBrepTSurface() : m_zFacesRUH(this), m_zSurfaceRUH(this), m_zBackNetRUH(this), m_zTEdgesRUH(this) {}

OzmBrepTSurface::~OzmBrepTSurface() { FreeMesh(*this, "OzmBrepTSurface::~OzmBrepTSurface"); }

OzmCompRepScopePtr OzmBrepTSurface::FindBelongingCompRepScope() const {
    return brep::ScopeOfShared(m_zBackNetRUH, m_zFacesRUH);
}

void OzmBrepTSurface::InsertFace(const OzmBrepFacePtr& pzPos, const OzmBrepFacePtr& pzFace) {
    OzmBrepAccess::kTSurfaceFaces.Insert(this, pzPos, pzFace);
}

void OzmBrepTSurface::AddFace(const OzmBrepFacePtr& pzFace) { OzmBrepAccess::kTSurfaceFaces.Add(this, pzFace); }

void OzmBrepTSurface::RemoveFace(const OzmBrepFacePtr& pzFace) { OzmBrepAccess::kTSurfaceFaces.Remove(this, pzFace); }

void OzmBrepTSurface::RemoveAllFace() { OzmBrepAccess::kTSurfaceFaces.RemoveAll(this); }

bool OzmBrepTSurface::IsSetFace(const OzmBrepFacePtr& pzFace) const {
    return OzmBrepAccess::kTSurfaceFaces.IsSet(this, pzFace);
}

void OzmBrepTSurface::SetFirstFaceAsRing(const OzmBrepFacePtr& pzFace) {
    OzmBrepAccess::kTSurfaceFaces.SetFirst(this, pzFace);
}

OzmBrepSurfacePtr OzmBrepTSurface::GetSurface() const { return m_zSurfaceRUH.GetPair(); }

void OzmBrepTSurface::SetSurface(const OzmBrepSurfacePtr& pzSurface) try {
    OZN_ASSERT(!pzSurface.IsNull());
    m_zSurfaceRUH.Set(&pzSurface->m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepTSurface::SetSurface");
}

void OzmBrepTSurface::RemoveSurface() try { m_zSurfaceRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepTSurface::RemoveSurface");
}

void OzmBrepTSurface::AddTEdgeForNoxInternalUse(const OzmBrepTEdgePtr& pzTEdge) {
    OzmBrepAccess::kTSurfaceTEdges.Add(this, pzTEdge);
}

void OzmBrepTSurface::RemoveTEdgeForNoxInternalUse(const OzmBrepTEdgePtr& pzTEdge) {
    OzmBrepAccess::kTSurfaceTEdges.Remove(this, pzTEdge);
}

void OzmBrepTSurface::RemoveAllTEdgeForNoxInternalUse() { OzmBrepAccess::kTSurfaceTEdges.RemoveAll(this); }

bool OzmBrepTSurface::IsSetTEdgeForNoxInternalUse(const OzmBrepTEdgePtr& pzTEdge) const {
    return OzmBrepAccess::kTSurfaceTEdges.IsSet(this, pzTEdge);
}

void OzmBrepTSurface::OnDeleteElement() try {
    brep::DeletePair(m_zSurfaceRUH);
    RemoveAllTEdgeForNoxInternalUse();
    m_zFacesRUH.RemoveAll(true);
    DetachFromCompRepBackNet();
    OzmCompRepChildElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepTSurface::OnDeleteElement");
}

void OzmBrepTSurface::SerializeRelations(OzmArchive& ar) try {
    OzmCompRepChildElement::SerializeRelations(ar);
    ar.Delay(m_zFacesRUH);
    ar.Delay(m_zSurfaceRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepTSurface::SerializeRelations");
}

}  // namespace ozn
