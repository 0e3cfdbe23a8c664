// RandomModelTest.cpp moves whole random models.
#include <gmock/gmock.h>

#include "ozn/assembly/OzaMoveModel.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElement.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "support/ErrorLog.h"
#include "support/References.h"
#include "support/ScopeFiles.h"
#include "support/TestGraph.h"

namespace ozn::test {
namespace {

using testing::Contains;
using testing::ElementsAre;

// The tests loop over this pair where both calls must give the same result. The deduced type is an
// initializer list, which needs both functions to share one signature.
const auto kBothMoves = {&OzaMoveModelToExistingModel, &OzaMoveModelToNewModel};

// The pattern gets one subpattern with one solid line, so it is not empty. Ids follow the order of
// creation from 1, which the tests below count on: the second pattern added to a model has id 2.
OzmHatchingPatternPtr AddPattern(const TestModel& model, const std::string& name) {
    const auto pattern = model->ModifyHatchingPatternContainer()->CreatePattern(name);
    pattern->AddSolidLine(pattern->AddSubpattern(0.5, 2, 0, nullptr), 0);
    return pattern;
}

// Three outcomes are kept apart: "none" when the element has no such value, "gone" when the value
// is there but its pattern is not, and otherwise the name followed by the id, such as "shared2"
// for the pattern "shared" with id 2.
std::string PatternOf(const OzmElementPtr& element, const char* key = "Hatch") {
    OzmHatchingPatternPtr pattern;
    if (!element->GetHatchingPatternProperty(key, &pattern)) return "none";
    return pattern.IsNull() ? "gone" : pattern->GetName() + std::to_string(pattern->GetId());
}

// The single byte acts as a fingerprint: when two models hold a file under the same id, it tells
// which content survived.
void AttachFile(const TestModel& model, const std::string& id, std::uint8_t byte) {
    BytesFile file(ByteVector{byte});
    model->AddModelAttachedFile(id, &file);
}

ByteVector AttachedFile(const TestModel& model, const std::string& id) {
    OzuMemFile file;
    model->GetModelAttachedFile(id, &file);
    return BytesOf(file);
}

/// Every link of the session's objects that leads out of it, found by walking all of them.
std::vector<std::string> LinksOut(const TestModel& model) {
    std::vector<std::string> links;
    // A null link is no link and passes. Any other target must belong to the same object family as
    // the model under test, or the class name of the holder and the kind of link are recorded, so
    // a failed expectation shows where the link starts.
    const auto check = [&](const OzmObject& from, const OzmObject* to, const char* link) {
        if (to && to->GetObjectFamily() != model.Family()) {
            links.push_back(std::string(from.GetOzmRuntimeClass()->GetClassName()) + ' ' + link);
        }
    };
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        // An object that the session lists but that still belongs to another family is caught
        // here, before its links are looked at.
        check(*object, object.Get(), "itself");
        if (const auto element = object.DynamicCast<OzmElement>()) {
            check(*object, element->GetElementOwner().Get(), "owner");
            check(*object, element->GetElementAlias().Get(), "alias");
            // The whole list holds relations in which the element is master as well as those in
            // which it is slave, so a link out is seen from either end.
            for (auto it = element->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
                check(*object, (*it).Get(), "relation");
            }
        }
        // The casts are not exclusive: an object that matches several of these types has the links
        // of each checked.
        if (const auto reference = object.DynamicCast<OzmImportedElementBase>()) {
            check(*object, reference->GetReferredElementAlias().Get(), "referred alias");
            // A reference can have a path without an alias while it waits to be bound, so the root
            // of the path is checked separately from the alias.
            check(*object, reference->GetReferredAliasPath().GetRootElement().Get(), "path");
            check(*object, reference->GetSpecifyingOccurrence().Get(), "occurrence");
        }
        if (const auto alias = object.DynamicCast<OzmElementAlias>()) {
            check(*object, alias->GetRegisteredElement().Get(), "element");
            check(*object, alias->GetAliasPath().GetRootElement().Get(), "path");
            for (const OzmImportedElementBasePtr& reference : alias->GetElementReferenceList()) {
                check(*object, reference.Get(), "reference");
            }
        }
        if (const auto owner = object.DynamicCast<OzmElementOwner>()) {
            for (const OzmElementAliasPtr& alias : owner->GetElementAliasList()) check(*object, alias.Get(), "alias");
            for (const OzmImportedElementBasePtr& reference : owner->GetImportedElementBaseList()) {
                check(*object, reference.Get(), "reference");
            }
        }
        if (const auto occurrence = object.DynamicCast<OzmOccurrence>()) {
            check(*object, occurrence->GetRepresentation().Get(), "representation");
            check(*object, occurrence->GetBaseOccurrence().Get(), "base");
        }
    }
    return links;
}

/// The references of the session that stand for nothing: bound to no alias, and waiting for none.
int UnboundReferences(const TestModel& model) {
    int count = 0;
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        const auto reference = object.DynamicCast<OzmImportedElementBase>();
        // The condition counts as 0 or 1. A reference with no alias but with a root in its path is
        // still waiting to be bound and adds nothing.
        count +=
            reference && !reference->GetReferredElementAlias() && !reference->GetReferredAliasPath().GetRootElement();
    }
    return count;
}

