#include "ozn/model/property/OzmPropertyContainer.h"

#include <utility>

#include "ozn/model/color/OzmMaterialColor.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {
namespace {

/// A colour that the session has not handed out becomes known to it, as loading makes it, since a save writes only
/// the colours that the session knows.
void st_MakeColorKnown(OzmPropertyValue& zValue, OzmModelSession* pzSession) {
    if (!pzSession || zValue.GetPropertyMajorType() != OZM_PROPTYPE_COLOR) return;
    if (const OzmMaterialColor* pColor = zValue.GetColorValue(); pColor && !pzSession->GetMaterialColorId(pColor)) {
        zValue.SetColorValue(pzSession->GetMaterialColorInstanceFor(pColor->GetDefinition()));
    }
}

/// A copied hatching pattern of another session is replaced by the session's own of the same name and definition,
/// which is made if there is none. Else the value would name nothing once the other session ends, and could not be
/// saved meanwhile. One whose pattern is gone already names nothing anywhere and stays as it is.
void st_BringPatternInto(OzmPropertyValue& zValue, OzmModelSession* pzSession) {
    if (!pzSession || zValue.GetPropertyMajorType() != OZM_PROPTYPE_HATCHING_PATTERN) return;
    const OzmHatchingPatternPtr pzPattern = zValue.GetHatchingPatternValue();
    if (!pzPattern || pzPattern->GetModelSession() == pzSession) return;
    OzmHatchingPatternPtr pzOwn = pzSession->GetHatchingPatternContainer().FindSamePattern(pzPattern);
    if (!pzOwn) pzOwn = pzSession->ModifyHatchingPatternContainer()->CopyPattern(pzPattern);
    zValue.SetHatchingPatternValue(pzOwn);
}

}  // namespace

OzmPropertyContainer::~OzmPropertyContainer() = default;

bool OzmPropertyContainer::GetProperty(std::int32_t iCode, OzmPropertyValue* pzValue) const try {
    const OzmPropertyValue* pzFound = OnGetProperty(iCode);
    if (pzFound && pzValue) *pzValue = *pzFound;
    return pzFound != nullptr;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetProperty");
}

bool OzmPropertyContainer::GetProperty(const OzmPropertyKey& zKey, OzmPropertyValue* pzValue) const try {
    return GetProperty(GetMeaningCode(zKey), pzValue);
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetProperty");
}

const OzmPropertyValue& OzmPropertyContainer::GetProperty(const OzmPropertyKey& zKey) const try {
    const OzmPropertyValue* pzPropertyValue = FindProperty(zKey);
    OZN_ASSERT(pzPropertyValue);
    return *pzPropertyValue;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetProperty legacy");
}

OzmEnumPropertyType OzmPropertyContainer::GetPropertyType(std::int32_t iCode) const try {
    const OzmPropertyValue* pzFound = OnGetProperty(iCode);
    return pzFound ? pzFound->GetEnumPropertyType() : OzmEnumPropertyType();
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetPropertyType");
}

OzmEnumPropertyType OzmPropertyContainer::GetPropertyType(const OzmPropertyKey& zKey) const try {
    return GetPropertyType(GetMeaningCode(zKey));
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetPropertyType");
}

// The value is a copy already, so it may have come from this very list.
void OzmPropertyContainer::SetProperty(std::int32_t iCode, OzmPropertyValue zValue) try {
    st_MakeColorKnown(zValue, OnGetModelSessionForPropertyContainer());
    OnPrePropertyModified(iCode);
    OnGetObject()->PreChange();
    // Look the code up only now: the hook and the listeners may have changed the list.
    if (const std::int32_t iIndex = FindKeyIndexFromMap(m_zValues, iCode); iIndex >= 0) {
        m_zValues[iIndex] = std::move(zValue);
    } else {
        zValue.first() = iCode;
        m_zValues.reserve(m_zValues.size() + 1);
        m_zValues.push_back(std::move(zValue));
    }
    OnPropertyModified(iCode);
} catch (...) {
    RethrowLogged("OzmPropertyContainer::SetProperty");
}

