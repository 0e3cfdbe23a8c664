/*
 * Checks the index that tells which trees are placed directly under the root of a model's current
 * tree. The tests attach, detach, prune, delete, undo, reload and place by hand, then read the
 * index back through TopTrees, which yields trees, or AttachedComponents, which yields text. Trees
 * are compared by pointer inside one model and by component id across a reload, where the objects
 * are new. The expected answers come from a plain list kept beside the model, from an earlier
 * dump, or from the index that a reload builds.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <random>

#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/References.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Asks for the count alone and then for the trees, and requires both calls to agree. Each tree's
// placement is looked up too and must hang directly under the current tree's root, so comparing
// the result also covers the lookup.
std::vector<OzmOccTreePtr> TopTrees(const TestModel& model) {
    // Starts with a null entry to show that the call replaces the contents; if it appended,
    // callers would find a null tree in front.
    std::vector<OzmOccTreePtr> trees{nullptr};
    const std::int32_t attached = model->CollectTopComponentOccTree(nullptr);
    EXPECT_EQ(model->CollectTopComponentOccTree(&trees), attached);
    for (const OzmOccTreePtr& tree : trees) {
        const OzmOccInstPtr instance = model->GetModelTopOccInstFor(tree);
        EXPECT_TRUE(instance && instance->GetParentOccurrence() == OccurrenceAt(model->GetCurrentOccTree()));
    }
    return trees;
}

// Runs 300 seeded edits and compares index and current tree after each one. Four of the ten draws
// attach, so placements build up between the edits that remove them. Where i % 2 picks between two
// calls, both must have the same effect.
TEST(AttachedTree, FollowsRandomAttachingDeletingAndSwitching) {
    const TestModel model;
    const OzmComponentPtr own = model->GetModelComponentForNoxInternalUse();
    OzmOccTreePtr current = own->GetFirstOccTree();
    // Keyed by the current tree, because placements stay with the tree they were made in:
    // switching away and back must bring back the same list in the same order of attaching.
    std::map<OzmOccTreePtr, std::vector<OzmOccTreePtr>> attached;
    std::vector<OzmOccTreePtr> trees{AddTree(model), AddTree(model), AddTree(model), AddTree(model)};
    std::mt19937 random(1);

    for (int i = 0; i < 300; ++i) {
        // A reference into the vector, so that case 2 can put a new tree into the slot of the
        // deleted one.
        OzmOccTreePtr& tree = trees[random() % trees.size()];
        const std::vector<OzmOccTreePtr> choices = own->GetOccTreeList().Snapshot();
        switch (random() % 10) {
            case 0:
                model->DetachOccTree(tree);
                std::erase(attached[current], tree);
                break;
            case 1:
                if (const OzmOccInstPtr instance = model->GetModelTopOccInstFor(tree)) instance->Prune();
                std::erase(attached[current], tree);
                break;
            case 2:
                i % 2 ? tree->DeleteElement() : tree->GetOwnerComponent()->DeleteElement();
                // A deleted tree loses its placements in all of the model's own trees, not just in
                // the current one. The lists are cleared before the variable is given the new
                // tree.
                for (auto& entry : attached) std::erase(entry.second, tree);
                tree = AddTree(model);
                break;
            case 3:
                own->CreateOccTree();
                // The snapshot predates CreateOccTree: with two trees this case just adds a third,
                // with three it adds one and deletes the current one, which holds the number at
                // three.
                if (choices.size() < 3) break;
                current->DeleteElement();
                current = own->GetFirstOccTree();
                break;
            case 4:
                current = choices[random() % choices.size()];
                i % 2 ? model->SetCurrentOccTree(current) : own->SetCurrentOccTree(current);
                break;
            case 5:
                i % 2 ? model->SetCurrentOccTree(nullptr) : own->SetCurrentOccTree(nullptr);
                // Setting null makes the first of the model's own trees current.
                current = choices.front();
                break;
            default:
                model->AttachOccTree(tree);
                // Attaching a tree that is attached already must neither add a second placement
                // nor change its position.
                if (!std::count(attached[current].begin(), attached[current].end(), tree))
                    attached[current].push_back(tree);
        }
        ASSERT_EQ(TopTrees(model), attached[current]) << "edit " << i;
        ASSERT_EQ(model->GetCurrentOccTree(), current) << "edit " << i;
    }
}

TEST(AttachedTree, DeletingATreeLeavesNothingOfItsPlacements) {
    const TestModel model;
    const OzmOccTreePtr part = AddTree(model);
    const OzmOccTreePtr assembly = AddTree(model, {part, part});
    model->AttachOccTree(assembly);
    model->AttachOccTree(part);
    const OzmOccTreePtr top = model->GetCurrentOccTree();
    // The path enters the attached assembly and takes its second part, so the reference made next
    // points at an occurrence that goes away with the part.
    const OzmOccurrencePtr seen = OccurrenceAt(top, {0, 1});
    top->CreateElementReference(seen, seen->GetUsedRepresentation()->CreateAttribute()->PrepareElementAlias());

    part->DeleteElement();
    // Deleting an element that is deleted already must do nothing.
    part->DeleteElement();
    // The local pointer has to be the last holder; a higher count would mean that something still
    // refers to the deleted tree.
    EXPECT_EQ(part.GetObjectHeader()->GetRefCount(), 1);
    EXPECT_THAT(TopTrees(model), ElementsAre(assembly));
    EXPECT_TRUE(top->GetImportedElementBaseList().empty());
    // Of all instances in the model just the assembly's top placement may remain: those inside the
    // assembly, their copies below the root and the part's own top placement have to be gone.
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        if (const auto instance = object.DynamicCast<OzmOccInst>()) {
            EXPECT_EQ(instance, model->GetModelTopOccInstFor(assembly));
        }
    }
}

TEST(AttachedTree, DetachingLeavesTheLastFurtherPlacementUnderTheRootAttached) {
    const TestModel model;
    const OzmOccTreePtr part = AddTree(model);
    const OzmOccTreePtr assembly = AddTree(model, {part, part});
    model->AttachOccTree(assembly);
    model->AttachOccTree(part);
    const OzmOccurrencePtr root = OccurrenceAt(model->GetCurrentOccTree());
    const OzmOccInstPtr first = model->GetModelTopOccInstFor(part);
    const OzmOccInstPtr second = root->AddChildOccurrenceFromOccTree(part);
    const OzmOccInstPtr third = root->AddChildOccurrenceFromOccTree(part);

    // Placed by hand, the part is found as a reload would find it, by its last placement under the root; the
    // assembly's own placements of the part are none of the root's, whichever is found first.
    EXPECT_EQ(model->GetModelTopOccInstFor(part), third);
    // One call takes away one placement, the one the index names, and the index then falls back to
    // the one before it: third, second, first, none.
    model->DetachOccTree(part);
    EXPECT_EQ(model->GetModelTopOccInstFor(part), second);
    model->DetachOccTree(part);
    EXPECT_EQ(model->GetModelTopOccInstFor(part), first);
    model->DetachOccTree(part);
    EXPECT_FALSE(model->GetModelTopOccInstFor(part));
    EXPECT_THAT(TopTrees(model), ElementsAre(assembly));
    // The two parts inside the assembly stay, both in its own tree and in the copy under the root.
    EXPECT_EQ(OccurrenceAt(assembly)->GetChildOccInstList().size(), 2u);
    EXPECT_EQ(OccurrenceAt(model->GetCurrentOccTree(), {0})->GetChildOccInstList().size(), 2u);
}

TEST(AttachedTree, UndoAndRedoKeepTheIndexAndCreateNothing) {
    const TestModel model(/*undoCount=*/10);
    const OzmOccTreePtr tree = AddTree(model);
    // Check closes a step, so creating, attaching and detaching can be undone one at a time.
    model.Undo().Check();
    const std::string before = Dump(model);
    model->AttachOccTree(tree);
    model.Undo().Check();
    model->DetachOccTree(tree);
    model.Undo().Check();

    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(TopTrees(model), ElementsAre(tree));
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(model->CollectTopComponentOccTree(nullptr), 0);
    // The index was queried just before, so an equal dump also shows that answering put nothing
    // into the model.
    EXPECT_EQ(Dump(model), before);
    ASSERT_TRUE(model.Undo().Redo());
    // Detaching has to find the placement that the redo brought back.
    model->DetachOccTree(tree);
    EXPECT_THAT(TopTrees(model), IsEmpty());
}