/// Every relation between elements of the session, as "master -name-> slave", sorted. A reference goes by what it
/// stands for.
std::vector<std::string> Relations(const TestModel& model) {
    // The "@" keeps a reference apart from the element it refers to. A pair between references to
    // "one" and "two" under the key "Next" reads "@one -Next-> @two".
    const auto name = [](const OzmElementPtr& element) {
        const auto reference = element.DynamicCast<OzmImportedElementBase>();
        return reference ? '@' + NameOf(reference->GetReferredElement()) : NameOf(element);
    };
    std::vector<std::string> relations;
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        const auto element = object.DynamicCast<OzmElement>();
        if (!element) continue;
        // Only the master side is walked, so a relation is listed once and not again from its
        // slave.
        for (auto it = element->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
            // The key string is written and not the numeric meaning code, so that lists from
            // different sessions can be compared.
            relations.push_back(name(element) + " -" +
                                element->GetGruhKeyStringFromMeaningCode(it.GetCurrentMeaningCode()).GetString() +
                                "-> " + name(*it));
        }
    }
    // The order in which a session lists its objects may differ after a move or a load, so the
    // lists are compared sorted.
    std::ranges::sort(relations);
    return relations;
}

// Covers three rules at once: how component ids are settled between two models, in what order top
// trees arrive, and that the caller's list of moved objects is added to and not replaced.
TEST(MoveModel, ComponentsKeepTheirIdsWhereTheyAreFreeAndTopTreesAreAttachedAnew) {
    const TestModel source, target;
    std::vector<OzmOccTreePtr> trees;
    for (int i = 0; i < 5; ++i) trees.push_back(AddTree(source));
    // Leaves the source with the ids 1, 3 and 5, so that both taken and free ids occur.
    for (const int i : {1, 3}) trees[i]->GetOwnerComponent()->DeleteElement();
    // Attached in the reverse of their creation order, so that the expected order of the tops
    // below can only come from the attaching.
    for (const int i : {4, 0}) source->AttachOccTree(trees[i]);
    const OzmOccTreePtr resident = AddTree(target);
    AddTree(target);
    target->AttachOccTree(resident);

    std::vector<OzmObjectPtr> moved{resident};
    OzaMoveModelToExistingModel(source.Session(), target.Session(), &moved);
    std::vector<std::int32_t> ids;
    for (const int i : {0, 2, 4}) ids.push_back(trees[i]->GetOwnerComponent()->GetComponentID());
    // The target already uses 1 and 2. The source's 1 is taken and becomes 3, the next free id;
    // its 3 is now taken in turn and becomes 4; its 5 is still free and stays.
    EXPECT_THAT(ids, ElementsAre(3, 4, 5));
    EXPECT_EQ(target->CreateComponent(kPartType)->GetComponentID(), 6);
    // The source is empty again and counts from 1, while the target goes on after its highest id,
    // 5.
    EXPECT_EQ(source->CreateComponent(kPartType)->GetComponentID(), 1);

    std::vector<OzmOccTreePtr> tops;
    target->CollectTopComponentOccTree(&tops);
    // The target's own top comes first, then the moved ones in the order in which the source had
    // attached them. The target's second tree was not attached and is no top.
    EXPECT_THAT(tops, ElementsAre(resident, trees[4], trees[0]));
    // A null list is accepted when only the number is wanted.
    EXPECT_EQ(source->CollectTopComponentOccTree(nullptr), 0);
    // What the caller had in the list stays in front, and the moved objects follow it.
    EXPECT_EQ(moved[0], resident);
    EXPECT_EQ(moved[1], trees[0]->GetOwnerComponent());
}

