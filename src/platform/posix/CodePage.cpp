/*
 * Converts between UTF-16 and either UTF-8 or the code page, one character at a time, and hands
 * the result to st_Deliver, which counts or copies. Page 1252 is computed from a small table,
 * while page 932 goes through two iconv converters. SelectCodePage sets the flag that chooses
 * between them and that CharacterLength reads too, so the page must stay the same between the
 * counting call and the filling call.
 */
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string_view>

#include "platform/Platform.h"

namespace ozn::platform {
namespace {

constexpr char16_t kReplacement = 0xfffd;
constexpr char kMissing = '_';

// Code page 1252 is Latin-1 but for these bytes from 0x80 on. The five unassigned ones stand for
// themselves, so that every byte survives a round trip.
constexpr unsigned char kFirstWesternExtra = 0x80;
constexpr std::u16string_view kWesternExtras =
    u"\x20ac\x0081\x201a\x0192\x201e\x2026\x2020\x2021\x02c6\x2030\x0160\x2039\x0152\x008d\x017d\x008f"
    u"\x0090\x2018\x2019\x201c\x201d\x2022\x2013\x2014\x02dc\x2122\x0161\x203a\x0153\x009d\x017e\x0178";

constinit bool s_bDoubleByte = false;

/// The double-byte page, one character at a time. Opened on first use and never closed.
struct DoubleBytePage {
    static const DoubleBytePage& Get() {
        static const DoubleBytePage s_zPage;
        return s_zPage;
    }

    /// Empty if the character has no counterpart.
    static std::string Convert(iconv_t converter, std::string character) {
        char converted[8];
        char* pIn = character.data();
        char* pOut = converted;
        std::size_t inLeft = character.size();
        std::size_t outLeft = sizeof converted;
        // iconv returns the number of inexact conversions, or -1 for failure, so any result but 0
        // means that there is no true counterpart.
        if (iconv(converter, &pIn, &inLeft, &pOut, &outLeft) != 0) return {};
        return {converted, pOut};
    }

    bool IsAvailable() const {
        const auto failed = reinterpret_cast<iconv_t>(-1);
        return decoder != failed && encoder != failed;
    }

    char16_t Decode(std::string character) const {
        const std::string unit = Convert(decoder, std::move(character));
        // One UTF-16 unit is two bytes, high byte first: 0x30 0x42 gives U+3042. A failed
        // conversion is empty and a surrogate pair has four bytes, so both end here.
        if (unit.size() != 2) return kReplacement;
        return static_cast<unsigned char>(unit[0]) << 8 | static_cast<unsigned char>(unit[1]);
    }

    std::string Encode(char16_t unit) const {
        return Convert(encoder, {static_cast<char>(unit >> 8), static_cast<char>(unit)});
    }

