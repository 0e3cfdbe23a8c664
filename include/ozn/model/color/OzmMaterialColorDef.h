#pragma once

#include <cstdint>

#include "ozn/Export.h"

// Colour definitions as plain values. Components and strengths lie in [0, 1], and shininess in [0, 128].
namespace ozn {

enum OzmMaterialColorType : std::int32_t {
    OZM_MATERIAL_COLOR_UNKNOWN = 0,
    OZM_MATERIAL_COLOR_RGB = 1,
    OZM_MATERIAL_COLOR_ALPHA = 2,
    OZM_MATERIAL_COLOR_RGBA = 3,
    OZM_MATERIAL_COLOR_MAT_STRENGTH = 4,
    OZM_MATERIAL_COLOR_MAT_RGBA = 5,
};

inline constexpr std::int32_t NUM_VALUE_RGB = 3;
inline constexpr std::int32_t NUM_VALUE_RGBA = 4;
inline constexpr std::int32_t NUM_VALUE_MAT_STRENGTH = 9;
inline constexpr std::int32_t NUM_VALUE_MAT_RGBA = 17;

struct OzmMaterialColorDefRgb {
    double dRed, dGreen, dBlue;
};

struct OzmMaterialColorDefRgba {
    double dRed, dGreen, dBlue, dAlpha;
};

/// A material whose four colours are multiples of one.
struct OzmMaterialColorDefMaterialStrength {
    OzmMaterialColorDefRgba zRgba;
    double adStrength[4];
    double dShininess;
};

/// A material of four free colours. The mean of the first two is its plain colour.
struct OzmMaterialColorDefMaterialRgba {
    OzmMaterialColorDefRgba azRgba[4];
    double dShininess;
};

/// A colour of any kind. The values come in the order of that kind's structure; the rest are never read.
struct OzmMaterialColorDef {
    OzmMaterialColorType eType;
    double adValue[NUM_VALUE_MAT_RGBA];
};

/// Orders definitions so that nearly equal ones are neighbours. It is -1 for an unknown kind.
OZN_API double OzaGetMaterialColorHashKey(const OzmMaterialColorDef& zDef);

/// Whether both have the same known kind, and values within 1e-12.
OZN_API bool OzaIsEqualMaterialColor(OzmMaterialColorDef zDef1, OzmMaterialColorDef zDef2);

/// Compares red, green and blue only. False unless each is RGB or RGBA.
OZN_API bool OzaIsEqualRgbColor(OzmMaterialColorDef zDef1, OzmMaterialColorDef zDef2);

/// Compares alpha only. False unless each is alpha or RGBA.
OZN_API bool OzaIsEqualMaterialColorAlpha(OzmMaterialColorDef zDef1, OzmMaterialColorDef zDef2);

// The conversions throw OzuRuntimeError for an unknown kind, and for turning a bare alpha into anything else.
// Strengths scale alpha as well. Ranges are not checked.

OZN_API void OzaConvertMaterialColorToRgba(OzmMaterialColorDef zDef, OzmMaterialColorDefRgba* pzRgba);
OZN_API void OzaConvertMaterialColorToRgb(OzmMaterialColorDef zDef, OzmMaterialColorDefRgb* pzRgb);
OZN_API void OzaConvertMaterialColorToAlpha(OzmMaterialColorDef zDef, double* pdAlpha);

/// `dThird`, `dFourth` and `dShininess` stand in for the strengths and shininess that `zDef` does not determine.
OZN_API void OzaConvertMaterialColorToMaterialStrength(OzmMaterialColorDef zDef, double dThird, double dFourth,
                                                       double dShininess,
                                                       OzmMaterialColorDefMaterialStrength* pzMaterial);

/// `zThird`, `zFourth` and `dShininess` complete an RGB or RGBA colour.
OZN_API void OzaConvertMaterialColorToMaterialRgba(OzmMaterialColorDef zDef, OzmMaterialColorDefRgba zThird,
                                                   OzmMaterialColorDefRgba zFourth, double dShininess,
                                                   OzmMaterialColorDefMaterialRgba* pzMaterial);

}  // namespace ozn
