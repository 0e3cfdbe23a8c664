// Components whose attributes have aliases, each referred to from the next component: saving and loading the model.
// Each runs at two sizes, ten times apart, to show that the cost grows linearly.
#include <string>
#include <vector>

#include "Workloads.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "support/Documents.h"

namespace ozn::bench {
namespace {

using test::TestModel;

constexpr int kAliasesPerComponent = 5;

/// The argument is the number of components; each has five aliased attributes and five references.
void Link(const TestModel& model, std::int64_t count) {
    std::vector<OzmComponentPtr> components;
    std::vector<OzmElementAliasPtr> aliases;
    for (std::int64_t c = 0; c < count; ++c) {
        const OzmComponentPtr component = model->CreateComponent(OzmComponentType{1});
        component->SetTextProperty("$Name", "part-" + std::to_string(c));
        for (int a = 0; a < kAliasesPerComponent; ++a)
            aliases.push_back(component->CreateAttribute()->PrepareElementAlias());
        components.push_back(component);
    }
    for (std::int64_t c = 0; c < count; ++c) {
        for (int a = 0; a < kAliasesPerComponent; ++a) {
            components[c]->CreateElementReference(nullptr, aliases[(c + 1) % count * kAliasesPerComponent + a]);
        }
    }
}

void SaveReferences(benchmark::State& state) {
    const TestModel model;
    Link(model, state.range(0));
    TrimHeap();
    test::ByteVector bytes;
    for (auto _ : state) bytes = test::SaveModel(model);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void LoadReferences(benchmark::State& state) {
    const test::ByteVector bytes = [&] {
        const TestModel model;
        Link(model, state.range(0));
        return test::SaveModel(model);
    }();
    const TestModel loaded;
    TrimHeap();
    for (auto _ : state) test::LoadModel(loaded, bytes);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    std::vector<OzmComponentPtr> components;
    loaded->CollectAllComponentInModel(&components);
    std::size_t references = 0;
    for (const OzmComponentPtr& component : components) references += component->GetImportedElementBaseList().size();
    state.SetLabel(std::to_string(references));
}

void TwoSizes(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Apply(ThreeFreshRuns)->Arg(1'000)->Arg(10'000);
}

BENCHMARK(SaveReferences)->Name("growth-references-save")->Apply(TwoSizes);
BENCHMARK(LoadReferences)->Name("growth-references-load")->Apply(TwoSizes);

}  // namespace
}  // namespace ozn::bench
