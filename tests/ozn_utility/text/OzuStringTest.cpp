/*
 * Checks a string that remembers its character set and the conversions between code page, UTF-8
 * and UTF-16 beneath it. The current mode decides in which form a string is read, and reading can
 * change the stored form even of a const string. Characters that the code page lacks read as '_'
 * but are kept for a later reading as UTF-8, until the text is changed. The conversion tests fix
 * what happens to unmappable, malformed and zero bytes.
 */
#include "ozn/utility/text/OzuString.h"

#include <gtest/gtest.h>

#include "ozn/utility/text/OzuUnicodeUtil.h"
#include "support/CodePage.h"
#include "support/ErrorLog.h"

namespace ozn {
namespace {

using namespace std::string_literals;

// The mode is declared after the code page and is therefore restored before it. The alias below
// gives the conversion tests the same settings under their own suite name.
class CharSetString : public testing::Test {
    test::CodePage m_codePage{platform::kWesternCodePage};
    OzuAutoRestoreCharSetMode m_mode{OZU_CHARSET_ACP};
};
using UnicodeUtil = CharSetString;

TEST_F(CharSetString, ConvertsInPlaceOnlyWhenItsTextIsRead) {
    const OzuString text("caf\xe9");
    {
        const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
        EXPECT_EQ(text[3], '\xe9');
        EXPECT_EQ(text.GetUTF8String(), "café");
        EXPECT_TRUE(text == "café");
        EXPECT_EQ(text.GetCharSet(), OZU_CHARSET_ACP);

        // Up to here the stored bytes were still in the code page. Calling size() converts them,
        // and 4 bytes become 5 because é takes two in UTF-8.
        EXPECT_EQ(text.size(), 5u);
        EXPECT_EQ(text.GetCharSet(), OZU_CHARSET_UTF8);
        EXPECT_EQ(text.GetAcpString(), "caf\xe9");
    }
    EXPECT_STREQ(text.c_str(), "caf\xe9");
}

TEST_F(CharSetString, ComparesCharactersAcrossModesAndUnsignedBytesWithin) {
    const OzuString euro("\x80"), accent("\xe9");
    EXPECT_TRUE(accent == OzuString("é", OZU_CHARSET_UTF8));
    // Without a given set the two bytes of "é" are read in the code page as two characters, so the
    // strings differ.
    EXPECT_TRUE(OzuString("é") != OzuString("é", OZU_CHARSET_UTF8));
    // As signed bytes, 0x80 and 0xe9 would sort before 'z'. Within the code page € (0x80) precedes
    // é (0xe9), but across sets the characters decide and é comes first.
    EXPECT_TRUE(OzuString("z") < euro && euro < accent);
    EXPECT_TRUE(accent < OzuString("€", OZU_CHARSET_UTF8));
    EXPECT_TRUE(OzuString("a") < OzuString("a\0b"s));
}

TEST_F(CharSetString, ReadingInTheCodePageLosesNoCharacter) {
    OzuString name("軸-é", OZU_CHARSET_UTF8);
    EXPECT_EQ(name.GetString(), "_-\xe9");
    EXPECT_EQ(name[0], '_');
    EXPECT_EQ(name.GetUTF8String(), "軸-é");

    // The copy must take the kept characters along, since its visible text holds only '_' for the
    // first one.
    const OzuString copy = name;
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    EXPECT_EQ(copy.GetString(), "軸-é");
}

// The conversions end at a zero byte, so a text read from a damaged file, or made with one inside, shows only what
// comes before it in the other form; what it keeps is still all of it.
TEST_F(CharSetString, ReadingInTheCodePageLosesNothingAfterAZeroByte) {
    for (const std::string& stored : {"Str\0\0es"s, "軸\0é"s}) {
        OzuString name(stored, OZU_CHARSET_UTF8);
        // The visible forms are "Str" and "_", yet the full stored bytes must come back below.
        EXPECT_EQ(name.GetString(), OzuUnicodeUtil::ConvertStringUTF8IntoAcp(stored));
        EXPECT_EQ(name.GetUTF8String(), stored);
    }
}

TEST_F(CharSetString, AChangeReplacesTheCharactersThatWereKept) {
    OzuString edited("軸1", OZU_CHARSET_UTF8);
    // This reading puts '_' in place of the first character. Assigning the same visible "_1", or
    // writing one character, must then drop what was kept.
    ASSERT_EQ(edited.GetString(), "_1");
    OzuString assigned = edited;
    assigned = "_1";
    edited[1] = '2';
    EXPECT_EQ(assigned.GetUTF8String(), "_1");
    EXPECT_EQ(edited.GetUTF8String(), "_2");
}

TEST_F(CharSetString, TellsPrintableAscii) {
    EXPECT_TRUE(OzuString(" ~\0\n"s).IsPrintableCharactersString());
    for (const char* text : {"a\t", "\x7f", "\xe9"}) EXPECT_FALSE(OzuString(text).IsPrintableCharactersString());
    EXPECT_EQ(test::FailureOf([] { OzuString().IsPrintableCharactersString(); }), "!empty()");
}

TEST_F(UnicodeUtil, EveryByteOfTheWesternPageSurvivesARoundTrip) {
    std::string bytes;
    // Starts at 1 because the conversions end at a zero byte.
    for (int byte = 1; byte < 256; ++byte) bytes += static_cast<char>(byte);
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringUTF8IntoAcp(OzuUnicodeUtil::ConvertStringAcpIntoUTF8(bytes)), bytes);
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringAcpIntoUCS2("\x80\x8c\x99\x9f\xff"), u"€Œ™Ÿÿ");
    // Ā must not become 'A', and U+0080 must not become byte 0x80, which is € in this page.
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringUTF8IntoAcp("Ā\xc2\x80"), "__") << "no look-alikes";
}