// The model's own component has links in both directions: its notes refer to elements of a loaded
// and an unloaded representation and to the component itself, and a representation refers back to
// one of its notes.
TEST(MoveModel, TheModelsOwnAttributesKeepTheirSubjectsAndWhatRefersToThem) {
    TestModel source, target;
    const OzmComponentPtr own = source->GetModelComponentForNoxInternalUse();
    const OzmCompRepPtr loaded = Named(AddRep(source), "loaded"), unloaded = Named(AddRep(source), "unloaded");
    const OzmAttributePtr note = AddNote(
        own, {Named(unloaded->CreateAttribute(), "a"), Named(own, "model"), Named(loaded->CreateAttribute(), "b")});
    // The last reference is the one to "b". It becomes the property of a second attribute too, so
    // one reference has two users that must both still find "b" after the move.
    const OzmImportedElementBasePtr shared = own->GetImportedElementBaseList().back();
    Named(own->CreateAttribute(), "second")->AddElementProperty("Subject", shared);
    loaded->CreateImportedElement(note->PrepareElementAlias());
    own->AddExtraElement(Named(source.Create<OzmAlienSelectionManager>(), "extra"));
    ScopeFileFactory factory;
    // From here the representation with "a" exists only in the temporary file, so the move has to
    // keep the note's link to an element that it cannot see. The factory is declared first and so
    // outlives the later load.
    unloaded->UnloadToTemporaryFile(&factory);

    OzaMoveModelToExistingModel(source.Session(), target.Session(), nullptr);
    // The old reference object no longer has an owner, yet both of its users still lead to "b"
    // below.
    EXPECT_FALSE(shared->GetElementOwner());
    // Closing the source before the load and the checks shows that nothing in the target still
    // depends on it.
    source.Close();
    unloaded->LoadTemporaryFile();

    // The same checks run on the live target and on a saved and loaded copy, so a link that holds
    // only in memory fails the second pass.
    for (const TestModel& model : {target, Reloaded(target)}) {
        EXPECT_THAT(Subjects(model), ElementsAre("unloaded/a", "?/model", "loaded/b"));
        std::vector<OzmElementPtr> subjects;
        FindNamed<OzmAttribute>(model, "second")->GetElementPropertyAsElement("Subject", nullptr, &subjects);
        EXPECT_THAT(NamesOf(subjects), ElementsAre("b"));
        const auto references = FindNamed<OzmCompRep>(model, "loaded")->GetImportedElementBaseList();
        EXPECT_EQ(NameOf(references.front()->GetReferredElement()), "note");
        EXPECT_THAT(NamesOf(model->GetAttributeOwner()->GetExtraElementList()), ElementsAre("extra"));
    }
}

// The target's single component has id 1, so the holder's component goes from 1 to 2 and the other
// one, which was 2, has to move on as well. The stored file still says 2, which now means the
// holder itself, so the load has to translate the old id.
TEST(MoveModel, AnUnloadedRepresentationFindsItsSubjectsAfterTheComponentsWereRenumbered) {
    const TestModel source, target;
    AddRep(target);
    const OzmCompRepPtr rep = AddRep(source);
    AddNote(rep, {Named(Named(AddRep(source), "other")->CreateAttribute(), "subject")});
    ScopeFileFactory factory;
    rep->UnloadToTemporaryFile(&factory);

    OzaMoveModelToExistingModel(source.Session(), target.Session(), nullptr);
    ASSERT_EQ(rep->GetOwnerComponent()->GetComponentID(), 2);  // The id under which the holder knows the other.
    // If the move had loaded the representation, the load below would no longer test the
    // translation.
    ASSERT_FALSE(rep->IsLoaded());
    rep->LoadTemporaryFile();
    EXPECT_THAT(Subjects(target), ElementsAre("other/subject"));
}

