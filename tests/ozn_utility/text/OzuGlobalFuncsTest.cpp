/*
 * Checks the numeric text, character, file and system functions against process-wide settings: the
 * C locale, the code page and the character set mode. Guard objects change these settings for a
 * scope and put them back when they are destroyed, so their order of declaration matters. The
 * character tests pass literals through two small helpers that edit a copy in place. Failures are
 * checked in two ways: as the text of a thrown failure, or as entries in a log while the call
 * returns an error value.
 */
#include "ozn/utility/text/OzuGlobalFuncs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "ozn/utility/text/OzuString.h"
#include "ozn_utility/text/FormatText.h"
#include "support/CodePage.h"
#include "support/PrintedLog.h"

namespace ozn {
namespace {

using testing::HasSubstr;

std::string NumericLocale() { return std::setlocale(LC_NUMERIC, nullptr); }

/// Runs in a numeric locale other than "C": one with a decimal comma, where the system has one.
class Locale : public testing::Test {
protected:
    // setlocale returns null for a locale that the system lacks, so the loop goes on to the next
    // name. Under plain "C" the tests could not tell a guard that works from one that does
    // nothing, hence the assertion.
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "German_Germany.1252", "C.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name)) break;
        }
        m_own = NumericLocale();
        ASSERT_NE(m_own, "C");
    }
    // Runs after the guards of the test body are destroyed, so the locale must be back and the
    // count zero. The locale belongs to the whole process and is reset for later tests.
    void TearDown() override {
        EXPECT_EQ(NumericLocale(), m_own);
        EXPECT_EQ(OzuAutoRestoreLocale::GetNestCount(), 0);
        std::setlocale(LC_NUMERIC, "C");
    }

    std::string m_own;
};

TEST_F(Locale, GuardsNestAndCanBeSuspended) {
    const OzuAutoRestoreLocale outer;
    { const OzuAutoRestoreLocale inner; }
    EXPECT_EQ(NumericLocale(), "C");
    EXPECT_EQ(OzuAutoRestoreLocale::GetOrgLocale(), m_own);

    // The count is now 2, and the rollback must lift both levels at once. FormatText still writes
    // a point there and leaves the locale as it found it.
    const OzuAutoRestoreLocale inner;
    {
        const OzuTempRollbackLocale rollback;
        EXPECT_EQ(NumericLocale(), m_own);
        EXPECT_EQ(FormatText("%.1f", 0.5), "0.5");
        EXPECT_EQ(NumericLocale(), m_own);
    }
    EXPECT_EQ(NumericLocale(), "C");
    EXPECT_EQ(OzuAutoRestoreLocale::GetNestCount(), 2);
}

TEST_F(Locale, NumbersAreWrittenAndReadWithAPoint) {
    char text[16];
    EXPECT_EQ(oza_sprintf(text, "%.2f %d", 1.5, 7), 6);
    EXPECT_STREQ(text, "1.50 7");
    EXPECT_EQ(oza_atof(text), 1.5);

    double real = 0;
    int integer = 0;
    EXPECT_EQ(oza_sscanf(text, "%lf %d", &real, &integer), 2);
    EXPECT_EQ(real + integer, 8.5);
    // "1.5e+00" takes 7 characters, so a width of 5000 leaves 4993 blanks.
    EXPECT_EQ(FormatText("%5000.1e", 1.5), std::string(4993, ' ') + "1.5e+00");
}

TEST(NumberText, IntegersSaturateAtTheirOwnWidth) {
    // Successful conversions do not clear errno, so a value left by earlier code would spoil the
    // check for 0 below.
    errno = 0;
    EXPECT_EQ(oza_strtoul("ffffffff", nullptr, 16), 0xffffffffu);
    EXPECT_EQ(oza_strtoul("-2", nullptr, 10), 0xfffffffeu);
    EXPECT_EQ(oza_atoll("4294967297"), 4294967297);
    EXPECT_EQ(errno, 0);
    // 4294967297 is 2^32 + 1: it must saturate at 32 bits, not wrap to 1, even where long has 64
    // bits.
    EXPECT_EQ(oza_strtoul("4294967297", nullptr, 10), 0xffffffffu);
    EXPECT_EQ(oza_atol("4294967297"), INT32_MAX);
    EXPECT_EQ(oza_strtol("-4294967297", nullptr, 10), INT32_MIN);
    EXPECT_EQ(errno, ERANGE);
}

TEST(NumberText, LexicalCastTakesOneWholeNumber) {
    const auto parse = [](const std::string& text) { return OzaLexicalCast<std::uint64_t>(text); };
    EXPECT_EQ(parse(OzaLexicalCast<std::string>(std::uint64_t{UINT64_MAX})), UINT64_MAX);
    EXPECT_EQ(parse(" 42 "), 42u);
    // The last text is 2^64, one more than UINT64_MAX. The empty text below fails at a separate
    // check.
    for (const char* text : {"42x", "x", " ", "4 2", "18446744073709551616"}) {
        EXPECT_EQ(test::FailureOf([&] { parse(text); }), "!!iss && iss.eof()") << text;
    }
    EXPECT_EQ(test::FailureOf([&] { parse(""); }), "!strValue.empty()");
}

std::string Validated(const char* invalid, std::string text) {
    OzaStrValidate(invalid, '_', text.data());
    return text;
}

// Returns through c_str() so that the result ends at the zero byte the cut wrote; the string
// itself would keep its old length.
std::string Cut(std::size_t limit, std::string text) {
    OzaStrRightCut(limit, text.data());
    return text.c_str();
}

