/*
 * Compares the distances that the library writes to mesh vertices and cloud points with a
 * brute-force search over the reference triangles. MeshTarget and CloudTarget wrap the two
 * comparison classes behind the same Compare, UseKeyOfType and Read, so the typed tests run on
 * both. A target attaches a float value per point under a key, Compare fills it, and Read returns
 * the values in the order of the target's points. Refusals are detected through an AssertHook,
 * which also shows that ordinary and cancelled runs raise no assertion.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "CompareSamples.h"
#include "ozn/model/compare/OzmTgCompareMultiPointCloudMultiTriangle.h"
#include "ozn/model/compare/OzmTgCompareMultiTriangle.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"
#include "support/AssertHook.h"
#include "support/TestCloud.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using Range = std::array<float, 2>;
using Values = std::vector<float>;

// A comparison cannot write this value, as distances are not negative and a negative lower bound
// is refused. It therefore marks points that were not touched.
constexpr float kUnset = -1;

float ValueAt(const void* pValue) {
    float value = kUnset;
    if (pValue) std::memcpy(&value, pValue, sizeof value);
    return value;
}

// Read goes through pointMap, which leads from a sample's point index to the vertex in the set, so
// that values[i] belongs to points[i] however the set orders its vertices.
struct MeshTarget : SampleSet {
    explicit MeshTarget(const SampleMesh& sample, std::size_t nSections = 2, bool bExtended = false)
        : SampleSet(sample, nSections, bExtended) {
        EXPECT_TRUE(set.AttachVertexData("distance", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key));
    }
    bool Compare(const OzmTriangleSet* pReference, Range range, OzmTgProgressCB progress = nullptr) {
        return comparison.CompareMultiTriangle(&set, pReference, key, range.data(), progress);
    }
    void UseKeyOfType(OzmAdditionalDataType type) { EXPECT_TRUE(set.AttachVertexData("other", type, &key)); }
    Values Read() const {
        Values values;
        for (const std::int64_t vertex : pointMap) values.push_back(ValueAt(set.GetVertexData(vertex, key)));
        return values;
    }

    OzmTgCompareMultiTriangle comparison;
    std::uint32_t key = 0;
};

// The points are read back from the built cloud instead of being taken from the sample, so that
// points[i] is the point whose value GetData(i, key) returns.
struct CloudTarget {
    explicit CloudTarget(const SampleMesh& sample) : cloud(MakeCloud(ListReader(sample.points))) {
        points = PointsOf(*cloud);
        EXPECT_TRUE(cloud->AttachData("distance", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key));
    }
    bool Compare(const OzmTriangleSet* pReference, Range range, OzmTgProgressCB progress = nullptr) {
        return comparison.CompareMultiPointCloudMultiTriangle(cloud.get(), pReference, key, range.data(), progress);
    }
    void UseKeyOfType(OzmAdditionalDataType type) { EXPECT_TRUE(cloud->AttachData("other", type, &key)); }
    Values Read() const {
        Values values;
        for (std::size_t i = 0; i < points.size(); ++i) values.push_back(ValueAt(cloud->GetData(i, key)));
        return values;
    }

    std::unique_ptr<OzmPointCloud> cloud;
    std::vector<MeshPoint> points;
    OzmTgCompareMultiPointCloudMultiTriangle comparison;
    std::uint32_t key = 0;
};

/// A torus that crosses the plain one at a slant, and whose one side sticks far out.
SampleMesh SlantedTorus(std::int64_t nu, std::int64_t nv) {
    SampleMesh torus = SampleMesh::Torus(nu, nv);
    // At x = 1.5 the second term lifts the point by 1, which takes that side well out of the
    // smaller ranges tested.
    for (auto& [x, y, z] : torus.points) z += 0.05f * y + (x > 1 ? 2 * (x - 1) : 0);
    return torus;
}

// Without reference triangles the entries would stay at the largest double.
std::vector<double> ExactDistances(const std::vector<MeshPoint>& points, const SampleSet& reference) {
    std::vector<double> distances;
    for (const MeshPoint& point : points) {
        double& nearest = distances.emplace_back(std::numeric_limits<double>::max());
        for (std::size_t i = 0; i < reference.triangles.size(); ++i) {
            nearest = std::min(nearest, reference.DistanceTo(point, i));
        }
    }
    return distances;
}

void ExpectValues(const Values& values, const std::vector<double>& exact, Range range) {
    constexpr double kTolerance = 1e-5;
    const auto [min, max] = range;
    for (std::size_t i = 0; i < exact.size(); ++i) {
        const bool bRight = (exact[i] < min + kTolerance && values[i] == 0) ||
                            (exact[i] > max - kTolerance && (values[i] == max || values[i] == 2 * max)) ||
                            (std::abs(values[i] - exact[i]) < kTolerance && values[i] >= min && values[i] < max);
        ASSERT_TRUE(bRight) << "point " << i << " at " << exact[i] << " has " << values[i] << " up to " << max;
    }
}

void ExpectRisingPercentages() {
    const std::vector<std::int32_t>& values = ProgressLog::s_values;
    ASSERT_FALSE(values.empty());
    // Looks for a neighbouring pair that does not rise, so a repeated percentage such as 25, 25
    // fails as well.
    EXPECT_EQ(std::ranges::adjacent_find(values, std::greater_equal<>()), values.end());
    EXPECT_GE(values.front(), 0);
    EXPECT_LT(values.back(), 100);
}

template <class Target>
class Distance : public testing::Test {};
using Targets = testing::Types<MeshTarget, CloudTarget>;
TYPED_TEST_SUITE(Distance, Targets);

TYPED_TEST(Distance, RefusalsChangeNoValue) {
    const SampleSet reference(SampleMesh::Torus(4, 3));
    const OzmTriangleSet neverBuilt;
    TypeParam target(SampleMesh::Torus(3, 3));
    AssertHook hook;
    // A negative start, an empty range, a reversed one and one with a NaN end.
    for (const Range range : {Range{-1, 1}, {1, 1}, {2, 1}, {0, std::nanf("")}}) {
        EXPECT_TRUE(hook.Refused(target.Compare(&reference.set, range)));
    }
    EXPECT_TRUE(hook.Refused(target.Compare(nullptr, {0, 1})));
    EXPECT_TRUE(hook.Refused(target.Compare(&neverBuilt, {0, 1})));
    // A mesh must not be its own reference; a cloud cannot be passed as one.
    if constexpr (std::is_same_v<TypeParam, MeshTarget>) {
        EXPECT_TRUE(hook.Refused(target.Compare(&target.set, {0, 1})));
    }
    EXPECT_THAT(target.Read(), Each(kUnset));

    target.UseKeyOfType(OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT);
    EXPECT_TRUE(hook.Refused(target.Compare(&reference.set, {0, 1})));
    EXPECT_THAT(target.Read(), Each(kUnset));
    // The key after the last attached one is refused too. No Read follows, because there are no
    // values to read under it.
    ++target.key;
    EXPECT_TRUE(hook.Refused(target.Compare(&reference.set, {0, 1})));
}

// Near 4e7 neighbouring floats are 4 apart, so adding 1 rounds back to the same number, while 4e7
// + 8 is exact. Both sheets are flat with the same x and y, so each upper vertex is 8 above a
// lower one.
TYPED_TEST(Distance, WorksWhereAddingOneChangesNoCoordinate) {
    SampleMesh lower = SampleMesh::Torus(6, 4, 64), upper = lower;
    for (MeshPoint& point : lower.points) point[2] = 4e7f;
    for (MeshPoint& point : upper.points) point[2] = 4e7f + 8;
    const SampleSet reference(lower);
    TypeParam target(upper);
    ASSERT_TRUE(target.Compare(&reference.set, {0, 20}));
    EXPECT_THAT(target.Read(), Each(testing::FloatEq(8)));
}

TYPED_TEST(Distance, MarksWhatIsFarFromAnyTriangle) {
    const SampleSet reference(SampleMesh::Torus(6, 4));
    SampleMesh far = SampleMesh::Torus(3, 3);
    // The small torus keeps its triangles, which now index the replaced points, so there must be
    // at least as many of these as the torus had.
    far.points = CrowdedPoints(2);
    for (MeshPoint& point : far.points) point[0] += 100;
    TypeParam target(far);
    ASSERT_TRUE(target.Compare(&reference.set, {0, 1}));
    EXPECT_THAT(target.Read(), Each(2.0f));
}

TEST(MeshDistance, MatchesBruteForceOverExtendedSections) {
    const SampleSet reference(SampleMesh::Torus(24, 10), 4, true);
    MeshTarget target(SlantedTorus(30, 11), 4, true);
    for (const OzmTriangleSet* pSet : {&reference.set, &std::as_const(target).set}) {
        const OzmTgMultiSection& mesh = OzmTgMeshAccess::Layers(*pSet);
        // Without this check the test could pass while no extended section was involved.
        ASSERT_GT(mesh.GetSectionCount(), mesh.GetOriginalSectionCount());
    }
    const std::vector<double> exact = ExactDistances(target.points, reference);
    AssertHook hook;
    for (const Range range : {Range{0, 0.05f}, {0.02f, 0.5f}, {0.2f, 0.3f}, {0, 1000}}) {
        ASSERT_TRUE(target.Compare(&reference.set, range));
        ExpectValues(target.Read(), exact, range);
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_TRUE(target.set.IsValid());
}

TEST(MeshDistance, SeesAReferenceThatChangedSinceTheLastComparison) {
    SampleSet reference(SampleMesh::Torus(6, 4));
    MeshTarget target(SlantedTorus(5, 4));
    ASSERT_TRUE(target.Compare(&reference.set, {0, 10}));
    // Moves a reference vertex onto the first target point, in the plain copy and in the set, so
    // that point's distance drops to 0. Data kept from the first comparison would still give the
    // old distance.
    reference.points[0] = target.points[0];
    ASSERT_TRUE(reference.set.SetPoint(reference.points[0].data(), reference.pointMap[0]));
    ASSERT_TRUE(target.Compare(&reference.set, {0, 10}));
    ExpectValues(target.Read(), ExactDistances(target.points, reference), {0, 10});
}

TEST(MeshDistance, TellsCandidatesOutOfRangeFromNoCandidates) {
    // The first vertex is in the triangle's box but 3 / sqrt(2) from it; the last is out of its bounding sphere too.
    const SampleSet reference({{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 2}}, {}, {}});
    MeshTarget target({{{3.5f, 3.5f, 0}, {1, 1, 0.25f}, {1, 1, 9}}, {{0, 1, 2}}, {}, {}});
    ASSERT_TRUE(target.Compare(&reference.set, {0, 1}));
    // The first vertex is 3 / sqrt(2), about 2.12, away, but it had a candidate and gets max. The
    // last had none and gets 2 * max.
    EXPECT_THAT(target.Read(), ElementsAre(1, 0.25f, 2));
}

TEST(MeshDistance, CancelsQuietlyAndCanBeUsedAgain) {
    const SampleSet reference(SampleMesh::Torus(12, 6));
    MeshTarget target(SampleMesh::Torus(16, 5), 4), fresh(SampleMesh::Torus(16, 5), 4);
    AssertHook hook;
    EXPECT_FALSE(target.Compare(&reference.set, {0, 1}, ProgressLog::Start(0)));
    EXPECT_THAT(ProgressLog::s_values, ElementsAre(0));
    // The vertices already marked with 2 * max keep that mark after the cancellation, and the
    // others are untouched. The next run has to overwrite both.
    EXPECT_THAT(target.Read(), testing::AllOf(Each(testing::AnyOf(kUnset, 2.0f)), testing::Contains(2.0f)));

    EXPECT_TRUE(target.Compare(&reference.set, {0, 1}, ProgressLog::Start()));
    // Four sections report 0 / 4, 1 / 4, 2 / 4 and 3 / 4 of the work; 100 is not reported.
    EXPECT_THAT(ProgressLog::s_values, ElementsAre(0, 25, 50, 75));
    EXPECT_TRUE(fresh.Compare(&reference.set, {0, 1}));
    EXPECT_EQ(target.Read(), fresh.Read());
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(CloudDistance, MatchesBruteForceWithSwappingOnAndOff) {
    // Declared first and therefore destroyed last, so the folder outlives the clouds that swap to
    // it.
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    const SampleSet reference(
        {{{-0.1f, 0, 0}, {0.6f, 0.3f, 0}, {0, 0.2f, 0.4f}, {0.3f, -0.2f, 0.1f}}, {{0, 1, 2}, {1, 0, 3}}, {}, {}});
    SampleMesh sample;
    sample.points = CrowdedPoints(6);
    CloudTarget plain(sample);
    // The switch is static, so it is on just while the second cloud is made and filled, and off
    // again for whatever follows.
    OzmPointCloud::SetEnableOutOfCore(true);
    CloudTarget swapped(sample);
    OzmPointCloud::SetEnableOutOfCore(false);

    const std::vector<double> exact = ExactDistances(plain.points, reference);
    AssertHook hook;
    for (const Range range : {Range{0, 0.01f}, {0.002f, 0.5f}}) {
        ASSERT_TRUE(plain.Compare(&reference.set, range));
        ExpectValues(plain.Read(), exact, range);
        ASSERT_TRUE(swapped.Compare(&reference.set, range));
        EXPECT_TRUE(swapped.Read() == plain.Read());
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(CloudDistance, AgreesWithTheMeshComparisonAfterBeingCancelled) {
    const SampleSet reference(SampleMesh::Torus(12, 6), 4);
    SampleMesh sample = SlantedTorus(110, 100);
    CloudTarget cloud(sample);
    // The cloud has to be split into several parts, or the run would not cross from one part to
    // the next.
    ASSERT_GT(PartsOf(*cloud.cloud).size(), 1u);
    // The mesh takes the points in the cloud's order, so that equal indices mean equal points. One
    // triangle is enough, as just the vertex values are compared.
    sample.points = cloud.points;
    sample.triangles.resize(1);
    MeshTarget mesh(sample);

    AssertHook hook;
    const Range range = {0.01f, 0.2f};
    EXPECT_FALSE(cloud.Compare(&reference.set, range, ProgressLog::Start(30)));
    EXPECT_EQ(ProgressLog::s_values.back(), 30);
    ASSERT_TRUE(cloud.Compare(&reference.set, range, ProgressLog::Start()));
    ExpectRisingPercentages();
    EXPECT_EQ(hook.TakeCalls(), 0);

    ASSERT_TRUE(mesh.Compare(&reference.set, range));
    const Values ofMesh = mesh.Read();
    // The mesh values can stand in for exact distances: 0 lies below the range and max or 2 * max
    // at or above its end, so ExpectValues accepts the matching marks.
    ExpectValues(cloud.Read(), {ofMesh.begin(), ofMesh.end()}, range);
}

}  // namespace
}  // namespace ozn::test