// The ids clash on purpose: "shared" is 1 in the source and 2 in the target, and the source's 2,
// "own", is the target's "shared". A value that kept its old number would name the wrong pattern.
TEST(MoveModel, HatchingValuesNameTheTargetsPatterns) {
    TestModel source, target;
    AddPattern(target, "other");
    AddPattern(target, "shared");
    const OzmHatchingPatternPtr shared = AddPattern(source, "shared"), own = AddPattern(source, "own");
    const OzmCompRepPtr rep = AddRep(source);
    rep->SetHatchingPatternProperty("Hatch", shared);
    rep->CreateAttribute()->SetHatchingPatternProperty("Hatch", own);
    // Values sit in three places: an unloaded representation, an attribute in it, and the model's
    // own property owner.
    source->GetPropertyOwner()->SetHatchingPatternProperty("Hatch", own);
    ScopeFileFactory factory;
    rep->UnloadToTemporaryFile(&factory);

    OzaMoveModelToExistingModel(source.Session(), target.Session(), nullptr);
    // Loaded for the new ids to be written, and unloaded again.
    EXPECT_FALSE(rep->IsLoaded());
    source.Close();
    rep->LoadTemporaryFile();
    // Patterns with the same name become one, so the target's two and the source's two make three,
    // and "own" gets the next id, 3.
    EXPECT_EQ(target->GetHatchingPatternContainer().GetAllHatchingPattern(nullptr), 3u);
    EXPECT_EQ(PatternOf(rep), "shared2");
    EXPECT_EQ(PatternOf(rep->GetFirstAttribute()), "own3");
    EXPECT_EQ(PatternOf(target->GetPropertyOwner()), "own3");
}

// "shared" has id 1 in both models, so no stored value needs a new number and the unloaded data
// can be left alone.
TEST(MoveModel, PatternsThatKeepTheirIdsLeaveUnloadedRepresentationsAsTheyAre) {
    TestModel source, target;
    AddPattern(target, "shared");
    const OzmCompRepPtr rep = AddRep(source);
    rep->SetHatchingPatternProperty("Hatch", AddPattern(source, "shared"));
    ScopeFileFactory factory;
    rep->UnloadToTemporaryFile(&factory);
    const OzmCompRepUnloadedData* holder = rep->GetUnloadedDataForNoxInternalUse();

    OzaMoveModelToExistingModel(source.Session(), target.Session(), nullptr);
    // The same address as before the move shows that the representation was not loaded and
    // unloaded again in between.
    EXPECT_EQ(rep->GetUnloadedDataForNoxInternalUse(), holder);
    source.Close();
    rep->LoadTemporaryFile();
    EXPECT_EQ(PatternOf(rep), "shared1");
}

TEST(MoveModel, AValueWhosePatternWasRemovedIsDropped) {
    for (const auto move : kBothMoves) {
        // Runs once with no pattern left in the source and once with another one left, since an
        // empty container must not keep the value from being dropped.
        for (const bool anyLeft : {false, true}) {
            TestModel source, target;
            const OzmCompRepPtr rep = AddRep(source);
            const OzmHatchingPatternPtr removed = AddPattern(source, "removed");
            rep->SetHatchingPatternProperty("Hatch", removed);
            if (anyLeft) rep->SetHatchingPatternProperty("Kept", AddPattern(source, "kept"));
            // The local pointer keeps the pattern object alive, so the value still points to a
            // pattern that the container no longer knows.
            source->ModifyHatchingPatternContainer()->RemoveHatchingPatternFromMap(removed);

            move(source.Session(), target.Session(), nullptr);
            source.Close();
            // Must be "none" and not "gone": the value itself has been taken off, not just
            // emptied.
            EXPECT_EQ(PatternOf(rep), "none");
            EXPECT_THAT(PatternOf(rep, "Kept"), testing::StartsWith(anyLeft ? "kept" : "none"));
        }
    }
}

