// A document of 1,000 components with 200 attributes each: building, saving, loading, and editing with undo.
#include <bit>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Workloads.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "support/TestModel.h"

namespace ozn::bench {
namespace {

using test::TestModel;

constexpr int kParents = 1000;
constexpr int kElementsPerParent = 200;
// Also the number of steps that undo is told to keep, so that every step ModelUndo makes can be
// taken back.
constexpr int kSteps = 1000;
constexpr int kEditsPerStep = 100;
// 1000 * 200 / 100 = 2,000. The 200,000 attributes form 100 blocks of this size, and each edit of
// a step falls in its own block, so no step changes an attribute twice.
constexpr int kElementsPerEdit = kParents * kElementsPerParent / kEditsPerStep;

struct Keys {
    OzmPropertyKey name{"$Name"};
    OzmPropertyKey integer{"Integer"};
    OzmPropertyKey real{"Real"};
};

struct Element {
    std::string name;
    std::int32_t integer;
    double real;
};

// The fixed seed gives every benchmark here the same document, so their digests can be compared.
std::vector<Element> MakeElements() {
    Random random(1);
    std::vector<Element> elements;
    for (int e = 0; e < kParents * kElementsPerParent; ++e) {
        // Braces evaluate from left to right, so the integer is drawn before the real number with
        // every compiler.
        elements.push_back(
            {"element-" + std::to_string(e), static_cast<std::int32_t>(random.Below(1000000)), random.Unit()});
    }
    return elements;
}

// Needs one entry of `elements` for every attribute, since the iterator runs on across the
// components without a check for the end: attribute 5 of component 2 takes entry 2 * 200 + 5 =
// 405.
void Build(const TestModel& model, const std::vector<Element>& elements) {
    const Keys keys;
    auto element = elements.begin();
    for (int p = 0; p < kParents; ++p) {
        const OzmComponentPtr parent = model->CreateComponent(OzmComponentType{1});
        parent->SetTextProperty(keys.name, "group-" + std::to_string(p));
        for (int i = 0; i < kElementsPerParent; ++i, ++element) {
            const OzmAttributePtr attribute = parent->CreateAttribute();
            attribute->SetTextProperty(keys.name, element->name);
            attribute->SetIntegerProperty(keys.integer, element->integer);
            attribute->SetFloatingPointProperty(keys.real, element->real);
        }
    }
}

std::vector<OzmAttributePtr> AttributesOf(const TestModel& model) {
    std::vector<OzmComponentPtr> parents;
    model->CollectAllComponentInModel(&parents);
    std::vector<OzmAttributePtr> attributes;
    for (const OzmComponentPtr& parent : parents) {
        for (const OzmAttributePtr& attribute : parent->GetAttributeList()) attributes.push_back(attribute);
    }
    return attributes;
}

std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261;
    // The bytes are read as unsigned, because a negative char would be sign-extended and change
    // the upper bits too. An empty text returns the starting value.
    for (const unsigned char c : text) hash = (hash ^ c) * 16777619;
    return hash;
}

// Reduces the names, values and owners of all attributes to one number. The hashes are added,
// wrapping at 32 bits, so the order in which the model lists its items does not matter, while an
// attribute under a component of another name does change the result.
std::string Digest(const TestModel& model) {
    const Keys keys;
    std::uint32_t sum = 0;
    for (const OzmAttributePtr& attribute : AttributesOf(model)) {
        std::string parentName;
        // Zeroed, so that a property that cannot be read gives a fixed value rather than a random
        // one.
        Element element{};
        attribute->GetElementOwner()->GetTextProperty(keys.name, &parentName);
        attribute->GetTextProperty(keys.name, &element.name);
        attribute->GetIntegerProperty(keys.integer, &element.integer);
        attribute->GetFloatingPointProperty(keys.real, &element.real);
        // The slashes keep neighbouring fields apart: 1 and 23 would otherwise read the same as 12
        // and 3. The real number goes in as its bits, so even a change in the last place shows.
        sum += Fnv1a(parentName + '/' + element.name + '/' + std::to_string(element.integer) + '/' +
                     std::to_string(std::bit_cast<std::uint64_t>(element.real)));
    }
    return std::to_string(sum);
}

/// A temporary file for one document.
class DocumentFile {
public:
    // Does no harm if nothing was saved: `std::remove` then just returns an error.
    ~DocumentFile() { std::remove(m_path.c_str()); }

