// Undo over many elements: an edit of every sibling, the deletion of a large owner, and a long session of small steps.
// Each runs at two sizes, ten times apart, to show that the cost grows linearly and the memory stays bounded.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Workloads.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "support/TestModel.h"

namespace ozn::bench {
namespace {

using test::TestModel;

/// A component with `count` attributes, each with a number, and undo on with the session's own count.
struct Family {
    Family(std::int64_t count, int undoCount) : model(undoCount), owner(model->CreateComponent(OzmComponentType{1})) {
        for (std::int64_t i = 0; i < count; ++i) {
            const OzmAttributePtr attribute = owner->CreateAttribute();
            attribute->SetIntegerProperty("Number", static_cast<std::int32_t>(i));
            children.push_back(attribute);
        }
        model.Undo().Check();
        model.Undo().ClearUndo();
    }

    TestModel model;
    OzmComponentPtr owner;
    std::vector<OzmAttributePtr> children;
};

/// Sets a property on every sibling in one step, closes it, undoes and redoes it.
void EditSiblings(benchmark::State& state) {
    Family family(state.range(0), 8);
    OzmUndoManager& undo = family.model.Undo();
    TrimHeap();
    for (auto _ : state) {
        for (const OzmAttributePtr& child : family.children) child->SetFloatingPointProperty("Real", 0.5);
        undo.Check();
        undo.Undo();
        undo.Redo();
    }
    double real = 0;
    family.children.back()->GetFloatingPointProperty("Real", &real);
    state.SetLabel(std::to_string(real));
}

/// Deletes the owner with all its elements in one step, undoes and redoes that.
void DeleteOwner(benchmark::State& state) {
    Family family(state.range(0), 8);
    OzmUndoManager& undo = family.model.Undo();
    const OzmComponentPtr owner = family.owner;
    family.children.clear();
    TrimHeap();
    for (auto _ : state) {
        owner->DeleteElement();
        undo.Check();
        undo.Undo();
        undo.Redo();
    }
    state.SetLabel(std::to_string(owner->IsDeletedObject()));
}

/// The descriptors that the process holds open.
double OpenFiles() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<double>(std::distance(begin(entries), end(entries)));
}

/// Many steps of one edit each, with undo count 8, so that all but the last eight are dropped. The heap and the
/// open files that the steps leave should not depend on their number. With the second argument 1, the steps before
/// the last are kept in files.
void ManySteps(benchmark::State& state) {
    Family family(1000, 8);
    OzmUndoManager& undo = family.model.Undo();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ozn-bench-steps-" + std::to_string(std::random_device()()));
    if (state.range(1)) {
        std::filesystem::create_directory(folder);
        undo.SetStorageFolderPath(folder.string().c_str());
    }
    Random random(6);
    TrimHeap();
    const double heap = HeapInUse(), files = OpenFiles();
    for (auto _ : state) {
        for (std::int64_t step = 0; step < state.range(0); ++step) {
            family.children[random.Below(family.children.size())]->SetFloatingPointProperty("Real", random.Unit());
            undo.Check();
        }
    }
    TrimHeap();
    state.counters["heap"] = HeapInUse() - heap;
    state.counters["files"] = OpenFiles() - files;
    undo.Clear();
    std::filesystem::remove_all(folder);
}

void TwoSizes(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Apply(ThreeFreshRuns)->Arg(10'000)->Arg(100'000);
}

BENCHMARK(EditSiblings)->Name("growth-edit-siblings")->Apply(TwoSizes);
BENCHMARK(DeleteOwner)->Name("growth-delete-owner")->Apply(TwoSizes);
BENCHMARK(ManySteps)
    ->Name("growth-undo-steps")
    ->ArgsProduct({{1'000, 10'000}, {0, 1}})
    ->ArgNames({"steps", "files"})
    ->Apply(ThreeFreshRuns);

}  // namespace
}  // namespace ozn::bench
