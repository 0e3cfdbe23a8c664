/*
 * Exercises how components and representations own attributes, aliases and relations, from
 * numbering and lookup through paths, references and saving to copying and transforming. The
 * fixture builds a new model for each test with two components, the first holding a
 * representation, so that elements of one owner can be set against those of another. Tests of undo
 * close a step with Check before they call Undo, so the place of Check decides what is taken back.
 * Refused calls are recognised by the text of the failed condition, which ties the tests to the
 * wording of those checks. A small listener records copy and transform events in the order they
 * arrive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/reference/OzmImportedElement.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn_model/element/ElementTestSupport.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Elements = std::vector<OzmElementPtr>;

// This is 9223372036854775813, just above the largest signed 64 bit number, so an index that is
// turned into text or back through a signed type comes out wrong.
constexpr std::uint64_t kHugeIndex = (1ULL << 63) + 5;
constexpr _tag_TQ_ATTR_TYPE kType{1};
constexpr _tag_TQ_ATTR_TYPE kOtherType{2};

// Returns the elements that master points to under code, in list order, so that callers can
// compare positions as well as membership.
Elements SlavesOf(const OzmElementPtr& master, int code) {
    return {master->GetGruhMasterListBegin(code), master->GetGruhMasterListEnd(code)};
}

/// A component with a representation, and another component that refers to their elements.
class ElementOwner : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so component and rep both exist. rep is
    // created on its own and joins component here.
    ElementOwner() { component->AddRepresentation(rep); }

    OzmComponentPtr NewComponent() const { return model.Model()->CreateComponent(OzmComponentType{1}); }

    // The members below are built from model in declaration order and destroyed before it, so it
    // has to stay first. In the same way code needs rep to be declared above it.
    const TestModel model{/*undoCount=*/100};
    const OzmComponentPtr component = NewComponent();
    const OzmComponentPtr other = NewComponent();
    const OzmCompRepPtr rep = model.Create<OzmCompRep>();
    const int code = rep->PrepareGruhMeaningCode("Describes");
};

TEST_F(ElementOwner, AttributesAreNumberedAsTheyAreAddedAndUndoTakesANumberBack) {
    const OzmAttributePtr a = component->CreateAttribute(), b = model.Create<OzmAttribute>();
    // The number follows the order of adding, not the place in the list: a has 1, and b gets 2
    // although it goes in front of a.
    component->InsertAttribute(a, b);
    a->SetAttributeType(kType);
    b->SetAttributeType(kOtherType);
    model.Undo().Check();

    // b is already in the list. Adding it again leaves its place alone but gives it the next
    // number, 3.
    component->AddAttribute(b);
    EXPECT_THAT(component->GetAttributeList(), ElementsAre(b, a));
    EXPECT_EQ(b->GetId(), 3);
    model.Undo().Check();
    // Undo has to restore b's number 2 and the counter together. If the counter stayed behind, the
    // attribute created below would get 4 instead of 3.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(b->GetId(), 2);
    EXPECT_EQ(component->CreateAttribute()->GetId(), 3);

    // The vector starts with b, which has the other type, to show that the call replaces the
    // contents rather than appending to them.
    std::vector<OzmAttributePtr> found{b};
    EXPECT_EQ(component->GetAllAttributeOfType(kType, &found), 1);
    EXPECT_THAT(found, ElementsAre(a));
    EXPECT_EQ(component->GetFirstAttributeOfType(kType), a);
}

