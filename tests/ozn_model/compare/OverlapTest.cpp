/*
 * Checks the search for triangles of one set that have a corner within a tolerance of a triangle
 * of another set, or of the same set. Detect runs the library and BruteForce computes the expected
 * pairs from plain distances; both sort their result, since the order of the pairs is not part of
 * what is compared. The sheet builders make samples whose vertices are clearly inside or outside
 * the tolerance, which BruteForce relies on. Within one set, neighbouring triangles are left out,
 * and the group size decides which vertices joined by short edges count as one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "CompareSamples.h"
#include "ozn/model/compare/OzmTgDetectOverlapTriangle.h"
#include "ozn_model/compare/OzmTguCompareGeometry.h"
#include "support/AssertHook.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Detector = OzmTgDetectOverlapTriangle;
using Pairs = Detector::TrianglePairs;

constexpr float kTolerance = 0.01f;

// Duplicates are kept, so the comparison also covers how often a pair is reported.
Pairs Sorted(Pairs pairs) {
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

Pairs Detect(const SampleSet& first, const SampleSet& second, float groupSize = 1e-4f) {
    AssertHook hook;
    Pairs pairs;
    EXPECT_TRUE(Detector(kTolerance, nullptr, 0, 0, groupSize).DetectOverlapTriangle(&first.set, &second.set, pairs));
    EXPECT_EQ(hook.TakeCalls(), 0);
    return Sorted(pairs);
}

/// For samples in which no vertex is close to the tolerance from a triangle, and no edge is short.
Pairs BruteForce(const SampleSet& first, const SampleSet& second) {
    Pairs pairs;
    for (std::size_t other = 0; other < second.triangles.size(); ++other) {
        std::vector<bool> isOn;
        for (const MeshPoint& point : first.points) isOn.push_back(second.DistanceTo(point, other) < kTolerance);
        for (std::size_t own = 0; own < first.triangles.size(); ++own) {
            const MeshCorners& corners = first.triangles[own];
            // Within one set, triangles that share a vertex are skipped, and with them the
            // triangle itself. Identity is decided by address, so two equal copies of a sample are
            // compared in full.
            if (&first == &second && std::ranges::find_first_of(corners, first.triangles[other]) != corners.end()) {
                continue;
            }
            for (const std::int64_t corner : corners) {
                // A pair is added once for each corner that touches: a triangle lying with all
                // three corners on another gives the same pair three times.
                if (isOn[std::size_t(corner)]) pairs.emplace_back(first.triangleMap[own], second.triangleMap[other]);
            }
        }
    }
    return Sorted(pairs);
}

/// Adds n x n points a unit apart, from (offset, offset) on, each at the height that `height` gives.
template <class Height>
SampleMesh WithSheet(SampleMesh mesh, std::int64_t n, float offset, Height height) {
    for (std::int64_t i = 0; i < n; ++i) {
        for (std::int64_t j = 0; j < n; ++j) {
            const auto id = std::ssize(mesh.points);
            // The second coordinate moves by twice the offset. With 0.2, the points fall at (0.2,
            // 0.4) in the unit squares, off the diagonal that splits each square; with a whole
            // offset they fall on the corners of the flat sheet.
            mesh.points.push_back({float(i) + offset, float(j) + 2 * offset, height()});
            // The first row and column have no earlier points to connect to. Elsewhere id - n is
            // the neighbour in the previous row and id - 1 the one before it in the same row, so a
            // 3 x 3 sheet gets 8 triangles.
            if (i == 0 || j == 0) continue;
            mesh.triangles.push_back({id, id - n, id - n - 1});
            mesh.triangles.push_back({id, id - n - 1, id - 1});
        }
    }
    return mesh;
}

SampleMesh FlatSheet(std::int64_t n) {
    return WithSheet({}, n, 0, [] { return 0.0f; });
}

/// Adds a sheet that touches the flat one with some of its vertices.
SampleMesh WithBumpySheet(const SampleMesh& mesh, std::int64_t n, float offset) {
    // The fixed seed makes the same sheet on every run. Heights are 0.005 or 0.3 against a
    // tolerance of 0.01, far from the limit on both sides.
    std::mt19937 random(1);
    return WithSheet(mesh, n, offset, [&] { return random() % 3 == 0 ? kTolerance / 2 : 0.3f; });
}

TEST(Overlap, MatchesBruteForceInsideTrianglesAndAtCorners) {
    const SampleSet flat(FlatSheet(14), 4, true);
    for (const float offset : {0.2f, 2.0f}) {
        const SampleSet bumpy(WithBumpySheet({}, 14, offset), 4, true);
        const Pairs pairs = Detect(bumpy, flat);
        // Rules out a match between two empty or nearly empty lists.
        EXPECT_GT(pairs.size(), 100u);
        EXPECT_EQ(pairs, BruteForce(bumpy, flat));
    }
}

TEST(Overlap, WithinOneSetSparesNeighboursOnly) {
    const SampleSet torus(SampleMesh::Torus(16, 8), 4);
    EXPECT_THAT(Detect(torus, torus), IsEmpty());

    const SampleSet sheets(WithBumpySheet(FlatSheet(10), 10, 1), 4, true);
    const Pairs expected = BruteForce(sheets, sheets);
    EXPECT_GT(expected.size(), 100u);
    // No edge joins the sheets, so no group size does.
    for (const float groupSize : {1e-4f, 0.0f}) EXPECT_EQ(Detect(sheets, sheets, groupSize), expected);
}

// The tips are 0.003 apart, inside the tolerance, so they are reported unless the chain joins
// them. A size of 0 joins them too, so it does not switch grouping off. With 1.0015 / 20, the
// twentieth wall counted from the smallest x of -1 lies at 0.0015, between the points at 0.001 and
// 0.002.
TEST(Overlap, ShortEdgesMakeNeighbours) {
    // Two triangles, with a chain of three short edges between their tips.
    SampleMesh sample;
    sample.points = {{-1, 0, 0}, {-1, 1, 0}, {0, 0, 0},  {0.001f, 0, 0}, {0.002f, 0, 0}, {0.003f, 0, 0},
                     {1, 0, 0},  {1, 1, 0},  {0, -1, 1}, {0, 1, 1},      {0, -1, -1}};
    sample.triangles = {{0, 1, 2}, {5, 6, 7}, {2, 3, 8}, {3, 4, 9}, {4, 5, 10}};
    const SampleSet chain(sample);
    // The chain's edges are 0.001 long, longer than the default group size of 1e-4, so the tips
    // stay separate.
    EXPECT_THAT(Detect(chain, chain), testing::Contains(testing::Pair(chain.triangleMap[0], chain.triangleMap[1])));
    // With the second size, a wall of the unshifted grid cuts the chain.
    for (const float groupSize : {0.0f, 1.0015f / 20, 0.07f}) EXPECT_THAT(Detect(chain, chain, groupSize), IsEmpty());
}

// Just the corner (1, 1, 0.005) is near the line, at 0.005. The other two are sqrt(2) away from
// it, although they lie in the triangle's box.
TEST(Overlap, TriangleWithoutAreaMeetsOnlyWhatIsNear) {
    const SampleSet line({{{0, 0, 0}, {4, 4, 0}, {2, 2, 0}}, {{0, 1, 2}}, {}, {}});
    const SampleSet probe({{{1, 1, 0.005f}, {1, 3, 0}, {3, 1, 0}}, {{0, 1, 2}}, {}, {}});
    EXPECT_THAT(Detect(probe, line), ElementsAre(testing::Pair(probe.triangleMap[0], line.triangleMap[0])));
}

TEST(Overlap, ToleranceSurroundsFaceEdgesAndCorners) {
    OzmTguOverlapTriangle triangle = {{0, 0, 0, 8, 0, 0, 0, 6, 0}, {}, {}, {}, {}};
    OzaTguSetOverlapTriangle(triangle);
    // One start on the face, three on the edges and three at the corners. The directions have
    // length 1 and lead straight away from the triangle, so the distance moved is the distance to
    // it.
    const std::pair<MeshPoint, MeshPoint> startsAndDirections[] = {
        {{1, 1, 0}, {0, 0, -1}}, {{4, 0, 0}, {0, -1, 0}}, {{4, 3, 0}, {0.6f, 0.8f, 0}},  {{0, 3, 0}, {-1, 0, 0}},
        {{8, 0, 0}, {1, 0, 0}},  {{0, 6, 0}, {0, 1, 0}},  {{0, 0, 0}, {-0.6f, -0.8f, 0}}};
    for (const auto& [start, direction] : startsAndDirections) {
        for (const float distance : {0.0f, 0.45f, 0.55f}) {
            MeshPoint point = start;
            for (std::size_t axis = 0; axis < 3; ++axis) point[axis] += distance * direction[axis];
            // The tolerance is passed squared: 0.25 stands for the 0.5 that the expectation uses.
            const bool bOn = OzaTguIsPointOnTriangle(triangle.m_afCorner, point.data(), 0.25f, triangle.m_afNormal,
                                                     triangle.m_afEdge);
            EXPECT_EQ(bOn, distance < 0.5f) << testing::PrintToString(point);
        }
    }
}

TEST(Overlap, CancelsQuietlyReleasesItsKeyAndCanBeUsedAgain) {
    const SampleMesh sample = WithBumpySheet(FlatSheet(8), 8, 1);
    const SampleSet sheets(sample, 4), copy(sample, 4);
    Detector detector(kTolerance, ProgressLog::Start(50), 20, 60, 1e-4f);
    Pairs pairs;
    AssertHook hook;
    EXPECT_FALSE(detector.DetectOverlapTriangle(&sheets.set, &sheets.set, pairs));
    EXPECT_EQ(hook.TakeCalls(), 0);
    // The last two arguments before the group size are the start and the width of the progress
    // range: four sections give 20 + 60 * i / 4, that is 20, 35, 50 and 65.
    EXPECT_THAT(ProgressLog::s_values, ElementsAre(20, 35, 50));
    std::uint32_t key = 0;
    EXPECT_FALSE(sheets.set.GetWorkVertexDataKey("TG_DETECT_OVERLAP_GROUP", &key));
    ASSERT_FALSE(pairs.empty());

    // Detection appends to the list, so the pairs found before the cancellation must still be
    // there. They are added to the expectation now, before the second call changes the list.
    Pairs expected = BruteForce(sheets, copy);
    expected.insert(expected.end(), pairs.begin(), pairs.end());
    // The detector still holds the callback from the first Start. It reads the static limit, so
    // resetting that is enough to stop it from cancelling.
    ProgressLog::Start();
    EXPECT_TRUE(detector.DetectOverlapTriangle(&sheets.set, &copy.set, pairs));
    EXPECT_THAT(ProgressLog::s_values, ElementsAre(20, 35, 50, 65));
    EXPECT_EQ(Sorted(pairs), Sorted(expected));
}

TEST(Overlap, RefusesBadArguments) {
    const SampleSet sheet(FlatSheet(3));
    const OzmTriangleSet neverBuilt;
    Pairs pairs;
    AssertHook hook;
    const auto isRefused = [&](float tolerance, float groupSize, const OzmTriangleSet* pSecond) {
        return hook.Refused(
            Detector(tolerance, nullptr, 0, 0, groupSize).DetectOverlapTriangle(&sheet.set, pSecond, pairs));
    };
    EXPECT_TRUE(isRefused(-1, 1, &sheet.set));
    EXPECT_TRUE(isRefused(1, -1, &sheet.set));
    EXPECT_TRUE(isRefused(1, 1, nullptr));
    EXPECT_TRUE(isRefused(1, 1, &neverBuilt));

    std::uint32_t key = 0;
    // Vertex data already attached under the detector's own name makes it refuse, and the refusal
    // must leave that data in place.
    ASSERT_TRUE(sheet.set.AttachWorkVertexData("TG_DETECT_OVERLAP_GROUP", 4, &key));
    EXPECT_TRUE(isRefused(1, 1, &sheet.set));
    EXPECT_TRUE(sheet.set.GetWorkVertexDataKey("TG_DETECT_OVERLAP_GROUP", &key));
    EXPECT_THAT(pairs, IsEmpty());
}

}  // namespace
}  // namespace ozn::test
