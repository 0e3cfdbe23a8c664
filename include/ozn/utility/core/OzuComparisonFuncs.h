#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

class EMatrix4;

class OZN_API OzuComparisonFuncs {
public:
    OzuComparisonFuncs() = delete;

    /// Equal byte for byte and not empty.
    static bool IsTextMatch(const char* a, const char* b);

    /// Whether one text begins with the other. `pSame` tells whether they are equal, `pLength` how
    /// many leading bytes they share; either may be null.
    static bool IsTextIncludeOther(const char* a, const char* b, bool* pSame, std::int32_t* pLength);

    /// Compares 16 elements within `tolerance`. Translations may also differ by `relativeTolerance`
    /// times their size, if that is positive.
    ///
    /// Unlike the library's other arrays of 16 doubles, these are the transpose of an EMatrix4:
    /// the translation is in elements 3, 7 and 11.
    static bool IsTransformMatrixMatch(double tolerance, double relativeTolerance, const double* a, const double* b);
    static bool IsTransformMatrixMatch(double tolerance, double relativeTolerance, const EMatrix4& a,
                                       const EMatrix4& b);
};

}  // namespace ozn