TEST_F(ElementOwner, OnlyCurrentFilesCarryAttributeIdsAndTheirCounter) {
    // The deleted attribute uses up number 1, so the one that is saved has number 2. A loader that
    // simply numbered again from 1 would be noticed.
    other->CreateAttribute()->DeleteElement();
    other->CreateAttribute()->PrepareElementAlias();
    // Each tuple holds the file version, the id expected after loading and the id of the next
    // attribute. Version 2 gives 2 and then 3. Version 1 gives -1 for no id, and counting starts
    // again at 1. Alias indices do not differ: 1 is found and 2 comes next in both.
    for (const auto& [libVersion, keptId, nextId] : {std::tuple(2, 2, 3), std::tuple(1, -1, 1)}) {
        const TestModel copy;
        const auto loaded = LoadElement(copy, SaveElement(other, libVersion)).DynamicCast<OzmElementOwner>();
        EXPECT_EQ(loaded->GetFirstAttribute()->GetId(), keptId);
        EXPECT_EQ(loaded->GetFirstAttribute()->GetElementAlias(), loaded->LookupElementAliasById(1));
        const OzmAttributePtr added = loaded->CreateAttribute();
        EXPECT_EQ(added->GetId(), nextId);
        EXPECT_EQ(added->PrepareAliasIndex(), 2u);
    }
}

TEST_F(ElementOwner, AnAliasIndexIsUsedOnceAndAnAssignedOneIsKeptWhileFree) {
    // An index of 0 asks for the next free one. Each call makes its own attribute, so no element
    // is asked to take a second alias.
    const auto create = [&](std::uint64_t index) {
        return rep->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(index, rep->CreateAttribute());
    };
    std::vector<std::uint64_t> indices;
    // The counter follows the highest index used so far: 0 gives 1, 10 is taken as asked, 5 fits
    // below it without moving the counter back, and the last 0 gives 11.
    for (std::uint64_t asked : {0, 10, 5, 0}) indices.push_back(create(asked)->GetIndex());
    EXPECT_THAT(indices, ElementsAre(1, 10, 5, 11));
    EXPECT_EQ(FailureOf([&] { create(5); }), "pzOldAlias.IsNull()");

    // The element remembers index 7 after its alias is deleted and gets it back while it is free.
    // Once another attribute has taken 7, the element falls back to the counter, which stands at
    // 12.
    const OzmElementPtr element = create(7)->GetRegisteredElement();
    element->GetElementAlias()->DeleteElement();
    EXPECT_EQ(element->PrepareAliasIndex(), 7u);
    element->GetElementAlias()->DeleteElement();
    create(7);
    EXPECT_EQ(element->PrepareAliasIndex(), 12u);

    // Clearing makes the element forget its index, while alias 12 stays in the list without an
    // element.
    element->ClearElementAlias();
    EXPECT_EQ(element->GetAssignedAliasIndex(), 0u);
    EXPECT_FALSE(rep->LookupElementAliasById(12)->GetRegisteredElement());

    // The counter stops at the last index rather than start again at indices in use.
    constexpr std::uint64_t kLast = ~0ULL;
    // The largest index is refused even when asked for by number, because the counter could not
    // move past it. The one below it is accepted and leaves nothing for a request of 0.
    EXPECT_EQ(FailureOf([&] { create(kLast); }), "no alias index is left");
    EXPECT_EQ(create(kLast - 1)->GetIndex(), kLast - 1);
    EXPECT_EQ(FailureOf([&] { create(0); }), "no alias index is left");
    // The refused calls add no alias. The seven are 1, 10, 5, 11, 7, 12 and the last but one
    // index.
    EXPECT_EQ(rep->GetElementAliasList().size(), 7u);
    EXPECT_EQ(FailureOf([&] { other->LookupElementAliasFor(element); }),
              "pzChildElement->GetElementOwner().GetPointer() == this");
}

