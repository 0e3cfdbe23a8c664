/*
 * Applies a 4x4 matrix to those property values that describe geometry and leaves the others
 * alone. TransformProperties chooses by major type, and for vectors, arrays and curves also by the
 * exact type, since the same storage may hold plain numbers. Fixed-size values are changed in
 * place because one value owns them; shared kinds are computed into a new object and a new block,
 * so copies that share the old block keep the old geometry.
 */
#include <algorithm>

#include "ozn/support/Vector.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/property/PropertyPayload.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {

namespace {

/// Stricter than OzaTransformCoord, which clamps a small weight and accepts a negative one.
void st_TransformPoint(double dZeroTol, const double* adMatrix, double* adPoint) {
    // The weight of 1 lets the translation part of the matrix act on the point.
    const double adOldPoint[4] = {adPoint[0], adPoint[1], adPoint[2], 1};
    double adNewPoint[4];
    zqMtxPrd(4, 4, 1, adMatrix, adOldPoint, adNewPoint);
    // Checked before adPoint is written, so a refused point keeps its coordinates.
    OZN_ASSERT(adNewPoint[3] >= dZeroTol);
    // Brings the weight back to 1: a product of (2, 4, 6, 2) gives a scale of 0.5 and the point
    // (1, 2, 3).
    const double dScale = 1 / adNewPoint[3];
    for (int i = 0; i < 3; ++i) adPoint[i] = adNewPoint[i] * dScale;
}

// Types other than point and direction pass through unchanged. Under a translation by (5, 0, 0),
// the point (1, 2, 3) becomes (6, 2, 3), while the direction (1, 2, 3) stays the same.
void st_TransformFloatingPoint3(double dZeroTol, const double* adMatrix, OzmEnumPropertyType eType,
                                double* adValue) try {
    if (eType == OZM_PROPTYPE_POINT) {
        st_TransformPoint(dZeroTol, adMatrix, adValue);
    } else if (eType == OZM_PROPTYPE_DIRECTION) {
        // The weight of 0 cancels the translation. The result is not normalised, so a scaling
        // matrix changes its length.
        const double adOldDirection[4] = {adValue[0], adValue[1], adValue[2], 0};
        double adNewDirection[4];
        zqMtxPrd(4, 4, 1, adMatrix, adOldDirection, adNewDirection);
        std::copy_n(adNewDirection, 3, adValue);
    }
} catch (...) {
    RethrowLogged("st_TransformFloatingPoint3");
}

void st_TransformMatrix(const double* adMatrix, double* adValue) {
    // The old value is a factor of the product, so the result needs its own buffer until all 16
    // numbers are done.
    double adProduct[16];
    zqMtxPrd(4, 4, 4, adMatrix, adValue, adProduct);
    std::copy_n(adProduct, 16, adValue);
}

/// Numbers behind the last whole triple stay as they are.
HeldArray st_TransformFloatingPointArray(double dZeroTol, const double* adMatrix, HeldArray zPoints) try {
    // With 8 numbers the loop runs for i = 0 and 3 and stops at 6, because 9 > 8. It works on its
    // own copy of the array, so an error halfway leaves the stored points as they were.
    for (std::size_t i = 0; i + 3 <= zPoints.size(); i += 3) st_TransformPoint(dZeroTol, adMatrix, &zPoints[i]);
    return zPoints;
} catch (...) {
    RethrowLogged("st_TransformFloatingPointArray");
}

bool st_Is3DCurve(const _nw_curv* pzNbs) try {
    std::int32_t nDimension = 0;
    OZN_REQUIRE(ac_GetNbcDimension(pzNbs, &nDimension) == 0, "ac_GetNbcDimension");
    // Any dimension but 2 counts as 3D.
    return nDimension != 2;
} catch (...) {
    RethrowLogged("st_Is3DCurve");
}

OzmAutoNwCurvPtr st_TransformCurve(double dZeroTol, const double* adMatrix, const _nw_curv* pzNbs) try {
    OZN_ASSERT(pzNbs);
    // Refuses a 2D curve before a copy is made, even if its type says CURVE_3D.
    OZN_REQUIRE(st_Is3DCurve(pzNbs), "st_Is3DCurve( pzNbs )");
    OzmAutoNwCurvPtr pzNbsCopy;
    // A copy fails only for want of memory, which a caller that goes on past a failed value must not take for a
    // refusal.
    if (nwCpyNbs(pzNbs, &pzNbsCopy) != 0) throw OzuOutOfMemoryError("pzNbsCopy");
    const double adTolerance[2] = {dZeroTol, dZeroTol};
    // Changes the copy; the curve in the shared block is const and may belong to other values too.
    OZN_REQUIRE(nwMtxNbs(adTolerance, adMatrix, pzNbsCopy) == 0, "nwMtxNbs");
    return pzNbsCopy;
} catch (...) {
    RethrowLogged("st_TransformCurve");
}

OzmAutoNfSurfPtr st_TransformSurface(double dZeroTol, const double* adMatrix, const _nf_surf* pzNbf) try {
    OZN_ASSERT(pzNbf);
    OzmAutoNfSurfPtr pzNbfCopy;
    if (nfCpyNbf(pzNbf, &pzNbfCopy) != 0) throw OzuOutOfMemoryError("pzNbfCopy");
    const double adTolerance[2] = {dZeroTol, dZeroTol};
    OZN_REQUIRE(nfMtxNbf(adTolerance, adMatrix, pzNbfCopy) == 0, "nfMtxNbf");
    return pzNbfCopy;
} catch (...) {
    RethrowLogged("st_TransformSurface");
}

HeldPolygonSet st_TransformDefaultPolygonSet(double dZeroTol, const double* adMatrix,
                                             const OzmDefaultPolygonSet* pzPolySet) try {
    // The clone is owned here, so it is freed if the transformation throws.
    HeldPolygonSet pzClone(pzPolySet->CreateClone());
    pzClone->Transform(dZeroTol, adMatrix);
    return pzClone;
} catch (...) {
    RethrowLogged("st_TransformDefaultPolygonSet");
}

}  // namespace

