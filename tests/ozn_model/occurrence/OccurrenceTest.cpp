/*
 * Exercises occurrence trees, in which a placement takes its children from the tree it is based on
 * and builds them when they are asked for. The fixture gives each of its tests a fresh model of
 * wheel, axle and car; a test edits one level and checks what the levels derived from it show.
 * Refusals are read as text through FailureOf, and a Dump from before and after shows that nothing
 * changed. Other tests send the model through undo or through save and load and compare again.
 * Many accessors build children as they read, so the order of the assertions within a test
 * matters.
 */
#include <gmock/gmock.h>

#include <functional>

#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn_model/property/PropertyHolder.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/References.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

// Counts through the accessor that does not build, so that measuring leaves an omitted child list
// omitted. GetChildOccInstList would create the very children whose absence a test wants to see.
std::size_t BuiltChildren(const OzmOccurrencePtr& occurrence) {
    return occurrence->GetChildOccInstListWithoutBuildForNoxInternalUse().size();
}

/// A car with two axles of two wheels each.
class Occurrence : public testing::Test {
protected:
    // A clone needs a representation owned by the component it goes into; otherwise
    // CreateCloneIntoComponent refuses. The new representation therefore comes first, and its
    // owner names the target component. A map, if given, is filled with the pairs of source and
    // copy.
    OzmOccTreePtr Clone(const OzmOccTreePtr& tree, OzmElementMap* map = nullptr) {
        const OzmCompRepPtr rep = AddRep(model);
        return tree->CreateCloneIntoComponent(rep->GetOwnerComponent(), rep, map);
    }

    // Members are initialised in the order of their declaration, so the model has to stay first
    // and each tree has to follow the trees it places.
    TestModel model{/*undoCount=*/10};
    OzmOccTreePtr wheel = AddTree(model);
    OzmOccTreePtr axle = AddTree(model, {wheel, wheel});
    OzmOccTreePtr car = AddTree(model, {axle, axle});
    // A path lists child indexes from the root down: {0} is the first axle of the car and {0, 1}
    // the second wheel of that axle. Both placements are based on the root of the axle tree.
    OzmOccurrencePtr front = OccurrenceAt(car, {0});
    OzmOccurrencePtr rear = OccurrenceAt(car, {1});
};

// Follows one chain through three trees: the wheel at fleet {0, 0, 0} is based on car {0, 0},
// which is based on axle {0}. Building the fleet's copy therefore needs the car's copy to exist
// first.
TEST_F(Occurrence, BuildsOneLevelOnDemandAndItsBaseFirst) {
    const OzmOccTreePtr fleet = AddTree(model, {car});
    const OzmOccurrencePtr fleetFront = OccurrenceAt(fleet, {0, 0});
    EXPECT_TRUE(fleetFront->IsChildOccInstListOmitted() && front->IsChildOccInstListOmitted());

    // This one call builds two lists: the children of the car's front axle, and from them those of
    // the fleet's. The car's rear axle lies on no path that was asked for and stays omitted, and
    // building alone configures nothing.
    const OzmOccInstPtr first = fleetFront->GetFirstChildOccInst();
    EXPECT_EQ(BuiltChildren(front), 2u);
    EXPECT_TRUE(rear->IsChildOccInstListOmitted());
    EXPECT_FALSE(fleetFront->IsConfigured() || first->IsConfigured());
    EXPECT_EQ(first->GetBaseOccInst(), InstanceAt(car, {0, 0}));
    EXPECT_EQ(first->GetOriginalOccInst(), InstanceAt(axle, {0}));
    EXPECT_EQ(first->GetOriginalConfiguredOccInst(), InstanceAt(axle, {0}));
    // The siblings form a ring: what precedes the first of the two wheels is the last one, at
    // index 1.
    EXPECT_EQ(first->GetPrevInParentOccurrence(), InstanceAt(fleet, {0, 0, 1}));
    EXPECT_EQ(fleetFront->GetOriginalConfiguredOccurrence(), OccurrenceAt(axle));
    EXPECT_EQ(fleetFront->GetComponent(), fleet->GetOwnerComponent());
    EXPECT_EQ(fleetFront->GetOriginalComponent(), axle->GetOwnerComponent());

    const OzmOccurrencePtr left = OccurrenceAt(axle, {0});
    // The wheel below the car's rear axle is not built yet, so one derived occurrence exists.
    // GetDerivedOccurrenceList then builds the other. The count has to be taken before that call,
    // and the snapshot before the expected paths below are walked. The fleet's wheel is missing
    // from the list because it derives from the car's and not directly from the axle's.
    EXPECT_EQ(left->GetCurrentDerivedOccurrences().size(), 1u);
    const auto derived = left->GetDerivedOccurrenceList().Snapshot();
    EXPECT_THAT(derived, ElementsAre(OccurrenceAt(car, {0, 0}), OccurrenceAt(car, {1, 0})));
}

// The chain is car wheel, axle wheel, wheel root. The middle link has no built children, yet a
// child added at the root has to arrive at the configured end.
TEST_F(Occurrence, ANewChildReachesAConfiguredOccurrencePastAnOmittedOneAndOnlyOnce) {
    const OzmOccurrencePtr carWheel = OccurrenceAt(car, {0, 0});
    carWheel->Configure();
    ASSERT_TRUE(carWheel->GetBaseOccurrence()->IsChildOccInstListOmitted());
    // The second wheel of the axle is neither configured nor below anything configured, so it may
    // stay omitted and pick up the bolt when it is built.
    const OzmOccInstPtr bolt = OccurrenceAt(wheel)->AddChildOccurrenceFromOccTree(AddTree(model));
    EXPECT_EQ(BuiltChildren(carWheel), 1u);
    EXPECT_TRUE(OccurrenceAt(axle, {1})->IsChildOccInstListOmitted());

    // Attaching an instance that already hangs there must not hand it down a second time, so the
    // count remains 1.
    OccurrenceAt(wheel)->AttachChildOccInst(bolt);
    EXPECT_EQ(BuiltChildren(carWheel), 1u);
}