void OzmPropertyContainer::SetProperty(const OzmPropertyKey& zKey, OzmPropertyValue zValue) try {
    SetProperty(GetMeaningCode(zKey), std::move(zValue));
} catch (...) {
    RethrowLogged("OzmPropertyContainer::SetProperty");
}

bool OzmPropertyContainer::RemoveProperty(std::int32_t iCode) try {
    OnPrePropertyModified(iCode);
    if (!OnRemoveProperty(iCode)) return false;
    OnPropertyModified(iCode);
    return true;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::RemoveProperty");
}

bool OzmPropertyContainer::RemoveProperty(const OzmPropertyKey& zKey) try {
    return RemoveProperty(GetMeaningCode(zKey));
} catch (...) {
    RethrowLogged("OzmPropertyContainer::RemoveProperty");
}

bool OzmPropertyContainer::OnRemoveProperty(std::int32_t iCode) try {
    if (!GetStoredProperty(iCode)) return false;
    OnGetObject()->PreChange();
    // A listener may have changed the list.
    if (const std::int32_t iIndex = FindKeyIndexFromMap(m_zValues, iCode); iIndex >= 0) {
        RemoveKeyFromMapByIndex(m_zValues, iIndex);
    }
    return true;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::OnRemoveProperty");
}

void OzmPropertyContainer::RemoveKeyFromMapByIndex(ValueList& zValues, std::int32_t iIndex) {
    zValues[iIndex].first() = zValues.back().first();
    zValues[iIndex] = std::move(zValues.back());
    zValues.pop_back();
    // Giving the spare place back takes a new list. Without memory for one the list keeps the place, and the removal
    // stands: it must not fail once it is done, as an edit that has begun removes values with no memory to spare.
    try {
        zValues.shrink_to_fit();
    } catch (...) {
    }
}

void OzmPropertyContainer::ClearValueMap() try {
    OnGetObject()->PreChange();
    ValueList().swap(m_zValues);
} catch (...) {
    RethrowLogged("OzmPropertyContainer::ClearValueMap");
}

bool OzmPropertyContainer::IsCopiablePropertyFrom(const OzmPropertyKey& zKey,
                                                  const OzmPropertyContainer* pzSourceContainer) const try {
    OZN_ASSERT(pzSourceContainer != NULL);
    const OzmPropertyType eType = pzSourceContainer->GetPropertyType(zKey).GetMajorType();
    return eType != OZM_PROPTYPE_NONE && eType != OZM_PROPTYPE_INVALID && eType != OZM_PROPTYPE_CANCELLED &&
           eType <= OZM_PROPTYPE_INTEGER_64;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::IsCopiablePropertyFrom");
}

bool OzmPropertyContainer::SetPropertyFrom(const OzmPropertyKey& zKey,
                                           const OzmPropertyContainer* pzSourceContainer) try {
    std::optional<OzmPropertyValue> zCopy = PreparePropertyFrom(zKey, pzSourceContainer);
    if (!zCopy) return false;
    SetProperty(zCopy->first(), std::move(*zCopy));
    return true;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::SetPropertyFrom");
}

std::optional<OzmPropertyValue> OzmPropertyContainer::PreparePropertyFrom(
    const OzmPropertyKey& zKey, const OzmPropertyContainer* pzSourceContainer) try {
    if (!IsCopiablePropertyFrom(zKey, pzSourceContainer)) return std::nullopt;
    const std::int32_t iCode = GetMeaningCode(zKey);
    const OzmPropertyValue* pzValue = pzSourceContainer->OnGetProperty(iCode);
    // A subclass may call a cancellation copiable, which the source's lookup hides.
    if (!pzValue) pzValue = pzSourceContainer->GetStoredProperty(iCode);
    if (!pzValue) return std::nullopt;
    std::optional<OzmPropertyValue> zCopy(*pzValue);
    zCopy->first() = iCode;
    st_BringPatternInto(*zCopy, OnGetModelSessionForPropertyContainer());
    st_MakeColorKnown(*zCopy, OnGetModelSessionForPropertyContainer());
    return zCopy;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::PreparePropertyFrom");
}

void OzmPropertyContainer::ReserveValues(std::size_t nMore) try {
    m_zValues.reserve(m_zValues.size() + nMore);
} catch (...) {
    RethrowLogged("OzmPropertyContainer::ReserveValues");
}

