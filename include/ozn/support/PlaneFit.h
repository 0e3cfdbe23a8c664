#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// Fits the least-squares plane through `count` points of three doubles each, and returns 0. It writes their centre,
/// two unit vectors in the plane and the unit normal, whose sign is arbitrary.
///
/// `tolerances` holds a length, a relative zero and an angle in radians. The fit fails for points that lie within the
/// length of their centre, or along one line to within the angle. It does not matter how far they are from the plane.
OZN_API std::int32_t vmInfinitePlaneFromPoints(const double* tolerances, std::int32_t count, const double* points,
                                               double* origin, double* axis1, double* axis2, double* normal) noexcept;

}  // namespace ozn
