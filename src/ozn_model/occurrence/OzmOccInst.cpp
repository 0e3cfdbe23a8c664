#include "ozn/model/occurrence/OzmOccInst.h"

#include <span>

#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/occurrence/OccurrenceSupport.h"

namespace ozn {
namespace {

bool st_IsCancellation(const OzmPropertyValue* pzValue) {
    return pzValue && pzValue->GetPropertyMajorType() == OZM_PROPTYPE_CANCELLED;
}

}  // namespace

OzmOccInst::OzmOccInst()
    : m_zOwnerScopeRUH(this),
      m_zParentOccurrenceRUH(this),
      m_zChildOccurrenceRUH(this),
      m_zBaseRUH(this),
      m_zDerivedRUH(this) {}

OzmOccInst::~OzmOccInst() = default;

// ---- Place in the tree ----

OzmOccTreeScopePtr OzmOccInst::GetOwnerOccTreeScope() const { return m_zOwnerScopeRUH.GetPair(); }
OzmElementOwnerScopePtr OzmOccInst::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetRawPair(); }
OzmOccurrencePtr OzmOccInst::GetParentOccurrence() const { return m_zParentOccurrenceRUH.GetPair(); }
OzmOccurrencePtr OzmOccInst::GetChildOccurrence() const { return m_zChildOccurrenceRUH.GetPair(); }
OzmOccInstPtr OzmOccInst::GetNextInParentOccurrence() const { return m_zParentOccurrenceRUH.GetNextAsRing(); }
OzmOccInstPtr OzmOccInst::GetPrevInParentOccurrence() const { return m_zParentOccurrenceRUH.GetPrevAsRing(); }

OzmOccTreePtr OzmOccInst::GetOwnerOccTree() const {
    const OzmOccTreeScope* pScope = m_zOwnerScopeRUH.GetRawPair();
    return pScope ? pScope->GetOwnerOccTree() : nullptr;
}

void OzmOccInst::Prune() try {
    // The parent's configuration is the deletion's first change: once it is made, the instance goes whatever cannot
    // be recorded, so that a parent is never left configured with the instance still in it.
    const OzmObjectAccess::ElementDeletionScope zPruning(*this);
    if (const OzmOccurrencePtr pzParent = GetParentOccurrence(); pzParent && !pzParent->IsConfigured()) {
        pzParent->Configure();
        OzmObjectAccess::NoteChangeInElementDeletion(*this);  // also when the parent's record was made before
    }
    DeleteElement();
} catch (...) {
    RethrowLogged("OzmOccInst::Prune");
}

void OzmOccInst::OnDeleteElement() try {
    if (const OzmOccurrencePtr pzChild = GetChildOccurrence()) pzChild->DeleteElement();
    GetDerivedOccInstRuhList()->DeleteAllElement();
    m_zBaseRUH.Detach(true);
    m_zParentOccurrenceRUH.Detach(true);
    m_zOwnerScopeRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmOccInst::OnDeleteElement");
}

// ---- Derivation ----

OzmOccInstPtr OzmOccInst::GetBaseOccInst() const { return m_zBaseRUH.GetPair(); }

OzmOccInstPtr OzmOccInst::GetOriginalOccInst() try {
    return FindAlongBases(this, &OzmOccInst::m_zBaseRUH, [](const OzmOccInst&) { return false; });
} catch (...) {
    RethrowLogged("OzmOccInst::GetOriginalOccInst");
}

OzmOccInstPtr OzmOccInst::GetOriginalConfiguredOccInst() try {
    return FindAlongBases(this, &OzmOccInst::m_zBaseRUH, [](const OzmOccInst& z) { return z.m_bConfigured; });
} catch (...) {
    RethrowLogged("OzmOccInst::GetOriginalConfiguredOccInst");
}