TEST(AttachedTree, AttachingAgainAfterAPruneIsAStepOfItsOwn) {
    const TestModel model(/*undoCount=*/10);
    const OzmOccTreePtr tree = AddTree(model);
    model->AttachOccTree(tree);
    model.Undo().Check();
    model->GetModelTopOccInstFor(tree)->Prune();
    model.Undo().Check();
    model->AttachOccTree(tree);
    model.Undo().Check();

    // Takes back the second attaching alone, which leaves the pruned state. Had that attaching
    // joined the prune's step, the tree would be attached again here.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(TopTrees(model), IsEmpty());
}

TEST(AttachedTree, ALoadReplacesTheIndex) {
    const TestModel source, target;
    source->AttachOccTree(AddTree(source));
    const OzmOccTreePtr replaced = AddTree(target);
    target->AttachOccTree(replaced);
    LoadModel(target, SaveModel(source));
    EXPECT_EQ(TopTrees(target).size(), 1u);
    // The old tree's pointer is still held here, but the index must no longer know it after the
    // load.
    EXPECT_FALSE(target->GetModelTopOccInstFor(replaced));
}

TEST(AttachedTree, FollowsAPlacementOntoAnotherTree) {
    const TestModel model(/*undoCount=*/10);
    const OzmOccTreePtr first = AddTree(model);
    const OzmOccTreePtr second = AddTree(model);
    model->AttachOccTree(first);
    model.Undo().Check();
    const OzmOccInstPtr placement = model->GetModelTopOccInstFor(first);
    // The instance stays where it is under the root and its occurrence gets another base, so the
    // index has to change although nothing was attached or detached.
    placement->GetChildOccurrence()->ReplaceBaseOccurrence(second, nullptr);
    model.Undo().Check();

    EXPECT_THAT(TopTrees(model), ElementsAre(second));
    EXPECT_FALSE(model->GetModelTopOccInstFor(first));
    const std::string before = Dump(model);
    // The first tree has no placement left and the second has one already, so neither call may
    // change the model.
    model->DetachOccTree(first);
    EXPECT_EQ(Dump(model), before);
    model->AttachOccTree(second);
    EXPECT_EQ(Dump(model), before);

    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(TopTrees(model), ElementsAre(first));
    ASSERT_TRUE(model.Undo().Redo());
    model->DetachOccTree(second);
    EXPECT_THAT(TopTrees(model), IsEmpty());
}

