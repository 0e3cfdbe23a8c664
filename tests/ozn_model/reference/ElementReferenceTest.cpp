/*
 * Checks references that lead to an element of another owner through its alias. A bound reference
 * has the alias itself; a waiting one has a root and an index path and is listed at an owner until
 * a lookup finds the alias. The fixture puts `target` into `rep`, `rep` into `part`, and makes
 * references from `user`. Many tests save the model, load it into another one and look at where
 * the references lead there, also after undo, re-homing and swapping. The AttributeElements tests
 * use the same fixture for elements linked under the keys of an attribute.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn/model/reference/OzmImportedElement.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/TestModel.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The vector goes in with an entry and the count as -1, so a call that leaves either of them alone
// is noticed: an unknown key must give an empty vector and the count 0.
std::vector<OzmElementPtr> Described(const OzmAttributePtr& attribute, const char* key) {
    std::vector<OzmElementPtr> elements{attribute};
    std::int32_t count = -1;
    attribute->GetElementPropertyAsElement(key, &count, &elements);
    EXPECT_EQ(count, std::ssize(elements));
    return elements;
}

std::uint64_t WaitingAt(const OzmElementOwnerPtr& owner) {
    return owner->GetAliasUnloadedImportedElementBaseList()->GetCount();
}

/// A part whose representation holds `target`, and another component to refer to it from.
class ElementReference : public testing::Test {
protected:
    OzmCompRepPtr AddRep() {
        const OzmCompRepPtr added = model.Create<OzmCompRep>();
        part->AddRepresentation(added);
        return added;
    }

    OzmImportedElementBasePtr Refer() { return user->CreateElementReference(nullptr, target->PrepareElementAlias()); }

    /// Checks that the model comes back from a document as it is, and returns the copy's first reference.
    OzmImportedElementBasePtr ReloadedReference() {
        LoadModel(copy, SaveModel(model));
        EXPECT_EQ(Dump(copy, Detail::Stored), Dump(model, Detail::Stored));
        std::vector<OzmComponentPtr> components;
        copy->CollectAllComponentInModel(&components);
        // The last component is `user` as long as a test creates none after it, and it must have
        // at least one reference, since front() is taken without a check.
        return components.back()->GetImportedElementBaseList().front();
    }

    TestModel model{/*undoCount=*/10};
    TestModel copy;
    OzmComponentPtr part = model->CreateComponent(OzmComponentType{1});
    OzmComponentPtr user = model->CreateComponent(OzmComponentType{1});
    // Members are initialised in the order in which they stand: AddRep() uses `model` and `part`,
    // and `target` is created in `rep`, so none of these may be moved below its user.
    OzmCompRepPtr rep = AddRep();
    OzmAttributePtr target = rep->CreateAttribute();
};

TEST_F(ElementReference, IsEitherBoundOrWaitingWithAPath) {
    const OzmImportedElementBasePtr reference = Refer();
    // The first index is the alias of `rep` in `part`, the second the alias of `target` in `rep`;
    // each is the first of its owner, hence "1/1".
    const OzmAliasPath path(part, "1/1");
    EXPECT_EQ(reference->GetReferredElementAliasPath(), path);
    EXPECT_FALSE(reference->GetReferredAliasPath().IsValid());

    // No alias has the index 2 in `rep`, so the lookup fails. The call also takes the reference
    // off the alias it was bound to.
    reference->SetUnloadedAlias(nullptr, {part, "1/2"}, rep);
    EXPECT_FALSE(reference->FindLoadedAlias());
    EXPECT_FALSE(reference->GetReferredElement());
    EXPECT_TRUE(target->GetElementAlias()->GetElementReferenceList().empty());

    reference->SetUnloadedAlias(nullptr, path, part);
    EXPECT_EQ(WaitingAt(rep), 0u);
    EXPECT_EQ(WaitingAt(part), 1u);
    // The lookup binds the reference and ends its waiting at `part`. The path it was given stays
    // readable, whereas a reference that was created bound had no valid one above.
    EXPECT_TRUE(reference->FindLoadedAlias());
    EXPECT_EQ(reference->GetReferredElement(), target);
    EXPECT_EQ(reference->GetReferredAliasPath(), path);
    EXPECT_EQ(WaitingAt(part), 0u);
}

