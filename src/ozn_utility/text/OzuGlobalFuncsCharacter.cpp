#include <algorithm>
#include <cstring>
#include <string_view>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn/utility/text/OzuString.h"
#include "ozn/utility/text/OzuUnicodeUtil.h"
#include "platform/Platform.h"

namespace ozn {
namespace {

constexpr std::size_t kLongestUTF8Character = 6;

bool st_IsUTF8Mode() { return OzuString::GetCharSetMode() == OZU_CHARSET_UTF8; }

bool st_IsAscii(int c) { return static_cast<unsigned>(c) < 0x80; }

bool st_IsBlank(unsigned char byte) { return byte <= ' ' || byte == 0x7f; }

/// The bytes of the character at `text`, in the current mode.
std::string_view st_GetCharacter(const char* text) {
    if (!st_IsUTF8Mode()) return {text, platform::CharacterLength(text)};
    std::size_t length = 1;
    while (*text && !OzuUnicodeUtil::IsUTF8FirstByte(text[length])) ++length;
    return {text, length};
}

/// The number by which a code-page character is searched for: its bytes, the lead byte highest.
unsigned st_GetCode(std::string_view character) {
    unsigned code = 0;
    for (const unsigned char byte : character) code = code << 8 | byte;
    return code;
}

/// As with strchr, the terminator can be found too.
const char* st_FindCode(const char* text, unsigned code) {
    for (;;) {
        const std::string_view character = st_GetCharacter(text);
        if (st_GetCode(character) == code) return text;
        if (!*text) return nullptr;
        text += character.size();
    }
}

const char* st_Find(const char* text, int c) {
    if (st_IsUTF8Mode()) return st_IsAscii(c) ? std::strchr(text, c) : nullptr;
    return st_FindCode(text, c < 0 ? static_cast<unsigned char>(c) : c);
}

bool st_IsInvalid(std::string_view character, const char* invalid) {
    if (!st_IsUTF8Mode()) return st_FindCode(invalid, st_GetCode(character)) != nullptr;
    return character.size() > kLongestUTF8Character || std::string_view(invalid).find(character) != character.npos;
}

}  // namespace

char* oza_strchr(const char* text, int c) { return const_cast<char*>(st_Find(text, c)); }

char* oza_strrchr(const char* text, int c) {
    if (st_IsUTF8Mode()) return st_IsAscii(c) ? const_cast<char*>(std::strrchr(text, c)) : nullptr;
    // A trail byte cannot be told from a character when walking backwards.
    const char* pLast = st_Find(text, c);
    while (pLast && *pLast) {
        const char* pNext = st_Find(oza_strinc(pLast), c);
        if (!pNext) break;
        pLast = pNext;
    }
    return const_cast<char*>(pLast);
}

char* oza_strinc(const char* pcCurrent) try {
    OZN_REQUIRE(pcCurrent, "pcCurrent != NULL");
    OZN_REQUIRE(st_IsUTF8Mode() || OzuString::GetCharSetMode() == OZU_CHARSET_ACP, "invalid character set mode");
    return const_cast<char*>(pcCurrent + st_GetCharacter(pcCurrent).size());
} catch (...) {
    PushCaught("oza_strinc");
    OzuErrorLog::ErrorClear("oza_strinc", 0, "unexpected exception");
    return pcCurrent ? const_cast<char*>(pcCurrent + 1) : nullptr;
}

void OzaStrValidate(const char* invalid, int replacement, char* text) try {
    OZN_REQUIRE(invalid && text, "NULL char*");
    OZN_REQUIRE(st_IsAscii(replacement), "only ASCII character is supported (cMod)");
    while (*text) {
        const std::string_view character = st_GetCharacter(text);
        if (st_IsInvalid(character, invalid)) std::fill_n(text, character.size(), static_cast<char>(replacement));
        text += character.size();
    }
} catch (...) {
    RethrowLogged("OzaStrValidate");
}

void OzaStrRightCut(std::size_t limit, char* text) try {
    OZN_REQUIRE(text, "acStr != NULL");
    std::size_t fitting = 0;
    std::size_t withoutBlanks = 0;
    for (std::size_t begin = 0, end = 0; text[begin] && withoutBlanks <= limit; begin = end) {
        end = oza_strinc(text + begin) - text;
        if (end <= limit) fitting = end;
        if (!st_IsBlank(text[begin])) withoutBlanks = end;
    }
    text[std::min(fitting, withoutBlanks)] = '\0';
} catch (...) {
    RethrowLogged("OzaStrRightCut");
}

}  // namespace ozn
