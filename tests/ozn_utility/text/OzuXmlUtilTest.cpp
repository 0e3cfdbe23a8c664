/*
 * Checks XML escaping in place, for content and for attributes, and the test for text that may be
 * written as it is. Null is ignored by the first and a failure for the second.
 */
#include "ozn/utility/text/OzuXmlUtil.h"

#include <gtest/gtest.h>

#include "support/ErrorLog.h"

namespace ozn {
namespace {

TEST(XmlUtil, EscapesEachCharacterOnce) {
    std::string content = "<é a='\"'>&amp;\t\n\r";
    // The ampersand of "&amp;" is escaped again, but those the escaping itself writes are not.
    // Only the attribute form turns tab and line ends into references, which XML parsers would
    // otherwise normalise to blanks.
    std::string attribute = content;
    OzuXmlUtil::ReplaceSpecialCharacters(&content);
    OzuXmlUtil::ReplaceSpecialCharactersForCDATAAttr(&attribute);
    OzuXmlUtil::ReplaceSpecialCharacters(nullptr);
    EXPECT_EQ(content, "&lt;é a=&apos;&quot;&apos;&gt;&amp;amp;\t\n\r");
    EXPECT_EQ(attribute, "&lt;é a=&apos;&quot;&apos;&gt;&amp;amp;&#x9;&#xA;&#xD;");
}

TEST(XmlUtil, RefusesControlCharactersAndBrokenUTF8) {
    for (const char* text : {"", "é\t\n"}) EXPECT_TRUE(OzuXmlUtil::IsWritableAsUTF8InXML(text));
    for (const char* text : {"a\r", "\x1f", "\x7f", "\xe9"}) EXPECT_FALSE(OzuXmlUtil::IsWritableAsUTF8InXML(text));
    EXPECT_EQ(test::FailureOf([] { OzuXmlUtil::IsWritableAsUTF8InXML(nullptr); }), "pcText != NULL");
}

}  // namespace
}  // namespace ozn
