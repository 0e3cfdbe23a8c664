#include "ozn/utility/core/OzuComparisonFuncs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ozn/utility/math/EMatrix4.h"

namespace ozn {
namespace {

TEST(ComparisonFuncs, ComparesTexts) {
    const struct {
        const char* a;
        const char* b;
        bool match, includes, same;
        int length;
    } cases[] = {
        {"abc", "abc", true, true, true, 3},     {"abc", "abcd", false, true, false, 3},
        {"abcd", "ab", false, true, false, 2},   {"abc", "abd", false, false, false, 2},
        {"", "anything", false, true, false, 0}, {"", "", false, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        bool same = !c.same;
        std::int32_t length = -1;
        EXPECT_EQ(OzuComparisonFuncs::IsTextMatch(c.a, c.b), c.match);
        EXPECT_EQ(OzuComparisonFuncs::IsTextIncludeOther(c.a, c.b, nullptr, nullptr), c.includes);
        OzuComparisonFuncs::IsTextIncludeOther(c.a, c.b, &same, &length);
        EXPECT_EQ(same, c.same);
        EXPECT_EQ(length, c.length);
    }
}

TEST(ComparisonFuncs, OnlyTranslationsGetTheRelativeTolerance) {
    const auto withElement = [](int index, double value) {
        double elements[4][4] = {};
        elements[index / 4][index % 4] = value;
        return EMatrix4(elements);
    };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const EMatrix4 a = withElement(i, 1000), b = withElement(i, 1000.5);
        EXPECT_EQ(OzuComparisonFuncs::IsTransformMatrixMatch(1e-6, 1e-3, a, b), i >= 12 && i <= 14);
        EXPECT_FALSE(OzuComparisonFuncs::IsTransformMatrixMatch(1e-6, 0, a, b));
        EXPECT_TRUE(OzuComparisonFuncs::IsTransformMatrixMatch(0.5, 0, a, b));
        EXPECT_FALSE(OzuComparisonFuncs::IsTransformMatrixMatch(1, 1, a, withElement(i, NAN)));
    }
}

}  // namespace
}  // namespace ozn
