#pragma once

#include <utility>

#include "ozn/support/Nurbs.h"

namespace ozn {

class OzmArchive;

/// Owns one curve or surface and frees it.
template <class Record>
class OzmAutoNurbsPtr {
public:
    explicit OzmAutoNurbsPtr(Record* pzRecord = nullptr) noexcept : m_pzRecord(pzRecord) {}
    OzmAutoNurbsPtr(OzmAutoNurbsPtr&& other) noexcept : m_pzRecord(other.Detach()) {}
    ~OzmAutoNurbsPtr() { Free(&m_pzRecord); }

    OzmAutoNurbsPtr& operator=(OzmAutoNurbsPtr&& other) noexcept { return *this = other.Detach(); }
    OzmAutoNurbsPtr& operator=(Record* pzRecord) noexcept {
        if (pzRecord != m_pzRecord) Free(&m_pzRecord);
        m_pzRecord = pzRecord;
        return *this;
    }

    /// Hands the record over to the caller.
    Record* Detach() noexcept { return std::exchange(m_pzRecord, nullptr); }
    bool IsNull() const noexcept { return m_pzRecord == nullptr; }
    operator Record*() const noexcept { return m_pzRecord; }

    /// For functions that return a record through an argument. It frees nothing, so use it only while empty.
    Record** operator&() noexcept { return &m_pzRecord; }

private:
    static void Free(_nw_curv** ppzCurve) noexcept { nwFreNbs(ppzCurve); }
    static void Free(_nf_surf** ppzSurface) noexcept { nfFreNbf(ppzSurface); }

    Record* m_pzRecord;
};

using OzmAutoNwCurvPtr = OzmAutoNurbsPtr<_nw_curv>;
using OzmAutoNfSurfPtr = OzmAutoNurbsPtr<_nf_surf>;

namespace detail {

/// The operation of OzmNurbsValue under whose name a failed copy is logged.
enum class NurbsCopy { MakeCopy, AssignValue, AssignRecord };

OZN_API _nw_curv* CopyNurbs(const _nw_curv* pzSource, NurbsCopy eOperation);
OZN_API _nf_surf* CopyNurbs(const _nf_surf* pzSource, NurbsCopy eOperation);

}  // namespace detail

/// A curve or surface that behaves as a value: a copy is a deep copy. A failed copy throws and changes nothing.
template <class Record>
class OzmNurbsValue {
public:
    OzmNurbsValue() = default;
    OzmNurbsValue(const OzmNurbsValue& other) { *this = other; }

    OzmNurbsValue& operator=(const OzmNurbsValue& other) {
        if (this != &other) Attach(detail::CopyNurbs(other.m_pzRecord, detail::NurbsCopy::AssignValue));
        return *this;
    }

    /// Copies `pzRecord`, which stays the caller's. To empty the value use Attach(nullptr).
    OzmNurbsValue& operator=(const Record* pzRecord) {
        if (pzRecord != m_pzRecord) Attach(detail::CopyNurbs(pzRecord, detail::NurbsCopy::AssignRecord));
        return *this;
    }

    /// Takes ownership.
    void Attach(Record* pzRecord) noexcept { m_pzRecord = pzRecord; }

    /// Hands the record over to the caller and leaves the value empty.
    Record* Detach() noexcept { return m_pzRecord.Detach(); }

    /// A copy that the caller owns, or null when empty.
    Record* MakeCopy() const { return detail::CopyNurbs(m_pzRecord, detail::NurbsCopy::MakeCopy); }

    bool IsValid() const noexcept { return !m_pzRecord.IsNull(); }
    operator Record*() const noexcept { return m_pzRecord; }

private:
    OzmAutoNurbsPtr<Record> m_pzRecord;
};

using OzmNwCurveValue = OzmNurbsValue<_nw_curv>;
using OzmNfSurfaceValue = OzmNurbsValue<_nf_surf>;

/// A presence byte and then the record. Reading an empty value leaves the target as it was.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmNwCurveValue& zValue);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmNwCurveValue& zValue);
OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmNfSurfaceValue& zValue);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmNfSurfaceValue& zValue);

}  // namespace ozn
