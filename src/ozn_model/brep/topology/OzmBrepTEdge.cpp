#include "ozn/model/brep/topology/OzmBrepTEdge.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

/// The schemas from 41 to 49 have the status, and those from 60 on.
static bool st_HasUvStatus(const OzmArchive& ar) {
    const std::uint32_t nSchema = ar.GetObjectSchema(OzmBrepTEdge::_GetOzmClass()) & 0x7FFFFFFF;
    return ar.IsUndoing() || nSchema >= 60 || (nSchema >= 41 && nSchema <= 49);
}

OZM_DEFINE_BREP_CLASS(OzmBrepTEdge);

OzmBrepTEdge::OzmBrepTEdge() : m_zLoopRUH(this), m_zEdgeRUH(this), m_zUVGeomRUH(this), m_zTSurfaceRUH(this) {}

OzmBrepTEdge::~OzmBrepTEdge() = default;

OzmCompRepScopePtr OzmBrepTEdge::FindBelongingCompRepScope() const { return brep::ScopeOfUse(m_zLoopRUH, m_zEdgeRUH); }

void OzmBrepTEdge::SetDirection(OzmDirection eDirection) {
    PreChange();
    m_eDirection = eDirection;
}

void OzmBrepTEdge::SetBoundaryFlag(OzmBoundaryStatus eStatus) {
    PreChange();
    m_eBoundaryFlag = eStatus;
}

void OzmBrepTEdge::SetUVGeometryStatus(OzmUvStatus eStatus) {
    PreChange();
    m_eUvStatus = eStatus;
}

OzmBrepLoopPtr OzmBrepTEdge::GetLoop() const { return m_zLoopRUH.GetPair(); }

OzmBrepTEdgePtr OzmBrepTEdge::GetNextTEdgeInLoop() const { return m_zLoopRUH.GetNextAsRing(); }

OzmBrepTEdgePtr OzmBrepTEdge::GetPrevTEdgeInLoop() const { return m_zLoopRUH.GetPrevAsRing(); }

OzmBrepEdgePtr OzmBrepTEdge::GetEdge() const { return m_zEdgeRUH.GetPair(); }

OzmBrepTEdgePtr OzmBrepTEdge::GetNextTEdgeInEdge() const { return m_zEdgeRUH.GetNextAsRing(); }

OzmBrepTEdgePtr OzmBrepTEdge::GetPrevTEdgeInEdge() const { return m_zEdgeRUH.GetPrevAsRing(); }

void OzmBrepTEdge::RemoveFromEdge() try { m_zEdgeRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepTEdge::RemoveFromEdge");
}

OzmBrepUVGeomPtr OzmBrepTEdge::GetUVGeom() const { return m_zUVGeomRUH.GetPair(); }

void OzmBrepTEdge::SetUVGeom(const OzmBrepUVGeomPtr& pzUVGeom) try {
    OZN_ASSERT(!pzUVGeom.IsNull());
    m_zUVGeomRUH.Set(&pzUVGeom->m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepTEdge::SetUVGeom");
}

void OzmBrepTEdge::RemoveUVGeom() try { m_zUVGeomRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepTEdge::RemoveUVGeom");
}

OzmBrepTSurfacePtr OzmBrepTEdge::GetTSurfaceForNoxInternalUse() const { return m_zTSurfaceRUH.GetPair(); }

void OzmBrepTEdge::OnDeleteElement() try {
    brep::DeletePair(m_zUVGeomRUH);
    m_zLoopRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepTEdge::OnDeleteElement");
}

void OzmBrepTEdge::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeFlag(ar, m_eDirection);
    brep::SerializeFlag(ar, m_eBoundaryFlag);
    if (st_HasUvStatus(ar)) brep::SerializeFlag(ar, m_eUvStatus);
} catch (...) {
    RethrowLogged("OzmBrepTEdge::SerializeContents");
}

void OzmBrepTEdge::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zLoopRUH);
    ar.Delay(m_zEdgeRUH);
    ar.Delay(m_zUVGeomRUH);
} catch (...) {
    RethrowLogged("OzmBrepTEdge::SerializeRelations");
}

}  // namespace ozn
