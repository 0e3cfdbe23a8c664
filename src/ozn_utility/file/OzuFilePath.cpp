#include "ozn/utility/file/OzuFilePath.h"

#include <string_view>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {

namespace {

constexpr std::string_view kSeparators = "/\\";

/// The last of the characters in `strSet`, passing over the trail bytes of two-byte characters.
std::size_t st_FindLastOf(const std::string& strPath, std::size_t iFrom, std::string_view strSet) {
    std::size_t iFound = std::string::npos;
    for (std::size_t i = iFrom; i < strPath.size(); i += platform::CharacterLength(&strPath[i])) {
        if (strSet.find(strPath[i]) != std::string_view::npos) iFound = i;
    }
    return iFound;
}

/// The index after the last separator; 0 when there is none.
std::size_t st_FindName(const std::string& strPath) {
    const std::size_t iSeparator = st_FindLastOf(strPath, 0, kSeparators);
    return iSeparator == std::string::npos ? 0 : iSeparator + 1;
}

/// The index of the extension's dot; the path's length when there is none.
std::size_t st_FindExtension(const std::string& strPath) {
    const std::size_t iName = st_FindName(strPath);
    const std::size_t iDot = st_FindLastOf(strPath, iName, ".");
    return iDot == std::string::npos || iDot == iName ? strPath.size() : iDot;
}

}  // namespace

OzuFilePath::OzuFilePath(const char* acPath) : OzuFilePath(OzuString(acPath)) {}

OzuFilePath::OzuFilePath(const std::string& strPath) : OzuFilePath(OzuString(strPath)) {}

OzuFilePath::OzuFilePath(const OzuString& strPath) : m_strPath(ToSystemPath(strPath)) {}

OzuFilePath::~OzuFilePath() = default;

OzuFilePath::operator std::string() const { return FromSystemPath(m_strPath); }

std::string OzuFilePath::GetDirectory() const try {
    return FromSystemPath(m_strPath.substr(0, st_FindName(m_strPath)));
} catch (...) {
    RethrowLogged("OzuFilePath::GetDirectory");
}

std::string OzuFilePath::GetFileName() const try {
    return FromSystemPath(m_strPath.substr(st_FindName(m_strPath)));
} catch (...) {
    RethrowLogged("OzuFilePath::GetFileName");
}

std::string OzuFilePath::GetExtension() const try {
    return m_strPath.substr(st_FindExtension(m_strPath));
} catch (...) {
    RethrowLogged("OzuFilePath::GetExtension");
}

void OzuFilePath::ReplaceExtension(const std::string& strExtension) try {
    m_strPath.replace(st_FindExtension(m_strPath), std::string::npos, strExtension);
} catch (...) {
    RethrowLogged("OzuFilePath::ReplaceExtension");
}

void OzuFilePath::AppendName(const std::string& strName) try {
    const std::string strSystemName = ToSystemPath(strName);
    if (st_FindName(m_strPath) < m_strPath.size()) m_strPath += platform::kSeparator;
    m_strPath += strSystemName;
} catch (...) {
    RethrowLogged("OzuFilePath::AppendName");
}

void OzuFilePath::RemoveLastSeparator() try {
    if (m_strPath.empty() || st_FindName(m_strPath) < m_strPath.size()) return;
    m_strPath.pop_back();
    if (m_strPath.size() == 1 && st_FindName(m_strPath) == 1) m_strPath.clear();
} catch (...) {
    RethrowLogged("OzuFilePath::RemoveLastSeparator");
}

}  // namespace ozn
