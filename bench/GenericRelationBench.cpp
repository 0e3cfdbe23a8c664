// One master with many generic relations. Each case runs at two sizes, to show that its cost grows linearly.
#include <vector>

#include "Workloads.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/element/OzmElementWrapper.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "support/TestModel.h"

namespace ozn::bench {
namespace {

// One master and range(0) slaves in the same model, not yet linked. The members depend on each
// other in the order of declaration: `master` needs `model`, and `code` needs `master`.
struct Star {
    explicit Star(const benchmark::State& state) : slaves(state.range(0)) {
        for (OzmElementPtr& slave : slaves) slave = OzaCreateObject<OzmElementWrapper>(model.Family());
    }

    void Link() {
        for (const OzmElementPtr& slave : slaves) master->AddGruhPair(slave, code, false, true);
    }

    void Save() {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family());
        ar << master;
        // Closed here so that the whole archive is in `file` before Load reads it back.
        ar.Close();
    }

    test::TestModel model;
    OzmElementPtr master = OzaCreateObject<OzmElementWrapper>(model.Family());
    int code = master->PrepareGruhMeaningCode("Link");
    std::vector<OzmElementPtr> slaves;
    OzuMemFile file;
};

void Make(benchmark::State& state) {
    Star star(state);
    const double heap = HeapInUse();
    TrimHeap();
    for (auto _ : state) star.Link();
    // The slaves were made before the first reading, so this counts what linking them adds.
    state.counters["bytes"] = HeapInUse() - heap;
}

void Find(benchmark::State& state) {
    Star star(state);
    star.Link();
    TrimHeap();
    for (auto _ : state) {
        // One lookup per slave. If a lookup searched through all relations of the master, ten
        // times the slaves would take a hundred times as long instead of ten.
        for (const OzmElementPtr& slave : star.slaves)
            benchmark::DoNotOptimize(star.master->FindConnectingRelation(star.code, slave));
    }
}

void Save(benchmark::State& state) {
    Star star(state);
    star.Link();
    TrimHeap();
    for (auto _ : state) star.Save();
}

void Load(benchmark::State& state) {
    Star star(state);
    star.Link();
    star.Save();
    // Saving leaves the file at its end. It is rewound once, before the loop, so the data is there
    // for a single pass.
    star.file.Seek(0, OzuFile::FROM_BEGIN);
    // Declared outside the loop so that releasing the loaded elements is not timed.
    OzmElementPtr loaded;
    TrimHeap();
    for (auto _ : state) {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&star.file, OzmArchive::LOAD, &mapper, star.model.Family());
        ar >> loaded;
    }
}

void TwoSizes(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Apply(ThreeFreshRuns)->Arg(10'000)->Arg(100'000);
}

BENCHMARK(Make)->Name("growth-relations-make")->Apply(TwoSizes);
BENCHMARK(Find)->Name("growth-relations-find")->Apply(TwoSizes);
BENCHMARK(Save)->Name("growth-relations-save")->Apply(TwoSizes);
BENCHMARK(Load)->Name("growth-relations-load")->Apply(TwoSizes);

}  // namespace
}  // namespace ozn::bench
