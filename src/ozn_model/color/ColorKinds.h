#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>

#include "ozn/model/color/OzmMaterialColorDef.h"

namespace ozn::color {

inline constexpr double kTolerance = 1e-12;

struct Kind {
    std::size_t count;
    double lastLimit;  ///< The upper limit of the last value; the others end at 1.
    double hashOffset;
    const char* outOfRangeText;
    const char* tooFewValuesText;
    const char* logName;
};

inline constexpr Kind kKinds[] = {
    {NUM_VALUE_RGB, 1, 0, "st_IsValidRgb( zRgb )", "nRead == NUM_VALUE_RGB",
     "OzmMaterialColorContainer::GetInstanceForRGB"},
    {1, 1, 4, "0 <= dAlpha && dAlpha <= 1.0", "nRead == 1", "OzmMaterialColorContainer::GetInstanceForAlpha"},
    {NUM_VALUE_RGBA, 1, 6, "st_IsValidRgba( zRgba )", "nRead == NUM_VALUE_RGBA",
     "OzmMaterialColorContainer::GetInstanceForRGBA"},
    {NUM_VALUE_MAT_STRENGTH, 128, 11, "st_IsValidMaterialStrength( zValue )", "nRead == NUM_VALUE_MAT_STRENGTH",
     "OzmMaterialColorContainer::GetInstanceForMaterialStrength"},
    {NUM_VALUE_MAT_RGBA, 128, 21, "st_IsValidMaterialRgba( zValue )", "nRead == NUM_VALUE_MAT_RGBA",
     "OzmMaterialColorContainer::GetInstanceForMaterialRGBA"},
};

/// Null for an unknown kind.
inline const Kind* KindOf(const OzmMaterialColorDef& zDef) {
    const bool bKnown = zDef.eType >= OZM_MATERIAL_COLOR_RGB && zDef.eType <= OZM_MATERIAL_COLOR_MAT_RGBA;
    return bKnown ? &kKinds[zDef.eType - OZM_MATERIAL_COLOR_RGB] : nullptr;
}

/// The values that the definition's kind uses.
template <class Def>
auto ValuesOf(Def& zDef) {
    const Kind* pKind = KindOf(zDef);
    return std::span(zDef.adValue, pKind ? pKind->count : 0);
}

inline bool IsNear(double a, double b) { return std::abs(a - b) <= kTolerance; }

/// The doubles of one kind's structure, in order.
template <class Structure>
using Doubles = std::array<double, sizeof(Structure) / sizeof(double)>;

template <class Structure>
OzmMaterialColorDef MakeDef(OzmMaterialColorType eType, const Structure& zValue) {
    OzmMaterialColorDef zDef{eType, {}};
    const auto values = std::bit_cast<Doubles<Structure>>(zValue);
    std::copy(values.begin(), values.end(), zDef.adValue);
    return zDef;
}

template <class Structure>
Structure As(const OzmMaterialColorDef& zDef) {
    Doubles<Structure> values;
    std::copy_n(zDef.adValue, values.size(), values.begin());
    return std::bit_cast<Structure>(values);
}

}  // namespace ozn::color
