/*
 * Maps the platform's code-page functions onto the Win32 conversion calls. st_GetCodePage turns an
 * encoding into a page number and honours the page stored by SelectCodePage. The length of -1
 * makes both conversions read up to the terminating zero and count it.
 */
#include <windows.h>

#include "platform/Platform.h"

namespace ozn::platform {
namespace {

constinit unsigned s_nSelectedCodePage = kDefaultCodePage;

UINT st_GetCodePage(Encoding encoding) {
    if (encoding == Encoding::UTF8) return CP_UTF8;
    return s_nSelectedCodePage == kDefaultCodePage ? GetACP() : s_nSelectedCodePage;
}

bool st_CanRefuseBestFit() {
    static const std::optional<SystemVersion> s_zVersion = GetSystemVersion();
    // WC_NO_BEST_FIT_CHARS came with Windows 2000, which is version 5. An empty version counts as
    // too old.
    return s_zVersion && s_zVersion->major >= 5;
}

}  // namespace

int ToWide(Encoding from, const char* text, char16_t* pOut, int capacity) {
    return MultiByteToWideChar(st_GetCodePage(from), 0, text, -1, reinterpret_cast<wchar_t*>(pOut), capacity);
}

int FromWide(Encoding to, const char16_t* text, char* pOut, int capacity) {
    const UINT codePage = st_GetCodePage(to);
    // The process's own code page may be UTF-8, for which the system refuses both settings.
    const bool exact = codePage != CP_UTF8 && st_CanRefuseBestFit();
    // Without the flag the system may choose a similar character instead of "_".
    return WideCharToMultiByte(codePage, exact ? WC_NO_BEST_FIT_CHARS : 0, reinterpret_cast<const wchar_t*>(text), -1,
                               pOut, capacity, exact ? "_" : nullptr, nullptr);
}

std::size_t CharacterLength(const char* text) {
    const unsigned char byte = *text;
    if (byte < 0x80) return 1;
    const UINT codePage = st_GetCodePage(Encoding::CodePage);
    if (codePage != CP_UTF8) return IsDBCSLeadByteEx(codePage, byte) && text[1] ? 2 : 1;
    // Counts the continuation bytes that follow, up to three. The terminator is not one, so it
    // ends the count.
    std::size_t length = 1;
    while (length < 4 && (text[length] & 0xc0) == 0x80) ++length;
    return length;
}

bool SelectCodePage(unsigned codePage) {
    if (codePage != kDefaultCodePage && !IsValidCodePage(codePage)) return false;
    s_nSelectedCodePage = codePage;
    return true;
}

}  // namespace ozn::platform
