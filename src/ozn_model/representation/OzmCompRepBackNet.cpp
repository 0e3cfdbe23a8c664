#include "ozn/model/representation/OzmCompRepBackNet.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/object/OzmObjectPlugin.h"

namespace ozn {

template <class X>
static const typename X::BackNetRUH& st_ListedHandle(const OzmCompRepBackNet::Ring<X>& zRing,
                                                     const OzmSmartPtr<X, 1>& pzElement) {
    OZN_REQUIRE(pzElement, "pzPairRUH != NULL");
    OZN_REQUIRE(pzElement->GetBackNetRUH()->GetPairRUH() == &zRing,
                pzElement->IsLinkedCompRepBackNet() ? "pzPairRUH->m_pzPairRUH == this" : "m_pzPairRUH != NULL");
    return *pzElement->GetBackNetRUH();
}

OzmCompRepBackNet::OzmCompRepBackNet(OzmCompRepScope* pScope)
    : m_zVolumeRUH(pScope),
      m_zShellRUH(pScope),
      m_zFaceRUH(pScope),
      m_zTSurfaceRUH(pScope),
      m_zLoopRUH(pScope),
      m_zEdgeRUH(pScope),
      m_zVertexRUH(pScope) {}

OzmCompRepBackNet::~OzmCompRepBackNet() = default;

#define OZM_DEFINE_BACK_NET_KIND(Kind)                                                               \
    OzmBrep##Kind##Ptr OzmCompRepBackNet::GetNext##Kind(const OzmBrep##Kind##Ptr& pzElement) const { \
        return st_ListedHandle(m_z##Kind##RUH, pzElement).GetNextAsRing();                           \
    }                                                                                                \
    OzmBrep##Kind##Ptr OzmCompRepBackNet::GetPrev##Kind(const OzmBrep##Kind##Ptr& pzElement) const { \
        return st_ListedHandle(m_z##Kind##RUH, pzElement).GetPrevAsRing();                           \
    }                                                                                                \
    void OzmCompRepBackNet::OnPostAttachToBackNet(OzmBrep##Kind##Ptr pzElement) {                    \
        pzElement->GetObjectPlugin()->OnPostAttachBrep##Kind##ToCompRepBackNet(pzElement);           \
    }                                                                                                \
    void OzmCompRepBackNet::OnPreDetachFromBackNet(OzmBrep##Kind##Ptr pzElement) {                   \
        pzElement->GetObjectPlugin()->OnPreDetachBrep##Kind##FromCompRepBackNet(pzElement);          \
    }                                                                                                \
    static_assert(true)

OZM_DEFINE_BACK_NET_KIND(Volume);
OZM_DEFINE_BACK_NET_KIND(Shell);
OZM_DEFINE_BACK_NET_KIND(Face);
OZM_DEFINE_BACK_NET_KIND(TSurface);
OZM_DEFINE_BACK_NET_KIND(Loop);
OZM_DEFINE_BACK_NET_KIND(Edge);
OZM_DEFINE_BACK_NET_KIND(Vertex);

void OzmCompRepBackNet::SerializeRelations(OzmArchive& ar) {
    ar.Delay(m_zVolumeRUH);
    ar.Delay(m_zShellRUH);
    ar.Delay(m_zFaceRUH);
    ar.Delay(m_zTSurfaceRUH);
    ar.Delay(m_zLoopRUH);
    ar.Delay(m_zEdgeRUH);
    ar.Delay(m_zVertexRUH);
}

template <class X>
void OzmCompRepBackNet::SerializeList(OzmArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCounted<std::int64_t>([&] {
            std::int64_t nWritten = 0;
            for (const OzmSmartPtr<X, 1>& pzElement : GetRing<X>()) nWritten += ar.TryToWriteXmObject(pzElement);
            return nWritten;
        });
        return;
    }
    for (std::uint64_t nLeft = ar.ReadCount<std::int64_t>(); nLeft > 0; --nLeft) {
        const auto pzElement = ar.ReadValue<OzmSmartPtr<X, 1>>();
        if (!pzElement) continue;  // Of a class that the writer passed over, or that is unknown here.
        pzElement->DetachFromCompRepBackNet();
        InsertElement(nullptr, pzElement);
    }
}

void OzmCompRepBackNet::SerializeAsLists(OzmArchive& ar) {
    SerializeList<OzmBrepVertex>(ar);
    SerializeList<OzmBrepEdge>(ar);
    SerializeList<OzmBrepTSurface>(ar);
    SerializeList<OzmBrepFace>(ar);
    SerializeList<OzmBrepVolume>(ar);
}

void OzmCompRepBackNet::RegisterShellAndLoopToBackNet() try {
    for (const OzmBrepVolumePtr& pzVolume : m_zVolumeRUH) {
        for (const OzmBrepShellPtr& pzShell : pzVolume->GetShellList()) InsertElement(nullptr, pzShell);
    }
    for (const OzmBrepFacePtr& pzFace : m_zFaceRUH) {
        for (const OzmBrepLoopPtr& pzLoop : pzFace->GetLoopList()) InsertElement(nullptr, pzLoop);
    }
} catch (...) {
    RethrowLogged("OzmCompRepScopeSerializer::RegisterShellAndLoopToBackNet");
}

}  // namespace ozn
