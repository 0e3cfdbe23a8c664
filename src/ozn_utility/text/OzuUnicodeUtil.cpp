/*
 * Converts zero-terminated text between the code page, UTF-8 and UTF-16, which is also the middle
 * step between the other two. Each platform conversion is called twice, first to count the units
 * and then to fill a string of that size. The public converters choose the encodings and hand
 * exceptions to RethrowLogged, while IsProcessableAsUTF8String inspects bytes without converting
 * them.
 */
#include "ozn/utility/text/OzuUnicodeUtil.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "ozn/utility/error/OzuGuard.h"
#include "platform/Platform.h"

namespace ozn {
namespace {

using platform::Encoding;

std::u16string st_ToWide(Encoding from, const char* text) {
    // The count includes the terminator, so an empty text gives 1 and 0 can only mean failure. The
    // zero is written into the string and then popped.
    const int length = platform::ToWide(from, text, nullptr, 0);
    OZN_REQUIRE(length != 0, "MultiByteToWideChar");
    std::u16string wide(length, u'\0');
    OZN_REQUIRE(platform::ToWide(from, text, wide.data(), length) == length, "iRcF == nUCS2Length");
    wide.pop_back();
    return wide;
}

std::string st_Convert(Encoding from, Encoding to, const char* text) {
    // Nearly all keys and names are ASCII, which every encoding spells alike.
    const std::string_view bytes = text;
    // Empty text takes this way out too. Since a zero-terminated pointer comes in, whatever
    // follows a zero byte inside the caller's string is dropped.
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte < 0x80; })) {
        return std::string(bytes);
    }

    const std::u16string wide = st_ToWide(from, text);
    const int length = platform::FromWide(to, wide.c_str(), nullptr, 0);
    OZN_REQUIRE(length != 0, "WideCharToMultiByte");
    std::string converted(length, '\0');
    OZN_REQUIRE(platform::FromWide(to, wide.c_str(), converted.data(), length) == length,
                to == Encoding::UTF8 ? "iRcF == nUTF8Length" : "iRcF == nAcpLength");
    converted.pop_back();
    return converted;
}

}  // namespace

std::string OzuUnicodeUtil::ConvertStringAcpIntoUTF8(const std::string& text) try {
    return st_Convert(Encoding::CodePage, Encoding::UTF8, text.c_str());
} catch (...) {
    RethrowLogged("OzuUnicodeUtil::OztConvertStringAcpToUTF8");
}

std::string OzuUnicodeUtil::ConvertStringUTF8IntoAcp(const std::string& text) try {
    return st_Convert(Encoding::UTF8, Encoding::CodePage, text.c_str());
} catch (...) {
    RethrowLogged("OzuUnicodeUtil::OztConvertStringUTF8ToAcp");
}

std::u16string OzuUnicodeUtil::ConvertStringAcpIntoUCS2(const std::string& text) try {
    return st_ToWide(Encoding::CodePage, text.c_str());
} catch (...) {
    RethrowLogged("OzuUnicodeUtil::ConvertStringAcpIntoUCS2");
}

std::u16string OzuUnicodeUtil::ConvertStringUTF8IntoUCS2(const std::string& text) try {
    return st_ToWide(Encoding::UTF8, text.c_str());
} catch (...) {
    RethrowLogged("OzuUnicodeUtil::ConvertStringUTF8IntoUCS2");
}

bool OzuUnicodeUtil::IsProcessableAsUTF8String(const std::string& text) {
    for (const char* pByte = text.c_str(); *pByte;) {
        // The leading ones of a lead byte count the bytes of its character; ASCII has none.
        const int length = std::countl_one(static_cast<unsigned char>(*pByte++));
        // A count of 1 is a continuation byte out of place, and 7 or 8 are 0xfe and 0xff. Only the
        // shape is checked: overlong forms and sequences of five or six bytes pass.
        if (length == 1 || length > 6) return false;
        for (int i = 1; i < length; ++i) {
            // The terminator has to count as a first byte here, since that is what stops the loop
            // when the last character is cut short.
            if (IsUTF8FirstByte(*pByte++)) return false;
        }
    }
    return true;
}

}  // namespace ozn