// Compares lookup by index with a plain walk over the list after each of 80 random edits, some of
// them undone. The fixed seed makes the sequence repeatable.
TEST_F(ElementOwner, LookupInALongListFollowsEditsAndUndo) {
    std::mt19937 random(1);
    for (int i = 0; i < 40; ++i) component->CreateAttribute()->PrepareElementAlias();
    model.Undo().Check();
    for (int step = 0; step < 80; ++step) {
        const auto aliases = component->GetElementAliasList().Snapshot();
        const OzmElementAliasPtr& alias = aliases[random() % aliases.size()];
        // 0 deletes an alias, 1 deletes one and creates another, 2 forwards one, and 3 creates
        // one.
        const int choice = random() % 4;
        if (choice < 2) alias->DeleteElement();
        if (choice % 2) component->CreateAttribute()->PrepareElementAlias();
        if (choice == 2) alias->ForwardTo({aliases[0]});
        model.Undo().Check();
        // This lookup comes between the edit and the undo on purpose. Anything that lookup keeps
        // about the edited list must then be corrected when the step is taken back.
        component->LookupElementAliasById(1);
        if (step % 3 == 0) model.Undo().Undo();

        // Slots with no listed alias stay null and must be null in the lookup too, index 0
        // included. The size has to exceed the highest index reached, or at throws.
        std::vector<OzmElementAliasPtr> byIndex(90);
        for (const OzmElementAliasPtr& listed : component->GetElementAliasList())
            byIndex.at(listed->GetIndex()) = listed;
        for (std::size_t i = 0; i < byIndex.size(); ++i) ASSERT_EQ(component->LookupElementAliasById(i), byIndex[i]);
    }
}

TEST_F(ElementOwner, APathLeadsFromTheComponentToItsAlias) {
    const OzmElementAliasPtr alias =
        rep->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(kHugeIndex, rep->CreateAttribute());
    // repPath spells out by hand the first step of path: index 1 is the alias of rep inside
    // component. The huge index is then looked up inside rep.
    const OzmAliasPath path = alias->GetAliasPath(), repPath(component, "1");
    EXPECT_EQ(path.ToString(), "c1/1/9223372036854775813");
    EXPECT_EQ(path.FindAlias(), alias);
    EXPECT_EQ(path.GetLastValue(), kHugeIndex);
    EXPECT_EQ(path.GetOwnerPath(), repPath);
    EXPECT_EQ(repPath.Concatenate(kHugeIndex), path);
    EXPECT_EQ(repPath.FindAlias(), rep->GetElementAlias());
    EXPECT_EQ(repPath.GetLastValue(), 1u);
    EXPECT_FALSE(repPath.GetOwnerPath().IsValid());

    EXPECT_TRUE(repPath.IsOwnerOf(path));
    // A path does not own itself. 15/1 starts with the same character as 1 but with a different
    // step, so comparing plain text prefixes would be wrong, and 1/1 in other has a different
    // root.
    for (const OzmAliasPath& foreign : {repPath, {component, "15/1"}, {other, "1/1"}})
        EXPECT_FALSE(repPath.IsOwnerOf(foreign));
    std::string head, tail = "3/5/9";
    // tail is both input and output, so the function must not overwrite it before the head has
    // been taken out.
    OzmAliasPath::SeparatePath(tail, &head, &tail);
    EXPECT_EQ(head + ' ' + tail, "3 5/9");

    // An index that is absent from a loaded owner gives null rather than a failure, and the flag
    // reports that the owner was there to be searched.
    bool loaded = false;
    EXPECT_FALSE(repPath.Concatenate(5).FindAlias(&loaded));
    EXPECT_TRUE(loaded);
    // The alias at the end of path belongs to an attribute, which cannot own further aliases, so
    // one more step fails.
    EXPECT_EQ(FailureOf([&] { path.Concatenate(1).FindAlias(); }), "!pzSubOwner.IsNull()");
    EXPECT_EQ(FailureOf([&] { OzmAliasPath(rep, "1").ToString(); }), "GetRootElement().DynamicCast( pzComponent )");
    // Alias 1 now leads to no element, so the step through rep cannot be taken. FindAlias treats
    // that as a failure, while FindAliasIfResolvable answers with null.
    rep->ClearElementAlias();
    EXPECT_EQ(FailureOf([&] { path.FindAlias(); }), "zElements.size() == 1");
    EXPECT_FALSE(path.FindAliasIfResolvable());
    alias->DeleteElement();
    EXPECT_EQ(FailureOf([&] { alias->GetAliasPath(); }), "!pzScope.IsNull()");
}