TEST(MoveModel, ColoursFilesAndTheWholeAssemblyGraphComeAlong) {
    for (const auto move : kBothMoves) {
        TestModel source = GraphModel(), target = GraphModel();
        const OzmMaterialColor* both = target->GetMaterialColorInstanceForAlpha(0.5);
        const OzmMaterialColor* fresh = source->GetMaterialColorInstanceForAlpha(0.25);
        // Here the source's colours are 0.25 as the first and 0.5 as the second. In the target 0.5
        // is already number 1, so the source's 0.5 joins it and 0.25 becomes number 2.
        source->GetMaterialColorInstanceForAlpha(0.5);
        AttachFile(source, "both", 1);
        AttachFile(source, "fresh", 2);
        // Both models have a file under "both". The target's byte 3 has to win over the source's
        // 1, while "fresh" has no rival and is carried over.
        AttachFile(target, "both", 3);
        const OzmAssemblyPtr top = AddAssembly(source);
        const OzmAsmInstPtr instance = PlaceBody(source, top, AddBody(source));
        const OzmBodyPtr unplaced = AddBody(source);
        source->AttachOccTree(top->GetPairOccurrence()->GetOwnerOccTree());
        // Only what it places leads to an assembly that has lost its pairing, and only its alias to such a body.
        const OzmAssemblyPtr unpaired = AddAssembly(source);
        const OzmAsmInstPtr placing = PlaceBody(source, unpaired, AddBody(source));
        unpaired->SetPairOccurrence(nullptr);
        const OzmBodyPtr aliased = AddBody(source);
        aliased->PrepareElementAlias();
        aliased->SetPairCompRep(nullptr);
        // With neither representation nor occurrence paired to it, the body can no longer be
        // reached through the assembly graph.
        aliased->SetPairOccurrence(nullptr);

        std::vector<OzmObjectPtr> moved;
        move(source.Session(), target.Session(), &moved);
        source.Close();
        EXPECT_EQ(target->GetMaterialColorId(both), 1);
        EXPECT_EQ(target->GetMaterialColorId(fresh), 2);
        EXPECT_THAT(AttachedFile(target, "both"), ElementsAre(3));
        EXPECT_THAT(AttachedFile(target, "fresh"), ElementsAre(2));
        for (const OzmElementPtr& node : std::vector<OzmElementPtr>{top, instance, instance->GetBody(), unplaced}) {
            // An element can be reached by more than one way through the graph, but must be
            // reported once.
            EXPECT_THAT(moved, Contains(node).Times(1));
            EXPECT_EQ(node->GetElementOwner()->GetModelSession(), target.Session());
        }
        for (const OzmElementPtr& node : std::vector<OzmElementPtr>{unpaired, placing, aliased}) {
            EXPECT_THAT(moved, Contains(node).Times(1));
            EXPECT_EQ(node->GetObjectFamily(), target.Family());
        }
    }
}

TEST(MoveModel, PlacementsInAnotherTreeOfTheModelComponentDoNotOutlastTheMove) {
    const TestModel source, target;
    const OzmOccTreePtr part = AddTree(source);
    // This second tree belongs to the model's own component, and the placement made in it points
    // at a tree of a component that leaves.
    const OzmOccurrencePtr root = source->GetModelComponentForNoxInternalUse()->CreateOccTree()->GetRootOccurrence();
    root->AddChildOccurrenceFromOccTree(part);
    OzaMoveModelToExistingModel(source.Session(), target.Session(), nullptr);
    // The link is cut at both ends: the placing root loses its child, and the part's root no
    // longer lists an occurrence derived from it.
    EXPECT_TRUE(root->GetChildOccInstList().empty());
    EXPECT_TRUE(part->GetRootOccurrence()->GetCurrentDerivedOccurrences().empty());
}