// An empty child list can mean "not built yet" or "all children removed". Being configured tells
// the two apart: the building accessor is called on the emptied placement and must not fetch the
// wheel from the base again. Detaching also differs from pruning in that the child lives on.
TEST_F(Occurrence, TheLastChildStaysDetached) {
    const OzmOccTreePtr outer = AddTree(model, {AddTree(model, {wheel})});
    const OzmOccurrencePtr mirror = OccurrenceAt(outer, {0});
    const OzmOccInstPtr child = mirror->GetFirstChildOccInst();
    mirror->DetachChildOccInst(child);
    EXPECT_TRUE(mirror->IsConfigured());
    EXPECT_TRUE(mirror->GetChildOccInstList().empty());
    EXPECT_FALSE(child->IsDeletedObject());
}

// Uses a property that the car's wheel inherits from the axle's to tell an inherited value, a
// cancelled one and a restored one apart.
TEST_F(Occurrence, EditsConfigureUpwardsAndUnconfigureResetsDownwards) {
    InstanceAt(axle, {0})->SetIntegerProperty("Size", 17);
    const OzmOccInstPtr instance = InstanceAt(car, {0, 0});
    const OzmOccurrencePtr placed = instance->GetChildOccurrence();
    // None of these three calls has anything to change: there is no representation of its own to
    // drop, no property to copy (hence 0), and no property called "Absent". An edit without effect
    // must not configure the placement, or it would be cut off from its base for nothing.
    placed->SetRepresentation(OzmCompRepPtr());
    EXPECT_EQ(instance->CopyOccInstPropertiesFrom(InstanceAt(axle, {1})), 0);
    EXPECT_FALSE(instance->RemoveProperty("Absent"));
    EXPECT_FALSE(placed->IsConfigured() || instance->IsConfigured() || front->IsConfigured());

    // A real override configures the occurrence, its instance and the axle above, since the path
    // down to the override has to be kept. The sibling axle is not on that path.
    placed->SetRepresentation(AddRep(model));
    EXPECT_TRUE(placed->IsConfigured() && instance->IsConfigured() && front->IsConfigured());
    EXPECT_FALSE(rear->IsConfigured());
    // "Size" belongs to the base instance, so removing it here cannot erase it there. The removal
    // is recorded on this instance as a cancellation.
    instance->RemoveProperty("Size");
    EXPECT_TRUE(instance->IsCancelledProperty("Size"));

    // Resetting the axle reaches the wheel below it: the cancellation goes, so "Size" shows
    // through again, and the representation falls back to that of the wheel's root. The two
    // children stay built.
    front->Unconfigure();
    EXPECT_FALSE(placed->IsConfigured() || instance->IsConfigured() || front->IsConfigured());
    EXPECT_EQ(BuiltChildren(front), 2u);
    EXPECT_TRUE(instance->HasProperty("Size"));
    EXPECT_EQ(placed->GetUsedRepresentation(), OccurrenceAt(wheel)->GetRepresentation());
}

// The front axle owns neither attribute. It finds one through the tree of its original, the axle,
// and the other through the representation it uses, which is the axle's as well.
TEST_F(Occurrence, HasTheAttributesOfItsOriginalsTreeAndOfItsRepresentation) {
    const OzmAttributePtr ofRep = OccurrenceAt(axle)->GetRepresentation()->CreateAttribute();
    const OzmAttributePtr ofTree = axle->CreateAttribute();
    ofRep->SetAttributeType(_tag_TQ_ATTR_TYPE{40});
    // The list starts with an attribute that does not belong in the result, to show that a call
    // replaces the contents and does not append. With a null list the call just counts.
    std::vector<OzmAttributePtr> found{car->CreateAttribute()};

    EXPECT_EQ(front->GetAllAttribute(nullptr), 2);
    EXPECT_EQ(front->GetAllAttribute(&found), 2);
    EXPECT_THAT(found, ElementsAre(ofTree, ofRep));
    EXPECT_EQ(front->GetAllAttributeOfType(_tag_TQ_ATTR_TYPE{40}, &found), 1);
    EXPECT_THAT(found, ElementsAre(ofRep));
}

// The references live in the car's tree but belong to a placement, so pruning that placement has
// to take them along. Two refer to the front axle and one to the rear, so exactly the rear one may
// remain.
TEST_F(Occurrence, TakesItsAssemblyElementsWithItAlsoAfterUndoAndLoad) {
    const OzmElementAliasPtr alias = front->GetUsedRepresentation()->CreateAttribute()->PrepareElementAlias();
    car->CreateElementReference(front, alias);
    car->CreateElementReference(front, alias);
    const OzmImportedElementBasePtr ofRear = car->CreateElementReference(rear, alias);
    // Check closes an undo step. The property edit lies between two checks, so Undo reverts the
    // edit alone and keeps the references made before the first check.
    model.Undo().Check();
    front->SetIntegerProperty("Edited", 1);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());

    // Undo brings the axle and its references back. The second round shows that the restored
    // references are still tied to the restored axle; without that tie the second prune would
    // leave them behind.
    for (int round = 0; round < 2; ++round) {
        front->GetParentOccInst()->Prune();
        EXPECT_THAT(car->GetImportedElementBaseList().Snapshot(), ElementsAre(ofRear));
        model.Undo().Check();
        ASSERT_TRUE(model.Undo().Undo());
    }

    const ByteVector bytes = SaveModel(model);
    LoadModel(model, bytes);
    std::vector<OzmComponentPtr> components;
    model->CollectAllComponentInModel(&components);
    // Loading replaces the contents of the model, so the car is looked up anew instead of through
    // the fixture's members. Its component was added last and is therefore the last one collected.
    const OzmOccTreePtr loaded = components.back()->GetFirstOccTree();
    InstanceAt(loaded, {0})->Prune();
    EXPECT_EQ(loaded->GetImportedElementBaseList().size(), 1u);
}

