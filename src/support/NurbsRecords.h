#pragma once

#include <array>
#include <exception>
#include <memory>
#include <new>
#include <variant>
#include <vector>

#include "ozn/support/Analytic.h"
#include "support/NurbsResult.h"

namespace ozn {

namespace nurbs {

using Point = std::array<double, 4>;

/// The parameters of an analytic record. The first vector is a point and the others are directions.
template <std::int32_t TypeCode, std::size_t VectorCount, std::size_t NumberCount>
struct Shape {
    static constexpr std::int32_t kType = TypeCode;
    std::array<std::array<double, 3>, VectorCount> vectors;
    std::array<double, NumberCount> numbers;
};

/// Holds one of `Shapes` or nothing. It is on the heap, since most curves and surfaces have none.
template <class... Shapes>
class AnalyticSlot {
public:
    using Variant = std::variant<Shapes...>;

    AnalyticSlot() = default;
    AnalyticSlot(const AnalyticSlot& other) : shape(other.shape ? std::make_unique<Variant>(*other.shape) : nullptr) {}
    AnalyticSlot(AnalyticSlot&&) = default;
    AnalyticSlot& operator=(AnalyticSlot&&) = default;

    std::unique_ptr<Variant> shape;
};

/// Runs `step`, and turns a failed allocation into a result.
template <class Step>
std::int32_t Attempt(Step step) noexcept try {
    return step();
} catch (const std::bad_alloc&) {
    return kNoMemory;
} catch (const std::exception&) {
    return kFailed;
}

}  // namespace nurbs

struct _ac_line : nurbs::Shape<AC_CURVE_LINE, 2, 2> {};
struct _ac_circle : nurbs::Shape<AC_CURVE_CIRCLE, 3, 3> {};

struct _nw_curv {
    std::int32_t dimension = 3;
    std::int32_t rational = 0;
    std::int32_t closed = 0;
    std::int32_t type = AC_TYPE_FREE_FORM;
    std::int32_t planar = 0;
    std::vector<double> knots;
    std::vector<nurbs::Point> points;
    nurbs::AnalyticSlot<_ac_line, _ac_circle> analytic;
};

struct _ac_plane : nurbs::Shape<AC_SURFACE_PLANE, 4, 4> {};
struct _ac_sphere : nurbs::Shape<AC_SURFACE_SPHERE, 4, 5> {};
struct _ac_helix : nurbs::Shape<AC_SURFACE_HELIX, 4, 5> {
    _nw_curv curve;
};

struct _nf_surf {
    struct Direction {
        std::int32_t count = 0;
        std::int32_t rational = 0;
        std::int32_t closed = 0;
        std::int32_t pole = 0;
        std::vector<double> knots;
    };

    std::array<Direction, 2> directions;
    std::int32_t type = AC_TYPE_FREE_FORM;
    std::int32_t rotationParam = 0;
    std::int32_t normalDirection = 0;
    std::vector<nurbs::Point> points;
    nurbs::AnalyticSlot<_ac_plane, _ac_sphere, _ac_helix> analytic;
};

}  // namespace ozn
