#include "ozn/assembly/OzmBody.h"

#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"
#include "ozn_assembly/GraphSupport.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

constexpr Pairing kCompRepPairing{&OzmModelSession::GetConnectComprepBodyMeaningCode, "nCompRep < 2", "nBody < 2"};
constexpr Pairing kOccTreePairing{&OzmModelSession::GetConnectOcctreeBodyMeaningCode, "nOccTree < 2", "nBody < 2"};

OzmComponentPtr st_RequireComponent(const OzmBody& zBody) {
    const OzmCompRepPtr pzCompRep = zBody.GetPairCompRep();
    OZN_ASSERT(!pzCompRep.IsNull());
    OzmComponentPtr pzComponent = pzCompRep->GetOwnerComponent();
    OZN_ASSERT(!pzComponent.IsNull());
    return pzComponent;
}

OzmOccTreePtr st_RequireOccTree(const OzmOccurrence& zOccurrence) {
    OzmOccTreePtr pzOccTree = zOccurrence.GetOwnerOccTree();
    OZN_ASSERT(!pzOccTree.IsNull());
    return pzOccTree;
}

}  // namespace

OzmBody::OzmBody() : m_zAsmInstsRUH(this) {}

OzmBody::~OzmBody() = default;

bool OzmBody::IsDeletedObject() const { return false; }
_tag_TQ_ELMTYP OzmBody::GetRyl2ElementType() { return TQ_ELMTYP_BODY; }

// ---- Instances ----

bool OzmBody::IsSetAsmInst(const OzmAsmInstPtr& pzAsmInst) const try {
    OZN_ASSERT(!pzAsmInst.IsNull());
    return pzAsmInst->m_zBodyRUH.GetRawPair() == this;
} catch (...) {
    RethrowLogged("OzmBody::IsSetAsmInst");
}

void OzmBody::AddAsmInst(const OzmAsmInstPtr& pzAsmInst) try {
    OZN_ASSERT(!pzAsmInst.IsNull());
    GetAsmInstRUHList().Insert(nullptr, &pzAsmInst->m_zBodyRUH);
    // A plug-in that fails once the link is made hears of it when the placement is whole.
    OzmChangeUnderWay zChange(*this);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPostAttachBodyToAsmInst(this, pzAsmInst.Get()); }, "OzmBody::AddAsmInst");
    if (!GetObjectPlugin()->OnIsMaintainingRyl3AssemblyStructure()) return zChange.Finish();
    try {
        OzmAssembly::CreateOccurrenceInstance(pzAsmInst);
    } catch (...) {
        // A placement whose occurrence instance cannot be made is not made at all.
        const OzmBodyPtr pzSelf(this);
        pzAsmInst->m_zBodyRUH.Detach(true);
        throw;
    }
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmBody::AddAsmInst");
}

void OzmBody::RemoveAsmInst(const OzmAsmInstPtr& pzAsmInst) try {
    if (!IsSetAsmInst(pzAsmInst)) return;
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPreDetachBodyFromAsmInst(this, pzAsmInst.Get()); }, "OzmBody::RemoveAsmInst");
    // As in the assembly's removal of a placement: once begun, it goes to its end.
    const OzmObjectAccess::ElementDeletionScope zRemoval(*this);
    if (GetObjectPlugin()->OnIsMaintainingRyl3AssemblyStructure()) OzmAssembly::DeleteOccurrenceInstance(pzAsmInst);
    pzAsmInst->m_zBodyRUH.Detach(true);
} catch (...) {
    RethrowLogged("OzmBody::RemoveAsmInst");
}

void OzmBody::RemoveAllAsmInst() try {
    const OzmBodyPtr pzSelf(this);  // The links may be all that holds us.
    // From the front rather than from a copy of the list, which would need memory while the body is finalised.
    while (const auto* pFirst = m_zAsmInstsRUH.GetFirstRUH()) RemoveAsmInst(pFirst->GetRawObject());
} catch (...) {
    RethrowLogged("OzmBody::RemoveAllAsmInst");
}

// ---- The representation ----

void OzmBody::SetPairCompRep(OzmCompRepPtr pzCompRep) try {
    OzmChangeUnderWay zChange(*this);
    kCompRepPairing.Replace(pzCompRep, *this);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPostAttachCompRepToBody(pzCompRep, this); }, "OzmBody::SetPairCompRep");
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmBody::SetPairCompRep");
}