// The local struct opens CreateAssyElement to the test by a using-declaration. The member pointer
// still has the type of the base class, so it can be bound to a scope that is not an Access.
TEST_F(Occurrence, ATreeCreatesAssemblyElements) {
    struct Access : OzmOccTreeScope {
        using OzmOccTreeScope::CreateAssyElement;
    };
    const auto create = std::bind_front(&Access::CreateAssyElement, front->GetOwnerOccTreeScope().Get());
    const OzmAttributePtr attribute = front->GetUsedRepresentation()->CreateAttribute();
    EXPECT_EQ(create(front, attribute->PrepareElementAlias())->GetReferredElement(), attribute);
    // A null alias is refused before an element is made, so the list afterwards holds just the one
    // from the call above.
    EXPECT_EQ(FailureOf([&] { create(front, nullptr); }), "!pzReferredAlias.IsNull()");
    EXPECT_EQ(car->GetImportedElementBaseList().size(), 1u);
}

// The argument is the possible holder. The car holds axles that hold wheels, so the wheel is not
// independent of the car. The reverse does not count: the axle places the wheel and is still
// independent of it. Two placements of the same axle depend on each other, and null holds nothing.
TEST_F(Occurrence, IsIndependentOfWhatDoesNotHoldItsOriginal) {
    EXPECT_TRUE(front->IsIndependent(nullptr));
    EXPECT_TRUE(front->IsIndependent(OccurrenceAt(wheel)));
    EXPECT_FALSE(front->IsIndependent(rear));
    EXPECT_FALSE(OccurrenceAt(wheel)->IsIndependent(OccurrenceAt(car)));
}

// Replacing a base pairs the old children with the new ones by index and keeps the existing
// instances, so pointers into the placement stay valid and just change their base.
TEST_F(Occurrence, MovesOntoATreeOfTheSameShape) {
    const OzmOccTreePtr tyre = AddTree(model);
    const OzmOccTreePtr other = AddTree(model, {tyre, tyre});
    // Fetching this instance builds the front axle while the rear one stays omitted, so the two
    // calls below cover a built and an unbuilt placement.
    const OzmOccInstPtr right = InstanceAt(car, {0, 1});
    OzmElementMap map;
    front->ReplaceBaseOccurrence(other, &map);
    rear->ReplaceBaseOccurrence(other, nullptr);

    EXPECT_EQ(right->GetBaseOccInst(), InstanceAt(other, {1}));
    EXPECT_EQ(right->GetChildOccurrence()->GetOriginalOccurrence(), OccurrenceAt(tyre));
    // The map leads from an instance of the old base to its counterpart in the new one, for
    // callers that have to redirect their own links.
    EXPECT_EQ(map.FindOccInst(InstanceAt(axle, {0})), InstanceAt(other, {0}));
    EXPECT_TRUE(rear->IsChildOccInstListOmitted());
    EXPECT_TRUE(OccurrenceAt(axle)->IsDerivedOccurrenceListOmitted());
    EXPECT_THAT(OccurrenceAt(other)->GetCurrentDerivedOccurrences().Snapshot(), ElementsAre(front, rear));

    // Gives one wheel a base that has no counterpart in the axle tree, so the pairing must fail
    // for a child of the front axle and not for the axle itself.
    const OzmOccurrencePtr stray = OccurrenceAt(AddTree(model));
    right->GetChildOccurrence()->SetBaseOccurrenceForNoxInternalUse(stray);
    EXPECT_EQ(FailureOf([&] { front->ReplaceBaseOccurrence(axle, nullptr); }), "! pzNewBaseOcc.IsNull()");
    EXPECT_EQ(right->GetChildOccurrence()->GetBaseOccurrence(), stray);
    // The refusal comes before the first change.
    EXPECT_EQ(front->GetBaseOccurrence(), OccurrenceAt(other));
    EXPECT_EQ(right->GetBaseOccInst(), InstanceAt(other, {1}));
}

