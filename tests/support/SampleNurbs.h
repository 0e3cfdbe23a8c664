#pragma once

#include <array>

#include "ozn/model/brep/geometry/OzmNurbsValue.h"
#include "ozn/support/Analytic.h"

namespace ozn::test {

/// A straight curve from (x, 0, 0) to (x + 1, 2, 3). If rational, its end has weight 2.
inline OzmNwCurveValue SampleCurve(double x = 0, std::int32_t dimension = 3, std::int32_t rational = 0) {
    const double w = rational ? 2 : 1;
    const double points[] = {x, 0, 0, 1, w * (x + 1), w * 2, w * 3, w};
    const double knots[] = {0, 0, 1, 1};
    _nw_curv* curve = nullptr;
    nwAlcNbs2(2, 2, dimension, rational, &curve);
    nwSetDbl(curve, points, knots);
    OzmNwCurveValue value;
    value.Attach(curve);
    return value;
}

/// A flat patch of 2 x 3 control points; point (i, j) is (i, j, z).
inline OzmNfSurfaceValue SampleSurface(double z = 0) {
    const double points[] = {0, 0, z, 1, 0, 1, z, 1, 0, 2, z, 1, 1, 0, z, 1, 1, 1, z, 1, 1, 2, z, 1};
    const double uKnots[] = {0, 0, 1, 1};
    const double vKnots[] = {0, 0, 1, 2, 2};
    _nf_surf* surface = nullptr;
    nfStNURB(2, 2, 2, 3, points, uKnots, vKnots, &surface);
    OzmNfSurfaceValue value;
    value.Attach(surface);
    return value;
}

inline std::array<double, 4> ControlPoint(const _nw_curv* curve, std::int32_t j) {
    std::array<double, 4> point{};
    ac_GetNbcCptHom(curve, j, point.data());
    return point;
}

inline std::array<double, 4> ControlPoint(const _nf_surf* surface, std::int32_t i, std::int32_t j) {
    std::array<double, 4> point{};
    ac_GetNbfCntrolPoint(surface, i, j, point.data());
    return point;
}

}  // namespace ozn::test
