/*
 * Checks vectors, boxes and 4x4 matrices against results worked out by hand and against algebraic
 * identities on random input. Points and directions are row vectors multiplied from the left, so
 * operations appended to a matrix act in the order they are written. The matchers compare with a
 * tolerance of 1e-9, and the random numbers come from a constant seed, so a failure can be
 * repeated.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "ozn/utility/core/OzuComparisonFuncs.h"
#include "ozn/utility/math/EBox.h"
#include "ozn/utility/math/EMatrix4.h"
#include "support/PrintedLog.h"

namespace ozn {
namespace {

auto IsAt(const EVectorBase3& expected) {
    const auto components = [](const EVectorBase3& v) { return std::vector{v.x(), v.y(), v.z()}; };
    return testing::ResultOf(components, testing::Pointwise(testing::DoubleNear(1e-9), components(expected)));
}

auto Spans(const ECoord3& minimum, const ECoord3& maximum) {
    return testing::AllOf(testing::Property(&EBox::GetMin, IsAt(minimum)),
                          testing::Property(&EBox::GetMax, IsAt(maximum)));
}

bool Match(const EMatrix4& a, const EMatrix4& b) { return OzuComparisonFuncs::IsTransformMatrixMatch(1e-9, 0, a, b); }

// Works on a copy taken through GetElements, so the argument is unchanged and {} serves as the
// identity to start from.
EMatrix4 With(const EMatrix4& matrix, int row, int column, double value) {
    double elements[4][4];
    matrix.GetElements(elements);
    elements[row][column] = value;
    return EMatrix4(elements);
}

class MathMatrix : public testing::Test {
protected:
    // The generator yields 32 bits; divided by 2^30 and less 2 that gives a value from -2 up to,
    // but not including, 2.
    double Number() { return m_random() / 1073741824.0 - 2; }
    EVector3 Direction() { return {Number(), Number(), Number()}; }
    EMatrix4 Projective() {
        EMatrix4 matrix;
        for (int i = 0; i < 16; ++i) matrix = With(matrix, i / 4, i % 4, Number());
        return matrix;
    }

    std::mt19937 m_random{1};
};

TEST(MathVector, Arithmetic) {
    const EVector3 a(3, 0, 4), b(1, 2, -2);
    // Between vectors % is the dot product, 3*1 + 0*2 + 4*(-2) = -5, and * the cross product,
    // whose sign depends on the order of its operands.
    EXPECT_EQ(a % b, -5);
    EXPECT_THAT(a * b, IsAt({-8, 10, 6}));
    EXPECT_THAT(ECoord3(1, 1, 1) + 2 * a - b / 2, IsAt({6.5, 0, 10}));
    EXPECT_THAT(ECoord3(1, 1, 1) - -ECoord3(1, 2, 3), IsAt({2, 3, 4}));
    EXPECT_EQ(ECoord3(1, 1, 1).Distance({2, 3, -1}), 3);
    EXPECT_THAT(EVector3(a).Normalize(2), IsAt({1.2, 0, 1.6}));
    EXPECT_THAT(EVector3().Normalize(2), IsAt({}));
}

TEST(MathVector, OnlyZeroAndNormalNumbersAreValid) {
    EXPECT_TRUE(ECoord3(-0.0, 1e-300, 1e300).IsValid() && EMatrix4().IsValid());
    EXPECT_FALSE(EUtil::IsValidFloat(1e-39f));
    // One subnormal number, one NaN and one infinity. Zero passes although it is not a normal
    // number either.
    for (const double bad : {1e-310, std::nan(""), -HUGE_VAL}) {
        EXPECT_FALSE(EBox({}, {0, 0, bad}).IsValid());
        EXPECT_FALSE(With({}, 3, 3, bad).IsValid());
    }
}

TEST(MathBox, UnitesAndIntersectsWithoutAnEmptyState) {
    const EBox box({1, 2, 3}, {2, 4, 6});
    const EBox touching({2, 0, 0}, {3, 9, 9}), apart({0, 0, 7}, {9, 9, 9});
    // A default box is the point at the origin, not an empty box, so uniting with it pulls the
    // minimum to zero. An intersection that finds no overlap returns that same box.
    EXPECT_THAT(EBox() += box, Spans({}, {2, 4, 6}));
    // Boxes that share only the plane x = 2 still intersect, in a box of zero width.
    EXPECT_THAT(EBox(box) *= touching, Spans({2, 2, 3}, {2, 4, 6}));
    EXPECT_THAT(EBox(box) *= apart, Spans({}, {}));
    EXPECT_TRUE(box.IsInterference(touching) && box.IsInterference(box.GetMax()));
    EXPECT_FALSE(box.IsInterference(apart) || apart.IsInterference(box) || box.IsInterference(ECoord3(1, 5, 3)));
}

TEST(MathBox, MeasuresAndMoves) {
    EBox box({2, 2, 6}, {1, 4, 3});
    EXPECT_THAT(box.Normalize(), Spans({1, 2, 3}, {2, 4, 6}));
    EXPECT_THAT(EVector3(box.Width(), box.Height(), box.Depth()), IsAt({1, 2, 3}));
    EXPECT_THAT(box.GetCenter(), IsAt({1.5, 3, 4.5}));
    // The bits of the corner number choose the maximum: 4 for x, 2 for y and 1 for z. Corner 3
    // therefore has the smaller x and the larger y and z.
    EXPECT_THAT(box.GetCorner(4), IsAt({2, 2, 3}));
    EXPECT_THAT(box.GetCorner(3), IsAt({1, 4, 6}));
    EXPECT_THAT(box.Translate({10, 0, 0}).Expand(1), Spans({10, 1, 2}, {13, 5, 7}));
}

TEST_F(MathMatrix, AppendsOperationsAndDoesNotTranslateDirections) {
    const EMatrix4 matrix = EMatrix4().Translate({1, 2, 3}).Scale(2, 3, 4);
    EXPECT_THAT(ECoord3(1, 1, 1) * matrix, IsAt({4, 9, 16}));
    EXPECT_THAT(EVector3(1, 1, 1) * matrix, IsAt({2, 3, 4}));
    // Dividing scales the point's result, translation included, but not its weight. If all sixteen
    // elements were halved, the weight would cancel the division and give 4, 9, 16 again. A
    // divisor as small as 1e-13 is ignored.
    EXPECT_THAT(ECoord3(1, 1, 1) * (matrix / 2), IsAt({2, 4.5, 8}));
    EXPECT_TRUE(Match(matrix / 1e-13, matrix));
    EXPECT_EQ(EMatrix4(matrix).Transpose().GetElement(1, 3), 6);
}

TEST_F(MathMatrix, DividesByTheWeightUnlessThatIsZero) {
    const EMatrix4 halving = With({}, 3, 3, 2);
    EXPECT_THAT(EVector3(2, 4, 6) * halving, IsAt({1, 2, 3}));
    // Translating after a weight of 2 has to move the divided point by one, (1, 2, 3) to (2, 3,
    // 4), so the translation must take the weight into account.
    EXPECT_THAT(ECoord3(2, 4, 6) * EMatrix4(halving).Translate({1, 1, 1}), IsAt({2, 3, 4}));

    const test::PrintedLog log;
    EXPECT_THAT(ECoord3(2, 4, 6) * With({}, 3, 3, 0), IsAt({2, 4, 6}));
    EXPECT_THAT(log.Text(), testing::HasSubstr("Ignore weight in order not to divide by Zero."));
}

TEST_F(MathMatrix, ProductsComposeAndInversesUndo) {
    for (int round = 0; round < 100; ++round) {
        const EMatrix4 a = Projective(), b = Projective();
        const ECoord3 point = ECoord3() + Direction();
        EXPECT_THAT(point * a * b, IsAt(point * (a * b)));
        EXPECT_TRUE(Match(a * b / b, a));
        EXPECT_TRUE(Match(3 / a * (a * 3), {}));

        EMatrix4 squared = a;
        // Both operands are the same object; a product written in place would read elements it had
        // already replaced.
        squared *= squared;
        EXPECT_TRUE(Match(squared, a * a));
    }
    // The whole diagonal is zero though the matrix has an inverse, so elimination must exchange
    // rows before it can divide.
    const EMatrix4 needsPivoting({{0, 0, 2, 0}, {4, 0, 0, 0}, {0, 0, 0, 1}, {0, 8, 0, 0}});
    EXPECT_TRUE(Match(1 / needsPivoting * needsPivoting, {}));
}

TEST_F(MathMatrix, RotationsFollowTheRightHandRule) {
    // Besides the two directions of z there is an axis whose x is not zero but whose square
    // underflows to zero, which defeats a test on x*x + y*y.
    std::vector<EVector3> axes{{0, 0, 2}, {0, 0, -2}, {1e-170, 0, 1}};
    while (axes.size() < 50) axes.push_back(Direction());
    for (const EVector3& axis : axes) {
        const double angle = Number();
        const EVector3 v = Direction(), unit = axis / axis.Length();
        // Rodrigues' formula: v cos + (unit x v) sin + unit (unit . v)(1 - cos), where unit * v is
        // the cross product.
        const EVector3 expected =
            v * std::cos(angle) + unit * v * std::sin(angle) + unit * ((unit % v) * (1 - std::cos(angle)));
        EXPECT_THAT(v * EMatrix4().Rotate(angle, axis), IsAt(expected));
        EXPECT_THAT(v * EMatrix4().Rotate(v, axis), IsAt(unit * v.Length()));
    }
    EXPECT_TRUE(Match(EMatrix4().RotateX(1).RotateY(2).RotateZ(3),
                      EMatrix4().Rotate(1, {1, 0, 0}).Rotate(2, {0, 1, 0}).Rotate(3, {0, 0, 1})));
    // Opposite directions have a zero cross product and so define no axis; the matrix then stays
    // as it was.
    EXPECT_TRUE(Match(EMatrix4().Rotate(EVector3(1, 2, 3), EVector3(-1, -2, -3)), {}));
    EXPECT_THROW(EMatrix4().Rotate(1, EVector3()), std::runtime_error);
}

TEST_F(MathMatrix, SingularMatricesAreLeftAsTheyAre) {
    const EMatrix4 tiny = EMatrix4() * 1e-5;
    const EMatrix4 dependent({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 0, 1}});
    for (const EMatrix4& singular : {EMatrix4() * 0, dependent, tiny}) {
        EMatrix4 matrix = singular;
        EXPECT_FALSE(matrix.Inverse());
        EXPECT_THROW(matrix /= singular, std::runtime_error);
        EXPECT_TRUE(Match(matrix, singular));
    }
    // Comparisons with NaN are false, so a bare "smaller than the tolerance" test would let such a
    // matrix through. The NaN is tried in each of the sixteen places.
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(With({}, i / 4, i % 4, NAN).Inverse()) << i;

    // The same matrix that was refused above is inverted under the smaller tolerance. The setting
    // belongs to a shared instance, so it must be put back for later tests.
    ETolerance::GetInstance()->SetMatrixEpsf(1e-20);
    EXPECT_TRUE(EMatrix4(tiny).Inverse());
    ETolerance::GetInstance()->SetMatrixEpsf(1e-12);
}

}  // namespace
}  // namespace ozn
