#include "ozn/model/element/OzmAliasPath.h"

#include <charconv>
#include <string_view>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"

namespace ozn {
namespace {

constexpr char kSeparator = '/';

/// The leading digits as a number. Without any it is 0, which no alias has.
std::uint64_t st_ParseIndex(std::string_view strText) {
    std::uint64_t nIndex = 0;
    std::from_chars(strText.data(), strText.data() + strText.size(), nIndex);
    return nIndex;
}

}  // namespace

OzmAliasPath::~OzmAliasPath() = default;

bool OzmAliasPath::IsValid() const try {
    return m_pzRootElement && !m_pzRootElement->IsDeletedObject() && !m_strIndexPath.empty();
} catch (...) {
    RethrowLogged("OzmAliasPath::IsValid");
}

void OzmAliasPath::Clear() { *this = OzmAliasPath(); }

bool OzmAliasPath::operator==(const OzmAliasPath& other) const {
    return m_pzRootElement == other.m_pzRootElement && m_strIndexPath == other.m_strIndexPath;
}

bool OzmAliasPath::IsOwnerOf(const OzmAliasPath& other) const {
    const std::string& strOther = other.m_strIndexPath;
    return m_pzRootElement == other.m_pzRootElement && strOther.size() > m_strIndexPath.size() &&
           strOther.starts_with(m_strIndexPath) && strOther[m_strIndexPath.size()] == kSeparator;
}

OzmAliasPath OzmAliasPath::GetOwnerPath() const try {
    const std::size_t nCut = m_strIndexPath.rfind(kSeparator);
    if (nCut == std::string::npos) return {};
    return {m_pzRootElement, m_strIndexPath.substr(0, nCut)};
} catch (...) {
    RethrowLogged("OzmAliasPath::GetOwnerPath");
}

std::uint64_t OzmAliasPath::GetLastValue() const {
    const std::size_t nCut = m_strIndexPath.rfind(kSeparator);
    return st_ParseIndex(std::string_view(m_strIndexPath).substr(nCut == std::string::npos ? 0 : nCut + 1));
}

OzmAliasPath OzmAliasPath::Concatenate(std::uint64_t nIndex) const try {
    return {m_pzRootElement, m_strIndexPath + kSeparator + std::to_string(nIndex)};
} catch (...) {
    RethrowLogged("OzmAliasPath::Concatenate");
}

std::string OzmAliasPath::ToString() const try {
    OZN_ASSERT(IsValid());
    OZN_REQUIRE(m_pzRootElement->IsKindOf(&classOzmComponent), "GetRootElement().DynamicCast( pzComponent )");
    return 'c' + std::to_string(m_pzRootElement->GetId()) + kSeparator + m_strIndexPath;
} catch (...) {
    RethrowLogged("OzmAliasPath::ToString");
}

void OzmAliasPath::SeparatePath(const std::string& strPath, std::string* pstrHead, std::string* pstrTail) try {
    // Either output may be the input itself.
    const std::size_t nCut = strPath.find(kSeparator);
    std::string strTail = nCut == std::string::npos ? std::string() : strPath.substr(nCut + 1);
    if (pstrHead) *pstrHead = strPath.substr(0, nCut);
    if (pstrTail) *pstrTail = std::move(strTail);
} catch (...) {
    RethrowLogged("OzmAliasPath::SeparatePath");
}

OzmElementAliasPtr OzmAliasPath::FindAlias(bool* pbLoaded) const try { return Walk(pbLoaded, true); } catch (...) {
    RethrowLogged("OzmAliasPath::FindAlias");
}

OzmElementAliasPtr OzmAliasPath::FindAliasIfResolvable(bool* pbLoaded) const try {
    return Walk(pbLoaded, false);
} catch (...) {
    RethrowLogged("OzmAliasPath::FindAlias");
}

OzmElementAliasPtr OzmAliasPath::Walk(bool* pbLoaded, bool bMustResolve) const {
    OZN_ASSERT(IsValid());
    if (pbLoaded) *pbLoaded = true;
    OzmElementOwnerPtr pzOwner = m_pzRootElement;
    for (std::string_view strRest = m_strIndexPath;;) {
        OzmElementAliasPtr pzAlias = pzOwner->LookupElementAliasById(st_ParseIndex(strRest));
        if (!pzAlias) {
            if (pbLoaded) *pbLoaded = pzOwner->IsAliasLoaded();
            return nullptr;
        }
        const std::size_t nCut = strRest.find(kSeparator);
        if (nCut == std::string_view::npos || nCut + 1 == strRest.size()) return pzAlias;
        strRest.remove_prefix(nCut + 1);

        const OzmElementPtr pzElement = pzAlias->GetRegisteredElement();
        if (!pzElement && !bMustResolve) return nullptr;
        OZN_REQUIRE(!pzElement.IsNull(), "zElements.size() == 1");
        OZN_REQUIRE(pzElement.DynamicCast(pzOwner), "!pzSubOwner.IsNull()");
    }
}

void OzmAliasPath::Serialize(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_strIndexPath;
    } else {
        ar >> m_strIndexPath;
    }
} catch (...) {
    RethrowLogged("OzmAliasPath::Serialize");
}

}  // namespace ozn
