/*
 * Checks the undo manager by comparing the model after each undo or redo with a picture taken when
 * the step was closed. Edits gather in an open step, Check closes it, and Undo and Redo play whole
 * steps while listeners hear events. Small linked nodes serve to inject failures and to count live
 * objects; tests on components and occurrence trees cover lists that are built on first read.
 * Steps are kept in memory or in numbered files, and several tests damage those files. After a
 * failure the tests require an unchanged or fully reverted model and a history that still works
 * for the next step.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/LinkedNodes.h"
#include "support/ModelDump.h"
#include "support/TestAssembly.h"
#include "support/TestFiles.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

/// Notes the types of the undo events as digits.
class UndoListener final : public OzuEventListener<OzmUndoEvent> {
public:
    explicit UndoListener(OzmUndoManager& undo) { undo.AddListener(this); }
    // Empties the notes as it returns them, so each comparison covers only the events since the
    // previous call.
    std::string Take() { return std::exchange(m_types, {}); }

    std::function<void(OzmUndoEvent&)> onEvent;

private:
    void OnNotify(OzmUndoEvent& event) override {
        m_types += std::to_string(event.m_eType);
        // The digit is noted before the handler runs, so an event whose handler throws is still on
        // record.
        if (onEvent) onEvent(event);
    }

    std::string m_types;
};

/// A root with the children 2 and 3, from before the history begins.
class Undo : public testing::Test {
protected:
    Undo() {
        root->children.Insert(nullptr, &first->parent);
        root->children.Insert(nullptr, &second->parent);
        undo.SetUndoCount(100);
        // Recording starts only after the two children are linked, which keeps the links out of
        // the history.
        undo.Enable(true);
    }
    // The hook is static and often captures a test's locals by reference. It is cleared here,
    // before the members are destroyed, so that neither the dying nodes nor the next test can call
    // it.
    ~Undo() override { LinkedNode::onSerialize = nullptr; }

    /// One step that sets the root's value; returns its id.
    std::uint64_t Step(int value) {
        root->SetValue(value);
        std::uint64_t id = 0;
        EXPECT_TRUE(undo.Check(&id));
        return id;
    }

    /// The root's value after each of as many calls as succeed.
    std::vector<int> Values(bool (OzmUndoManager::*play)()) {
        // Stops at the first call that returns false, so the length of the result is the number of
        // steps played and a superfluous or missing step shows up as a wrong length.
        std::vector<int> values;
        while ((undo.*play)()) values.push_back(root->value);
        return values;
    }
    std::vector<int> UndoAll() { return Values(&OzmUndoManager::Undo); }
    std::vector<int> RedoAll() { return Values(&OzmUndoManager::Redo); }

    // Proves that the history was empty: two edits are closed as one step, and undoing everything
    // must yield exactly one value, the root's earlier one. A leftover step would add a second
    // value, and a leftover edit in the open step would make the graphs differ.
    void ExpectOnlyTheNextStepIsUndone() {
        const NodeGraph before = NodeGraph::HeldBy({root});
        first->SetValue(77);
        Step(78);
        EXPECT_THAT(UndoAll(), ElementsAre(before.values.at(1)));
        EXPECT_EQ(NodeGraph::HeldBy({root}), before);
    }

    /// Makes the n-th SerializeContents of that direction fail.
    static void FailAt(int n, bool storing) {
        // The lambda owns its copy of n and lowers it only for calls in the chosen direction. With
        // n = 2 the second such call throws; after that n is negative, so the hook stays installed
        // but does not throw again.
        LinkedNode::onSerialize = [=](LinkedNode&, OzmArchive& ar) mutable {
            if (ar.IsStoring() == storing && --n == 0) throw OzuFileException(OzuFileException::diskFull);
        };
    }

    ScratchFolder folder;
    TestModel model;
    OzmUndoManager& undo = model.Undo();
    // The ids 1, 2 and 3 are what hooks and plug-ins use to tell the nodes apart. Declared after
    // the model, the pointers are released before it is destroyed.
    LinkedNodePtr root = MakeNode(model, 1), first = MakeNode(model, 2), second = MakeNode(model, 3);
};

/// Edits, undoes and redoes at random while pointers are held and dropped, and compares what the model holds with what
/// it held at each check point.
void WanderThroughRandomHistory(unsigned seed, const std::string& folder) {
    TestModel model;
    const OzmSmartPtr<NodeShelf> shelf = model.Create<NodeShelf>();
    const LinkedNodePtr clock = MakeNode(model, 0);
    OzmUndoManager& undo = model.Undo();
    // Even seeds keep 4 steps, so the limit cuts the history all the time; odd seeds keep 100,
    // more than the 60 rounds can fill.
    const std::size_t undoCount = seed % 2 == 0 ? 4 : 100;
    undo.SetUndoCount(static_cast<int>(undoCount));
    undo.SetStorageFolderPath(folder.c_str());
    undo.Enable(true);

    // Takes the ids on the shelf in their order together with the graph reachable from them. Nodes
    // that only the random edits hold are left out, and so is the clock.
    const auto state = [&] {
        std::vector<int> shelved;
        for (const LinkedNodePtr& node : shelf->nodes) shelved.push_back(node->id);
        return std::pair(shelved, NodeGraph::HeldBy(shelf->nodes.Snapshot()));
    };
    // The last element of past is the current state and the ones before it are what undo leads
    // back to. The last element of future is what the next redo must produce.
    std::vector past{state()};
    decltype(past) future;
    RandomNodeEdits edits(model, seed);

    for (int round = 1; round <= 60; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
        clock->SetValue(round);  // A step that began with a dropped pointer would not be one of its own.
        for (std::size_t n = edits.Below(16); n != 0; --n) {
            // Apply takes a graph, but nothing here reads it afterwards; the comparison goes
            // through state().
            NodeGraph unused = NodeGraph::HeldBy(edits.held);
            edits.Apply(unused, shelf->nodes.Snapshot());
        }
        if (!edits.held.empty() && edits.Below(2) == 0)
            shelf->nodes.Insert(shelf->nodes.GetLastRUH(), &edits.held.back()->shelf);
        if (shelf->nodes.GetCount() > 2 && edits.Below(3) == 0) shelf->nodes.GetFirstRUH()->Detach(true);
        ASSERT_TRUE(undo.Check());
        past.push_back(state());
        // With a limit of 4, past holds at most 5 states: the current one and four to go back to.
        // The sixth pushes out the oldest, as the manager drops its oldest step.
        if (past.size() > undoCount + 1) past.erase(past.begin());
        future.clear();

        // Now and then the whole way back and forth.
        const bool far = round % 30 == 0;
        // Rounds 30 and 60 go back as far as the history allows. In other rounds the product gives
        // 0, 1, 2 or 4 steps, most often 0, so that a history can build up.
        for (std::size_t n = far ? undoCount : edits.Below(3) * edits.Below(3); n != 0 && past.size() > 1; --n) {
            ASSERT_TRUE(undo.Undo());
            future.push_back(past.back());
            past.pop_back();
            ASSERT_EQ(state(), past.back());
        }
        for (std::size_t n = far ? undoCount : edits.Below(4); n != 0 && !future.empty(); --n) {
            ASSERT_TRUE(undo.Redo());
            past.push_back(future.back());
            future.pop_back();
            ASSERT_EQ(state(), past.back());
        }
        ASSERT_EQ(undo.IsEnableUndo(), past.size() > 1);
        ASSERT_EQ(undo.IsEnableRedo(), !future.empty());
    }
}

TEST(UndoHistory, RestoresEveryCheckPointInMemoryAndInFiles) {
    const ScratchFolder folder;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Seeds 3 and 6 use step files, the first with the long history and the second with the
        // short one. The wrapper is needed because a failed ASSERT leaves only the helper, and the
        // loop would go on.
        ASSERT_NO_FATAL_FAILURE(WanderThroughRandomHistory(seed, seed % 3 == 0 ? folder.Path() : ""));
        // The helper's model is gone by now, so a node still alive was kept by a step that was not
        // released.
        ASSERT_TRUE(LinkedNode::instances.empty());
        ASSERT_TRUE(folder.IsEmpty());
    }
}

TEST(UndoHistory, RefusesAStepFileThatLostItsEndBeforeTouchingTheModel) {
    const ScratchFolder folder;
    TestModel model(/*undoCount=*/20);
    model.Undo().SetStorageFolderPath(folder.Path().c_str());
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    model.Undo().Check();
    // The model's own record comes last, where the cut is.
    part->SetIntegerProperty("N", 1);
    model->CreateComponent(kPartType);
    model.Undo().Check();
    const std::string before = Dump(model);

    // The newest step has the highest number.
    std::filesystem::path step;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        // File names are compared as numbers, since as text "10" would sort before "9".
        if (step.empty() || std::stoul(entry.path().filename().string()) > std::stoul(step.filename().string()))
            step = entry.path();
    }
    std::filesystem::resize_file(step, std::filesystem::file_size(step) - 1);
    EXPECT_THROW(model.Undo().Undo(), OzmArchiveException);
    EXPECT_EQ(Dump(model), before);
    // The model still exists here, so the empty folder means that the refused undo discarded the
    // older step as well as the damaged one.
    EXPECT_TRUE(folder.IsEmpty());
}