TEST(Characters, ATrailByteIsNoBackslash) {
    const test::CodePage codePage(platform::kDoubleByteCodePage);
    // The characters start at 0 (two bytes), 2, 3, 4, 5 and 6 (two bytes), and the end is at 8.
    // The bytes at 1 and 7 equal a backslash but are second halves, so the searches give 3 and 5.
    // A cut at 7 would split the last character, so 6 bytes stay.
    const char* text = "\x95\\a\\b\\\x95\\";
    EXPECT_EQ(oza_strchr(text, '\\'), text + 3);
    EXPECT_EQ(oza_strrchr(text, '\\'), text + 5);
    EXPECT_EQ(oza_strrchr(text, 0x955c), text + 6);
    EXPECT_EQ(oza_strrchr(text, '\0'), text + 8);
    EXPECT_EQ(Validated("/\\", text), "\x95\\a_b_\x95\\");
    EXPECT_EQ(Validated("\x95\\", text), "__a\\b\\__");
    EXPECT_EQ(Cut(7, text), "\x95\\a\\b\\");

    // A lead byte with nothing after it counts as one byte; a step of two would jump over the
    // terminator.
    const char* truncated = "\x95";
    EXPECT_EQ(oza_strinc(truncated), truncated + 1);
}

TEST(Characters, UTF8IsHandledByWholeCharacters) {
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    // The characters start at 0, 3, 4 and 6. A replaced character gives one '_' for each of its
    // bytes, so the length stays, and malformed bytes are replaced even when the list is empty.
    const char* text = "€/é/";
    EXPECT_EQ(oza_strinc(text), text + 3);
    EXPECT_EQ(oza_strrchr(text, '/'), text + 6);
    EXPECT_EQ(oza_strchr(text, 0xe2), nullptr);
    EXPECT_EQ(Validated("é/", "aé/è"), "a___è");
    EXPECT_EQ(Validated("", "\xe0\x80\x80\x80\x80\x80\x80z"), "_______z");
    EXPECT_EQ(Cut(5, text), "€/");
}

TEST(Characters, RightCutDropsTrailingBlanksBeforeItCuts) {
    // Blanks exposed by the cut stay, as in the first case. Tab and 0x7f count as blanks, 0xa0
    // does not.
    const std::tuple<std::size_t, const char*, const char*> cases[] = {
        {5, "abc   de", "abc  "}, {5, "abc     ", "abc"}, {10, "ab \t\x7f", "ab"}, {3, "abc", "abc"},
        {2, "abc ", "ab"},        {0, "a", ""},           {4, "  ", ""},           {4, " \xa0 ", " \xa0"},
    };
    for (const auto& [limit, text, expected] : cases) EXPECT_EQ(Cut(limit, text), expected) << text;
}

TEST(Characters, BadArgumentsAreReported) {
    char text[] = "a";
    EXPECT_EQ(test::FailureOf([&] { OzaStrValidate(nullptr, '_', text); }), "NULL char*");
    EXPECT_EQ(test::FailureOf([&] { OzaStrValidate("a", '\xe9', text); }), "only ASCII character is supported (cMod)");
    EXPECT_EQ(test::FailureOf([] { OzaStrRightCut(1, nullptr); }), "acStr != NULL");

    const test::PrintedLog log;
    EXPECT_EQ(oza_strinc(nullptr), nullptr);
    // An invalid mode is logged, and the step falls back to one byte.
    const OzuAutoRestoreCharSetMode mode(static_cast<OzuCharSetMode>(2));
    EXPECT_EQ(oza_strinc(text), text + 1);
    EXPECT_THAT(log.Text(), testing::AllOf(HasSubstr("pcCurrent != NULL"), HasSubstr("invalid character set mode")));
}

TEST(FileWrappers, LogNullArgumentsWithoutThrowing) {
    const test::ErrorLog log;
    EXPECT_EQ(oza_fopen("name", nullptr), nullptr);
    EXPECT_EQ(oza_remove(nullptr), -1);
    EXPECT_THAT(log.Names(), testing::ElementsAre("OzuRuntimeError", "oza_fopen", "OzuRuntimeError", "oza_remove"));
}

TEST(FileWrappers, ANameOutsideTheCodePageNeverReachesAnotherFile) {
    const test::PrintedLog inFreshFolder;
    const test::CodePage codePage(platform::kWesternCodePage);
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    // The unnamed stream closes at the end of the statement, so the 8 bytes are on disk before the
    // calls below. Replacing the unmappable character by '_' would lead them to this file: "w"
    // would empty it and the removal would delete it.
    std::ofstream("_.txt") << "precious";

    std::FILE* pFile = oza_fopen("軸.txt", "w");
    EXPECT_EQ(pFile == nullptr, platform::kFileNamesHaveCodePage);
    if (pFile) oza_fclose(pFile);
    EXPECT_EQ(oza_remove("軸.txt"), pFile ? 0 : -1);
    EXPECT_EQ(std::filesystem::file_size("_.txt"), 8u);
}

TEST(SystemRecord, NamesTheSameSystemEverywhere) {
    char name[6];
    // The start values lie outside the ranges checked below, so a number left unwritten fails the
    // test.
    std::int32_t major = 0, minor = -1, build = 0;
    ASSERT_EQ(oza_uname(name, &major, &minor, &build), 0);
    EXPECT_STREQ(name, "WINNT");
    EXPECT_TRUE(major >= 5 && minor >= 0 && build > 0);
}

}  // namespace
}  // namespace ozn
