#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "ozn/Export.h"
#include "ozn/model/property/OzmPropertyType.h"
#include "ozn/utility/core/OzuRefCountPtr.h"

namespace ozn {

class OzmArchive;
class OzmDefaultPolygonSet;
class OzmHatchingPattern;
class OzmMaterialColor;
class OzuString;
struct _nf_surf;
struct _nw_curv;

/// The typed value of one property.
///
/// A value copies what it is given. Arrays, curves, surfaces and polygon sets are then shared between the
/// copies of a value and never changed in place. Getters and setters fail on a value of another kind,
/// unless they say otherwise, and a failure leaves the value as it was.
///
/// A stored value also carries the meaning code of its property. The code belongs to the place, so
/// assignment leaves it alone: do not sort, swap or erase from a list of values whose codes matter.
class OZN_API OzmPropertyValue {
public:
    OzmPropertyValue() = default;
    explicit OzmPropertyValue(bool bValue) : m_eType(OZM_PROPTYPE_BOOL), m_zValue{.bValue = bValue} {}
    explicit OzmPropertyValue(std::int32_t iValue) : m_eType(OZM_PROPTYPE_INTEGER), m_zValue{.iValue = iValue} {}
    explicit OzmPropertyValue(std::int64_t iValue) : m_eType(OZM_PROPTYPE_INTEGER_64), m_zValue{.iValue64 = iValue} {}
    /// The other signed types go by their width.
    template <std::signed_integral Integer>
    explicit OzmPropertyValue(Integer iValue)
        : OzmPropertyValue(std::conditional_t<sizeof(Integer) <= 4, std::int32_t, std::int64_t>{iValue}) {}
    explicit OzmPropertyValue(double dValue) : m_eType(OZM_PROPTYPE_FLOATING_POINT), m_zValue{.dValue = dValue} {}
    explicit OzmPropertyValue(const OzuString& strValue);
    /// Two doubles, three doubles or a transformation, as the major type says.
    OzmPropertyValue(const double* adValue, OzmEnumPropertyType eType);
    /// The major type must be OZM_PROPTYPE_FLOATING_ARRAY.
    OzmPropertyValue(const double* adValue, std::uint32_t nCount, OzmEnumPropertyType eType);
    /// The major type must be OZM_PROPTYPE_CURVE.
    OzmPropertyValue(const _nw_curv* pzNbs, OzmEnumPropertyType eType);
    explicit OzmPropertyValue(const _nf_surf* pzNbf);
    explicit OzmPropertyValue(const OzmDefaultPolygonSet* pzPolySet);
    explicit OzmPropertyValue(const OzmMaterialColor* pColor);
    /// Keeps the pattern's id and session, not the pattern.
    explicit OzmPropertyValue(const OzuRefCountPtr<OzmHatchingPattern>& pHatchingPattern);
    /// Any other pointer, a string literal above all, would become a bool.
    OzmPropertyValue(const void*) = delete;
    static OzmPropertyValue MakeCancelled();

    OzmPropertyValue(const OzmPropertyValue& zOther);
    OzmPropertyValue(OzmPropertyValue&& zOther) noexcept : m_iCode(zOther.m_iCode) { SwapContents(zOther); }
    OzmPropertyValue& operator=(const OzmPropertyValue& zOther);
    OzmPropertyValue& operator=(OzmPropertyValue&& zOther) noexcept {
        OzmPropertyValue(std::move(zOther)).SwapContents(*this);
        return *this;
    }
    ~OzmPropertyValue() {
        if (m_eType != OZM_PROPTYPE_NONE) CleanUp();
    }

    /// Leaves the value empty.
    void CleanUp() noexcept;

    /// With these a list of values reads like a map from meaning code to value.
    std::int32_t& first() { return m_iCode; }
    std::int32_t first() const { return m_iCode; }
    OzmPropertyValue& second() { return *this; }
    const OzmPropertyValue& second() const { return *this; }

