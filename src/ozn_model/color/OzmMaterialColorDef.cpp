#include "ozn/model/color/OzmMaterialColorDef.h"

#include <numeric>
#include <optional>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/color/ColorKinds.h"

namespace ozn {
namespace {

using namespace color;
using Rgba = OzmMaterialColorDefRgba;
using Strength = OzmMaterialColorDefMaterialStrength;
using Material = OzmMaterialColorDefMaterialRgba;

/// The ratio of two zeros.
constexpr double kAnyFactor = -1;

Doubles<Rgba> st_Components(const Rgba& c) { return std::bit_cast<Doubles<Rgba>>(c); }

Rgba st_Scaled(double factor, const Rgba& c) {
    return {factor * c.dRed, factor * c.dGreen, factor * c.dBlue, factor * c.dAlpha};
}

Rgba st_Mean(const Rgba& a, const Rgba& b) {
    return {(a.dRed + b.dRed) / 2, (a.dGreen + b.dGreen) / 2, (a.dBlue + b.dBlue) / 2, (a.dAlpha + b.dAlpha) / 2};
}

std::optional<double> st_SplitColorValue(double dNumerator, double dDenominator) try {
    constexpr double kZero = 1e-15;
    OZN_ASSERT(0 <= dNumerator && 0 <= dDenominator);
    if (dDenominator > kZero) return dNumerator / dDenominator;
    if (dNumerator > kZero) return std::nullopt;
    return kAnyFactor;
} catch (...) {
    RethrowLogged("st_SplitColorValue");
}

/// The factor that turns `base` into `multiple`, if there is one.
std::optional<double> st_SplitRgba(const Rgba& multiple, const Rgba& base) try {
    Doubles<Rgba> ratios;
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        const auto ratio = st_SplitColorValue(st_Components(multiple)[i], st_Components(base)[i]);
        if (!ratio) return std::nullopt;
        ratios[i] = *ratio;
    }
    const double factor = std::max(0.0, *std::max_element(ratios.begin(), ratios.end()));
    const auto agrees = [factor](double ratio) { return ratio == kAnyFactor || IsNear(ratio, factor); };
    return std::all_of(ratios.begin(), ratios.end(), agrees) ? std::optional(factor) : std::nullopt;
} catch (...) {
    RethrowLogged("st_SplitRgba");
}

/// Whether `smaller` is `larger` scaled down.
bool st_IsLargeRgba(const Rgba& larger, const Rgba& smaller) try {
    for (std::size_t i = 0; i < NUM_VALUE_RGBA; ++i) {
        if (st_Components(smaller)[i] > st_Components(larger)[i]) return false;
    }
    return st_SplitRgba(smaller, larger).has_value();
} catch (...) {
    RethrowLogged("st_IsLargeRgba");
}

/// Expresses the four colours as multiples of the largest, as far as they are proportional.
Strength st_SplitMaterial(const Material& zMaterial, double dThird, double dFourth) {
    const Rgba* sets = zMaterial.azRgba;
    Rgba base = sets[0];
    if (!st_IsLargeRgba(sets[0], sets[1])) {
        if (!st_IsLargeRgba(sets[1], sets[0])) {
            return {st_Mean(sets[0], sets[1]), {1, 1, dThird, dFourth}, zMaterial.dShininess};
        }
        base = sets[1];
    }
    for (const Rgba& set : {sets[2], sets[3]}) {
        if (st_IsLargeRgba(set, base)) base = set;
    }
    Strength zResult{base, {0, 0, dThird, dFourth}, zMaterial.dShininess};
    for (int i = 0; i < 4; ++i) zResult.adStrength[i] = st_SplitRgba(sets[i], base).value_or(zResult.adStrength[i]);
    return zResult;
}

/// The plain colour of any kind that has one.
Rgba st_ToRgba(const OzmMaterialColorDef& zDef) {
    OZN_REQUIRE(zDef.eType != OZM_MATERIAL_COLOR_ALPHA, "not supported color type");
    OZN_REQUIRE(KindOf(zDef), "Invalid type of color");
    Rgba zRgba;
    OzaConvertMaterialColorToRgba(zDef, &zRgba);
    return zRgba;
}

bool st_BothAre(const OzmMaterialColorDef& a, const OzmMaterialColorDef& b, OzmMaterialColorType eOtherThanRgba) {
    const auto fits = [=](OzmMaterialColorType e) { return e == eOtherThanRgba || e == OZM_MATERIAL_COLOR_RGBA; };
    return fits(a.eType) && fits(b.eType);
}

}  // namespace

double OzaGetMaterialColorHashKey(const OzmMaterialColorDef& zDef) {
    const Kind* pKind = KindOf(zDef);
    return pKind ? std::accumulate(zDef.adValue, zDef.adValue + pKind->count, pKind->hashOffset) : -1.0;
}

bool OzaIsEqualMaterialColor(OzmMaterialColorDef zDef1, OzmMaterialColorDef zDef2) {
    const auto values = ValuesOf(zDef1);
    return zDef1.eType == zDef2.eType && !values.empty() &&
           std::equal(values.begin(), values.end(), zDef2.adValue, IsNear);
}

