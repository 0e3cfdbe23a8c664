/*
 * Times building a mesh, walking the triangles around its vertices, and moving one vertex while
 * undo records it. The walk runs twice over the same mesh: once timed, on the mesh's own indices,
 * and once untimed, on indices translated back to those of the input. The checksum of the second
 * walk therefore stays the same when the mesh numbers its items differently.
 */
#include <memory>
#include <unordered_map>
#include <vector>

#include "Builders.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "support/TestAssembly.h"

namespace ozn::bench {
namespace {

void MeshBuild(benchmark::State& state) {
    const Torus torus(1000, 1000);
    OzmTriangleSet mesh;
    TrimHeap();
    const double heapBefore = HeapInUse();
    for (auto _ : state) Build(torus, mesh);
    state.counters["bytes"] = HeapInUse() - heapBefore;
    state.SetLabel(std::to_string(mesh.GetValidVertexCount()) + "/" + std::to_string(mesh.GetValidEdgeCount()) + "/" +
                   std::to_string(mesh.GetValidTriangleCount()));
}

// Calls `visit` once for each corner of each triangle, so a triangle comes up three times, once
// from each of its vertices. `visit` must not change the mesh, as the end is read once, before the
// walk.
template <class Visit>
void WalkFans(const OzmTgMultiTriangle& mesh, Visit visit) {
    Indices triangles;
    for (auto vertex = mesh.GetBeginVertex(), end = mesh.GetEndVertex(); vertex != end; ++vertex) {
        mesh.GetAllTriangleFromVertex(vertex.GetIndex(), triangles);
        for (const std::int64_t triangle : triangles) visit(vertex.GetIndex(), triangle);
    }
}

std::unordered_map<std::int64_t, std::uint64_t> Invert(const Indices& map) {
    std::unordered_map<std::int64_t, std::uint64_t> ids(map.size());
    // Turns the map round: {7, 3, 9} becomes 7 to 0, 3 to 1 and 9 to 2. If two inputs share a mesh
    // index, the later one stays.
    for (std::size_t id = 0; id < map.size(); ++id) ids[map[id]] = id;
    return ids;
}

void MeshWalk(benchmark::State& state) {
    OzmTriangleSet mesh;
    Indices pointMap, triangleMap;
    Build(Torus(1000, 1000), mesh, &pointMap, &triangleMap);
    TrimHeap();
    for (auto _ : state) {
        std::int64_t sum = 0;
        WalkFans(mesh, [&](std::int64_t vertex, std::int64_t triangle) { sum += vertex ^ triangle; });
        // Uses the sum, so that the compiler cannot drop the walk.
        benchmark::DoNotOptimize(sum);
    }

    const auto pointIds = Invert(pointMap), triangleIds = Invert(triangleMap);
    std::uint64_t checksum = 0;
    WalkFans(mesh, [&](std::int64_t vertex, std::int64_t triangle) {
        // Adding makes the order of the visits irrelevant, and unsigned overflow simply wraps.
        // `at` throws if a mesh item matches no input.
        checksum += pointIds.at(vertex) ^ triangleIds.at(triangle);
    });
    state.counters["bytes"] = 0;
    state.SetLabel(std::to_string(checksum));
}

/// One vertex of a volume's set of a million triangles moves, after the step that fetched the set for change has
/// closed. Only the sections that the vertex touches should be recorded, not the whole mesh.
void MeshVertexUndo(benchmark::State& state) {
    const test::TestModel model(/*undoCount=*/10);
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(test::AddRep(model));
    Build(Torus(1000, 500), *volume->InitializePolygonSetByTriangleSet());
    model.Undo().Check();
    // Drops the step that built the mesh, so that it is not held as history during the
    // measurement.
    model.Undo().ClearUndo();
    OzmTriangleSet* set = volume->GetTriangleSet();
    // Closes the step in which GetTriangleSet was called, so the timed edit starts a step of its
    // own.
    model.Undo().Check();
    const std::int64_t vertex = set->GetBeginVertex().GetIndex();
    const float moved[3] = {0.5F, 0.25F, 0.125F};
    TrimHeap();
    const double heapBefore = HeapInUse();
    for (auto _ : state) {
        set->SetPoint(moved, vertex);
        model.Undo().Check();
    }
    state.counters["bytes"] = HeapInUse() - heapBefore;
    state.SetLabel(std::to_string(set->GetValidTriangleCount()));
}

BENCHMARK(MeshBuild)->Name("mesh-build")->Apply(ThreeFreshRuns);
BENCHMARK(MeshWalk)->Name("mesh-walk")->Apply(ThreeFreshRuns);
BENCHMARK(MeshVertexUndo)->Name("mesh-vertex-undo")->Apply(ThreeFreshRuns);

}  // namespace
}  // namespace ozn::bench