// A record names objects by the addresses of their headers. Where a damaged step file names one that the step does
// not keep (here a live object of another session), the address is not followed: each place that names the part or
// the model is tried in turn, and the undo either refuses the step or ends with a model that saves and loads, with
// the other session untouched.
TEST(UndoHistory, NeverFollowsAnAddressThatTheStepDoesNotKeep) {
    const auto bytesOf = [](std::uint64_t value) {
        // Writes the lowest byte first, whatever the machine. The search below finds a name only
        // if the step file holds it in this form.
        std::string out(8, '\0');
        for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(value >> (8 * i));
        return out;
    };
    const TestModel other;
    const std::string stranger = bytesOf(other->CreateComponent(kPartType).GetID()), otherBefore = Dump(other);
    for (const bool namesThePart : {true, false}) {
        // Each pass builds the same session anew and damages one occurrence further on: pass 0
        // replaces the first, pass 1 the second, until the search runs out. A fresh session is
        // needed because the damaged step has been consumed.
        for (std::size_t damaged = 0;; ++damaged) {
            const ScratchFolder folder;
            TestModel model(/*undoCount=*/20);
            model.Undo().SetStorageFolderPath(folder.Path().c_str());
            const OzmComponentPtr part = model->CreateComponent(kPartType);
            model.Undo().Check();
            part->SetIntegerProperty("N", 1);
            model->CreateComponent(kPartType);
            model.Undo().Check();
            const std::string before = Dump(model);
            // The name is taken anew in each pass, as the objects are created again and may get
            // other addresses.
            const std::string name = bytesOf(namesThePart ? part.GetID() : model.Model().GetID());

            std::filesystem::path step;
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                if (step.empty() || std::stoul(entry.path().filename().string()) > std::stoul(step.filename().string()))
                    step = entry.path();
            }
            std::string bytes;
            {
                std::ifstream in(step, std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), {});
            }
            std::size_t at = bytes.find(name);
            for (std::size_t i = 0; i < damaged && at != std::string::npos; ++i) at = bytes.find(name, at + 1);
            // Finding none on pass 0 means that the form is different and the test is skipped; on
            // a later pass it means that each occurrence has had its turn.
            if (at == std::string::npos) {
                // A build whose step files name objects in another form has nothing here to damage.
                if (damaged == 0) GTEST_SKIP() << "the step does not name the object by its plain address";
                break;
            }
            bytes.replace(at, 8, stranger);
            // The temporary stream is destroyed at the end of the statement, so the file is
            // complete before Undo reads it.
            std::ofstream(step, std::ios::binary | std::ios::trunc) << bytes;

            bool undone = false;
            try {
                undone = model.Undo().Undo();
            } catch (const OzuException&) {
            }
            // A refusal may be an exception or a false return, and both leave undone false. Then
            // the model must be unchanged; a step that did play may end elsewhere, but the result
            // has to survive saving and loading.
            if (!undone) EXPECT_EQ(Dump(model), before) << "occurrence " << damaged;
            TestModel loaded;
            LoadModel(loaded, SaveModel(model));
            EXPECT_EQ(Dump(loaded), Dump(model)) << "occurrence " << damaged;
            EXPECT_EQ(Dump(other), otherBefore) << "occurrence " << damaged;
        }
    }
}

