#include "ozn/model/brep/topology/OzmBrepLoop.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepLoop);

OzmBrepLoop::OzmBrepLoop() : m_zFaceRUH(this), m_zTEdgesRUH(this), m_zBackNetRUH(this) {}

OzmBrepLoop::~OzmBrepLoop() = default;

OzmCompRepScopePtr OzmBrepLoop::FindBelongingCompRepScope() const {
    return brep::ScopeOfPart(m_zBackNetRUH, m_zFaceRUH);
}

void OzmBrepLoop::SetLoopType(OzmLoopType eType) {
    PreChange();
    m_eLoopType = eType;
}

OzmBrepFacePtr OzmBrepLoop::GetFace() const { return m_zFaceRUH.GetPair(); }

OzmBrepLoopPtr OzmBrepLoop::GetNextLoopInFace() const { return m_zFaceRUH.GetNextAsRing(); }

OzmBrepLoopPtr OzmBrepLoop::GetPrevLoopInFace() const { return m_zFaceRUH.GetPrevAsRing(); }

void OzmBrepLoop::InsertTEdge(const OzmBrepTEdgePtr& pzPos, const OzmBrepTEdgePtr& pzTEdge) {
    OzmBrepAccess::kLoopTEdges.Insert(this, pzPos, pzTEdge);
}

void OzmBrepLoop::AddTEdge(const OzmBrepTEdgePtr& pzTEdge) { OzmBrepAccess::kLoopTEdges.Add(this, pzTEdge); }

void OzmBrepLoop::RemoveTEdge(const OzmBrepTEdgePtr& pzTEdge) { OzmBrepAccess::kLoopTEdges.Remove(this, pzTEdge); }

void OzmBrepLoop::RemoveAllTEdge() { OzmBrepAccess::kLoopTEdges.RemoveAll(this); }

bool OzmBrepLoop::IsSetTEdge(const OzmBrepTEdgePtr& pzTEdge) const {
    return OzmBrepAccess::kLoopTEdges.IsSet(this, pzTEdge);
}

void OzmBrepLoop::SetFirstTEdgeAsRing(const OzmBrepTEdgePtr& pzTEdge) {
    OzmBrepAccess::kLoopTEdges.SetFirst(this, pzTEdge);
}

OzmBrepLoop::TEdgeIterator OzmBrepLoop::InsertTEdge(const OzmBrepTEdgePtr& pzTEdge, TEdgeIterator zPosition) try {
    OZN_ASSERT(!pzTEdge.IsNull());
    auto* pPairRUH = OzmBrepAccess::kLoopTEdges.HandleOf(pzTEdge);
    m_zTEdgesRUH.Insert(zPosition.GetCurrentRUH(), pPairRUH);
    return TEdgeIterator(pPairRUH);
} catch (...) {
    RethrowLogged("OzmBrepLoop::InsertTEdge");
}

OzmBrepLoop::TEdgeIterator OzmBrepLoop::RemoveTEdge(TEdgeIterator zPosition) try {
    auto* pPairRUH = zPosition.GetCurrentRUH();
    OZN_REQUIRE(pPairRUH && pPairRUH->GetRawObject(), "pPairRUH != NULL");  // The end stands on no item.
    ++zPosition;
    pPairRUH->Detach(true);
    return zPosition;
} catch (...) {
    RethrowLogged("OzmBrepLoop::RemoveTEdge");
}

void OzmBrepLoop::OnDeleteElement() try {
    m_zTEdgesRUH.DeleteAllElement();
    m_zFaceRUH.Detach(true);
    DetachFromCompRepBackNet();
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepLoop::OnDeleteElement");
}

void OzmBrepLoop::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    brep::SerializeFlag(ar, m_eLoopType);
} catch (...) {
    RethrowLogged("OzmBrepLoop::SerializeContents");
}

void OzmBrepLoop::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zFaceRUH);
    ar.Delay(m_zTEdgesRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepLoop::SerializeRelations");
}

}  // namespace ozn
