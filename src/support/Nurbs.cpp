/*
 * Allocates, fills, copies, frees and queries NURBS curves and surfaces. Points are stored as four
 * doubles with the weight last, and the order is not stored but derived as the number of knots
 * minus the number of points. Most exported functions check their pointers through small shared
 * templates and return kOk or a failure code. A curve is made in two steps, nwAlcNbs2 for the
 * sizes and nwSetDbl for the values, while nfStNURB makes a whole surface at once. Objects handed
 * out belong to the caller until nwFreNbs or nfFreNbf.
 */
#include "ozn/support/Nurbs.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "support/NurbsRecords.h"

namespace ozn {
namespace {

using namespace nurbs;
using Direction = _nf_surf::Direction;

// Makes sure that order + count, the number of knots, fits in 32 bits. The subtraction cannot
// overflow, whereas testing the sum could: for count 2147483647 and order 1 it compares 1 <= 0 and
// refuses.
bool st_IsValidSize(std::int32_t order, std::int32_t count) {
    return order >= 1 && count >= 1 && order <= std::numeric_limits<std::int32_t>::max() - count;
}

bool st_IsIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Reads one integer field, chosen by a member pointer, of a curve, a surface or a direction. A
// null record fails here, so callers can pass the result of st_Direction unchecked.
template <class Record>
std::int32_t st_Get(const Record* record, std::int32_t Record::*field, std::int32_t* value) {
    if (!record || !value) return kFailed;
    *value = record->*field;
    return kOk;
}

// The value is stored as it is; no range of codes is enforced.
template <class Record>
std::int32_t st_Set(Record* record, std::int32_t Record::*field, std::int32_t value) {
    if (!record) return kFailed;
    record->*field = value;
    return kOk;
}

template <class Record>
std::int32_t st_SetType(Record* record, std::int32_t type) {
    // A shape belongs to the type it was attached with, so a change of type drops it, and setting
    // the old type again does not bring it back. Setting the current type keeps the shape.
    if (record && record->type != type) record->analytic.shape.reset();
    return st_Set(record, &Record::type, type);
}

template <class Record>
std::int32_t st_GetKnot(const Record* record, std::int32_t i, double* knot) {
    if (!record || !knot || !st_IsIndex(i, record->knots.size())) return kFailed;
    *knot = record->knots[i];
    return kOk;
}

// The copy is deep, including the analytic shape. What `*target` pointed to before is overwritten
// and not freed.
template <class Record>
std::int32_t st_Copy(const Record* source, Record** target) {
    if (!target) return kFailed;
    *target = nullptr;
    if (!source) return kFailed;
    return Attempt([&] {
        *target = new Record(*source);
        return kOk;
    });
}

// Gives null for a null surface or a direction other than 0 (u) and 1 (v), which the templates
// above turn into kFailed.
template <class Surface>
auto* st_Direction(Surface* surface, std::int32_t direction) {
    return surface && st_IsIndex(direction, 2) ? &surface->directions[direction] : nullptr;
}

// Reads four doubles for each point, so `values` must hold 4 * points.size() of them, even for a
// curve of dimension 2.
void st_Fill(std::vector<Point>& points, const double* values) {
    for (Point& point : points) {
        std::copy_n(values, point.size(), point.begin());
        values += point.size();
    }
}

}  // namespace

std::int32_t nwAlcNbs2(std::int32_t k, std::int32_t n, std::int32_t dimension, std::int32_t rational,
                       _nw_curv** curve) noexcept {
    if (!curve) return kFailed;
    *curve = nullptr;
    if (!st_IsValidSize(k, n) || (dimension != 2 && dimension != 3)) return kFailed;
    return Attempt([&] {
        // The unique_ptr frees the half-made curve if a resize throws; `*curve` is set only when
        // nothing can fail any more.
        auto made = std::make_unique<_nw_curv>();
        made->dimension = dimension;
        made->rational = rational;
        made->knots.resize(k + n);
        // Weight 1 makes each point a valid origin until nwSetDbl fills in the real values.
        made->points.resize(n, Point{0, 0, 0, 1});
        *curve = made.release();
        return kOk;
    });
}

// The lengths come from the curve: `knots` must hold k + n values and `points` 4 * n.
std::int32_t nwSetDbl(_nw_curv* curve, const double* points, const double* knots) noexcept {
    if (!curve || !points || !knots) return kFailed;
    std::copy_n(knots, curve->knots.size(), curve->knots.begin());
    st_Fill(curve->points, points);
    // Makes the coordinates agree with the codes. In a curve of dimension 2 that is not rational,
    // the input (1, 2, 5, 3) is stored as (1, 2, 0, 1).
    for (Point& point : curve->points) {
        if (curve->dimension == 2) point[2] = 0;
        if (curve->rational == 0) point[3] = 1;
    }
    return kOk;
}

std::int32_t nwCpyNbs(const _nw_curv* source, _nw_curv** target) noexcept { return st_Copy(source, target); }

void nwFreNbs(_nw_curv** curve) noexcept {
    // The caller's pointer becomes null, so a second call deletes null and does nothing.
    if (curve) delete std::exchange(*curve, nullptr);
}

// With 10 knots and 6 points, k is 10 - 6 = 4. It is computed from the outputs `*m` and `*n`, so
// the pointers must be distinct.
std::int32_t nwGetInt(const _nw_curv* curve, std::int32_t* k, std::int32_t* n, std::int32_t* m) noexcept {
    if (!curve || !k || !n || !m) return kFailed;
    *n = static_cast<std::int32_t>(curve->points.size());
    *m = static_cast<std::int32_t>(curve->knots.size());
    *k = *m - *n;
    return kOk;
}

std::int32_t ac_GetNbcDimension(const _nw_curv* curve, std::int32_t* dimension) noexcept {
    return st_Get(curve, &_nw_curv::dimension, dimension);
}

std::int32_t ac_GetNbcRational(const _nw_curv* curve, std::int32_t* code) noexcept {
    return st_Get(curve, &_nw_curv::rational, code);
}

std::int32_t ac_GetNbcOpnCls(const _nw_curv* curve, std::int32_t* code) noexcept {
    return st_Get(curve, &_nw_curv::closed, code);
}

std::int32_t ac_GetNbcType(const _nw_curv* curve, std::int32_t* code) noexcept {
    return st_Get(curve, &_nw_curv::type, code);
}

std::int32_t ac_GetNbcPlnflg(const _nw_curv* curve, std::int32_t* code) noexcept {
    return st_Get(curve, &_nw_curv::planar, code);
}

std::int32_t ac_SetNbcOpnCls(_nw_curv* curve, std::int32_t code) noexcept {
    return st_Set(curve, &_nw_curv::closed, code);
}

std::int32_t ac_SetNbcPlnflg(_nw_curv* curve, std::int32_t code) noexcept {
    return st_Set(curve, &_nw_curv::planar, code);
}

std::int32_t ac_SetNbcType(_nw_curv* curve, std::int32_t code) noexcept { return st_SetType(curve, code); }

std::int32_t ac_GetNbcKnot(const _nw_curv* curve, std::int32_t i, double* knot) noexcept {
    return st_GetKnot(curve, i, knot);
}

// Writes dimension + 1 doubles, with the weight directly after the coordinates. For dimension 2,
// the stored point (1, 2, 0, 0.5) comes out as 1, 2, 0.5.
std::int32_t ac_GetNbcCptHom(const _nw_curv* curve, std::int32_t j, double* point) noexcept {
    if (!curve || !point || !st_IsIndex(j, curve->points.size())) return kFailed;
    *std::copy_n(curve->points[j].begin(), curve->dimension, point) = curve->points[j][3];
    return kOk;
}

// Copies all its input, so the caller may free the arrays afterwards. The points run through v
// fastest: the first nv of them belong to the first u index.
std::int32_t nfStNURB(std::int32_t ku, std::int32_t kv, std::int32_t nu, std::int32_t nv, const double* points,
                      const double* uKnots, const double* vKnots, _nf_surf** surface) noexcept {
    if (!surface) return kFailed;
    *surface = nullptr;
    if (!points || !uKnots || !vKnots || !st_IsValidSize(ku, nu) || !st_IsValidSize(kv, nv)) return kFailed;
    return Attempt([&] {
        auto made = std::make_unique<_nf_surf>();
        made->directions = {Direction{.count = nu, .knots = {uKnots, uKnots + ku + nu}},
                            Direction{.count = nv, .knots = {vKnots, vKnots + kv + nv}}};
        // The product is formed in size_t, since two valid counts such as 65536 and 65536 overflow
        // 32 bits.
        made->points.resize(static_cast<std::size_t>(nu) * nv);
        st_Fill(made->points, points);
        *surface = made.release();
        return kOk;
    });
}

std::int32_t nfCpyNbf(const _nf_surf* source, _nf_surf** target) noexcept { return st_Copy(source, target); }

void nfFreNbf(_nf_surf** surface) noexcept {
    if (surface) delete std::exchange(*surface, nullptr);
}

std::int32_t nfGetInt(const _nf_surf* surface, std::int32_t* ku, std::int32_t* kv, std::int32_t* nu, std::int32_t* nv,
                      std::int32_t* mu, std::int32_t* mv) noexcept {
    // The orders below are computed from the outputs already written, so these must be distinct
    // variables.
    if (!surface || !ku || !kv || !nu || !nv || !mu || !mv) return kFailed;
    const auto& [u, v] = surface->directions;
    *nu = u.count;
    *nv = v.count;
    *mu = static_cast<std::int32_t>(u.knots.size());
    *mv = static_cast<std::int32_t>(v.knots.size());
    *ku = *mu - *nu;
    *kv = *mv - *nv;
    return kOk;
}

std::int32_t ac_GetNbfRational(const _nf_surf* surface, std::int32_t direction, std::int32_t* code) noexcept {
    return st_Get(st_Direction(surface, direction), &Direction::rational, code);
}

std::int32_t ac_GetNbfOpnCls(const _nf_surf* surface, std::int32_t direction, std::int32_t* code) noexcept {
    return st_Get(st_Direction(surface, direction), &Direction::closed, code);
}

std::int32_t ac_GetNbfPoleFlags(const _nf_surf* surface, std::int32_t* uCode, std::int32_t* vCode) noexcept {
    if (!surface || !uCode || !vCode) return kFailed;
    *uCode = surface->directions[0].pole;
    *vCode = surface->directions[1].pole;
    return kOk;
}

std::int32_t ac_GetNbfType(const _nf_surf* surface, std::int32_t* code) noexcept {
    return st_Get(surface, &_nf_surf::type, code);
}

std::int32_t ac_GetNbfRotationParam(const _nf_surf* surface, std::int32_t* code) noexcept {
    return st_Get(surface, &_nf_surf::rotationParam, code);
}

std::int32_t ac_GetNbfNormalDirection(const _nf_surf* surface, std::int32_t* code) noexcept {
    return st_Get(surface, &_nf_surf::normalDirection, code);
}

std::int32_t ac_SetNbfRationalFlag(_nf_surf* surface, std::int32_t direction, std::int32_t code) noexcept {
    return st_Set(st_Direction(surface, direction), &Direction::rational, code);
}

std::int32_t ac_SetNbfCloseFlag(_nf_surf* surface, std::int32_t direction, std::int32_t code) noexcept {
    return st_Set(st_Direction(surface, direction), &Direction::closed, code);
}

std::int32_t ac_SetNbfPoleFlag(_nf_surf* surface, std::int32_t direction, std::int32_t code) noexcept {
    return st_Set(st_Direction(surface, direction), &Direction::pole, code);
}

std::int32_t ac_SetNbfType(_nf_surf* surface, std::int32_t code) noexcept { return st_SetType(surface, code); }

std::int32_t ac_SetNbfRotationParam(_nf_surf* surface, std::int32_t code) noexcept {
    return st_Set(surface, &_nf_surf::rotationParam, code);
}

std::int32_t ac_SetNbfNormalDirection(_nf_surf* surface, std::int32_t code) noexcept {
    return st_Set(surface, &_nf_surf::normalDirection, code);
}

// Bounds are those of the chosen direction, so `i` runs from 0 to mu - 1 or mv - 1.
std::int32_t ac_GetNbfKnot(const _nf_surf* surface, std::int32_t direction, std::int32_t i, double* knot) noexcept {
    return st_GetKnot(st_Direction(surface, direction), i, knot);
}

// Always writes four doubles, unlike ac_GetNbcCptHom.
std::int32_t ac_GetNbfCntrolPoint(const _nf_surf* surface, std::int32_t i, std::int32_t j, double* point) noexcept {
    if (!surface || !point) return kFailed;
    const auto& [u, v] = surface->directions;
    if (!st_IsIndex(i, u.count) || !st_IsIndex(j, v.count)) return kFailed;
    // One u index spans v.count points: with v.count 4, i = 2 and j = 1 give point 2 * 4 + 1 = 9.
    std::copy_n(surface->points[static_cast<std::size_t>(i) * v.count + j].begin(), 4, point);
    return kOk;
}

}  // namespace ozn
