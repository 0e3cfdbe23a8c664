#include "ozn/assembly/OzmAsmInst.h"

#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"
#include "ozn/support/Vector.h"
#include "ozn_assembly/GraphSupport.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

constexpr Pairing kOccInstPairing{&OzmModelSession::GetConnectOccinstAsminstMeaningCode, "nOccInst < 2",
                                  "nAsmInst < 2"};
constexpr char kMatrixKey[] = "$Xform";

/// Runs `set` on both elements in turn, so that both change or neither: when the second cannot change, the first
/// takes its former value under the key back. A null element is left out.
template <class Set>
void st_SetOnBoth(OzmElement* pFirst, OzmElement* pSecond, const char* acKey, Set set) {
    if (!pFirst || !pSecond) return set(pFirst ? *pFirst : *pSecond);
    // What the first stores itself, not what it would show from elsewhere.
    OzmPropertyContainer& zFirst = *pFirst->GetPropertyContainer();
    const OzmPropertyKey zKey(acKey);
    const std::int32_t iCode = zFirst.PreparePropertyMeaningCode(zKey);
    const OzmPropertyValue* pStored =
        std::find_if(zFirst.GetStoredPropertyBeginForNoxInternalUse(), zFirst.GetStoredPropertyEndForNoxInternalUse(),
                     [iCode](const OzmPropertyValue& zValue) { return zValue.first() == iCode; });
    const bool bHadValue = pStored != zFirst.GetStoredPropertyEndForNoxInternalUse();
    OzmPropertyValue zFormer = bHadValue ? *pStored : OzmPropertyValue();
    // Both are told of before either changes, so that a listener can refuse the change only as a whole.
    if (IsHeardByCallersListener(*pFirst)) {
        pFirst->PreChange();
        pSecond->PreChange();
    }
    const OzmEditUnderWay zUnderWay(*pFirst), zSecondUnderWay(*pSecond);
    set(*pFirst);
    try {
        set(*pSecond);
    } catch (...) {
        bHadValue ? zFirst.SetProperty(iCode, std::move(zFormer)) : static_cast<void>(zFirst.RemoveProperty(iCode));
        throw;
    }
}

}  // namespace

OzmAsmInst::OzmAsmInst() : m_zBodyRUH(this), m_zParentAssemblyRUH(this), m_zChildAssemblyRUH(this) {}

OzmAsmInst::~OzmAsmInst() = default;

bool OzmAsmInst::IsDeletedObject() const { return false; }
_tag_TQ_ELMTYP OzmAsmInst::GetRyl2ElementType() { return TQ_ELMTYP_ASSEMBLY_INSTANCE; }
bool OzmAsmInst::OnIsLinkToAttrUseDirectly() const { return true; }

// ---- Links ----

OzmBodyPtr OzmAsmInst::GetBody() const { return m_zBodyRUH.GetPair(); }
OzmAssemblyPtr OzmAsmInst::GetParentAssembly() const { return m_zParentAssemblyRUH.GetPair(); }
OzmAssemblyPtr OzmAsmInst::GetChildAssembly() const { return m_zChildAssemblyRUH.GetPair(); }

OzmAsmInstPtr OzmAsmInst::GetNextAsmInstInBody() const { return m_zBodyRUH.GetNextAsRing(); }
OzmAsmInstPtr OzmAsmInst::GetPrevAsmInstInBody() const { return m_zBodyRUH.GetPrevAsRing(); }
OzmAsmInstPtr OzmAsmInst::GetNextChildAsmInstInParentAssembly() const { return m_zParentAssemblyRUH.GetNextAsRing(); }
OzmAsmInstPtr OzmAsmInst::GetPrevChildAsmInstInParentAssembly() const { return m_zParentAssemblyRUH.GetPrevAsRing(); }
OzmAsmInstPtr OzmAsmInst::GetNextParentAsmInstInChildAssembly() const { return m_zChildAssemblyRUH.GetNextAsRing(); }
OzmAsmInstPtr OzmAsmInst::GetPrevParentAsmInstInChildAssembly() const { return m_zChildAssemblyRUH.GetPrevAsRing(); }

// ---- The occurrence instance ----

