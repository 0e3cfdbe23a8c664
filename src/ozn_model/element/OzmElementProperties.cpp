#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/support/Nurbs.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn/utility/text/OzuString.h"
#include "ozn_model/session/OzmFireModelEvent.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {
namespace {

/// Hands out a value, if there is one, through the accessor that checks its kind.
template <class Output, class Result>
bool st_Deliver(const OzmPropertyValue* pzValue, Result (OzmPropertyValue::*pfnGet)() const, Output* pOutput) {
    if (pzValue) *pOutput = (pzValue->*pfnGet)();
    return pzValue != nullptr;
}

bool st_DeliverDoubles(const OzmPropertyValue* pzValue, const double* (OzmPropertyValue::*pfnGet)() const, int nCount,
                       double* adOutput) {
    if (pzValue) std::copy_n((pzValue->*pfnGet)(), nCount, adOutput);
    return pzValue != nullptr;
}

/// Called from a catch block: a key that cannot be copied is logged and left out, while running out of memory ends
/// the copy.
void st_SkipFailedKey() {
    if (IsCaughtOutOfMemory()) throw;
    try {
        throw;
    } catch (const OzuException&) {
        ClearCaught("OzmElement::CopyPropertiesFrom", "unexpected OzmException");
    } catch (...) {
        ClearCaught("OzmElement::CopyPropertiesFrom", "unexpected exception");
    }
}

}  // namespace

bool OzmElement::HasProperty(const OzmPropertyKey& zKey) const {
    return GetPropertyType(zKey).GetMajorType() != OZM_PROPTYPE_NONE;
}

OzmEnumPropertyType OzmElement::OnGetPropertyTypeForNoxInternalUse(const OzmPropertyKey& zKey) const {
    return OzmPropertyContainer::GetPropertyType(zKey);
}

bool OzmElement::OnRemovePropertyForNoxInternalUse(const OzmPropertyKey& zKey) {
    return OzmPropertyContainer::RemoveProperty(zKey);
}

void OzmElement::TransformProperties(double dZeroTol, const double* adMatrix) {
    OzmPropertyContainer::TransformProperties(dZeroTol, adMatrix);
    OnPostTransformProperties(dZeroTol, adMatrix);
}

void OzmElement::OnPostTransformProperties(double, const double*) {}

// ---- Copying ----

std::int32_t OzmElement::CopyPropertiesFrom(const OzmElementPtr& pzSourceElement) try {
    return CopyPropertiesFrom(pzSourceElement, true);
} catch (...) {
    RethrowLogged("OzmElement::CopyPropertiesFrom");
}

std::int32_t OzmElement::CopyPropertiesWithoutOverwritingFrom(const OzmElementPtr& pzSourceElement) try {
    return CopyPropertiesFrom(pzSourceElement, false);
} catch (...) {
    RethrowLogged("OzmElement::CopyPropertiesWithoutOverwritingFrom");
}

std::int32_t OzmElement::CopyPropertiesFrom(const OzmElementPtr& pzSourceElement, bool bOverwrite) try {
    // Every value and room for it are made before the first value is stored, and the first store makes the undo
    // record before it changes anything, so that running out of memory leaves this element as it was.
    std::vector<OzmPropertyValue> zReady = PrepareCopyOfPropertiesFrom(pzSourceElement, bOverwrite);
    // What a class keeps outside the values is made ready too, before the first change.
    const std::function<std::int32_t()> zCopyRest = PrepareCopyOutOfValueMapFrom(pzSourceElement);
    const std::int32_t nStored = StorePreparedProperties(zReady);
    // Past a stored value, or once what the class keeps beside the values was told of in its preparation, no listener
    // stops what the copy still changes.
    std::optional<OzmEditUnderWay> zUnderWay;
    if (nStored != 0 || zCopyRest) zUnderWay.emplace(*this);
    return nStored + (zCopyRest ? zCopyRest() : CopyPropertiesOutOfValueMapFrom(pzSourceElement));
} catch (...) {
    RethrowLogged("OzmElement::CopyPropertiesFrom");
}

std::vector<OzmPropertyValue> OzmElement::PrepareCopyOfPropertiesFrom(const OzmElementPtr& pzSourceElement,
                                                                      bool bOverwrite) {
    OZN_ASSERT(!pzSourceElement.IsNull());
    return PreparePropertiesFrom(*pzSourceElement, bOverwrite, &st_SkipFailedKey);
}

