// One long session of work: random edits of every kind, mixed with undo and redo, documents saved and loaded, models
// moved into other sessions, pointers that outlive their objects and their sessions, and sessions released in any
// order. OZN_TEST_STEPS sets the number of actions for each seed, OZN_TEST_SEEDS the number of seeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include "ozn/assembly/OzaMoveModel.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"

namespace ozn::test {
namespace {

constexpr int kUndoCount = 100;
/// How far back the test undoes; the manager keeps more.
constexpr std::size_t kTrackedSteps = 40;
/// A model that grows beyond this is put aside for a new one, so that a long run stays quick.
constexpr std::size_t kMostObjects = 600;

int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

/// Loading makes an empty scope wherever it looks for the alias of a reference.
void MakeAllScopes(const TestModel& model) {
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        if (const OzmElementOwnerPtr owner = object.DynamicCast<OzmElementOwner>()) owner->GetAttributeList();
    }
}

/// A document holds only loaded representations.
void ReloadAll(const TestModel& model) {
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        if (const OzmCompRepPtr rep = object.DynamicCast<OzmCompRep>(); rep && !rep->IsLoaded())
            rep->LoadTemporaryFile();
    }
}

class LongRun {
public:
    explicit LongRun(std::uint32_t seed) : m_random(seed), m_seed(seed) {
        Begin(std::make_unique<TestModel>(kUndoCount));
    }

    void Act() {
        const int roll = Below(100);
        m_actions += std::to_string(roll) + ' ';
        if (roll < 55) return Edit();
        if (roll < 72) return Undo();
        if (roll < 84) return Redo();
        if (roll < 90) return SaveAndLoad();
        if (roll < 93) return Move();
        if (roll < 97) return ReleaseSomething();
        if (roll < 99) return m_edits->Apply(0), Check();
        Retire();
    }

    int Edits() const { return m_editCount; }
    std::string History() const { return m_actions + " / " + m_edits->History(); }

private:
    int Below(int n) { return static_cast<int>(m_random() % n); }
    const TestModel& Model() const { return *m_model; }

    /// Continues with `model` as it stands. Undo may go back through `history`, the states before this one.
    void Begin(std::unique_ptr<TestModel> model, std::vector<std::string> history = {}) {
        m_edits.reset();
        if (m_model) m_retired.push_back(std::move(m_model));
        m_model = std::move(model);
        m_edits.emplace(*m_model, m_seed * 7919 + ++m_sessions);
        // A load with undo on is a step, and releasing the pointers that the last edits held may make one. Either
        // goes back to a state that the test does not know.
        if (Model().Undo().Check()) history.clear();
        m_states = std::move(history);
        m_states.push_back(Dump(Model()));
        m_position = m_states.size() - 1;
    }

    void Check() {
        if (!Model().Undo().Check()) return;
        m_states.resize(m_position + 1);
        m_states.push_back(Dump(Model()));
        if (m_states.size() > kTrackedSteps) m_states.erase(m_states.begin());
        m_position = m_states.size() - 1;
    }

    void Edit() {
        const int count = 1 + Below(6);
        m_edits->Apply(count);
        m_editCount += count;
        Check();
        if (ObjectsOf(Model()).size() > kMostObjects) Retire();
    }

    void Undo() {
        for (int i = Below(3); i >= 0 && m_position > 0; --i) {
            ASSERT_TRUE(Model().Undo().Undo());
            ASSERT_EQ(Dump(Model()), m_states[--m_position]) << "after an undo";
        }
    }

    void Redo() {
        for (int i = Below(3); i >= 0 && m_position + 1 < m_states.size(); --i) {
            ASSERT_TRUE(Model().Undo().Redo());
            ASSERT_EQ(Dump(Model()), m_states[++m_position]) << "after a redo";
        }
    }

    /// Makes the model ready to be stored, and compared with what a document brings back.
    void Prepare(const TestModel& model) {
        // The model's own component is made on first use, and a move or load may make it.
        model->GetAttributeOwner();
        ReloadAll(model);
        MakeAllScopes(model);
        if (&model == m_model.get()) Check();
    }

