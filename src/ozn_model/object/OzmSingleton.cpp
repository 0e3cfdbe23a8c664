#include "ozn/model/object/OzmSingleton.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/color/OzmMaterialColor.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {
namespace {

void st_RequireCategory(OzmSingleton::CodeCategory eCategory) {
    OZN_REQUIRE(0 <= eCategory && eCategory < OzmSingleton::CODE_CATEGORY_ENUM_COUNT,
                "0 <= eCategory && eCategory < CODE_CATEGORY_ENUM_COUNT");
}

}  // namespace

OzmSingleton* OzmSingleton::s_pzSingleton = nullptr;

OzmSingleton::OzmSingleton() = default;

OzmSingleton::~OzmSingleton() = default;

OzmSingletonPtr OzmSingleton::GetInstance() try {
    if (!s_pzSingleton) s_pzSingleton = new OzmSingleton;
    return s_pzSingleton;
} catch (...) {
    RethrowLogged("OzmSingleton::GetInstance");
}

void OzmSingleton::DecRef() noexcept {
    if (--m_nRefCount != 0) return;
    if (s_pzSingleton == this) s_pzSingleton = nullptr;
    delete this;
}

OzmMaterialColorContainer* OzmSingleton::GetMaterialColorContainer() {
    if (!m_pzMaterialColorContainer) m_pzMaterialColorContainer = std::make_unique<OzmMaterialColorContainer>();
    return m_pzMaterialColorContainer.get();
}

int OzmSingleton::PrepareMeaningCodeForOznInternalUse(CodeCategory eCategory, const OzuString& strKey) try {
    st_RequireCategory(eCategory);
    auto& zCodes = m_zKeyToMeaningCode[eCategory];
    std::string strUtf8Key = strKey.GetUTF8String();
    if (const auto it = zCodes.find(strUtf8Key); it != zCodes.end()) return it->second;

    const int iCode = MakeNewMeaningCodeForOznInternalUse(eCategory);
    m_zMeaningCodeToPropertyKey[eCategory].back() = strKey;
    zCodes.emplace(std::move(strUtf8Key), iCode);
    return iCode;
} catch (...) {
    RethrowLogged("OzmSingleton::PrepareMeaningCodeForOznInternalUse");
}

int OzmSingleton::MakeNewMeaningCodeForOznInternalUse(CodeCategory eCategory) try {
    st_RequireCategory(eCategory);
    std::vector<OzuString>& zKeys = m_zMeaningCodeToPropertyKey[eCategory];
    OZN_REQUIRE(zKeys.size() < 0x7FFFFFFF, "(int32_t)m_zMeaningCodeToPropertyKey[eCategory].size() < 0x7FFFFFFF");
    zKeys.emplace_back();
    return static_cast<int>(zKeys.size());
} catch (...) {
    RethrowLogged("OzmSingleton::MakeNewMeaningCodeForOznInternalUse");
}

OzuString OzmSingleton::GetKeyFromMeaningCodeForOznInternalUse(CodeCategory eCategory, int iCode) const {
    return PeekKey(eCategory, iCode);
}

const OzuString& OzmSingleton::PeekKey(CodeCategory eCategory, int iCode) const try {
    st_RequireCategory(eCategory);
    const std::vector<OzuString>& zKeys = m_zMeaningCodeToPropertyKey[eCategory];
    OZN_REQUIRE(0 < iCode && iCode <= std::ssize(zKeys),
                "0 < iCode && iCode <= (int32_t)m_zMeaningCodeToPropertyKey[eCategory].size()");
    return zKeys[iCode - 1];
} catch (...) {
    RethrowLogged("OzmSingleton::GetKeyFromMeaningCodeForOznInternalUse");
}

std::size_t OzmSingleton::CountMeaningCodesForOznInternalUse(CodeCategory eCategory) const noexcept {
    return m_zMeaningCodeToPropertyKey[eCategory].size();
}

void OzmSingleton::TakeBackKeylessCodesForOznInternalUse(CodeCategory eCategory, std::size_t nCount) noexcept {
    std::vector<OzuString>& zKeys = m_zMeaningCodeToPropertyKey[eCategory];
    // A code with a key may be kept by whoever found it by that key, so the take-back stops at the first one; the
    // empty text is a key too when someone asked for its code.
    // Found by a walk: this runs only after a failed read, and a second road into the table's lookup would cost the
    // lookup of every code its inlining.
    std::size_t nEmptyKeyed = 0;
    for (const auto& [strKey, iCode] : m_zKeyToMeaningCode[eCategory]) {
        if (strKey.empty()) nEmptyKeyed = static_cast<std::size_t>(iCode);
    }
    while (zKeys.size() > nCount && zKeys.back().empty() && zKeys.size() != nEmptyKeyed) zKeys.pop_back();
}

void OzmSingleton::StoreMeaningCodeForOznInternalUse(OzmArchive& ar) {
    const std::vector<OzuString>& zKeys = m_zMeaningCodeToPropertyKey[CODE_CATEGORY_GENERIC_RELATION];
    ar << static_cast<std::uint32_t>(zKeys.size());
    int iCode = 0;
    for (const OzuString& strKey : zKeys) ar << ar.MapMeaningCode(++iCode) << strKey;
}

void OzmSingleton::LoadMeaningCodeForOznInternalUse(OzmArchive& ar) {
    for (auto nLeft = ar.ReadValue<std::uint32_t>(); nLeft != 0; --nLeft) {
        const auto iCodeIndex = ar.ReadValue<std::uint32_t>();
        const auto strKey = ar.ReadValue<OzuString>();
        // A kind made without a key cannot be found by one, and the file may hold several: each stays a kind of its
        // own.
        const int iCode = strKey.empty() ? MakeNewMeaningCodeForOznInternalUse(CODE_CATEGORY_GENERIC_RELATION)
                                         : PrepareMeaningCodeForOznInternalUse(CODE_CATEGORY_GENERIC_RELATION, strKey);
        OZN_ASSERT(iCodeIndex == ar.MapMeaningCode(iCode));
    }
}

}  // namespace ozn