std::int32_t OzmElement::StorePreparedProperties(std::vector<OzmPropertyValue>& zReady) {
    std::int32_t nCopied = 0;
    // Once one value is stored, a listener that hears of the next ones can no longer stop the copy.
    std::optional<OzmEditUnderWay> zUnderWay;
    for (OzmPropertyValue& zValue : zReady) {
        try {
            const std::int32_t iCode = zValue.first();
            SetProperty(iCode, std::move(zValue));
            if (nCopied++ == 0) zUnderWay.emplace(*this);
        } catch (...) {
            st_SkipFailedKey();
        }
    }
    return nCopied;
}

std::vector<OzmPropertyValue> OzmElement::PreparePropertiesFrom(const OzmElement& zSource, bool bOverwrite,
                                                                void (*pfnLeaveOut)()) {
    const OzmPropertyContainer* pzSourceContainer = zSource.GetPropertyContainer();
    std::set<OzmPropertyKey> zKeys;
    pzSourceContainer->CollectAllPropertyKey(&zKeys);
    std::vector<OzmPropertyValue> zReady;
    std::size_t nNew = 0;
    for (const OzmPropertyKey& zKey : zKeys) {
        try {
            if (!bOverwrite && HasProperty(zKey)) continue;
            std::optional<OzmPropertyValue> zValue = PreparePropertyFrom(zKey, pzSourceContainer);
            if (!zValue) continue;
            if (!GetStoredProperty(zValue->first())) ++nNew;
            zReady.push_back(std::move(*zValue));
        } catch (...) {
            if (IsCaughtOutOfMemory()) throw;
            pfnLeaveOut();
        }
    }
    ReserveValues(nNew);
    return zReady;
}

std::int32_t OzmElement::CopyPropertiesOutOfValueMapFrom(const OzmElementPtr&) { return 0; }

std::function<std::int32_t()> OzmElement::PrepareCopyOutOfValueMapFrom(const OzmElementPtr&) { return {}; }

// ---- Setters ----

void OzmElement::SetTextProperty(const OzmPropertyKey& zKey, const std::string& strValue) try {
    SetProperty(zKey, OzmPropertyValue(OzuString(strValue)));
} catch (...) {
    RethrowLogged("OzmElement::SetTextProperty");
}

void OzmElement::SetIntegerProperty(const OzmPropertyKey& zKey, std::int32_t iValue) try {
    SetProperty(zKey, OzmPropertyValue(iValue));
} catch (...) {
    RethrowLogged("OzmElement::SetIntegerProperty");
}

void OzmElement::SetInteger64Property(const OzmPropertyKey& zKey, std::int64_t iValue) try {
    SetProperty(zKey, OzmPropertyValue(iValue));
} catch (...) {
    RethrowLogged("OzmElement::SetInteger64Property");
}

void OzmElement::SetFloatingPointProperty(const OzmPropertyKey& zKey, double dValue) try {
    SetProperty(zKey, OzmPropertyValue(dValue));
} catch (...) {
    RethrowLogged("OzmElement::SetFloatingPointProperty");
}

void OzmElement::SetFloatingPoint2Property(const OzmPropertyKey& zKey, const double* adValue,
                                           OzmEnumPropertyType eType) try {
    OZN_ASSERT(adValue);
    OZN_ASSERT(eType.GetMajorType() == OZM_PROPTYPE_FLOATING_POINT_2);
    SetProperty(zKey, OzmPropertyValue(adValue, eType));
} catch (...) {
    RethrowLogged("OzmElement::SetFloatingPoint2Property");
}

void OzmElement::SetFloatingPoint3Property(const OzmPropertyKey& zKey, const double* adValue,
                                           OzmEnumPropertyType eType) try {
    OZN_ASSERT(adValue);
    OZN_ASSERT(eType.GetMajorType() == OZM_PROPTYPE_FLOATING_POINT_3);
    SetProperty(zKey, OzmPropertyValue(adValue, eType));
} catch (...) {
    RethrowLogged("OzmElement::SetFloatingPoint3Property");
}

void OzmElement::SetTransformationProperty(const OzmPropertyKey& zKey, const double* adValue) try {
    OZN_ASSERT(adValue);
    SetProperty(zKey, OzmPropertyValue(adValue, OZM_PROPTYPE_TRANSFORMATION));
} catch (...) {
    RethrowLogged("OzmElement::SetTransformationProperty");
}

void OzmElement::SetBoolProperty(const OzmPropertyKey& zKey, bool bValue) try {
    SetProperty(zKey, OzmPropertyValue(bValue));
} catch (...) {
    RethrowLogged("OzmElement::SetBoolProperty");
}

