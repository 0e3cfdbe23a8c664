/*
 * Copies, stores and loads optional NURBS curves and surfaces. One template holds the logic, and a
 * constant table for each record type supplies the library functions and the names used in errors
 * and logs. The free functions and operators at the end merely pick the table.
 */
#include "ozn/model/brep/geometry/OzmNurbsValue.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmNurbsArchive.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {
namespace {

using detail::NurbsCopy;

constexpr std::uint8_t ABSENT = 0;
constexpr std::uint8_t PRESENT = 1;

template <class Record>
struct Operations {
    std::int32_t (*copy)(const Record*, Record**);
    void (*write)(OzmArchive&, const Record*);
    Record* (*read)(OzmArchive&);
    const char* copyName;
    const char* makeCopyLogName;
    const char* assignLogName;

    Record* Copy(const Record* pzSource, NurbsCopy eOperation) const try {
        // A null source copies to null, except for AssignRecord, where it is passed to the library
        // function and the outcome is checked like that of other copies.
        if (!pzSource && eOperation != NurbsCopy::AssignRecord) return nullptr;
        Record* pzCopy = nullptr;
        RequireNurbs(copy(pzSource, &pzCopy), copyName);
        return pzCopy;
    } catch (...) {
        RethrowLogged(eOperation == NurbsCopy::MakeCopy ? makeCopyLogName : assignLogName);
    }

    OzmArchive& Store(OzmArchive& ar, const OzmNurbsValue<Record>& zValue) const {
        // Both constants are std::uint8_t, so the marker takes one byte, just what Load reads
        // back.
        ar << (zValue.IsValid() ? PRESENT : ABSENT);
        if (zValue.IsValid()) write(ar, zValue);
        return ar;
    }

    OzmArchive& Load(OzmArchive& ar, OzmNurbsValue<Record>& zValue) const {
        // The record that was read is handed over to zValue. On another marker nothing more is
        // read and zValue stays as it is.
        if (ar.ReadValue<std::uint8_t>() == PRESENT) zValue.Attach(read(ar));
        return ar;
    }
};

// The entries follow the order of the members in Operations. The three strings have the same type,
// so a mix-up would compile and show only in messages.
constexpr Operations<_nw_curv> CURVE{nwCpyNbs,   OzaSerializeNwCurve,         OzaDeserializeNwCurve,
                                     "nwCpyNbs", "OzmNwCurveValue::MakeCopy", "OzmNwCurveValue::operator = "};
constexpr Operations<_nf_surf> SURFACE{nfCpyNbf,   OzaSerializeNfSurface,         OzaDeserializeNfSurface,
                                       "nfCpyNbf", "OzmNfSurfaceValue::MakeCopy", "OzmNfSurfaceValue::operator ="};

}  // namespace

_nw_curv* detail::CopyNurbs(const _nw_curv* pzSource, NurbsCopy eOperation) { return CURVE.Copy(pzSource, eOperation); }
_nf_surf* detail::CopyNurbs(const _nf_surf* pzSource, NurbsCopy eOperation) {
    return SURFACE.Copy(pzSource, eOperation);
}

OzmArchive& operator<<(OzmArchive& ar, const OzmNwCurveValue& zValue) { return CURVE.Store(ar, zValue); }
OzmArchive& operator>>(OzmArchive& ar, OzmNwCurveValue& zValue) { return CURVE.Load(ar, zValue); }
OzmArchive& operator<<(OzmArchive& ar, const OzmNfSurfaceValue& zValue) { return SURFACE.Store(ar, zValue); }
OzmArchive& operator>>(OzmArchive& ar, OzmNfSurfaceValue& zValue) { return SURFACE.Load(ar, zValue); }

}  // namespace ozn