TEST(AttachedTree, NeedsACurrentTreeOfTheModelsOwn) {
    const TestModel model;
    const OzmOccTreePtr tree = AddTree(model);
    EXPECT_EQ(FailureOf([&] { model->SetCurrentOccTree(tree); }),
              "pzOccTree.IsNull() || pzOccTree->GetOwnerComponent() == GetModelComponentForNoxInternalUse()");

    const OzmOccTreePtr top = model->GetCurrentOccTree();
    // Builds an instance under the root whose occurrence has no base. It stands for no tree, so
    // rebuilding the index has to fail on it.
    const OzmOccInstPtr misfit = top->CreateOccInst(nullptr);
    top->CreateOccurrence(nullptr)->AttachParentOccInst(misfit);
    OccurrenceAt(top)->AttachChildOccInst(misfit);
    EXPECT_EQ(FailureOf([&] { model->RecreateAttachOccTreeDataForNoxInternalUse(); }), "!pzBaseOcc.IsNull()");

    // The model is left without a current tree: attaching then fails, while collecting still works
    // and yields nothing.
    top->DeleteElement();
    EXPECT_EQ(FailureOf([&] { model->AttachOccTree(tree); }), "!pzOccTree.IsNull()");
    EXPECT_THAT(TopTrees(model), IsEmpty());
}

// The copy of a placement that an attached assembly passes down is no placement of a tree: moved up under the model's
// root, it would make a document that cannot be read back.
TEST(AttachedTree, TheModelPlacesWholeTreesOnly) {
    const TestModel model;
    const OzmOccTreePtr part = AddTree(model), assembly = AddTree(model, {part});
    model->AttachOccTree(assembly);
    // The path leads to the assembly's placement and then to the part's copy inside it.
    const OzmOccInstPtr copy = InstanceAt(model->GetCurrentOccTree(), {0, 0});
    const std::string before = Dump(model);
    EXPECT_EQ(FailureOf([&] { OccurrenceAt(model->GetCurrentOccTree())->AttachChildOccInst(copy); }),
              "the model's tree places whole trees only");
    // The refusal has to come before any change, so that the model can still be saved and read
    // back.
    EXPECT_EQ(Dump(model), before);
    EXPECT_EQ(Dump(Reloaded(model)), Dump(model));
}

/// The components of the attached trees, and those of the given trees that count as attached, as a reload sees them.
std::string AttachedComponents(const TestModel& model) {
    // Ids before the bar come from collecting, in the index's order; ids after it come from
    // looking up the trees of all collected components. With components 2 and 3 attached the text
    // is "2 3 | 2 3", with none it is "|".
    std::string seen;
    std::vector<OzmOccTreePtr> trees;
    model->CollectTopComponentOccTree(&trees);
    for (const OzmOccTreePtr& tree : trees) seen += std::to_string(tree->GetOwnerComponent()->GetComponentID()) + " ";
    seen += "|";
    std::vector<OzmComponentPtr> components;
    model->CollectAllComponentInModel(&components);
    for (const OzmComponentPtr& component : components) {
        for (const OzmOccTreePtr& tree : component->GetOccTreeList()) {
            if (model->GetModelTopOccInstFor(tree)) seen += " " + std::to_string(component->GetComponentID());
        }
    }
    return seen;
}

