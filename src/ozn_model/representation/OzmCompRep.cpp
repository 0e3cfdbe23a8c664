#include "ozn/model/representation/OzmCompRep.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/representation/OzmCompRepScopeSerializer.h"
#include "ozn/model/representation/OzmCompRepUnloadedData.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn_model/component/OwnerScopeLink.h"
#include "ozn_model/component/OzmAssemblyAccess.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

constexpr char kBrepTypeName[] = "brep";
constexpr char kPolygonTypeName[] = "PolygonRep";

OzmCompRep::BodyOperation::~BodyOperation() = default;

OzmCompRep::OzmCompRep() : m_zOwnerScopeRUH(this), m_zEqualityRUH(this), m_zUsersRUH(this), m_zChildScopeRUH(this) {}

OzmCompRep::~OzmCompRep() = default;

void OzmCompRep::SetCompRepType(CompRepType eType) {
    PreChange();
    m_eType = eType;
}

std::string OzmCompRep::GetCompRepTypeName() const {
    return m_eType == BREP_TYPE ? kBrepTypeName : m_eType == POLYGON_TYPE ? kPolygonTypeName : "";
}

void OzmCompRep::SetCompRepTypeName(const std::string& strName) try {
    SetCompRepType(strName == kBrepTypeName ? BREP_TYPE : strName == kPolygonTypeName ? POLYGON_TYPE : UNKNOWN_TYPE);
} catch (...) {
    RethrowLogged("OzmCompRep::SetCompRepTypeName");
}

OzmComponentScopePtr OzmCompRep::GetOwnerComponentScope() const { return m_zOwnerScopeRUH.GetPair(); }

OzmElementOwnerScopePtr OzmCompRep::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetRawPair(); }

OzmComponentPtr OzmCompRep::GetOwnerComponent() const {
    const OzmComponentScope* pzScope = m_zOwnerScopeRUH.GetRawPair();
    return pzScope ? pzScope->GetOwnerComponent() : nullptr;
}

void OzmCompRep::DetachFromOwnerComponent() try {
    // Recorded first, so that once the alias has gone the detach itself cannot run out of memory.
    PreChange();
    if (OzmObject* pOwnerScope = m_zOwnerScopeRUH.GetRawPair()) pOwnerScope->PreChange();
    const OzmEditUnderWay zUnderWay(*this);
    ClearRelationsInElementOwner();
    m_zOwnerScopeRUH.Detach(false);
} catch (...) {
    RethrowLogged("OzmCompRep::DetachFromOwnerComponent");
}

OzmOccurrencePtr OzmCompRep::GetFirstUsingOccurrence() const { return m_zUsersRUH.front(); }

