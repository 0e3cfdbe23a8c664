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

/// The code that the empty text is the key of, or 0. Found by a walk: it runs once for a save or a failed read, and a
/// second road into the table's lookup would cost the lookup of every code its inlining.
std::size_t st_EmptyKeyedCode(const std::unordered_map<std::string, int>& zCodes) noexcept {
    for (const auto& [strKey, iCode] : zCodes) {
        if (strKey.empty()) return static_cast<std::size_t>(iCode);
    }
    return 0;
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
    const std::size_t nEmptyKeyed = st_EmptyKeyedCode(m_zKeyToMeaningCode[eCategory]);
    while (zKeys.size() > nCount && zKeys.back().empty() && zKeys.size() != nEmptyKeyed) zKeys.pop_back();
}

// Only the codes that have a key are listed. One without a key cannot be found again by a reader, so its relations
// write it as an index that the list leaves out, which reads back as a kind of its own; listed, it would lengthen the
// saves of every document in the process, and every load would make it once more.
void OzmSingleton::StoreMeaningCodeForOznInternalUse(OzmArchive& ar) {
    const std::vector<OzuString>& zKeys = m_zMeaningCodeToPropertyKey[CODE_CATEGORY_GENERIC_RELATION];
    const std::size_t nEmptyKeyed = st_EmptyKeyedCode(m_zKeyToMeaningCode[CODE_CATEGORY_GENERIC_RELATION]);
    const auto isListed = [&](std::size_t iCode) { return !zKeys[iCode - 1].empty() || iCode == nEmptyKeyed; };
    std::uint32_t nListed = 0;
    for (std::size_t iCode = 1; iCode <= zKeys.size(); ++iCode) nListed += isListed(iCode) ? 1 : 0;
    ar << nListed;
    for (std::size_t iCode = 1; iCode <= zKeys.size(); ++iCode) {
        if (isListed(iCode)) ar << ar.MapMeaningCode(static_cast<int>(iCode)) << zKeys[iCode - 1];
    }
}

void OzmSingleton::LoadMeaningCodeForOznInternalUse(OzmArchive& ar) {
    bool bEmptyKeyMet = false;
    for (auto nLeft = ar.ReadValue<std::uint32_t>(); nLeft != 0; --nLeft) {
        const auto iCodeIndex = ar.ReadValue<std::uint32_t>();
        const auto strKey = ar.ReadValue<OzuString>();
        // A key names one kind, the empty one too. A file that lists the empty key more than once was written while
        // kinds without a key were listed as well; those that follow the first stay kinds of their own.
        const bool bKeyless = strKey.empty() && std::exchange(bEmptyKeyMet, true);
        const int iCode = bKeyless ? MakeNewMeaningCodeForOznInternalUse(CODE_CATEGORY_GENERIC_RELATION)
                                   : PrepareMeaningCodeForOznInternalUse(CODE_CATEGORY_GENERIC_RELATION, strKey);
        OZN_ASSERT(iCodeIndex == ar.MapMeaningCode(iCode));
    }
}

}  // namespace ozn
