#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ozn/Export.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// The most bytes in the key of a property line.
inline constexpr std::size_t OZMKW_KW_MAX_LEN = 20;

/// Converts an attribute's property value between its three forms:
///
/// - memory: lines separated by line feeds, as the attribute keeps them;
/// - one line: those lines one behind the other, padded to 80 columns or not;
/// - card records: a head line with key and line count, then the lines, all in the ANSI code page.
class OZN_API OzmAttributeRyl2PropertyUtil {
public:
    using LineIterator = std::vector<std::string>::const_iterator;

    static constexpr std::size_t kCardWidth = 80;

    /// The modes of Convert1LineToMemory. Any other number leaves the text as it is.
    enum Mode : std::int32_t {
        SPLIT_INTO_CARDS = 0,  ///< Lines of at most 80 bytes of the ANSI code page, without trailing spaces.
        SINGLE_LINE = 1,       ///< One line without trailing spaces.
    };

    OzmAttributeRyl2PropertyUtil() = delete;

    static OzuString ConvertMemoryTo1line(const OzuString& strText, bool bPad);
    /// Line feeds in the text become spaces.
    static OzuString Convert1LineToMemory(const OzuString& strText, std::int32_t iMode);

    /// Replaces the vector's content. A value without line feeds is cut every 80 bytes, any other at its line feeds.
    static void ConvertMemoryToAcpAttrData(const OzuString& strKey, const OzuString& strValue,
                                           std::vector<std::string>* pvecstrAcpRyl2Data);
    /// Reads one key and value, and returns the position behind them. The outputs may be null.
    static LineIterator ConvertAcpAttrDataToMemory(LineIterator it, LineIterator itEnd, bool bJoinWithLF,
                                                   OzuString* pstrKey, OzuString* pstrValue);

private:
    static std::string CutOffRightSpace(std::string strText);
    static std::string ReplaceLFToSpace(std::string strText);
};

}  // namespace ozn