TEST_F(ElementReference, StopsWaitingWhenDeletedAndWaitsAgainAfterUndo) {
    const OzmAliasPath path(part, "1/7");
    const OzmImportedElementBasePtr reference = user->CreateElementReference(nullptr, path);
    // Closes the step that created the reference. The new path and the deletion then form one
    // step, so a single Undo() brings back the reference with "1/7", waiting at `part` and not at
    // `user`.
    model.Undo().Check();
    reference->SetUnloadedAlias(nullptr, {user, "3"}, user);
    reference->DeleteElement();
    EXPECT_EQ(WaitingAt(part) + WaitingAt(user), 0u);

    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(reference->GetReferredAliasPath(), path);
    EXPECT_EQ(WaitingAt(part), 1u);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(WaitingAt(part) + WaitingAt(user), 0u);
}

TEST_F(ElementReference, LoadsBoundEvenIfTheOwnerOfItsAliasHadNoneItself) {
    user->CreateElementReference(nullptr, rep->CreateElementAlias(target));
    // The alias was made for `target` alone. Without one for `rep` as well, no index path could
    // lead from `part` to the target in a document.
    EXPECT_TRUE(rep->GetElementAlias());
    EXPECT_TRUE(ReloadedReference()->GetReferredElement());
}

TEST_F(ElementReference, LoadsUnboundWhenItsPathLeadsThroughADeletedRepresentation) {
    Refer()->SetUnloadedAlias(nullptr, {part, "1/1"}, part);
    rep->DeleteElement();
    target = nullptr;
    rep = nullptr;
    const OzmImportedElementBasePtr loaded = ReloadedReference();
    EXPECT_FALSE(loaded->GetReferredElementAlias());
    // The loaded reference still has a path with a root, but it does not wait there for an alias
    // that can no longer come.
    EXPECT_EQ(WaitingAt(loaded->GetReferredAliasPath().GetRootElement()), 0u);
}

TEST_F(ElementReference, LoadsUnboundWhenItsRootWasDeleted) {
    Refer()->SetUnloadedAlias(nullptr, {part, "1/1"}, part);
    part->DeleteElement();
    EXPECT_FALSE(ReloadedReference()->GetReferredElementAlias());
}

TEST_F(ElementReference, CannotBeStoredWithARootThatIsNoComponent) {
    const OzmCompRepPtr loose = model.Create<OzmCompRep>();
    user->CreateElementReference(nullptr, OzmAliasPath(loose, "1"));
    // FailureOf() gives the text of the condition that failed, which here is a plain `false`.
    EXPECT_EQ(FailureOf([&] { SaveModel(model); }), "false");
}

/// The "Number" of what each reference of the model leads to in a document of it, or "none".
std::vector<std::string> NumbersInDocumentOf(const TestModel& model) {
    // A new model for each call, so nothing from an earlier document can answer. The result has
    // one entry per reference, by component and then in the order of its list; an element without
    // a "Number" gives "none" just as a missing one does.
    TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    std::vector<OzmComponentPtr> components;
    loaded->CollectAllComponentInModel(&components);
    std::vector<std::string> numbers;
    for (const OzmComponentPtr& component : components) {
        for (const OzmImportedElementBasePtr& reference : component->GetImportedElementBaseList()) {
            std::int32_t number = 0;
            const OzmElementPtr element = reference->GetReferredElement();
            numbers.push_back(element && element->GetIntegerProperty("Number", &number) ? std::to_string(number)
                                                                                        : "none");
        }
    }
    return numbers;
}

TEST_F(ElementReference, ABoundReferenceIntoNoComponentIsStoredAsDescribingNothing) {
    const OzmCompRepPtr loose = model.Create<OzmCompRep>();
    const OzmAttributePtr inside = loose->CreateAttribute();
    inside->SetIntegerProperty("Number", 1);
    const OzmImportedElementBasePtr reference = user->CreateElementReference(nullptr, inside->PrepareElementAlias());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("none"));
    // Only the document lacks the target; saving leaves the reference in the model bound.
    EXPECT_EQ(reference->GetReferredElement(), inside);
}

TEST_F(ElementReference, SavingGivesAnOwnerOnTheWayItsAliasWithoutAStepAndTheReferenceLoads) {
    target->SetIntegerProperty("Number", 7);
    const OzmImportedElementBasePtr reference = Refer();
    // Takes the alias from `rep`, so that the save below has to make a new one before it can write
    // a path to `target`.
    rep->ClearRelationsInElementOwner();
    ASSERT_TRUE(model.Undo().Check());
    target->SetIntegerProperty("Number", 8);
    ASSERT_TRUE(model.Undo().Check());

    const ByteVector bytes = SaveModel(model);
    // Check() returns true if it closed a step with changes. False here means that the alias made
    // by the save was not recorded as an edit.
    EXPECT_FALSE(model.Undo().Check());
    EXPECT_EQ(SaveModel(model), bytes);
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("8"));

    // Undo goes straight from 8 to 7, and saving in the undone state must not drop the step that
    // Redo() needs next.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("7"));
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("8"));
    EXPECT_FALSE(model.Undo().Redo());
}

