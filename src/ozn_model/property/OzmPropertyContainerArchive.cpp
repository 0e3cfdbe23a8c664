#include <algorithm>
#include <cstddef>
#include <tuple>
#include <unordered_set>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/property/OzmPropertyContainer.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

/// Nearly all lists are no longer than this, and are stored and loaded without scratch memory from the heap.
constexpr std::size_t kShortList = 16;

bool st_BelongsInDocument(const OzmPropertyValue& zValue, OzmArchive& ar) {
    const OzmPropertyType eType = zValue.GetPropertyMajorType();
    if (eType == OZM_PROPTYPE_HATCHING_PATTERN) {
        const OzmHatchingPatternPtr pzPattern = zValue.GetHatchingPatternValue();
        return pzPattern && pzPattern->IsValid();
    }
    // Version 1 of the library knows neither the later kinds nor how to skip them.
    if (eType > OZM_PROPTYPE_FLOATING_POINT_2) return ar.GetOznLibVersion() >= 2;
    // A colour is named by its place among the colours that the archive holds. Version 1 holds them only when the
    // caller has stored them, and otherwise has no way to name one.
    if (eType == OZM_PROPTYPE_COLOR && zValue.GetColorValue() && ar.GetOznLibVersion() == 1) {
        return ar.GetVoidIndex(zValue.GetColorValue()) != 0;
    }
    return eType != OZM_PROPTYPE_NONE;
}

}  // namespace

void OzmPropertyContainer::Serialize(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << *this;
    } else {
        ar >> *this;
    }
} catch (...) {
    RethrowLogged("OzmPropertyContainer::Serialize");
}

void OzmPropertyContainer::WriteByCode(OzmArchive& ar) const {
    ar << GetStoredPropertyNumber();
    for (const OzmPropertyValue& zValue : m_zValues) ar << zValue.first() << zValue;
}

void OzmPropertyContainer::WriteByKey(OzmArchive& ar) const {
    // The texts are the singleton's own. They stay put, since storing makes no property keys.
    struct Entry {
        const std::string* pstrKey;
        const OzmPropertyValue* pzValue;
    };
    Entry aShortList[kShortList];
    std::vector<Entry> zLongList(m_zValues.size() > kShortList ? m_zValues.size() : 0);
    Entry* const pBegin = zLongList.empty() ? aShortList : zLongList.data();
    Entry* pEnd = pBegin;
    for (const OzmPropertyValue& zValue : m_zValues) {
        if (!st_BelongsInDocument(zValue, ar)) continue;
        const OzmSingleton& zSingleton = GetModelSessionForPropertyContainer()->GetSingleton();
        *pEnd++ = {&zSingleton.PeekKey(OzmSingleton::CODE_CATEGORY_PROPERTY_KEY, zValue.first()).GetString(), &zValue};
    }
    std::sort(pBegin, pEnd, [](const Entry& a, const Entry& b) {
        return std::tie(*a.pstrKey, a.pzValue) < std::tie(*b.pstrKey, b.pzValue);
    });
    // Two codes can have one text: codes made without a key, or keys that the code page cannot tell apart.
    pEnd = std::unique(pBegin, pEnd, [](const Entry& a, const Entry& b) { return *a.pstrKey == *b.pstrKey; });

    ar << static_cast<std::int32_t>(pEnd - pBegin);
    for (const Entry* p = pBegin; p != pEnd; ++p) ar << *p->pstrKey << *p->pzValue;
}

OzmArchive& operator<<(OzmArchive& ar, const OzmPropertyContainer& container) try {
    if (ar.IsUndoing()) {
        container.WriteByCode(ar);
    } else {
        container.WriteByKey(ar);
    }
    return ar;
} catch (...) {
    RethrowLogged("operator<<(OzmArchive& ar, const OzmPropertyContainer& container)");
}

OzmArchive& operator>>(OzmArchive& ar, OzmPropertyContainer& container) try {
    OzmModelSession* pzSession = ar.IsUndoing() ? nullptr : container.GetModelSessionForPropertyContainer();
    const std::uint64_t nCount = ar.ReadCount<std::int32_t>();
    OzmPropertyContainer::ValueList zValues;
    zValues.reserve(std::min<std::uint64_t>(nCount, kShortList));
    std::unordered_set<std::int32_t> zCodesOfLongList;

    for (std::uint64_t i = 0; i < nCount; ++i) {
        const std::int32_t iCode = pzSession ? pzSession->PrepareMeaningCode(OzmSingleton::CODE_CATEGORY_PROPERTY_KEY,
                                                                             ar.ReadValue<std::string>())
                                             : ar.ReadValue<std::int32_t>();
        const bool bRepeated = nCount <= kShortList ? OzmPropertyContainer::FindKeyIndexFromMap(zValues, iCode) >= 0
                                                    : !zCodesOfLongList.insert(iCode).second;
        OzmPropertyValue& zValue = zValues.emplace_back();
        zValue.first() = iCode;
        ar >> zValue;
        if (bRepeated) zValues.pop_back();
    }
    zValues.shrink_to_fit();
    container.m_zValues.swap(zValues);
    return ar;
} catch (...) {
    RethrowLogged("operator>>(OzmArchive& ar, OzmPropertyContainer& container)");
}

}  // namespace ozn
