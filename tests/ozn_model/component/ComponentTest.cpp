/*
 * Exercises components of a model through their life: numbering, attaching, saving and loading,
 * undo and redo, and the aliases through which elements of one component are referred to from
 * another. A test typically builds a TestModel, edits it through the session, and compares ids, a
 * text dump or a freshly loaded copy. Undo().Check() closes the edits made so far into one step
 * and tells whether there were any, so its place between the edits decides what a later Undo takes
 * back. Some tests call internal functions of the component scope, which ScopeAccess makes
 * reachable.
 */
#include <gmock/gmock.h>

#include <functional>

#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/TestAssembly.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The null entry must be replaced by the collected components; if it stayed, IdsOf would
// dereference it. A null list asks for the count alone, and both calls have to agree.
std::vector<OzmComponentPtr> ComponentsOf(const TestModel& model) {
    std::vector<OzmComponentPtr> components{nullptr};
    const std::int32_t count = model->CollectAllComponentInModel(&components);
    EXPECT_EQ(count, model->CollectAllComponentInModel(nullptr));
    return components;
}

template <class Range>
std::vector<int> IdsOf(const Range& elements) {
    std::vector<int> ids;
    for (const auto& element : elements) ids.push_back(element->GetId());
    return ids;
}

TEST(Component, ModelNumbersItsComponentsAndMakesItsOwnOnFirstUse) {
    TestModel model;
    // A model without contents counts as deleted, yet components can be created in it right away.
    EXPECT_TRUE(model.Model()->IsDeletedObject());
    EXPECT_EQ(FailureOf([&] { model->CreateComponent(OZM_COMPONENT_TYPE_UNKNOWN); }),
              "eType != OZM_COMPONENT_TYPE_UNKNOWN");
    const OzmComponentPtr first = model->CreateComponent(kPartType);
    // Made between two ordinary components to show that the model's own component takes no number
    // and is not listed: the next one still gets 2.
    const OzmComponentPtr own = model->GetModelComponentForNoxInternalUse();
    const OzmComponentPtr second = model->CreateComponent(kPartType);

    EXPECT_THAT(IdsOf(ComponentsOf(model)), ElementsAre(1, 2));
    EXPECT_EQ(second->MakeSymbol(), "Component:2");
    EXPECT_EQ(model->GetPropertyOwner(), own);
    EXPECT_EQ(own->GetType(), 4);
    EXPECT_TRUE(model->IsModelComponentForOznInternalUse(own));
    EXPECT_EQ(own->GetCurrentOccTree()->GetRootOccurrence(), own->GetFirstCompRep()->GetFirstUsingOccurrence());

    const OzmCompRepPtr rep = AddRep(model, first);
    const OzmOccTreePtr tree = first->CreateOccTree(rep);
    model.Model()->DeleteElement();
    EXPECT_TRUE(model.Model()->IsDeletedObject() && rep->IsDeletedObject() && tree->IsDeletedObject());
    EXPECT_EQ(first->GetComponentID(), -1);
    // The deleted model can be used again, and its numbering starts over.
    EXPECT_EQ(model->CreateComponent(kPartType)->GetComponentID(), 1);
}

