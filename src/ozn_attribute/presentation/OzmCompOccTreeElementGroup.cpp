#include "ozn/attribute/presentation/OzmCompOccTreeElementGroup.h"

#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

constexpr char kTypeKey[] = "$hwt-comp-elem-group";
constexpr char kSourceKey[] = "$hwt-source-occ";
constexpr char kTargetKey[] = "$hwt-target-occ";

void st_SetOccurrence(OzmAttribute& zGroup, const char* pcKey, const std::vector<OzmOccurrencePtr>& zOccurrences) try {
    const std::int32_t iCode = zGroup.PrepareGruhMeaningCode(pcKey);
    zGroup.RemoveAllMasterGruhPairByMeaningCode(iCode);
    const OzmElementOwnerPtr pzOwner = zGroup.GetElementOwner();
    for (const OzmOccurrencePtr& pzOccurrence : zOccurrences) {
        if (!pzOccurrence) continue;
        OzmElementPtr pzTarget = pzOccurrence;
        if (pzOccurrence->GetElementOwner() != pzOwner) {
            OZN_ASSERT(!pzOwner.IsNull());
            pzTarget = pzOwner->CreateElementReference(nullptr, pzOccurrence->PrepareElementAlias());
        }
        zGroup.AddGruhPair(pzTarget, iCode, false, false);
    }
} catch (...) {
    RethrowLogged("st_SetOccurrence");
}

}  // namespace

OzmCompOccTreeElementGroup::OzmCompOccTreeElementGroup(const OzmAttributePtr& pzAttribute)
    : OzmAttributeFacade(pzAttribute, HWD_COMP_OCCTREE_ELEM_GROUP, "HWD_COMP_OCCTREE_ELEM_GROUP") {}

OzmAttributePtr OzmCompOccTreeElementGroup::Create(const OzmElementOwnerPtr& pzOwner,
                                                   OzmCompOccTreeElementGroupType eType,
                                                   const std::vector<OzmOccurrencePtr>& zSources,
                                                   const std::vector<OzmOccurrencePtr>& zTargets) try {
    OZN_ASSERT(!pzOwner.IsNull());
    OZN_REQUIRE(eType == OZM_ELEMENT_GROUP_TYPE_1 || eType == OZM_ELEMENT_GROUP_TYPE_2, "false");
    OzmCompOccTreeElementGroup zGroup(CreateAttributeOfType(*pzOwner, HWD_COMP_OCCTREE_ELEM_GROUP));
    zGroup.SetType(eType);
    zGroup.SetSourceOccurrences(zSources);
    zGroup.SetTargetOccurrences(zTargets);
    return zGroup;
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::Create");
}

OzmAttributePtr OzmCompOccTreeElementGroup::CreateOccurrencePair(const OzmElementOwnerPtr& pzOwner,
                                                                 const OzmOccurrencePtr& pzOccSource,
                                                                 const OzmOccurrencePtr& pzOccTarget) try {
    OZN_ASSERT(!pzOwner.IsNull());
    OZN_ASSERT(!pzOccSource.IsNull());
    OZN_ASSERT(!pzOccTarget.IsNull());
    return Create(pzOwner, OZM_ELEMENT_GROUP_TYPE_1, {pzOccSource}, {pzOccTarget});
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::CreateOccurrencePair");
}

OzmCompOccTreeElementGroupType OzmCompOccTreeElementGroup::GetType() const try {
    std::int32_t iType = 0;
    const bool bFound = GetAttribute().GetIntegerProperty(kTypeKey, &iType);
    OZN_ASSERT(bFound);
    return OzmCompOccTreeElementGroupType{iType};
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::GetType");
}

void OzmCompOccTreeElementGroup::SetType(OzmCompOccTreeElementGroupType eType) try {
    GetAttribute().SetIntegerProperty(kTypeKey, eType);
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::SetType");
}

void OzmCompOccTreeElementGroup::SetSourceOccurrences(const std::vector<OzmOccurrencePtr>& zOccurrences) {
    st_SetOccurrence(GetAttribute(), kSourceKey, zOccurrences);
}

void OzmCompOccTreeElementGroup::SetTargetOccurrences(const std::vector<OzmOccurrencePtr>& zOccurrences) {
    st_SetOccurrence(GetAttribute(), kTargetKey, zOccurrences);
}

void OzmCompOccTreeElementGroup::SetSourceOccurrence(const OzmOccurrencePtr& pzOccurrence) try {
    SetSourceOccurrences({pzOccurrence});
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::SetSourceOccurrence");
}

void OzmCompOccTreeElementGroup::SetTargetOccurrence(const OzmOccurrencePtr& pzOccurrence) try {
    SetTargetOccurrences({pzOccurrence});
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::SetTargetOccurrence");
}

OzmOccurrencePtr OzmCompOccTreeElementGroup::GetSourceOccurrence() const try {
    return GetOccurrence(kSourceKey);
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::GetSourceOccurrence");
}

OzmOccurrencePtr OzmCompOccTreeElementGroup::GetTargetOccurrence() const try {
    return GetOccurrence(kTargetKey);
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::GetTargetOccurrence");
}

OzmOccurrencePtr OzmCompOccTreeElementGroup::GetOccurrence(const char* pcKey) const try {
    const OzmAttribute& zGroup = GetAttribute();
    for (OzmElementPtr pzSlave : zGroup.GetGruhMasterList(zGroup.PrepareGruhMeaningCode(pcKey))) {
        if (const auto pzReference = pzSlave.DynamicCast<OzmImportedElementBase>()) {
            pzSlave = pzReference->GetReferredElement();
        }
        if (OzmOccurrencePtr pzOccurrence = pzSlave.DynamicCast<OzmOccurrence>()) return pzOccurrence;
    }
    return nullptr;
} catch (...) {
    RethrowLogged("OzmCompOccTreeElementGroup::GetOccurrence");
}

}  // namespace ozn
