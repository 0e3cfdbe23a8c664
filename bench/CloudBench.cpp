/*
 * Times building, searching and editing point clouds made from one generated scan. Scan() makes
 * the points once and keeps them, and Queries() picks its search points among them. Fixed seeds
 * give the runs the same input, so the labels, made from the search results, can be compared
 * between runs to see that a faster build or search still finds the same points.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "Builders.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMultiMosptCreator.h"

namespace ozn::bench {
namespace {

constexpr std::size_t kPoints = 5'000'000;
constexpr std::size_t kQueries = 200'000;
// Six times kPoints, so CloudLarge goes through the scan six times.
constexpr std::size_t kLargePoints = 30'000'000;
// For the cases where searching only checks the result; kQueries is for those where it is the work
// being timed.
constexpr std::size_t kFewQueries = 1'000;

// The first call pays for making the points. Callers reach it before their timed loop, directly or
// through Queries(), so neither the time nor the heap growth of a build includes the scan.
const std::vector<Point>& Scan() {
    static const std::vector<Point> points = [] {
        Random random(3);
        std::vector<Point> made(kPoints);
        for (Point& point : made) point = ScanPoint(random);
        return made;
    }();
    return points;
}

// The queries are copies of scan points, so each has a point of the cloud at distance 0. The same
// point may be drawn twice.
std::vector<Point> Queries(std::size_t count) {
    Random random(4);
    std::vector<Point> queries(count);
    for (Point& query : queries) query = Scan()[random.Below(kPoints)];
    return queries;
}

double SumOfNearestDistances(const OzmPointCloud& cloud, const std::vector<Point>& queries) {
    constexpr std::uint32_t bounds[2] = {10, 10};
    std::vector<std::uint64_t> found;
    std::vector<std::pair<float, std::uint64_t>> nearest;
    double sum = 0;
    for (const Point& query : queries) {
        cloud.GetNeighboringPoint(query.data(), bounds, found);
        nearest.clear();
        for (const std::uint64_t index : found) {
            Point point;
            cloud.GetPoint(index, point.data());
            const float dx = point[0] - query[0], dy = point[1] - query[1], dz = point[2] - query[2];
            nearest.emplace_back(std::sqrt(dx * dx + dy * dy + dz * dz), index);
        }
        // Rounding makes a sum depend on its order. Sorting lets the distances be added from the
        // smallest up, whatever order the search returned them in, so the label does not change
        // with that order.
        std::sort(nearest.begin(), nearest.end());
        for (const auto& [distance, index] : nearest) sum += distance;
    }
    return sum;
}

void CloudBuild(benchmark::State& state) {
    const std::vector<Point> queries = Queries(kFewQueries);
    OzmPointCloud cloud;
    TrimHeap();
    // Read after the scan and the queries exist, so that `bytes` counts what the build leaves on
    // the heap.
    const double heapBefore = HeapInUse();
    for (auto _ : state) Build(cloud, Scan());
    state.counters["bytes"] = HeapInUse() - heapBefore;
    state.SetLabel(FormatSum(SumOfNearestDistances(cloud, queries)));
}

void CloudKnn(benchmark::State& state) {
    const std::vector<Point> queries = Queries(kQueries);
    OzmPointCloud cloud;
    Build(cloud, Scan());
    TrimHeap();
    double sum = 0;
    for (auto _ : state) sum = SumOfNearestDistances(cloud, queries);
    state.SetLabel(FormatSum(sum));
}

void CloudRadius(benchmark::State& state) {
    const std::vector<Point> queries = Queries(kQueries);
    OzmPointCloud cloud;
    Build(cloud, Scan());
    TrimHeap();
    std::size_t hits = 0;
    for (auto _ : state) {
        std::vector<std::uint64_t> found;
        for (const Point& query : queries) {
            cloud.GetNeighboringPoint(query.data(), 0.005f, found);
            // Adds up over all passes, unlike the sum in CloudKnn, so labels compare only between
            // runs of as many passes.
            hits += found.size();
        }
    }
    state.SetLabel(std::to_string(hits));
}

/// One point moved, and the update that follows.
void CloudEdit(benchmark::State& state) {
    OzmPointCloud cloud;
    Build(cloud, Scan());
    Random random(5);
    for (auto _ : state) {
        cloud.MovePoint(random.Below(kPoints), ScanPoint(random).data());
        cloud.UpdatePointCloud();
    }
}

/// Builds and searches a large cloud, with swapping on or off. The time is the build's, and `bytes` the heap's peak.
void CloudLarge(benchmark::State& state, bool bSwap) {
    const std::vector<Point> queries = Queries(kFewQueries);
    // Shifted copies of the scan: computing the points would take as long as building from them.
    Reader reader(kLargePoints, [&scan = Scan()](std::size_t i) {
        // For i = 12,000,000 this takes scan point 2,000,000 and raises it by 2 * 0.0002 = 0.0004.
        // The first copy is not shifted, so the queries still lie on points of the cloud.
        Point point = scan[i % kPoints];
        point[2] += 0.0002f * static_cast<float>(i / kPoints);
        return point;
    });
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(std::filesystem::temp_directory_path().string().c_str());
    OzmPointCloud::SetEnableOutOfCore(bSwap);
    OzmTgMultiMosptCreator::SetEnableOutOfCore(bSwap);
    TrimHeap();
    for (auto _ : state) {
        state.counters["bytes"] = PeakHeapOf([&] {
            // The cloud lives inside the measured call, so the peak covers the search as well as
            // the build. The clock is read before the search starts.
            OzmPointCloud cloud;
            const auto start = std::chrono::steady_clock::now();
            cloud.CreatePointCloud(&reader);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            state.SetLabel(FormatSum(SumOfNearestDistances(cloud, queries)));
        });
    }
    // Both switches are static, so a value left on would carry over to benchmarks that run later
    // in the process.
    OzmPointCloud::SetEnableOutOfCore(false);
    OzmTgMultiMosptCreator::SetEnableOutOfCore(false);
}

void OneManualRun(benchmark::internal::Benchmark* pBenchmark) {
    // One pass is all the Reader in CloudLarge can serve: a second would find it at its end and
    // get no points. Manual time makes the report use the value given to SetIterationTime.
    pBenchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(CloudBuild)->Name("cloud-build")->Apply(ThreeFreshRuns);
BENCHMARK(CloudKnn)->Name("cloud-knn")->Apply(ThreeFreshRuns);
BENCHMARK(CloudRadius)->Name("cloud-radius")->Apply(ThreeFreshRuns);
BENCHMARK(CloudEdit)->Name("cloud-edit")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CloudLarge, off, false)->Name("cloud-large-in-memory")->Apply(OneManualRun);
BENCHMARK_CAPTURE(CloudLarge, on, true)->Name("cloud-large-swapped")->Apply(OneManualRun);

}  // namespace
}  // namespace ozn::bench