TEST(MoveModel, ARefusedMoveChangesNothing) {
    const TestModel source(/*undoCount=*/4), target(/*undoCount=*/4);
    source->AttachOccTree(AddTree(source));
    const std::string before = Dump(source);
    // The call for a new model demands that the target's undo is switched off, and here it is on.
    // The expected text is the condition that failed.
    EXPECT_EQ(FailureOf([&] { OzaMoveModelToNewModel(source.Session(), target.Session(), nullptr); }),
              "!GetUndoManager()->IsEnable()");
    EXPECT_EQ(FailureOf([&] { OzaMoveModelToExistingModel(source.Session(), source.Session(), nullptr); }),
              "pzSource != pzTarget");
    EXPECT_EQ(Dump(source), before);
    // The refusal must leave the recorded changes in place as well, so the step can still be
    // undone.
    EXPECT_TRUE(source.Undo().Undo());
}

// What the source's own component and its representation refer to in what leaves goes from the source, and the
// target refers to nothing that stays: neither session reaches into the other, and each goes on saving and loading.
TEST(MoveModel, NeitherSessionKeepsALinkIntoTheOther) {
    // Chosen by a flag: on some systems the address of a function of the library differs from one use to the next.
    for (const bool intoNew : {false, true}) {
        const auto move = intoNew ? &OzaMoveModelToNewModel : &OzaMoveModelToExistingModel;
        const TestModel source(/*undoCount=*/4), target(/*undoCount=*/4);
        // Moving into a new model is refused while the target records undo steps.
        if (intoNew) target.Undo().Enable(false);
        // A link that lies wholly within the target has to come through the move untouched.
        Named(target->GetModelComponentForNoxInternalUse()->CreateAttribute(), "resident")
            ->AddElementProperty("Subject", AddRep(target));
        const OzmComponentPtr own = source->GetModelComponentForNoxInternalUse();
        // "part" leaves with its component, while the first representation of the model's own
        // component stays behind. The links below cross that border in both directions.
        const OzmCompRepPtr part = Named(AddRep(source), "part"), ownRep = own->GetFirstCompRep();
        const OzmAttributePtr partNote = Named(part->CreateAttribute(), "partNote");
        const OzmAttributePtr ownRepNote = Named(ownRep->CreateAttribute(), "ownRepNote");
        // One subject of the note leaves and one stays, so the move has to split what the note
        // refers to.
        AddNote(own, {Named(OzaCreatePolygonVolume(part), "volume"), ownRepNote});
        own->CreateImportedElement(partNote->PrepareElementAlias());
        // Here the attribute that stays refers to one that leaves. The next statement adds the
        // opposite case.
        Named(ownRep->CreateAttribute(), "mark")->AddElementProperty("Subject", partNote);
        partNote->AddElementProperty("Subject", ownRepNote);
        // Closes the undo step, so the source has a complete step on record when the move starts.
        source.Undo().Check();

        move(source.Session(), target.Session(), nullptr);
        for (const TestModel* model : {&source, &target}) {
            EXPECT_THAT(LinksOut(*model), testing::IsEmpty());
            EXPECT_EQ(UnboundReferences(*model), 0);
            const TestModel loaded = Reloaded(*model);
            // Saving and loading must give back the same stored content, which would fail if a
            // link led to something that the file cannot name.
            EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(*model, Detail::Stored));
            // New elements are added after the load and saved once more, to show that the session
            // can still be worked on.
            AddNote(loaded->GetModelComponentForNoxInternalUse(), {AddRep(loaded)});
            EXPECT_EQ(Dump(Reloaded(loaded), Detail::Stored), Dump(loaded, Detail::Stored));
        }
        // The step recorded before the move is gone, since undoing it would need elements that now
        // belong to the target.
        EXPECT_FALSE(source.Undo().Undo());
        // The rest undoes the move in the target, which is impossible where its undo was switched
        // off.
        if (intoNew) continue;
        // What stays in the source is no subject of the note any more.
        EXPECT_THAT(Subjects(target), ElementsAre("part/volume"));
        const std::string moved = Dump(target);
        // Closes the step, so that the whole move is undone and redone as one.
        ASSERT_TRUE(target.Undo().Check());
        ASSERT_TRUE(target.Undo().Undo());
        EXPECT_EQ(FindNamed(target, "note"), nullptr);
        ASSERT_TRUE(target.Undo().Redo());
        EXPECT_EQ(Dump(target), moved);
        EXPECT_EQ(Dump(Reloaded(target), Detail::Stored), Dump(target, Detail::Stored));
    }
}

