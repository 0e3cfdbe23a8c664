// An assembly that places a sub-assembly of 100 parts many times: expanding, walking, saving, loading and deleting it.
// Each runs on 10,000 and on 100,000 instances, to show that the cost is linear.
#include "Workloads.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/occurrence/OzmOccTreeVisitor.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "support/TestTrees.h"

namespace ozn::bench {
namespace {

using test::TestModel;

// Divides the instance count into sub-assemblies: 10,000 instances make 10,000 / 100 = 100 of
// them, and 100,000 make 1,000.
constexpr int kPartsPerSubAssembly = 100;

/// Meets every placement, and sums their positions along x.
class Walker : public OzmOccTreeOccInstVisitor {
public:
    Walker() { SetVisitBaseOccurrence(false); }

    bool OnOccInstFound(const OzmOccInstPtr&) override {
        double matrix[16];
        GetInheritedMatrix(matrix);
        // Element 12 holds the x translation, in the same layout as the matrix that Row writes.
        sum += matrix[12];
        return true;
    }
    bool OnIsVisitChildOccInst(const OzmOccurrencePtr&) override { return true; }

    double sum = 0;
};

// Two nested rows over one part: the inner call builds the sub-assembly, the outer one places it
// as often as the benchmark argument asks.
struct Assembly {
    explicit Assembly(const benchmark::State& state)
        : top(Row(Row(test::AddTree(model), kPartsPerSubAssembly), state.range(0) / kPartsPerSubAssembly)) {}

    // Places the same tree `count` times, one unit apart, instead of copying it. Part 3 of
    // sub-assembly 2 therefore lies at x = 3 + 2 = 5.
    OzmOccTreePtr Row(const OzmOccTreePtr& item, std::int64_t count) const {
        OzmOccTreePtr row = test::AddTree(model);
        for (double x = 0; x < static_cast<double>(count); ++x) {
            const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
            row->GetRootOccurrence()->AddChildOccurrenceFromOccTree(item)->SetTransformationProperty("$Xform", matrix);
        }
        return row;
    }
    // The inner lists are dropped; the calls are made for the instances that they bring into
    // being. Two levels are enough, because the constructor nests Row twice.
    void Expand() const {
        for (const OzmOccInstPtr& instance : top->GetRootOccurrence()->GetChildOccInstList()) {
            instance->GetChildOccurrence()->GetChildOccInstList();
        }
    }

    // Must stay before `top`: members are initialised in the order of declaration, and the
    // initialiser of `top` already adds trees to the model.
    TestModel model;
    OzmOccTreePtr top;
};

void Serialize(const TestModel& model, OzuFile& file, std::uint32_t mode) {
    // Storing and loading share one file object, so each pass has to go back to the start.
    file.Seek(0, OzuFile::FROM_BEGIN);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, mode, &mapper, model.Family());
    model->Serialize(ar);
    ar.Close();
}

void OccurrenceExpand(benchmark::State& state) {
    const Assembly assembly(state);
    // Valid for one iteration per run only: a second would meet an assembly that the first has
    // already expanded.
    for (auto _ : state) assembly.Expand();
}

void OccurrenceWalk(benchmark::State& state) {
    const Assembly assembly(state);
    // Done ahead of the loop, so that the walk alone is timed.
    assembly.Expand();
    for (auto _ : state) {
        // A new walker for each iteration starts the sum at 0 again.
        Walker walker;
        walker.Visit(assembly.top->GetRootOccurrence());
        state.SetLabel(FormatSum(walker.sum));
    }
}

void OccurrenceSave(benchmark::State& state) {
    const Assembly assembly(state);
    assembly.Expand();
    OzuMemFile file;
    for (auto _ : state) Serialize(assembly.model, file, OzmArchive::STORE);
}

void OccurrenceLoad(benchmark::State& state) {
    const Assembly assembly(state);
    assembly.Expand();
    OzuMemFile file;
    Serialize(assembly.model, file, OzmArchive::STORE);
    const TestModel loaded;
    for (auto _ : state) Serialize(loaded, file, OzmArchive::LOAD);
}

/// With an assembly element for every part.
void OccurrenceDelete(benchmark::State& state) {
    const Assembly assembly(state);
    // All instances place the same part tree, so an alias made at the first part of the first
    // sub-assembly serves the references to every other part.
    const OzmElementAliasPtr alias =
        test::OccurrenceAt(assembly.top, {0, 0})->GetUsedRepresentation()->CreateAttribute()->PrepareElementAlias();
    for (const OzmOccInstPtr& outer : assembly.top->GetRootOccurrence()->GetChildOccInstList()) {
        // Asking for the inner lists expands the assembly on the way, which is why Expand is not
        // called here.
        for (const OzmOccInstPtr& inner : outer->GetChildOccurrence()->GetChildOccInstList()) {
            assembly.top->CreateElementReference(inner->GetChildOccurrence(), alias);
        }
    }
    for (auto _ : state) assembly.top->DeleteElement();
}

void BothSizes(benchmark::internal::Benchmark* pBenchmark) { ThreeFreshRuns(pBenchmark->Arg(10000)->Arg(100000)); }

BENCHMARK(OccurrenceExpand)->Apply(BothSizes);
BENCHMARK(OccurrenceWalk)->Apply(BothSizes);
BENCHMARK(OccurrenceSave)->Apply(BothSizes);
BENCHMARK(OccurrenceLoad)->Apply(BothSizes);
BENCHMARK(OccurrenceDelete)->Apply(BothSizes);

}  // namespace
}  // namespace ozn::bench