TEST_F(ElementReference, SurvivesDetachAndReHomingAndEveryDocumentFindsItsTarget) {
    target->SetIntegerProperty("Number", 7);
    rep->SetIntegerProperty("Number", 9);
    Refer();
    // This one leads to `rep` itself, whose 9 tells it from the reference to `target` with its 7.
    user->CreateElementReference(nullptr, rep->PrepareElementAlias());
    const OzmComponentPtr other = model->CreateComponent(OzmComponentType{1});
    const OzmComponentPtr third = model->CreateComponent(OzmComponentType{1});

    // Taken from one component to another, with the references to it and into it.
    other->AddRepresentation(rep);
    EXPECT_TRUE(part->GetElementAliasList().empty());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("7", "9"));

    // Out of every component, what leads into it is in no document; the reference to it as a whole goes with its
    // alias.
    rep->DetachFromOwnerComponent();
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("none"));
    third->AddRepresentation(rep);
    // Only the reference to `target` comes back; the one to `rep` was lost with the alias at the
    // detaching.
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("7"));
}

TEST_F(ElementReference, FollowsSwappedContentsAndNeverAStalePath) {
    target->SetIntegerProperty("Number", 7);
    Refer();
    const OzmCompRepPtr swapped = model.Create<OzmCompRep>();
    const OzmAttributePtr stranger = swapped->CreateAttribute();
    stranger->SetIntegerProperty("Number", 2);
    // Gives the stranger the index in `swapped` that `target` has in `rep`. If a save after the
    // swap used the old path "1/1", it would reach the stranger and yield "2" instead of "none".
    stranger->PrepareElementAlias();
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("7"));

    rep->SwapCompRepContents(swapped);
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("none"));
    // Where the swapped contents go, the reference follows.
    model->CreateComponent(OzmComponentType{1})->AddRepresentation(swapped);
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("7"));
}

TEST_F(ElementReference, AnAssemblyElementNeedsTheOccurrenceThatShowsItsElement) {
    const OzmOccTreePtr tree = part->CreateOccTree(rep);
    const OzmOccurrencePtr occurrence = tree->GetRootOccurrence();
    const OzmElementAliasPtr alias = target->PrepareElementAlias();
    const auto element = tree->CreateElementReference(occurrence, alias).DynamicCast<OzmAssyElement>();
    ASSERT_TRUE(element && element->IsAssyElement());
    EXPECT_EQ(element->GetSpecifyingOccurrence(), occurrence);

    // The occurrence shows `rep`, but this alias belongs to an attribute of a newly added
    // representation.
    EXPECT_THAT(FailureOf([&] {
                    element->SetLoadedAssyElementData(occurrence, AddRep()->CreateAttribute()->PrepareElementAlias());
                }),
                testing::StartsWith("pzOcc->GetUsedRepresentation() =="));
    // Here the alias fits, but the occurrence belongs to a second tree and not to the one that
    // owns the element.
    EXPECT_EQ(
        FailureOf([&] { element->SetLoadedAssyElementData(part->CreateOccTree(rep)->GetRootOccurrence(), alias); }),
        "GetElementOwner() == pzOcc->GetOwnerOccTree()");
    EXPECT_EQ(FailureOf([&] { element->SetUnloadedAlias(nullptr, alias->GetAliasPath(), rep); }),
              "!pzSpecifyingOcc.IsNull()");
    EXPECT_EQ(FailureOf([&] { Refer()->SetUnloadedAlias(occurrence, alias->GetAliasPath(), rep); }),
              "pzSpecifyingOcc.IsNull()");
    EXPECT_EQ(element->GetReferredElement(), target);
    // Called for its comparison of the two dumps. It needs a reference at `user`, which the
    // Refer() in the refused call above has left there.
    ReloadedReference();
}

using AttributeElements = ElementReference;

