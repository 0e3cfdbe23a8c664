/*
 * Converts property values between three shapes: memory form with line feeds, one line of text,
 * and ACP records made of a head line with key and line count, followed by the value's lines.
 * ConvertMemoryToAcpAttrData writes one record; ConvertAcpAttrDataToMemory reads one and returns
 * the position behind it, so a caller can walk through a list of records. These two share the
 * layout of the head, which has to change in both at once.
 */
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_utility/text/FormatText.h"
#include "platform/Platform.h"

namespace ozn {
namespace {

constexpr std::size_t kCardWidth = OzmAttributeRyl2PropertyUtil::kCardWidth;

/// A line feed at the very end opens no further line.
std::vector<std::string> st_SplitAtLineFeeds(std::string_view text) {
    std::vector<std::string> zLines;
    // Steps over the line just taken and its line feed: "a\n\nb" gives "a", "" and "b", while
    // "a\n" gives "a" alone and an empty text gives no line.
    for (std::size_t nBegin = 0; nBegin < text.size(); nBegin += zLines.back().size() + 1) {
        // With no line feed left, find returns npos, and the count is then large enough for substr
        // to run to the end.
        zLines.emplace_back(text.substr(nBegin, text.find('\n', nBegin) - nBegin));
    }
    return zLines;
}

/// An empty text makes one empty card.
std::vector<std::string> st_CutAtCardWidth(const std::string& strText) {
    std::vector<std::string> zCards{strText.substr(0, kCardWidth)};
    for (std::size_t i = kCardWidth; i < strText.size(); i += kCardWidth)
        zCards.push_back(strText.substr(i, kCardWidth));
    return zCards;
}

/// The same, but a character that does not fit whole starts the next card.
std::vector<std::string> st_CutBetweenCharacters(const std::string& strAcpText) {
    std::vector<std::string> zCards(1);
    for (std::size_t i = 0, nLength = 0; i < strAcpText.size(); i += nLength) {
        nLength = platform::CharacterLength(&strAcpText[i]);
        // A two-byte character that would begin on the last byte of a card moves to the next one,
        // which leaves this card one byte short.
        if (zCards.back().size() + nLength > kCardWidth) zCards.emplace_back();
        zCards.back().append(strAcpText, i, nLength);
    }
    return zCards;
}

}  // namespace

OzuString OzmAttributeRyl2PropertyUtil::ConvertMemoryTo1line(const OzuString& strText, bool bPad) try {
    std::string strResult;
    for (const std::string& strLine : st_SplitAtLineFeeds(strText.GetString())) {
        strResult += strLine;
        // Padding makes line n, counted from 0, start at n * kCardWidth, so that a reader can find
        // it by position. A longer line is not cut and shifts those behind it.
        if (bPad && strLine.size() < kCardWidth) strResult.append(kCardWidth - strLine.size(), ' ');
    }
    return strResult;
} catch (...) {
    RethrowLogged("OzmAttributeRyl2PropertyUtil::ConvertMemoryTo1line");
}

OzuString OzmAttributeRyl2PropertyUtil::Convert1LineToMemory(const OzuString& strText, std::int32_t iMode) try {
    if (iMode == SINGLE_LINE) return CutOffRightSpace(ReplaceLFToSpace(strText.GetString()));
    // Other modes store the text unchanged, line feeds included.
    if (iMode != SPLIT_INTO_CARDS) return strText;

    std::string strResult;
    // Old line feeds become blanks first, because from here on a line feed marks the end of a
    // card.
    for (std::string& strCard : st_CutBetweenCharacters(ReplaceLFToSpace(strText.GetAcpString()))) {
        strResult += CutOffRightSpace(std::move(strCard)) + '\n';
    }
    // Even an empty text makes one card, so there is a last line feed to drop.
    strResult.pop_back();
    return {std::move(strResult), OZU_CHARSET_ACP};
} catch (...) {
    RethrowLogged("OzmAttributeRyl2PropertyUtil::Convert1LineToMemory");
}

void OzmAttributeRyl2PropertyUtil::ConvertMemoryToAcpAttrData(const OzuString& strKey, const OzuString& strValue,
                                                              std::vector<std::string>* pvecstrAcpRyl2Data) try {
    OZN_REQUIRE(pvecstrAcpRyl2Data, "pvecstrAcpRyl2Data != NULL");
    const std::string strAcpKey = strKey.GetAcpString();
    const std::string strAcpValue = strValue.GetAcpString();
    OZN_REQUIRE(strAcpKey.size() <= OZMKW_KW_MAX_LEN, "Too long key");

    const bool bHasLines = strAcpValue.find('\n') != std::string::npos;
    // A value with line feeds keeps its own lines, whatever their length. An empty value still
    // makes one empty line, which the reader needs, as it expects a line behind the head.
    std::vector<std::string> zLines = bHasLines ? st_SplitAtLineFeeds(strAcpValue) : st_CutAtCardWidth(strAcpValue);
    // The size is taken before the insertion, so the head does not count itself. The key POSI with
    // two lines gives POSI padded to 20 columns, then a 2 at the right of 8 columns.
    zLines.insert(zLines.begin(), FormatText("%-20s%8d", strAcpKey.c_str(), static_cast<int>(zLines.size())));
    *pvecstrAcpRyl2Data = std::move(zLines);
} catch (...) {
    RethrowLogged("OzmAttributeRyl2PropertyUtil::ConvertMemoryToAcpAttrData");
}

OzmAttributeRyl2PropertyUtil::LineIterator OzmAttributeRyl2PropertyUtil::ConvertAcpAttrDataToMemory(
    LineIterator it, LineIterator itEnd, bool bJoinWithLF, OzuString* pstrKey, OzuString* pstrValue) try {
    OZN_ASSERT(it != itEnd);
    // Stays in force until the return, so it covers the conversions to OzuString at the end.
    const OzuAutoRestoreCharSetMode zMode(OZU_CHARSET_ACP);
    const std::string& strAcpLine = *it++;
    OZN_ASSERT(strAcpLine.size() > OZMKW_KW_MAX_LEN);
    OZN_ASSERT(it != itEnd);

    const char* pcCount = &strAcpLine[OZMKW_KW_MAX_LEN];
    char* pcCountEnd = nullptr;
    const std::int32_t nLines = oza_strtol(pcCount, &pcCountEnd, 10);
    // An end pointer that has not moved means that no number was found, which the value 0 alone
    // could not tell from a count of 0.
    OZN_REQUIRE(pcCountEnd != pcCount, "iRcF == 1");

    std::string strKey = strAcpLine.substr(0, OZMKW_KW_MAX_LEN);
    OzaStrRightCut(OZMKW_KW_MAX_LEN, strKey.data());
    std::string strValue;
    for (std::int32_t i = 0; i < nLines; ++i) {
        OZN_ASSERT(it != itEnd);
        // Without line feeds the lines run together into one text, which
        // ConvertMemoryToAcpAttrData cuts by width again.
        if (bJoinWithLF && i > 0) strValue += '\n';
        strValue += *it++;
    }

    // Going through c_str() ends the key at the first null byte, not at the full length of the
    // buffer.
    if (pstrKey) *pstrKey = strKey.c_str();
    if (pstrValue) *pstrValue = strValue;
    return it;
} catch (...) {
    RethrowLogged("OzmAttributeRyl2PropertyUtil::ConvertAcpAttrDataToMemory");
}

// In no encoding that the library supports is a space or a line feed part of a longer character.

std::string OzmAttributeRyl2PropertyUtil::CutOffRightSpace(std::string strText) {
    // For a text of blanks alone, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    strText.erase(strText.find_last_not_of(' ') + 1);
    return strText;
}

std::string OzmAttributeRyl2PropertyUtil::ReplaceLFToSpace(std::string strText) {
    std::replace(strText.begin(), strText.end(), '\n', ' ');
    return strText;
}

}  // namespace ozn
