// One long session of work: random edits of every kind, mixed with undo and redo, documents saved and loaded, models
// moved into other sessions, pointers that outlive their objects and their sessions, and sessions released in any
// order. The assembly graph, which the model cannot reach, is kept as further roots of the documents, as a caller keeps
// it; what undo restores of the model, the caller restores of its roots. OZN_TEST_STEPS sets the number of actions for
// each seed, OZN_TEST_SEEDS the number of seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include "ozn/assembly/OzaMoveModel.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/Documents.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/RandomRuns.h"
#include "support/TestGraph.h"

namespace ozn::test {
namespace {

constexpr int kUndoCount = 100;
/// How far back the test undoes; the manager keeps more.
constexpr std::size_t kTrackedSteps = 40;
/// A model that grows beyond this is put aside for a new one, so that a long run stays quick.
constexpr std::size_t kMostObjects = 600;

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

/// A session with undo on, or off, that can hold the assembly graph.
std::unique_ptr<TestModel> NewModel(bool undo = true) {
    auto model = undo ? std::make_unique<TestModel>(kUndoCount) : std::make_unique<TestModel>();
    AllowGraph(*model);
    return model;
}

using Roots = std::vector<OzmObjectPtr>;

class LongRun {
public:
    explicit LongRun(std::uint32_t seed) : m_random(seed), m_seed(seed) { Begin(NewModel()); }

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
    std::string DumpNow(Detail detail = Detail::Undone) const { return Dump(Model(), detail, m_roots); }

    /// A state that undo can reach: the dump, and the roots that the caller then kept.
    struct State {
        std::string dump;
        Roots roots;
    };

    /// Continues with `model` as it stands, and `roots` beside it. Undo may go back through `history`, the states
    /// before this one. The former roots are dropped, but for a few that are kept for a while.
    void Begin(std::unique_ptr<TestModel> model, std::vector<State> history = {}, Roots roots = {}) {
        m_edits.reset();
        if (m_model) m_retired.push_back(std::move(m_model));
        for (int i = Below(3); i > 0 && !m_roots.empty(); --i) m_kept.push_back(m_roots[Below(m_roots.size())]);
        m_roots = std::move(roots);
        m_dropped.clear();
        // The former states may hold the last pointers to objects that came along into this model. Their release
        // opens a step, which must be closed below; left to a later edit, undo would take back both.
        m_states.clear();
        m_model = std::move(model);
        m_edits.emplace(*m_model, m_seed * 7919 + ++m_sessions, &m_roots);
        // A load with undo on is a step, and releasing the pointers that the last edits held may make one. Either
        // goes back to a state that the test does not know.
        if (Model().Undo().Check()) history.clear();
        m_states = std::move(history);
        m_states.push_back({DumpNow(), m_roots});
        m_position = m_states.size() - 1;
    }

    void Check() {
        if (!Model().Undo().Check()) return;
        // The states that undo can no longer reach may be all that holds some roots. Their release would open the
        // next step, which undo would then take back together with this one; so they stay for the session.
        for (std::size_t i = m_position + 1; i < m_states.size(); ++i) KeepForTheSession(m_states[i].roots);
        m_states.resize(m_position + 1);
        m_states.push_back({DumpNow(), m_roots});
        if (m_states.size() > kTrackedSteps) {
            KeepForTheSession(m_states.front().roots);
            m_states.erase(m_states.begin());
        }
        m_position = m_states.size() - 1;
    }

    void KeepForTheSession(const Roots& roots) {
        for (const OzmObjectPtr& root : roots) {
            if (std::find(m_dropped.begin(), m_dropped.end(), root) == m_dropped.end()) m_dropped.push_back(root);
        }
    }

    void Edit() {
        const int count = 1 + Below(6);
        m_edits->Apply(count);
        m_editCount += count;
        Check();
        if (ObjectsOf(Model(), m_roots).size() > kMostObjects) Retire();
    }

    void Undo() {
        for (int i = Below(3); i >= 0 && m_position > 0; --i) {
            ASSERT_TRUE(Model().Undo().Undo());
            m_roots = m_states[--m_position].roots;
            ASSERT_EQ(DumpNow(), m_states[m_position].dump) << "after an undo";
        }
    }

