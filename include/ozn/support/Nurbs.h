#pragma once

#include <cstdint>

#include "ozn/Export.h"

// NURBS curves and surfaces as plain records. The library stores, copies and transforms them; it never evaluates
// one, and it keeps knots and codes as they were given.
//
// No function here throws. A result of 0 is success; 2 means that memory ran out, and anything else a null argument
// or a bad index.
// Control points are homogeneous, (wx, wy, wz, w). Indices start at 0. Direction 0 is u and 1 is v.
namespace ozn {

struct _nw_curv;
struct _nf_surf;

// ---- Curves

/// Makes a curve of order `k` with `n` control points, to be filled by nwSetDbl. `dimension` is 2 or 3.
OZN_API std::int32_t nwAlcNbs2(std::int32_t k, std::int32_t n, std::int32_t dimension, std::int32_t rational,
                               _nw_curv** curve) noexcept;

/// Takes four doubles for each point, and k + n knots. A 2D curve ignores the third and a non-rational one the fourth.
OZN_API std::int32_t nwSetDbl(_nw_curv* curve, const double* points, const double* knots) noexcept;

/// Makes a deep copy. What `*target` held is overwritten, not freed; on failure it is null.
OZN_API std::int32_t nwCpyNbs(const _nw_curv* source, _nw_curv** target) noexcept;

/// Frees the curve, if there is one, and sets the variable to null.
OZN_API void nwFreNbs(_nw_curv** curve) noexcept;

/// Applies a transformation of 16 doubles. It fails, changing nothing, when a weight would fall below `tol[0]`.
/// The analytic form follows a rigid motion; any other transformation drops it.
OZN_API std::int32_t nwMtxNbs(const double* tol, const double* matrix, _nw_curv* curve) noexcept;

/// The order, the number of control points and the number of knots.
OZN_API std::int32_t nwGetInt(const _nw_curv* curve, std::int32_t* k, std::int32_t* n, std::int32_t* m) noexcept;

OZN_API std::int32_t ac_GetNbcDimension(const _nw_curv* curve, std::int32_t* dimension) noexcept;
OZN_API std::int32_t ac_GetNbcRational(const _nw_curv* curve, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbcOpnCls(const _nw_curv* curve, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbcType(const _nw_curv* curve, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbcPlnflg(const _nw_curv* curve, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_SetNbcOpnCls(_nw_curv* curve, std::int32_t code) noexcept;
/// Changing the type drops the analytic form.
OZN_API std::int32_t ac_SetNbcType(_nw_curv* curve, std::int32_t code) noexcept;
OZN_API std::int32_t ac_SetNbcPlnflg(_nw_curv* curve, std::int32_t code) noexcept;
OZN_API std::int32_t ac_GetNbcKnot(const _nw_curv* curve, std::int32_t i, double* knot) noexcept;

/// Writes as many coordinates as the curve has dimensions, and then the weight.
OZN_API std::int32_t ac_GetNbcCptHom(const _nw_curv* curve, std::int32_t j, double* point) noexcept;

// ---- Surfaces

/// Makes a surface from copies of its data. Point (i, j) is the four doubles at 4 (i nv + j). All codes start at 0.
OZN_API std::int32_t nfStNURB(std::int32_t ku, std::int32_t kv, std::int32_t nu, std::int32_t nv, const double* points,
                              const double* uKnots, const double* vKnots, _nf_surf** surface) noexcept;

/// These three work as their counterparts for curves do.
///@{
OZN_API std::int32_t nfCpyNbf(const _nf_surf* source, _nf_surf** target) noexcept;
OZN_API void nfFreNbf(_nf_surf** surface) noexcept;
OZN_API std::int32_t nfMtxNbf(const double* tol, const double* matrix, _nf_surf* surface) noexcept;
///@}

/// The orders, the numbers of control points and the numbers of knots.
OZN_API std::int32_t nfGetInt(const _nf_surf* surface, std::int32_t* ku, std::int32_t* kv, std::int32_t* nu,
                              std::int32_t* nv, std::int32_t* mu, std::int32_t* mv) noexcept;

OZN_API std::int32_t ac_GetNbfRational(const _nf_surf* surface, std::int32_t direction, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbfOpnCls(const _nf_surf* surface, std::int32_t direction, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbfPoleFlags(const _nf_surf* surface, std::int32_t* uCode, std::int32_t* vCode) noexcept;
OZN_API std::int32_t ac_GetNbfType(const _nf_surf* surface, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbfRotationParam(const _nf_surf* surface, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_GetNbfNormalDirection(const _nf_surf* surface, std::int32_t* code) noexcept;
OZN_API std::int32_t ac_SetNbfRationalFlag(_nf_surf* surface, std::int32_t direction, std::int32_t code) noexcept;
OZN_API std::int32_t ac_SetNbfCloseFlag(_nf_surf* surface, std::int32_t direction, std::int32_t code) noexcept;
OZN_API std::int32_t ac_SetNbfPoleFlag(_nf_surf* surface, std::int32_t direction, std::int32_t code) noexcept;
/// Changing the type drops the analytic form.
OZN_API std::int32_t ac_SetNbfType(_nf_surf* surface, std::int32_t code) noexcept;
OZN_API std::int32_t ac_SetNbfRotationParam(_nf_surf* surface, std::int32_t code) noexcept;
OZN_API std::int32_t ac_SetNbfNormalDirection(_nf_surf* surface, std::int32_t code) noexcept;
OZN_API std::int32_t ac_GetNbfKnot(const _nf_surf* surface, std::int32_t direction, std::int32_t i,
                                   double* knot) noexcept;

/// Writes four doubles.
OZN_API std::int32_t ac_GetNbfCntrolPoint(const _nf_surf* surface, std::int32_t i, std::int32_t j,
                                          double* point) noexcept;

}  // namespace ozn
