#pragma once

#include "ozn/support/Nurbs.h"

// The exact shape that a NURBS stands for. Vectors are three doubles: `origin` moves as a point, and the axes as
// directions. The numbers are the caller's and are kept as given. Results follow the convention of Nurbs.h.
//
// Hand each record that you create to its ac_Set function. That takes ownership, also when it fails, and gives the
// curve or surface the matching type. The ac_GetNbc and ac_GetNbf functions only lend the record.
namespace ozn {

struct _ac_line;
struct _ac_circle;
struct _ac_plane;
struct _ac_sphere;
struct _ac_helix;

inline constexpr std::int32_t AC_TYPE_FREE_FORM = 0;
inline constexpr std::int32_t AC_CURVE_LINE = 1;
inline constexpr std::int32_t AC_CURVE_CIRCLE = 3;
inline constexpr std::int32_t AC_SURFACE_PLANE = 1;
inline constexpr std::int32_t AC_SURFACE_SPHERE = 4;
inline constexpr std::int32_t AC_SURFACE_HELIX = 9;

/// `*flag` becomes 1 when a record is attached, else 0.
OZN_API std::int32_t ac_CheckNbcAnalytic(const _nw_curv* curve, std::int32_t* flag) noexcept;
OZN_API std::int32_t ac_CheckNbfAnalytic(const _nf_surf* surface, std::int32_t* flag) noexcept;

OZN_API std::int32_t ac_CreateLine(const double* origin, const double* axis, double d1, double d2,
                                   _ac_line** line) noexcept;
OZN_API std::int32_t ac_GetLineParam(const _ac_line* line, double* origin, double* axis, double* d1,
                                     double* d2) noexcept;
OZN_API std::int32_t ac_SetNbcLine(_nw_curv* curve, _ac_line* line) noexcept;
OZN_API std::int32_t ac_GetNbcLine(const _nw_curv* curve, const _ac_line** line) noexcept;

OZN_API std::int32_t ac_CreateCircle(const double* origin, const double* axis1, const double* axis2, double d1,
                                     double d2, double d3, _ac_circle** circle) noexcept;
OZN_API std::int32_t ac_GetCircleParam(const _ac_circle* circle, double* origin, double* axis1, double* axis2,
                                       double* d1, double* d2, double* d3) noexcept;
OZN_API std::int32_t ac_SetNbcCircle(_nw_curv* curve, _ac_circle* circle) noexcept;
OZN_API std::int32_t ac_GetNbcCircle(const _nw_curv* curve, const _ac_circle** circle) noexcept;

OZN_API std::int32_t ac_CreatePlane(const double* origin, const double* axis1, const double* axis2, const double* axis3,
                                    double d1, double d2, double d3, double d4, _ac_plane** plane) noexcept;
OZN_API std::int32_t ac_GetPlaneAll(const _ac_plane* plane, double* origin, double* axis1, double* axis2, double* axis3,
                                    double* d1, double* d2, double* d3, double* d4) noexcept;
OZN_API std::int32_t ac_SetNbfPlane(_nf_surf* surface, _ac_plane* plane) noexcept;
OZN_API std::int32_t ac_GetNbfPlane(const _nf_surf* surface, const _ac_plane** plane) noexcept;

OZN_API std::int32_t ac_CreateSphere(const double* origin, const double* axis1, const double* axis2,
                                     const double* axis3, double d1, double d2, double d3, double d4, double d5,
                                     _ac_sphere** sphere) noexcept;
OZN_API std::int32_t ac_GetSphereAll(const _ac_sphere* sphere, double* origin, double* axis1, double* axis2,
                                     double* axis3, double* d1, double* d2, double* d3, double* d4,
                                     double* d5) noexcept;
OZN_API std::int32_t ac_SetNbfSphere(_nf_surf* surface, _ac_sphere* sphere) noexcept;
OZN_API std::int32_t ac_GetNbfSphere(const _nf_surf* surface, const _ac_sphere** sphere) noexcept;

/// Keeps a copy of `curve`.
OZN_API std::int32_t ac_CreateHelix(const double* origin, const double* axis1, const double* axis2, const double* axis3,
                                    double d1, double d2, double d3, double d4, const _nw_curv* curve, double d5,
                                    _ac_helix** helix) noexcept;
/// `*curve` is a new copy, which the caller frees.
OZN_API std::int32_t ac_GetHelixAll(const _ac_helix* helix, double* origin, double* axis1, double* axis2, double* axis3,
                                    _nw_curv** curve, double* d1, double* d2, double* d3, double* d4,
                                    double* d5) noexcept;
OZN_API std::int32_t ac_SetNbfHelix(_nf_surf* surface, _ac_helix* helix) noexcept;
OZN_API std::int32_t ac_GetNbfHelix(const _nf_surf* surface, const _ac_helix** helix) noexcept;

}  // namespace ozn