void OzmElement::SetMaterialColorProperty(const OzmPropertyKey& zKey, const OzmMaterialColor* pzColor) try {
    OZN_ASSERT(pzColor);
    SetProperty(zKey, OzmPropertyValue(pzColor));
} catch (...) {
    RethrowLogged("OzmElement::SetMaterialColorProperty");
}

void OzmElement::SetCurveProperty(const OzmPropertyKey& zKey, const _nw_curv* pzCurve, OzmEnumPropertyType eType) try {
    OZN_ASSERT(pzCurve);
    OZN_ASSERT(eType.GetMajorType() == OZM_PROPTYPE_CURVE);
    SetProperty(zKey, OzmPropertyValue(pzCurve, eType));
} catch (...) {
    RethrowLogged("OzmElement::SetCurveProperty");
}

void OzmElement::SetSurfaceProperty(const OzmPropertyKey& zKey, const _nf_surf* pzSurface) try {
    OZN_ASSERT(pzSurface);
    SetProperty(zKey, OzmPropertyValue(pzSurface));
} catch (...) {
    RethrowLogged("OzmElement::SetSurfaceProperty");
}

void OzmElement::SetPolygonSetProperty(const OzmPropertyKey& zKey, const OzmDefaultPolygonSet* pzPolygonSet) try {
    OZN_ASSERT(pzPolygonSet);
    SetProperty(zKey, OzmPropertyValue(pzPolygonSet));
} catch (...) {
    RethrowLogged("OzmElement::SetPolygonSetProperty");
}

void OzmElement::SetHatchingPatternProperty(const OzmPropertyKey& zKey,
                                            const OzuRefCountPtr<OzmHatchingPattern>& pzPattern) try {
    OZN_ASSERT(!pzPattern.IsNull());
    SetProperty(zKey, OzmPropertyValue(pzPattern));
} catch (...) {
    RethrowLogged("OzmElement::SetHatchingPatternProperty");
}

void OzmElement::SetFloatingPointArrayProperty(const OzmPropertyKey& zKey, const double* pdPoints, std::int32_t nLength,
                                               const OzmEnumPropertyType& eType) try {
    OZN_ASSERT(eType.GetMajorType() == OZM_PROPTYPE_FLOATING_ARRAY);
    OZN_ASSERT(nLength >= 0);
    OZN_ASSERT(pdPoints || nLength == 0);
    SetProperty(zKey, OzmPropertyValue(pdPoints, static_cast<std::uint32_t>(nLength), eType));
} catch (...) {
    RethrowLogged("OzmElement::SetFloatingPointArrayProperty");
}

// ---- Getters ----

bool OzmElement::GetTextProperty(const OzmPropertyKey& zKey, std::string* pstrValue) const try {
    const OzmPropertyValue* pzValue = FindProperty(zKey);
    // Through a copy, since reading a string in another mode converts it in place.
    if (pzValue && pstrValue) *pstrValue = OzuString(pzValue->GetTextValue()).GetString();
    return pzValue != nullptr;
} catch (...) {
    RethrowLogged("OzmElement::GetTextProperty");
}

bool OzmElement::GetIntegerProperty(const OzmPropertyKey& zKey, std::int32_t* piValue) const try {
    OZN_ASSERT(piValue);
    return st_Deliver(FindProperty(zKey), &OzmPropertyValue::GetIntegerValue, piValue);
} catch (...) {
    RethrowLogged("OzmElement::GetIntegerProperty");
}

bool OzmElement::GetInteger64Property(const OzmPropertyKey& zKey, std::int64_t* piValue) const try {
    OZN_ASSERT(piValue);
    return st_Deliver(FindProperty(zKey), &OzmPropertyValue::GetInteger64Value, piValue);
} catch (...) {
    RethrowLogged("OzmElement::GetInteger64Property");
}

bool OzmElement::GetFloatingPointProperty(const OzmPropertyKey& zKey, double* pdValue) const try {
    OZN_ASSERT(pdValue);
    return st_Deliver(FindProperty(zKey), &OzmPropertyValue::GetFloatingPointValue, pdValue);
} catch (...) {
    RethrowLogged("OzmElement::GetFloatingPointProperty");
}

bool OzmElement::GetFloatingPoint2Property(const OzmPropertyKey& zKey, double* adValue) const try {
    OZN_ASSERT(adValue);
    return st_DeliverDoubles(FindProperty(zKey), &OzmPropertyValue::GetFloatingPoint2Value, 2, adValue);
} catch (...) {
    RethrowLogged("OzmElement::GetFloatingPoint2Property");
}

