/*
 * Creates, reads and attaches the analytic records that can accompany a NURBS curve or surface.
 * The exported functions are thin: each passes its arguments to a shared template, which takes the
 * record type from the pointer it gets. A record starts as a heap object owned by the caller, and
 * a Set function then consumes it and moves its content into the curve or surface. The matching
 * Get function lends a pointer into that curve or surface, which the caller must not delete and
 * which dies when the shape is replaced or dropped.
 */
#include "ozn/support/Analytic.h"

#include <algorithm>
#include <initializer_list>

#include "support/NurbsRecords.h"

namespace ozn {
namespace {

using namespace nurbs;

template <class Pointer>
bool st_HasNull(std::initializer_list<Pointer> pointers) {
    return std::find(pointers.begin(), pointers.end(), nullptr) != pointers.end();
}

// The lists must not be longer than the arrays of the record, since nothing checks their lengths
// here. Their order is the storage order, so st_Read must be given its outputs in the same order.
// On a null vector or a failed allocation, `*record` is left null.
template <class Record>
std::int32_t st_Create(Record prototype, std::initializer_list<const double*> vectors,
                       std::initializer_list<double> numbers, Record** record) {
    if (!record) return kFailed;
    *record = nullptr;
    if (st_HasNull(vectors)) return kFailed;
    for (std::size_t i = 0; const double* vector : vectors) std::copy_n(vector, 3, prototype.vectors[i++].begin());
    std::copy(numbers.begin(), numbers.end(), prototype.numbers.begin());
    // The allocation runs inside Attempt because the exported callers are noexcept: an escaping
    // bad_alloc would end the program instead of giving kNoMemory.
    return Attempt([&] {
        *record = new Record(std::move(prototype));
        return kOk;
    });
}

template <class Record>
std::int32_t st_Read(const Record* record, std::initializer_list<double*> vectors,
                     std::initializer_list<double*> numbers) {
    // Everything is checked before the first write, so a refused call leaves all outputs as they
    // were.
    if (!record || st_HasNull(vectors) || st_HasNull(numbers)) return kFailed;
    for (std::size_t i = 0; double* vector : vectors) std::copy_n(record->vectors[i++].begin(), 3, vector);
    for (std::size_t i = 0; double* number : numbers) *number = record->numbers[i++];
    return kOk;
}

// Consumes `record` whatever the result, so the caller must not use or delete it afterwards.
template <class Value, class Record>
std::int32_t st_Attach(Value* value, Record* record) {
    // Ownership is taken before the checks, so the record is deleted even if `value` is null.
    // After a success, this deletes the shell whose content was moved out.
    const std::unique_ptr<Record> owned(record);
    if (!value || !record) return kFailed;
    return Attempt([&] {
        // The new shape is complete before it replaces the old one, so a failed allocation leaves
        // the old shape and type together. Setting the type next keeps it in step with the shape.
        value->analytic.shape = std::make_unique<typename decltype(Value::analytic)::Variant>(std::move(*record));
        value->type = Record::kType;
        return kOk;
    });
}

// get_if gives null both for an empty slot and for a shape of another kind. Asking a curve that
// holds a circle for its line therefore fails and sets `*record` to null.
template <class Value, class Record>
std::int32_t st_Lend(const Value* value, const Record** record) {
    if (!value || !record) return kFailed;
    *record = std::get_if<Record>(value->analytic.shape.get());
    return *record ? kOk : kFailed;
}

// The result only says whether the call was valid; a curve or surface without a shape still gives
// kOk, with the flag 0.
template <class Value>
std::int32_t st_Check(const Value* value, std::int32_t* flag) {
    if (!value || !flag) return kFailed;
    *flag = value->analytic.shape ? 1 : 0;
    return kOk;
}

}  // namespace

std::int32_t ac_CheckNbcAnalytic(const _nw_curv* curve, std::int32_t* flag) noexcept { return st_Check(curve, flag); }

std::int32_t ac_CheckNbfAnalytic(const _nf_surf* surface, std::int32_t* flag) noexcept {
    return st_Check(surface, flag);
}

std::int32_t ac_CreateLine(const double* origin, const double* axis, double d1, double d2, _ac_line** line) noexcept {
    return st_Create({}, {origin, axis}, {d1, d2}, line);
}

std::int32_t ac_GetLineParam(const _ac_line* line, double* origin, double* axis, double* d1, double* d2) noexcept {
    return st_Read(line, {origin, axis}, {d1, d2});
}

std::int32_t ac_SetNbcLine(_nw_curv* curve, _ac_line* line) noexcept { return st_Attach(curve, line); }

std::int32_t ac_GetNbcLine(const _nw_curv* curve, const _ac_line** line) noexcept { return st_Lend(curve, line); }

std::int32_t ac_CreateCircle(const double* origin, const double* axis1, const double* axis2, double d1, double d2,
                             double d3, _ac_circle** circle) noexcept {
    return st_Create({}, {origin, axis1, axis2}, {d1, d2, d3}, circle);
}

std::int32_t ac_GetCircleParam(const _ac_circle* circle, double* origin, double* axis1, double* axis2, double* d1,
                               double* d2, double* d3) noexcept {
    return st_Read(circle, {origin, axis1, axis2}, {d1, d2, d3});
}

std::int32_t ac_SetNbcCircle(_nw_curv* curve, _ac_circle* circle) noexcept { return st_Attach(curve, circle); }

std::int32_t ac_GetNbcCircle(const _nw_curv* curve, const _ac_circle** circle) noexcept {
    return st_Lend(curve, circle);
}

std::int32_t ac_CreatePlane(const double* origin, const double* axis1, const double* axis2, const double* axis3,
                            double d1, double d2, double d3, double d4, _ac_plane** plane) noexcept {
    return st_Create({}, {origin, axis1, axis2, axis3}, {d1, d2, d3, d4}, plane);
}

std::int32_t ac_GetPlaneAll(const _ac_plane* plane, double* origin, double* axis1, double* axis2, double* axis3,
                            double* d1, double* d2, double* d3, double* d4) noexcept {
    return st_Read(plane, {origin, axis1, axis2, axis3}, {d1, d2, d3, d4});
}

std::int32_t ac_SetNbfPlane(_nf_surf* surface, _ac_plane* plane) noexcept { return st_Attach(surface, plane); }

std::int32_t ac_GetNbfPlane(const _nf_surf* surface, const _ac_plane** plane) noexcept {
    return st_Lend(surface, plane);
}

std::int32_t ac_CreateSphere(const double* origin, const double* axis1, const double* axis2, const double* axis3,
                             double d1, double d2, double d3, double d4, double d5, _ac_sphere** sphere) noexcept {
    return st_Create({}, {origin, axis1, axis2, axis3}, {d1, d2, d3, d4, d5}, sphere);
}

std::int32_t ac_GetSphereAll(const _ac_sphere* sphere, double* origin, double* axis1, double* axis2, double* axis3,
                             double* d1, double* d2, double* d3, double* d4, double* d5) noexcept {
    return st_Read(sphere, {origin, axis1, axis2, axis3}, {d1, d2, d3, d4, d5});
}

std::int32_t ac_SetNbfSphere(_nf_surf* surface, _ac_sphere* sphere) noexcept { return st_Attach(surface, sphere); }

std::int32_t ac_GetNbfSphere(const _nf_surf* surface, const _ac_sphere** sphere) noexcept {
    return st_Lend(surface, sphere);
}

std::int32_t ac_CreateHelix(const double* origin, const double* axis1, const double* axis2, const double* axis3,
                            double d1, double d2, double d3, double d4, const _nw_curv* curve, double d5,
                            _ac_helix** helix) noexcept {
    if (!curve) return kFailed;
    // The curve is copied while the arguments are built, before st_Create reaches its own Attempt,
    // so this outer one has to catch a failed copy.
    return Attempt([&] { return st_Create({{}, *curve}, {origin, axis1, axis2, axis3}, {d1, d2, d3, d4, d5}, helix); });
}

std::int32_t ac_GetHelixAll(const _ac_helix* helix, double* origin, double* axis1, double* axis2, double* axis3,
                            _nw_curv** curve, double* d1, double* d2, double* d3, double* d4, double* d5) noexcept {
    if (st_Read(helix, {origin, axis1, axis2, axis3}, {d1, d2, d3, d4, d5}) != kOk) return kFailed;
    // The caller gets its own copy of the curve and frees it with nwFreNbs. The copy comes last,
    // so if it fails the vectors and numbers have been written already, and the result may be
    // kNoMemory.
    return nwCpyNbs(&helix->curve, curve);
}

std::int32_t ac_SetNbfHelix(_nf_surf* surface, _ac_helix* helix) noexcept { return st_Attach(surface, helix); }

std::int32_t ac_GetNbfHelix(const _nf_surf* surface, const _ac_helix** helix) noexcept {
    return st_Lend(surface, helix);
}

}  // namespace ozn