TEST_F(AttributeElements, OfTheSameOwnerAreLinkedOncePerKeyInTheOrderAsked) {
    const OzmAttributePtr attribute = rep->CreateAttribute();
    const OzmAttributePtr other = rep->CreateAttribute();
    EXPECT_TRUE(attribute->AddElementProperty("A", target));
    // The new element goes in front of the one named first, so "A" becomes `other`, `target`.
    // Adding `other` again is then refused because that key already has it.
    EXPECT_TRUE(attribute->InsertElementProperty("A", target, other));
    EXPECT_FALSE(attribute->AddElementProperty("A", other));
    EXPECT_TRUE(attribute->AddElementProperty("B", target));
    EXPECT_EQ(FailureOf([&] { attribute->AddElementProperty("A", nullptr); }), "pzElement.IsNull()");
    EXPECT_THAT(Described(attribute, "A"), ElementsAre(other, target));
    EXPECT_TRUE(attribute->IsConnectedAttributeTo(target, "B"));
    EXPECT_FALSE(attribute->IsConnectedAttributeTo(other, "B"));
    // The attributes were created as `target`, `attribute`, `other`. Now `other` stands before
    // `target`, so the order in the owner agrees with the order under "A".
    EXPECT_EQ(attribute->GetPrevInOwner(), target);
    EXPECT_EQ(other->GetNextInOwner(), target);

    // A value under the same key comes first, for the type and for removal.
    attribute->SetIntegerProperty("A", 1);
    // Each round takes one layer away: first the integer, then the element links, for which the
    // type reads as INVALID, and last nothing, where the type is NONE and the removal returns
    // false.
    for (const OzmPropertyType type : {OZM_PROPTYPE_INTEGER, OZM_PROPTYPE_INVALID, OZM_PROPTYPE_NONE}) {
        EXPECT_EQ(attribute->GetPropertyType("A"), type);
        EXPECT_EQ(attribute->RemoveProperty("A"), type != OZM_PROPTYPE_NONE);
    }
    EXPECT_THAT(Described(attribute, "A"), IsEmpty());
    EXPECT_THAT(Described(attribute, "B"), ElementsAre(target));
}

TEST_F(AttributeElements, OfAnotherOwnerGetANewReferenceEachTime) {
    const OzmAttributePtr attribute = user->CreateAttribute();
    for (const OzmElementPtr& element : std::vector<OzmElementPtr>{target, part, target})
        attribute->AddElementProperty("A", element);
    EXPECT_THAT(Described(attribute, "A"), ElementsAre(target, part, target));

    const auto references = user->GetImportedElementBaseList().Snapshot();
    std::vector<OzmGenericRUHListRelation*> uses;
    // Three uses but two references: `part` is linked directly, while each mention of `target` got
    // a reference of its own. The third use therefore leads to the second reference.
    ASSERT_TRUE(attribute->GetElementProperty("A", nullptr, &uses));
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(uses.at(2)->GetSlaveElement(), references[1]);

    // Sets the first reference to waiting. Its path names `target`, yet the query leaves it out
    // instead of looking it up, so two of the three elements remain.
    references[0]->SetUnloadedAlias(nullptr, {part, "1/1"}, part);
    EXPECT_THAT(Described(attribute, "A"), ElementsAre(part, target));
}

TEST_F(AttributeElements, AreCopiedWhereTheMapHasCounterparts) {
    const OzmOccTreePtr from = part->CreateOccTree(rep);
    const OzmOccTreePtr to = part->CreateOccTree(rep);
    const OzmAttributePtr source = from->CreateAttribute();
    source->AddElementProperty("Direct", from->CreateAttribute());
    source->AddElementProperty("Direct", from->GetRootOccurrence());
    source->AddElementProperty("Far", target);
    source->AddElementProperty("Far", from->CreateElementReference(nullptr, OzmAliasPath(part, "1/9")));
    source->AddElementProperty("Seen",
                               from->CreateElementReference(from->GetRootOccurrence(), target->GetElementAlias()));

    OzmElementMap map;
    const OzmAttributePtr unmapped = to->CreateAttribute();
    unmapped->CopyAttrUseRelationsFrom(source, &map);
    // With an empty map only the two "Far" uses are copied, as they lead out of the tree. "Direct"
    // and "Seen" depend on elements of `from`, which have no counterpart yet. The second "Far" is
    // still waiting, so the next line finds `target` alone.
    EXPECT_EQ(unmapped->GetGruhWholeListSize(true, false), 2u);
    EXPECT_THAT(Described(unmapped, "Far"), ElementsAre(target));
    EXPECT_EQ(to->GetImportedElementBaseList().back()->GetReferredAliasPath(), OzmAliasPath(part, "1/9"));

    // Now the root occurrence has a counterpart, which is enough for "Seen" and for one of the two
    // "Direct" uses; the attribute created in `from` still has none and is left out.
    map.InsertOccurrence(from->GetRootOccurrence(), to->GetRootOccurrence());
    const OzmAttributePtr mapped = to->CreateAttribute();
    mapped->CopyAttrUseRelationsFrom(source, &map);
    EXPECT_THAT(Described(mapped, "Direct"), ElementsAre(to->GetRootOccurrence()));
    const auto seen = Described(mapped, "Seen").at(0).DynamicCast<OzmAssyElement>();
    EXPECT_EQ(seen->GetSpecifyingOccurrence(), to->GetRootOccurrence());
    EXPECT_EQ(seen->GetReferredElement(), target);
}