void OzmAsmInst::SetPairOccInst(OzmOccInstPtr pzOccInst) try {
    OzmChangeUnderWay zChange(*this);
    kOccInstPairing.RemoveAll(*this);
    kOccInstPairing.Replace(pzOccInst, *this);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPostAttachOccInstToAsmInst(pzOccInst, this); }, "OzmAsmInst::SetPairOccInst");
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmAsmInst::SetPairOccInst");
}

OzmOccInstPtr OzmAsmInst::GetPairOccInst() const try {
    return kOccInstPairing.FindMaster(*this).DynamicCast<OzmOccInst>();
} catch (...) {
    RethrowLogged("OzmAsmInst::GetPairOccInst");
}

OzmAsmInstPtr OzaGetOzmAsmInstRelatedToOccInst(const OzmOccInstPtr& pzOccInst) try {
    return pzOccInst ? kOccInstPairing.FindSlave(*pzOccInst).DynamicCast<OzmAsmInst>() : nullptr;
} catch (...) {
    RethrowLogged("OzaGetOzmAsmInstRelatedToOccInst");
}

OzmElementOwnerScopePtr OzmAsmInst::GetElementOwnerScope() const try {
    const OzmOccInstPtr pzOccInst = GetPairOccInst();
    return pzOccInst ? pzOccInst->GetElementOwnerScope() : nullptr;
} catch (...) {
    RethrowLogged("OzmAsmInst::GetElementOwnerScope");
}

// ---- Name and matrix ----

void OzmAsmInst::SetAsmInstName(const std::string& strName) try {
    const OzmOccInstPtr pzOccInst = GetPairOccInst();
    st_SetOnBoth(this, pzOccInst ? pzOccInst->GetOriginalConfiguredOccInst().Get() : nullptr, "$Name",
                 [&](OzmElement& zElement) { SetElementName(zElement, strName); });
} catch (...) {
    RethrowLogged("OzmAsmInst::SetAsmInstName");
}

bool OzmAsmInst::GetAsmInstName(std::string* pstrName) const try {
    const OzmOccInstPtr pzOccInst = GetPairOccInst();
    return pzOccInst ? GetElementName(*pzOccInst, pstrName) : GetElementName(*this, pstrName);
} catch (...) {
    RethrowLogged("OzmAsmInst::GetAsmInstName");
}

void OzmAsmInst::SetAsmInstMatrix(const double aadMatrix[4][4]) try {
    OZN_REQUIRE(aadMatrix, "aadMatrix != NULL");
    const auto* adMatrix = reinterpret_cast<const double*>(aadMatrix);
    const OzmOccInstPtr pzOccInst = GetPairOccInst();
    st_SetOnBoth(pzOccInst ? pzOccInst->GetOriginalConfiguredOccInst().Get() : nullptr, this, kMatrixKey,
                 [&](OzmElement& zElement) { zElement.SetTransformationProperty(kMatrixKey, adMatrix); });
} catch (...) {
    RethrowLogged("OzmAsmInst::SetAsmInstMatrix");
}

bool OzmAsmInst::GetAsmInstMatrix(double aadMatrix[4][4]) const try {
    OZN_REQUIRE(aadMatrix, "aadMatrix != NULL");
    auto* adMatrix = reinterpret_cast<double*>(aadMatrix);
    const OzmOccInstPtr pzOccInst = GetPairOccInst();
    const OzmElement* pHolder = this;
    if (pzOccInst) pHolder = pzOccInst.Get();
    if (pHolder->GetTransformationProperty(kMatrixKey, adMatrix)) return true;
    zqMtxUnt(4, adMatrix);
    return false;
} catch (...) {
    RethrowLogged("OzmAsmInst::GetAsmInstMatrix");
}

// ---- Deletion and archives ----

void OzmAsmInst::OnDeleteElement() try {
    // First, while the pairing still leads to the occurrence instance that has to go.
    if (OzmAssembly* pParent = m_zParentAssemblyRUH.GetRawPair()) pParent->RemoveChildAsmInst(this);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmAsmInst::OnDeleteElement");
}