OzmCompRepPtr OzmBody::GetPairCompRep() const try {
    return kCompRepPairing.FindMaster(*this).DynamicCast<OzmCompRep>();
} catch (...) {
    RethrowLogged("OzmBody::GetPairCompRep");
}

OzmBodyPtr OzaGetOzmBodyRelatedToCompRep(const OzmCompRepPtr& pzCompRep) try {
    return pzCompRep ? kCompRepPairing.FindSlave(*pzCompRep).DynamicCast<OzmBody>() : nullptr;
} catch (...) {
    RethrowLogged("OzaGetOzmBodyRelatedToCompRep");
}

OzmElementOwnerScopePtr OzmBody::GetElementOwnerScope() const try {
    const OzmCompRepPtr pzCompRep = GetPairCompRep();
    return pzCompRep ? pzCompRep->GetElementOwnerScope() : nullptr;
} catch (...) {
    RethrowLogged("OzmBody::GetElementOwnerScope");
}

void OzmBody::SetBodyName(const std::string& strName) try {
    SetElementName(*st_RequireComponent(*this), strName);
} catch (...) {
    RethrowLogged("OzmBody::SetBodyName");
}

bool OzmBody::GetBodyName(std::string* pstrName) const try {
    return GetElementName(*st_RequireComponent(*this), pstrName);
} catch (...) {
    RethrowLogged("OzmBody::GetBodyName");
}

// A damaged document may pair a body twice, which its getters would refuse later.
void OzmBody::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    if (!ar.IsLoading() || ar.IsUndoing()) return;
    kCompRepPairing.RequireOnePartnerEach(*this);
    kOccTreePairing.RequireOnePartnerEach(*this);
} catch (...) {
    RethrowLogged("OzmBody::OnPostSerialize");
}

// ---- The occurrence tree ----

void OzmBody::SetPairOccurrence(OzmOccurrencePtr pzOccurrence) try {
    kOccTreePairing.Replace(pzOccurrence ? st_RequireOccTree(*pzOccurrence) : nullptr, *this);
} catch (...) {
    RethrowLogged("OzmBody::SetPairOccurrence");
}

OzmOccurrencePtr OzmBody::GetPairOccurrence() const try {
    const OzmOccTreePtr pzOccTree = kOccTreePairing.FindMaster(*this).DynamicCast<OzmOccTree>();
    return pzOccTree ? pzOccTree->GetRootOccurrence() : nullptr;
} catch (...) {
    RethrowLogged("OzmBody::GetPairOccurrence");
}

OzmBodyPtr OzaGetOzmBodyRelatedToOccurrence(const OzmOccurrencePtr& pzOccurrence) try {
    if (!pzOccurrence) return nullptr;
    return kOccTreePairing.FindSlave(*st_RequireOccTree(*pzOccurrence)).DynamicCast<OzmBody>();
} catch (...) {
    RethrowLogged("OzaGetOzmBodyRelatedToOccurrence");
}

// ---- Deletion, undo and archives ----

void OzmBody::OnDeleteElement() try {
    OzmElement::OnDeleteElement();
    RemoveAllAsmInst();
} catch (...) {
    RethrowLogged("OzmBody::OnDeleteElement");
}

void OzmBody::OnFinalize() try {
    OzmElement::OnFinalize();
    RemoveAllAsmInst();
} catch (...) {
    RethrowLogged("OzmBody::OnFinalize");
}

void OzmBody::OnHandOverTo(OzmObject& zSuccessor) { static_cast<OzmBody&>(zSuccessor).m_pRyl2Body = m_pRyl2Body; }

void OzmBody::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zAsmInstsRUH);
    // The list does not hold its instances, so an instance that a later top object brings in has no index yet and
    // the list leaves it out; the instance then carries the link itself.
    if (ar.IsStoring() && !ar.IsUndoing() && !ar.IsSerializeContentsPhase()) {
        for (const OzmAsmInstPtr& pzAsmInst : m_zAsmInstsRUH) {
            if (ar.GetVoidIndex(&pzAsmInst->m_zBodyRUH) == 0) ar.NoteLinkLeftOut(&pzAsmInst->m_zBodyRUH);
        }
    }
} catch (...) {
    RethrowLogged("OzmBody::SerializeRelations");
}

}  // namespace ozn