// A program that saves while its edit is still open, after the representation lost its alias: the save neither closes
// the step nor adds one of its own, and the reference in the file finds the element.
TEST_F(ElementReference, SavingInsideAnOpenStepLeavesThatStepAsItWas) {
    target->SetIntegerProperty("Number", 7);
    Refer();
    ASSERT_TRUE(model.Undo().Check());
    rep->ClearRelationsInElementOwner();
    target->SetIntegerProperty("Number", 8);
    const ByteVector bytes = SaveModel(model);
    EXPECT_EQ(SaveModel(model), bytes);
    // True, because the step begun before the save is still open with its two changes; the next
    // call finds nothing left over from the save.
    ASSERT_TRUE(model.Undo().Check());
    EXPECT_FALSE(model.Undo().Check());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("8"));

    // One Undo() takes back both the 8 and the loss of the alias, since they belong to the same
    // step.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("7"));
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre("8"));
    EXPECT_FALSE(model.Undo().Redo());
}

// Re-homing and detaching a representation, each undone and redone: every document of each state finds the target
// while the representation is in a component, and describes nothing while it is in none.
TEST_F(ElementReference, FindsItsTargetThroughUndoOfReHomingAndDetach) {
    target->SetIntegerProperty("Number", 7);
    Refer();
    const OzmComponentPtr other = model->CreateComponent(OzmComponentType{1});
    ASSERT_TRUE(model.Undo().Check());
    other->AddRepresentation(rep);
    ASSERT_TRUE(model.Undo().Check());
    rep->DetachFromOwnerComponent();
    ASSERT_TRUE(model.Undo().Check());
    // Indexed by the number of steps in force: 0 has `rep` in `part`, 1 in `other`, 2 in no
    // component. The second round repeats the walk on states that were themselves restored by
    // Redo().
    const char* const expected[] = {"7", "7", "none"};
    for (int round = 0; round != 2; ++round) {
        EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre(expected[2]));
        for (int n = 1; n >= 0; --n) {
            ASSERT_TRUE(model.Undo().Undo());
            EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre(expected[n]));
        }
        EXPECT_EQ(rep->GetOwnerComponent(), part);
        for (int n = 1; n <= 2; ++n) {
            ASSERT_TRUE(model.Undo().Redo());
            EXPECT_THAT(NumbersInDocumentOf(model), ElementsAre(expected[n]));
        }
    }
}

/// A caller's reference class, which notes the paths that it is told to wait for.
class NotingReference : public OzmImportedElement {
    OZM_DECLARE_CLASS(NotingReference, OzmImportedElement);

public:
    std::vector<std::string> told;

protected:
    void OnSetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                            const OzmElementOwnerPtr& pzAliasOwner) override {
        // The base class does the waiting, so an override that left out the next call would note
        // the path but never be listed at the owner.
        told.push_back(zPath.GetAliasIndexPath());
        OzmImportedElement::OnSetUnloadedAlias(pzSpecifyingOcc, zPath, pzAliasOwner);
    }
};
OZN_DEFINE_TEST_CLASS(NotingReference);

// A caller's class overrides the hook with a constant path, and is told both ways: with a path that it must leave as
// it is, and with one that it may take over.
TEST_F(ElementReference, ACallersClassIsToldThePathToWaitFor) {
    target->PrepareElementAlias();
    const auto reference = model.Create<NotingReference>();
    const OzmAliasPath kept(part, "1/2");
    reference->SetUnloadedAlias(nullptr, kept, rep);
    // This path was passed as an lvalue, so the reference must have copied it; the one moved in
    // below is not read again.
    EXPECT_EQ(kept, OzmAliasPath(part, "1/2"));
    EXPECT_EQ(reference->GetReferredAliasPath(), kept);
    OzmAliasPath given(part, "1/1");
    reference->SetUnloadedAlias(nullptr, std::move(given), part);
    EXPECT_THAT(reference->told, ElementsAre("1/2", "1/1"));
    EXPECT_EQ(reference->GetReferredAliasPath(), OzmAliasPath(part, "1/1"));
    // The second call replaced the first: the reference waits at `part` only, and the alias
    // prepared at the start lets the lookup succeed.
    EXPECT_EQ(WaitingAt(rep), 0u);
    EXPECT_EQ(WaitingAt(part), 1u);
    EXPECT_TRUE(reference->FindLoadedAlias());
    EXPECT_EQ(reference->GetReferredElement(), target);
}

}  // namespace
}  // namespace ozn::test
