/*
 * Times measuring the distance of a mesh or a cloud from a torus mesh, and searching a mesh for
 * overlapping triangles. The distance cases attach a float to each vertex or point, let the
 * comparison fill it under that key, and afterwards read the values back and sum them for the
 * label. The sum shows whether two runs got the same distances.
 */
#include <cstring>

#include "Builders.h"
#include "ozn/model/compare/OzmTgCompareMultiPointCloudMultiTriangle.h"
#include "ozn/model/compare/OzmTgCompareMultiTriangle.h"
#include "ozn/model/compare/OzmTgDetectOverlapTriangle.h"
#include "ozn/model/polygon/OzmTriangleSet.h"

namespace ozn::bench {
namespace {

constexpr float kRange[2] = {0, 0.01f};

// Copies the bytes because the attached data comes as an untyped pointer, which need not be
// aligned for a float. The pointer must not be null.
float ReadFloat(const void* pValue) {
    float value;
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

/// A grid that weaves in and out of the surface.
Torus WavyTorus(std::int32_t n) {
    // Supplies the triangles; only the points are replaced below. They must be written row by row,
    // as the triangles refer to them by position: with n = 500, i = 1 and j = 2 fill place 502.
    Torus torus(n, n);
    auto point = torus.points.begin();
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            const double u = kTwoPi * i / n, v = kTwoPi * j / n;
            *point++ = SurfacePoint(u + 0.002, v + 0.005, 0.005 * std::sin(5 * u + 3 * v));
        }
    }
    return torus;
}

void MeshDistance(benchmark::State& state) {
    OzmTriangleSet reference, target;
    Indices vertices;
    Build(Torus(1000, 500), reference);
    Build(WavyTorus(500), target, &vertices);
    std::uint32_t key = 0;
    target.AttachVertexData("distance", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key);
    TrimHeap();
    // Taken after the attachment is made, so `bytes` leaves it out and counts what the comparison
    // adds and still holds.
    const double heapBefore = HeapInUse();
    OzmTgCompareMultiTriangle comparison;
    for (auto _ : state) comparison.CompareMultiTriangle(&target, &reference, key, kRange, nullptr);
    state.counters["bytes"] = HeapInUse() - heapBefore;

    double sum = 0;
    // Goes through the vertices in the order of the input points, so the rounding of the sum does
    // not depend on how the mesh numbers them.
    for (const std::int64_t vertex : vertices) sum += ReadFloat(target.GetVertexData(vertex, key));
    state.SetLabel(FormatSum(sum));
}

/// The argument is the number of points.
void CloudDistance(benchmark::State& state) {
    OzmTriangleSet reference;
    Build(Torus(1000, 500), reference);
    Random random(3);
    // Ignores the index and draws the next point, which works because the Reader asks for each
    // point once, in order.
    Reader reader(static_cast<std::size_t>(state.range()), [&random](std::size_t) { return ScanPoint(random); });
    OzmPointCloud cloud;
    cloud.CreatePointCloud(&reader);
    std::uint32_t key = 0;
    cloud.AttachData("distance", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key);
    TrimHeap();
    OzmTgCompareMultiPointCloudMultiTriangle comparison;
    for (auto _ : state) comparison.CompareMultiPointCloudMultiTriangle(&cloud, &reference, key, kRange, nullptr);

    double sum = 0;
    for (std::uint64_t i = 0; i < cloud.GetPointNum(); ++i) sum += ReadFloat(cloud.GetData(i, key));
    state.SetLabel(FormatSum(sum));
}

/// The arguments are the size of the grid. The label counts the pairs, of which there should be none.
void MeshOverlap(benchmark::State& state) {
    OzmTriangleSet mesh;
    Build(Torus(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1))), mesh);
    TrimHeap();
    OzmTgDetectOverlapTriangle detector(1e-6f, nullptr, 0, 100, 1e-6f);
    OzmTgDetectOverlapTriangle::TrianglePairs pairs;
    bool bDetected = false;
    // The mesh is compared with itself. A false result is labelled "failed", to tell it from a
    // search that found 0 pairs.
    for (auto _ : state) bDetected = detector.DetectOverlapTriangle(&mesh, &mesh, pairs);
    state.SetLabel(bDetected ? std::to_string(pairs.size()) : "failed");
}

BENCHMARK(MeshDistance)->Name("mesh-distance")->Apply(ThreeFreshRuns);
// In each pair, ten times the input should take at most 15 times as long.
BENCHMARK(CloudDistance)->Name("cloud-distance")->Arg(500'000)->Arg(5'000'000)->Apply(ThreeFreshRuns);
// 316 * 158 = 49,928 and 1000 * 500 = 500,000 grid points, about ten times as many.
BENCHMARK(MeshOverlap)->Name("mesh-overlap")->Args({316, 158})->Args({1000, 500})->Apply(ThreeFreshRuns);

}  // namespace
}  // namespace ozn::bench
