#include "ozn/model/brep/topology/OzmBrepVertex.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepVertex);

OzmBrepVertex::OzmBrepVertex() : m_zTVerticesRUH(this), m_zPointRUH(this), m_zBackNetRUH(this) {}

OzmBrepVertex::~OzmBrepVertex() = default;

OzmCompRepScopePtr OzmBrepVertex::FindBelongingCompRepScope() const {
    return brep::ScopeOfShared(m_zBackNetRUH, m_zTVerticesRUH);
}

bool OzmBrepVertex::IsSetEdge(const OzmBrepEdgePtr& pzEdge) const try {
    OZN_ASSERT(!pzEdge.IsNull());
    return pzEdge->GetStartVertex() == this || pzEdge->GetEndVertex() == this;
} catch (...) {
    RethrowLogged("OzmBrepVertex::IsSetEdge");
}

void OzmBrepVertex::InsertTVertex(const OzmBrepTVertexPtr& pzPos, const OzmBrepTVertexPtr& pzTVertex) {
    OzmBrepAccess::kVertexTVertices.Insert(this, pzPos, pzTVertex);
}

void OzmBrepVertex::AddTVertex(const OzmBrepTVertexPtr& pzTVertex) {
    OzmBrepAccess::kVertexTVertices.Add(this, pzTVertex);
}

void OzmBrepVertex::RemoveTVertex(const OzmBrepTVertexPtr& pzTVertex) {
    OzmBrepAccess::kVertexTVertices.Remove(this, pzTVertex);
}

bool OzmBrepVertex::IsSetTVertex(const OzmBrepTVertexPtr& pzTVertex) const {
    return OzmBrepAccess::kVertexTVertices.IsSet(this, pzTVertex);
}

void OzmBrepVertex::SetFirstTVertexAsRing(const OzmBrepTVertexPtr& pzTVertex) {
    OzmBrepAccess::kVertexTVertices.SetFirst(this, pzTVertex);
}

OzmBrepPointPtr OzmBrepVertex::GetPoint() const { return m_zPointRUH.GetPair(); }

void OzmBrepVertex::SetPoint(const OzmBrepPointPtr& pzPoint) try {
    OZN_ASSERT(!pzPoint.IsNull());
    m_zPointRUH.Set(&pzPoint->m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmBrepVertex::SetPoint");
}

void OzmBrepVertex::RemovePoint() try { m_zPointRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepVertex::RemovePoint");
}

void OzmBrepVertex::OnDeleteElement() try {
    brep::DeletePair(m_zPointRUH);
    m_zTVerticesRUH.RemoveAll(true);
    DetachFromCompRepBackNet();
    OzmCompRepChildElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepVertex::OnDeleteElement");
}

void OzmBrepVertex::SerializeRelations(OzmArchive& ar) try {
    OzmCompRepChildElement::SerializeRelations(ar);
    ar.Delay(m_zTVerticesRUH);
    ar.Delay(m_zPointRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepVertex::SerializeRelations");
}

}  // namespace ozn
