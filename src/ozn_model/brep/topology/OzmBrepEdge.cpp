#include "ozn/model/brep/topology/OzmBrepEdge.h"

#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepEdge);

OzmBrepEdge::OzmBrepEdge()
    : m_zTEdgesRUH(this), m_zStartRUH(this), m_zEndRUH(this), m_zCurveRUH(this), m_zBackNetRUH(this) {}

OzmBrepEdge::~OzmBrepEdge() = default;

OzmCompRepScopePtr OzmBrepEdge::FindBelongingCompRepScope() const {
    return brep::ScopeOfShared(m_zBackNetRUH, m_zTEdgesRUH);
}

void OzmBrepEdge::InsertTEdge(const OzmBrepTEdgePtr& pzPos, const OzmBrepTEdgePtr& pzTEdge) {
    OzmBrepAccess::kEdgeTEdges.Insert(this, pzPos, pzTEdge);
}

void OzmBrepEdge::AddTEdge(const OzmBrepTEdgePtr& pzTEdge) { OzmBrepAccess::kEdgeTEdges.Add(this, pzTEdge); }

void OzmBrepEdge::RemoveTEdge(const OzmBrepTEdgePtr& pzTEdge) { OzmBrepAccess::kEdgeTEdges.Remove(this, pzTEdge); }

void OzmBrepEdge::RemoveAllTEdge() { OzmBrepAccess::kEdgeTEdges.RemoveAll(this); }

bool OzmBrepEdge::IsSetTEdge(const OzmBrepTEdgePtr& pzTEdge) const {
    return OzmBrepAccess::kEdgeTEdges.IsSet(this, pzTEdge);
}

void OzmBrepEdge::SetFirstTEdgeAsRing(const OzmBrepTEdgePtr& pzTEdge) {
    OzmBrepAccess::kEdgeTEdges.SetFirst(this, pzTEdge);
}

OzmBrepTVertexPtr OzmBrepEdge::GetStartTVertex() const { return m_zStartRUH.GetPair(); }

OzmBrepTVertexPtr OzmBrepEdge::GetEndTVertex() const { return m_zEndRUH.GetPair(); }

OzmBrepTVertexPtr OzmBrepEdge::PrepareTVertex(OzmEdgeVertexConnection eConnection) try {
    OzmBrepRelations::EdgeTVertex& zSlot = eConnection == OZM_CONNECTION_START ? m_zStartRUH : m_zEndRUH;
    if (zSlot.IsPairSet()) return zSlot.GetPair();
    OzmBrepTVertexPtr pzTVertex = OzaCreateObject<OzmBrepTVertex>(GetObjectFamily());
    zSlot.Set(&pzTVertex->m_zEdgeRUH);
    pzTVertex->PreChange();
    pzTVertex->m_eConnection = eConnection;
    return pzTVertex;
} catch (...) {
    RethrowLogged("OzmBrepEdge::PrepareTVertex");
}

void OzmBrepEdge::RemoveAllTVertex() try {
    m_zStartRUH.Detach(true);
    m_zEndRUH.Detach(true);
} catch (...) {
    RethrowLogged("OzmBrepEdge::RemoveAllTVertex");
}

OzmBrepVertexPtr OzmBrepEdge::GetStartVertex() const {
    return m_zStartRUH.IsPairSet() ? m_zStartRUH.GetRawPair()->GetVertex() : nullptr;
}

bool OzmBrepEdge::IsSetStartVertex() const { return !GetStartVertex().IsNull(); }

void OzmBrepEdge::SetStartVertex(const OzmBrepVertexPtr& pzStartVertex) try {
    OZN_ASSERT(!pzStartVertex.IsNull());
    pzStartVertex->AddTVertex(PrepareTVertex(OZM_CONNECTION_START));
} catch (...) {
    RethrowLogged("OzmBrepEdge::SetStartVertex");
}

void OzmBrepEdge::RemoveStartVertex() try {
    if (m_zStartRUH.IsPairSet()) m_zStartRUH.GetRawPair()->RemoveFromVertex();
} catch (...) {
    RethrowLogged("OzmBrepEdge::RemoveStartVertex");
}

OzmBrepVertexPtr OzmBrepEdge::GetEndVertex() const {
    return m_zEndRUH.IsPairSet() ? m_zEndRUH.GetRawPair()->GetVertex() : nullptr;
}

bool OzmBrepEdge::IsSetEndVertex() const { return !GetEndVertex().IsNull(); }

void OzmBrepEdge::SetEndVertex(const OzmBrepVertexPtr& pzEndVertex) try {
    OZN_ASSERT(!pzEndVertex.IsNull());
    pzEndVertex->AddTVertex(PrepareTVertex(OZM_CONNECTION_END));
} catch (...) {
    RethrowLogged("OzmBrepEdge::SetEndVertex");
}

void OzmBrepEdge::RemoveEndVertex() try {
    if (m_zEndRUH.IsPairSet()) m_zEndRUH.GetRawPair()->RemoveFromVertex();
} catch (...) {
    RethrowLogged("OzmBrepEdge::RemoveEndVertex");
}

OzmBrepVertexPtr OzmBrepEdge::GetVertex(OzmEdgeVertexConnection eConnection) const {
    if (eConnection == OZM_CONNECTION_START) return GetStartVertex();
    if (eConnection == OZM_CONNECTION_END) return GetEndVertex();
    return nullptr;
}

bool OzmBrepEdge::IsSetVertex(OzmEdgeVertexConnection eConnection) const { return !GetVertex(eConnection).IsNull(); }

void OzmBrepEdge::SetVertex(OzmEdgeVertexConnection eConnection, const OzmBrepVertexPtr& pzVertex) try {
    if (eConnection == OZM_CONNECTION_START) SetStartVertex(pzVertex);
    if (eConnection == OZM_CONNECTION_END) SetEndVertex(pzVertex);
} catch (...) {
    RethrowLogged("OzmBrepEdge::SetVertex");
}

void OzmBrepEdge::RemoveVertex(OzmEdgeVertexConnection eConnection) try {
    if (eConnection == OZM_CONNECTION_START) RemoveStartVertex();
    if (eConnection == OZM_CONNECTION_END) RemoveEndVertex();
} catch (...) {
    RethrowLogged("OzmBrepEdge::RemoveVertex");
}

OzmBrepCurvePtr OzmBrepEdge::GetCurve() const { return m_zCurveRUH.GetPair(); }

void OzmBrepEdge::SetCurve(const OzmBrepCurvePtr& pzCurve) try {
    OZN_ASSERT(!pzCurve.IsNull());
    m_zCurveRUH.Set(&pzCurve->m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepEdge::SetCurve");
}

void OzmBrepEdge::RemoveCurve() try { m_zCurveRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepEdge::RemoveCurve");
}

void OzmBrepEdge::OnDeleteElement() try {
    brep::DeletePair(m_zCurveRUH);
    brep::DeletePair(m_zStartRUH);
    brep::DeletePair(m_zEndRUH);
    m_zTEdgesRUH.DeleteAllElement();
    DetachFromCompRepBackNet();
    OzmCompRepChildElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepEdge::OnDeleteElement");
}

void OzmBrepEdge::SerializeRelations(OzmArchive& ar) try {
    OzmCompRepChildElement::SerializeRelations(ar);
    ar.Delay(m_zTEdgesRUH);
    ar.Delay(m_zStartRUH);
    ar.Delay(m_zEndRUH);
    ar.Delay(m_zCurveRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepEdge::SerializeRelations");
}

}  // namespace ozn
