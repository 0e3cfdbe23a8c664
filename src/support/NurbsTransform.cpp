/*
 * Applies a 4x4 matrix to a curve or surface in place. st_Transform first checks the weight that
 * every point would get, then st_Move changes the points, the codes and the analytic shape. A
 * shape survives only a rigid motion; otherwise it is dropped and the type becomes free form.
 */
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "ozn/support/Vector.h"
#include "support/NurbsRecords.h"

namespace ozn {
namespace {

using namespace nurbs;

Point st_Moved(const double* matrix, const Point& point) {
    Point moved;
    zqMtxPrd(4, 4, 1, matrix, point.data(), moved.data());
    return moved;
}

/// A rotation and a translation, with no scale, shear, mirror or perspective.
bool st_IsRigid(const double* m) {
    constexpr double kTolerance = 1e-9;
    if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
    for (int a = 0; a < 12; a += 4) {
        for (int b = a; b < 12; b += 4) {
            const double dot = m[a] * m[b] + m[a + 1] * m[b + 1] + m[a + 2] * m[b + 2];
            // Written as a negated <= so that a NaN in the matrix is refused too.
            if (!(std::abs(dot - (a == b ? 1 : 0)) <= kTolerance)) return false;
        }
    }
    // Mirrors pass the test above as well; diag(1, 1, -1) is one, with determinant -1.
    const double determinant =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    return determinant > 0;
}

// The codes decide which coordinates are saved, so they must cover what a transformation has brought in.
void st_AdmitPoint(_nw_curv& curve, const Point& point) {
    if (point[2] != 0) curve.dimension = 3;
    if (point[3] != 1 && curve.rational == 0) curve.rational = 1;
}

void st_AdmitPoint(_nf_surf& surface, const Point& point) {
    auto& [u, v] = surface.directions;
    if (point[3] != 1 && u.rational == 0 && v.rational == 0) u.rational = v.rational = 1;
}

// Declared ahead because st_MoveShape and st_Move call each other: a helix record holds a curve,
// which may have a shape of its own.
template <class Value>
void st_Move(const double* matrix, Value& value);

template <class Record>
void st_MoveShape(const double* matrix, Record& record) {
    double weight = 1;  // only the first vector is a point
    for (auto& vector : record.vectors) {
        const Point moved = st_Moved(matrix, {vector[0], vector[1], vector[2], weight});
        std::copy_n(moved.begin(), 3, vector.begin());
        // With weight 0 the translation has no effect, so directions are only rotated.
        weight = 0;
    }
    if constexpr (std::is_same_v<Record, _ac_helix>) st_Move(matrix, record.curve);
}

template <class Value>
void st_Move(const double* matrix, Value& value) {
    for (Point& point : value.points) {
        point = st_Moved(matrix, point);
        st_AdmitPoint(value, point);
    }
    if (!value.analytic.shape) return;
    if (st_IsRigid(matrix)) {
        std::visit([matrix](auto& record) { st_MoveShape(matrix, record); }, *value.analytic.shape);
    } else {
        value.analytic.shape.reset();
        value.type = AC_TYPE_FREE_FORM;
    }
}

template <class Value>
std::int32_t st_Transform(const double* tol, const double* matrix, Value* value) {
    if (!tol || !matrix || !value) return kFailed;
    const auto keepsWeight = [&](const Point& point) { return st_Moved(matrix, point)[3] >= tol[0]; };
    // This pass changes nothing, so a refused call leaves the value untouched instead of half
    // moved.
    if (!std::all_of(value->points.begin(), value->points.end(), keepsWeight)) return kFailed;
    st_Move(matrix, *value);
    return kOk;
}

}  // namespace

std::int32_t nwMtxNbs(const double* tol, const double* matrix, _nw_curv* curve) noexcept {
    return st_Transform(tol, matrix, curve);
}

std::int32_t nfMtxNbf(const double* tol, const double* matrix, _nf_surf* surface) noexcept {
    return st_Transform(tol, matrix, surface);
}

}  // namespace ozn