// The relations among the model's own component, its references and the components that move all come along.
TEST(MoveModel, RelationsWhoseEndsBothMoveComeAlong) {
    for (const auto move : kBothMoves) {
        TestModel source, target;
        const OzmComponentPtr own = Named(source->GetModelComponentForNoxInternalUse(), "model");
        const OzmCompRepPtr part = AddRep(source);
        const OzmElementPtr component = Named(part->GetOwnerComponent(), "component");
        // The references belong to the model's own component, while the volumes they stand for are
        // in the part, so both ends of a relation between references depend on the move.
        const OzmElementPtr first =
            own->CreateImportedElement(Named(OzaCreatePolygonVolume(part), "one")->PrepareElementAlias());
        const OzmElementPtr second =
            own->CreateImportedElement(Named(OzaCreatePolygonVolume(part), "two")->PrepareElementAlias());
        const OzmElementPtr note = Named(own->CreateAttribute(), "note");
        const OzmElementPtr ownElement = own;
        // The first tuple fixes the type of the others. The four pairs join reference to
        // reference, reference to attribute, and the two components in each direction.
        for (const auto& [master, slave, key] : {std::tuple{first, second, "Next"},
                                                 {first, note, "Describes"},
                                                 {ownElement, component, "Holds"},
                                                 {component, ownElement, "Uses"}}) {
            // A refused pair stops the test here, as it would otherwise be absent before and after
            // and go unnoticed.
            ASSERT_NE(master->AddGruhPair(slave, master->PrepareGruhMeaningCode(key), false, true), nullptr);
        }
        const std::vector<std::string> before = Relations(source);
        ASSERT_EQ(before.size(), 4u);

        move(source.Session(), target.Session(), nullptr);
        EXPECT_EQ(Relations(target), before);
        EXPECT_EQ(Relations(Reloaded(target)), before);
        EXPECT_THAT(Relations(source), testing::IsEmpty());
    }
}

/// Allows a relation between any two elements.
class AnyLinkPlugin : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr&, const OzmElementPtr&) override { return true; }
};

// Elements that hold each other go with the session that they moved to, and not before it ends.
TEST(MoveModel, ElementsThatHoldEachOtherEndWithTheSessionTheyMovedTo) {
    for (const auto move : kBothMoves) {
        {
            TestModel source, target;
            // Switched off for both calls, because the one for a new model requires it.
            target.Undo().Enable(false);
            source.Family()->SetDefaultObjectPlugin(new AnyLinkPlugin);
            OzmCompRepPtr rep = AddRep(source);
            OzmAttributePtr note = rep->CreateAttribute();
            ASSERT_TRUE(note->AddGruhPair(rep->GetOwnerComponent(), note->PrepareGruhMeaningCode("Held"), false, true));
            move(source.Session(), target.Session(), nullptr);
            ASSERT_EQ(note->GetObjectFamily(), target.Family());
            // A plain pointer does not keep the note alive. With the two handles cleared below,
            // only the sessions and the relation itself can.
            const OzmAttribute* moved = note.Get();
            rep = nullptr;
            note = nullptr;
            source.Close();
            // Read after the source has closed: the note must still exist and still have its one
            // relation, held by the target alone.
            EXPECT_EQ(moved->GetGruhWholeListSize(true, true), 1u);
            target.Close();
        }
        // The inner block has ended, so its models and handles are destroyed by now. An element
        // kept alive by the ring of relations would show here as a singleton that is still set.
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    }
}

}  // namespace
}  // namespace ozn::test
