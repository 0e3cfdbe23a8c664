/*
 * Multiplies a point or a direction by a 4x4 matrix in homogeneous coordinates. A point gets 1 as
 * its fourth component and is divided by the resulting weight; a direction gets 0 and is
 * normalised instead.
 */
#include "ozn/model/archive/OzaTransform.h"

#include <cmath>

#include "ozn/support/Vector.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

void OzaTransformCoord(double dTolerance, const double* adXform, const double* adOldCoord, double* adNewCoord) try {
    OZN_REQUIRE(adXform, "adXform != NULL");
    OZN_REQUIRE(adOldCoord, "adOldCoord != NULL");
    OZN_REQUIRE(adNewCoord, "adNewCoord != NULL");

    const double adPoint[4] = {adOldCoord[0], adOldCoord[1], adOldCoord[2], 1};
    double adProduct[4];
    zqMtxPrd(4, 4, 1, adXform, adPoint, adProduct);

    double dDivisor = std::abs(adProduct[3]);
    const auto raiseDivisorTo = [&](double dLeast) {
        if (dDivisor >= dLeast) return;
        OzuErrorLog::ErrorClear("OzaTransformCoord", 0, "Too small weight");
        dDivisor = dLeast;
    };
    raiseDivisorTo(dTolerance);
    // Keeps each result within 1 / dTolerance: for a product of (2000, 0, 0) with weight 0.001 and
    // tolerance 0.00001, the divisor rises to 0.02 and the first coordinate becomes 100000.
    for (int i = 0; i < 3; ++i) raiseDivisorTo(std::abs(adProduct[i]) * dTolerance);

    // The divisor is a magnitude, so the sign of the weight is put back here.
    const double dFactor = (adProduct[3] >= 0 ? 1.0 : -1.0) / dDivisor;
    for (int i = 0; i < 3; ++i) adNewCoord[i] = adProduct[i] * dFactor;
} catch (...) {
    RethrowLogged("OzaTransformCoord");
}

void OzaTransformDirection(double dTolerance, const double* adXform, const double* adOldDir, double* adNewDir) try {
    OZN_REQUIRE(adXform, "adXform != NULL");
    OZN_REQUIRE(adOldDir, "adOldDir != NULL");
    OZN_REQUIRE(adNewDir, "adNewDir != NULL");

    const double adDirection[4] = {adOldDir[0], adOldDir[1], adOldDir[2], 0};
    double adProduct[4];
    zqMtxPrd(4, 4, 1, adXform, adDirection, adProduct);
    OZN_REQUIRE(zqVecNrm(dTolerance, adProduct, adNewDir) >= dTolerance, "direction becomes 0-length");
} catch (...) {
    RethrowLogged("OzaTransformDirection");
}

}  // namespace ozn
