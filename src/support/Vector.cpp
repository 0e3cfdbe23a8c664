/*
 * Fills and copies matrices stored as flat arrays, and measures and scales vectors of three
 * doubles.
 */
#include "ozn/support/Vector.h"

#include <algorithm>
#include <cmath>

namespace ozn {
namespace {

double st_Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// The two ranges may be identical but must not partly overlap.
void zqMtxCpy(std::int32_t rows, std::int32_t cols, const double* source, double* target) noexcept {
    if (source != target) std::copy_n(source, rows * cols, target);
}

void zqMtxUnt(std::int32_t n, double* m) noexcept {
    std::fill_n(m, n * n, 0.0);
    for (std::int32_t i = 0; i < n; ++i) m[i * n + i] = 1;
}

void zqVecIni(double* v, double value) noexcept { std::fill_n(v, 3, value); }

std::int32_t zqVecUnt(double tol, const double* in, double* out) noexcept {
    if (!in || !out) return 1;
    const double length = st_Length(in);
    // A NaN length passes both comparisons, so only isfinite stops it; on this return `out` is
    // left untouched.
    if (length < tol || length == 0 || !std::isfinite(length)) return 1;
    for (int i = 0; i < 3; ++i) out[i] = in[i] / length;
    return 0;
}

// Returns the true length even when `unit` is zeroed: (3, 0, 4) gives 5 and (0.6, 0, 0.8), but
// with `tol` 6 it gives 5 and zeros.
double zqVecNrm(double tol, const double* v, double* unit) noexcept {
    const double length = st_Length(v);
    const bool bTooShort = length < tol || length == 0;
    for (int i = 0; i < 3; ++i) unit[i] = bTooShort ? 0 : v[i] / length;
    return length;
}

}  // namespace ozn
