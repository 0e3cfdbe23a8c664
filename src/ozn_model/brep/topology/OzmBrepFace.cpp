#include "ozn/model/brep/topology/OzmBrepFace.h"

#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {

OZM_DEFINE_BACK_NET_CLASS(OzmBrepFace);

OzmBrepFace::OzmBrepFace() : m_zTFacesRUH(this), m_zLoopsRUH(this), m_zTSurfaceRUH(this), m_zBackNetRUH(this) {}

OzmBrepFace::~OzmBrepFace() { FreeMesh(*this, "OzmBrepFace::~OzmBrepFace"); }

OzmCompRepScopePtr OzmBrepFace::FindBelongingCompRepScope() const {
    return brep::ScopeOfShared(m_zBackNetRUH, m_zTFacesRUH);
}

void OzmBrepFace::InsertTFace(const OzmBrepTFacePtr& pzPos, const OzmBrepTFacePtr& pzTFace) {
    OzmBrepAccess::kFaceTFaces.Insert(this, pzPos, pzTFace);
}

void OzmBrepFace::AddTFace(const OzmBrepTFacePtr& pzTFace) { OzmBrepAccess::kFaceTFaces.Add(this, pzTFace); }

void OzmBrepFace::RemoveTFace(const OzmBrepTFacePtr& pzTFace) { OzmBrepAccess::kFaceTFaces.Remove(this, pzTFace); }

void OzmBrepFace::RemoveAllTFace() { OzmBrepAccess::kFaceTFaces.RemoveAll(this); }

bool OzmBrepFace::IsSetTFace(const OzmBrepTFacePtr& pzTFace) const {
    return OzmBrepAccess::kFaceTFaces.IsSet(this, pzTFace);
}

void OzmBrepFace::SetFirstTFaceAsRing(const OzmBrepTFacePtr& pzTFace) {
    OzmBrepAccess::kFaceTFaces.SetFirst(this, pzTFace);
}

void OzmBrepFace::InsertLoop(const OzmBrepLoopPtr& pzPos, const OzmBrepLoopPtr& pzLoop) {
    OzmBrepAccess::kFaceLoops.Insert(this, pzPos, pzLoop);
}

void OzmBrepFace::RemoveLoop(const OzmBrepLoopPtr& pzLoop) { OzmBrepAccess::kFaceLoops.Remove(this, pzLoop); }

void OzmBrepFace::RemoveAllLoop() { OzmBrepAccess::kFaceLoops.RemoveAll(this); }

bool OzmBrepFace::IsSetLoop(const OzmBrepLoopPtr& pzLoop) const {
    return OzmBrepAccess::kFaceLoops.IsSet(this, pzLoop);
}

void OzmBrepFace::SetFirstLoopAsRing(const OzmBrepLoopPtr& pzLoop) { OzmBrepAccess::kFaceLoops.SetFirst(this, pzLoop); }

OzmBrepLoopPtr OzmBrepFace::GetOuterLoop() const try {
    for (OzmBrepLoopPtr pzLoop : m_zLoopsRUH) {
        if (pzLoop->IsOuter()) return pzLoop;
    }
    return nullptr;
} catch (...) {
    RethrowLogged("OzmBrepFace::GetOuterLoop");
}

bool OzmBrepFace::IsSetOuterLoop() const { return !GetOuterLoop().IsNull(); }

bool OzmBrepFace::SetOuterLoop(const OzmBrepLoopPtr& pzOuterLoop) try {
    OZN_ASSERT(!pzOuterLoop.IsNull());
    OZN_ASSERT(pzOuterLoop->IsOuter());
    RemoveOuterLoop();
    // A second loop of the outer type that the face lists already keeps its place; the type, not the place, makes it
    // the outer loop.
    InsertLoop(m_zLoopsRUH.front(), pzOuterLoop);
    return true;
} catch (...) {
    RethrowLogged("OzmBrepFace::SetOuterLoop");
}

bool OzmBrepFace::RemoveOuterLoop() try {
    const OzmBrepLoopPtr pzLoop = GetOuterLoop();
    if (pzLoop) RemoveLoop(pzLoop);
    return !pzLoop.IsNull();
} catch (...) {
    RethrowLogged("OzmBrepFace::RemoveOuterLoop");
}

void OzmBrepFace::AddInnerLoop(const OzmBrepLoopPtr& pzLoop) try {
    OZN_ASSERT(!pzLoop.IsNull());
    OZN_ASSERT(pzLoop->IsInner());
    InsertLoop(nullptr, pzLoop);
} catch (...) {
    RethrowLogged("OzmBrepFace::AddInnerLoop");
}

void OzmBrepFace::RemoveInnerLoop(const OzmBrepLoopPtr& pzLoop) try {
    OZN_ASSERT(!pzLoop.IsNull());
    OZN_ASSERT(pzLoop->IsInner());
    RemoveLoop(pzLoop);
} catch (...) {
    RethrowLogged("OzmBrepFace::RemoveInnerLoop");
}

OzmBrepTSurfacePtr OzmBrepFace::GetTSurface() const { return m_zTSurfaceRUH.GetPair(); }

OzmBrepFacePtr OzmBrepFace::GetNextFaceInTSurface() const { return m_zTSurfaceRUH.GetNextAsRing(); }

OzmBrepFacePtr OzmBrepFace::GetPrevFaceInTSurface() const { return m_zTSurfaceRUH.GetPrevAsRing(); }

void OzmBrepFace::RemoveFromTSurface() try { m_zTSurfaceRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmBrepFace::RemoveFromTSurface");
}

void OzmBrepFace::OnDeleteElement() try {
    m_zLoopsRUH.DeleteAllElement();
    m_zTFacesRUH.DeleteAllElement();
    DetachFromCompRepBackNet();
    OzmCompRepChildElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmBrepFace::OnDeleteElement");
}

void OzmBrepFace::SerializeRelations(OzmArchive& ar) try {
    OzmCompRepChildElement::SerializeRelations(ar);
    ar.Delay(m_zTFacesRUH);
    ar.Delay(m_zLoopsRUH);
    ar.Delay(m_zTSurfaceRUH);
    brep::DelayBackNetHandle(ar, *this);
} catch (...) {
    RethrowLogged("OzmBrepFace::SerializeRelations");
}

}  // namespace ozn
