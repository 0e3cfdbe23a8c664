/*
 * Pins down how property keys are split, extended, ordered and converted between character sets,
 * and which spellings count as an array element.
 */
#include <gtest/gtest.h>

#include "ozn/model/property/OzmPropertyKey.h"
#include "ozn/utility/error/OzuException.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn::test {
namespace {

using Key = OzmPropertyKey;

TEST(PropertyKey, BuildsAndSplitsPaths) {
    EXPECT_EQ(Key("a/b/c").GetParent(), "a/b");
    EXPECT_EQ(Key("$Xform").GetParent(), "");
    EXPECT_EQ(Key().GetChild("x"), "/x");
    EXPECT_EQ(Key("$A").ArrayIndex(2147483647), "$A/$2147483647");
    EXPECT_EQ(Key("$A").ArrayLength(), "$A/$n");
    EXPECT_LT(Key("$A"), Key("$A/x"));
    // The byte E4 is negative where char is signed, so this holds only if bytes compare as
    // unsigned.
    EXPECT_LT(Key("z"), Key("\xE4"));

    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    EXPECT_EQ(Key(OzuString("\xE4", OZU_CHARSET_ACP)), "\xC3\xA4");
}

TEST(PropertyKey, KnowsOnlyCanonicalArrayElements) {
    std::uint64_t index = 0;
    EXPECT_TRUE(Key("$A/$7").IsArrayIndexOf("$A", &index));
    EXPECT_EQ(index, 7u);
    EXPECT_TRUE(Key("$A/$-1").IsArrayIndexOf("$A"));
    // 4294967303 is 2^32 + 7, which would pass for 7 if the index were cut to 32 bits.
    for (const char* text : {"$A/$007", "$A/$+7", "$A/$7x", "$A/$n", "$A/$", "$A/7", "$B/$7", "$A", "$A/$4294967303"}) {
        EXPECT_FALSE(Key(text).IsArrayIndexOf("$A")) << text;
    }
    EXPECT_THROW(Key("$A/").IsArrayIndexOf("$A"), OzuRuntimeError);
}

}  // namespace
}  // namespace ozn::test
