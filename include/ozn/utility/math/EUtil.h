#pragma once

#include <cmath>

#include "ozn/Export.h"

namespace ozn {

/// A number is valid when it is zero or normal: not infinite, not NaN and not denormal.
class OZN_API EUtil {
public:
    EUtil() = delete;

    static bool IsValidFloat(float value) { return value == 0 || std::isnormal(value); }
    static bool IsValidDouble(double value) { return value == 0 || std::isnormal(value); }
};

}  // namespace ozn