    void Redo() {
        for (int i = Below(3); i >= 0 && m_position + 1 < m_states.size(); --i) {
            ASSERT_TRUE(Model().Undo().Redo());
            m_roots = m_states[++m_position].roots;
            ASSERT_EQ(DumpNow(), m_states[m_position].dump) << "after a redo";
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
        const std::string before = DumpNow();
        OzuMemFile file;
        Roots tops{Model().Model()};
        tops.insert(tops.end(), m_roots.begin(), m_roots.end());
        StoreDocument(file, Model().Family(), tops, {.compress = Below(2) == 1});
        ASSERT_EQ(DumpNow(), before) << "after saving";
        auto loaded = NewModel();
        BytesFile bytes(BytesOf(file));
        Roots roots = LoadDocument(*loaded, bytes, m_roots.size());
        std::erase(roots, nullptr);
        MakeAllScopes(*loaded);
        ASSERT_EQ(Dump(*loaded, Detail::Stored, roots), DumpNow(Detail::Stored)) << "after loading";
        if (Below(2)) {
            ASSERT_NO_FATAL_FAILURE(roots = Counterparts(*loaded, roots));
            Begin(std::move(loaded), {}, std::move(roots));
        } else {
            m_retired.push_back(std::move(loaded));
        }
    }

    /// The loaded objects that stand where the roots of the model stood, a document having written some of them
    /// with an earlier top object.
    Roots Counterparts(const TestModel& loaded, const Roots& loadedRoots) {
        const Roots original = ObjectsOf(Model(), m_roots), copies = ObjectsOf(loaded, loadedRoots);
        Roots roots;
        if (original.size() != copies.size()) {
            ADD_FAILURE() << "a document brought back " << copies.size() << " objects of " << original.size();
            return roots;
        }
        for (const OzmObjectPtr& root : m_roots) {
            roots.push_back(copies[std::find(original.begin(), original.end(), root) - original.begin()]);
        }
        return roots;
    }

    /// Forgets the roots that a move leaves behind: the nodes that nothing of the model leads to, having lost their
    /// pairings and aliases, nor any node that they place or are placed by. They last for the session, as a release
    /// would open a step.
    void ForgetWhatStays() {
        Roots staying;
        for (const OzmObjectPtr& root : m_roots) {
            if (IsApart(root)) staying.push_back(root);
        }
        KeepForTheSession(staying);
        std::erase_if(m_roots, [&](const OzmObjectPtr& root) { return IsApart(root); });
    }

    static bool IsApart(const OzmObjectPtr& root) {
        std::vector<OzmElementPtr> nodes{root.DynamicCast<OzmElement>()};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const OzmElementPtr node = nodes[i];
            if (node->GetElementOwner() || node->GetElementAlias()) return false;
            std::vector<OzmElementPtr> links;
            if (const auto instance = node.DynamicCast<OzmAsmInst>()) {
                links = {instance->GetParentAssembly(), instance->GetChildAssembly(), instance->GetBody()};
            } else if (const auto assembly = node.DynamicCast<OzmAssembly>()) {
                for (const OzmAsmInstPtr& linked : assembly->GetChildAsmInstList()) links.push_back(linked);
                for (const OzmAsmInstPtr& linked : assembly->GetParentAsmInstList()) links.push_back(linked);
            } else if (const auto body = node.DynamicCast<OzmBody>()) {
                for (const OzmAsmInstPtr& linked : body->GetAsmInstList()) links.push_back(linked);
            }
            for (const OzmElementPtr& linked : links) {
                if (linked && std::find(nodes.begin(), nodes.end(), linked) == nodes.end()) nodes.push_back(linked);
            }
        }
        return true;
    }

    /// Into a new model, every root comes along.
    void ExpectMoved(const TestModel& target) const {
        for (const OzmObjectPtr& root : m_roots) {
            EXPECT_EQ(root->GetObjectFamily(), target.Family()) << root->GetOzmRuntimeClass()->GetClassName();
        }
    }

    /// Into an existing model, what is paired with the former model's own component stays with it.
    Roots Moved(const TestModel& target) const {
        Roots roots = m_roots;
        std::erase_if(roots, [&](const OzmObjectPtr& root) { return root->GetObjectFamily() != target.Family(); });
        return roots;
    }

    void Move() {
        Prepare(Model());
        ForgetWhatStays();
        if (Below(2)) {
            // A new model takes the move with its undo off.
            auto target = NewModel(/*undo=*/false);
            const std::string before = DumpNow(Detail::Stored);
            OzaMoveModelToNewModel(Model().Session(), target->Session(), nullptr);
            target->Undo().SetUndoCount(kUndoCount);
            target->Undo().Enable(true);
            MakeAllScopes(*target);
            ASSERT_EQ(Dump(*target, Detail::Stored, m_roots), before) << "after a move into a new model";
            ExpectMoved(*target);
            Roots roots = m_roots;
            return Begin(std::move(target), {}, std::move(roots));
        }
        auto target = NewModel();
        Roots targetRoots;
        RandomEdits(*target, m_seed + 100000 + m_sessions, &targetRoots).Apply(10);
        MakeAllScopes(*target);
        target->Undo().Check();
        const std::string before = Dump(*target, Detail::Undone, targetRoots);
        OzaMoveModelToExistingModel(Model().Session(), target->Session(), nullptr);
        target->Undo().Check();
        Roots roots = Moved(*target);
        roots.insert(roots.begin(), targetRoots.begin(), targetRoots.end());
        // The move is a step of the target, which may be undone like any other; a move of nothing makes none.
        const bool moved = Dump(*target, Detail::Undone, roots) != before;
        Begin(std::move(target), moved ? std::vector<State>{{before, targetRoots}} : std::vector<State>{},
              std::move(roots));
    }

    /// Puts the model aside, and goes on with a new one; some of its objects are kept for a while.
    void Retire() {
        const std::vector<OzmObjectPtr> objects = ObjectsOf(Model(), m_roots);
        for (int i = Below(4); i > 0 && !objects.empty(); --i) m_kept.push_back(objects[Below(objects.size())]);
        Begin(NewModel());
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
    Roots m_roots;                ///< Of the model, as a caller keeps them.
    std::vector<State> m_states;  ///< At the check points that undo can reach from here.
    Roots m_dropped;              ///< Roots of states that undo no longer reaches.
    std::size_t m_position = 0;   ///< Of the model's state in m_states.
    std::vector<std::unique_ptr<TestModel>> m_retired;
    std::vector<OzmObjectPtr> m_kept;  ///< From sessions put aside, also past their release.
    int m_editCount = 0;
    std::string m_actions;
};

using LongEditing = testing::TestWithParam<std::uint32_t>;

TEST_P(LongEditing, KeepsEveryStateThroughUndoFilesMovesAndReleases) {
    const int steps = FromEnvironment("OZN_TEST_STEPS", 150);
    LongRun run(GetParam());
    ASSERT_NO_FATAL_FAILURE(RunActions(run, steps));
    RecordProperty("edits", run.Edits());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongEditing,
                         testing::Range(0u, static_cast<std::uint32_t>(FromEnvironment("OZN_TEST_SEEDS", 4))));

}  // namespace
}  // namespace ozn::test
