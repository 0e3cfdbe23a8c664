// A camera's default colour, and its list of element colours. Entry n of that list is a relation to the element and a
// property with the colour, both under keys that end in n. The entries are numbered from 0 without gaps.
#include <limits>
#include <utility>

#include "ozn/attribute/presentation/OzmCamera.h"
#include "ozn_attribute/functions/AttributeAccess.h"
#include "ozn_attribute/presentation/Pmi.h"

namespace ozn {
namespace {

// Stands outside the numbered list, so counting or clearing the entries does not touch it.
constexpr char kDefaultColorKey[] = "$DefaultElementColor";

// Entry 3 uses $ElementColorRel/3 for the element and $ElementColorImpl/3 for the colour. The
// entries are counted by their colour keys alone.
OzmPropertyKey st_GetElementKey(std::uint32_t nEntry) { return "$ElementColorRel/" + std::to_string(nEntry); }
OzmPropertyKey st_GetColorKey(std::uint32_t nEntry) { return "$ElementColorImpl/" + std::to_string(nEntry); }

bool st_HasKey(const OzmAttribute& zCamera, const OzmPropertyKey& zKey) {
    return zCamera.GetPropertyType(zKey) != OZM_PROPTYPE_NONE;
}

void st_SetCameraDefaultElementColor(OzmAttribute& zCamera, const OzmMaterialColor* pzColor) try {
    if (pzColor) {
        zCamera.SetMaterialColorProperty(kDefaultColorKey, pzColor);
    } else if (st_HasKey(zCamera, kDefaultColorKey)) {
        // Reached only if the key exists, so clearing a colour that was never set is no failure.
        const bool bRemoved = zCamera.RemoveProperty(kDefaultColorKey);
        OZN_REQUIRE(bRemoved, "Fail to remove element color property.");
    }
} catch (...) {
    RethrowLogged("st_SetCameraDefaultElementColor");
}

void st_GetCameraDefaultElementColor(const OzmAttribute& zCamera, const OzmMaterialColor** ppzColor) try {
    OZN_REQUIRE(ppzColor, "ppzColor != NULL");
    if (!zCamera.GetMaterialColorProperty(kDefaultColorKey, ppzColor)) *ppzColor = nullptr;
} catch (...) {
    RethrowLogged("st_GetCameraDefaultElementColor");
}

/// The number of entries.
std::uint32_t st_GetMinNotUsedCollorArryIndex(const OzmAttributePtr& pzCamera) try {
    constexpr char kFailure[] = "Fail to find index for color key.";
    OZN_ASSERT(!pzCamera.IsNull());
    std::uint32_t nFree = 0;
    // Probes keys 0, 1, 2, 4, 8 and so on until one is free, which takes few lookups even for a
    // long list. With five entries, 0 to 4, the first free probe is 8.
    while (st_HasKey(*pzCamera, st_GetColorKey(nFree))) {
        // Keeps the doubling below within 32 bits.
        OZN_REQUIRE(nFree <= std::numeric_limits<std::uint32_t>::max() / 2, kFailure);
        nFree = nFree == 0 ? 1 : 2 * nFree;
    }
    // Halves the gap between a used key and a free one. From 0 and 8, the middles 4, 6 and 5
    // narrow the pair to 4 and 5, and 5 is the count. An empty list has nFree at 0 and skips the
    // loop. The search is right only while the numbers have no gaps.
    for (std::uint32_t nUsed = 0; nFree - nUsed >= 2;) {
        const std::uint32_t nMiddle = nUsed + (nFree - nUsed) / 2;
        (st_HasKey(*pzCamera, st_GetColorKey(nMiddle)) ? nUsed : nFree) = nMiddle;
    }
    // A few scattered keys in a file can feign a list of any length.
    OZN_REQUIRE(std::cmp_less_equal(nFree, pzCamera->GetPropertyContainer()->GetStoredPropertyNumber()), kFailure);
    return nFree;
} catch (...) {
    RethrowLogged("st_GetMinNotUsedCollorArryIndex");
}

void st_SetCameraElementColor(const OzmAttributePtr& pzCamera, const OzmElementPtr& pzElem,
                              const OzmMaterialColor* pzColor) try {
    const std::uint32_t nEntry = st_GetMinNotUsedCollorArryIndex(pzCamera);
    // The relation goes in before the colour key, so the entry counts only once both are there.
    // The element is not searched for, so a second colour for it makes another entry.
    pzCamera->AddElementProperty(st_GetElementKey(nEntry), pzElem);
    if (pzColor) {
        pzCamera->SetMaterialColorProperty(st_GetColorKey(nEntry), pzColor);
    } else {
        // A false flag takes the place of the missing colour. Without it the entry would not be
        // counted, and the next call would use the same number again.
        pzCamera->SetBoolProperty(st_GetColorKey(nEntry), false);
    }
} catch (...) {
    RethrowLogged("st_SetCameraElementColor");
}

const OzmMaterialColor* st_GetEntryColor(const OzmAttribute& zCamera, std::uint32_t nEntry) {
    const OzmPropertyKey zKey = st_GetColorKey(nEntry);
    const OzmPropertyType eType = zCamera.GetPropertyType(zKey).GetMajorType();
    OZN_REQUIRE(eType != OZM_PROPTYPE_NONE, "Lack of essential color prpoerty.");
    const OzmMaterialColor* pzColor = nullptr;
    // A bool marks an entry without a colour and gives null, unlike a missing key, which is a
    // failure.
    if (eType != OZM_PROPTYPE_BOOL) zCamera.GetMaterialColorProperty(zKey, &pzColor);
    return pzColor;
}

void st_GetCameraElementColor(const OzmAttributePtr& pzCamera, std::int32_t* piNumElement,
                              const OzmMaterialColor*** pppzColor, OzmElement*** pppzElement) try {
    OZN_REQUIRE(piNumElement, "NULL != piNumElement");
    *piNumElement = 0;
    std::vector<const OzmMaterialColor*> zColors;
    std::vector<OzmElement*> zElements;
    std::vector<OzmElementPtr> zOfEntry;
    for (std::uint32_t n = 0, nEntries = st_GetMinNotUsedCollorArryIndex(pzCamera); n < nEntries; ++n) {
        if (!pzCamera->GetElementPropertyAsElement(st_GetElementKey(n), nullptr, &zOfEntry)) continue;
        // The colour is repeated for each element of the entry, so both arrays run in step.
        // Entries with 1, 0 and 2 elements give three pairs, the last two with the same colour.
        zColors.insert(zColors.end(), zOfEntry.size(), st_GetEntryColor(*pzCamera, n));
        for (const OzmElementPtr& pzElement : zOfEntry) zElements.push_back(pzElement.Get());
    }
    // Both arrays are optional. The count is set after them, so it is still 0 if an allocation
    // fails.
    if (pppzColor) *pppzColor = AllocatePointerArray(zColors);
    if (pppzElement) *pppzElement = AllocatePointerArray(zElements);
    *piNumElement = static_cast<std::int32_t>(zElements.size());
} catch (...) {
    RethrowLogged("st_GetCameraElementColor");
}

void st_RemoveCameraElementColor(const OzmAttributePtr& pzCamera) try {
    // Counted once, before any removal, because the count rests on the keys deleted below.
    const std::uint32_t nEntries = st_GetMinNotUsedCollorArryIndex(pzCamera);
    for (std::uint32_t n = 0; n < nEntries; ++n) {
        const std::int32_t iCode = pzCamera->PrepareGruhMeaningCode(st_GetElementKey(n).GetString());
        const OzmReadableGruhList zRelated = pzCamera->GetGruhMasterList(iCode);
        // Walks a copy, because RemoveGruhPair changes the relations the list is taken from.
        for (const OzmElementPtr& pzSlave : std::vector(zRelated.begin(), zRelated.end())) {
            pzCamera->RemoveGruhPair(pzSlave, iCode);
        }
    }
    // Colour keys go last: if removing a relation fails, the entries are still counted and a later
    // call can find them.
    for (std::uint32_t n = 0; n < nEntries; ++n) pzCamera->RemoveProperty(st_GetColorKey(n));
} catch (...) {
    RethrowLogged("st_RemoveCameraElementColor");
}

}  // namespace

void OzmCamera::SetDefaultElementColor(const OzmMaterialColor* pzColor) try {
    st_SetCameraDefaultElementColor(GetAttribute(), pzColor);
} catch (...) {
    RethrowLogged("OzmCamera::SetDefaultElementColor");
}

void OzmCamera::GetDefaultElementColor(const OzmMaterialColor** ppzColor) const try {
    st_GetCameraDefaultElementColor(GetAttribute(), ppzColor);
} catch (...) {
    RethrowLogged("OzmCamera::GetDefaultElementColor");
}

void OzmCamera::SetElementColor(OzmElementPtr pzElement, const OzmMaterialColor* pzColor) try {
    OZN_ASSERT(!pzElement.IsNull());
    OZN_REQUIRE(!IsAllowedAsPmi(pzElement, false), "!st_IsAllowedAsPmi(pzElement, false)");
    st_SetCameraElementColor(m_pzAttribute, pzElement, pzColor);
} catch (...) {
    RethrowLogged("OzmCamera::SetElementColor");
}

void OzmCamera::GetAllElementColor(std::int32_t* piNumElement, const OzmMaterialColor*** pppzColor,
                                   OzmElement*** pppzElement) const try {
    st_GetCameraElementColor(m_pzAttribute, piNumElement, pppzColor, pppzElement);
} catch (...) {
    RethrowLogged("OzmCamera::GetAllElementColor");
}

void OzmCamera::RemoveAllElementColor() try { st_RemoveCameraElementColor(m_pzAttribute); } catch (...) {
    RethrowLogged("OzmCamera::RemoveAllElementColor");
}

}  // namespace ozn