// Puts one deviation from the base in each place a clone could lose it: pruned children at the
// rear, a replaced representation, a cancelled property, and marks on the tree, its root and a
// placement.
TEST_F(Occurrence, AClonedTreeKeepsPrunedChildrenOverridesAndAttributes) {
    InstanceAt(axle, {0})->SetIntegerProperty("Size", 17);
    while (const OzmOccInstPtr child = rear->GetFirstChildOccInst()) child->Prune();
    const OzmCompRepPtr spare = AddRep(model);
    OccurrenceAt(car, {0, 1})->SetRepresentation(spare);
    InstanceAt(car, {0, 0})->CancelProperty("Size");
    for (const OzmElementPtr& element : std::vector<OzmElementPtr>{car, OccurrenceAt(car), front}) {
        element->SetBoolProperty("Marked", true);
    }
    // This attribute points at an occurrence inside the cloned tree. In the clone it has to point
    // at the copy of that occurrence, which the last assertion looks up through the map.
    car->CreateAttribute()->AddElementProperty("Target", front);

    OzmElementMap map;
    const OzmOccTreePtr clone = Clone(car, &map);
    const OzmOccurrencePtr newFront = map.FindOccurrence(front);
    EXPECT_EQ(newFront, OccurrenceAt(clone, {0}));
    // The rear axle must stay empty. Had the clone been left unconfigured there, this accessor
    // would build the axle's two wheels again.
    EXPECT_TRUE(OccurrenceAt(clone, {1})->GetChildOccInstList().empty());
    // The representation is shared and not copied: the clone refers to the same object as the car.
    EXPECT_EQ(OccurrenceAt(clone, {0, 1})->GetRepresentation(), spare);
    EXPECT_TRUE(InstanceAt(clone, {0, 0})->IsCancelledProperty("Size"));
    EXPECT_TRUE(clone->HasProperty("Marked") && OccurrenceAt(clone)->HasProperty("Marked") &&
                newFront->HasProperty("Marked"));
    EXPECT_TRUE(clone->GetFirstAttribute()->FindConnectingRelation("Target", newFront));
}

TEST_F(Occurrence, CopiesChildrenWithoutBringingBackThoseOfTheBase) {
    // Both placements are unbuilt and have the same base, so they already show the same children
    // and nothing needs to be built or copied.
    front->CopyChildrenFrom(rear, nullptr);
    EXPECT_TRUE(front->IsChildOccInstListOmitted() && rear->IsChildOccInstListOmitted());

    // The front axle goes from two wheels to three and, after two prunes, to one. Neither
    // Unconfigure nor copying from itself may bring the pruned ones back, and the rear axle then
    // takes over that single child.
    front->AddChildOccurrenceFromOccTree(wheel);
    for (int i = 0; i < 2; ++i) front->GetFirstChildOccInst()->Prune();
    front->Unconfigure();
    front->CopyChildrenFrom(front, nullptr);
    rear->CopyChildrenFrom(front, nullptr);
    EXPECT_EQ(BuiltChildren(front), 1u);
    EXPECT_EQ(BuiltChildren(rear), 1u);
}

TEST_F(Occurrence, CopiedChildrenReplaceTheFormerOnesWhereverTheTargetIsShown) {
    // A fleet shows the car's front axle built; the rear axle has lost a wheel and placed another tree.
    const OzmOccTreePtr fleet = AddTree(model, {car});
    const OzmOccurrencePtr shownFront = OccurrenceAt(fleet, {0, 0});
    // Builds the fleet's view beforehand, so that it holds instances derived from the children
    // about to be replaced.
    shownFront->GetChildOccInstList();
    rear->GetFirstChildOccInst()->Prune();
    rear->AddChildOccurrenceFromOccTree(AddTree(model));
    // The copy deletes the former children, so they are collected first. The pointers keep the
    // objects reachable for the IsDeletedObject check at the end.
    const auto former = front->GetChildOccInstList().Snapshot();

    front->CopyChildrenFrom(rear, nullptr);
    const auto copies = front->GetChildOccInstList().Snapshot();
    const auto sources = rear->GetChildOccInstList().Snapshot();
    // Read without building: the fleet's list must have been brought up to date by the copy
    // itself, not by this question.
    const auto shown = shownFront->GetChildOccInstListWithoutBuildForNoxInternalUse().Snapshot();
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // A copy is based on what its source is based on, not on the source, so later edits of the
        // rear axle's children do not reach the front. The fleet's instances, in contrast, derive
        // from the copies.
        EXPECT_EQ(copies[i]->GetChildOccurrence()->GetBaseOccurrence(),
                  sources[i]->GetChildOccurrence()->GetBaseOccurrence());
        EXPECT_EQ(shown[i]->GetBaseOccInst(), copies[i]);
    }
    for (const OzmOccInstPtr& instance : former) EXPECT_TRUE(instance->IsDeletedObject());

    const TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    EXPECT_EQ(Dump(loaded), Dump(model));
}

// A wheel moves from the front axle to the rear one while a fleet shows the car with both axles built: the fleet shows
// it once, at the rear, as a reload does.
TEST_F(Occurrence, AnInstanceMovedToAnotherOccurrenceIsShownOnceAbove) {
    const OzmOccTreePtr fleet = AddTree(model, {car});
    const OzmOccurrencePtr shownFront = OccurrenceAt(fleet, {0, 0}), shownRear = OccurrenceAt(fleet, {0, 1});
    shownFront->GetChildOccInstList();
    shownRear->GetChildOccInstList();
    // Closes the step that built the trees, so that the undo below takes back the move alone.
    model.Undo().Check();
    const std::string before = Dump(model);

    rear->AttachChildOccInst(front->GetFirstChildOccInst());
    EXPECT_EQ(shownFront->GetChildOccInstList().size(), 1u);
    EXPECT_EQ(shownRear->GetChildOccInstList().size(), 3u);
    const TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    EXPECT_EQ(Dump(loaded), Dump(model));

    model.Undo().Check();
    const std::string after = Dump(model);
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(Dump(model), before);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(Dump(model), after);
}