void OzmAsmInst::OnFinalize() try {
    OzmElement::OnFinalize();
    if (OzmAssembly* pChild = m_zChildAssemblyRUH.GetRawPair()) pChild->RemoveParentAsmInst(this);
    if (OzmAssembly* pParent = m_zParentAssemblyRUH.GetRawPair()) pParent->RemoveChildAsmInst(this);
    if (OzmBody* pBody = m_zBodyRUH.GetRawPair()) pBody->RemoveAsmInst(this);
} catch (...) {
    RethrowLogged("OzmAsmInst::OnFinalize");
}

void OzmAsmInst::DropLinksOfRefusedLoadForNoxInternalUse() {
    if (m_zChildAssemblyRUH.IsPairSet()) m_zChildAssemblyRUH.Detach(false);
}

void OzmAsmInst::CutGraphLinksOfRefusedLoadForNoxInternalUse() {
    if (m_zBodyRUH.IsPairSet()) m_zBodyRUH.Detach(false);
    if (m_zParentAssemblyRUH.IsPairSet()) m_zParentAssemblyRUH.Detach(false);
    DropLinksOfRefusedLoadForNoxInternalUse();
}

void OzmAsmInst::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    if (ar.IsLoading() && !ar.IsUndoing()) kOccInstPairing.RequireOnePartnerEach(*this);
    if (ar.IsLoading() && !ar.IsUndoing()) NoteGraphNodeRead(ar, *this);
} catch (...) {
    RethrowLogged("OzmAsmInst::OnPostSerialize");
}

void OzmAsmInst::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zBodyRUH);
    ar.Delay(m_zParentAssemblyRUH);
    ar.Delay(m_zChildAssemblyRUH);
} catch (...) {
    RethrowLogged("OzmAsmInst::SerializeRelations");
}

namespace {

/// Writes a link that the list at the other end left out: a reference to that list, then the list's own form with the
/// instances that the document holds by now, this one among them. A reader puts those that the list has already at
/// its end, in turn, so that the list keeps its order.
template <class Link>
void st_WriteLinkLeftOut(OzmArchive& ar, Link& zLink) {
    const auto* pzList = zLink.GetPairRUH();
    if (!pzList || !ar.TakeLinkLeftOut(&zLink) || !ar.TryToWriteVoidPtr(pzList)) return;
    ar.WriteCounted<std::uint64_t>([&] {
        std::uint64_t nWritten = 0;
        for (auto it = pzList->begin(); it != pzList->end(); ++it) nWritten += ar.TryToWriteVoidPtr(it.GetCurrentRUH());
        return nWritten;
    });
}

}  // namespace

// Only for the links that the child assembly's parent list and the body's list left out, in that order. Any other
// instance of the library's class writes nothing here. An instance of a caller's class may go on with data of its own
// in this block, so its records end with a null tag; a record's first tag names a list that the document has given
// already, and never reads 0.
void OzmAsmInst::SerializeSmartPtrs(OzmArchive& ar) try {
    OzmElement::SerializeSmartPtrs(ar);
    if (ar.IsUndoing()) return;
    if (ar.IsStoring()) {
        st_WriteLinkLeftOut(ar, m_zChildAssemblyRUH);
        st_WriteLinkLeftOut(ar, m_zBodyRUH);
        if (GetOzmRuntimeClass()->GetLibName() != OzaGetLibName()) ar.WriteVoidPtr(nullptr);
        return;
    }
    while (ar.IsRelationBlockLeft() && !ar.ReadNullReference()) {
        bool bBody = false;
        void* pList = ar.ReadTypedPtr(typeid(OzmAssembly::ParentAsmInstRUH), typeid(OzmBody::AsmInstRUH), &bBody);
        if (!pList) {
            // The list's holder is of a class that this reader lacks: its items are passed over.
            std::size_t nItems = 0;
            for (ar.ReadSerializeSize_t(nItems); nItems != 0; --nItems) ar.ReadVoidPtr();
            continue;
        }
        bBody ? static_cast<OzmBody::AsmInstRUH*>(pList)->Serialize(ar)
              : static_cast<OzmAssembly::ParentAsmInstRUH*>(pList)->Serialize(ar);
    }
} catch (...) {
    RethrowLogged("OzmAsmInst::SerializeSmartPtrs");
}

}  // namespace ozn
