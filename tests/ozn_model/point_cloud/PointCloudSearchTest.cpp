/*
 * Checks neighbour searches against a plain scan over all points, by radius and by a range of
 * counts. The scan works with squared distances and exact comparisons, so points right on a limit
 * count too. The clouds are chosen to be awkward: deeply divided, grown beyond their first cube,
 * full of duplicates or subject to rounding. The remaining tests cover ties, refused arguments,
 * the check of a given answer and the normals estimated from neighbours.
 */
#include <gtest/gtest.h>

#include "support/AssertHook.h"
#include "support/TestCloud.h"

namespace ozn::test {
namespace {

using Indices = std::vector<std::uint64_t>;

float SquaredDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    // Float sums depend on the order of their terms. Results are compared exactly at the radius,
    // so another order here could put a point on the other side of the limit.
    return dy * dy + dx * dx + dz * dz;
}

/// `side` cubed points from `origin` on.
std::vector<CloudPoint> Lattice(int side, float origin, float step) {
    std::vector<CloudPoint> points;
    // Takes the remainder itself, so callers need only divide. With side 3, i = 14 gives the steps
    // 14 % 3 = 2, 4 % 3 = 1 and 1 % 3 = 1.
    const auto at = [&](int i) { return origin + static_cast<float>(i % side) * step; };
    for (int i = 0; i < side * side * side; ++i) points.push_back({at(i), at(i / side), at(i / side / side)});
    return points;
}

// The cloud needs at least 30 points, as the smallest count asked for goes up to 30.
void ExpectSearchesMatchBruteForce(const OzmPointCloud& cloud, const std::vector<CloudPoint>& positions) {
    AssertHook hook;
    const std::vector<CloudPoint> points = PointsOf(cloud);
    std::vector<float> distances(points.size());
    std::uint32_t least = 1;
    for (const CloudPoint& position : positions) {
        for (std::size_t i = 0; i < points.size(); ++i)
            distances[i] = SquaredDistance(position.data(), points[i].data());
        const auto within = [&](float squaredRadius) {
            Indices indices;
            for (std::size_t i = 0; i < distances.size(); ++i) {
                if (distances[i] <= squaredRadius) indices.push_back(i);
            }
            return indices;
        };
        Indices found;
        for (const float radius : {0.0f, 0.02f, 0.125f}) {
            ASSERT_TRUE(cloud.GetNeighboringPoint(position.data(), radius, found));
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, within(radius * radius));
        }

        // Runs through 7, 18, 2, 14 and so on, and never reaches 0 because 31 is prime. Odd values
        // leave ten counts of slack, even ones none: 7 gives {7, 17} and 18 gives {18, 18}.
        least = least * 7 % 31;
        const std::uint32_t bounds[2] = {least, least + least % 2 * 10};
        ASSERT_TRUE(cloud.GetNeighboringPoint(position.data(), bounds, found));
        ASSERT_TRUE(bounds[0] <= found.size() && found.size() <= bounds[1]);
        float farthest = 0;
        for (const std::uint64_t index : found) farthest = std::max(farthest, distances[index]);
        std::sort(found.begin(), found.end());
        ASSERT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
        // Steps just below the farthest distance found. Points strictly nearer must all be in the
        // answer, while among those tied at that distance the search may choose. If the farthest
        // is 0, the limit turns negative and nothing is demanded.
        const Indices nearer = within(std::nextafter(farthest, -1.0f));
        ASSERT_TRUE(std::includes(found.begin(), found.end(), nearer.begin(), nearer.end()));
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(PointCloudSearch, MatchesBruteForceInADeepOctreeThatHasOutgrownItsCube) {
    const auto cloud = MakeCloud(ListReader(CrowdedPoints(4)));
    std::mt19937 random(2);
    // The last of these lies far outside the crowd, so adding it makes the octree outgrow its
    // cube.
    std::vector<CloudPoint> positions = {{0.5f, 0.5f, 0.5f}, {0.0625f, 0.03f, 0.0625f}, {-3, 0, 9}};
    for (int i = 0; i < 24; ++i) positions.push_back(RandomPoint(random, i % 2 ? 0.13f : 1.5f));
    Indices found;
    for (const CloudPoint& position : positions) {
        // Builds the grids that the update has to discard.
        ASSERT_TRUE(cloud->GetNeighboringPoint(position.data(), 0.01f, found));
        ASSERT_TRUE(cloud->AddPoint(position.data(), nullptr, nullptr, nullptr));
    }
    ASSERT_TRUE(cloud->UpdatePointCloud());
    ExpectSearchesMatchBruteForce(*cloud, positions);
}

TEST(PointCloudSearch, MatchesBruteForceOnDuplicatesThatLieOnTheDividingPlanes) {
    // The 17 * 17 * 17 = 4913 points have coordinates in steps of 1/16, which halving the unit
    // cube hits exactly. Repeating them up to 10500 passes the 10000 points a leaf holds before it
    // is divided.
    std::vector<CloudPoint> points = Lattice(17, 0, 1.0f / 16);
    for (std::size_t i = 0; points.size() < 10500; ++i) points.push_back(CloudPoint(points[i]));
    ExpectSearchesMatchBruteForce(*MakeCloud(ListReader(points)), Lattice(3, 0, 0.5f));
}

TEST(PointCloudSearch, FindsEveryPointAtRadiusZeroDespiteRounding) {
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        const CloudPoint shape = RandomPoint(random, 10);
        // The 0.01 keeps the points apart even if shape[2] is 0; coinciding points would give more
        // than one index at radius zero.
        const auto cloud = MakeCloud(ListReader(Lattice(3, shape[0] * shape[1] - 20, shape[2] + 0.01f)));
        Indices found;
        for (std::uint64_t index = 0; index < cloud->GetPointNum(); ++index) {
            ASSERT_TRUE(cloud->GetNeighboringPoint(PointAt(*cloud, index).data(), 0.0f, found));
            ASSERT_EQ(found, Indices{index}) << round;
        }
    }
}

TEST(PointCloudSearch, BreaksTiesByIndexAndRefusesNonsense) {
    const auto cloud = MakeCloud(ListReader(std::vector<CloudPoint>(7, {1, 1, 1})));
    AssertHook hook;
    const CloudPoint position{0, 0, 0};
    Indices found;
    const auto search = [&](std::uint32_t least, std::uint32_t most, CloudPoint at = {}) {
        const std::uint32_t bounds[2] = {least, most};
        return cloud->GetNeighboringPoint(at.data(), bounds, found);
    };
    // All seven points are equally far away, so the search stops at the lower count and takes the
    // lowest indices.
    EXPECT_TRUE(search(3, 5) && found == (Indices{0, 1, 2}));
    EXPECT_TRUE(search(0, 5) && found.empty());
    // Asking for more points than there are fails quietly, whereas the malformed arguments further
    // down also raise an assertion.
    EXPECT_FALSE(search(8, 9));
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_TRUE(hook.Refused(search(5, 3)));
    EXPECT_TRUE(hook.Refused(search(1, 1, {NAN, 0, 0})));
    EXPECT_TRUE(hook.Refused(cloud->GetNeighboringPoint(position.data(), -1.0f, found)));
    EXPECT_TRUE(hook.Refused(cloud->GetNeighboringPoint(position.data(), NAN, found)));
}

TEST(PointCloudSearch, ChecksAnAnswerAgainstAllPoints) {
    const auto cloud = MakeCloud(ListReader({{1, 0, 0}, {2, 0, 0}, {4, 0, 0}}));
    const CloudPoint origin{};
    Indices found;
    float maxFound, minOther;
    ASSERT_TRUE(cloud->GetNeighboringPoint(origin.data(), 3.0f, found));
    EXPECT_TRUE(cloud->CheckNeighboringPoint(origin.data(), found, &maxFound, &minOther));
    // Radius 3 finds the points at distances 1 and 2, which leaves 4 as the nearest of the others.
    EXPECT_EQ(std::pair(maxFound, minOther), std::pair(2.0f, 4.0f));
    // Seen from x = 9 the two found points are 8 and 7 away but the other only 5, so they are not
    // the nearest.
    EXPECT_FALSE(cloud->CheckNeighboringPoint(CloudPoint{9, 0, 0}.data(), found, &maxFound, &minOther));
}

TEST(PointCloudSearch, EstimatesNormalsThatFaceTheViewDirection) {
    std::vector<CloudPoint> slope = RandomPoints(60), line;
    for (CloudPoint& point : slope) point[2] = point[0];
    for (int i = 0; i < 6; ++i) line.push_back({static_cast<float>(i), 0, 0});
    const float s = std::sqrt(0.5f);
    // On the slope z = x the normal is fixed up to its sign, and the view direction settles that.
    // Points on a line leave it open and get the view direction itself; the last case has three
    // points after the removal and gets (0, 0, 1).
    const std::pair<std::vector<CloudPoint>, CloudPoint> cases[] = {
        {slope, {s, 0, -s}}, {line, {0, 0, -1}}, {RandomPoints(4), {0, 0, 1}}};
    for (const auto& [points, expected] : cases) {
        const auto cloud = MakeCloud(ListReader(points, true));
        // The removal is still pending when the normals are estimated, and the update afterwards
        // has to keep both.
        ASSERT_TRUE(cloud->RemovePoint(points.size() - 1));
        ASSERT_TRUE(cloud->UpdateNormal(CloudPoint{0, 0, -1}.data()) && cloud->UpdatePointCloud());
        ASSERT_EQ(cloud->GetPointNum(), points.size() - 1);
        for (std::uint64_t index = 0; index < cloud->GetPointNum(); ++index) {
            CloudPoint normal;
            ASSERT_TRUE(cloud->GetNormal(index, normal.data()));
            // The distance is squared, so this allows a deviation of 1e-4.
            EXPECT_LT(SquaredDistance(normal.data(), expected.data()), 1e-8f);
        }
    }
}

}  // namespace
}  // namespace ozn::test