void OzmPropertyValue::TransformProperties(double dZeroTol, const double* adMatrix) try {
    switch (GetPropertyMajorType()) {
        case OZM_PROPTYPE_FLOATING_POINT_3:
            st_TransformFloatingPoint3(dZeroTol, adMatrix, m_eType, m_zValue.adFixed);
            break;
        case OZM_PROPTYPE_TRANSFORMATION:
            st_TransformMatrix(adMatrix, m_zValue.adFixed);
            break;
        case OZM_PROPTYPE_FLOATING_ARRAY:
            // Only arrays of points have coordinates to move; other arrays are left as they are,
            // and so are curves that are not CURVE_3D.
            if (m_eType != OZM_PROPTYPE_POINT_ARRAY) break;
            *this = MakeShared(m_eType, st_TransformFloatingPointArray(dZeroTol, adMatrix, GetShared<HeldArray>()));
            break;
        case OZM_PROPTYPE_CURVE:
            if (m_eType != OZM_PROPTYPE_CURVE_3D) break;
            *this = MakeShared(m_eType, st_TransformCurve(dZeroTol, adMatrix, GetCurveValue()));
            break;
        case OZM_PROPTYPE_SURFACE:
            *this = MakeShared(OZM_PROPTYPE_SURFACE, st_TransformSurface(dZeroTol, adMatrix, GetSurfaceValue()));
            break;
        case OZM_PROPTYPE_POLYGON_SET:
            *this = MakeShared(OZM_PROPTYPE_POLYGON_SET,
                               st_TransformDefaultPolygonSet(dZeroTol, adMatrix, GetDefaultPolygonSetValue()));
            break;
        default:
            break;
    }
} catch (...) {
    RethrowLogged("OzmPropertyValue::TransformProperties");
}

}  // namespace ozn
