/*
 * Tests the plane fit on noisy points far from the origin, where precision is easily lost, and on
 * three inputs that define no plane and must return an error.
 */
#include "ozn/support/PlaneFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace ozn {
namespace {

constexpr double TOLERANCES[] = {1e-5, 1e-12, 1e-4};

TEST(PlaneFit, FindsTheNormalOfNoisyPointsFarFromTheOrigin) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<double> points;
    for (int i = 0; i < 50; ++i) {  // on x + 2y + 2z = 5e6
        const double y = 1e6 + unit(random), z = 1e6 + unit(random);
        // Solves the plane equation for x, then adds noise of up to 1e-4.
        points.insert(points.end(), {5e6 - 2 * y - 2 * z + 1e-4 * unit(random), y, z});
    }
    double origin[3], axis1[3], axis2[3], n[3];
    ASSERT_EQ(vmInfinitePlaneFromPoints(TOLERANCES, 50, points.data(), origin, axis1, axis2, n), 0);
    // The true normal is (1, 2, 2) / 3. Its product with a unit normal is 1 or -1, as either
    // direction is accepted.
    EXPECT_NEAR(std::abs(n[0] + 2 * n[1] + 2 * n[2]) / 3, 1, 1e-8);
}

TEST(PlaneFit, FailsForPointsThatSpanNoPlane) {
    const double coincident[] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    // Rounding of 0.1, 0.2 and 0.3 puts the last point slightly off the line, so testing for an
    // exact zero would not be enough.
    const double collinear[] = {1, 2, 3, 2, 4, 6, 0.1, 0.2, 0.3};
    const double notFinite[] = {0, 0, 0, 1, 0, 0, 0, NAN, 0};
    double v[4][3];
    for (const double* points : {coincident, collinear, notFinite}) {
        EXPECT_NE(vmInfinitePlaneFromPoints(TOLERANCES, 3, points, v[0], v[1], v[2], v[3]), 0);
    }
}

}  // namespace
}  // namespace ozn