// The actions share one model and run in turn, so a refusal that left something half done would
// disturb the later ones and show up in the final dump.
TEST_F(Occurrence, RefusesWhatWouldBreakATreeAndChangesNothing) {
    const OzmOccurrencePtr root = OccurrenceAt(car);
    const OzmOccurrencePtr deep = OccurrenceAt(car, {0, 0});
    // An instance without a child occurrence. It serves two cases: as a parent for the root, which
    // may have none, and as a child, which is refused because it places nothing.
    const OzmOccInstPtr childless = car->CreateOccInst(nullptr);
    // An occurrence of the car's own, between the root and a placement.
    const OzmOccurrencePtr group = car->CreateOccurrence(nullptr);
    group->AttachParentOccInst(car->CreateOccInst(nullptr));
    root->AttachChildOccInst(group->GetParentOccInst());
    group->AddChildOccurrenceFromOccTree(wheel);
    const OzmOccTreePtr gone = AddTree(model);
    gone->DeleteElement();
    // Each entry pairs the expected failure text with the action that causes it; many of the texts
    // are the violated condition itself. For example, the front axle has two children and the
    // wheel none, so replacing its base breaks the equal size of the two lists. The car's root has
    // no base while the front axle has one, so copying between them breaks the equality of bases.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"!IsRoot()", [&] { root->Unconfigure(); }},
        {"!IsRoot()", [&] { root->AttachParentOccInst(childless); }},
        {"!pTreeScope.IsNull()", [&] { model.Create<OzmOccurrence>()->IsRoot(); }},
        {"pChild->GetOwnerOccTree() == GetOwnerOccTree()", [&] { root->AttachChildOccInst(InstanceAt(axle, {0})); }},
        {"!pChild->GetChildOccurrence().IsNull()", [&] { rear->AttachChildOccInst(childless); }},
        {"pzSubTree != GetOwnerOccTree()", [&] { rear->AddChildOccurrenceFromOccTree(car); }},
        {"!pzSubTree->IsDeletedObject()", [&] { root->AddChildOccurrenceFromOccTree(gone); }},
        {"pzRoot->GetParentOccInst().IsNull()", [&] { car->SetRootOccurrence(front); }},
        {"! pzBaseOcc.IsNull()", [&] { root->ReplaceBaseOccurrence(axle, nullptr); }},
        {"pzBaseOcc->IsRoot()", [&] { deep->ReplaceBaseOccurrence(wheel, nullptr); }},
        {"listSrcChild.size() == listDstChild.size()", [&] { front->ReplaceBaseOccurrence(wheel, nullptr); }},
        {"GetBaseOccurrence() == pzSource->GetBaseOccurrence()", [&] { front->CopyChildrenFrom(root, nullptr); }},
        {"an occurrence would lie below itself", [&] { deep->AttachChildOccInst(front->GetParentOccInst()); }},
        {"an occurrence would lie below itself", [&] { front->AttachChildOccInst(front->GetParentOccInst()); }},
        {"an occurrence would lie below itself", [&] { front->AttachParentOccInst(deep->GetParentOccInst()); }},
        {"the source lies below or above this occurrence", [&] { root->CopyChildrenFrom(group, nullptr); }},
        {"the source lies below or above this occurrence", [&] { group->CopyChildrenFrom(root, nullptr); }},
        {"pzCompRep->GetOwnerComponent() == pzNewOwner",
         [&] { car->CreateCloneIntoComponent(axle->GetOwnerComponent(), root->GetRepresentation(), nullptr); }},
    };
    // Taken after the set-up, so that the comparison covers the refused actions and nothing else.
    const std::string before = Dump(model);
    for (const auto& [message, action] : cases) EXPECT_EQ(FailureOf(action), message);
    EXPECT_EQ(Dump(model), before);
}

// Tries the ways in which a tree can come to lie inside itself: adding a subtree, replacing a
// base, copying children, and attaching from either end. Cycles may run over several trees, as in
// car, axle, wheel and back to the car.
TEST_F(Occurrence, NoRoadLetsATreeContainItself) {
    const OzmOccTreePtr fleet = AddTree(model, {car});
    // A crate that places a box whose one child is unbuilt: the box has the crate's shape.
    const OzmOccTreePtr box = AddTree(model, {wheel});
    const OzmOccTreePtr crate = AddTree(model, {box});
    // A placement of the axle that places the car, and another placement of the axle inside the car's.
    const OzmOccTreePtr holder = AddTree(model, {axle});
    OccurrenceAt(holder, {0})->AddChildOccurrenceFromOccTree(car);
    const OzmOccTreePtr spare = AddTree(model, {axle});
    OccurrenceAt(spare, {0})->AddChildOccurrenceFromOccTree(fleet);
    // An occurrence of the car's own that is derived from its root, on an instance of no parent yet.
    const OzmOccurrencePtr loop = car->CreateOccurrence(OccurrenceAt(car));
    const OzmOccInstPtr loose = car->CreateOccInst(nullptr);
    loop->AttachParentOccInst(loose);
    // The sources are chosen to pass the simpler checks first. The crate's root and the box each
    // have one child, so their shapes agree. The placements in holder and spare are based on the
    // axle, as the front axle is, so copying is allowed as far as the bases go. What remains to
    // refuse them is the search for a cycle, directly through the car or through the fleet that
    // places it.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"pzSubTree != GetOwnerOccTree()", [&] { OccurrenceAt(car)->AddChildOccurrenceFromOccTree(car); }},
        {"an occurrence tree would contain itself", [&] { OccurrenceAt(wheel)->AddChildOccurrenceFromOccTree(car); }},
        {"an occurrence tree would contain itself", [&] { front->AddChildOccurrenceFromOccTree(fleet); }},
        {"an occurrence tree would contain itself",
         [&] { OccurrenceAt(crate, {0})->ReplaceBaseOccurrence(crate, nullptr); }},
        {"an occurrence tree would contain itself",
         [&] { front->CopyChildrenFrom(OccurrenceAt(holder, {0}), nullptr); }},
        {"an occurrence tree would contain itself",
         [&] { front->CopyChildrenFrom(OccurrenceAt(spare, {0}), nullptr); }},
        {"an occurrence tree would contain itself", [&] { OccurrenceAt(car)->AttachChildOccInst(loose); }},
        {"an occurrence tree would contain itself", [&] { loop->AttachParentOccInst(front->GetParentOccInst()); }},
    };
    const std::string before = Dump(model);
    for (const auto& [message, action] : cases) EXPECT_EQ(FailureOf(action), message);
    EXPECT_EQ(Dump(model), before);

    // What closes no cycle still goes.
    OccurrenceAt(spare)->AddChildOccurrenceFromOccTree(holder);

    // A base in the same tree that leads nowhere back closes no cycle; one that does makes a file damaged.
    rear->SetBaseOccurrenceForNoxInternalUse(front);
    // "(did not fail)" is what FailureOf returns for an action that succeeds. The chain from the
    // rear axle to the front one ends at the axle's root.
    EXPECT_EQ(FailureOf([&] { LoadModel(TestModel(), SaveModel(model)); }), "(did not fail)");
    // This setter takes the base without a check, so the cycle of fleet, car, axle and fleet gets
    // into the file, and it is the load that refuses it.
    OccurrenceAt(axle, {0})->SetBaseOccurrenceForNoxInternalUse(OccurrenceAt(fleet));
    EXPECT_EQ(FailureOf([&] { LoadModel(TestModel(), SaveModel(model)); }), "an occurrence tree contains itself");
}

