/*
 * Checks how material colors are interned in a container, written as text, stored in an archive
 * and converted between kinds. The tests hand a definition (a kind plus its doubles) or its text
 * form to the container and compare the pointers and values that come back. Failures are compared
 * by the exact condition or message text that FailureOf returns, so rewording a check in the
 * library breaks these tests. No state is shared between the tests.
 */
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <random>

#include "ozn/model/color/OzmMaterialColor.h"
#include "support/ArchiveBytes.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

// std::bit_cast demands equal sizes, so this compiles just for structures whose size is a whole
// number of doubles.
template <class Structure>
std::vector<double> Values(const Structure& value) {
    const auto doubles = std::bit_cast<std::array<double, sizeof(Structure) / sizeof(double)>>(value);
    return {doubles.begin(), doubles.end()};
}

// Pointwise keeps its own copy of the expected values and also fails when the two lengths differ.
auto Near(std::vector<double> expected) { return Pointwise(DoubleNear(1e-12), expected); }

TEST(MaterialColor, InterningGivesTheClosestColorWithinTolerance) {
    OzmMaterialColorContainer colors;
    std::vector<OzmMaterialColor*> made;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> near(0.5, 0.5 + 5e-12);
    for (int i = 0; i < 500; ++i) {
        const double rgb[3] = {near(random), near(random), near(random)};
        const auto distance = [&](const OzmMaterialColor* color) {
            double sum = 0;
            // A channel more than 1e-12 away counts as 1, so a sum below 1 means that all three
            // channels are within tolerance. Gaps of 4e-13, 0 and 1e-12 add up to 1.4e-12, but a
            // single gap of 2e-12 lifts the sum to at least 1.
            for (int k = 0; k < 3; ++k) {
                const double gap = std::abs(color->GetDefinition().adValue[k] - rgb[k]);
                sum += gap <= 1e-12 ? gap : 1;
            }
            return sum;
        };
        double best = 1;
        for (const auto* color : made) best = std::min(best, distance(color));

        OzmMaterialColor* color = colors.GetInstanceForRGB({rgb[0], rgb[1], rgb[2]});
        // If a color within tolerance exists, the one returned must be at the smallest distance.
        // Otherwise a new color must hold the very doubles asked for, hence a distance of exactly
        // 0.
        ASSERT_EQ(distance(color), best < 1 ? best : 0);
        if (best == 1) made.push_back(color);
    }
    // The null entry must be gone afterwards, which shows that GetAllInstance replaces the
    // contents of the list.
    std::vector<OzmMaterialColor*> all{nullptr};
    EXPECT_EQ(colors.GetAllInstance(&all), std::ssize(made));
    EXPECT_THAT(all, testing::UnorderedElementsAreArray(made));
}

TEST(MaterialColor, TextFormParsesBackToTheSameColor) {
    OzmMaterialColorContainer colors;
    EXPECT_EQ(colors.GetInstanceForRGB({0.5, 0.25, 1})->GetDefinitionAsText(), "1:0.5 0.25 1 ");
    EXPECT_EQ(colors.GetInstanceForAlpha(0.1)->GetDefinitionAsText(), "2:0.10000000000000001 ");
    for (int kind = 1; kind <= 5; ++kind) {
        OzmMaterialColorDef def{static_cast<OzmMaterialColorType>(kind), {}};
        // Gives 1/3, 1/9, 1/27 and so on: values within 0 to 1 that have no short decimal form, so
        // lost digits would intern a different color.
        for (int i = 0; double& value : def.adValue) value = 1.0 / std::pow(3, ++i);
        OzmMaterialColor* color = colors.GetInstanceFor(def);
        EXPECT_EQ(colors.GetInstanceByText(color->GetDefinitionAsText()), color);
    }
    // An unknown kind yields null, unlike the malformed texts of the next test, which raise a
    // failure.
    EXPECT_EQ(colors.GetInstanceByText("7:1 1 1"), nullptr);
}

TEST(MaterialColor, BadTextIsRefused) {
    OzmMaterialColorContainer colors;
    const std::pair<std::string, std::string> cases[] = {
        {"1:0 0", "nRead == NUM_VALUE_RGB"},
        {"0 0 0", "pcEndOfHeader != NULL"},
        {"2:1" + std::string(424, ' '), "strValue.size() < sizeof(acBuffer)"},
        {"2:1.5", "0 <= dAlpha && dAlpha <= 1.0"},
        {"3:0 nan 0 0", "st_IsValidRgba( zRgba )"},
        {"4:0 0 0 0 0 0 0 0 128.5", "st_IsValidMaterialStrength( zValue )"},
    };
    for (const auto& c : cases) EXPECT_EQ(FailureOf([&] { colors.GetInstanceByText(c.first); }), c.second);
    EXPECT_EQ(colors.GetAllInstance(nullptr), 0);
}