    void SaveAndLoad() {
        Prepare(Model());
        const std::string before = Dump(Model());
        const ByteVector bytes = SaveModel(Model(), /*compress=*/Below(2));
        ASSERT_EQ(Dump(Model()), before) << "after saving";
        auto loaded = std::make_unique<TestModel>(kUndoCount);
        LoadModel(*loaded, bytes);
        MakeAllScopes(*loaded);
        ASSERT_EQ(Dump(*loaded, Detail::Stored), Dump(Model(), Detail::Stored)) << "after loading";
        if (Below(2)) {
            Begin(std::move(loaded));
        } else {
            m_retired.push_back(std::move(loaded));
        }
    }

    void Move() {
        Prepare(Model());
        if (Below(2)) {
            // A new model takes the move with its undo off.
            auto target = std::make_unique<TestModel>();
            const std::string before = Dump(Model(), Detail::Stored);
            OzaMoveModelToNewModel(Model().Session(), target->Session(), nullptr);
            target->Undo().SetUndoCount(kUndoCount);
            target->Undo().Enable(true);
            MakeAllScopes(*target);
            ASSERT_EQ(Dump(*target, Detail::Stored), before) << "after a move into a new model";
            return Begin(std::move(target));
        }
        auto target = std::make_unique<TestModel>(kUndoCount);
        RandomEdits(*target, m_seed + 100000 + m_sessions).Apply(10);
        MakeAllScopes(*target);
        target->Undo().Check();
        const std::string before = Dump(*target);
        OzaMoveModelToExistingModel(Model().Session(), target->Session(), nullptr);
        target->Undo().Check();
        // The move is a step of the target, which may be undone like any other; a move of nothing makes none.
        const bool moved = Dump(*target) != before;
        Begin(std::move(target), moved ? std::vector<std::string>{before} : std::vector<std::string>{});
    }

    /// Puts the model aside, and goes on with a new one; some of its objects are kept for a while.
    void Retire() {
        const std::vector<OzmObjectPtr> objects = ObjectsOf(Model());
        for (int i = Below(4); i > 0 && !objects.empty(); --i) m_kept.push_back(objects[Below(objects.size())]);
        Begin(std::make_unique<TestModel>(kUndoCount));
    }

    void ReleaseSomething() {
        if (!m_retired.empty() && Below(3)) {
            m_retired.erase(m_retired.begin() + Below(m_retired.size()));
        } else if (!m_kept.empty()) {
            m_kept.erase(m_kept.begin() + Below(m_kept.size()));
        }
    }

    std::mt19937 m_random;
    std::uint32_t m_seed;
    std::uint32_t m_sessions = 0;
    std::unique_ptr<TestModel> m_model;
    std::optional<RandomEdits> m_edits;
    std::vector<std::string> m_states;  ///< At the check points that undo can reach from here.
    std::size_t m_position = 0;         ///< Of the model's state in m_states.
    std::vector<std::unique_ptr<TestModel>> m_retired;
    std::vector<OzmObjectPtr> m_kept;  ///< From sessions put aside, also past their release.
    int m_editCount = 0;
    std::string m_actions;
};

using LongEditing = testing::TestWithParam<std::uint32_t>;

TEST_P(LongEditing, KeepsEveryStateThroughUndoFilesMovesAndReleases) {
    const int steps = FromEnvironment("OZN_TEST_STEPS", 150);
    LongRun run(GetParam());
    for (int i = 0; i < steps; ++i) {
        const ErrorLog log;
        try {
            ASSERT_NO_FATAL_FAILURE(run.Act()) << "action " << i << " after " << run.History();
        } catch (...) {
            const std::vector<std::string> names = log.Names();
            FAIL() << "action " << i << " failed in " << (names.empty() ? "?" : names.back()) << " with \""
                   << log.Message() << "\" after " << run.History();
        }
    }
    RecordProperty("edits", run.Edits());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongEditing,
                         testing::Range(0u, static_cast<std::uint32_t>(FromEnvironment("OZN_TEST_SEEDS", 4))));

}  // namespace
}  // namespace ozn::test
