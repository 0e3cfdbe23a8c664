/*
 * Checks the matrix product and the two normalising functions on small vectors whose results can
 * be worked out by hand.
 */
#include "ozn/support/Vector.h"

#include <gmock/gmock.h>

#include <limits>

namespace ozn {
namespace {

using testing::ElementsAre;

TEST(Vector, ProductIsColumnMajor) {
    // Four numbers make one column, so the point (1, 2, 3) gives x = -2 + 10, y = 1 + 20 and z = 3
    // + 30.
    const double quarterTurnThenShift[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    const double point[4] = {1, 2, 3, 1};
    double moved[4];
    zqMtxPrd(4, 4, 1, quarterTurnThenShift, point, moved);
    EXPECT_THAT(moved, ElementsAre(8, 21, 33, 1));
}

TEST(Vector, NormalisingRefusesWhatHasNoDirection) {
    double v[3] = {0, 3, 4};
    EXPECT_EQ(zqVecUnt(1e-9, v, v), 0);
    EXPECT_THAT(v, ElementsAre(0, 0.6, 0.8));
    for (const double x : {0.0, 1e-10, std::numeric_limits<double>::infinity()}) {
        const double bad[3] = {x, 0, 0};
        EXPECT_NE(zqVecUnt(1e-9, bad, v), 0) << x;
    }
    const double tiny[3] = {1e-10, 0, 0};
    EXPECT_EQ(zqVecNrm(1e-9, tiny, v), 1e-10);
    EXPECT_THAT(v, ElementsAre(0, 0, 0));
}

}  // namespace
}  // namespace ozn
