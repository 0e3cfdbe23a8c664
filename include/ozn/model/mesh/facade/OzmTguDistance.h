#pragma once

#include "ozn/Export.h"

namespace ozn {

OZN_API float OzaTguGetSquareDistancePointToSegment(const float a[3], const float b[3], const float point[3]);

/// Exact between the two limits, which are squared distances too. The answer may be 0 for a triangle nearer than
/// `limits[0]`, and is `limits[1]` for one further away than that.
OZN_API float OzaTguGetSquareDistancePointToTriangle(const float corners[9], const float point[3],
                                                     const float limits[2]);

}  // namespace ozn
