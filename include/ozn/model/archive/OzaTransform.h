#pragma once

#include "ozn/Export.h"

// `adXform` is 16 doubles with the translation in elements 12 to 14. Input and output may be the same array.
namespace ozn {

/// Never fails on a vanishing weight: it logs a warning and keeps each coordinate within 1 / `dTolerance`.
OZN_API void OzaTransformCoord(double dTolerance, const double* adXform, const double* adOldCoord, double* adNewCoord);

/// Gives a unit vector. Fails when the transformed direction is shorter than `dTolerance`.
OZN_API void OzaTransformDirection(double dTolerance, const double* adXform, const double* adOldDir, double* adNewDir);

}  // namespace ozn