// The model's own component, with its representation and tree, is made by whichever read first asks for it. That is
// no edit of the caller's: it opens no step, ends no redo, and the next Undo still takes back the caller's last edit.
TEST(Component, TheModelsOwnComponentMadeByAReadIsNoStep) {
    const std::vector<std::pair<const char*, std::function<void(OzmModelSession&)>>> reads{
        {"GetCurrentOccTree", [](OzmModelSession& session) { session.GetCurrentOccTree(); }},
        {"GetAttributeOwner", [](OzmModelSession& session) { session.GetAttributeOwner(); }},
        {"GetPropertyOwner", [](OzmModelSession& session) { session.GetPropertyOwner(); }},
        {"CollectTopComponentOccTree",
         [](OzmModelSession& session) {
             std::vector<OzmOccTreePtr> trees;
             session.CollectTopComponentOccTree(&trees);
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        TestModel model(/*undoCount=*/10);
        const OzmComponentPtr part = model->CreateComponent(kPartType);
        // Closes the creation as the first step. The property becomes the second and is then
        // undone, so the read below happens with one step to undo and one to redo.
        ASSERT_TRUE(model.Undo().Check());
        part->SetIntegerProperty("Number", 1);
        ASSERT_TRUE(model.Undo().Check());
        ASSERT_TRUE(model.Undo().Undo());

        read(*model.Session());
        EXPECT_TRUE(model.Undo().IsEnableRedo());
        // Nothing is there to close, so the component made by the read was not recorded as an
        // edit.
        EXPECT_FALSE(model.Undo().Check());
        ASSERT_TRUE(model.Undo().Redo());
        std::int32_t number = 0;
        EXPECT_TRUE(part->GetIntegerProperty("Number", &number) && number == 1);
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_FALSE(part->HasProperty("Number"));
        // Takes back the creation of the part. Had the read opened a step of its own, this Undo
        // would have hit that one and the part would still be there.
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(model->CollectAllComponentInModel(nullptr), 0);

        // Made again by the next read, it goes with the edit that follows.
        const OzmOccTreePtr tree = model->CreateComponent(kPartType)->CreateOccTree();
        // Hangs the tree below the model's own component, so this edit and that component belong
        // to the same step.
        model->AttachOccTree(tree);
        ASSERT_TRUE(model.Undo().Check());
        EXPECT_EQ(model->CollectTopComponentOccTree(nullptr), 1);
        ASSERT_TRUE(model.Undo().Undo());
        // This read stands between an Undo and a Redo, so it too must leave the redo intact for
        // the next line.
        EXPECT_EQ(model->CollectTopComponentOccTree(nullptr), 0);
        ASSERT_TRUE(model.Undo().Redo());
        // After the redo, the occurrence found for the tree must refer to the tree's real root,
        // not to a leftover of the component that the read made in between.
        EXPECT_EQ(model->GetModelTopOccInstFor(tree)->GetChildOccurrence()->GetBaseOccurrence(),
                  tree->GetRootOccurrence());
        TestModel loaded;
        LoadModel(loaded, SaveModel(model));
        EXPECT_EQ(loaded->CollectTopComponentOccTree(nullptr), 1);
    }
}

// An attached component keeps its id if it is free and otherwise gets the next number. The foreign
// ids are 1 to 5. Id 1 is taken and becomes 2; 5 and 3 are free and stay. The counter then stands
// at 5, so the created component gets 6, the one that had no model gets 7, and the other model's
// own component gets 8.
TEST(Component, AttachingNeverRepeatsAnId) {
    TestModel model;
    const OzmModelPtr other = model.Create<OzmModel>();
    std::vector<OzmComponentPtr> foreign;
    for (int i = 0; i < 5; ++i) foreign.push_back(other->CreateComponent(kPartType));
    model->CreateComponent(kPartType);
    model->GetModelComponentForNoxInternalUse();

    model->AttachComponent(foreign[0]);
    model->AttachComponent(foreign[4]);
    model->AttachComponent(foreign[2]);
    model->CreateComponent(kPartType);
    model->AttachComponent(model.Create<OzmComponent>());
    model->AttachComponent(other->GetModelComponentForNoxInternalUse());
    EXPECT_THAT(IdsOf(ComponentsOf(model)), ElementsAre(1, 2, 5, 3, 6, 7, 8));
    // Attaching moves a component: of the five foreign ones, the three attached are gone from the
    // other model.
    EXPECT_EQ(other->CollectAllComponentInModel(nullptr), 2);
}

TEST(Component, StoresItsSymbolTypeIdAndCounters) {
    TestModel model;
    const OzmComponentPtr component = model->CreateComponent(OzmComponentType{0x1234});
    // The deleted representation used up id 1, and the one with its id erased had id 2, so the
    // counter stands at 2 although no live representation has a valid id.
    AddRep(model, component)->DeleteElement();
    AddRep(model, component)->SetId(-1);
    component->CreateOccTree();
    const ByteVector bytes = SaveModel(model);

    const std::string text(bytes.begin(), bytes.end());
    using namespace std::string_literals;
    // The type 0x1234 is stored lowest byte first, followed by the id. The s suffix keeps the zero
    // bytes, which would otherwise end the string.
    EXPECT_THAT(text, testing::HasSubstr("Component:1\x34\x12\0\0\1\0\0\0"s));
    // The scope's next alias index, and its counters of attributes, representations and trees.
    EXPECT_THAT(text, testing::HasSubstr("\1\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\1\0\0\0"s));

    TestModel loaded;
    LoadModel(loaded, bytes);
    const OzmComponentPtr copy = ComponentsOf(loaded).at(0);
    AddRep(loaded, copy);
    // The representation without an id has become 3 and the new one 4. Both continue from the
    // stored counter, not from the ids still in use.
    EXPECT_THAT(IdsOf(copy->GetCompRepList()), ElementsAre(3, 4));
    EXPECT_EQ(copy->CreateOccTree()->GetId(), 2);
    EXPECT_EQ(loaded->CreateComponent(kPartType)->GetComponentID(), 2);
}

// The model's counter of component ids leads its contents. Damage may make it negative, which would give new
// components the ids of deleted ones, or leave it no room for another id.
TEST(Component, TheModelsCounterIsRefusedWhenNegativeAndNeverOverflows) {
    TestModel model;
    model->CreateComponent(kPartType);
    const OzmModelPtr root = model.Model();
    // The contents are stored without a file around them, so the counter is the first four bytes
    // and can be replaced in place.
    const ByteVector contents = StoreBare([&](OzmArchive& ar) { root->SerializeContents(ar); });
    const auto withCounter = [&](std::int32_t counter) {
        ByteVector damaged = contents;
        std::copy_n(Bytes().I32(counter).Get().begin(), 4, damaged.begin());
        return damaged;
    };
    EXPECT_EQ(
        ArchiveFailureOf([&] { LoadBare(withCounter(-2), [&](OzmArchive& ar) { root->SerializeContents(ar); }); }),
        OzmArchiveException::generic);
    // The largest counter is still accepted on loading; it is the creation of another component
    // that fails.
    LoadBare(withCounter(0x7FFFFFFF), [&](OzmArchive& ar) { root->SerializeContents(ar); });
    EXPECT_EQ(FailureOf([&] { model->CreateComponent(kPartType); }), "iLast < INT32_MAX");
    TestModel loaded;
    // The failed creation leaves the model usable: it can still be saved and loaded with its one
    // component.
    LoadModel(loaded, SaveModel(model));
    EXPECT_EQ(loaded->CollectAllComponentInModel(nullptr), 1);
}

TEST(Component, LoadingIsOneUndoStepAlsoInAnEmptyModel) {
    TestModel source;
    const OzmCompRepPtr rep = AddRep(source);
    // A reference and the alias it points to are put into the file, so that undoing the load has
    // to remove those as well.
    rep->GetOwnerComponent()->CreateElementReference(nullptr, rep->CreateAttribute()->PrepareElementAlias());
    const ByteVector bytes = SaveModel(source);

    TestModel model(/*undoCount=*/10);
    std::vector<std::string> states{Dump(model)};
    // The first round loads into an empty model, the second into one that has contents. Each round
    // records two steps, the load and an edit, which makes five states with the initial one.
    for (int i = 0; i < 2; ++i) {
        LoadModel(model, bytes);
        ASSERT_TRUE(model.Undo().Check());
        states.push_back(Dump(model));
        ComponentsOf(model).at(0)->SetIntegerProperty("Edited", i);
        ASSERT_TRUE(model.Undo().Check());
        states.push_back(Dump(model));
        // Saving must not add a step or disturb the history; otherwise the Undo calls below would
        // be off by one.
        SaveModel(model);
    }
    // The newest state is the current one and is dropped first. Each Undo must then give the state
    // before it, four times in all, back to the empty model.
    for (states.pop_back(); !states.empty(); states.pop_back()) {
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(Dump(model), states.back());
    }
}

TEST(Component, CurrentTreeSurvivesUndoAndFallsBackToTheFirst) {
    TestModel model(/*undoCount=*/10);
    const OzmComponentPtr component = model->CreateComponent(kPartType);
    EXPECT_FALSE(component->GetCurrentOccTree());
    const OzmOccTreePtr first = component->CreateOccTree();
    OzmOccTreePtr second = component->CreateOccTree();
    // Without an explicit choice the first tree is the current one, even after a second has been
    // made.
    EXPECT_EQ(component->GetCurrentOccTree(), first);
    int pointee = 0;
    // The pointer is the caller's own. It is compared by address after the Undo, so undoing must
    // neither clear nor replace it.
    component->SetRyl2Pointer(&pointee);
    component->SetCurrentOccTree(second);
    model.Undo().Check();

    // Changes the component in two ways in one step, so that Undo has to restore it and could lose
    // the choice of tree on the way.
    component->SetTextProperty("$Name", "renamed");
    AddRep(model, component);
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(component->GetCurrentOccTree(), second);
    EXPECT_EQ(component->GetRyl2Pointer(), &pointee);

    // Without a history, nothing else keeps the dead tree's header.
    model.Undo().Enable(false);
    second->DeleteElement();
    // Drops the last handle of the test. The component must then notice that its chosen tree is
    // gone and return the first one.
    second.Reset();
    EXPECT_EQ(component->GetCurrentOccTree(), first);
}

TEST(Component, ARepresentationThatJoinsLateKeepsItsReferencesInTheFile) {
    TestModel model;
    // The representation has no component yet when the reference to one of its attributes is made.
    // The path to it can be completed only when the representation is added to a component below.
    const OzmCompRepPtr rep = model.Create<OzmCompRep>();
    const OzmComponentPtr referrer = model->CreateComponent(kPartType);
    referrer->CreateElementReference(nullptr, rep->CreateAttribute()->PrepareElementAlias());
    model->CreateComponent(kPartType)->AddRepresentation(rep);
    // Joining the component must have given the representation itself an alias, since elements
    // inside it are reached through it.
    EXPECT_TRUE(rep->GetElementAlias());

    TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    // The referrer was created first, so it is the first component in the loaded model too. Its
    // reference has to find the element again.
    EXPECT_TRUE(ComponentsOf(loaded).at(0)->GetImportedElementBaseList().front()->GetReferredElement());
}

TEST(Component, AReferenceIntoItsOwnComponentDoesNotOutliveTheSession) {
    // Lives outside the block, so that its count can be read after the session has ended. A count
    // above zero would mean that something still held the unloaded contents.
    AttributeHolderFactory factory;
    {
        TestModel model;
        const OzmCompRepPtr rep = AddRep(model);
        rep->GetOwnerComponent()->CreateElementReference(nullptr, rep->CreateAttribute()->PrepareElementAlias());
        rep->UnloadToTemporaryFile(&factory);
    }
    EXPECT_EQ(factory.counts->alive, 0);
}

// The using declarations make the two functions public. They still name members of
// OzmComponentScope, so a pointer to member taken through this type works on any scope object,
// without a cast.
struct ScopeAccess : OzmComponentScope {
    using OzmComponentScope::BuildAliasMap;
    using OzmComponentScope::MoveAllElementsInElementOwnerFrom;
};

TEST(Component, AliasMapHoldsTheReferredAliasesOfClonedElements) {
    TestModel model;
    const OzmCompRepPtr source = AddRep(model), clone = AddRep(model);
    // Takes alias index 1 in the clone beforehand, so that the old and the new index of the mapped
    // alias cannot agree by chance.
    clone->CreateAttribute()->PrepareElementAlias();
    OzmElementMap elements;
    OzmElementAliasPtr alias;
    // Covers a cloned element that nobody refers to, a referred one that was not cloned, and one
    // that is both. Only the last may enter the map. The three attributes get ids 1, 2 and 3, and
    // their aliases the same numbers above 32 bits.
    for (const auto& [referred, mapped] : {std::pair(false, true), {true, false}, {true, true}}) {
        const OzmAttributePtr attribute = source->CreateAttribute();
        alias = source->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(0x1'0000'0000 + attribute->GetId(),
                                                                              attribute);
        if (referred) source->GetOwnerComponent()->CreateElementReference(nullptr, alias);
        if (mapped) elements.InsertElement(attribute, clone->CreateAttribute());
    }

    std::map<std::uint64_t, std::uint64_t> indices;
    alias->GetBelongingScope()->CreateAliasIdMapForReference(elements, &indices);
    // The third alias maps to 2, the first free index in the clone after the 1 taken above; the
    // other two pairs leave no entry and use up no index.
    EXPECT_THAT(indices, ElementsAre(Pair(0x1'0000'0003, 2)));

    OzmComponentScope::AliasMap map;
    ScopeAccess::BuildAliasMap(source, clone, &indices, &map);
    // The lookup takes 3, the low 32 bits of 0x1'0000'0003. An alias that was not mapped, or the
    // two representations in reverse order, gives -1.
    EXPECT_EQ(OzmComponent::LookupNewAliasId(map, source, clone, 3), 2);
    EXPECT_EQ(OzmComponent::LookupNewAliasId(map, source, clone, 2), -1);
    EXPECT_EQ(OzmComponent::LookupNewAliasId(map, clone, source, 3), -1);
}

TEST(Component, RenumbersItsAliasesWithoutThoseOfDeletedElements) {
    TestModel model;
    const OzmComponentPtr component = model->CreateComponent(kPartType), referrer = model->CreateComponent(kPartType);
    const OzmAttributePtr deleted = component->CreateAttribute(), kept = component->CreateAttribute();
    // Index 10 is given by hand, so the alias prepared next gets 11.
    component->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(10, deleted);
    const OzmImportedElementBasePtr reference = referrer->CreateElementReference(nullptr, kept->PrepareElementAlias());
    deleted->DeleteElement();

    std::vector<OzmElementAliasPtr> aliases{nullptr};
    // Hands the old aliases over in the list, whose null entry must go, and leaves the component
    // without any until the restore.
    component->RefreshElementAliasListForNoxInternalUse(&aliases);
    EXPECT_THAT(component->GetElementAliasList(), IsEmpty());
    component->RestoreElementAliasListForNoxInternalUse(aliases);
    // The alias of the deleted element does not come back.
    EXPECT_EQ(component->GetElementAliasList().size(), 1u);
    // The reference follows the renumbering, while the attribute still reports the index it was
    // first given.
    EXPECT_EQ(reference->GetReferredElementAliasPath().ToString(), "c1/2");
    EXPECT_EQ(kept->GetAssignedAliasIndex(), 11u);

    // Without a list, the old aliases are given up for good: the reference that used one
    // disappears from its owner, and numbering starts again at 1.
    component->RefreshElementAliasListForNoxInternalUse(nullptr);
    EXPECT_THAT(referrer->GetImportedElementBaseList(), IsEmpty());
    EXPECT_EQ(component->CreateElementAlias(kept)->GetIndex(), 1u);
}

TEST(Component, MovedContentsAreRenumberedAndTheirReferencesFollow) {
    TestModel model(/*undoCount=*/10);
    const OzmCompRepPtr source = AddRep(model), target = AddRep(model), third = AddRep(model);
    // Both attributes have id 1 in their own representation, so the moved one has to change to 2
    // in the target.
    const OzmAttributePtr resident = target->CreateAttribute(), moved = source->CreateAttribute();
    const OzmElementOwnerScopePtr from = moved->GetElementOwnerScope(), to = resident->GetElementOwnerScope();
    const OzmAttributePtr deleted = source->CreateAttribute();
    // An alias of a deleted element is no part of the contents to be moved and should stay behind
    // in the source.
    deleted->PrepareElementAlias();
    deleted->DeleteElement();
    const OzmImportedElementBasePtr incoming = third->CreateElementReference(nullptr, moved->PrepareElementAlias());
    const OzmImportedElementBasePtr outgoing =
        source->CreateElementReference(nullptr, third->CreateAttribute()->PrepareElementAlias());
    source->AddExtraElement(model.Create<OzmAlienSelectionManager>());
    model.Undo().Check();
    const std::string before = Dump(model);

    // Moving a scope into itself must be no change at all; the undo history confirms that before
    // the real move.
    constexpr auto kMove = &ScopeAccess::MoveAllElementsInElementOwnerFrom;
    (*from.*kMove)(from);
    EXPECT_FALSE(model.Undo().IsChangeOccured());
    (*to.*kMove)(from);
    EXPECT_THAT(IdsOf(target->GetAttributeList()), ElementsAre(1, 2));
    EXPECT_EQ(outgoing->GetElementOwner(), target);
    EXPECT_EQ(target->GetExtraElementList().size(), 1u);
    // The element is still the same object, but its alias now belongs to the target and has the
    // first index there, so the reference must have been redirected.
    EXPECT_EQ(incoming->GetReferredElement(), moved);
    EXPECT_EQ(incoming->GetReferredElementAlias(), target->LookupElementAliasById(1));
    // The source had two aliases; just the moved attribute's has left.
    EXPECT_EQ(source->GetElementAliasList().size(), 1u);

    // The whole move, with its renumbering and redirected references, is a single step.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(Dump(model), before);
}

}  // namespace
}  // namespace ozn::test
