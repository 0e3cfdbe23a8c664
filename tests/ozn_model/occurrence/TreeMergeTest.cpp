/*
 * Merges one occurrence tree into another and checks what becomes of placements, references, notes
 * and representations. The fixture gives each test a model with an unnamed target and a source
 * named "merged", so finding "merged" afterwards shows that the target took over the name. Two
 * tests repeat their checks on a reloaded model, so the result must also survive storing.
 */
#include <gmock/gmock.h>

#include "support/ErrorLog.h"
#include "support/References.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

OzmOccInstPtr Place(const OzmOccTreePtr& parent, const OzmOccTreePtr& tree, const std::string& name) {
    return Named(parent->GetRootOccurrence()->AddChildOccurrenceFromOccTree(tree), name);
}

// Each number in the path picks a child by index, so {0, 1} is the second child of the first; an
// empty path means the root.
Names ChildrenAt(const OzmOccTreePtr& tree, const std::vector<int>& path = {}) {
    return NamesOf(OccurrenceAt(tree, path)->GetChildOccInstList());
}

class TreeMerge : public testing::Test {
protected:
    const TestModel model;
    const OzmOccTreePtr part = AddTree(model);
    const OzmOccTreePtr target = AddTree(model);
    OzmOccTreePtr source = Named(AddTree(model), "merged");
};

TEST_F(TreeMerge, EveryPlacementOfTheSourceShowsTheChildrenOfBoth) {
    Place(target, part, "t1");
    Place(target, source, "goes with the source");
    Place(target, part, "t2");
    Place(source, AddTree(model, {part}), "s");
    const OzmOccurrencePtr deep = OccurrenceAt(source, {0, 0});
    const OzmOccTreePtr third = Named(AddTree(model, {source, source, target}), "third");
    const OzmOccTreePtr fourth = Named(AddTree(model, {third}), "fourth");
    // Reads two child lists before the merge, while the second placement in "third" must still
    // have its list omitted, so the merge meets both states.
    ChildrenAt(fourth, {0, 0});
    ChildrenAt(third, {2});
    ASSERT_TRUE(OccurrenceAt(third, {1})->IsChildOccInstListOmitted());
    model->AttachOccTree(source);

    // The merge clears the caller's pointer. Occurrences of the source live on: "deep" keeps its
    // identity but belongs to the target, under an id of that tree.
    target->MergeOccTreeWith(&source);
    EXPECT_TRUE(source.IsNull());
    EXPECT_EQ(deep->GetOwnerOccTree(), target);
    EXPECT_EQ(deep->GetId(), 6);
    for (const TestModel& each : {model, Reloaded(model)}) {
        const auto tree = [&](const char* name) { return FindNamed<OzmOccTree>(each, name); };
        // "goes with the source" is missing here, since after the merge that placement would put
        // the tree inside itself.
        const Names all{"t1", "t2", "s"};
        EXPECT_EQ(ChildrenAt(tree("merged")), all);
        for (const int i : {0, 1, 2}) {
            EXPECT_EQ(ChildrenAt(tree("third"), {i}), all);
            EXPECT_EQ(ChildrenAt(tree("fourth"), {0, i}), all);
        }
        EXPECT_TRUE(each->GetModelTopOccInstFor(tree("merged")));
        EXPECT_EQ(each->CollectTopComponentOccTree(nullptr), 1);
    }
}

TEST_F(TreeMerge, ReferencesAndAssemblyElementsSurvive) {
    const OzmCompRepPtr rep = OccurrenceAt(source)->GetRepresentation();
    Named(OccurrenceAt(target)->GetRepresentation(), "rep");
    const OzmElementPtr shown = Named(rep->CreateAttribute(), "shown");
    Named(source->CreateElementReference(OccurrenceAt(source), shown->PrepareElementAlias()), "through root");
    // This occurrence has no parent, and the reference through it is absent from the list expected
    // below; the one through the root is moved to the target's root.
    const OzmOccurrencePtr loose = source->CreateOccurrence(nullptr);
    loose->SetRepresentation(rep);
    Named(source->CreateElementReference(loose, shown->PrepareElementAlias()), "through a loose occurrence");
    AddNote(part, {Place(source, part, "placement"), Named(source->CreateAttribute(), "attribute"), shown});

    target->MergeOccTreeWith(&source);
    for (const TestModel& each : {model, Reloaded(model)}) {
        // "shown" was created in the source's representation and now belongs to "rep", the one the
        // target had before.
        EXPECT_THAT(Subjects(each), ElementsAre("merged/placement", "merged/attribute", "rep/shown"));
        const auto tree = FindNamed<OzmOccTree>(each, "merged");
        const auto references = tree->GetImportedElementBaseList();
        ASSERT_THAT(NamesOf(references), ElementsAre("through root"));
        EXPECT_EQ(references.front()->GetSpecifyingOccurrence(), tree->GetRootOccurrence());
        EXPECT_EQ(NameOf(references.front()->GetReferredElement()), "shown");
    }
}

TEST_F(TreeMerge, ARootWithoutARepresentationTakesTheSources) {
    const OzmCompRepPtr rep = OccurrenceAt(source)->GetRepresentation();
    const OzmOccTreePtr bare = source->GetOwnerComponent()->CreateOccTree();
    AddNote(source->GetOwnerComponent(), {source});
    bare->MergeOccTreeWith(&source);
    // The representation changes hands without being copied, and the source's old root no longer
    // counts as a user of it.
    EXPECT_THAT(rep->GetUsingOccurrenceList().Snapshot(), ElementsAre(bare->GetRootOccurrence()));
    EXPECT_THAT(Subjects(model), ElementsAre("?/merged"));
}

TEST_F(TreeMerge, ChangesNothingForItselfADeletedTreeOrAResultThatWouldContainItself) {
    // The source now holds "wrapper", which holds the target. Merging in either direction would
    // leave the surviving tree beneath its own wrapper.
    Place(source, AddTree(model, {target}), "wrapper");
    OzmOccTreePtr self = target, deleted = AddTree(model);
    deleted->DeleteElement();
    const std::string before = Dump(model);

    // Neither call throws. The pointer to the target itself is left set, unlike after a real
    // merge.
    for (OzmOccTreePtr* other : {&self, &deleted}) target->MergeOccTreeWith(other);
    EXPECT_TRUE(self && !deleted);
    const std::string refusal = "the merged occurrence tree would contain itself";
    EXPECT_EQ(FailureOf([&] { target->MergeOccTreeWith(&source); }), refusal);
    EXPECT_EQ(FailureOf([&] { source->MergeOccTreeWith(&self); }), refusal);
    EXPECT_EQ(Dump(model), before);
}

}  // namespace
}  // namespace ozn::test
