/*
 * Keeps an attribute's properties as an ordered list of name and value pairs, with the value in
 * memory form, its lines separated by line feeds. The plain setters and getters convert between
 * that form and a one-line text through Util, and the raw ones pass it on unconverted. The last
 * two methods turn the whole list from and into text records. Nothing merges equal names, so a
 * property is addressed by its index.
 */
#include <cstring>
#include <utility>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn_model/attribute/OzmAttributeLines.h"
#include "ozn_model/attribute/OzmAttributeText.h"

namespace ozn {
namespace {

using Util = OzmAttributeRyl2PropertyUtil;

}  // namespace

std::int32_t OzmAttribute::GetRyl2PropertyLength() const {
    return static_cast<std::int32_t>(GetLines().zProperties.size());
}

void OzmAttribute::ClearRyl2Property() {
    // Without lines there is nothing to clear, and none are created for it.
    if (m_pzLines) m_pzLines->zProperties.clear();
}

void OzmAttribute::AddRyl2Property(const char* acKey, const char* acContent, std::int32_t iMode) try {
    OZN_REQUIRE(acKey, "acKey != NULL");
    OZN_REQUIRE(acContent, "acContent != NULL");
    OZN_REQUIRE(std::strlen(acKey) <= OZMKW_KW_MAX_LEN, "Too long key");
    // Appends without a search, so a repeated key makes a second property behind the first.
    PrepareLines().zProperties.push_back({acKey, Util::Convert1LineToMemory(acContent, iMode)});
} catch (...) {
    RethrowLogged("OzmAttribute::AddRyl2Property");
}

// Takes the value as it stands and sets no limit on the name's length. A name that is too long is
// refused later, when ConvertMemoryToAcpAttrData writes it.
void OzmAttribute::AddRyl2PropertyRawDataForNoxInternalUse(const OzuString& strName, const OzuString& strValue) try {
    PrepareLines().zProperties.push_back({strName, strValue});
} catch (...) {
    RethrowLogged("OzmAttribute::AddRyl2PropertyRawDataForNoxInternalUse");
}

void OzmAttribute::SetRyl2PropertyAt(std::int32_t i, const OzuString& strKey, const OzuString& strValue,
                                     std::int32_t iMode) try {
    Lines::Property& zProperty = CheckedAt(PrepareLines().zProperties, i);
    // An index that has come to mean a property of another name is refused instead of overwriting
    // it.
    OZN_REQUIRE(zProperty.strName == strKey, "zProp.first == strKey");
    zProperty.strValue = Util::Convert1LineToMemory(strValue, iMode);
} catch (...) {
    RethrowLogged("OzmAttribute::SetRyl2PropertyAt");
}

void OzmAttribute::GetRyl2PropertyRawDataAtForNoxInternalUse(std::int32_t i, OzuString* pstrName,
                                                             OzuString* pstrValue) const try {
    const Lines::Property& zProperty = CheckedAt(GetLines().zProperties, i);
    if (pstrName) *pstrName = zProperty.strName;
    if (pstrValue) *pstrValue = zProperty.strValue;
} catch (...) {
    RethrowLogged("OzmAttribute::GetRyl2PropertyRawDataAtForNoxInternalUse");
}

void OzmAttribute::GetRyl2PropertyAt(std::int32_t i, bool bPad, OzuString* pstrName, OzuString* pstrValue) const try {
    const Lines::Property& zProperty = CheckedAt(GetLines().zProperties, i);
    if (pstrName) *pstrName = zProperty.strName;
    // A null pstrValue also saves the conversion, which helps a caller who looks at names alone.
    if (pstrValue) *pstrValue = Util::ConvertMemoryTo1line(zProperty.strValue, bPad);
} catch (...) {
    RethrowLogged("OzmAttribute::GetRyl2PropertyAt");
}

void OzmAttribute::GetAllRyl2Property(std::int32_t bPad, std::int32_t* pnCount, char*** pppName, char*** pppValue) const
    try {
    const auto& zProperties = GetLines().zProperties;
    // Both arrays are filled before either is handed over. If a copy fails, their destructors free
    // what was built; an array whose out pointer is null is freed the same way.
    OzmAttributeTextArray zNames(zProperties.size());
    OzmAttributeTextArray zValues(zProperties.size());
    for (const auto& [strName, strValue] : zProperties) {
        zNames.Add(strName.GetString());
        zValues.Add(Util::ConvertMemoryTo1line(strValue, bPad != 0).GetString());
    }
    zNames.HandTo(pppName);
    zValues.HandTo(pppValue);
    if (pnCount) *pnCount = GetRyl2PropertyLength();
} catch (...) {
    RethrowLogged("OzmAttribute::GetAllRyl2Property");
}

void OzmAttribute::SetAllRyl2PropertyByRyl2DataFormat(const std::vector<std::string>& vecAcpText) try {
    // The old properties are gone even if a record below cannot be read; those read before it
    // stay.
    ClearRyl2Property();
    const bool bJoinWithLF = OzmEnumAttributeType(m_eAttributeType).GetRyl2PropertyRightCutFlag() != 1;
    for (auto it = vecAcpText.begin(); it != vecAcpText.end();) {
        Lines::Property zProperty;
        // Moves the iterator past the head line and the lines it announces, so the loop runs once
        // for each property.
        it = Util::ConvertAcpAttrDataToMemory(it, vecAcpText.end(), bJoinWithLF, &zProperty.strName,
                                              &zProperty.strValue);
        PrepareLines().zProperties.push_back(std::move(zProperty));
    }
} catch (...) {
    RethrowLogged("OzmAttribute::SetAllRyl2PropertyByRyl2DataFormat");
}

void OzmAttribute::GetAllRyl2PropertyAsRyl2DataFormat(std::vector<std::string>* pvecAcpText) const try {
    OZN_REQUIRE(pvecAcpText, "pvecAcpText != NULL");
    pvecAcpText->clear();
    std::vector<std::string> zRecord;
    for (const auto& [strName, strValue] : GetLines().zProperties) {
        Util::ConvertMemoryToAcpAttrData(strName, strValue, &zRecord);
        // The call above replaces zRecord, so it needs no clearing. Two properties of one and two
        // lines give 2 + 3 = 5 strings.
        pvecAcpText->insert(pvecAcpText->end(), zRecord.begin(), zRecord.end());
    }
} catch (...) {
    RethrowLogged("OzmAttribute::GetAllRyl2PropertyAsRyl2DataFormat");
}

}  // namespace ozn
