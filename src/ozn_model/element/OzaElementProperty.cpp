#include "ozn/model/element/OzaElementProperty.h"

#include <utility>

#include "ozn/model/session/OzmModelSession.h"

namespace ozn {
namespace {

constexpr char kNullElement[] = "NULL pointer";

OzmElement& st_Element(const OzmElementPtr& pzElement) {
    OZN_REQUIRE(!pzElement.IsNull(), kNullElement);
    return *pzElement;
}

OzmPropertyContainer& st_Container(const OzmElementPtr& pzElement) {
    OZN_ASSERT(!pzElement.IsNull());
    return *pzElement->GetPropertyContainer();
}

template <class Output, class Result>
bool st_GetByCode(const OzmElementPtr& pzElement, std::int32_t iCode, Result (OzmPropertyValue::*pfnGet)() const,
                  Output* pOutput, const char* pszNullOutput) {
    const OzmPropertyContainer& zContainer = st_Container(pzElement);
    OZN_REQUIRE(pOutput, pszNullOutput);
    OzmPropertyValue zValue;
    if (!zContainer.GetProperty(iCode, &zValue)) return false;
    *pOutput = (zValue.*pfnGet)();
    return true;
}

std::int32_t st_GetCode(const OzmElementPtr& pzElement, const OzmPropertyKey& zKey) {
    return st_Element(pzElement).GetPropertyContainer()->PreparePropertyMeaningCode(zKey);
}

bool st_GetColor(const OzmElementPtr& pzElement, std::int32_t iCode, OzmMaterialColorDef* pzColor) {
    OzmPropertyValue zValue;
    if (!st_Element(pzElement).GetPropertyContainer()->GetProperty(iCode, &zValue)) return false;
    const OzmMaterialColor* pColor = zValue.GetColorValue();
    OZN_REQUIRE(pColor, "pColor != NULL");
    OZN_REQUIRE(pzColor, "pzColor != NULL");
    *pzColor = pColor->GetDefinition();
    return true;
}

/// `key` is a property key or a meaning code.
template <class Key>
void st_SetColor(const OzmElementPtr& pzElement, const Key& key, const OzmMaterialColorDef& zColor) {
    const OzmModelSessionPtr pzModel = st_Element(pzElement).GetModelSession();
    OZN_REQUIRE(!pzModel.IsNull(), "pzModel != NULL");
    OzmPropertyContainer& zContainer = *pzElement->GetPropertyContainer();
    if (const OzmMaterialColor* pColor = pzModel->GetMaterialColorInstanceFor(zColor)) {
        zContainer.SetProperty(key, OzmPropertyValue(pColor));
    } else if (zContainer.HasProperty(key)) {
        zContainer.RemoveProperty(key);
    }
}

bool st_GetElementMaterialColorRgbaProperty(const OzmElementPtr& pzElement, std::int32_t iCode, double* adRgb,
                                            bool* pbRgbDefined, double* pdAlpha, bool* pbAlphaDefined) try {
    OzmMaterialColorDef zColor{};
    if (!st_GetColor(pzElement, iCode, &zColor)) return false;
    const bool bHasRgb = zColor.eType != OZM_MATERIAL_COLOR_ALPHA;
    const bool bHasAlpha = zColor.eType != OZM_MATERIAL_COLOR_RGB;
    OzmMaterialColorDefRgba zRgba{0, 0, 0, zColor.adValue[0]};
    if (bHasRgb) OzaConvertMaterialColorToRgba(zColor, &zRgba);

    if (adRgb && bHasRgb) {
        adRgb[0] = zRgba.dRed;
        adRgb[1] = zRgba.dGreen;
        adRgb[2] = zRgba.dBlue;
    }
    if (pdAlpha && bHasAlpha) *pdAlpha = zRgba.dAlpha;
    if (pbRgbDefined) *pbRgbDefined = bHasRgb;
    if (pbAlphaDefined) *pbAlphaDefined = bHasAlpha;
    return true;
} catch (...) {
    RethrowLogged("st_GetElementMaterialColorRgbaProperty");
}

}  // namespace

// ---- Getters ----

bool OzaGetElementTextProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, std::string* pzValue) try {
    return st_Element(pzElement).GetTextProperty(zKey, pzValue);
} catch (...) {
    RethrowLogged("OzaGetElementTextProperty");
}

bool OzaGetElementTextProperty(OzmElementPtr pzElement, std::int32_t iCode, std::string* pzValue) try {
    return st_GetByCode(pzElement, iCode, &OzmPropertyValue::GetTextValue, pzValue, "pzValue != NULL");
} catch (...) {
    RethrowLogged("OzaGetElementTextProperty");
}

bool OzaGetElementIntegerProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, std::int32_t* piValue) try {
    return st_Element(pzElement).GetIntegerProperty(zKey, piValue);
} catch (...) {
    RethrowLogged("OzaGetElementIntegerProperty");
}