TEST_F(ElementOwner, ForwardingSurvivesSavingAndSkipsADeletedTarget) {
    std::vector<OzmElementAliasPtr> aliases;
    for (int i = 0; i < 3; ++i) aliases.push_back(component->CreateAttribute()->PrepareElementAlias());
    // Targets must lie in the scope of the forwarding alias. The refused call comes before any
    // change, so the alias still has its element.
    EXPECT_EQ(FailureOf([&] { aliases[0]->ForwardTo({other->CreateAttribute()->PrepareElementAlias()}); }),
              "GetBelongingScope() == (*it)->GetBelongingScope()");
    EXPECT_TRUE(aliases[0]->GetRegisteredElement());
    // The order given here, third before second, is the order expected in the file and after
    // loading.
    aliases[0]->ForwardTo({aliases[2], aliases[1]});
    EXPECT_FALSE(aliases[0]->GetRegisteredElement());

    // The index, and the count and the indices forwarded to.
    ByteVector bytes = SaveModel(model);
    // The pattern is index 1, a count of 2, and the targets 3 and 2. Finding it pins down the file
    // layout and gives the place that is damaged at the end of the test.
    const ByteVector record = Bytes().I64(1).I32(2).I64(3).I64(2).Get();
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end());

    const TestModel copy;
    LoadModel(copy, bytes);
    std::vector<OzmComponentPtr> components;
    copy.Model()->CollectAllComponentInModel(&components);
    const auto loaded = components.at(0)->GetElementAliasList().Snapshot();
    EXPECT_THAT(loaded.at(0)->GetForwardingAlias(), ElementsAre(loaded.at(2), loaded.at(1)));
    // The deleted target drops out of the forwarding list, yet its index 3 is not given out again:
    // the next alias gets 4.
    loaded[2]->DeleteElement();
    EXPECT_THAT(loaded[0]->GetForwardingAlias(), ElementsAre(loaded[1]));
    EXPECT_EQ(components[0]->CreateAttribute()->PrepareAliasIndex(), 4u);

    // The index takes eight bytes and the count four, so offset 11 is the last byte of the count.
    // In little-endian order the count 2 becomes negative, and loading must stop with an archive
    // error. The iterator points into bytes, which must not be resized before this.
    at[11] = 0x80;
    EXPECT_EQ(ArchiveFailureOf([&] { LoadModel(TestModel(), bytes); }), OzmArchiveException::generic);
}

TEST_F(ElementOwner, ReferencesOutlastTheElementButNotItsAlias) {
    const OzmAttributePtr first = rep->CreateAttribute(), second = rep->CreateAttribute();
    const OzmElementAliasPtr alias = first->PrepareElementAlias();
    // An element reference is meant for another owner, so creating one in the alias's own scope is
    // refused.
    EXPECT_EQ(FailureOf([&] { rep->CreateElementReference(nullptr, alias); }),
              "pzAlias->GetBelongingScope() != OzmElementOwnerScopePtr(this)");
    const OzmImportedElementBasePtr reference = other->CreateElementReference(nullptr, alias);
    // The reference still needs the alias, so the alias outlives its element and can be replaced
    // below.
    first->DeleteElement();
    EXPECT_FALSE(alias->IsDeletedObject());

    OzmElementAlias::ReplaceAliasOfElementReference(alias, second->PrepareElementAlias());
    EXPECT_EQ(reference->GetReferredElement(), second);
    // Clearing the relations of second removes the reference held by other and makes second forget
    // its alias index.
    second->ClearRelationsInElementOwner();
    EXPECT_THAT(other->GetImportedElementBaseList(), IsEmpty());
    EXPECT_EQ(second->GetAssignedAliasIndex(), 0u);
}

