#pragma once

#include <string>

#include "ozn/Export.h"

namespace ozn {

/// Prepares text for an XML document.
class OZN_API OzuXmlUtil {
public:
    OzuXmlUtil() = delete;

    /// Replaces both quotes, the ampersand and the angle brackets by entities. Null is ignored.
    static void ReplaceSpecialCharacters(std::string* pText);

    /// Also replaces tab, line feed and carriage return, which an attribute value would otherwise lose.
    static void ReplaceSpecialCharactersForCDATAAttr(std::string* pText);

    /// Whether the text is UTF-8 without control characters other than tab and line feed.
    static bool IsWritableAsUTF8InXML(const char* pcText);

    static const char* const NEWLINE;
};

}  // namespace ozn
