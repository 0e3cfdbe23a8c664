/*
 * Exercises the attribute type codes and the text conversions of OzmAttributeRyl2PropertyUtil. The
 * type tests run a query over a whole range of codes and compare the full list of matches, so a
 * code that wrongly joins or drops out fails too. The text tests convert both ways between memory
 * text, whose lines are separated by newlines, and 80-column cards, and then go through whole
 * records made of a head line and its cards. The last test pins what the outputs and the character
 * set mode hold after a failed read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/model/attribute/OzmEnumAttributeType.h"
#include "support/CodePage.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;
using Util = OzmAttributeRyl2PropertyUtil;

OzmEnumAttributeType Type(int code) { return _tag_TQ_ATTR_TYPE{code}; }

// Collects the codes from -5 to 30099 for which the query holds, in ascending order, so expected
// lists must be sorted as well. std::invoke lets a caller pass either a member function pointer or
// a lambda.
template <class Query>
std::vector<int> CodesWhere(Query query) {
    std::vector<int> codes;
    for (int code = -5; code < 30100; ++code) {
        if (std::invoke(query, Type(code))) codes.push_back(code);
    }
    return codes;
}

TEST(AttributeType, AnswersForExactlyTheListedCodes) {
    using T = OzmEnumAttributeType;
    EXPECT_THAT(CodesWhere(&T::IsLogAttribute), ElementsAre(31, 33));
    EXPECT_THAT(CodesWhere(&T::IsHiddenAttribute), ElementsAre(31, 32, 33, 34));
    EXPECT_THAT(CodesWhere(&T::HasMeaningIndependently), ElementsAre(1, 19, 30001));
    EXPECT_THAT(CodesWhere(&T::IsKeep1LineLengthOfAttributeProperty), ElementsAre(7, 21, 22, 25));
    EXPECT_THAT(CodesWhere([](T t) { return t.GetRyl2PropertyRightCutFlag() != 1; }), ElementsAre(7, 25, 35));
    EXPECT_THAT(CodesWhere([](T t) { return !t.IsAddNewAttrUseToExistingAttribute(); }), ElementsAre(30030, 30031));

    std::vector<int> dependent{17, 18, 28, 36, 37, 38, 39, 52, 53};
    for (int code = 100; code <= 213; ++code) dependent.push_back(code);
    for (int code = 501; code <= 527; ++code) dependent.push_back(code);
    dependent.insert(dependent.end(), {30028, 30030, 30031, 30035, 30036, 30037, 30071});
    EXPECT_EQ(CodesWhere([](T t) { return t.IsDependentOnElement(nullptr); }), dependent);
    // The flag starts as false and stays so just for the codes listed below. For the rest of the
    // scan the call sets it to true, even for a code such as 1 that does not depend on an element.
    const auto clearsFlag = [](T t) {
        bool flag = false;
        t.IsDependentOnElement(&flag);
        return !flag;
    };
    EXPECT_THAT(CodesWhere(clearsFlag), ElementsAre(18, 52, 53, 502, 516, 30035, 30037));
}

TEST(AttributeType, DataLengthBaseRepeatsEveryHundredThousand) {
    const std::map<int, std::vector<int>> codesByBase{{6, {1}},
                                                      {5, {26}},
                                                      {4, {7, 22}},
                                                      {3, {8}},
                                                      {2, {9, 10, 21, 35}},
                                                      {1, {25, 31}},
                                                      {0, {6, 19, 23, 24, 28, 40, 41, 42, 50, 400, 30037}}};
    for (const auto& entry : codesByBase) {
        EXPECT_EQ(CodesWhere([&](const auto& t) { return t.GetRyl2DataLenBase() == entry.first; }), entry.second);
        // 2147400000 is a multiple of 100000, so code 1 becomes 2147400001 and must still give 6.
        // The sum stays below the int limit of 2147483647.
        EXPECT_EQ(Type(entry.second[0] + 2147400000).GetRyl2DataLenBase(), entry.first);
    }
    // Codes without a base give -1, while 0 is a real base. -99999 does not count as 1 although it
    // lies 100000 below it, and the largest int leaves a remainder of 83647, which is not listed.
    for (const int code : {0, -99999, 100000, 200000, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(Type(code).GetRyl2DataLenBase(), -1) << code;
    }
}

// Takes at most 80 characters: the subtraction is unsigned, so a longer text would ask for a huge
// number of blanks.
std::string Padded(std::string text) { return text.append(80 - text.size(), ' '); }

TEST(AttributeText, JoinsMemoryLinesWithOrWithoutPadding) {
    const std::string wide(90, 'w');
    // A trailing newline adds no line, but empty lines at the start or in the middle count and
    // become 80 blanks when padded. A line of 90 characters is neither cut nor filled up to 160.
    const struct {
        std::string memory, plain, padded;
    } cases[] = {{"", "", ""},
                 {"AB\nCD", "ABCD", Padded("AB") + Padded("CD")},
                 {"AB\n", "AB", Padded("AB")},
                 {"\nA\n\nB", "AB", Padded("") + Padded("A") + Padded("") + Padded("B")},
                 {wide + "\nA", wide + "A", wide + Padded("A")}};
    for (const auto& c : cases) {
        EXPECT_EQ(Util::ConvertMemoryTo1line(c.memory, false).GetString(), c.plain);
        EXPECT_EQ(Util::ConvertMemoryTo1line(c.memory, true).GetString(), c.padded);
    }
}

TEST(AttributeText, SplitsOneLineAsTheModeSays) {
    const std::string card(80, 'c');
    // Mode 0 cuts after every 80 characters, turns newlines into blanks and trims blanks, but not
    // tabs, from the end of a card; leading blanks survive. Mode 1 replaces and trims in the same
    // way without cutting, and mode 2 returns the text as it is.
    const struct {
        std::string text;
        int mode;
        std::string memory;
    } cases[] = {{"", 0, ""},
                 {card, 0, card},
                 {card + "d", 0, card + "\nd"},
                 {Padded("X") + "     Y     ", 0, "X\n     Y"},
                 {Padded("") + "A\nB\t\n", 0, "\nA B\t"},
                 {card + "A\nB \n ", 1, card + "A B"},
                 {"A\nB  ", 2, "A\nB  "}};
    for (const auto& c : cases) EXPECT_EQ(Util::Convert1LineToMemory(c.text, c.mode).GetString(), c.memory);
}

TEST(AttributeText, ADoubleByteCharacterAtTheEdgeStartsTheNextCard) {
    const CodePage page(platform::kDoubleByteCodePage);
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    // 79 letters leave one free column, too few for a character of two bytes in the code page, so
    // the first card ends at 79.
    const std::string head(79, 'a');
    const OzuString memory = Util::Convert1LineToMemory(head + "\xE3\x81\x82z", 0);
    EXPECT_EQ(memory.GetCharSet(), OZU_CHARSET_ACP);
    EXPECT_EQ(memory.GetUTF8String(), head + "\n\xE3\x81\x82z");
}

TEST(AttributeText, CardRecordsHaveAHeadLineAndReadBack) {
    // The old entry shows that the output vector is replaced, not extended.
    Lines lines{"stale"};
    Util::ConvertMemoryToAcpAttrData("NAME", "L1\n\nL3\n", &lines);
    EXPECT_THAT(lines, ElementsAre("NAME                       3", "L1", "", "L3"));
    OzuString key, value;
    Util::ConvertAcpAttrDataToMemory(lines.begin(), lines.end(), true, &key, &value);
    EXPECT_EQ(key.GetString(), "NAME");
    EXPECT_EQ(value.GetString(), "L1\n\nL3");

    // A card holds 80 characters, so 161 blanks need 80 + 80 + 1, and an empty text still takes
    // one card. Blanks make a lost or added trailing character show up in the value read back.
    for (const auto& [length, cards] : std::map<int, int>{{0, 1}, {79, 1}, {80, 1}, {81, 2}, {160, 2}, {161, 3}}) {
        const std::string text(length, ' ');
        Util::ConvertMemoryToAcpAttrData("A_KEY_OF_20_LETTERS_", text, &lines);
        EXPECT_EQ(lines[0], "A_KEY_OF_20_LETTERS_       " + std::to_string(cards));
        // The reader returns the position behind the record's last card; this extra entry gives
        // that position something to compare.
        lines.push_back("next record");
        EXPECT_EQ(*Util::ConvertAcpAttrDataToMemory(lines.begin(), lines.end(), false, &key, &value), "next record");
        EXPECT_EQ(key.GetString(), "A_KEY_OF_20_LETTERS_");
        EXPECT_EQ(value.GetString(), text);
    }
    EXPECT_EQ(FailureOf([&] { Util::ConvertMemoryToAcpAttrData(std::string(21, 'k'), "", &lines); }), "Too long key");
}

TEST(AttributeText, AMalformedRecordLeavesOutputsAndModeAlone) {
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    const std::string name(20, 'K');
    const std::pair<Lines, std::string> cases[] = {{{}, "it != itEnd"},
                                                   {{name, "v"}, "strAcpLine.size() > OZMKW_KW_MAX_LEN"},
                                                   {{name + " 0"}, "it != itEnd"},
                                                   {{name + " x", "v"}, "iRcF == 1"},
                                                   {{name + " 2", "v"}, "it != itEnd"}};
    for (const auto& c : cases) {
        // The key must survive even in the last case, where the head line is well formed and the
        // record breaks off after one of two cards.
        OzuString key("kept");
        EXPECT_EQ(
            FailureOf([&] { Util::ConvertAcpAttrDataToMemory(c.first.begin(), c.first.end(), true, &key, nullptr); }),
            c.second);
        EXPECT_EQ(key.GetString(), "kept");
        EXPECT_EQ(OzuString::GetCharSetMode(), OZU_CHARSET_UTF8);
    }
}

}  // namespace
}  // namespace ozn::test
