// Every class takes part in these tests through its file in support/kinds.
// OZN_TEST_SEEDS=200 runs them on that many seeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "ozn/assembly/OzaMoveModel.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "support/Documents.h"
#include "support/EventRecorder.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

// Edits models at random from a seed and compares dumps to check undo, redo, saving, loading and
// moves between sessions. MakeSteps returns a list whose entry i is the dump after step i, and
// UndoAll and RedoAll walk that list in time with the undo history, so the two must stay the same
// length. The move tests fill their models, move one into the other, then close one session and go
// on working in the one that is left. The seed also picks variants by its parity: storage folder,
// compression and which session survives.
constexpr int kSteps = 20;
constexpr int kEditsPerStep = 6;

std::uint32_t SeedCount() {
    const char* text = std::getenv("OZN_TEST_SEEDS");
    return text ? std::atoi(text) : 4;
}

/// Returns the dumps before the first step and after each.
std::vector<std::string> MakeSteps(const TestModel& model, RandomEdits& edits, int count) {
    std::vector<std::string> states{Dump(model)};
    while (std::ssize(states) <= count) {
        edits.Apply(kEditsPerStep);
        // Check returns false when it closes no step. Such a round adds no dump and the loop edits
        // again, so a count of 5 ends with 6 dumps and exactly 5 steps to undo.
        if (model.Undo().Check()) states.push_back(Dump(model));
    }
    return states;
}

void UndoAll(const TestModel& model, const std::vector<std::string>& states) {
    // Needs at least one state, as size() - 1 would wrap on an empty list; MakeSteps always puts
    // in the starting dump.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.Undo().Undo()) << "step " << i;
        ASSERT_EQ(Dump(model), states[i - 1]) << "after undoing step " << i;
    }
}

void RedoAll(const TestModel& model, const std::vector<std::string>& states) {
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(model.Undo().Redo()) << "step " << i;
        ASSERT_EQ(Dump(model), states[i]) << "after redoing step " << i;
    }
}

/// Loading makes an empty scope wherever it looks for the alias of a reference.
void MakeAllScopes(const TestModel& model) {
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        // Called only for its side effect, the list is dropped. Two models are comparable only
        // once both have had their scopes made.
        if (const OzmElementOwnerPtr owner = object.DynamicCast<OzmElementOwner>()) owner->GetAttributeList();
    }
}

void Fill(const TestModel& model, std::uint32_t seed) {
    RandomEdits(model, seed).Apply(kSteps * kEditsPerStep / 2);
    model->AttachOccTree(AddTree(model));
    MakeAllScopes(model);
    model.Undo().Check();
}

/// Every object that the move brings is reported, and announced once.
void MoveAndCheckAnnouncements(decltype(&OzaMoveModelToNewModel) move, const TestModel& source,
                               const TestModel& target) {
    // Must exist before the move, or it would miss the events.
    EventRecorder events(target.Session());
    std::vector<OzmObjectPtr> moved;
    move(source.Session(), target.Session(), &moved);
    std::map<const OzmObject*, int> announcements;
    // Adds 1 for a create event and 0 for others. An object never announced also reads as 0 below,
    // and so fails against 1.
    for (const auto& [id, object] : events.Take()) announcements[object] += id == OzmModelEvent::EVENT_CREATE;
    for (const OzmObjectPtr& object : moved) EXPECT_EQ(announcements[object.Get()], 1);
    for (const TestModel* model : {&source, &target}) {
        for (const OzmObjectPtr& object : ObjectsOf(*model)) EXPECT_EQ(object->GetObjectFamily(), model->Family());
    }
    EXPECT_FALSE(source.Undo().IsEnableUndo());
}

/// The end of one session must go unnoticed in the other, which can still be saved, edited and undone.
void CloseOneAndUseTheOther(TestModel& source, TestModel& target, std::uint32_t seed) {
    const TestModel& survivor = seed % 2 ? source : target;
    // MakeSteps and UndoAll below need recorded steps, and the target of the new-model test is
    // made without an undo count.
    survivor.Undo().Enable(true);
    MakeAllScopes(survivor);
    // Closes whatever is pending, so that a change seen after the other session ends can only come
    // from that ending.
    survivor.Undo().Check();
    const std::string before = Dump(survivor);
    (seed % 2 ? target : source).Close();
    EXPECT_FALSE(survivor.Undo().IsChangeOccured());
    ASSERT_EQ(Dump(survivor), before);

    const TestModel loaded;
    LoadModel(loaded, SaveModel(survivor));
    MakeAllScopes(loaded);
    ASSERT_EQ(Dump(loaded, Detail::Stored), Dump(survivor, Detail::Stored));

    RandomEdits later(survivor, seed);
    const std::vector<std::string> states = MakeSteps(survivor, later, kSteps / 4);
    // The trace copies its text at once, so it is set after the edits, when the history is
    // complete.
    SCOPED_TRACE(later.History());
    UndoAll(survivor, states);
}

