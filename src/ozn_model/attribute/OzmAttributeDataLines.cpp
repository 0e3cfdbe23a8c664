#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn_model/attribute/OzmAttributeLines.h"

namespace ozn {
namespace {

OzmPropertyKey st_GetDataLineKey(std::int32_t i) { return OzmPropertyKey("$RYL2Data").ArrayIndex(i); }

void st_RequireSlot(const OzmAttribute& zAttribute, std::int32_t i) {
    OZN_ASSERT(0 <= i);
    OZN_REQUIRE(i < zAttribute.GetRyl2DataAllocationLength(), "i < GetRyl2DataAllocationLength()");
}

}  // namespace

std::int32_t OzmAttribute::GetRyl2DataAllocationLength() const { return GetLines().nAllocationLength; }

std::int32_t OzmAttribute::GetRyl2DataLenBase() const try {
    const std::int32_t nBase = OzmEnumAttributeType(m_eAttributeType).GetRyl2DataLenBase();
    OZN_REQUIRE(nBase >= 0, "invalid attribute type");
    return nBase;
} catch (...) {
    RethrowLogged("OzmAttribute::GetRyl2DataLenBase");
}

void OzmAttribute::ReserveRyl2Data(std::int32_t nLength) try {
    if (nLength > GetRyl2DataAllocationLength()) PrepareLines().nAllocationLength = nLength;
} catch (...) {
    RethrowLogged("OzmAttribute::ReserveRyl2Data");
}

void OzmAttribute::ResizeRyl2Data(std::int32_t iNewDataLength) try {
    OZN_ASSERT(0 <= iNewDataLength);
    OZN_ASSERT(iNewDataLength <= GetRyl2DataAllocationLength());
    // The text goes first, as in FreeRyl2Data: the first removal is announced, and the state that undo keeps
    // must still hold every record.
    for (std::int32_t i = iNewDataLength; i < m_nDataLength; ++i) {
        if (!GetLines().zRecords.contains(i)) OnRemovePropertyForNoxInternalUse(st_GetDataLineKey(i));
    }
    if (m_pzLines && iNewDataLength < m_nDataLength) {
        auto& zRecords = m_pzLines->zRecords;
        zRecords.erase(zRecords.lower_bound(iNewDataLength), zRecords.lower_bound(m_nDataLength));
    }
    m_nDataLength = iNewDataLength;
} catch (...) {
    RethrowLogged("OzmAttribute::ResizeRyl2Data");
}

void OzmAttribute::AddRyl2Data(const std::vector<OzuString>& zLines) try {
    OZN_ASSERT(m_nDataLength + zLines.size() <= std::numeric_limits<std::int32_t>::max());
    const auto nAdded = static_cast<std::int32_t>(zLines.size());
    // The lines come in whole or not at all: their keys, their values, room for them among the values and the
    // holder of the slots are made first, and the first store records the attribute for undo before it changes
    // anything. What follows needs no memory.
    std::vector<OzmPropertyValue> zReady;
    zReady.reserve(zLines.size());
    for (std::int32_t k = 0; k < nAdded; ++k) {
        zReady.emplace_back(OzuString(zLines[k].GetString()));
        zReady.back().first() = PreparePropertyMeaningCode(st_GetDataLineKey(m_nDataLength + k));
    }
    ReserveValues(zReady.size());
    Lines& zSlots = PrepareLines();
    for (OzmPropertyValue& zValue : zReady) {
        const std::int32_t iCode = zValue.first();
        SetProperty(iCode, std::move(zValue));
        FreeRyl2RecordAt(m_nDataLength);
        ++m_nDataLength;
        zSlots.nAllocationLength = std::max(zSlots.nAllocationLength, m_nDataLength);
    }
} catch (...) {
    RethrowLogged("OzmAttribute::AddRyl2Data");
}

void OzmAttribute::FreeRyl2Data() try {
    if (!m_pzLines) return;
    // The text goes first: its removal is announced, and undo then finds the records still there.
    for (std::int32_t i = 0; i < m_nDataLength; ++i) OnRemovePropertyForNoxInternalUse(st_GetDataLineKey(i));
    m_pzLines->zRecords.clear();
    m_pzLines->nAllocationLength = m_nDataLength = 0;
} catch (...) {
    RethrowLogged("OzmAttribute::FreeRyl2Data");
}

bool OzmAttribute::HasRyl2TextAt(std::int32_t i) const { return GetTextProperty(st_GetDataLineKey(i), nullptr); }

bool OzmAttribute::FreeRyl2RecordAt(std::int32_t i) { return m_pzLines && m_pzLines->zRecords.erase(i) != 0; }

bool OzmAttribute::HasRyl2DataAt(std::int32_t i) const try {
    st_RequireSlot(*this, i);
    return GetLines().zRecords.contains(i) || HasRyl2TextAt(i);
} catch (...) {
    RethrowLogged("OzmAttribute::HasRyl2DataAt");
}

std::string OzmAttribute::GetRyl2DataAt(std::int32_t i) const try {
    std::string strText;
    const bool bFound = GetTextProperty(st_GetDataLineKey(i), &strText);
    OZN_ASSERT(bFound);
    return strText;
} catch (...) {
    RethrowLogged("OzmAttribute::GetRyl2DataAt");
}

void OzmAttribute::SetRyl2DataAt(std::int32_t i, const std::string& strText) try {
    st_RequireSlot(*this, i);
    SetTextProperty(st_GetDataLineKey(i), strText);
    FreeRyl2RecordAt(i);
} catch (...) {
    RethrowLogged("OzmAttribute::SetRyl2DataAt");
}

const char* OzmAttribute::GetRyl2DataBinaryAt(std::int32_t i) const try {
    st_RequireSlot(*this, i);
    const auto& zRecords = GetLines().zRecords;
    const auto it = zRecords.find(i);
    return it == zRecords.end() ? nullptr : it->second.data();
} catch (...) {
    RethrowLogged("OzmAttribute::GetRyl2DataBinaryAt");
}

void OzmAttribute::SetRyl2DataBinaryAt(std::int32_t i, const char* pcData, std::int32_t nChar) try {
    OZN_REQUIRE(pcData, "pcData != NULL");
    st_RequireSlot(*this, i);
    OZN_ASSERT(0 <= nChar);
    OZN_ASSERT(nChar < OZM_LEN_EACH_RECORD_ALLOC);
    // The record has its place before the slot's text goes, and undo hears of the text's removal before that place
    // is made, as it would from the removal itself; a slot whose text cannot be taken away keeps its record as it
    // was.
    if (HasRyl2TextAt(i)) PreChange();
    auto& zRecords = PrepareLines().zRecords;
    const auto [it, bNew] = zRecords.try_emplace(i);
    try {
        OnRemovePropertyForNoxInternalUse(st_GetDataLineKey(i));
    } catch (...) {
        if (bNew) zRecords.erase(it);
        throw;
    }
    Lines::Record& zRecord = it->second;
    std::memmove(zRecord.data(), pcData, nChar);  // The data may lie in this very record.
    zRecord[nChar] = '\0';
} catch (...) {
    RethrowLogged("OzmAttribute::SetRyl2DataBinaryAt");
}

std::int32_t OzmAttribute::CopyPropertiesOutOfValueMapFrom(const OzmElementPtr& pzSource) try {
    return PrepareCopyOutOfValueMapFrom(pzSource)();
} catch (...) {
    RethrowLogged("OzmAttribute::CopyPropertiesOutOfValueMapFrom");
}

std::function<std::int32_t()> OzmAttribute::PrepareCopyOutOfValueMapFrom(const OzmElementPtr& pzSource) try {
    const OzmAttributePtr pzAttribute = pzSource.DynamicCast<OzmAttribute>();
    if (!pzAttribute || pzAttribute == this) return [] { return 0; };

    // The source's text lines come over with its values and must stay; this attribute's own lines that the source
    // has no text for go. Their keys, the records and the property lines are made here, and undo hears of the
    // attribute, so that the step below needs no memory.
    std::vector<std::int32_t> zGoing;
    for (std::int32_t i = 0; i < m_nDataLength; ++i) {
        if (HasRyl2TextAt(i) && !pzAttribute->HasRyl2TextAt(i))
            zGoing.push_back(PreparePropertyMeaningCode(st_GetDataLineKey(i)));
    }
    const bool bLines = m_pzLines || pzAttribute->m_pzLines;
    auto pzNew = std::make_shared<Lines>();
    if (bLines) {
        const Lines& zFrom = pzAttribute->GetLines();
        const std::int32_t nLength = pzAttribute->m_nDataLength;
        for (const auto& [i, zRecord] : zFrom.zRecords) {
            if (i < nLength) pzNew->zRecords.emplace_hint(pzNew->zRecords.end(), i, zRecord);
        }
        pzNew->zProperties = zFrom.zProperties;
        pzNew->nAllocationLength = std::max(GetRyl2DataAllocationLength(), zFrom.nAllocationLength);
        PrepareLines();
    }
    if (bLines || !zGoing.empty()) PreChange();
    return [this, zGoing = std::move(zGoing), bLines, pzNew, nLength = pzAttribute->m_nDataLength]() noexcept {
        for (const std::int32_t iCode : zGoing) {
            // Removing a value that is there needs no memory.
            try {
                OzmPropertyContainer::RemoveProperty(iCode);
            } catch (...) {
                ClearCaught("OzmAttribute::CopyPropertiesOutOfValueMapFrom", "a data line stays");
            }
        }
        if (!bLines) return 0;
        Lines& zTo = *m_pzLines;
        zTo.zRecords = std::move(pzNew->zRecords);
        zTo.zProperties = std::move(pzNew->zProperties);
        zTo.nAllocationLength = pzNew->nAllocationLength;
        m_nDataLength = nLength;
        return static_cast<std::int32_t>(zTo.zRecords.size() + zTo.zProperties.size());
    };
} catch (...) {
    RethrowLogged("OzmAttribute::PrepareCopyOutOfValueMapFrom");
}

}  // namespace ozn
