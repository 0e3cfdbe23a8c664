// Moving a model of attached parts into one of equal size, in which every component id is taken.
#include "Workloads.h"
#include "ozn/assembly/OzaMoveModel.h"
#include "support/TestTrees.h"

namespace ozn::bench {
namespace {

void MoveModel(benchmark::State& state) {
    const test::TestModel source, target;
    for (const test::TestModel* model : {&source, &target}) {
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            const OzmOccTreePtr tree = test::AddTree(*model);
            tree->GetOwnerComponent()->SetTextProperty("$Name", std::to_string(i));
            (*model)->AttachOccTree(tree);
        }
    }
    std::vector<OzmObjectPtr> moved;
    TrimHeap();
    for (auto _ : state) OzaMoveModelToExistingModel(source.Session(), target.Session(), &moved);
    state.SetLabel(std::to_string(moved.size()));
}

BENCHMARK(MoveModel)->Name("growth-move-model")->Arg(1000)->Arg(10000)->Apply(ThreeFreshRuns);

}  // namespace
}  // namespace ozn::bench