using RandomModel = testing::TestWithParam<std::uint32_t>;

TEST_P(RandomModel, UndoAndRedoRestoreEveryCheckPoint) {
    // Declared before the model, so it is destroyed after it.
    const ScratchFolder folder;
    TestModel model(/*undoCount=*/100);
    if (GetParam() % 2) model.Undo().SetStorageFolderPath(folder.Path().c_str());
    RandomEdits edits(model, GetParam());
    const std::vector<std::string> states = MakeSteps(model, edits, kSteps);
    SCOPED_TRACE(edits.History());

    ASSERT_NO_FATAL_FAILURE(UndoAll(model, states));
    EXPECT_FALSE(model.Undo().IsEnableUndo());
    ASSERT_NO_FATAL_FAILURE(RedoAll(model, states));
    // These steps were recorded by redo.
    ASSERT_NO_FATAL_FAILURE(UndoAll(model, states));
    model.Undo().Clear();
    EXPECT_TRUE(folder.IsEmpty());
}

// No dump shows the counters behind ids and alias indices, but the same edits would number their objects differently.
TEST_P(RandomModel, TheSameEditsGiveTheSameModelAfterUndo) {
    TestModel model(/*undoCount=*/100);
    // These 60 edits form one step beneath those compared, so UndoAll returns to a filled model,
    // not an empty one.
    RandomEdits(model, GetParam() + 1000).Apply(kSteps * kEditsPerStep / 2);
    model.Undo().Check();

    RandomEdits first(model, GetParam());
    const std::vector<std::string> states = MakeSteps(model, first, kSteps / 2);
    SCOPED_TRACE(first.History());
    ASSERT_NO_FATAL_FAILURE(UndoAll(model, states));

    // A fresh generator with the same seed repeats the edits of the first from the start.
    RandomEdits second(model, GetParam());
    EXPECT_EQ(MakeSteps(model, second, kSteps / 2).back(), states.back());
}

TEST_P(RandomModel, LoadsAsSavedAndCanBeEditedAndUndoneAfterwards) {
    TestModel model;
    RandomEdits edits(model, GetParam() + 2000);
    for (int i = 0; i < kSteps; ++i) edits.Apply(kEditsPerStep);
    SCOPED_TRACE(edits.History());
    const std::string before = Dump(model);
    const ByteVector bytes = SaveModel(model, /*compress=*/GetParam() % 2);
    // Saving must leave the model as it was; this is compared before MakeAllScopes changes it.
    EXPECT_EQ(Dump(model), before);

    TestModel loaded(/*undoCount=*/100);
    LoadModel(loaded, bytes);
    MakeAllScopes(model);
    MakeAllScopes(loaded);
    // Closes the load and the new scopes as a step of their own, so that UndoAll stops at the
    // loaded model.
    loaded.Undo().Check();
    ASSERT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));

    RandomEdits later(loaded, GetParam());
    const std::vector<std::string> states = MakeSteps(loaded, later, kSteps / 4);
    SCOPED_TRACE(later.History());
    UndoAll(loaded, states);
}

TEST_P(RandomModel, MovesToANewModelAsALoadWouldBringIt) {
    TestModel source(/*undoCount=*/100), target;
    Fill(source, GetParam() + 3000);
    const std::string before = Dump(source, Detail::Stored);
    MoveAndCheckAnnouncements(&OzaMoveModelToNewModel, source, target);
    ASSERT_EQ(Dump(target, Detail::Stored), before);
    // The source must end up like a model just made.
    EXPECT_EQ(Dump(source), Dump(TestModel()));
    CloseOneAndUseTheOther(source, target, GetParam());
}

TEST_P(RandomModel, MovesIntoAnotherAsOneStepOfThat) {
    TestModel source(/*undoCount=*/100), target(/*undoCount=*/100);
    Fill(source, GetParam() + 4000);
    Fill(target, GetParam() + 5000);
    const int components = source->CollectAllComponentInModel(nullptr) + target->CollectAllComponentInModel(nullptr);
    // With one dump before the move and one after, UndoAll and RedoAll each take a single step,
    // which must cover the whole move.
    std::vector<std::string> states{Dump(target)};
    MoveAndCheckAnnouncements(&OzaMoveModelToExistingModel, source, target);
    EXPECT_EQ(target->CollectAllComponentInModel(nullptr), components);
    states.push_back(Dump(target));
    ASSERT_NO_FATAL_FAILURE(UndoAll(target, states));
    ASSERT_NO_FATAL_FAILURE(RedoAll(target, states));
    CloseOneAndUseTheOther(source, target, GetParam());
}

// The end is excluded: the default of 4 gives seeds 0 to 3, two of each parity, so both variants
// run.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomModel, testing::Range(0u, SeedCount()));

}  // namespace
}  // namespace ozn::test