    OzmEnumPropertyType GetEnumPropertyType() const { return m_eType; }
    OzmPropertyType GetPropertyMajorType() const { return m_eType.GetMajorType(); }

    bool GetBoolValue() const;
    void SetBoolValue(bool bValue);
    std::int32_t GetIntegerValue() const;
    void SetIntegerValue(std::int32_t iValue);
    std::int64_t GetInteger64Value() const;
    void SetInteger64Value(std::int64_t iValue);
    double GetFloatingPointValue() const;
    void SetFloatingPointValue(double dValue);
    const OzuString& GetTextValue() const;
    void SetTextValue(const OzuString& strValue);
    const double* GetFloatingPoint2Value() const;
    void SetFloatingPoint2Value(const double* adValue);
    const double* GetFloatingPoint3Value() const;
    void SetFloatingPoint3Value(const double* adValue);
    const double* GetTransformationValue() const;
    void SetTransformationValue(const double* adValue);
    const double* GetFloatingPointArrayValue() const;
    std::uint32_t GetFloatingPointArraySize() const;
    void SetFloatingPointArrayValue(const double* adValue, std::uint32_t nCount);
    /// May be null.
    const OzmMaterialColor* GetColorValue() const;
    void SetColorValue(const OzmMaterialColor* pColor);
    /// Null once the pattern has been removed, or its session has ended.
    OzuRefCountPtr<OzmHatchingPattern> GetHatchingPatternValue() const;
    void SetHatchingPatternValue(const OzuRefCountPtr<OzmHatchingPattern>& pzHatchingPattern);
    const _nw_curv* GetCurveValue() const;
    void SetCurveValue(const _nw_curv* pzNbs);
    const _nf_surf* GetSurfaceValue() const;
    const OzmDefaultPolygonSet* GetDefaultPolygonSetValue() const;
    /// These two turn a value of any kind into theirs.
    ///@{
    void SetSurfaceValue(const _nf_surf* pzNbf);
    void SetDefaultPolygonSetValue(const OzmDefaultPolygonSet* pzPolySet);
    ///@}

    /// Applies a matrix of 16 doubles to a point, direction, point array, 3D curve, transformation, surface
    /// or polygon set; other values stay. Fails when the weight of a point falls below `dZeroTol`.
    void TransformProperties(double dZeroTol, const double* adMatrix);

    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmPropertyValue& zValue);
    /// A kind that this version does not know is skipped and gives an empty value.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmPropertyValue& zValue);

private:
    struct SharedBlock;
    template <class Held>
    struct SharedBlockOf;
    struct HatchingRecord;

    union Payload {
        std::int64_t iValue64;
        std::int32_t iValue;
        bool bValue;
        double dValue;
        OzuString* pstrText;
        double* adFixed;
        const OzmMaterialColor* pColor;
        HatchingRecord* pHatchingPatternValue;
        SharedBlock* pShared;
    };

    OzmPropertyValue(OzmEnumPropertyType eType, Payload zValue) : m_eType(eType), m_zValue(zValue) {}
    template <class Held>
    static OzmPropertyValue MakeShared(OzmEnumPropertyType eType, Held zHeld);
    template <class Held>
    const Held& GetShared() const;

    void SwapContents(OzmPropertyValue& zOther) noexcept {
        std::swap(m_eType, zOther.m_eType);
        std::swap(m_zValue, zOther.m_zValue);
    }
    void SetFloatingPointArrayImpl(const double* adValue, std::uint32_t nCount, OzmEnumPropertyType eType);
    void SetCurveImpl(const _nw_curv* pzNbs, OzmEnumPropertyType eType);
    void WritePayload(OzmArchive& ar) const;
    static OzmPropertyValue ReadPayload(OzmArchive& ar, OzmEnumPropertyType eType);

    std::int32_t m_iCode = -1;
    OzmEnumPropertyType m_eType;
    Payload m_zValue{};
};

}  // namespace ozn
