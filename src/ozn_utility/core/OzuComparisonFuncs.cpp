#include "ozn/utility/core/OzuComparisonFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ozn/utility/math/EMatrix4.h"

namespace ozn {

bool OzuComparisonFuncs::IsTextMatch(const char* a, const char* b) { return *a && std::strcmp(a, b) == 0; }

bool OzuComparisonFuncs::IsTextIncludeOther(const char* a, const char* b, bool* pSame, std::int32_t* pLength) {
    std::size_t shared = 0;
    while (a[shared] && a[shared] == b[shared]) ++shared;
    if (pSame) *pSame = a[shared] == b[shared];
    if (pLength) *pLength = static_cast<std::int32_t>(shared);
    return !a[shared] || !b[shared];
}

bool OzuComparisonFuncs::IsTransformMatrixMatch(double tolerance, double relativeTolerance, const double* a,
                                                const double* b) {
    for (int i = 0; i < 16; ++i) {
        double allowed = tolerance;
        const bool isTranslation = i == 3 || i == 7 || i == 11;
        if (isTranslation && relativeTolerance > 0) {
            allowed = std::max(tolerance, relativeTolerance * std::max(std::abs(a[i]), std::abs(b[i])));
        }
        if (!(std::abs(a[i] - b[i]) <= allowed)) return false;
    }
    return true;
}

bool OzuComparisonFuncs::IsTransformMatrixMatch(double tolerance, double relativeTolerance, const EMatrix4& a,
                                                const EMatrix4& b) {
    double columnsOfA[16];
    double columnsOfB[16];
    for (std::uint32_t i = 0; i < 16; ++i) {
        columnsOfA[i] = a.GetElement(i % 4, i / 4);
        columnsOfB[i] = b.GetElement(i % 4, i / 4);
    }
    return IsTransformMatrixMatch(tolerance, relativeTolerance, columnsOfA, columnsOfB);
}

}  // namespace ozn