TEST(MaterialColor, IsStoredAsItsKindAndThatKindsValues) {
    struct Scratch : OzmMaterialColor {
        Scratch() = default;
    } color;
    const ByteVector rgb = Bytes().I32(OZM_MATERIAL_COLOR_RGB).Xyz(0.5, 0.25, 1).Get();
    const auto serialize = [&](OzmArchive& ar) { color.Serialize(ar); };
    LoadBare(rgb, serialize);
    EXPECT_EQ(color.GetDefinitionAsText(), "1:0.5 0.25 1 ");
    EXPECT_EQ(StoreBare(serialize), rgb);
    EXPECT_EQ(ArchiveFailureOf([&] { LoadBare(Bytes().I32(6).F64(1).Get(), serialize); }),
              OzmArchiveException::generic);
}

TEST(MaterialColor, MaterialsConvertBothWays) {
    const OzmMaterialColorDef strength{OZM_MATERIAL_COLOR_MAT_STRENGTH, {1, 0.5, 0, 1, 0.2, 0.4, 0.8, 0, 64}};
    OzmMaterialColorDefRgba rgba;
    OzaConvertMaterialColorToRgba(strength, &rgba);
    // The factor 0.3 is the mean of the strengths 0.2 and 0.4, and it scales alpha as well.
    EXPECT_THAT(Values(rgba), Near({0.3, 0.15, 0, 0.3}));

    OzmMaterialColorContainer colors;
    OzmMaterialColorDefMaterialRgba sets;
    OzaConvertMaterialColorToMaterialRgba(strength, {}, {}, 0, &sets);
    OzmMaterialColorDefMaterialStrength split;
    // The strengths are divided by the largest, 0.2 / 0.8 = 0.25 and 0.4 / 0.8 = 0.5, while the
    // base becomes 0.8 times the original. The 9s are fallbacks and must not show up here.
    OzaConvertMaterialColorToMaterialStrength(colors.GetInstanceForMaterialRGBA(sets)->GetDefinition(), 9, 9, 9,
                                              &split);
    EXPECT_THAT(Values(split), Near({0.8, 0.4, 0, 0.8, 0.25, 0.5, 1, 0, 64})) << "the largest set is the base";

    const OzmMaterialColorDef unrelated{OZM_MATERIAL_COLOR_MAT_RGBA, {1, 0, 0, 1, 0, 1, 0, 1}};
    // The two sets are not multiples of one base, so their mean {0.5, 0.5, 0, 1} is the base, and
    // the passed 0.3 and 0.4 come back as strengths.
    OzaConvertMaterialColorToMaterialStrength(unrelated, 0.3, 0.4, 9, &split);
    EXPECT_THAT(Values(split), Near({0.5, 0.5, 0, 1, 1, 1, 0.3, 0.4, 0}));
}

TEST(MaterialColor, OnlyKindsThatHaveAComponentCompareOrConvertByIt) {
    const OzmMaterialColorDef rgb{OZM_MATERIAL_COLOR_RGB, {0.2, 0.4, 0.6}};
    const OzmMaterialColorDef rgba{OZM_MATERIAL_COLOR_RGBA, {0.2, 0.4, 0.6, 1}};
    const OzmMaterialColorDef alpha{OZM_MATERIAL_COLOR_ALPHA, {1}};
    EXPECT_TRUE(OzaIsEqualRgbColor(rgb, rgba));
    EXPECT_TRUE(OzaIsEqualMaterialColorAlpha(alpha, rgba));
    EXPECT_FALSE(OzaIsEqualMaterialColorAlpha(rgb, rgba));
    EXPECT_FALSE(OzaIsEqualMaterialColor(rgb, rgba));

    OzmMaterialColorDefRgb plain;
    OzmMaterialColorDefRgba full;
    EXPECT_EQ(FailureOf([&] { OzaConvertMaterialColorToRgba(alpha, &full); }), "RGB is not defined.");
    EXPECT_EQ(FailureOf([&] { OzaConvertMaterialColorToRgb(alpha, &plain); }), "not supported color type");
    EXPECT_EQ(FailureOf([&] { OzaConvertMaterialColorToRgb({}, &plain); }), "Invalid type of color");
}

}  // namespace
}  // namespace ozn::test