TEST_F(UnicodeUtil, ConvertsADoubleBytePage) {
    const test::CodePage codePage(platform::kDoubleByteCodePage);
    // The first two bytes form one character, the next is a real backslash, and 0xb1 is a
    // character of one byte.
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringAcpIntoUTF8("\x95\\\\\xb1"), "表\\ｱ");
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringUTF8IntoAcp("表é¥"), "\x95\\__");
}

TEST_F(UnicodeUtil, DecodesUpToTheFirstZeroAndReplacesWhatIsMalformed) {
    // A broken sequence gives one U+FFFD, even for the two bytes of a cut-off €, and the 'z' after
    // a lone lead byte survives.
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"é\0b"s, u"é"},
        {"a€😀", u"a€😀"},
        {"\x80z", u"\ufffdz"},
        {"\xc3z", u"\ufffdz"},
        {"z\xe2\x82", u"z\ufffd"},
    };
    for (const auto& [bytes, units] : cases) EXPECT_EQ(OzuUnicodeUtil::ConvertStringUTF8IntoUCS2(bytes), units);
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringAcpIntoUTF8("a\0b"s), "a");
    EXPECT_EQ(OzuUnicodeUtil::ConvertStringUTF8IntoAcp("\xc0\xaf\xe0\x80\xaf").find('/'), std::string::npos)
        << "an overlong form is no slash";
}

TEST_F(UnicodeUtil, ChecksOnlyTheShapeOfSequences) {
    // Overlong forms and sequences of five or six bytes pass, since only the lead byte and the
    // number of continuation bytes count.
    for (const char* text : {"", "aé€😀", "\xc0\x80", "\xf8\x80\x80\x80\x80", "\xfd\x80\x80\x80\x80\x80"}) {
        EXPECT_TRUE(OzuUnicodeUtil::IsProcessableAsUTF8String(text)) << text;
    }
    for (const char* text : {"\x80", "\xc3z", "\xe2\x82", "é\xa9", "\xfe\x80\x80\x80\x80\x80\x80"}) {
        EXPECT_FALSE(OzuUnicodeUtil::IsProcessableAsUTF8String(text)) << text;
    }
}

}  // namespace
}  // namespace ozn