    void Save(const TestModel& model) const {
        OzuStdioFile file(m_path.c_str(), "wb");
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, {},
                      OzmArchive::DEFAULT_BUFFER_SIZE, /*bCompress=*/true);
        model->Serialize(ar);
        // Finishes the archive while the file and the mapper it points to still exist.
        ar.Close();
    }
    void Load(const TestModel& model) const {
        OzuStdioFile file(m_path.c_str(), "rb");
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
        model->Serialize(ar);
    }
    // Throws if the file does not exist, so it must follow a Save.
    double Size() const { return static_cast<double>(std::filesystem::file_size(m_path)); }

private:
    // The random number keeps runs at the same time from writing to one file.
    std::string m_path =
        (std::filesystem::temp_directory_path() / ("ozn-bench-" + std::to_string(std::random_device()()))).string();
};

void ModelBuild(benchmark::State& state) {
    const std::vector<Element> elements = MakeElements();
    const TestModel model;
    TrimHeap();
    // The input elements exist by now, so `bytes` counts the model without them.
    const double heap = HeapInUse();
    for (auto _ : state) Build(model, elements);
    state.counters["bytes"] = HeapInUse() - heap;
    state.SetLabel(Digest(model));
}

void ModelSave(benchmark::State& state) {
    const TestModel model, loaded;
    Build(model, MakeElements());
    const DocumentFile file;
    TrimHeap();
    for (auto _ : state) file.Save(model);
    // The label comes from a model read back from the file, so it shows what was really written.
    // It should match that of ModelBuild.
    file.Load(loaded);
    state.counters["bytes"] = file.Size();
    state.SetLabel(Digest(loaded));
}

void ModelLoad(benchmark::State& state) {
    const TestModel model, loaded;
    Build(model, MakeElements());
    const DocumentFile file;
    file.Save(model);
    TrimHeap();
    for (auto _ : state) file.Load(loaded);
    state.counters["bytes"] = file.Size();
    state.SetLabel(Digest(loaded));
}

void ModelUndo(benchmark::State& state) {
    const TestModel model;
    Build(model, MakeElements());
    const std::vector<OzmAttributePtr> attributes = AttributesOf(model);
    const Keys keys;
    OzmUndoManager& undo = model.Undo();
    // Set up after the document is built, with room for all the steps below. With fewer, the undo
    // loop could not get back to the start.
    undo.SetUndoCount(kSteps);
    undo.Enable(true);
    Random random(2);
    std::string undone;
    TrimHeap();
    const double heap = HeapInUse();

    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            for (int k = 0; k < kEditsPerStep; ++k) {
                // For k = 3 this picks one of the attributes 6,000 to 7,999.
                const OzmAttributePtr& attribute = attributes[kElementsPerEdit * k + random.Below(kElementsPerEdit)];
                attribute->SetFloatingPointProperty(keys.real, random.Unit());
            }
            // Closes the step, so that the 100 edits before it are undone and redone as one.
            undo.Check();
        }
        state.PauseTiming();
        // Read before anything is undone, when all 1,000 steps are recorded. The pauses keep this
        // reading and the digest out of the time.
        state.counters["bytes"] = HeapInUse() - heap;
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) undo.Undo();
        state.PauseTiming();
        undone = Digest(model);
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) undo.Redo();
    }
    // The first digest should equal the label of ModelBuild, as all edits were undone; the second
    // shows the document after redoing them.
    state.SetLabel(undone + '/' + Digest(model));
}

BENCHMARK(ModelBuild)->Name("model-build")->Apply(ThreeFreshRuns);
BENCHMARK(ModelSave)->Name("model-save")->Apply(ThreeFreshRuns);
BENCHMARK(ModelLoad)->Name("model-load")->Apply(ThreeFreshRuns);
BENCHMARK(ModelUndo)->Name("model-undo")->Apply(ThreeFreshRuns);

}  // namespace
}  // namespace ozn::bench