/// Places `base`, which may lie anywhere in its tree, under `host`, as a caller can: by an occurrence derived from it.
OzmOccurrencePtr PlaceUnder(const OzmOccurrencePtr& host, const OzmOccurrencePtr& base) {
    // The instance and the occurrence are made in the host's own tree, because attaching a child
    // owned by another tree is refused.
    const OzmOccTreePtr tree = host->GetOwnerOccTree();
    const OzmOccInstPtr instance = tree->CreateOccInst(nullptr);
    const OzmOccurrencePtr placed = tree->CreateOccurrence(base);
    try {
        // The order matters: an instance can be attached below the host only once it has a child
        // occurrence.
        placed->AttachParentOccInst(instance);
        host->AttachChildOccInst(instance);
    } catch (...) {
        // After a refusal both new objects are removed, so the model dumps as it did before the
        // call. Rethrowing keeps the original message for the caller to compare.
        instance->DeleteElement();
        placed->DeleteElement();
        throw;
    }
    return placed;
}

/// Counts the occurrences met below a root, bases expanded; it ends only if no occurrence reaches itself.
std::size_t Expanded(const OzmOccurrencePtr& occurrence) {
    std::size_t count = 1;
    // Uses the building accessor, so placements that were still omitted are counted too, and stay
    // built afterwards. Every instance met must have a child occurrence.
    for (const OzmOccInstPtr& instance : occurrence->GetChildOccInstList())
        count += Expanded(instance->GetChildOccurrence());
    return count;
}

// The placements here are based on occurrences inside a tree and not on its root. A search that
// looked just at which trees are placed would miss them: the shelf never places the car, yet it
// reaches axle and wheel through the front axle.
TEST_F(Occurrence, NoRoadClosesACycleThroughAPlacementOfAnInnerOccurrence) {
    // A shelf that holds, not the car, but a placement of the car's front axle: the shelf reaches the wheel that way.
    const OzmOccTreePtr shelf = AddTree(model);
    const OzmOccurrencePtr onShelf = PlaceUnder(OccurrenceAt(shelf), front);
    const OzmOccTreePtr bench = AddTree(model, {wheel});
    OccurrenceAt(bench, {0})->AddChildOccurrenceFromOccTree(shelf);  // A bench's wheel carries a shelf: no cycle.
    const OzmOccurrencePtr builtWheel = OccurrenceAt(car, {0, 1});
    // A pair of the car's axles has the axle's shape: the rear axle could take it as its base.
    const OzmOccTreePtr pair = AddTree(model);
    PlaceUnder(OccurrenceAt(pair), front);
    PlaceUnder(OccurrenceAt(pair), rear);
    // Occurrences of the axle's own derived from the shelf, one loose and one on an instance of no parent yet.
    const OzmOccurrencePtr loose = axle->CreateOccurrence(OccurrenceAt(shelf));
    const OzmOccInstPtr unplaced = axle->CreateOccInst(nullptr);
    axle->CreateOccurrence(OccurrenceAt(shelf))->AttachParentOccInst(unplaced);
    // MergeOccTreeWith takes the address of a tree pointer, so the shelf is passed through a
    // variable of its own.
    OzmOccTreePtr source = shelf;

    // Two traces. The wheel taking the shelf gives shelf, front axle, axle, wheel, shelf. The rear
    // axle taking the pair as its base would give it a child that is itself a placement of the
    // rear axle. In the copying case both wheels have the wheel's root as base, so it is the shelf
    // carried on the bench that closes the cycle.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"an occurrence tree would contain itself", [&] { OccurrenceAt(wheel)->AddChildOccurrenceFromOccTree(shelf); }},
        {"an occurrence tree would contain itself", [&] { PlaceUnder(OccurrenceAt(wheel), onShelf); }},
        {"an occurrence tree would contain itself", [&] { PlaceUnder(OccurrenceAt(wheel), builtWheel); }},
        {"an occurrence tree would contain itself", [&] { rear->ReplaceBaseOccurrence(pair, nullptr); }},
        {"an occurrence tree would contain itself",
         [&] { OccurrenceAt(axle, {0})->CopyChildrenFrom(OccurrenceAt(bench, {0}), nullptr); }},
        {"an occurrence tree would contain itself", [&] { OccurrenceAt(axle)->AttachChildOccInst(unplaced); }},
        {"an occurrence tree would contain itself", [&] { loose->AttachParentOccInst(InstanceAt(axle, {0})); }},
        {"the merged occurrence tree would contain itself", [&] { wheel->MergeOccTreeWith(&source); }},
    };
    const std::string before = Dump(model);
    for (const auto& [message, action] : cases) EXPECT_EQ(FailureOf(action), message);
    EXPECT_EQ(Dump(model), before);
}