OzmCompRepScopePtr OzmCompRep::GetCompRepScope() try {
    return PrepareChildScope(m_zChildScopeRUH, &OzmCompRepScope::m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmCompRep::GetCompRepScope");
}

OzmElementOwnerScopePtr OzmCompRep::OnGetChildScope() try { return GetCompRepScope(); } catch (...) {
    RethrowLogged("OzmCompRep::OnGetChildScope");
}

OzmCompRepScope::ChildElementRUH::Readable OzmCompRep::GetChildElementList() {
    return GetCompRepScope()->GetChildElementList();
}

void OzmCompRep::AddChildElement(const OzmCompRepChildElementPtr& pzChild) {
    OzmAssemblyAccess::EditContents(*this, "OzmCompRepScope::AddChildElement",
                                    [&](OzmCompRepScope& zScope) { zScope.AddChildElement(pzChild); });
}

void OzmAssemblyAccess::DropCompRepScopeIfEmpty(OzmCompRep& zRep, const char* pszWhere) noexcept {
    const OzmCompRepScope* pzScope = zRep.m_zChildScopeRUH.GetRawPair();
    // What the failed edit left in it is the caller's to see, not to lose with the scope.
    if (!pzScope || !pzScope->GetChildElementList().empty() || !pzScope->GetAttributeList().empty() ||
        !pzScope->GetElementAliasList().empty() || !pzScope->GetImportedElementBaseList().empty() ||
        !pzScope->GetExtraElementList().empty() || !pzScope->GetAttachedFileMap().IsEmpty()) {
        return;
    }
    try {
        // Should the failure have cost the history meanwhile, a record made now would need memory.
        const OzmUnrecordedScope zUnrecorded(zRep);
        zRep.m_zChildScopeRUH.Set(nullptr);
    } catch (...) {
        OzuErrorLog::ErrorPush(pszWhere, 0, "a scope left by a failed edit");
    }
}

OzmCompRepBackNet* OzmCompRep::GetBackNet() { return GetCompRepScope()->GetBackNet(); }

std::int32_t OzmCompRep::IncreaseBrepId() { return GetCompRepScope()->IncreaseBrepId(); }

OzmPolygonVolumePtr OzmCompRep::CreateUnloadedPolygonVolumeForNoxInternalUse(std::int32_t iId) {
    return OzmAssemblyAccess::EditContents(
        *this, "OzmCompRepScope::CreateUnloadedVolume",
        [&](OzmCompRepScope& zScope) { return zScope.CreateUnloadedPolygonVolumeForNoxInternalUse(iId); });
}

OzmAttachedFileMap& OzmCompRep::ModifyAttachedFileMap() {
    return OzmAssemblyAccess::EditContents(
        *this, "OzmCompRepScope::ModifyAttachedFileMap",
        [](OzmCompRepScope& zScope) -> OzmAttachedFileMap& { return zScope.ModifyAttachedFileMap(); });
}

const OzmAttachedFileMap& OzmCompRep::GetAttachedFileMap() const try {
    OZN_ASSERT(m_zChildScopeRUH.IsPairSet());
    return m_zChildScopeRUH.GetRawPair()->GetAttachedFileMap();
} catch (...) {
    RethrowLogged("OzmCompRep::GetAttachedFileMap");
}

OzmAttributePtr OzmCompRep::CreateAttribute() try {
    OzmAttributePtr pzAttribute = OzmAssemblyAccess::EditContents(
        *this, "OzmCompRep::CreateAttribute", [this](OzmCompRepScope&) { return OzmElementOwner::CreateAttribute(); });
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) pzOperation->OnPostCreateAttribute(m_pBody, pzAttribute);
    return pzAttribute;
} catch (...) {
    RethrowLogged("OzmCompRep::CreateAttribute");
}

void OzmCompRep::TransformCompRep(double dZeroTol, const double adTransform[16]) try {
    OZN_ASSERT(dZeroTol > 0);
    OZN_REQUIRE(adTransform, "adTransform != NULL");
    // Loading, moving and unloading again replace scopes and geometry that the caller never asked to delete.
    const OzmOwnDeletions zOwnDeletions(*this);
    if (!IsLoaded() && !GetActiveBodyOperation()) return TransformUnloaded(dZeroTol, adTransform);
    std::unique_ptr<OzmCompRepUnloadedDataFactory> pzFactory;
    if (!IsLoaded()) pzFactory = CreateFactoryLike(LoadContents());

    TransformProperties(dZeroTol, adTransform);
    GetCompRepScope()->TransformCompRepScope(dZeroTol, adTransform);
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) {
        pzOperation->OnTransformBody(m_pBody, dZeroTol, adTransform);
    }

    if (pzFactory) UnloadToTemporaryFile(pzFactory.get());
} catch (...) {
    RethrowLogged("OzmCompRep::TransformCompRep");
}

void OzmCompRep::ClearScope() try {
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) pzOperation->OnPreClearScope(m_pBody);
    if (const OzmElementOwnerScopePtr pzScope = m_zChildScopeRUH.GetPair()) {
        // A deletion of the contents, like an element's: once it has changed something it goes to its end.
        const OzmObjectAccess::ElementDeletionScope zInProgress(*this);
        pzScope->DeleteElement();
    }
} catch (...) {
    RethrowLogged("OzmCompRep::ClearScope");
}

void OzmCompRep::SetBodyForNoxInternalUse(void* pBody, BodyOperation* pzBodyOperation) {
    m_pBody = pBody;
    m_pzBodyOperation = pzBodyOperation;
}

OzmCompRepEqualityPtr OzmCompRep::GetCompRepEquality() const { return m_zEqualityRUH.GetPair(); }