void OzmOccInst::SetBaseInstanceForNoxInternalUse(const OzmOccInstPtr& pNewBaseInst) try {
    OZN_ASSERT(!pNewBaseInst.IsNull());
    const OzmOccInstPtr pzSelf(this);  // The old base may be all that holds us.
    m_zBaseRUH.Detach(true);
    pNewBaseInst->GetDerivedOccInstRuhList()->Insert(nullptr, &m_zBaseRUH);
} catch (...) {
    RethrowLogged("OzmOccInst::SetBaseInstanceForNoxInternalUse");
}

// ---- Configuration ----

void OzmOccInst::SetConfiguredForNoxInternalUse(bool bConfigured) {
    PreChange();
    m_bConfigured = bConfigured;
}

void OzmOccInst::Configure() try {
    if (m_bConfigured) return;
    if (const OzmOccurrencePtr pzParent = GetParentOccurrence()) pzParent->Configure();
    SetConfiguredForNoxInternalUse(true);
} catch (...) {
    RethrowLogged("OzmOccInst::Configure");
}

void OzmOccInst::Unconfigure() try {
    if (const OzmOccurrencePtr pzChild = GetChildOccurrence()) pzChild->Unconfigure();
    ClearValueMap();
    SetConfiguredForNoxInternalUse(false);
} catch (...) {
    RethrowLogged("OzmOccInst::Unconfigure");
}

// ---- Properties ----

void OzmOccInst::CancelProperty(const OzmPropertyKey& zKey) try {
    SetProperty(zKey, OzmPropertyValue::MakeCancelled());
} catch (...) {
    RethrowLogged("OzmOccInst::CancelProperty");
}

void OzmOccInst::CancelProperty(std::int32_t iCode) try {
    SetProperty(iCode, OzmPropertyValue::MakeCancelled());
} catch (...) {
    RethrowLogged("OzmOccInst::CancelProperty");
}

bool OzmOccInst::IsCancelledProperty(const OzmPropertyKey& zKey) const try {
    return IsCancelledProperty(GetMeaningCode(zKey));
} catch (...) {
    RethrowLogged("OzmOccInst::IsCancelledProperty");
}

bool OzmOccInst::IsCancelledProperty(std::int32_t iCode) const { return st_IsCancellation(GetStoredProperty(iCode)); }

std::int32_t OzmOccInst::CopyOccInstPropertiesFrom(const OzmOccInstPtr& pzSource) try {
    const std::int32_t nCopied = CopyValueMapFrom(pzSource ? pzSource->GetPropertyContainer() : nullptr);
    if (nCopied > 0) Configure();
    return nCopied;
} catch (...) {
    RethrowLogged("OzmOccInst::CopyOccInstPropertiesFrom");
}

const OzmPropertyValue* OzmOccInst::OnGetProperty(std::int32_t iCode) const try {
    if (const OzmPropertyValue* pzOwn = GetStoredProperty(iCode)) return st_IsCancellation(pzOwn) ? nullptr : pzOwn;
    return IsOriginal() ? nullptr : m_zBaseRUH.GetRawPair()->OnGetProperty(iCode);
} catch (...) {
    RethrowLogged("OzmOccInst::OnGetProperty");
}

bool OzmOccInst::OnRemoveProperty(std::int32_t iCode) try {
    if (!OnGetProperty(iCode)) return false;
    if (!OzmPropertyContainer::OnRemoveProperty(iCode) || OnGetProperty(iCode)) CancelProperty(iCode);
    return true;
} catch (...) {
    RethrowLogged("OzmOccInst::OnRemoveProperty");
}

bool OzmOccInst::IsCopiablePropertyFrom(const OzmPropertyKey& zKey, const OzmPropertyContainer* pzSourceContainer) const
    try {
    OZN_REQUIRE(pzSourceContainer, "pzSourceContainer != NULL");
    // The stored value, since an instance's lookup hides its cancellations.
    return st_IsCancellation(GetStoredProperty(*pzSourceContainer, GetMeaningCode(zKey))) ||
           OzmPropertyContainer::IsCopiablePropertyFrom(zKey, pzSourceContainer);
} catch (...) {
    RethrowLogged("OzmOccInst::IsCopiablePropertyFrom");
}

