/*
 * Tests the NURBS functions and the value classes that own curves and surfaces. Transforms are
 * compared with the matrix and coordinate classes, then tried with a matrix that has to be refused
 * and on a surface that carries a helix as its analytic form. The last test takes a curve value
 * through copying, self-assignment, failure and release.
 */
#include <gmock/gmock.h>

#include <bit>
#include <numbers>
#include <random>

#include "ozn/utility/math/EMatrix4.h"
#include "support/ErrorLog.h"
#include "support/SampleNurbs.h"

namespace ozn::test {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

constexpr double kTolerances[] = {1e-12, 1e-12};

// Compiles only while the matrix class has exactly the size of 16 doubles and is trivially
// copyable.
std::array<double, 16> Doubles(const EMatrix4& matrix) { return std::bit_cast<std::array<double, 16>>(matrix); }

// The fourth number is the weight; the point is reached by dividing by it.
void ExpectAt(const std::array<double, 4>& p, const ECoord3& expected) {
    EXPECT_LT(ECoord3(p[0] / p[3], p[1] / p[3], p[2] / p[3]).Distance(expected), 1e-9);
}

TEST(Nurbs, TransformsAgreeWithTheMathRecords) {
    std::mt19937 random(1);
    // With positive entries only, a point without negative coordinates keeps a positive weight, so
    // the transform has no reason to fail.
    std::uniform_real_distribution<double> entry(0.1, 1);
    for (int run = 0; run < 20; ++run) {
        double elements[2][4][4];
        for (auto& matrix : elements) {
            for (auto& row : matrix) std::generate(row, row + 4, [&] { return entry(random); });
        }
        const EMatrix4 a(elements[0]), b(elements[1]);
        const auto curve = SampleCurve(0, 3, run % 2);
        const auto surface = SampleSurface(5);
        for (const EMatrix4& step : {a, b}) {
            ASSERT_EQ(nwMtxNbs(kTolerances, Doubles(step).data(), curve), 0);
            ASSERT_EQ(nfMtxNbf(kTolerances, Doubles(step).data(), surface), 0);
        }
        // Applying a and then b has to equal the single product a * b, since points multiply from
        // the left.
        ExpectAt(ControlPoint(curve, 1), ECoord3(1, 2, 3) * (a * b));
        ExpectAt(ControlPoint(surface, 1, 2), ECoord3(1, 2, 5) * (a * b));
        std::int32_t rational = 0;
        ac_GetNbcRational(curve, &rational);
        EXPECT_EQ(rational, 1) << "or saving would drop the weights";
    }
}

TEST(Nurbs, ATransformThatLosesAWeightChangesNothing) {
    auto matrix = Doubles(EMatrix4().Scale(2));
    matrix[3] = -1;  // the weight is 1 - x
    const auto curve = SampleCurve(0.5);
    EXPECT_NE(nwMtxNbs(kTolerances, matrix.data(), curve), 0);
    // This point, at x = 0.5, would keep a weight of 0.5 itself. Finding it unchanged shows that
    // the failed call did not leave it transformed.
    EXPECT_THAT(ControlPoint(curve, 0), ElementsAre(0.5, 0, 0, 1));
}

TEST(Nurbs, TheAnalyticFormFollowsRigidMotionsOnly) {
    const double x[] = {1, 0, 0};
    const auto surface = SampleSurface();
    _ac_helix* made = nullptr;
    ASSERT_EQ(ac_CreateHelix(x, x, x, x, 1, 2, 3, 4, SampleCurve(0, 2), 5, &made), 0);
    ASSERT_EQ(ac_SetNbfHelix(surface, made), 0);

    const auto rigid = Doubles(EMatrix4().RotateZ(std::numbers::pi / 2).Translate({0, 0, 7}));
    ASSERT_EQ(nfMtxNbf(kTolerances, rigid.data(), surface), 0);
    // Taken between the two transforms: scaling makes the surface lose its helix, while the copy
    // must keep the one that was moved rigidly.
    const OzmNfSurfaceValue copy = surface;
    ASSERT_EQ(nfMtxNbf(kTolerances, Doubles(EMatrix4().Scale(2)).data(), surface), 0);

    const _ac_helix* helix = nullptr;
    EXPECT_NE(ac_GetNbfHelix(surface, &helix), 0);
    ASSERT_EQ(ac_GetNbfHelix(copy, &helix), 0);
    double v[4][3], d[5];
    OzmAutoNwCurvPtr curve;
    ASSERT_EQ(ac_GetHelixAll(helix, v[0], v[1], v[2], v[3], &curve, d, d + 1, d + 2, d + 3, d + 4), 0);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0). The position also moves up by 7; the
    // direction below does not.
    EXPECT_THAT(v[0], Pointwise(DoubleNear(1e-12), {0, 1, 7}));
    EXPECT_THAT(v[3], Pointwise(DoubleNear(1e-12), {0, 1, 0}));
    EXPECT_THAT(d, ElementsAre(1, 2, 3, 4, 5));
    // The helix's own curve moves along: (1, 2, 0) turns to (-2, 1, 0) and rises to z = 7.
    ExpectAt(ControlPoint(curve, 1), {-2, 1, 7});
}

TEST(Nurbs, ValuesOwnWhatTheyHold) {
    OzmNwCurveValue a = SampleCurve(1), b;
    b = a;
    // Assigning or attaching the curve that a value already holds must not free it first.
    a = static_cast<_nw_curv*>(a);
    a.Attach(a);
    EXPECT_NE(static_cast<_nw_curv*>(a), static_cast<_nw_curv*>(b));
    // A null pointer is refused, and b keeps its curve, as the next check shows.
    EXPECT_EQ(FailureOf([&] { b = static_cast<_nw_curv*>(nullptr); }), "nwCpyNbs");
    EXPECT_THAT(ControlPoint(b, 0), ElementsAre(1, 0, 0, 1));

    const OzmAutoNwCurvPtr detached(a.Detach());
    // Detaching left a empty. Unlike a null pointer, an empty value can be assigned, and it
    // empties b.
    b = a;
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.MakeCopy(), nullptr);
}

}  // namespace
}  // namespace ozn::test