// The top placement of one tree moves onto a tree that is attached already, and then that tree is detached twice: at
// each point the index answers as the one that a reload builds anew.
TEST(AttachedTree, FollowsAPlacementOntoATreeThatIsAttachedAlready) {
    const TestModel model(/*undoCount=*/10);
    const OzmOccTreePtr first = AddTree(model), second = AddTree(model);
    model->AttachOccTree(first);
    model->AttachOccTree(second);
    model.Undo().Check();
    model->GetModelTopOccInstFor(first)->GetChildOccurrence()->ReplaceBaseOccurrence(second, nullptr);
    model.Undo().Check();
    std::vector<std::string> states;
    // Two placements of the second tree are there at first, and each round detaches one. The third
    // round starts with none left and its detaching changes nothing.
    for (int round = 0; round != 3; ++round) {
        SCOPED_TRACE(round);
        states.push_back(AttachedComponents(model));
        EXPECT_EQ(AttachedComponents(Reloaded(model)), states.back());
        // The first tree lost its placement to the second, so detaching it must leave the state as
        // it is.
        model->DetachOccTree(first);
        EXPECT_EQ(AttachedComponents(model), states.back());
        model->DetachOccTree(second);
        model.Undo().Check();
    }
    EXPECT_EQ(states.back(), "|");
    // Skips the last state, which is the present one, and goes back one step at a time. The third
    // round's Check had nothing to record, so the first undo already leads to the second state.
    for (auto state = states.rbegin() + 1; state != states.rend(); ++state) {
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(AttachedComponents(model), *state);
    }
}

// Placements under the model's root that a caller makes or moves by hand: the index answers as a rebuilt one, which
// an unrelated undo makes, and as a reload does.
TEST(AttachedTree, AnswersAsARebuiltIndexAfterPlacementsByHand) {
    const std::vector<std::pair<const char*, std::function<void(const TestModel&, const OzmOccTreePtr&)>>> roads{
        {"placed by hand",
         [](const TestModel& model, const OzmOccTreePtr& tree) {
             OccurrenceAt(model->GetCurrentOccTree())->AddChildOccurrenceFromOccTree(tree);
         }},
        {"placed twice",
         [](const TestModel& model, const OzmOccTreePtr& tree) {
             model->AttachOccTree(tree);
             OccurrenceAt(model->GetCurrentOccTree())->AddChildOccurrenceFromOccTree(tree);
         }},
        {"immigrated",
         [](const TestModel& model, const OzmOccTreePtr& tree) {
             model->AttachOccTree(tree);
             AddTree(model)->GetOwnerComponent()->ImmigrateOccTree(tree, nullptr, nullptr);
         }},
        {"moved under another placement",
         [](const TestModel& model, const OzmOccTreePtr& tree) {
             const OzmOccTreePtr other = AddTree(model);
             model->AttachOccTree(tree);
             model->AttachOccTree(other);
             model->GetModelTopOccInstFor(other)->GetChildOccurrence()->AttachChildOccInst(
                 model->GetModelTopOccInstFor(tree));
         }},
    };
    // What the index says, and says again after the tree's first detaching.
    const auto answers = [](const TestModel& model, std::int32_t componentId) {
        // For a tree of component 2 attached once, the whole answer reads "2 | 2 1 / | 0": ids and
        // count before the detaching, then the same after it.
        std::string seen = AttachedComponents(model) + " " + std::to_string(model->CollectTopComponentOccTree(nullptr));
        std::vector<OzmComponentPtr> components;
        model->CollectAllComponentInModel(&components);
        for (const OzmComponentPtr& component : components) {
            // The tree is found by component id, since a pointer from one model means nothing in
            // its reloaded copy.
            if (component->GetComponentID() == componentId) model->DetachOccTree(component->GetFirstOccTree());
        }
        return seen + " / " + AttachedComponents(model) + " " +
               std::to_string(model->CollectTopComponentOccTree(nullptr));
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        std::string asMade;
        for (const bool undone : {false, true}) {
            const TestModel model(/*undoCount=*/10);
            const OzmOccTreePtr tree = AddTree(model);
            road(model, tree);
            model.Undo().Check();
            if (undone) {
                // Has nothing to do with the tree; it just gives the undo a step to take back.
                model->CreateComponent(kPartType);
                model.Undo().Check();
                ASSERT_TRUE(model.Undo().Undo());
            }
            // Read after the road has run, because the immigrated tree has another owner by then.
            const std::int32_t id = tree->GetOwnerComponent()->GetComponentID();
            // Reloaded before answers runs on the model, because answers detaches the tree.
            const TestModel reloaded = Reloaded(model);
            const std::string seen = answers(model, id);
            EXPECT_EQ(answers(reloaded, id), seen);
            // The first pass sets the reference, and the pass with the undo is held against it.
            if (!undone) asMade = seen;
            EXPECT_EQ(seen, asMade);
        }
    }
}

}  // namespace
}  // namespace ozn::test
