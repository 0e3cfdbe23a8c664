#include "ozn/model/property/OzmPropertyKey.h"

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

OzmPropertyKey::OzmPropertyKey(const OzuString& strPath) : m_strPath(strPath.GetString()) {}

OzmPropertyKey OzmPropertyKey::GetParent() const try {
    const std::size_t nSlash = m_strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : m_strPath.substr(0, nSlash);
} catch (...) {
    RethrowLogged("OzmPropertyKey::GetParent");
}

OzmPropertyKey OzmPropertyKey::GetChild(const std::string& strName) const { return m_strPath + '/' + strName; }

OzmPropertyKey OzmPropertyKey::ArrayIndex(std::uint64_t nIndex) const {
    return GetChild('$' + std::to_string(static_cast<std::int32_t>(nIndex)));
}

OzmPropertyKey OzmPropertyKey::ArrayLength() const { return GetChild("$n"); }

bool OzmPropertyKey::IsArrayIndexOf(const OzmPropertyKey& zArray, std::uint64_t* pnIndex) const try {
    const std::size_t nSlash = m_strPath.rfind('/');
    if (nSlash == std::string::npos || m_strPath.at(nSlash + 1) != '$') return false;
    // Writing the number again accepts its canonical form only.
    const auto nIndex = static_cast<std::uint64_t>(oza_atol(m_strPath.c_str() + nSlash + 2));
    if (zArray.ArrayIndex(nIndex) != *this) return false;
    if (pnIndex) *pnIndex = nIndex;
    return true;
} catch (...) {
    RethrowLogged("OzmPropertyKey::IsArrayIndexOf");
}

}  // namespace ozn