    // The byte order is named because plain "UTF-16" may put a byte order mark before the text,
    // and Decode expects exactly two bytes.
    iconv_t decoder = iconv_open("UTF-16BE", "CP932");
    iconv_t encoder = iconv_open("CP932", "UTF-16BE");
};

char16_t st_DecodeCodePage(std::string_view character) {
    if (s_bDoubleByte) return DoubleBytePage::Get().Decode(std::string(character));
    const unsigned char byte = character.front();
    // Byte 0x80 gives index 0, the euro sign. A byte below 0x80 wraps round to a huge index and
    // one from 0xa0 on gives at least 32, so both miss the table and stand for themselves.
    const std::size_t extra = byte - kFirstWesternExtra;
    return extra < kWesternExtras.size() ? kWesternExtras[extra] : byte;
}

std::string st_EncodeCodePage(char16_t unit) {
    std::string character;
    if (s_bDoubleByte) {
        character = DoubleBytePage::Get().Encode(unit);
    } else {
        const std::size_t extra = kWesternExtras.find(unit);
        // The cast may cut a unit to its low byte: U+0141 becomes 0x41, which is "A". The decoding
        // check below sees U+0041 instead and turns it into "_".
        character = static_cast<char>(extra == kWesternExtras.npos ? unit : kFirstWesternExtra + extra);
    }
    // Only what decodes to the same unit is that character, and not merely a look-alike.
    const bool exact = !character.empty() && unit != kReplacement && st_DecodeCodePage(character) == unit;
    return exact ? character : std::string(1, kMissing);
}

/// Reads one character. Each broken sequence gives one replacement, and ends before the byte that broke it.
char32_t st_DecodeUTF8(const char*& text) {
    const unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    // Bytes 0x80 to 0xbf cannot begin a character, 0xc0 and 0xc1 could only begin overlong forms,
    // and those above 0xf4 would lead past U+10FFFF.
    if (lead < 0xc2 || lead > 0xf4) return kReplacement;

    // The range of the second byte keeps out overlong forms, surrogates and all beyond U+10FFFF.
    unsigned char lowest = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    unsigned char highest = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    const int length = std::countl_one(lead);
    // The mask leaves the payload of the lead byte. For 0xe2 0x82 0xac the length is 3 and the
    // code starts as 2, then grows to 0x82 and to 0x20ac.
    char32_t code = lead & (0x7f >> length);
    for (int i = 1; i < length; ++i, ++text, lowest = 0x80, highest = 0xbf) {
        const unsigned char byte = *text;
        // The terminator is below every range, so a character cut off at the end stops here with
        // the zero still unread.
        if (byte < lowest || byte > highest) return kReplacement;
        code = code << 6 | (byte & 0x3f);
    }
    return code;
}

void st_AppendUTF8(std::string& text, char32_t code) {
    constexpr unsigned char kLeads[] = {0x00, 0xc0, 0xe0, 0xf0};
    // Each limit reached adds one following byte. 0x20ac reaches two, so the lead is 0xe0 with 2
    // in its low bits, and 0x82 and 0xac follow.
    int following = (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
    text += static_cast<char>(kLeads[following] | code >> 6 * following);
    while (following-- > 0) text += static_cast<char>(0x80 | (code >> 6 * following & 0x3f));
}

char32_t st_DecodeUTF16(const char16_t*& text) {
    const char16_t unit = *text++;
    if (unit < 0xd800 || unit > 0xdfff) return unit;
    // An unpaired half gives one replacement and uses up only itself. The terminator is no low
    // half, so it is not skipped.
    if (unit > 0xdbff || *text < 0xdc00 || *text > 0xdfff) return kReplacement;
    return 0x10000 + ((unit & 0x3ff) << 10 | (*text++ & 0x3ff));
}

void st_AppendUTF16(std::u16string& text, char32_t code) {
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        // U+1F600 less 0x10000 is 0xf600, whose upper ten bits give 0xd83d. The lower ten are
        // untouched by the subtraction and give 0xde00.
        text += static_cast<char16_t>(0xd800 | (code - 0x10000) >> 10);
        text += static_cast<char16_t>(0xdc00 | (code & 0x3ff));
    }
}

template <class Unit>
int st_Deliver(const std::basic_string<Unit>& text, Unit* pOut, int capacity) {
    const std::size_t count = text.size() + 1;
    // A text that does not fit gives 0 with nothing written, and so does a count too large for an
    // int.
    if (count > static_cast<std::size_t>(capacity != 0 ? capacity : std::numeric_limits<int>::max())) return 0;
    if (capacity != 0) std::copy_n(text.c_str(), count, pOut);
    return static_cast<int>(count);
}

}  // namespace

int ToWide(Encoding from, const char* text, char16_t* pOut, int capacity) {
    std::u16string wide;
    while (*text) {
        if (from == Encoding::UTF8) {
            st_AppendUTF16(wide, st_DecodeUTF8(text));
        } else {
            const std::string_view character(text, CharacterLength(text));
            wide += st_DecodeCodePage(character);
            // CharacterLength is at least 1 and stops short of the terminator, so the loop moves
            // on and still meets the zero.
            text += character.size();
        }
    }
    return st_Deliver(wide, pOut, capacity);
}

int FromWide(Encoding to, const char16_t* text, char* pOut, int capacity) {
    std::string bytes;
    while (*text) {
        if (to == Encoding::UTF8) {
            st_AppendUTF8(bytes, st_DecodeUTF16(text));
        } else {
            bytes += st_EncodeCodePage(*text++);
        }
    }
    return st_Deliver(bytes, pOut, capacity);
}

std::size_t CharacterLength(const char* text) {
    const unsigned char byte = *text;
    const bool isLead = s_bDoubleByte && ((byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc));
    // A lead byte right before the terminator counts as a character of its own, as 0x82 does at
    // the end of a text.
    return isLead && text[1] ? 2 : 1;
}

bool SelectCodePage(unsigned codePage) {
    const bool doubleByte = codePage == kDoubleByteCodePage;
    const bool available =
        doubleByte ? DoubleBytePage::Get().IsAvailable() : codePage == kDefaultCodePage || codePage == kWesternCodePage;
    // A page that is not available leaves the former choice in force. The default page and 1252
    // both mean the built-in table.
    if (available) s_bDoubleByte = doubleByte;
    return available;
}

}  // namespace ozn::platform
