#include <memory>
#include <vector>

#include "Workloads.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "support/TestAssembly.h"
#include "support/TestSolid.h"
#include "support/TestTrees.h"

// Edits that each touch one item of many: every one of them must cost the same however many items there are. Each
// runs at two sizes, four times apart, so that a cost that grows with the count shows as a ratio well above four.
namespace ozn::bench {
namespace {

using test::TestModel;

/// Detaches, one by one, every tree that the model's root places.
void DetachTrees(benchmark::State& state) {
    const TestModel model;
    std::vector<OzmOccTreePtr> trees;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        trees.push_back(test::AddTree(model));
        model->AttachOccTree(trees.back());
    }
    TrimHeap();
    for ([[maybe_unused]] auto _ : state) {
        for (const OzmOccTreePtr& tree : trees) model->DetachOccTree(tree);
    }
    if (model->CollectTopComponentOccTree(nullptr) != 0) state.SkipWithError("a tree stayed attached");
}

/// Makes many point clouds, each of which takes a storage key of its own.
void MakeClouds(benchmark::State& state) {
    std::vector<std::unique_ptr<OzmPointCloud>> clouds;
    clouds.reserve(static_cast<std::size_t>(state.range(0)));
    TrimHeap();
    for ([[maybe_unused]] auto _ : state) {
        for (std::int64_t i = 0; i < state.range(0); ++i) clouds.push_back(std::make_unique<OzmPointCloud>());
    }
}

/// Expands a chain of assemblies, each of which places the one before, from the top down.
void ExpandChain(benchmark::State& state) {
    const TestModel model;
    OzmOccTreePtr top = test::AddTree(model);
    for (std::int64_t i = 1; i < state.range(0); ++i) top = test::AddTree(model, {top});
    TrimHeap();
    std::int64_t depth = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (OzmOccurrencePtr occurrence = top->GetRootOccurrence(); occurrence; ++depth) {
            const auto children = occurrence->GetChildOccInstList();
            occurrence = children.empty() ? nullptr : children.front()->GetChildOccurrence();
        }
    }
    if (depth != state.range(0)) state.SkipWithError("the chain was not expanded whole");
}

/// A representation that holds range(0) cubes, and another one to take them, in the same session or another.
struct Cubes {
    explicit Cubes(const benchmark::State& state, const TestModel* pTargetModel = nullptr)
        : target(test::AddRep(pTargetModel ? *pTargetModel : model)) {
        for (std::int64_t i = 0; i < state.range(0); ++i) test::AddCube(source);
        TrimHeap();
    }

    void Expect(benchmark::State& state) const {
        if (static_cast<std::int64_t>(target->GetBackNet()->GetBrepVolumeList().size()) != state.range(0))
            state.SkipWithError("the cubes did not all arrive");
    }

    TestModel model;
    OzmCompRepPtr source = test::AddRep(model);
    OzmCompRepPtr target;
};

void MoveCubes(benchmark::State& state) {
    Cubes cubes(state);
    for ([[maybe_unused]] auto _ : state) cubes.target->MoveElementsInCompRepFrom(cubes.source);
    cubes.Expect(state);
}

void MergeCubes(benchmark::State& state) {
    Cubes cubes(state);
    for ([[maybe_unused]] auto _ : state) cubes.target->MergeCompRepWith(&cubes.source);
    cubes.Expect(state);
}

void MoveCubesToAnotherSession(benchmark::State& state) {
    const TestModel other;
    Cubes cubes(state, &other);
    for ([[maybe_unused]] auto _ : state) cubes.source->MoveCompRepBrepElement(cubes.target, nullptr);
    cubes.Expect(state);
}

void ManyTrees(benchmark::internal::Benchmark* pBenchmark) { ThreeFreshRuns(pBenchmark->Arg(4'000)->Arg(16'000)); }
void ManyClouds(benchmark::internal::Benchmark* pBenchmark) { ThreeFreshRuns(pBenchmark->Arg(40'000)->Arg(160'000)); }
void DeepChains(benchmark::internal::Benchmark* pBenchmark) { ThreeFreshRuns(pBenchmark->Arg(200)->Arg(800)); }
void ManyCubes(benchmark::internal::Benchmark* pBenchmark) { ThreeFreshRuns(pBenchmark->Arg(2'000)->Arg(8'000)); }

BENCHMARK(DetachTrees)->Name("bulk-detach-trees")->Apply(ManyTrees);
BENCHMARK(MakeClouds)->Name("bulk-make-clouds")->Apply(ManyClouds);
BENCHMARK(ExpandChain)->Name("bulk-expand-chain")->Apply(DeepChains);
BENCHMARK(MoveCubes)->Name("bulk-move-cubes")->Apply(ManyCubes);
BENCHMARK(MergeCubes)->Name("bulk-merge-cubes")->Apply(ManyCubes);
BENCHMARK(MoveCubesToAnotherSession)->Name("bulk-move-cubes-to-session")->Apply(ManyCubes);

}  // namespace
}  // namespace ozn::bench