void OzmCompRep::AddEqualCompRep(const OzmCompRepPtr& pzSubRep) try {
    OZN_ASSERT(!pzSubRep.IsNull());
    OZN_ASSERT(GetOwnerComponent() == pzSubRep->GetOwnerComponent());
    OzmCompRepEqualityPtr pzThisEquality = GetCompRepEquality();
    const OzmCompRepEqualityPtr pzOtherEquality = pzSubRep->GetCompRepEquality();

    if (!pzThisEquality) {
        pzThisEquality = pzOtherEquality ? pzOtherEquality : OzaCreateObject<OzmCompRepEquality>(GetObjectFamily());
        pzThisEquality->AddCompRepForOznInternalUse(&m_zEqualityRUH);
    }
    if (pzOtherEquality) {
        OZN_ASSERT(pzThisEquality == pzOtherEquality);
    } else {
        pzThisEquality->AddCompRepForOznInternalUse(&pzSubRep->m_zEqualityRUH);
    }
} catch (...) {
    RethrowLogged("OzmCompRep::AddEqualCompRep");
}

std::int32_t OzmCompRep::GetAllEqualCompRep(std::vector<OzmCompRepPtr>* pzReps) const try {
    if (pzReps) pzReps->clear();
    const OzmCompRepEquality* pzEquality = m_zEqualityRUH.GetRawPair();
    if (!pzEquality) return 0;
    if (pzReps) {
        *pzReps = pzEquality->GetCompRepList().Snapshot();
        std::erase(*pzReps, this);
    }
    return static_cast<std::int32_t>(pzEquality->GetCompRepList().size() - 1);
} catch (...) {
    RethrowLogged("OzmCompRep::GetAllEqualCompRep");
}

void OzmCompRep::CleanAllEqualCompRep() try {
    std::vector<OzmCompRepPtr> zReps;
    GetAllEqualCompRep(&zReps);
    for (const OzmCompRepPtr& pzRep : zReps) {
        pzRep->m_zEqualityRUH.Detach(true);
        if (!pzRep->m_zUsersRUH.IsPairSet()) pzRep->DeleteElement();
    }
} catch (...) {
    RethrowLogged("OzmCompRep::CleanAllEqualCompRep");
}

void OzmCompRep::OnDeleteElement() try {
    RecordWaitingReferences();
    ClearScope();
    if (m_pBody) {
        if (m_pzBodyOperation) m_pzBodyOperation->OnReleaseBody(m_pBody);
        SetBodyForNoxInternalUse(nullptr, nullptr);
    }
    m_zOwnerScopeRUH.Detach(true);
    m_zEqualityRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmCompRep::OnDeleteElement");
}

void OzmCompRep::OnHandOverTo(OzmObject& zSuccessor) {
    OzmElementOwner::OnHandOverTo(zSuccessor);
    static_cast<OzmCompRep&>(zSuccessor).SetBodyForNoxInternalUse(m_pBody, m_pzBodyOperation);
}

void OzmCompRep::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_eType);
    } else {
        m_eType = static_cast<CompRepType>(ar.ReadValue<std::int32_t>());
    }
    if (ar.IsUndoing()) {
        SerializeForUndo(ar, m_pzUnloadedData);
        SerializeForUndo(ar, m_pzKeptData);
    }
} catch (...) {
    RethrowLogged("OzmCompRep::SerializeContents");
}

void OzmCompRep::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwner::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
    ar.Delay(m_zEqualityRUH);
    ar.Delay(m_zUsersRUH);
    ar.Delay(m_zChildScopeRUH);
} catch (...) {
    RethrowLogged("OzmCompRep::SerializeRelations");
}

void OzmCompRep::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    OzmComponentScope* pzOwnerScope = m_zOwnerScopeRUH.GetRawPair();
    if (GetId() < 0 && pzOwnerScope) SetId(pzOwnerScope->IncreaseCompRepId());
} catch (...) {
    RethrowLogged("OzmCompRep::OnPostSerialize");
}

void OzmCompRep::SerializeScopeForOznInternalUse(OzmCompRepScopeSerializer& zSerializer, OzmArchive& ar) try {
    const OzmCompRepScopePtr pzScope = zSerializer.SerializeImpl(ar, this, GetCompRepScope());
    if (ar.IsLoading()) m_zChildScopeRUH.Set(&pzScope->m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmCompRep::SerializeScopeForOznInternalUse");
}

}  // namespace ozn
