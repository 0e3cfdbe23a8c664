#pragma once

#include <cstdint>
#include <string>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/color/OzmMaterialColorDef.h"
#include "ozn/model/element/OzmElement.h"

// An element's properties, by key or by the key's meaning code. A getter answers false, and leaves its outputs alone,
// when there is no such property; it fails on a property of another kind.

namespace ozn {

/// By key, a null output only asks whether there is a property.
OZN_API bool OzaGetElementTextProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, std::string* pzValue);
OZN_API bool OzaGetElementTextProperty(OzmElementPtr pzElement, std::int32_t iCode, std::string* pzValue);
OZN_API bool OzaGetElementIntegerProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, std::int32_t* piValue);
OZN_API bool OzaGetElementIntegerProperty(OzmElementPtr pzElement, std::int32_t iCode, std::int32_t* piValue);
OZN_API bool OzaGetElementFloatingPointProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, double* pdValue);
OZN_API bool OzaGetElementFloatingPointProperty(OzmElementPtr pzElement, std::int32_t iCode, double* pdValue);
OZN_API bool OzaGetElementMaterialColorProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey,
                                                OzmMaterialColorDef* pzColor);
OZN_API bool OzaGetElementMaterialColorProperty(OzmElementPtr pzElement, std::int32_t iCode,
                                                OzmMaterialColorDef* pzColor);

/// A colour of any kind as red, green, blue and alpha. A part that it does not define is left alone.
/// Every output may be null.
OZN_API bool OzaGetElementMaterialColorRgbaProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, double* adRgb,
                                                    bool* pbRgbDefined, double* pdAlpha, bool* pbAlphaDefined);
OZN_API bool OzaGetElementMaterialColorRgbaProperty(OzmElementPtr pzElement, std::int32_t iCode, double* adRgb,
                                                    bool* pbRgbDefined, double* pdAlpha, bool* pbAlphaDefined);

OZN_API void OzaSetElementTextProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey,
                                       const std::string& strValue);
OZN_API void OzaSetElementTextProperty(OzmElementPtr pzElement, std::int32_t iCode, const std::string& strValue);
OZN_API void OzaSetElementIntegerProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, std::int32_t iValue);
OZN_API void OzaSetElementIntegerProperty(OzmElementPtr pzElement, std::int32_t iCode, std::int32_t iValue);
OZN_API void OzaSetElementFloatingPointProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey, double dValue);
OZN_API void OzaSetElementFloatingPointProperty(OzmElementPtr pzElement, std::int32_t iCode, double dValue);

/// A definition of unknown kind removes the property, whatever it holds.
OZN_API void OzaSetElementMaterialColorProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey,
                                                OzmMaterialColorDef zColor);
OZN_API void OzaSetElementMaterialColorProperty(OzmElementPtr pzElement, std::int32_t iCode,
                                                OzmMaterialColorDef zColor);

OZN_API void OzaRemoveElementProperty(OzmElementPtr pzElement, const OzmPropertyKey& zKey);

}  // namespace ozn
