/*
 * Times building, saving, loading, deleting and unloading one prism. A Solid sets up a model with
 * a representation before the clock starts, and the timed loop then works on it. After the loop
 * ExpectFaces counts the faces, so that an operation that lost or doubled them reports an error
 * instead of a good time; the saving case has no such check.
 */
#include "Workloads.h"
#include "support/Documents.h"
#include "support/ScopeFiles.h"
#include "support/TestAssembly.h"
#include "support/TestSolid.h"

// A solid of range(0) faces. Ten times the faces may take at most 15 times as long.
namespace ozn::bench {
namespace {

struct Solid {
    // A prism has two end faces besides its sides, so 10,000 faces come from 9,998 sides.
    explicit Solid(const benchmark::State& state) : sides(static_cast<int>(state.range(0)) - 2) { TrimHeap(); }

    void BuildInScope() { test::PrismBuilder::Build(model.Family(), sides, rep); }

    int sides;
    test::TestModel model;
    // Initialized from `model`, so it must stay declared below it.
    OzmCompRepPtr rep = test::AddRep(model);
};

void ExpectFaces(benchmark::State& state, const OzmCompRepPtr& rep, std::int64_t count) {
    if (static_cast<std::int64_t>(rep->GetBackNet()->GetBrepFaceList().size()) != count)
        state.SkipWithError("wrong number of faces");
}

void BuildInScope(benchmark::State& state) {
    Solid solid(state);
    for ([[maybe_unused]] auto _ : state) solid.BuildInScope();
    ExpectFaces(state, solid.rep, state.range(0));
}

void BuildAndAttach(benchmark::State& state) {
    Solid solid(state);
    for ([[maybe_unused]] auto _ : state)
        solid.rep->AddChildElement(test::MakePrism(solid.model.Family(), solid.sides));
    ExpectFaces(state, solid.rep, state.range(0));
}

void Save(benchmark::State& state) {
    Solid solid(state);
    solid.BuildInScope();
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(test::SaveModel(solid.model));
}

void Load(benchmark::State& state) {
    Solid solid(state);
    solid.BuildInScope();
    const test::ByteVector bytes = test::SaveModel(solid.model);
    const test::TestModel loaded;
    TrimHeap();
    for ([[maybe_unused]] auto _ : state) test::LoadModel(loaded, bytes);
    std::vector<OzmComponentPtr> components;
    loaded->CollectAllComponentInModel(&components);
    // `at(0)` throws if nothing was loaded, so an empty model cannot pass unnoticed.
    ExpectFaces(state, components.at(0)->GetFirstCompRep(), state.range(0));
}

void Delete(benchmark::State& state) {
    Solid solid(state);
    solid.BuildInScope();
    // The count of 0 below holds only if this first child carried all the faces. Each pass needs a
    // child to delete, as `front()` on an empty list is undefined.
    for ([[maybe_unused]] auto _ : state) solid.rep->GetChildElementList().front()->DeleteElement();
    ExpectFaces(state, solid.rep, 0);
}

void UnloadAndLoad(benchmark::State& state) {
    Solid solid(state);
    solid.BuildInScope();
    test::ScopeFileFactory factory;
    for ([[maybe_unused]] auto _ : state) {
        // Each pass ends with the faces loaded again, so the full count is expected below.
        solid.rep->UnloadToTemporaryFile(&factory);
        solid.rep->LoadTemporaryFile();
    }
    ExpectFaces(state, solid.rep, state.range(0));
}

void BothSizes(benchmark::internal::Benchmark* pBenchmark) { ThreeFreshRuns(pBenchmark->Arg(10'000)->Arg(100'000)); }

BENCHMARK(BuildInScope)->Name("brep-build-in-scope")->Apply(BothSizes);
BENCHMARK(BuildAndAttach)->Name("brep-build-and-attach")->Apply(BothSizes);
BENCHMARK(Save)->Name("brep-save")->Apply(BothSizes);
BENCHMARK(Load)->Name("brep-load")->Apply(BothSizes);
BENCHMARK(Delete)->Name("brep-delete")->Apply(BothSizes);
BENCHMARK(UnloadAndLoad)->Name("brep-unload-and-load")->Apply(BothSizes);

}  // namespace
}  // namespace ozn::bench
