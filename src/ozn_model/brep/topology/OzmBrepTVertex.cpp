#include "ozn/model/brep/topology/OzmBrepTVertex.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BREP_CLASS(OzmBrepTVertex);

OzmBrepTVertex::OzmBrepTVertex() : m_zEdgeRUH(this), m_zVertexRUH(this) {}

OzmBrepTVertex::~OzmBrepTVertex() = default;

OzmCompRepScopePtr OzmBrepTVertex::FindBelongingCompRepScope() const { return brep::ScopeOfPair(m_zEdgeRUH); }

OzmBrepEdgePtr OzmBrepTVertex::GetEdge() const { return m_zEdgeRUH.GetPair(); }

OzmBrepVertexPtr OzmBrepTVertex::GetVertex() const { return m_zVertexRUH.GetPair(); }

OzmBrepTVertexPtr OzmBrepTVertex::GetNextTVertexInVertex() const { return m_zVertexRUH.GetNextAsRing(); }

OzmBrepTVertexPtr OzmBrepTVertex::GetPrevTVertexInVertex() const { return m_zVertexRUH.GetPrevAsRing(); }

void OzmBrepTVertex::RemoveFromVertex() try { m_zVertexRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepTVertex::RemoveFromVertex");
}

void OzmBrepTVertex::OnDeleteElement() try {
    m_zEdgeRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepTVertex::OnDeleteElement");
}

void OzmBrepTVertex::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeFlag(ar, m_eConnection);
} catch (...) {
    RethrowLogged("OzmBrepTVertex::SerializeContents");
}

void OzmBrepTVertex::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zEdgeRUH);
    ar.Delay(m_zVertexRUH);
} catch (...) {
    RethrowLogged("OzmBrepTVertex::SerializeRelations");
}

}  // namespace ozn
