#pragma once

#include <cstdint>

#include "ozn/Export.h"

// Vectors of three doubles and column-major matrices. A 4x4 transformation has its translation in elements 12 to 14.
namespace ozn {

/// A point or direction, as the polygon and point interfaces pass it.
struct _qh_vec {
    double x, y, z;
};

/// c = a x b, where a is rows x inner and b is inner x cols. `c` must not overlap an input.
inline void zqMtxPrd(std::int32_t rows, std::int32_t inner, std::int32_t cols, const double* a, const double* b,
                     double* c) noexcept {
    for (std::int32_t col = 0; col < cols; ++col) {
        for (std::int32_t row = 0; row < rows; ++row) {
            double sum = 0;
            for (std::int32_t k = 0; k < inner; ++k) sum += a[k * rows + row] * b[col * inner + k];
            c[col * rows + row] = sum;
        }
    }
}

OZN_API void zqMtxCpy(std::int32_t rows, std::int32_t cols, const double* source, double* target) noexcept;

/// Makes `m` the n x n identity.
OZN_API void zqMtxUnt(std::int32_t n, double* m) noexcept;

/// Sets all three elements.
OZN_API void zqVecIni(double* v, double value) noexcept;

/// Writes the unit vector of `in` and returns 0. When the length is below `tol`, zero or not finite, it returns
/// non-zero and leaves `out` alone. `in` may be `out`.
OZN_API std::int32_t zqVecUnt(double tol, const double* in, double* out) noexcept;

/// Returns the length of `v` and writes its unit vector, or zeros when the length is below `tol` or zero.
OZN_API double zqVecNrm(double tol, const double* v, double* unit) noexcept;

}  // namespace ozn