bool OzmElement::GetFloatingPoint3Property(const OzmPropertyKey& zKey, double* adValue) const try {
    OZN_ASSERT(adValue);
    return st_DeliverDoubles(FindProperty(zKey), &OzmPropertyValue::GetFloatingPoint3Value, 3, adValue);
} catch (...) {
    RethrowLogged("OzmElement::GetFloatingPoint3Property");
}

bool OzmElement::GetTransformationProperty(const OzmPropertyKey& zKey, double* adValue) const try {
    OZN_ASSERT(adValue);
    return st_DeliverDoubles(FindProperty(zKey), &OzmPropertyValue::GetTransformationValue, 16, adValue);
} catch (...) {
    RethrowLogged("OzmElement::GetTransformationProperty");
}

bool OzmElement::GetBoolProperty(const OzmPropertyKey& zKey, bool* pbValue) const try {
    OZN_ASSERT(pbValue);
    return st_Deliver(FindProperty(zKey), &OzmPropertyValue::GetBoolValue, pbValue);
} catch (...) {
    RethrowLogged("OzmElement::GetBoolProperty");
}

bool OzmElement::GetMaterialColorProperty(const OzmPropertyKey& zKey, const OzmMaterialColor** ppzColor) const try {
    OZN_ASSERT(ppzColor);
    return st_Deliver(FindProperty(zKey), &OzmPropertyValue::GetColorValue, ppzColor);
} catch (...) {
    RethrowLogged("OzmElement::GetMaterialColorProperty");
}

bool OzmElement::GetHatchingPatternProperty(const OzmPropertyKey& zKey,
                                            OzuRefCountPtr<OzmHatchingPattern>* ppzPattern) const try {
    OZN_ASSERT(ppzPattern);
    return st_Deliver(FindProperty(zKey), &OzmPropertyValue::GetHatchingPatternValue, ppzPattern);
} catch (...) {
    RethrowLogged("OzmElement::GetHatchingPatternProperty");
}

bool OzmElement::GetCurveProperty(const OzmPropertyKey& zKey, _nw_curv** ppzCurve) const try {
    OZN_ASSERT(ppzCurve);
    const OzmPropertyValue* pzValue = FindProperty(zKey);
    if (!pzValue) return false;
    RequireNurbs(nwCpyNbs(pzValue->GetCurveValue(), ppzCurve), "nwCpyNbs");
    return true;
} catch (...) {
    RethrowLogged("OzmElement::GetCurveProperty");
}

bool OzmElement::GetSurfaceProperty(const OzmPropertyKey& zKey, _nf_surf** ppzSurface) const try {
    OZN_ASSERT(ppzSurface);
    const OzmPropertyValue* pzValue = FindProperty(zKey);
    if (!pzValue) return false;
    RequireNurbs(nfCpyNbf(pzValue->GetSurfaceValue(), ppzSurface), "nfCpyNbf");
    return true;
} catch (...) {
    RethrowLogged("OzmElement::GetSurfaceProperty");
}

bool OzmElement::GetPolygonSetProperty(const OzmPropertyKey& zKey, OzmDefaultPolygonSet** ppzPolygonSet) const try {
    OZN_ASSERT(ppzPolygonSet);
    const OzmPropertyValue* pzValue = FindProperty(zKey);
    if (!pzValue) return false;
    *ppzPolygonSet = pzValue->GetDefaultPolygonSetValue()->CreateClone();
    return true;
} catch (...) {
    RethrowLogged("OzmElement::GetPolygonSetProperty");
}

bool OzmElement::GetFloatingPointArrayProperty(const OzmPropertyKey& zKey, double** ppdPoints, std::int32_t* pnLength,
                                               OzmEnumPropertyType* peType) const try {
    OZN_REQUIRE(ppdPoints, "ppdPoints != NULL");
    OZN_REQUIRE(pnLength, "pnLength != NULL");
    const OzmPropertyValue* pzValue = FindProperty(zKey);
    if (!pzValue) return false;
    if (peType) *peType = pzValue->GetEnumPropertyType();
    const std::uint32_t nLength = pzValue->GetFloatingPointArraySize();
    if (nLength == 0) return false;
    *ppdPoints = static_cast<double*>(OzaCallocMemory(nLength, sizeof(double)));
    std::copy_n(pzValue->GetFloatingPointArrayValue(), nLength, *ppdPoints);
    *pnLength = static_cast<std::int32_t>(nLength);
    return true;
} catch (...) {
    RethrowLogged("OzmElement::GetFloatingPointArrayProperty");
}

}  // namespace ozn
