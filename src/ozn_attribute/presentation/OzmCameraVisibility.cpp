// The visibilities that a camera gives to PMI and to other elements, by default and singly.
#include <array>

#include "ozn/attribute/functions/OzaAttributeProperty.h"
#include "ozn/attribute/presentation/OzmCamera.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn_attribute/presentation/Pmi.h"

namespace ozn {
namespace {

using Visibility = TQ_VISIBILITY_MODIFICATION;

constexpr std::array kVisibilities{TQ_VISIBILITY_AS_IS, TQ_VISIBILITY_VISIBLE, TQ_VISIBILITY_INVISIBLE};
constexpr std::array kWords{"AsIs", "Visible", "Invisible"};

constexpr char kDefaultPmiKey[] = "$DefaultPmiVisibility";
constexpr char kDefaultElementKey[] = "$DefaultElementVisibility";
constexpr char kPmiKey[] = "$PmiVisibility";
constexpr char kElementKey[] = "$ElementVisibility";

const char* st_GetVisibilityValue(Visibility eVisibility) try {
    OZN_REQUIRE(static_cast<std::size_t>(eVisibility) < kWords.size(), "Invalid eVisibility");
    return kWords[eVisibility];
} catch (...) {
    RethrowLogged("st_GetVisibilityValue");
}

void st_SetCameraDefaultElementVisibility(const OzmAttributePtr& pzCamera, Visibility eVisibility,
                                          const char* acKey) try {
    OZN_ASSERT(!pzCamera.IsNull());
    pzCamera->SetTextProperty(acKey, st_GetVisibilityValue(eVisibility));
} catch (...) {
    RethrowLogged("st_SetCameraDefaultElementVisibility");
}

void st_GetCameraDefaultElementVisibility(const OzmAttributePtr& pzCamera, const char* acKey,
                                          Visibility* peVisibility) try {
    OZN_ASSERT(!pzCamera.IsNull());
    OZN_REQUIRE(peVisibility, "peVisibility != NULL");
    std::string strWord = kWords[TQ_VISIBILITY_AS_IS];
    pzCamera->GetTextProperty(acKey, &strWord);
    for (const Visibility eVisibility : kVisibilities) {
        if (strWord == kWords[eVisibility]) *peVisibility = eVisibility;
    }
} catch (...) {
    RethrowLogged("st_GetCameraDefaultElementVisibility");
}

OzmPropertyKey st_GetRelationKey(const char* acKey, Visibility eVisibility) {
    return OzmPropertyKey(acKey).GetChild(st_GetVisibilityValue(eVisibility));
}

std::array<std::int32_t, kVisibilities.size()> st_PrepareRelationCodes(const OzmAttribute& zCamera, const char* acKey) {
    std::array<std::int32_t, kVisibilities.size()> aiCodes{};
    for (const Visibility eVisibility : kVisibilities) {
        aiCodes[eVisibility] = zCamera.PrepareGruhMeaningCode(st_GetRelationKey(acKey, eVisibility).GetString());
    }
    return aiCodes;
}

/// What the camera may be related to for an element: the references to one of another owner, then the element itself.
std::vector<OzmElementPtr> st_GetStandIns(const OzmAttribute& zCamera, const OzmElementPtr& pzElem) {
    std::vector<OzmElementPtr> zStandIns;
    const OzmElementOwnerPtr pzOwner = pzElem->GetElementOwner();
    const OzmElementAliasPtr pzAlias = pzElem->GetElementAlias();
    if (pzAlias && pzOwner && pzOwner != zCamera.GetElementOwner()) {
        for (const OzmImportedElementBasePtr& pzReference : pzAlias->GetElementReferenceList()) {
            zStandIns.emplace_back(pzReference);
        }
    }
    zStandIns.push_back(pzElem);
    return zStandIns;
}

void st_SetCameraElementVisibility(const OzmAttributePtr& pzCamera, const OzmElementPtr& pzElem, Visibility eVisibility,
                                   const char* acKey) try {
    OZN_ASSERT(!pzCamera.IsNull());
    pzCamera->AddElementProperty(st_GetRelationKey(acKey, eVisibility), pzElem);
} catch (...) {
    RethrowLogged("st_SetCameraElementVisibility");
}

Visibility st_GetCameraElementVisibility(const OzmAttributePtr& pzCamera, const OzmElementPtr& pzElem,
                                         const char* acKey, bool* pbFound) try {
    OZN_ASSERT(!pzCamera.IsNull());
    OZN_REQUIRE(pbFound, "pbFound != NULL");
    *pbFound = false;
    const auto aiCodes = st_PrepareRelationCodes(*pzCamera, acKey);
    for (const OzmElementPtr& pzStandIn : st_GetStandIns(*pzCamera, pzElem)) {
        for (const Visibility eVisibility : kVisibilities) {
            *pbFound = pzCamera->IsConnectedAttributeTo(pzStandIn, aiCodes[eVisibility]);
            if (*pbFound) return eVisibility;
        }
    }
    return TQ_VISIBILITY_AS_IS;
} catch (...) {
    RethrowLogged("st_GetCameraElementVisibility");
}

void st_RemoveCameraElementVisibility(const OzmAttributePtr& pzCamera, const OzmElementPtr& pzElem,
                                      const char* acKey) try {
    OZN_ASSERT(!pzCamera.IsNull());
    const auto aiCodes = st_PrepareRelationCodes(*pzCamera, acKey);
    for (const OzmElementPtr& pzStandIn : st_GetStandIns(*pzCamera, pzElem)) {
        for (const std::int32_t iCode : aiCodes) pzCamera->RemoveGruhPair(pzStandIn, iCode);
    }
} catch (...) {
    RethrowLogged("st_RemoveCameraElementVisibility");
}

void st_GetCameraVisibilitySpecifiedElement(const OzmAttributePtr& pzCamera, Visibility eVisibility, const char* acKey,
                                            std::int32_t* pnElement, OzmElement*** pppzElement) try {
    OZN_ASSERT(!pzCamera.IsNull());
    OZN_REQUIRE(pnElement, "pnElement != NULL");
    OzaGetAttributeElementProperty(pzCamera.Get(), st_GetRelationKey(acKey, eVisibility), pnElement, pppzElement);
} catch (...) {
    RethrowLogged("st_GetCameraVisibilitySpecifiedElement");
}

void st_RequirePmi(const OzmElementPtr& pzPmi) {
    OZN_ASSERT(!pzPmi.IsNull());
    OZN_REQUIRE(IsAllowedAsPmi(pzPmi, true), "st_IsAllowedAsPmi( pzPmi, true)");
}

void st_RequireElement(const OzmElementPtr& pzElement) {
    OZN_ASSERT(!pzElement.IsNull());
    OZN_REQUIRE(!IsAllowedAsPmi(pzElement, false), "!st_IsAllowedAsPmi( pzElement, false )");
}

}  // namespace

// ---- PMI ----

void OzmCamera::SetDefaultPmiVisibility(Visibility eVisibility) try {
    st_SetCameraDefaultElementVisibility(m_pzAttribute, eVisibility, kDefaultPmiKey);
} catch (...) {
    RethrowLogged("OzmCamera::SetDefaultPmiVisibility");
}

void OzmCamera::GetDefaultPmiVisibility(Visibility* peVisibility) const try {
    st_GetCameraDefaultElementVisibility(m_pzAttribute, kDefaultPmiKey, peVisibility);
} catch (...) {
    RethrowLogged("OzmCamera::GetDefaultPmiVisibility");
}

void OzmCamera::SetPmiVisibility(OzmElementPtr pzPmi, Visibility eVisibility) try {
    st_RequirePmi(pzPmi);
    st_SetCameraElementVisibility(m_pzAttribute, pzPmi, eVisibility, kPmiKey);
} catch (...) {
    RethrowLogged("OzmCamera::SetPmiVisibility");
}

Visibility OzmCamera::GetPmiVisibility(OzmElementPtr pzPmi, bool* pbFound) const try {
    st_RequirePmi(pzPmi);
    return st_GetCameraElementVisibility(m_pzAttribute, pzPmi, kPmiKey, pbFound);
} catch (...) {
    RethrowLogged("OzmCamera::GetPmiVisibility");
}

void OzmCamera::RemovePmiVisibility(OzmElementPtr pzPmi) try {
    st_RequirePmi(pzPmi);
    st_RemoveCameraElementVisibility(m_pzAttribute, pzPmi, kPmiKey);
} catch (...) {
    RethrowLogged("OzmCamera::RemovePmiVisibility");
}

void OzmCamera::GetVisibilitySpecifiedPmi(Visibility eVisibility, std::int32_t* pnElement,
                                          OzmElement*** pppzElement) const try {
    st_GetCameraVisibilitySpecifiedElement(m_pzAttribute, eVisibility, kPmiKey, pnElement, pppzElement);
} catch (...) {
    RethrowLogged("OzmCamera::GetVisibilitySpecifiedPmi");
}

// ---- Other elements ----

void OzmCamera::SetDefaultElementVisibility(Visibility eVisibility) try {
    st_SetCameraDefaultElementVisibility(m_pzAttribute, eVisibility, kDefaultElementKey);
} catch (...) {
    RethrowLogged("OzmCamera::SetDefaultElementVisibility");
}

void OzmCamera::GetDefaultElementVisibility(Visibility* peVisibility) const try {
    st_GetCameraDefaultElementVisibility(m_pzAttribute, kDefaultElementKey, peVisibility);
} catch (...) {
    RethrowLogged("OzmCamera::GetDefaultElementVisibility");
}

void OzmCamera::SetElementVisibility(OzmElementPtr pzElement, Visibility eVisibility) try {
    st_RequireElement(pzElement);
    st_SetCameraElementVisibility(m_pzAttribute, pzElement, eVisibility, kElementKey);
} catch (...) {
    RethrowLogged("OzmCamera::SetElementVisibility");
}

Visibility OzmCamera::GetElementVisibility(OzmElementPtr pzElement, bool* pbFound) const try {
    st_RequireElement(pzElement);
    return st_GetCameraElementVisibility(m_pzAttribute, pzElement, kElementKey, pbFound);
} catch (...) {
    RethrowLogged("OzmCamera::GetElementVisibility");
}

void OzmCamera::RemoveElementVisibility(OzmElementPtr pzElement) try {
    st_RequireElement(pzElement);
    st_RemoveCameraElementVisibility(m_pzAttribute, pzElement, kElementKey);
} catch (...) {
    RethrowLogged("OzmCamera::RemoveElementVisibility");
}

void OzmCamera::GetVisibilitySpecifiedElement(Visibility eVisibility, std::int32_t* pnElement,
                                              OzmElement*** pppzElement) const try {
    st_GetCameraVisibilitySpecifiedElement(m_pzAttribute, eVisibility, kElementKey, pnElement, pppzElement);
} catch (...) {
    RethrowLogged("OzmCamera::GetVisibilitySpecifiedElement");
}

}  // namespace ozn