// Any byte of a step file that changes after the step was written, a value as much as an address, refuses the step
// before anything changes: undo never restores what it did not record.
TEST(UndoHistory, RefusesAStepWhoseFileChangedAnywhere) {
    const ScratchFolder folder;
    // Starts at 1 only to let the loop begin; the first pass replaces it with the real size of the
    // step file. Every seventh byte is tried, each in a session of its own.
    std::size_t length = 1;
    for (std::size_t at = 0; at < length; at += 7) {
        TestModel model(/*undoCount=*/20);
        model.Undo().SetStorageFolderPath(folder.Path().c_str());
        const OzmComponentPtr part = model->CreateComponent(kPartType);
        part->SetIntegerProperty("N", 1);
        model.Undo().Check();
        part->SetIntegerProperty("N", 2);
        model.Undo().Check();
        const std::string before = Dump(model);

        std::vector<std::filesystem::path> steps;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) steps.push_back(entry.path());
        ASSERT_FALSE(steps.empty());
        const auto& step =
            *std::ranges::max_element(steps, {}, [](const auto& path) { return std::stoul(path.filename().string()); });
        std::string bytes;
        {
            std::ifstream in(step, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        length = bytes.size();
        // The file is written again in each pass and could come out shorter, so the index is
        // checked before use.
        ASSERT_LT(at, length);
        // Flipping the lowest bit guarantees a different byte, which writing a fixed value would
        // not.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        std::ofstream(step, std::ios::binary | std::ios::trunc) << bytes;

        EXPECT_THROW(model.Undo().Undo(), OzmArchiveException) << "byte " << at;
        EXPECT_EQ(Dump(model), before) << "byte " << at;
        TestModel loaded;
        LoadModel(loaded, SaveModel(model));
        EXPECT_EQ(Dump(loaded), before) << "byte " << at;
    }
}

TEST_F(Undo, BringsADeletedSubtreeBackAndHandsOverWhatIsNotArchived) {
    first->children.Insert(nullptr, &MakeNode(model, 5)->parent);
    undo.Check();
    const NodeGraph before = NodeGraph::HeldBy({root});
    const std::uint64_t identity = first.GetID();
    // The scratch field is set directly and is not part of the record. Undo must carry it over
    // from the live object, or it would be lost when the root is restored.
    root->scratch = 9;

    first->parent.Detach(true);
    // This was the last pointer to the detached node, so it dies together with its child 5. Of the
    // four nodes the root and the second child remain.
    first = nullptr;
    EXPECT_EQ(LinkedNode::instances.size(), 2u);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(NodeGraph::HeldBy({root}), before);
    EXPECT_EQ(root->children.front().GetID(), identity);
    EXPECT_EQ(root->scratch, 9);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(LinkedNode::instances.size(), 2u);
}

TEST_F(Undo, KeepsWhatAnOlderStepNeedsWhenItsRestoredOwnerIsLetGo) {
    first->children.Insert(nullptr, &MakeNode(model, 5)->parent);
    undo.Check();
    const NodeGraph before = NodeGraph::HeldBy({root});
    // The clipboard becomes the owner of the subtree within a step, and then its own last pointer
    // is dropped. Undo therefore restores an owner that only the manager holds, and must not lose
    // the subtree with it while the older step still needs it.
    LinkedNodePtr clipboard = MakeNode(model, 0);
    clipboard->children.Insert(nullptr, &first->parent);
    first = nullptr;
    undo.Check();
    clipboard = nullptr;
    undo.Check();
    // The null operation opens a step of its own. The first undo takes back that one, the second
    // the move together with the end of the clipboard.
    undo.AddNullOperation();

    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(NodeGraph::HeldBy({root}), before);
}

TEST_F(Undo, RecordsOnlyWhileEnabledCountedAndMemorizing) {
    const std::pair<std::function<void()>, std::function<void()>> switches[] = {
        {[&] { undo.Enable(false); }, [&] { undo.Enable(true); }},
        {[&] { undo.SetUndoCount(-1); }, [&] { undo.SetUndoCount(8); }},
        {[&] { undo.SetMemorize(false); }, [&] { undo.SetMemorize(true); }},
    };
    for (const auto& [off, on] : switches) {
        // The node is made while recording is on and dropped while it is off, so its end goes
        // unrecorded. Creating a node that is not linked does not count as a change.
        LinkedNodePtr created = MakeNode(model, 9);
        EXPECT_FALSE(undo.IsChangeOccured());
        off();
        created = nullptr;
        root->SetValue(root->value + 1);
        undo.AddNullOperation();
        EXPECT_FALSE(undo.Check());
        on();
        // Switching recording back on must not bring back anything from before or during the
        // pause.
        EXPECT_FALSE(undo.IsEnableUndo());
        ExpectOnlyTheNextStepIsUndone();
    }
    EXPECT_EQ(FailureOf([&] { model->SetModelForOznInternalUse(model.Create<OzmModel>()); }),
              "!GetUndoManager()->IsEnable()");
    EXPECT_FALSE(TestModel().Undo().IsEnable());
    EXPECT_EQ(TestModel().Undo().GetUndoCount(), 8);
}

TEST_F(Undo, MaskCountAndClearingShapeTheHistory) {
    undo.Mask(true);
    // While masked, Check refuses to close the step but CheckForce does close it. The values 1 and
    // 2 therefore end up in one step that leads from 2 straight back to 0.
    root->SetValue(1);
    EXPECT_FALSE(undo.Check());
    root->SetValue(2);
    EXPECT_TRUE(undo.CheckForce());
    undo.Mask(false);
    for (int value : {3, 4, 5}) Step(value);
    undo.SetMemorize(false);
    EXPECT_THAT(UndoAll(), ElementsAre(4, 3, 2, 0));
    // Memorizing was switched off before the undo; playing steps works regardless and leaves it
    // switched on.
    EXPECT_TRUE(undo.IsSetMemorize());

    undo.SetUndoCount(3);
    // All four steps are waiting for redo when the limit drops to 3. The one farthest away, which
    // set 5, is discarded, so redo ends at 4.
    EXPECT_THAT(RedoAll(), ElementsAre(2, 3, 4));
    Step(6);
    // Step 6 is the fourth to undo, so the oldest, from 0 to 2, is dropped and undo stops at 2.
    EXPECT_THAT(UndoAll(), ElementsAre(4, 3, 2));

    undo.Redo();
    undo.ClearUndo();
    EXPECT_FALSE(undo.IsEnableUndo());
    EXPECT_TRUE(undo.IsEnableRedo());
    root->SetValue(7);
    // The edit to 7 ends the redo that ClearUndo had kept. The undo that follows plays this still
    // open step without a Check.
    EXPECT_FALSE(undo.Redo());
    EXPECT_THAT(UndoAll(), ElementsAre(3));
    undo.ClearRedo();
    EXPECT_FALSE(undo.IsEnableRedo());
}

TEST_F(Undo, MergedStepsMoveTogetherAndCountOnce) {
    undo.SetUndoCount(3);
    const std::uint64_t dropped = Step(1);
    Step(2);
    const std::uint64_t merged = Step(3);
    // The same id is refused here and accepted after the next edit: there must be something in the
    // open step to merge.
    EXPECT_FALSE(undo.RemoveCheckPoint(merged));
    root->SetValue(4);
    EXPECT_TRUE(undo.RemoveCheckPoint(merged));
    undo.Check();
    Step(5);
    EXPECT_FALSE(undo.RemoveCheckPoint(dropped));

    for (int pass = 0; pass < 2; ++pass) {
        // The steps lead from 5 to 4, from 4 to 2 as the merged one, and from 2 to 1. Had the
        // merged step counted twice, the limit of 3 would also have removed the step from 1 to 2.
        // The second pass shows that playing a merged step does not split it.
        EXPECT_THAT(UndoAll(), ElementsAre(4, 2, 1));
        EXPECT_THAT(RedoAll(), ElementsAre(2, 4, 5));
    }
}

// The limit keeps or drops a merged step whole, also when it is the oldest: set before the merge or lowered after it.
TEST_F(Undo, TheLimitNeverCutsAMergedStep) {
    for (const bool lowerLater : {false, true}) {
        SCOPED_TRACE(lowerLater);
        undo.Clear();
        undo.SetUndoCount(lowerLater ? 100 : 1);
        Step(1);
        const std::uint64_t merged = Step(2);
        root->SetValue(3);
        ASSERT_TRUE(undo.RemoveCheckPoint(merged));
        undo.Check();
        if (lowerLater) undo.SetUndoCount(1);
        // Undo goes from 3 to 1 without stopping at 2, as the merged step covers both edits. The
        // step that set 1 falls to the limit, in one pass right away and in the other when the
        // limit is lowered.
        EXPECT_THAT(UndoAll(), ElementsAre(1));
        EXPECT_THAT(RedoAll(), ElementsAre(3));
    }
}

TEST_F(Undo, AStepMergedIntoAnEmptyOneDragsNoOtherAlong) {
    const std::uint64_t merged = Step(1);
    undo.AddNullOperation();
    undo.RemoveCheckPoint(merged);
    undo.Check();
    Step(2);
    // A marker left as a step of its own would give 1, 1, 0, and a merge that also tied in the
    // following step would give just 0.
    EXPECT_THAT(UndoAll(), ElementsAre(1, 0));
    EXPECT_THAT(RedoAll(), ElementsAre(1, 2));
}

TEST_F(Undo, ADroppedPointerIsUndoneWithTheStepBeforeAndReleasesOpenNoStep) {
    undo.SetUndoCount(2);
    LinkedNodePtr loose = MakeNode(model, 9);
    root->members.Insert(nullptr, &loose->group);
    undo.Check();
    Step(1);
    Step(2);
    loose = nullptr;
    undo.Check();

    UndoListener listener(undo);
    ASSERT_TRUE(undo.Undo());
    // One undo plays two recorded groups, each opened by a 4, between a single "01" at the start
    // and one 2 at the end: first the end of the dropped node, then the step that set 2.
    EXPECT_EQ(listener.Take(),
              "01"
              "4666666533"
              "466653"
              "2");
    EXPECT_EQ(root->value, 1);
    EXPECT_EQ(root->members.GetCount(), 1u);

    // Only the manager holds the restored node, and only as long as a step names it.
    undo.ClearRedo();
    Step(3);
    // With redo cleared and the steps to undo now gone too, no step names the node any longer. Its
    // release empties the root's list and must not count as a new change.
    undo.ClearUndo();
    EXPECT_EQ(root->members.GetCount(), 0u);
    EXPECT_FALSE(undo.IsChangeOccured());
}

TEST_F(Undo, RaisesItsEventsInOrderAndHeedsAVeto) {
    UndoListener listener(undo);
    undo.AddNullOperation();
    EXPECT_TRUE(undo.Undo());
    // A null step runs no operations and restores no objects, so no 6 and no 3 appear between the
    // 4 and the 5.
    EXPECT_EQ(listener.Take(), "01452");

    first->SetValue(1);
    // The node is changed twice within the step, yet it is restored only once, as the list of
    // restored objects below shows.
    first->SetValue(2);
    Step(3);
    bool allow = false;
    std::vector<OzmObject*> restored;
    listener.onEvent = [&](OzmUndoEvent& event) {
        // The question whether the step may be played comes before the manager counts as undoing,
        // so a listener that answers no leaves nothing to wind back.
        EXPECT_EQ(undo.IsUndoing(), event.m_eType != OzmUndoEvent::EVENT_CAN_UNDO);
        EXPECT_EQ(event.m_nOperationTotal, event.m_eType == OzmUndoEvent::EVENT_PRE_EXEC_OPERATION ? 6 : 0);
        if (event.m_pbAnswer) *event.m_pbAnswer = allow;
        if (event.m_pObject) restored.push_back(event.m_pObject);
    };
    for (const auto play : {&OzmUndoManager::Undo, &OzmUndoManager::Redo}) {
        allow = false;
        EXPECT_FALSE((undo.*play)());
        EXPECT_EQ(listener.Take(), "0");
        allow = true;
        EXPECT_TRUE((undo.*play)());
        // The six 6s agree with the operation total of 6 checked in the handler, and the two 3s
        // with the two objects collected. A vetoed call raises only the 0 and keeps the step, so
        // the next call can play it.
        EXPECT_EQ(listener.Take(), "0146666665332");
        EXPECT_THAT(std::exchange(restored, {}), ElementsAre(first.Get(), root.Get()));
    }
}

TEST_F(Undo, AThrowingListenerNeverLeavesAStepHalfLoaded) {
    for (int failAt = 1; failAt <= 16; ++failAt) {
        undo.Clear();
        const NodeGraph before = NodeGraph::HeldBy({root});
        (second->parent.GetPair() == root ? first : root)->children.Insert(nullptr, &second->parent);
        const NodeGraph after = NodeGraph::HeldBy({root});
        {
            UndoListener listener(undo);
            listener.onEvent = [n = failAt](OzmUndoEvent&) mutable {
                if (--n == 0) throw std::runtime_error("listener");
            };
            // An exception is expected for every failAt up to 16, so the undo must raise at least
            // that many events.
            EXPECT_ANY_THROW(undo.Undo());
        }
        EXPECT_FALSE(undo.IsUndoing());
        // A throw at one of the first six events leaves the step unplayed, a later one comes when
        // the step already counts as played. In both cases the graph is one of the two whole
        // states, and three live nodes mean that no half-made object stays behind.
        EXPECT_EQ(NodeGraph::HeldBy({root}), failAt <= 6 ? after : before) << failAt;
        EXPECT_EQ(LinkedNode::instances.size(), 3u);
        // After a throw at the first two events the step is still in the history and has to be
        // cleared by hand. From the third on, the check below passes only if the manager has
        // dropped it itself.
        if (failAt <= 2) undo.Clear();
        ExpectOnlyTheNextStepIsUndone();
    }
}

TEST_F(Undo, AStepThatCannotBeReadOrReversedLeavesTheModelAsItWas) {
    const OzmSmartPtr<NodeShelf> shelf = model.Create<NodeShelf>();
    for (const bool storing : {true, false}) {
        // Puts a closed step beneath the one that will fail. The final check demands that it
        // vanishes too, since a failed undo gives up the whole history.
        undo.AddNullOperation();
        undo.Check();
        shelf->nodes.Insert(nullptr, &MakeNode(model, 10 + storing)->shelf);
        first->SetValue(1);
        second->SetValue(2);
        const NodeGraph before = NodeGraph::HeldBy({root});
        const std::uint64_t shelved = shelf->nodes.GetCount();

        // Storing fails while the way back is being recorded, loading while the step is being
        // read. Choosing the second call means that one object has already passed when the error
        // comes.
        FailAt(2, storing);
        EXPECT_THROW(undo.Undo(), OzuFileException);
        EXPECT_EQ(NodeGraph::HeldBy({root}), before);
        EXPECT_EQ(shelf->nodes.GetCount(), shelved);
        // The three nodes of the fixture plus those on the shelf, one in the first pass and two in
        // the second; objects created while reading must be gone.
        EXPECT_EQ(LinkedNode::instances.size(), 3 + shelved);
        ExpectOnlyTheNextStepIsUndone();
    }
}

TEST_F(Undo, AFailedRecordStopsAnEditButNotADeletion) {
    UndoListener listener(undo);
    Step(1);
    FailAt(1, true);
    EXPECT_THROW(root->SetValue(2), OzuFileException);
    EXPECT_EQ(listener.Take(), "");
    Step(3);
    // The failed record costs only the edit to 2. The history keeps the steps from 0 to 1 and from
    // 1 to 3.
    EXPECT_THAT(UndoAll(), ElementsAre(1, 0));

    // The record of the dying node itself, and that of a neighbour from within its destructor. Nothing can be thrown
    // there, so the listeners hear of the lost history.
    for (const int failAt : {1, 2}) {
        LinkedNodePtr loose = MakeNode(model, 9);
        root->members.Insert(nullptr, &loose->group);
        undo.Check();
        // Opens a step before the failure is armed, so that the record which fails belongs to a
        // deletion and not to this edit.
        first->SetValue(4);
        FailAt(failAt, true);
        listener.Take();
        loose = nullptr;
        EXPECT_EQ(root->members.GetCount(), 0u);
        EXPECT_FALSE(undo.IsEnableUndo());
        EXPECT_FALSE(undo.Check());
        EXPECT_EQ(listener.Take(), "7");
        ExpectOnlyTheNextStepIsUndone();
    }
}

// A history that a deletion cost is told of at the latest when the caller next turns to the history, even though
// there is nothing left to play.
TEST_F(Undo, TheListenersHearOfAHistoryLostInADeletionWhenTheyNextPlayIt) {
    UndoListener listener(undo);
    for (bool (OzmUndoManager::*play)() : {&OzmUndoManager::Undo, &OzmUndoManager::Redo}) {
        Step(1);
        LinkedNodePtr loose = MakeNode(model, 9);
        root->members.Insert(nullptr, &loose->group);
        undo.Check();
        first->SetValue(4);
        FailAt(1, true);
        listener.Take();
        loose = nullptr;
        // The hook is removed before the history is used again, so the false return and the 7 stem
        // from the deletion alone.
        LinkedNode::onSerialize = nullptr;
        EXPECT_FALSE((undo.*play)());
        EXPECT_EQ(listener.Take(), "7");
        EXPECT_FALSE(undo.IsEnableUndo());
        EXPECT_FALSE(undo.IsEnableRedo());
        EXPECT_FALSE(undo.Check());
        // The loss is reported once; a further call to the history must stay silent.
        EXPECT_EQ(listener.Take(), "");
    }
}

// Undoing the step lets go of the new child, whose record for the way back is made from within a destructor. When that
// record fails, the step still goes back whole and the history goes: nothing is left that claims to redo it.
TEST_F(Undo, AStepWhoseWayBackCannotBeRecordedLeavesNoRedo) {
    UndoListener listener(undo);
    int lost = 0;
    // Which storing call happens inside the destructor is not fixed here, so the first three are
    // tried in turn. Only passes in which a 7 was heard are checked further, and the count at the
    // end makes sure that there was at least one.
    for (int failAt = 1; failAt <= 3; ++failAt) {
        Step(1);
        const NodeGraph before = NodeGraph::HeldBy({root});
        // The new node is held only by the root's list, so undoing the insertion destroys it.
        root->children.Insert(nullptr, &MakeNode(model, 9)->parent);
        root->SetValue(2);
        ASSERT_TRUE(undo.Check());
        listener.Take();

        FailAt(failAt, true);
        bool done = false;
        try {
            done = undo.Undo();
        } catch (const OzuException&) {
        }
        LinkedNode::onSerialize = nullptr;
        const bool historyLost = listener.Take().find('7') != std::string::npos;
        if (!historyLost) {
            undo.Clear();
            continue;
        }
        ++lost;
        EXPECT_TRUE(done) << failAt;
        EXPECT_EQ(NodeGraph::HeldBy({root}), before) << failAt;
        EXPECT_FALSE(undo.IsEnableRedo()) << failAt;
        EXPECT_FALSE(undo.Redo()) << failAt;
        EXPECT_EQ(NodeGraph::HeldBy({root}), before) << failAt;
        ExpectOnlyTheNextStepIsUndone();
        undo.Clear();
    }
    EXPECT_GT(lost, 0);
}

TEST_F(Undo, SkipsReferencesToObjectsThatDiedUnrecorded) {
    LinkedNodePtr loose = MakeNode(model, 9);
    root->members.Insert(nullptr, &loose->group);
    loose->members.Insert(nullptr, &root->group);
    root->right.Set(&loose->left);
    // Clears the steps that made the links. The only record left is that of the root from Step(1),
    // which still names the other node through three different links.
    undo.Clear();
    Step(1);
    undo.SetMemorize(false);
    loose = nullptr;

    EXPECT_THAT(UndoAll(), ElementsAre(0));
    // The record is played after the other node has died without one, so all three links of the
    // root must come back empty.
    EXPECT_FALSE(root->members.IsPairSet() || root->group.IsPairSet() || root->right.IsPairSet());
}

TEST_F(Undo, ARecordMayCauseAnotherAndKeepSomethingAlive) {
    auto payload = std::make_shared<int>();
    const std::weak_ptr<int> watch = payload;
    LinkedNode::onSerialize = [&](LinkedNode& node, OzmArchive& ar) {
        std::string padding(10000, 'x');  // more than any buffer on the way
        // Written and read alike, since a record that is read in another shape than it was stored
        // would shift whatever follows.
        ar.IsStoring() ? ar << padding : ar >> padding;
        if (node.id != 1 || !payload) return;
        // The payload is emptied before the nested edit, which limits this branch to a single run.
        // The archive then holds the last reference until the step is dropped.
        ar.KeepAlive(std::exchange(payload, nullptr));
        // Changes a second node while the root is being recorded, so one record starts another.
        // Undo must bring back both, hence the 0 expected for the first child.
        first->SetValue(5);
    };
    Step(1);
    EXPECT_FALSE(watch.expired());
    EXPECT_THAT(UndoAll(), ElementsAre(0));
    EXPECT_EQ(first->value, 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(Undo, ForgetsAnObjectThatLeavesForAnotherSession) {
    const TestModel other({LinkedNode::_GetOzmClass()});
    LinkedNodePtr leaving = MakeNode(model, 9);
    // Moving to another family takes the object out of this session's history. Its later release
    // must not be recorded here.
    leaving->SetObjectFamily(other.Family());
    EXPECT_FALSE(leaving->IsDirty());
    leaving = nullptr;
    ExpectOnlyTheNextStepIsUndone();
}

TEST_F(Undo, APlugInMayRecordInAFormOfItsOwn) {
    struct Plugin : OzmObjectPlugin {
        bool OnSerializeObjectForUndo(OzmArchive& ar, OzmObject* object, std::int32_t* operation) override {
            // Returning false leaves the record to the normal way, as for the root. The cast is
            // valid because the plug-in is registered for this class only.
            if (static_cast<LinkedNode*>(object)->id != 2) return false;
            ar << std::string("private");
            *operation = 42;
            return true;
        }
    };
    model.Family()->AddObjectPlugin(LinkedNode::_GetOzmClass(), new Plugin);
    first->SetValue(1);
    Step(2);
    EXPECT_THAT(UndoAll(), ElementsAre(0));
    // The private record is stored, but this plug-in has no code to play it, so the node keeps 1
    // while the root goes back to 0.
    EXPECT_EQ(first->value, 1);
}

TEST_F(Undo, StepFilesLeaveOtherFilesAloneAndFallBackToMemory) {
    const auto fileCount = [&] { return std::distance(std::filesystem::directory_iterator(folder.Path()), {}); };
    undo.SetStorageFolderPath(folder.Path().c_str());
    Step(1);
    // The folder holds just the file of the first step here, so the first entry is certain to be
    // that one.
    const int number = std::stoi(std::filesystem::directory_iterator(folder.Path())->path().filename().string());
    folder.Write(std::to_string(number + 1), "foreign");
    Step(2);
    // The next number is taken by the foreign file, so the manager jumps ahead: with step 1 in "5"
    // and the foreign file in "6", step 2 goes to "1007".
    EXPECT_TRUE(std::filesystem::exists(folder.Path(std::to_string(number + 1002))));

    UndoListener listener(undo);
    undo.SetStorageFolderPath(folder.Path().c_str(), [](const char*) { return false; });
    Step(3);
    undo.SetStorageFolderPath(folder.Path("missing").c_str());
    Step(4);
    EXPECT_EQ(listener.Take(), "7");
    // Two step files and the foreign one. Steps 3 and 4 stay in memory, one because the callback
    // refuses and the other because the folder does not exist.
    EXPECT_EQ(fileCount(), 3);

    // Undo crosses from the steps in memory to those in files without a gap, and each file
    // disappears once its step has been played.
    EXPECT_THAT(UndoAll(), ElementsAre(3, 2, 1, 0));
    EXPECT_EQ(fileCount(), 1);
    EXPECT_EQ(folder.Read(std::to_string(number + 1)), "foreign");
}

}  // namespace
}  // namespace ozn::test

namespace ozn::test {
namespace {

/// What a program that redraws its tree sees: each placement's number and what it places, read down the lists.
std::string Draw(const OzmOccurrencePtr& occurrence) {
    // Works down the tree by recursion. "2(1()3())" is a placement numbered 2 of something that
    // holds two placements, 1 and 3, without children; a placement with no number counts as 0.
    std::string drawn;
    for (const OzmOccInstPtr& instance : occurrence->GetChildOccInstList()) {
        std::int32_t number = 0;
        instance->GetIntegerProperty("Number", &number);
        drawn += std::to_string(number) + "(" + Draw(instance->GetChildOccurrence()) + ")";
    }
    return drawn;
}

TEST(UndoHistory, ReadingATreeBetweenStepsNeitherOpensAStepNorEndsRedo) {
    TestModel model(/*undoCount=*/100);
    OzmUndoManager& undo = model.Undo();
    const OzmOccTreePtr bracket = AddTree(model), sub = AddTree(model, {bracket}), frame = AddTree(model, {sub});
    undo.ClearUndo();
    const auto draw = [&] { return Draw(frame->GetRootOccurrence()); };

    // Each edit leaves lists that only the next read builds: new placements below, and numbers on both levels.
    const std::vector<std::function<void()>> edits{
        [&] { InstanceAt(sub, {0})->SetIntegerProperty("Number", 1); },
        [&] { sub->GetRootOccurrence()->AddChildOccurrenceFromOccTree(bracket); },
        [&] { InstanceAt(frame, {0})->SetIntegerProperty("Number", 2); },
        [&] { frame->GetRootOccurrence()->AddChildOccurrenceFromOccTree(sub); },
        [&] { InstanceAt(sub, {1})->SetIntegerProperty("Number", 3); },
    };
    std::vector<std::string> states{draw()};
    // The first drawing has built the lists by now, and that alone must not be taken for an edit.
    EXPECT_FALSE(undo.Check());
    for (const auto& edit : edits) {
        edit();
        ASSERT_TRUE(undo.Check());
        states.push_back(draw());
        EXPECT_FALSE(undo.Check()) << "a read made a step";
    }
    // The edits lead from "0(0())" over "0(1())", "0(1()0())", "2(1()0())" and
    // "2(1()0())0(1()0())" to this text. An edit in sub shows under both of its placements in
    // frame.
    EXPECT_EQ(states.back(), "2(1()3())0(1()3())");

    for (std::size_t n = states.size() - 1; n != 0; --n) {
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(draw(), states[n - 1]);
        // The first drawing after an undo may build lists, the second reads what was built; both
        // must give the same text.
        EXPECT_EQ(draw(), states[n - 1]);
        EXPECT_FALSE(undo.Check());
        EXPECT_TRUE(undo.IsEnableRedo());
    }
    EXPECT_FALSE(undo.Undo());
    for (std::size_t n = 1; n != states.size(); ++n) {
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(draw(), states[n]);
    }
    EXPECT_FALSE(undo.Redo());

    // What the reads built joins the next edit's step, and goes back with it.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(draw(), states[states.size() - 2]);
    InstanceAt(frame, {1})->SetIntegerProperty("Number", 4);
    ASSERT_TRUE(undo.Check());
    // The new edit replaces the fifth one, so its state can no longer be reached and is removed
    // from the expected ones below.
    EXPECT_FALSE(undo.IsEnableRedo());
    EXPECT_EQ(draw(), "2(1()0())4(1()0())");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(draw(), states[states.size() - 2]);

    // A program that redraws when it hears that a step is done.
    states.pop_back();
    std::string drawn;
    UndoListener listener(undo);
    listener.onEvent = [&](OzmUndoEvent& event) {
        // Draws from inside the event, when the play call has not returned yet. The redo loop also
        // relies on it, so this event must be raised in both directions.
        if (event.m_eType == OzmUndoEvent::EVENT_POST_UNDO) drawn = draw();
    };
    for (std::size_t n = states.size() - 1; n != 0; --n) {
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(drawn, states[n - 1]);
    }
    for (std::size_t n = 1; n != states.size(); ++n) {
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(drawn, states[n]);
    }
    undo.ReleaseListener(&listener);

    // Dropping the steps to undo keeps what redo needs.
    const std::string last = Dump(model);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(draw(), states[states.size() - 2]);
    undo.ClearUndo();
    EXPECT_FALSE(undo.IsEnableUndo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(draw(), states.back());
    EXPECT_EQ(Dump(model), last);
}

TEST_F(Undo, AStepThatOnlyMarksAPlaceGoesBackAndForthLikeAnyOther) {
    Step(1);
    undo.AddNullOperation();
    ASSERT_TRUE(undo.Check());
    Step(2);
    for (int round = 0; round != 2; ++round) {
        EXPECT_THAT(UndoAll(), ElementsAre(1, 1, 0));
        EXPECT_THAT(RedoAll(), ElementsAre(1, 1, 2));
    }
}

TEST(UndoHistory, ReadingTheListsOfANewOwnerLeavesTheHistoryAlone) {
    TestModel model(/*undoCount=*/100);
    OzmUndoManager& undo = model.Undo();
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    part->SetIntegerProperty("Number", 1);
    const OzmOccTreePtr tree = model->CreateComponent(kPartType)->CreateOccTree(nullptr);
    ASSERT_TRUE(undo.Check());
    model->CreateComponent(kPartType);
    ASSERT_TRUE(undo.Check());
    const auto count = [&] { return model.Model()->CollectAllComponentInModel(nullptr); };

    ASSERT_TRUE(undo.Undo());
    // Taken before the reads, so the comparison after redo and undo also shows that the lists they
    // built leave no trace in the dump.
    const std::string undone = Dump(model);
    // Each read of a new owner's lists builds the scope that holds them.
    EXPECT_TRUE(part->GetCompRepList().empty());
    EXPECT_TRUE(part->GetAttributeList().empty());
    EXPECT_TRUE(part->GetOccTreeList().empty());
    // The second read builds on what the first one built.
    EXPECT_TRUE(tree->GetAttributeList().empty());
    EXPECT_TRUE(tree->GetRootOccurrence()->GetChildOccInstList().empty());
    EXPECT_FALSE(undo.Check());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(count(), 3);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Dump(model), undone);
    ASSERT_TRUE(undo.Undo());
    // The first step created two components, the second one more. Undoing both leaves none, and a
    // third undo finds nothing, so the reads added no step.
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(undo.Undo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(count(), 2);
}

TEST(UndoHistory, AnObjectMadeAndLetGoBetweenReadsIsNoEdit) {
    TestModel model(/*undoCount=*/100);
    OzmUndoManager& undo = model.Undo();
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    part->SetIntegerProperty("Number", 1);
    ASSERT_TRUE(undo.Check());
    part->SetIntegerProperty("Number", 2);
    ASSERT_TRUE(undo.Check());
    const auto number = [&] {
        std::int32_t value = 0;
        part->GetIntegerProperty("Number", &value);
        return value;
    };

    // The read builds the part's lists; then a scratch object is made, set up, and let go or deleted, never linked.
    EXPECT_TRUE(part->GetCompRepList().empty());
    // The temporary pointer is the only one, so the object dies at the end of the statement. The
    // next line deletes its object explicitly instead, which must be just as invisible to the
    // history.
    OzaCreateObject<OzmCompRep>(model.Family())->SetCompRepType(OzmCompRep::BREP_TYPE);
    OzaCreateObject<OzmCompRep>(model.Family())->DeleteElement();
    EXPECT_FALSE(undo.Check()) << "letting go of a scratch object made a step";
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(number(), 1);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(number(), 2);
}

/// The element's "Number", 0 when it has none.
std::int32_t NumberOf(const OzmElementPtr& element) {
    std::int32_t value = 0;
    element->GetIntegerProperty("Number", &value);
    return value;
}

// What reads built before recording stopped is no step to undo later: the edits made while it was off stay, whichever
// way recording stops.
TEST(UndoHistory, WhatReadsBuiltBeforeRecordingStoppedStaysWithTheUnrecordedEdits) {
    const std::vector<std::pair<const char*, std::function<void(OzmUndoManager&)>>> stops{
        {"count 0", [](OzmUndoManager& undo) { undo.SetUndoCount(0); }},
        {"disable", [](OzmUndoManager& undo) { undo.Enable(false); }},
        {"memorize off", [](OzmUndoManager& undo) { undo.SetMemorize(false); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        TestModel model(/*undoCount=*/8);
        OzmUndoManager& undo = model.Undo();
        const OzmComponentPtr part = model->CreateComponent(kPartType);
        const OzmComponentPtr other = model->CreateComponent(kPartType);
        ASSERT_TRUE(undo.Check());
        // This read builds the part's lists while recording is still on. The representation added
        // below goes into them with recording off.
        EXPECT_TRUE(part->GetCompRepList().empty());
        stop(undo);
        part->AddRepresentation(OzaCreateObject<OzmCompRep>(model.Family()));
        // Switches on all three settings, whichever one the pass had changed.
        undo.SetUndoCount(8);
        undo.Enable(true);
        undo.SetMemorize(true);
        other->SetIntegerProperty("Number", 1);
        ASSERT_TRUE(undo.Check());
        EXPECT_TRUE(undo.Undo());
        // If the undo also took back the lists built by the read, the unrecorded representation
        // inside them would disappear here.
        EXPECT_EQ(part->GetCompRepList().Snapshot().size(), 1U);
        other->SetIntegerProperty("Number", 2);
        ASSERT_TRUE(undo.Check());
        EXPECT_EQ(part->GetCompRepList().Snapshot().size(), 1U);
    }
}

// ClearUndo keeps redo, and what reads built after the undo goes back before the redo, while an edit made with
// recording off in between stays.
TEST(UndoHistory, ClearingUndoAfterReadsKeepsRedoAndTheReadsOwnState) {
    TestModel model(/*undoCount=*/8);
    OzmUndoManager& undo = model.Undo();
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    ASSERT_TRUE(undo.Check());
    part->SetIntegerProperty("Number", 1);
    ASSERT_TRUE(undo.Check());
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(part->GetCompRepList().empty());
    undo.ClearUndo();
    EXPECT_FALSE(undo.IsEnableUndo());
    const auto number = [&] { return NumberOf(part); };
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(number(), 1);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(number(), 0);
    // Reads again after the round trip, because the lists built before the redo have to be built
    // or found anew without trouble.
    EXPECT_TRUE(part->GetCompRepList().empty());
}

// An object made in an earlier step and never linked ends as it began, outside the model: letting it go later, after
// an undo or after reads, leaves the history as it was. One that was linked and then taken out is another matter: its
// end is recorded, and undo brings it back.
TEST(UndoHistory, LettingGoOfAnObjectNeverLinkedLeavesNoTraceInALaterStep) {
    for (const bool afterReads : {false, true}) {
        SCOPED_TRACE(afterReads ? "after reads" : "after an undo");
        TestModel model(/*undoCount=*/100);
        OzmUndoManager& undo = model.Undo();
        const OzmComponentPtr part = model->CreateComponent(kPartType);
        OzmCompRepPtr scratch = OzaCreateObject<OzmCompRep>(model.Family());
        scratch->SetCompRepType(OzmCompRep::BREP_TYPE);
        OzmCompRepPtr taken = AddRep(model, part);
        part->SetIntegerProperty("Number", 1);
        ASSERT_TRUE(undo.Check());
        // Takes the representation out of the model while the pointer still holds it. Its end
        // comes only when the pointer is cleared further down.
        taken->DeleteElement();
        part->SetIntegerProperty("Number", 2);
        ASSERT_TRUE(undo.Check());
        const auto number = [&] { return NumberOf(part); };
        if (afterReads) {
            EXPECT_TRUE(model->CreateComponent(kPartType)->GetCompRepList().empty());
            ASSERT_TRUE(undo.Check());
            EXPECT_TRUE(part->GetOccTreeList().empty());
        } else {
            ASSERT_TRUE(undo.Undo());
        }

        scratch = nullptr;
        EXPECT_FALSE(undo.Check()) << "letting go of an object never linked made a step";
        // Only the branch that undid a step has something to redo, and dropping the scratch object
        // must not end that.
        EXPECT_EQ(undo.IsEnableRedo(), !afterReads);
        if (!afterReads) {
            ASSERT_TRUE(undo.Redo());
            EXPECT_EQ(number(), 2);
        }
        taken = nullptr;
        EXPECT_TRUE(undo.Check()) << "the end of an element taken out of the model went unrecorded";
        while (number() != 1) ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(part->GetCompRepList().Snapshot().size(), 1U);
    }
}

TEST_F(Undo, EachSessionHearsOnceThatItsStepsStayInMemory) {
    UndoListener listener(undo);
    undo.SetStorageFolderPath(folder.Path("missing").c_str());
    Step(1);
    Step(2);
    // Two steps failed to reach the folder, but the listeners are told once.
    EXPECT_EQ(listener.Take(), "7");

    TestModel other;
    const LinkedNodePtr node = MakeNode(other, 1), child = MakeNode(other, 2);
    node->children.Insert(nullptr, &child->parent);
    other.Undo().SetUndoCount(100);
    other.Undo().Enable(true);
    UndoListener otherListener(other.Undo());
    other.Undo().SetStorageFolderPath(folder.Path("missing").c_str());
    for (const int value : {2, 3}) {
        node->SetValue(value);
        // The second session has its own notice to give, although the first has already reported
        // the same folder; neither listener hears the other's.
        EXPECT_TRUE(other.Undo().Check());
    }
    EXPECT_EQ(otherListener.Take(), "7");
    EXPECT_EQ(listener.Take(), "");
    ASSERT_TRUE(other.Undo().Undo());
    EXPECT_EQ(node->value, 2);
}

// A program that, after each undo, also asks each tree's root what was derived from it and which attributes it shows,
// and lists every component's representations and trees: those lists are built on first read as well.
TEST(UndoHistory, ReadingDerivedListsAndAttributesBetweenUndosKeepsRedo) {
    TestModel model(/*undoCount=*/100);
    OzmUndoManager& undo = model.Undo();
    const OzmOccTreePtr bracket = AddTree(model), sub = AddTree(model, {bracket}), frame = AddTree(model, {sub, sub});
    undo.ClearUndo();
    const auto look = [&] {
        std::string seen = Draw(frame->GetRootOccurrence());
        for (const OzmOccTreePtr& tree : {bracket, sub, frame}) {
            const OzmOccurrencePtr root = tree->GetRootOccurrence();
            // For each tree this adds four counts: derived occurrences, attributes of the root,
            // then representations and trees of the owning component.
            seen += " " + std::to_string(root->GetDerivedOccurrenceList().Snapshot().size()) + "/" +
                    std::to_string(root->GetAllAttribute(nullptr));
            const OzmComponentPtr component = tree->GetOwnerComponent();
            seen += "/" + std::to_string(component->GetCompRepList().Snapshot().size()) + "/" +
                    std::to_string(component->GetOccTreeList().Snapshot().size());
        }
        return seen;
    };
    const std::vector<std::function<void()>> edits{
        [&] {
            InstanceAt(frame, {1, 0})->SetIntegerProperty("Number", 1);
        },
        [&] { bracket->CreateAttribute(); },
        [&] { sub->GetRootOccurrence()->AddChildOccurrenceFromOccTree(bracket); },
        [&] { bracket->GetOwnerComponent()->CreateOccTree(nullptr); },
        [&] {
            // The path to the second child of sub exists only because the third edit added it, so
            // the order of these edits matters.
            InstanceAt(frame, {0, 1})->SetIntegerProperty("Number", 2);
        },
    };
    std::vector<std::string> states{look()};
    for (const auto& edit : edits) {
        edit();
        ASSERT_TRUE(undo.Check());
        states.push_back(look());
        EXPECT_FALSE(undo.Check()) << "a read made a step";
    }
    for (std::size_t n = states.size() - 1; n != 0; --n) {
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(look(), states[n - 1]);
        EXPECT_FALSE(undo.Check());
        EXPECT_TRUE(undo.IsEnableRedo());
    }
    EXPECT_FALSE(undo.Undo());
    for (std::size_t n = 1; n != states.size(); ++n) {
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(look(), states[n]);
    }
    EXPECT_FALSE(undo.Redo());
}

// Several steps in a row that only mark a place, and one that marks a place beside an edit, kept in step files: each
// goes back and forth like any other, so that a program's undo and redo counts stay in step with its own list.
TEST_F(Undo, NullStepsInARowAndBesideAnEditGoBackAndForthFromFiles) {
    undo.SetStorageFolderPath(folder.Path().c_str());
    Step(1);
    for (int i = 0; i != 3; ++i) {
        undo.AddNullOperation();
        ASSERT_TRUE(undo.Check());
    }
    root->SetValue(2);
    // This marker shares a step with the edit to 2 and adds none of its own, while the one after
    // the Check stands alone.
    undo.AddNullOperation();
    ASSERT_TRUE(undo.Check());
    undo.AddNullOperation();
    ASSERT_TRUE(undo.Check());
    for (int round = 0; round != 2; ++round) {
        // Six steps: the last marker stays at 2, the edit goes back to 1, three markers stay at 1,
        // and the first step returns to 0. Redo passes the same steps in the opposite order.
        EXPECT_THAT(UndoAll(), ElementsAre(2, 1, 1, 1, 1, 0));
        EXPECT_THAT(RedoAll(), ElementsAre(1, 1, 1, 1, 2, 2));
    }
}

}  // namespace
}  // namespace ozn::test