std::int32_t OzmPropertyContainer::CopyValueMapFrom(const OzmPropertyContainer* pzSourceContainer) try {
    OZN_ASSERT(pzSourceContainer != NULL);
    std::int32_t nCopied = 0;
    // By index, since the hooks may change the source.
    for (std::size_t i = 0; i < pzSourceContainer->m_zValues.size(); ++i) {
        if (SetPropertyFrom(GetKeyFromMeaningCode(pzSourceContainer->m_zValues[i].first()), pzSourceContainer))
            ++nCopied;
    }
    return nCopied;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::CopyValueMapFrom");
}

void OzmPropertyContainer::TransformProperties(double dZeroTol, const double* adMatrix) try {
    OnGetObject()->PreChange();
    // On a copy that takes the list's place once every value is done, so that running out of memory part way leaves
    // the values as they were. A value that refuses to move keeps its former state and the others go on.
    ValueList zValues(m_zValues);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(zValues.size());) {
        if (zValues[i].GetEnumPropertyType() == OZM_PROPTYPE_ARRAY_DROPPED_ON_TRANSFORM) {
            RemoveKeyFromMapByIndex(zValues, i);
            continue;
        }
        try {
            zValues[i].TransformProperties(dZeroTol, adMatrix);
        } catch (const OzuException&) {
            if (IsCaughtOutOfMemory()) throw;
            ClearCaught("OzmPropertyContainer::TransformProperties", "unexpected exception");
        }
        ++i;
    }
    m_zValues.swap(zValues);
} catch (...) {
    RethrowLogged("OzmPropertyContainer::TransformProperties");
}

void OzmPropertyContainer::CollectAllStoredPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const try {
    OZN_ASSERT(pzCollectedKeys != NULL);
    for (const OzmPropertyValue& zValue : m_zValues) pzCollectedKeys->insert(GetKeyFromMeaningCode(zValue.first()));
} catch (...) {
    RethrowLogged("OzmPropertyContainer::CollectAllStoredPropertyKey");
}

const OzmPropertyValue* OzmPropertyContainer::OnGetProperty(std::int32_t iCode) const {
    return GetStoredProperty(iCode);
}

void OzmPropertyContainer::OnPrePropertyModified(std::int32_t /*iCode*/) {}

void OzmPropertyContainer::OnPropertyModified(std::int32_t /*iCode*/) {}

void OzmPropertyContainer::OnCollectAllPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const {
    CollectAllStoredPropertyKey(pzCollectedKeys);
}

bool OzmPropertyContainer::OnIsEmptyPropertyContainer() const { return m_zValues.empty(); }

const OzmPropertyValue* OzmPropertyContainer::GetStoredProperty(std::int32_t iCode) const {
    const std::int32_t iIndex = FindKeyIndexFromMap(m_zValues, iCode);
    return iIndex >= 0 ? &m_zValues[iIndex] : nullptr;
}

std::int32_t OzmPropertyContainer::FindKeyIndexFromMap(const ValueList& zValues, std::int32_t iCode) {
    for (std::size_t i = 0; i < zValues.size(); ++i) {
        if (zValues[i].first() == iCode) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t OzmPropertyContainer::GetMeaningCode(const OzmPropertyKey& zKey) const try {
    return GetModelSessionForPropertyContainer()->PrepareMeaningCode(OzmSingleton::CODE_CATEGORY_PROPERTY_KEY,
                                                                     zKey.GetString());
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetMeaningCode");
}

OzmPropertyKey OzmPropertyContainer::GetKeyFromMeaningCode(std::int32_t iCode) const try {
    return GetModelSessionForPropertyContainer()->GetKeyStringFromMeaningCode(OzmSingleton::CODE_CATEGORY_PROPERTY_KEY,
                                                                              iCode);
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetKeyFromMeaningCode");
}

OzmModelSession* OzmPropertyContainer::GetModelSessionForPropertyContainer() const try {
    OzmModelSession* pzModel = OnGetModelSessionForPropertyContainer();
    OZN_ASSERT(pzModel != NULL);
    return pzModel;
} catch (...) {
    RethrowLogged("OzmPropertyContainer::GetModelSessionForPropertyContainer");
}

}  // namespace ozn
