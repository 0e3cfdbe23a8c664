/*
 * Answers questions about an attribute type by looking up its numeric code in fixed lists and
 * ranges. The codes are written out method by method, so a new type has to be weighed in each of
 * them; a code that a method does not list gets its fallback answer.
 */
#include "ozn/model/attribute/OzmEnumAttributeType.h"

#include <algorithm>
#include <initializer_list>

namespace ozn {
namespace {

/// Codes that differ by a multiple of this share their data-length base.
constexpr int kCodePeriod = 100000;

bool st_IsOneOf(int iCode, std::initializer_list<int> zCodes) {
    return std::find(zCodes.begin(), zCodes.end(), iCode) != zCodes.end();
}

bool st_IsBetween(int iCode, int iFirst, int iLast) { return iFirst <= iCode && iCode <= iLast; }

}  // namespace

OzmEnumAttributeType::~OzmEnumAttributeType() = default;

std::int32_t OzmEnumAttributeType::GetRyl2DataLenBase() const {
    // Folds codes above the period into 1 to 100000: 100001 becomes 1 and gives 6, 130037 becomes
    // 30037 and gives 0. Subtracting 1 first turns 200000 into 100000, not 0.
    const int iCode = IntValue() > kCodePeriod ? (IntValue() - 1) % kCodePeriod + 1 : IntValue();
    if (iCode == 1) return 6;
    if (iCode == 26) return 5;
    if (st_IsOneOf(iCode, {7, 22})) return 4;
    if (iCode == 8) return 3;
    if (st_IsOneOf(iCode, {9, 10, 21, 35})) return 2;
    if (st_IsOneOf(iCode, {25, 31})) return 1;
    if (st_IsOneOf(iCode, {6, 19, 23, 24, 28, 40, 41, 42, 50, 400, 30037})) return 0;
    // Tells an unlisted code from one whose base is 0.
    return -1;
}

std::int32_t OzmEnumAttributeType::GetRyl2PropertyRightCutFlag() const {
    // On 0, SetAllRyl2PropertyByRyl2DataFormat joins a property's lines with line feeds; on 1 it
    // runs them together.
    return st_IsOneOf(m_eType, {7, 25, 35}) ? 0 : 1;
}

bool OzmEnumAttributeType::IsLogAttribute() const { return st_IsOneOf(m_eType, {31, 33}); }

bool OzmEnumAttributeType::IsHiddenAttribute() const { return st_IsBetween(m_eType, 31, 34); }

bool OzmEnumAttributeType::HasMeaningIndependently() const { return st_IsOneOf(m_eType, {1, 19, 30001}); }

bool OzmEnumAttributeType::IsDependentOnElement(bool* pbFlag) const {
    const bool bSetApart = st_IsOneOf(m_eType, {18, 52, 53, 502, 516, 30035, 30037});
    // Written even when the method returns false: code 1 returns false with the flag true, while
    // 502 returns true with the flag false.
    if (pbFlag) *pbFlag = !bSetApart;
    return bSetApart || st_IsBetween(m_eType, 100, 213) || st_IsBetween(m_eType, 501, 527) ||
           st_IsOneOf(m_eType, {17, 28, 36, 37, 38, 39, 30028, 30030, 30031, 30036, 30071});
}

bool OzmEnumAttributeType::IsAddNewAttrUseToExistingAttribute() const { return !st_IsOneOf(m_eType, {30030, 30031}); }

bool OzmEnumAttributeType::IsKeep1LineLengthOfAttributeProperty() const { return st_IsOneOf(m_eType, {7, 21, 22, 25}); }

}  // namespace ozn
