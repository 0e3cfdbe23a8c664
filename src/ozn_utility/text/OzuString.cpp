/*
 * Keeps a text as bytes tagged with their character set, and converts it between the code page and
 * UTF-8 on demand. ConvertToCurrentMode rewrites the bytes in place and moves the tag to the mode
 * that all strings share. When the step to the code page would lose characters, the UTF-8 original
 * is kept beside the bytes, and GetUTF8String prefers it for as long as it still matches them.
 */
#include "ozn/utility/text/OzuString.h"

#include <algorithm>
#include <string_view>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuUnicodeUtil.h"

namespace ozn {
namespace {

bool st_IsPrintableCharactersString(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x20 && byte <= 0x7e; });
}

}  // namespace

constinit OzuCharSetMode OzuString::s_eCurrentCharSetMode = OZU_CHARSET_ACP;

OzuString::OzuString(const OzuString& other)
    : m_eCharSet(other.m_eCharSet),
      m_strBytes(other.m_strBytes),
      m_pLosslessUTF8(other.m_pLosslessUTF8 ? std::make_unique<std::string>(*other.m_pLosslessUTF8) : nullptr) {}

OzuString::~OzuString() = default;

std::string OzuString::GetAcpString() const {
    return m_eCharSet == OZU_CHARSET_UTF8 ? OzuUnicodeUtil::ConvertStringUTF8IntoAcp(m_strBytes) : m_strBytes;
}

std::string OzuString::GetUTF8String() const {
    if (m_eCharSet == OZU_CHARSET_UTF8) return m_strBytes;
    // A write through operator[] is not announced; it shows in the two forms no longer agreeing.
    if (m_pLosslessUTF8 && OzuUnicodeUtil::ConvertStringUTF8IntoAcp(*m_pLosslessUTF8) == m_strBytes) {
        return *m_pLosslessUTF8;
    }
    return OzuUnicodeUtil::ConvertStringAcpIntoUTF8(m_strBytes);
}

// Goes to the other character set without checking the mode, so the tag must differ from
// s_eCurrentCharSetMode on entry. The results are built before a member changes, so a conversion
// that throws leaves the string as it was.
void OzuString::ConvertToCurrentMode() const try {
    std::string converted;
    std::unique_ptr<std::string> pLossless;
    if (m_eCharSet == OZU_CHARSET_UTF8) {
        converted = GetAcpString();
        // A character that the code page lacks comes back as "_", so the round trip shows the
        // loss.
        if (OzuUnicodeUtil::ConvertStringAcpIntoUTF8(converted) != m_strBytes)
            pLossless = std::make_unique<std::string>(m_strBytes);
    } else {
        converted = GetUTF8String();
    }
    // ASCII text comes back the same, and then pointers into it stay good.
    if (converted != m_strBytes) m_strBytes = std::move(converted);
    m_pLosslessUTF8 = std::move(pLossless);
    m_eCharSet = s_eCurrentCharSetMode;
} catch (...) {
    RethrowLogged("OzuString::GetString");
}

// Strings with equal tags are compared by their raw bytes, without regard to a kept UTF-8
// original.
int OzuString::Compare(const OzuString& other) const {
    if (m_eCharSet == other.m_eCharSet) return m_strBytes.compare(other.m_strBytes);
    return GetUTF8String().compare(other.GetUTF8String());
}

bool OzuString::IsPrintableCharactersString() const try {
    OZN_ASSERT(!empty());
    return st_IsPrintableCharactersString(m_strBytes.c_str());
} catch (...) {
    RethrowLogged("OzuString::IsPrintableCharactersString");
}

}  // namespace ozn
