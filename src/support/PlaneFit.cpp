/*
 * Fits a plane to points by principal components. It builds the covariance about the centroid,
 * diagonalises it by Jacobi rotations and sorts the axes by spread: the two widest span the plane
 * and the narrowest is the normal. It returns 0, or 1 with the outputs untouched.
 */
#include "ozn/support/PlaneFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ozn {
namespace {

using Triple = std::array<double, 3>;
using Matrix = std::array<Triple, 3>;

/// One Jacobi rotation: clears m[p][q] of the symmetric `m`, and turns the rows of `axes` with it.
void st_Rotate(Matrix& m, Matrix& axes, int p, int q) {
    // Nothing to clear, and the next line would divide by zero.
    if (m[p][q] == 0) return;
    const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
    // The smaller root of t * t + 2 * theta * t - 1 = 0, so the turn is at most 45 degrees. For
    // diagonal values 2 and 2 with m[p][q] = 1, theta is 0, t is 1 and the diagonal becomes 1 and
    // 3.
    const double t = std::copysign(1.0, theta) / (std::abs(theta) + std::sqrt(theta * theta + 1));
    const double c = 1 / std::sqrt(t * t + 1);
    const double s = t * c;
    const auto turn = [c, s](double& a, double& b) {
        const double first = c * a - s * b;
        b = s * a + c * b;
        a = first;
    };
    for (int i = 0; i < 3; ++i) turn(m[i][p], m[i][q]);
    for (int i = 0; i < 3; ++i) turn(m[p][i], m[q][i]);
    for (int i = 0; i < 3; ++i) turn(axes[p][i], axes[q][i]);
}

/// Leaves the eigenvalues on the diagonal of `m`, and returns their eigenvectors as rows.
Matrix st_Diagonalise(Matrix& m, double relativeZero) {
    constexpr int kMaxSweeps = 32;
    Matrix axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double negligible = relativeZero * (m[0][0] + m[1][1] + m[2][2]);
    // Clearing one entry can refill another, so sweeps repeat until the rest is negligible against
    // the trace.
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        if (!(std::abs(m[0][1]) + std::abs(m[0][2]) + std::abs(m[1][2]) > negligible)) break;
        st_Rotate(m, axes, 0, 1);
        st_Rotate(m, axes, 0, 2);
        st_Rotate(m, axes, 1, 2);
    }
    return axes;
}

}  // namespace

std::int32_t vmInfinitePlaneFromPoints(const double* tolerances, std::int32_t count, const double* points,
                                       double* origin, double* axis1, double* axis2, double* normal) noexcept {
    if (!tolerances || !points || !origin || !axis1 || !axis2 || !normal || count < 3) return 1;
    const double* const end = points + 3 * static_cast<std::size_t>(count);

    Triple centre{};
    for (const double* p = points; p != end; p += 3) {
        for (int i = 0; i < 3; ++i) centre[i] += p[i];
    }
    for (double& sum : centre) sum /= count;

    Matrix covariance{};
    for (const double* p = points; p != end; p += 3) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) covariance[i][j] += (p[i] - centre[i]) * (p[j] - centre[j]);
        }
    }
    // Catches NaN and overflow; the diagonal sums squares, so infinities cannot cancel.
    if (!std::isfinite(covariance[0][0] + covariance[1][1] + covariance[2][2])) return 1;

    const Matrix axes = st_Diagonalise(covariance, tolerances[1]);
    std::array<int, 3> widestFirst{0, 1, 2};
    std::sort(widestFirst.begin(), widestFirst.end(),
              [&](int a, int b) { return covariance[a][a] > covariance[b][b]; });
    const auto spread = [&](int rank) { return std::sqrt(covariance[widestFirst[rank]][widestFirst[rank]] / count); };
    // The first test refuses points that coincide, the second points on a line: for x = 0, 2, 4
    // the spreads are 1.63 and 0.
    if (!(spread(0) > tolerances[0] && spread(1) > tolerances[2] * spread(0))) return 1;

    std::copy_n(centre.begin(), 3, origin);
    std::copy_n(axes[widestFirst[0]].begin(), 3, axis1);
    std::copy_n(axes[widestFirst[1]].begin(), 3, axis2);
    std::copy_n(axes[widestFirst[2]].begin(), 3, normal);
    return 0;
}

}  // namespace ozn