void OzmOccInst::OnPropertyModified(std::int32_t /*iCode*/) try { Configure(); } catch (...) {
    RethrowLogged("OzmOccInst::OnPropertyModified");
}

void OzmOccInst::OnCollectAllPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const try {
    OZN_REQUIRE(pzCollectedKeys, "pzCollectedKeys != NULL");
    CollectAllStoredPropertyKey(pzCollectedKeys);
    if (!IsOriginal()) {
        std::set<OzmPropertyKey> zInherited;
        m_zBaseRUH.GetRawPair()->GetOriginalConfiguredOccInst()->OnCollectAllPropertyKey(&zInherited);
        pzCollectedKeys->merge(zInherited);
    }
    for (const OzmPropertyValue& zValue :
         std::span(GetStoredPropertyBeginForNoxInternalUse(), GetStoredPropertyEndForNoxInternalUse())) {
        if (st_IsCancellation(&zValue)) pzCollectedKeys->erase(GetKeyFromMeaningCode(zValue.first()));
    }
} catch (...) {
    RethrowLogged("OzmOccInst::OnCollectAllPropertyKey");
}

bool OzmOccInst::OnIsEmptyPropertyContainer() const try {
    if (GetStoredPropertyNumber() == 0) return IsOriginal() || m_zBaseRUH.GetRawPair()->OnIsEmptyPropertyContainer();
    if (!st_IsCancellation(GetStoredPropertyBeginForNoxInternalUse())) return false;
    std::set<OzmPropertyKey> zKeys;
    OnCollectAllPropertyKey(&zKeys);
    return zKeys.empty();
} catch (...) {
    RethrowLogged("OzmOccInst::OnIsEmptyPropertyContainer");
}

// ---- Archives ----

void OzmOccInst::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << m_bConfigured;
    } else {
        ar >> m_bConfigured;
    }
} catch (...) {
    RethrowLogged("OzmOccInst::SerializeContents");
}

void OzmOccInst::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
    ar.Delay(m_zParentOccurrenceRUH);
    ar.Delay(m_zChildOccurrenceRUH);
    ar.Delay(m_zBaseRUH);
    ar.Delay(m_zDerivedRUH);
} catch (...) {
    RethrowLogged("OzmOccInst::SerializeRelations");
}

// A cycle runs through the object whose links close it, and is caught here before anything else can follow it.
void OzmOccInst::OnPostSerializeRelations(OzmArchive& ar) try {
    OzmElement::OnPostSerializeRelations(ar);
    if (!IsLoadingDocument(ar)) return;
    const bool bOwnBase = m_zDerivedRUH.IsPairSet() && IsOwnBase(this, &OzmOccInst::m_zBaseRUH);
    // The members of the cycle would keep each other alive.
    if (bOwnBase) m_zBaseRUH.Detach(false);
    if (const OzmOccurrencePtr pzChild = GetChildOccurrence()) pzChild->RefuseParentCycle();
    OZN_REQUIRE(!bOwnBase, "an occurrence instance is derived from itself");
} catch (...) {
    RethrowLogged("OzmOccInst::OnPostSerializeRelations");
}

// Every ring among occurrences and instances runs through a link from an instance to its child occurrence or to one
// derived from it, since an occurrence holds nothing but its child instances.
void OzmOccInst::DropLinksOfRefusedLoadForNoxInternalUse() {
    if (m_zChildOccurrenceRUH.IsPairSet()) m_zChildOccurrenceRUH.Detach(false);
    if (m_zBaseRUH.IsPairSet()) m_zBaseRUH.Detach(false);
}

void OzmOccInst::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    if (GetId() < 0 && m_zOwnerScopeRUH.IsPairSet()) SetId(m_zOwnerScopeRUH.GetRawPair()->IncreaseOccInstId());
} catch (...) {
    RethrowLogged("OzmOccInst::OnPostSerialize");
}

}  // namespace ozn