// The counterpart to the refusals above: placing inner occurrences is allowed as long as no path
// leads back.
TEST_F(Occurrence, ADeepPlacementOfAnInnerOccurrenceIsKeptAndLoads) {
    // A rack places a shelf that holds a wheel built inside the car, and the car's rear axle.
    const OzmOccTreePtr shelf = AddTree(model);
    PlaceUnder(OccurrenceAt(shelf), OccurrenceAt(car, {0, 1}));
    PlaceUnder(OccurrenceAt(shelf), rear);
    const OzmOccTreePtr rack = AddTree(model, {shelf, shelf});
    // A wheel of the car can still carry something that does not reach back.
    OccurrenceAt(wheel)->AddChildOccurrenceFromOccTree(AddTree(model));
    // Each wheel now carries one added part and counts as 2. A shelf is 1 for itself, 2 for the
    // single wheel, 1 for the rear axle and 2 * 2 for its wheels, which makes 8. Two shelves and
    // the rack's root give 17.
    EXPECT_EQ(Expanded(OccurrenceAt(rack)), 1 + 2 * (1 + 2 + 1 + 2 * 2));

    const TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));
}

// The root takes id 1 and the deleted occurrence 2, so the next one gets 3 and not the freed 2.
// Instances have a counter of their own and start at 1.
TEST_F(Occurrence, IdsAreNeverReusedAndTheCountersAreStored) {
    const OzmOccTreePtr tree = car->GetOwnerComponent()->CreateOccTree();
    const OzmOccurrencePtr first = tree->GetRootOccurrence();
    tree->CreateOccurrence(nullptr)->DeleteElement();
    const OzmOccurrencePtr third = tree->CreateOccurrence(nullptr);
    EXPECT_THAT((std::vector{first->GetId(), third->GetId(), tree->CreateOccInst(nullptr)->GetId()}),
                ElementsAre(1, 3, 1));

    // Changing the root configures the new one. The former root loses its role but is not deleted.
    tree->SetRootOccurrence(third);
    EXPECT_TRUE(third->IsRoot() && third->IsConfigured());
    EXPECT_FALSE(first->IsRoot() || first->IsDeletedObject());

    const ByteVector contents =
        StoreBare([&](OzmArchive& ar) { first->GetOwnerOccTreeScope()->SerializeContents(ar); });
    // The contents of the scope end with two 32-bit counters, the one for occurrences before the
    // one for instances: 3 and 1, the last ids handed out.
    EXPECT_EQ(ByteVector(contents.end() - 8, contents.end()), Bytes().I32(3).I32(1).Get());
}

TEST_F(Occurrence, ANegativeIdCounterIsRefused) {
    const OzmOccTreePtr tree = car->GetOwnerComponent()->CreateOccTree();
    // The tree's own scope, and the component's scope that holds the tree.
    const std::vector<OzmElementOwnerScopePtr> scopes = {tree->GetRootOccurrence()->GetOwnerOccTreeScope(),
                                                         tree->GetElementOwnerScope()};
    // Two scopes with two counters each give four damaged files.
    for (const OzmElementOwnerScopePtr& scope : scopes) {
        const ByteVector contents = StoreBare([&](OzmArchive& ar) { scope->SerializeContents(ar); });
        // Each scope ends with its two counters.
        for (const std::size_t end : {contents.size() - 4, contents.size()}) {
            // Starts from the intact bytes each time, so one counter is damaged at a time. Four
            // bytes of 0xFF read as -1 in a signed 32-bit number.
            ByteVector damaged = contents;
            std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(end) - 4,
                      damaged.begin() + static_cast<std::ptrdiff_t>(end), 0xFF);
            EXPECT_EQ(
                ArchiveFailureOf([&] { LoadBare(damaged, [&](OzmArchive& ar) { scope->SerializeContents(ar); }); }),
                OzmArchiveException::generic);
        }
    }
}