TEST_F(ElementOwner, AReferenceByPathWaitsAtTheLastOwnerFoundAlsoAcrossUndo) {
    rep->PrepareElementAlias();
    // Step 1 leads to rep, which has no alias 1 yet, so this reference waits there. The next path
    // already fails at its first step, as component has no alias 2, and waits at component.
    const auto atRep = other->CreateElementReference(nullptr, OzmAliasPath(component, "1/1"));
    const auto atRoot = other->CreateElementReference(nullptr, OzmAliasPath(component, "2/1"));
    model.Undo().Check();
    // An unrelated edit of rep is undone to show that restoring its state keeps the waiting
    // references.
    rep->SetIntegerProperty("Touched", 1);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(OzmReadableLinkedList(rep->GetAliasUnloadedImportedElementBaseList()), ElementsAre(atRep.Get()));
    EXPECT_THAT(OzmReadableLinkedList(component->GetAliasUnloadedImportedElementBaseList()), ElementsAre(atRoot.Get()));
}

TEST_F(ElementOwner, ACopiedAttributeUseStandsBeforeItsOriginal) {
    const OzmAttributePtr attribute = rep->CreateAttribute();
    const OzmElementPtr source = rep->CreateAttribute(), last = rep->CreateAttribute(), target = rep->CreateAttribute();
    // The flag set here must reach the copied use, which is checked through the relation found for
    // target below.
    OzmGenericRUHListRelation* use = attribute->AddGruhPair(source, code, true, false);
    attribute->AddGruhPair(last, code, false, false);
    target->CopyAttrUseFrom(source);
    EXPECT_THAT(SlavesOf(attribute, code), ElementsAre(target, source, last));
    EXPECT_TRUE(attribute->FindConnectingRelation(code, target)->IsIncRefForMasterElement());

    // Adding the pair again moves target to the end. With bSkipExisting the copy then leaves it
    // there, where the first copy had put it in front of source.
    attribute->AddGruhPair(target, code, true, false);
    target->CopyAttrUseFrom(source, /*bSkipExisting=*/true);
    EXPECT_THAT(SlavesOf(attribute, code), ElementsAre(source, last, target));
    // source already has this use and gets the same relation back. An element in another owner
    // gets null, as does a relation whose master is a plain element.
    EXPECT_EQ(source->CopyOneAttrUseForNoxInternalUse(use, false), use);
    EXPECT_EQ(other->CreateAttribute()->CopyOneAttrUseForNoxInternalUse(use, false), nullptr);

    const OzmElementPtr plain = NewElement(model);
    EXPECT_EQ(NewElement(model)->CopyOneAttrUseForNoxInternalUse(plain->AddGruhPair(plain, code, false, false), false),
              nullptr);

    attribute->SetAttributeType(kType);
    std::vector<OzmAttributePtr> masters;
    // The second call finds nothing and must leave the first result in place, since this collector
    // does not clear the vector.
    for (const auto type : {kType, kOtherType}) target->CollectAllGruhPairMasterAttributeOfType(code, type, &masters);
    EXPECT_THAT(masters, ElementsAre(attribute));
}

TEST_F(ElementOwner, OnlyAnAttributeLinksToAnotherOwnerAndOnlyToAComponent) {
    const OzmAttributePtr attribute = rep->CreateAttribute(), foreign = other->CreateAttribute();
    // An attribute may link to another component directly. A representation may not, and an
    // attribute of another owner cannot be linked to in this way.
    EXPECT_TRUE(attribute->AddGruhPair(other, code, false, false));
    EXPECT_FALSE(rep->AddGruhPair(other, code, false, false));
    EXPECT_FALSE(attribute->AddGruhPair(foreign, code, false, false));

    OzmObjectPlugin& plugin = *attribute->GetObjectPlugin();
    // The plugin gives the matching answer: an element reference is used for an attribute of
    // another owner, but not for a component or for an attribute of the same owner.
    EXPECT_TRUE(plugin.OnUseElementReference(attribute, foreign));
    EXPECT_FALSE(plugin.OnUseElementReference(attribute, other));
    EXPECT_FALSE(plugin.OnUseElementReference(attribute, rep->CreateAttribute()));
}