bool OzaGetElementIntegerProperty(OzmElementPtr pzElement, std::int32_t iCode, std::int32_t* piValue) try {
    return st_GetByCode(pzElement, iCode, &OzmPropertyValue::GetIntegerValue, piValue, "piValue != NULL");
} catch (...) {
    RethrowLogged("OzaGetElementIntegerProperty");
}

bool OzaGetElementFloatingPointProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, double* pdValue) try {
    return st_Element(pzElement).GetFloatingPointProperty(zKey, pdValue);
} catch (...) {
    RethrowLogged("OzaGetElementFloatingPointProperty");
}

bool OzaGetElementFloatingPointProperty(OzmElementPtr pzElement, std::int32_t iCode, double* pdValue) try {
    return st_GetByCode(pzElement, iCode, &OzmPropertyValue::GetFloatingPointValue, pdValue, "pdValue != NULL");
} catch (...) {
    RethrowLogged("OzaGetElementFloatingPointProperty");
}

bool OzaGetElementMaterialColorProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey,
                                        OzmMaterialColorDef* pzColor) try {
    return st_GetColor(pzElement, st_GetCode(pzElement, zKey), pzColor);
} catch (...) {
    RethrowLogged("OzaGetElementMaterialColorProperty");
}

bool OzaGetElementMaterialColorProperty(OzmElementPtr pzElement, std::int32_t iCode, OzmMaterialColorDef* pzColor) try {
    return st_GetColor(pzElement, iCode, pzColor);
} catch (...) {
    RethrowLogged("OzaGetElementMaterialColorProperty");
}

bool OzaGetElementMaterialColorRgbaProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, double* adRgb,
                                            bool* pbRgbDefined, double* pdAlpha, bool* pbAlphaDefined) {
    return st_GetElementMaterialColorRgbaProperty(pzElement, st_GetCode(pzElement, zKey), adRgb, pbRgbDefined, pdAlpha,
                                                  pbAlphaDefined);
}

bool OzaGetElementMaterialColorRgbaProperty(OzmElementPtr pzElement, std::int32_t iCode, double* adRgb,
                                            bool* pbRgbDefined, double* pdAlpha, bool* pbAlphaDefined) {
    OZN_REQUIRE(!pzElement.IsNull(), kNullElement);
    return st_GetElementMaterialColorRgbaProperty(pzElement, iCode, adRgb, pbRgbDefined, pdAlpha, pbAlphaDefined);
}

// ---- Setters ----

void OzaSetElementTextProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, const std::string& strValue) try {
    st_Element(pzElement).SetTextProperty(zKey, strValue);
} catch (...) {
    RethrowLogged("OzaSetElementTextProperty");
}

void OzaSetElementTextProperty(OzmElementPtr pzElement, std::int32_t iCode, const std::string& strValue) try {
    st_Container(pzElement).SetProperty(iCode, OzmPropertyValue(OzuString(strValue)));
} catch (...) {
    RethrowLogged("OzaSetElementTextProperty");
}

void OzaSetElementIntegerProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, std::int32_t iValue) try {
    st_Element(pzElement).SetIntegerProperty(zKey, iValue);
} catch (...) {
    RethrowLogged("OzaSetElementIntegerProperty");
}

void OzaSetElementIntegerProperty(OzmElementPtr pzElement, std::int32_t iCode, std::int32_t iValue) try {
    st_Container(pzElement).SetProperty(iCode, OzmPropertyValue(iValue));
} catch (...) {
    RethrowLogged("OzaSetElementIntegerProperty");
}

void OzaSetElementFloatingPointProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, double dValue) try {
    st_Element(pzElement).SetFloatingPointProperty(zKey, dValue);
} catch (...) {
    RethrowLogged("OzaSetElementFloatingPointProperty");
}

void OzaSetElementFloatingPointProperty(OzmElementPtr pzElement, std::int32_t iCode, double dValue) try {
    st_Container(pzElement).SetProperty(iCode, OzmPropertyValue(dValue));
} catch (...) {
    RethrowLogged("OzaSetElementFloatingPointProperty");
}

void OzaSetElementMaterialColorProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey,
                                        OzmMaterialColorDef zColor) try {
    st_SetColor(pzElement, zKey, zColor);
} catch (...) {
    RethrowLogged("OzaSetElementMaterialColorProperty");
}

void OzaSetElementMaterialColorProperty(OzmElementPtr pzElement, std::int32_t iCode, OzmMaterialColorDef zColor) try {
    st_SetColor(pzElement, iCode, zColor);
} catch (...) {
    RethrowLogged("OzaSetElementMaterialColorProperty");
}

void OzaRemoveElementProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey) try {
    st_Element(pzElement).RemoveProperty(zKey);
} catch (...) {
    RethrowLogged("OzaRemoveElementProperty");
}

}  // namespace ozn