// A damaged counter may stand at the end of its range. The next id would overflow into one that the next load
// refuses, so making the object fails instead, and the model still saves as a file that loads.
TEST_F(Occurrence, ACounterAtTheEndOfItsRangeHandsOutNoFurtherId) {
    const OzmOccTreePtr tree = car->GetOwnerComponent()->CreateOccTree();
    const OzmElementOwnerScopePtr treeScope = tree->GetRootOccurrence()->GetOwnerOccTreeScope();
    const OzmElementOwnerScopePtr componentScope = tree->GetElementOwnerScope();
    const OzmComponentPtr component = tree->GetOwnerComponent();
    // The offsets follow the layout of the contents: the last counter ends at 0, the one before it
    // at 4, and the component's attribute counter at 8. The attribute entry also saves the model
    // within the guarded action, so a failure in either step counts.
    const struct {
        const char* counter;
        OzmElementOwnerScopePtr scope;
        std::size_t fromEnd;  // where the counter ends, counted from the end of the scope's contents
        std::function<void()> make;
    } cases[] = {
        {"occurrences", treeScope, 4, [&] { tree->CreateOccurrence(nullptr); }},
        {"placements", treeScope, 0, [&] { tree->CreateOccInst(nullptr); }},
        {"representations", componentScope, 4, [&] { AddRep(model, component); }},
        {"trees", componentScope, 0, [&] { component->CreateOccTree(); }},
        {"attributes", componentScope, 8,
         [&] {
             component->CreateAttribute();
             SaveModel(model);
         }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.counter);
        ByteVector contents = StoreInDocument(model, [&](OzmArchive& ar) { entry.scope->SerializeContents(ar); });
        const auto end = contents.end() - static_cast<std::ptrdiff_t>(entry.fromEnd);
        // Kept to put the working counter back at the end of the round; otherwise the next entry
        // would run into the exhausted counter of this one.
        const ByteVector kept = contents;
        // 0x7FFFFFFF is INT32_MAX, a valid value that loads without complaint. It leaves no room
        // for a next id, so the condition iLast < INT32_MAX fails as soon as one is needed.
        std::copy_n(Bytes().I32(0x7FFFFFFF).Get().begin(), 4, end - 4);
        LoadFromDocument(model, contents, [&](OzmArchive& ar) { entry.scope->SerializeContents(ar); });
        EXPECT_EQ(FailureOf(entry.make), "iLast < INT32_MAX");
        EXPECT_NO_THROW(LoadModel(TestModel(), SaveModel(model)));
        LoadFromDocument(model, kept, [&](OzmArchive& ar) { entry.scope->SerializeContents(ar); });
    }
}

// Stores the model in the older format, selected by the version given for "OZN", and lets the load
// number the objects. New ids continue after the stored counters. The car's tree had used 1 to 3
// for its root and two axles, so they become 4, 5 and 6; its two instances had used 1 and 2, so
// the second one becomes 4. The tree itself goes from 1 to 2.
TEST_F(Occurrence, AnOldFileWithoutIdsIsNumberedFromTheCounters) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, {{"OZN", 1}});
    model->Serialize(ar);
    ar.Close();

    const TestModel loaded;
    LoadModel(loaded, BytesOf(file));
    std::vector<OzmComponentPtr> components;
    loaded->CollectAllComponentInModel(&components);
    const OzmOccTreePtr tree = components.back()->GetFirstOccTree();
    EXPECT_EQ(tree->GetId(), 2);
    EXPECT_THAT(
        (std::vector{OccurrenceAt(tree)->GetId(), OccurrenceAt(tree, {0})->GetId(), OccurrenceAt(tree, {1})->GetId()}),
        ElementsAre(4, 5, 6));
    EXPECT_EQ(InstanceAt(tree, {1})->GetId(), 4);
}

TEST_F(Occurrence, AFileWhoseLinksFormACycleIsRefused) {
    // Saving accepts the damaged links, and the load into a throwaway model is what detects them,
    // so the fixture's model can be damaged again for the next case.
    const auto loadFailure = [&] { return FailureOf([&] { LoadModel(TestModel(), SaveModel(model)); }); };

    front->SetBaseOccurrenceForNoxInternalUse(rear);
    rear->SetBaseOccurrenceForNoxInternalUse(front);
    EXPECT_EQ(loadFailure(), "an occurrence is derived from itself");
    // Mending one of the two links is enough: front, rear, axle is a chain that ends. The next
    // failure then comes from its own damage and not from this one.
    rear->SetBaseOccurrenceForNoxInternalUse(OccurrenceAt(axle));

    const OzmOccInstPtr instance = front->GetParentOccInst();
    instance->SetBaseInstanceForNoxInternalUse(instance);
    EXPECT_EQ(loadFailure(), "an occurrence instance is derived from itself");
    instance->SetBaseInstanceForNoxInternalUse(InstanceAt(axle, {0}));

    const OzmOccurrencePtr below = OccurrenceAt(car, {0, 0});
    // Hangs the front axle's instance below a wheel of that same axle, past the checks of the
    // normal attachment.
    below->AttachChildOccInstWithoutConfigureForNoxInternalUse(instance);
    EXPECT_EQ(loadFailure(), "an occurrence lies below itself");
    // Deleting the tree has to come to an end although its children now form a loop, and it must
    // still reach the occurrences inside that loop.
    car->DeleteElement();
    EXPECT_TRUE(below->IsDeletedObject());
}

// The model's own tree, under whose root a program hangs its top assemblies, is a tree like the others: attaching it to
// itself, or placing it inside a tree that hangs under it, is refused, and the model saves and loads as before.
TEST(OccurrenceTree, TheModelsCurrentTreeCannotContainItself) {
    TestModel model;
    const OzmOccTreePtr current = model->GetCurrentOccTree();
    ASSERT_TRUE(current);
    const OzmOccTreePtr part = AddTree(model), assembly = AddTree(model, {part});
    model->AttachOccTree(assembly);
    const std::string before = Dump(model);
    const std::function<void()> roads[] = {
        [&] { model->AttachOccTree(current); },
        [&] { OccurrenceAt(assembly)->AddChildOccurrenceFromOccTree(current); },
        [&] { OccurrenceAt(assembly, {0})->AddChildOccurrenceFromOccTree(current); },
        [&] { OccurrenceAt(part)->AddChildOccurrenceFromOccTree(current); },
    };
    // Any failure will do here, since the roads need not be refused with the same text.
    for (const auto& road : roads) EXPECT_NE(FailureOf(road), "(did not fail)");
    EXPECT_EQ(Dump(model), before);
    EXPECT_EQ(Dump(Reloaded(model)), before);
}

}  // namespace
}  // namespace ozn::test
