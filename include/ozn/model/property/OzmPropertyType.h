#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// The kinds of property value, and the minor codes that are or-ed to some of them. All are stored in files.
enum OzmPropertyType : std::uint32_t {
    OZM_PROPTYPE_NONE = 0,
    OZM_PROPTYPE_TEXT = 1,
    OZM_PROPTYPE_INTEGER = 2,
    OZM_PROPTYPE_FLOATING_POINT = 3,
    OZM_PROPTYPE_FLOATING_POINT_3 = 4,
    OZM_PROPTYPE_INVALID = 5,  ///< Never written. A file that holds one reads it as an empty value.
    OZM_PROPTYPE_TRANSFORMATION = 6,
    OZM_PROPTYPE_BOOL = 7,
    OZM_PROPTYPE_FLOATING_ARRAY = 8,
    OZM_PROPTYPE_COLOR = 9,
    OZM_PROPTYPE_CANCELLED = 10,  ///< Hides an inherited value.
    OZM_PROPTYPE_HATCHING_PATTERN = 11,
    OZM_PROPTYPE_CURVE = 12,
    OZM_PROPTYPE_SURFACE = 13,
    OZM_PROPTYPE_POLYGON_SET = 14,
    OZM_PROPTYPE_FLOATING_POINT_2 = 15,
    OZM_PROPTYPE_INTEGER_64 = 16,

    // With OZM_PROPTYPE_FLOATING_POINT_3.
    OZM_PROPTYPE_MINOR_POINT = 0x10000,
    OZM_PROPTYPE_MINOR_DIRECTION = 0x20000,
    // With OZM_PROPTYPE_FLOATING_ARRAY.
    OZM_PROPTYPE_MINOR_POINT_ARRAY = 0x20000,        ///< Consecutive (x, y, z) triples.
    OZM_PROPTYPE_MINOR_DROP_ON_TRANSFORM = 0x30000,  ///< Numbers that no longer hold once the element has moved.
    // With OZM_PROPTYPE_CURVE.
    OZM_PROPTYPE_MINOR_CURVE_3D = 0x10000,

    // The whole words that transformation tells apart.
    OZM_PROPTYPE_POINT = OZM_PROPTYPE_FLOATING_POINT_3 | OZM_PROPTYPE_MINOR_POINT,
    OZM_PROPTYPE_DIRECTION = OZM_PROPTYPE_FLOATING_POINT_3 | OZM_PROPTYPE_MINOR_DIRECTION,
    OZM_PROPTYPE_POINT_ARRAY = OZM_PROPTYPE_FLOATING_ARRAY | OZM_PROPTYPE_MINOR_POINT_ARRAY,
    OZM_PROPTYPE_ARRAY_DROPPED_ON_TRANSFORM = OZM_PROPTYPE_FLOATING_ARRAY | OZM_PROPTYPE_MINOR_DROP_ON_TRANSFORM,
    OZM_PROPTYPE_CURVE_3D = OZM_PROPTYPE_CURVE | OZM_PROPTYPE_MINOR_CURVE_3D,
};

/// The type word of a property value: its kind in the low byte, a minor code in bits 16 to 23.
class OZN_API OzmEnumPropertyType {
public:
    constexpr OzmEnumPropertyType() = default;
    constexpr OzmEnumPropertyType(std::uint32_t nWord) : m_nWord(nWord) {}

    constexpr OzmPropertyType GetMajorType() const { return static_cast<OzmPropertyType>(m_nWord & 0xFF); }
    /// Not shifted, so it compares with the OZM_PROPTYPE_MINOR_ codes.
    constexpr OzmPropertyType GetMinorType() const { return static_cast<OzmPropertyType>(m_nWord & 0xFF0000); }
    constexpr std::uint32_t GetValue() const { return m_nWord; }
    constexpr operator OzmPropertyType() const { return static_cast<OzmPropertyType>(m_nWord); }

private:
    std::uint32_t m_nWord = 0;
};

}  // namespace ozn