class OwnerEvents : public OzmNoxElementOwnerEventListener {
public:
    explicit OwnerEvents(const TestModel& model) {
        model->GetElementOwnerEventDispatcherForNoxInternalUse()->AddListener(this);
    }

    std::vector<OzmElementOwnerPtr> owners;

private:
    void OnPostCopyAllAttribute(const OzmElementOwnerPtr& source, const OzmElementOwnerPtr& target,
                                OzmElementMap*) override {
        // Source and target are stored as a pair, so a test can check the direction of the copy as
        // well as the number of events.
        owners.insert(owners.end(), {source, target});
    }
    void OnPostTransformAllAttribute(const OzmElementOwnerPtr& owner, double, const double*) override {
        owners.push_back(owner);
    }
};

TEST_F(ElementOwner, CopyingAllAttributesKeepsTypesPropertiesUsesAndReferences) {
    const OzmAttributePtr a = rep->CreateAttribute(), b = rep->CreateAttribute(), note = other->CreateAttribute();
    a->SetAttributeType(kType);
    a->SetIntegerProperty("Size", 4);
    // a describes b and also itself, so the copies must point at each other and not back at the
    // originals.
    for (const auto& described : {b, a}) a->AddGruhPair(described, code, false, false);
    const OzmElementPtr reference = other->CreateImportedElement(b->PrepareElementAlias());
    reference->SetBoolProperty("Shown", true);
    note->AddGruhPair(reference, code, false, false);

    // The listener is created after the setup, so it sees just the copying.
    OwnerEvents events(model);
    OzmElementMap map;
    component->CopyAllAttributeFrom(rep, &map);
    EXPECT_THAT(events.owners, ElementsAre(rep, component));
    const OzmAttributePtr newA = map.FindAttribute(a), newB = map.FindAttribute(b);
    ASSERT_THAT(component->GetAttributeList(), ElementsAre(newA, newB));
    EXPECT_EQ(newA->GetAttributeType(), kType);
    EXPECT_TRUE(newA->HasProperty("Size"));
    EXPECT_THAT(SlavesOf(newA, code), ElementsAre(newB, newA));
    // a had no alias, so its copy gets none. b had one with a reference in other, so newB gets an
    // alias and a reference of its own there, placed in front of the original in the uses of note.
    EXPECT_FALSE(newA->GetElementAlias());
    const OzmElementPtr newReference = newB->GetElementAlias()->GetElementReferenceList().front();
    EXPECT_THAT(SlavesOf(note, code), ElementsAre(newReference, reference));
    EXPECT_TRUE(newReference->HasProperty("Shown"));

    // Without a map there are no uses and no event. An owner may copy its own attributes.
    rep->CopyAllAttributeFrom(rep, nullptr);
    // rep held a and b, so position 2 is the new copy of a. Its uses of b and a were not copied.
    EXPECT_THAT(SlavesOf(rep->GetAttributeList().Snapshot().at(2), code), IsEmpty());
    EXPECT_EQ(events.owners.size(), 2u);
}

TEST_F(ElementOwner, ATransformMovesAttributesAndReferencesAndIsAnnouncedOnce) {
    // The last four numbers of shift hold the translation 1, 2, 3, so the origin must end up at
    // exactly that point.
    const double origin[3] = {}, shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const Elements elements{rep->CreateAttribute(),
                            rep->CreateImportedElement(other->CreateAttribute()->PrepareElementAlias())};
    // The point type matters: it marks the three numbers as a position that moves with the
    // transform.
    for (const auto& element : elements) element->SetFloatingPoint3Property("At", origin, OZM_PROPTYPE_POINT);
    OwnerEvents events(model);
    rep->TransformCompRep(1e-9, shift);
    EXPECT_THAT(events.owners, ElementsAre(rep));
    for (const auto& element : elements) {
        double at[3] = {};
        element->GetFloatingPoint3Property("At", at);
        EXPECT_THAT(at, ElementsAre(1, 2, 3));
    }
}

}  // namespace
}  // namespace ozn::test