bool OzaIsEqualRgbColor(OzmMaterialColorDef zDef1, OzmMaterialColorDef zDef2) {
    return st_BothAre(zDef1, zDef2, OZM_MATERIAL_COLOR_RGB) &&
           std::equal(zDef1.adValue, zDef1.adValue + NUM_VALUE_RGB, zDef2.adValue, IsNear);
}

bool OzaIsEqualMaterialColorAlpha(OzmMaterialColorDef zDef1, OzmMaterialColorDef zDef2) {
    return st_BothAre(zDef1, zDef2, OZM_MATERIAL_COLOR_ALPHA) && IsNear(ValuesOf(zDef1).back(), ValuesOf(zDef2).back());
}

void OzaConvertMaterialColorToRgba(OzmMaterialColorDef zDef, OzmMaterialColorDefRgba* pzRgba) try {
    OZN_REQUIRE(pzRgba, "NULL input");
    switch (zDef.eType) {
        case OZM_MATERIAL_COLOR_RGB:
            *pzRgba = {zDef.adValue[0], zDef.adValue[1], zDef.adValue[2], 1};
            break;
        case OZM_MATERIAL_COLOR_ALPHA:
            ThrowRuntimeError("RGB is not defined.");
        case OZM_MATERIAL_COLOR_RGBA:
            *pzRgba = As<Rgba>(zDef);
            break;
        case OZM_MATERIAL_COLOR_MAT_STRENGTH: {
            const auto zStrength = As<Strength>(zDef);
            *pzRgba = st_Scaled((zStrength.adStrength[0] + zStrength.adStrength[1]) / 2, zStrength.zRgba);
            break;
        }
        case OZM_MATERIAL_COLOR_MAT_RGBA: {
            const auto zMaterial = As<Material>(zDef);
            *pzRgba = st_Mean(zMaterial.azRgba[0], zMaterial.azRgba[1]);
            break;
        }
        default:
            ThrowRuntimeError("Invalid type of color");
    }
} catch (...) {
    RethrowLogged("OzaConvertMaterialColorToRgba");
}

void OzaConvertMaterialColorToRgb(OzmMaterialColorDef zDef, OzmMaterialColorDefRgb* pzRgb) try {
    OZN_REQUIRE(pzRgb, "NULL input");
    const Rgba zRgba = st_ToRgba(zDef);
    *pzRgb = {zRgba.dRed, zRgba.dGreen, zRgba.dBlue};
} catch (...) {
    RethrowLogged("OzaConvertMaterialColorToRgb");
}

void OzaConvertMaterialColorToAlpha(OzmMaterialColorDef zDef, double* pdAlpha) try {
    OZN_REQUIRE(pdAlpha, "NULL input");
    *pdAlpha = zDef.eType == OZM_MATERIAL_COLOR_ALPHA ? zDef.adValue[0] : st_ToRgba(zDef).dAlpha;
} catch (...) {
    RethrowLogged("OzaConvertMaterialColorToAlpha");
}

void OzaConvertMaterialColorToMaterialStrength(OzmMaterialColorDef zDef, double dThird, double dFourth,
                                               double dShininess, OzmMaterialColorDefMaterialStrength* pzMaterial) try {
    OZN_REQUIRE(pzMaterial, "NULL input");
    if (zDef.eType == OZM_MATERIAL_COLOR_MAT_STRENGTH) {
        *pzMaterial = As<Strength>(zDef);
    } else if (zDef.eType == OZM_MATERIAL_COLOR_MAT_RGBA) {
        *pzMaterial = st_SplitMaterial(As<Material>(zDef), dThird, dFourth);
    } else {
        *pzMaterial = {st_ToRgba(zDef), {1, 1, dThird, dFourth}, dShininess};
    }
} catch (...) {
    RethrowLogged("OzaConvertMaterialColorToMaterialStrength");
}

void OzaConvertMaterialColorToMaterialRgba(OzmMaterialColorDef zDef, OzmMaterialColorDefRgba zThird,
                                           OzmMaterialColorDefRgba zFourth, double dShininess,
                                           OzmMaterialColorDefMaterialRgba* pzMaterial) try {
    OZN_REQUIRE(pzMaterial, "NULL input");
    if (zDef.eType == OZM_MATERIAL_COLOR_MAT_RGBA) {
        *pzMaterial = As<Material>(zDef);
    } else if (zDef.eType == OZM_MATERIAL_COLOR_MAT_STRENGTH) {
        const auto zStrength = As<Strength>(zDef);
        for (int i = 0; i < 4; ++i) pzMaterial->azRgba[i] = st_Scaled(zStrength.adStrength[i], zStrength.zRgba);
        pzMaterial->dShininess = zStrength.dShininess;
    } else {
        const Rgba zRgba = st_ToRgba(zDef);
        *pzMaterial = {{zRgba, zRgba, zThird, zFourth}, dShininess};
    }
} catch (...) {
    RethrowLogged("OzaConvertMaterialColorToMaterialRgba");
}

}  // namespace ozn
