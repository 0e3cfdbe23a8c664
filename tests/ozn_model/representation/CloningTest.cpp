/*
 * Checks what becomes of elements, aliases, references, colours and patterns when a representation
 * is cloned, swapped, merged, moved or carried along by its tree. The parameterised tests run an
 * operation on loaded and on unloaded contents. ExpectUndoable treats an edit as one undo step and
 * compares whole dumps, and ExpectSubjects then reads the references both live and after a reload.
 * Several of the plain tests use two sessions: they move or copy from one to the other, in many
 * cases close the first, and verify that the target still reads and saves by itself.
 */
#include <gmock/gmock.h>

#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElement.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "support/ErrorLog.h"
#include "support/EventRecorder.h"
#include "support/References.h"
#include "support/ScopeFiles.h"
#include "support/SquarePolygons.h"
#include "support/TestSolid.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

/// A volume of one triangle, whose face is returned.
OzmPolygonFacePtr AddTriangle(const OzmCompRepPtr& rep, const std::string& name) {
    // The set is filled before the face is made, because CreateFace takes the polygon group that
    // the set returns.
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(rep);
    OzmDefaultPolygonSet* set = volume->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_NONE);
    const std::int64_t corners[] = {set->AddVertex({0, 0, 0}), set->AddVertex({1, 0, 0}), set->AddVertex({0, 1, 0})};
    return Named(volume->CreateFace(set->AddPolygonGroup({set->AddPolygon(3, corners, nullptr)})), name);
}

void Unload(const OzmCompRepPtr& rep) {
    // The factory lives only for this call; the tests bring the contents back later with
    // LoadTemporaryFile.
    ScopeFileFactory factory;
    rep->UnloadToTemporaryFile(&factory);
}

OzmComponentPtr AddComponent(const TestModel& model, const std::string& name = "elsewhere") {
    return Named(model->CreateComponent(kPartType), name);
}

// Names are written as owner and element, with a question mark for an owner without a name. The
// second check shows that a reference is stored and not only held in memory.
void ExpectSubjects(const TestModel& model, const Names& expected) {
    EXPECT_EQ(Subjects(model), expected);
    EXPECT_EQ(Subjects(Reloaded(model)), expected);
}

/// Makes the edit one step, and ends with it undone and redone.
template <class Edit>
void ExpectUndoable(const TestModel& model, Edit edit) {
    model.Undo().Enable(true);
    const std::string before = Dump(model);
    edit();
    const std::string after = Dump(model);
    // A single Undo must take back the whole edit, even one of several calls. The caller goes on
    // with the state that Redo has built, not with the one the edit left.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(Dump(model), before);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(Dump(model), after);
}

/// Each runs on loaded and on unloaded representations.
class RepresentationContents : public testing::TestWithParam<bool> {
protected:
    // Called once the contents are complete, so the operation under test is the first to meet the
    // unloaded state.
    void MaybeUnload(const OzmCompRepPtr& rep) const {
        if (GetParam()) Unload(rep);
    }

    // Comes first, because source is created in it and has to be released before it.
    const TestModel model;
    const OzmCompRepPtr source = Named(AddRep(model), "source");
    OzmCompRepCloningPolicy policy;
};

INSTANTIATE_TEST_SUITE_P(Unloaded, RepresentationContents, testing::Bool());

TEST_P(RepresentationContents, ACloneIsCompleteIndependentAndReportsItsAliases) {
    // Takes alias 1 without being referred to, so the next face gets alias 2 from its note. The
    // clone copies only the alias in use and numbers it from 1, hence the single pair 2 to 1
    // below.
    AddTriangle(source, "unreferred")->PrepareElementAlias();
    const OzmPolygonFacePtr face = AddTriangle(source, "face");
    source->CreateAttribute()->AddElementProperty("Subject", face);
    AddNote(AddComponent(model), {face});
    BytesFile file(ByteVector{1, 2});
    source->ModifyAttachedFileMap().AddAttachedFile("file", &file);
    MaybeUnload(source);
    // Compared after the clone. On the unloaded run, the same holder shows that the source was
    // read without being loaded.
    const OzmCompRepUnloadedData* holder = source->GetUnloadedDataForNoxInternalUse();

    const OzmComponentPtr component = AddComponent(model);
    std::map<std::uint64_t, std::uint64_t> indices;
    ExpectUndoable(model, [&] { source->CreateClone(component, &policy, &indices); });
    EXPECT_EQ(source->GetUnloadedDataForNoxInternalUse(), holder);
    // The source is loaded before its names are asked for. The reference still leads to the source
    // and has not moved to the clone.
    source->LoadTemporaryFile();
    ExpectSubjects(model, {"source/face"});
    // With the source deleted, what is checked below can only come from the clone itself.
    source->DeleteElement();

    const OzmCompRepPtr clone = component->GetFirstCompRep();
    ASSERT_THAT(indices, ElementsAre(Pair(2, 1)));
    const auto clonedFace = clone->LookupElementAliasById(1)->GetRegisteredElement().DynamicCast<OzmPolygonFace>();
    EXPECT_EQ(NameOf(clone) + '/' + NameOf(clonedFace), "source/face");
    EXPECT_EQ(clone->GetCompRepType(), OzmCompRep::POLYGON_TYPE);
    EXPECT_EQ(clone->GetChildElementList().back(), clonedFace->GetVolume());
    EXPECT_EQ(clonedFace->GetVolume()->GetPolygonSet()->GetAllVertexIndex(0, nullptr), 3u);
    EXPECT_TRUE(clone->GetFirstAttribute()->IsConnectedAttributeTo(clonedFace, "Subject"));
    EXPECT_TRUE(clone->GetAttachedFileMap().IsAttachedFileIdExist("file"));
}

TEST_P(RepresentationContents, ThePolicyDoublesEveryOutsideReferenceOnce) {
    const OzmExtraElementPtr extra = Named(model.Create<OzmAlienSelectionManager>(), "extra");
    source->AddExtraElement(extra);
    const OzmComponentPtr home = AddComponent(model, "home");
    AddNote(home, {source, AddTriangle(source, "face"), Named(source->CreateAttribute(), "attribute"), extra});
    // An alias whose element is gone. The clone has no element to map it to and must pass over it.
    const OzmMultiPointPtr deleted = OzaCreateMultiPoint(source);
    deleted->PrepareElementAlias();
    deleted->DeleteElement();
    MaybeUnload(source);

    // With this flag, the references to the source, its face and its attribute are each joined by
    // one to the counterpart in the clone. The extra element has no counterpart, so source/extra
    // stays single.
    policy.SetIsForCopyReferringElementProperty(true);
    Named(source->CreateClone(home, &policy, nullptr), "clone");
    source->LoadTemporaryFile();
    ExpectSubjects(model, {"home/clone", "?/source", "clone/face", "source/face", "clone/attribute", "source/attribute",
                           "source/extra"});
}

TEST_P(RepresentationContents, ACloneWithATreeIsShownByThatTree) {
    AddTriangle(source, "face");
    const OzmOccTreePtr tree = source->GetOwnerComponent()->CreateOccTree(source);
    Named(tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(AddTree(model)), "placement");
    MaybeUnload(source);

    const OzmComponentPtr component = AddComponent(model);
    OzmOccTreePtr clonedTree;
    // The clone goes into the component together with a copy of the tree, whose root shows the
    // clone and which keeps the child placement.
    const OzmCompRepPtr clone = source->CreateCloneIntoComponent(tree, component, &clonedTree);
    // Cloning leaves an unloaded source unloaded.
    EXPECT_EQ(source->IsLoaded(), !GetParam());
    EXPECT_EQ(clone->GetChildElementList().size(), 1u);
    EXPECT_EQ(clonedTree, component->GetFirstOccTree());
    EXPECT_EQ(OccurrenceAt(clonedTree)->GetRepresentation(), clone);
    EXPECT_EQ(NameOf(InstanceAt(clonedTree, {0})), "placement");
    // The tree must show the representation to be cloned at its root. This one shows source, so a
    // call on the clone is refused.
    EXPECT_EQ(FailureOf([&] { clone->CreateCloneIntoComponent(tree, component, nullptr); }),
              "pzThis == pzOrgTree->GetRootOccurrence()->GetUsedRepresentation()");
}

TEST_P(RepresentationContents, ReferencesFollowASwap) {
    const OzmCompRepPtr second = Named(AddRep(model), "second"), third = Named(AddRep(model), "third");
    AddNote(AddComponent(model), {AddTriangle(source, "a"), AddTriangle(second, "b")});
    MaybeUnload(source);
    // The two swaps rotate the contents. The first puts a into second and b into source, and the
    // second carries a on to third, so source ends with b and third with a.
    ExpectUndoable(model, [&] {
        source->SwapCompRepContents(second);
        second->SwapCompRepContents(third);
    });
    // Being unloaded travels with the contents from source to third, which has to be loaded before
    // its names can be read.
    EXPECT_EQ(third->IsLoaded(), !GetParam());
    third->LoadTemporaryFile();
    ExpectSubjects(model, {"third/a", "source/b"});
}

TEST_P(RepresentationContents, AMergeLosesNothingWhateverTheType) {
    for (const auto type : {OzmCompRep::BREP_TYPE, OzmCompRep::UNKNOWN_TYPE}) {
        // Hides the model of the fixture, so that each type starts from an empty one.
        const TestModel model;
        OzmCompRepPtr other = AddRep(model);
        const OzmCompRepPtr target = Named(AddRep(model, other->GetOwnerComponent()), "target");
        target->SetCompRepType(type);
        other->SetIntegerProperty("Number", 7);
        AddCube(other);
        AddNote(other->GetOwnerComponent(),
                {Named(other->GetBackNet()->GetBrepLoopList().front(), "loop"), AddTriangle(other, "face"),
                 Named(other->CreateAttribute(), "attribute"), AddTriangle(target, "own"), other});
        // Leaves an alias whose element is deleted, which the merge has to cope with.
        OzaCreateMultiPoint(other)->PrepareElementAlias()->GetRegisteredElement()->DeleteElement();
        MaybeUnload(other);
        MaybeUnload(target);

        // Passes the address of the handle, because the merge clears it: the other representation
        // is used up.
        ExpectUndoable(model, [&] { target->MergeCompRepWith(&other); });
        EXPECT_TRUE(other.IsNull());
        EXPECT_TRUE(target->IsLoaded() && target->HasProperty("Number"));
        // A cube has 12 edges, so even the target of unknown type has taken over the B-rep
        // contents.
        EXPECT_EQ(target->GetBackNet()->GetBrepEdgeList().size(), 12u);
        // The reference to the other representation itself now leads to target, which is what the
        // question mark entry shows.
        ExpectSubjects(model, {"target/loop", "target/face", "target/attribute", "target/own", "?/target"});
    }
}

TEST_P(RepresentationContents, BrepElementsMoveWithTheirAliasesWithinASession) {
    const OzmCompRepPtr target = Named(AddRep(model), "target");
    AddCube(source);
    const OzmBrepLoopPtr loop = Named(source->GetBackNet()->GetBrepLoopList().front(), "loop");
    // The loop and the edge use are B-rep elements and will move. The polygon face is not, so it
    // and its reference must stay with source.
    AddNote(AddComponent(model), {loop, Named(loop->GetTEdgeList().front(), "use"), AddTriangle(source, "polygon")});
    OzaCreateMultiPoint(source)->PrepareElementAlias()->GetRegisteredElement()->DeleteElement();
    MaybeUnload(source);
    MaybeUnload(target);

    ExpectUndoable(model, [&] { source->MoveCompRepBrepElement(target, nullptr); });
    ExpectSubjects(model, {"target/loop", "target/use", "source/polygon"});
    EXPECT_TRUE(source->GetBackNet()->GetBrepFaceList().empty());
}

TEST_P(RepresentationContents, ATreeThatImmigratesTakesItsOwnRepresentationsAlong) {
    const OzmComponentPtr from = source->GetOwnerComponent(), to = AddComponent(model, "to");
    const OzmCompRepPtr equal = AddRep(model, from);
    source->AddEqualCompRep(equal);
    // No other tree uses the two equal representations, so they can leave with this one as they
    // are, and the call below needs no policy.
    const OzmOccTreePtr tree = Named(from->CreateOccTree(source), "tree");
    from->SetCurrentOccTree(tree);
    // The components on either side of the note's come before and after it in a file.
    AddNote(AddComponent(model), {AddTriangle(source, "face"), Named(tree->CreateAttribute(), "attribute"), tree});
    const OzmComponentPtr last = AddComponent(model);
    MaybeUnload(source);

    ExpectUndoable(model, [&] { to->ImmigrateOccTree(tree, nullptr, nullptr); });
    EXPECT_THAT(to->GetCompRepList().Snapshot(), ElementsAre(source, equal));
    EXPECT_EQ(to->GetCurrentOccTree(), tree);
    EXPECT_FALSE(from->GetCurrentOccTree());
    // Brings the tree back to its old component. The loop then moves it to a component before the
    // one of the note and on to one after it, so the references are saved in both directions.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_FALSE(to->GetCurrentOccTree());

    for (const OzmComponentPtr& component : {to, last}) {
        component->ImmigrateOccTree(tree, nullptr, nullptr);
        source->LoadTemporaryFile();
        ExpectSubjects(model, {"source/face", "tree/attribute"});
    }
}

TEST_P(RepresentationContents, ATreeThatImmigratesGetsClonesOfSharedRepresentations) {
    const OzmComponentPtr from = source->GetOwnerComponent(), to = AddComponent(model);
    const OzmCompRepPtr equal = AddRep(model, from);
    source->AddEqualCompRep(equal);
    // This second tree shows one of the equal representations, so the group is shared and cannot
    // leave. The tree that immigrates gets a clone instead.
    from->CreateOccTree(equal);
    const OzmOccTreePtr tree = from->CreateOccTree(source);
    // Takes alias 1, so that the face gets alias 2, the number looked up at the end.
    AddTriangle(source, "unreferred")->PrepareElementAlias();
    AddNote(AddComponent(model), {AddTriangle(source, "face"), AddTriangle(equal, "equal")});
    MaybeUnload(source);

    OzmComponentScope::AliasMap aliases;
    to->ImmigrateOccTree(tree, &policy, &aliases);
    const OzmCompRepPtr clone = OccurrenceAt(tree)->GetRepresentation();
    EXPECT_EQ(clone, to->GetFirstCompRep());
    EXPECT_EQ(clone->GetAllEqualCompRep(nullptr), 1);
    // Both originals have stayed where they were.
    EXPECT_EQ(from->GetCompRepList().size(), 2u);
    // The tree came second in its old component and is the first in the new one.
    EXPECT_EQ(tree->GetId(), 1);
    ASSERT_EQ(aliases.size(), 1u);
    // Through the map, the old alias 2 of source leads to the face in the clone.
    const std::int32_t index = OzmComponent::LookupNewAliasId(aliases, source, clone, 2);
    EXPECT_EQ(NameOf(clone->LookupElementAliasById(index)->GetRegisteredElement()), "face");
}

TEST(Representation, BrepElementsJoinAnotherSessionAsNewObjects) {
    TestModel from(/*undoCount=*/4), to;
    const OzmCompRepPtr source = AddRep(from), target = AddRep(to);
    const OzmBrepVolumePtr cube = AddCube(source);
    const OzmBrepFacePtr face = source->GetBackNet()->GetBrepFaceList().front();
    // The pattern and the colour belong to the source session, so the move has to exchange them
    // for ones of the target.
    face->SetHatchingPatternProperty("Hatch", from->ModifyHatchingPatternContainer()->CreatePattern("steel"));
    face->SetMaterialColorProperty("Color", from->GetMaterialColorInstanceForAlpha(0.5));
    const OzmAttributePtr note = source->CreateAttribute();
    note->AddGruhPair(face, note->PrepareGruhMeaningCode("Held"), true, false);
    target->GetChildElementList();
    to.Undo().Enable(true);

    // Starts to listen only now, so that the events heard are those of the move.
    EventRecorder events(to.Session());
    std::vector<OzmObjectPtr> moved;
    // The objects themselves change session. Handles such as cube and face stay valid and are used
    // below on the side of the target.
    source->MoveCompRepBrepElement(target, &moved);
    const std::vector<EventRecorder::Entry> heard = events.Take();
    ASSERT_EQ(moved.front(), cube);
    for (const OzmObjectPtr& object : moved) {
        // For listeners of the target a moved object is new, so it is announced exactly once.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), EventRecorder::Entry(OzmModelEvent::EVENT_CREATE, &*object)),
                  1);
    }
    for (const OzmObjectPtr& object : ObjectsOf(to)) EXPECT_EQ(object->GetModelSession(), to.Session());
    // The note describes nothing that stays, so it comes along with what it describes.
    EXPECT_EQ(note->GetElementOwner(), target);
    EXPECT_TRUE(note->FindConnectingRelation("Held", face));
    EXPECT_FALSE(from.Undo().IsEnableUndo());

    // Once the source session is closed, the face can only find a pattern that belongs to the
    // target.
    from.Close();
    OzmHatchingPatternPtr pattern;
    ASSERT_TRUE(face->GetHatchingPatternProperty("Hatch", &pattern));
    EXPECT_EQ(pattern, to->GetHatchingPatternContainer().Find("steel"));
    const std::string stored = Dump(to, Detail::Stored);
    EXPECT_EQ(Dump(Reloaded(to), Detail::Stored), stored);
    // In the target the move is one step: Undo empties it, and Redo brings back the same stored
    // form.
    ASSERT_TRUE(to.Undo().Undo());
    EXPECT_TRUE(target->GetChildElementList().empty());
    ASSERT_TRUE(to.Undo().Redo());
    EXPECT_EQ(Dump(to, Detail::Stored), stored);
}

// A generic relation cannot join two sessions, and a reference cannot lead into another: a move that would cut either
// from what stays is refused whole.
TEST(Representation, AMoveIntoAnotherSessionRefusesToCutALinkToWhatStays) {
    TestModel from, to;
    const OzmCompRepPtr source = AddRep(from), target = AddRep(to);
    AddCube(source);
    const OzmBrepFacePtr face = source->GetBackNet()->GetBrepFaceList().front();
    const OzmMultiPointPtr points = OzaCreateMultiPoint(source);  // Not a B-rep element: it stays.
    const OzmAttributePtr both = source->CreateAttribute();
    const std::int32_t code = both->PrepareGruhMeaningCode("Describes");
    // The attribute is linked to the face, which is to move, and to the points, which stay.
    // Wherever it went, one of the two links would be cut.
    both->AddGruhPair(face, code, true, false);
    both->AddGruhPair(points, code, true, false);
    // Tries the move and compares both sessions before and after, so a refusal that left half the
    // work done would show up.
    const auto refusal = [&] {
        const std::string stored = Dump(from), targetStored = Dump(to);
        const std::string failure = FailureOf([&] { source->MoveCompRepBrepElement(target, nullptr); });
        EXPECT_EQ(Dump(from), stored);
        EXPECT_EQ(Dump(to), targetStored);
        return failure;
    };
    const char* const kRefused = "a moved element is linked to one that stays, which another session cannot reach";
    EXPECT_EQ(refusal(), kRefused);
    both->RemoveGruhPair(face, code);
    // The same conflict without the attribute: the points, which stay, are linked to the face
    // directly.
    points->AddGruhPair(face, code, false, false);
    EXPECT_EQ(refusal(), kRefused);

    points->RemoveGruhPair(face, code);

    // Nor can a reference of another component follow the face: its next file would lose it.
    const OzmImportedElementPtr reference = AddComponent(from)->CreateImportedElement(face->PrepareElementAlias());
    EXPECT_EQ(refusal(),
              "a moved element is referred to from this session, and a reference cannot follow it into another");
    EXPECT_EQ(reference->GetReferredElement(), face);
    reference->DeleteElement();

    // Nothing ties the face to what stays any more. The attribute is now linked only to the points
    // and remains in the source.
    source->MoveCompRepBrepElement(target, nullptr);
    EXPECT_EQ(face->GetModelSession(), to.Session());
    EXPECT_EQ(both->GetElementOwner(), source);
    EXPECT_TRUE(both->FindConnectingRelation(code, points));
}

// Both sides load for a move; a move that is refused after that leaves each unloaded as it was, with the reference
// into the source waiting for its contents again.
TEST(Representation, ARefusedMoveLeavesUnloadedSidesUnloaded) {
    TestModel from, to;
    const OzmCompRepPtr source = AddRep(from), target = AddRep(to);
    AddCube(source);
    target->CreateAttribute()->SetIntegerProperty("Number", 8);
    const OzmImportedElementPtr reference = AddComponent(from)->CreateImportedElement(
        source->GetBackNet()->GetBrepFaceList().front()->PrepareElementAlias());
    ScopeFileFactory factory;
    source->UnloadToTemporaryFile(&factory);
    target->UnloadToTemporaryFile(&factory);
    from.Undo().Check();
    to.Undo().Check();
    // Taken while both sides are unloaded, the state that has to be found again after the refusal.
    const std::string stored = Dump(from), targetStored = Dump(to);

    EXPECT_EQ(FailureOf([&] { source->MoveCompRepBrepElement(target, nullptr); }),
              "a moved element is referred to from this session, and a reference cannot follow it into another");
    EXPECT_FALSE(source->IsLoaded());
    EXPECT_FALSE(target->IsLoaded());
    EXPECT_EQ(Dump(from), stored);
    EXPECT_EQ(Dump(to), targetStored);
    // While the source is unloaded the reference finds nothing; loading connects it to the face
    // again.
    EXPECT_FALSE(reference->GetReferredElement());
    source->LoadTemporaryFile();
    EXPECT_EQ(reference->GetReferredElement(), source->GetBackNet()->GetBrepFaceList().front());
}

// Colours and hatching patterns belong to a session; a copy names the target's, so that it saves and outlives the
// source.
TEST(Representation, CopiesIntoAnotherSessionNameThatSessionsColoursAndPatterns) {
    TestModel from, to;
    const OzmCompRepPtr source = AddRep(from), target = AddRep(to);
    // Gives the target a pattern of its own, so that the copied one does not land in an empty
    // container.
    to->ModifyHatchingPatternContainer()->CreatePattern("other");
    const OzmHatchingPatternPtr bricks = from->ModifyHatchingPatternContainer()->CreatePattern("bricks");
    // This colour is used only inside the pattern, so it reaches the target only if copying a
    // pattern converts its colours too.
    const OzmMaterialColor* mortar = from->GetMaterialColorInstanceForAlpha(0.75);
    bricks->AddSolidLine(bricks->AddSubpattern(0, 1, 0, mortar), 0);
    const OzmMultiPointPtr points = OzaCreateMultiPoint(source);
    // Both elements share one colour and one pattern but cross over in different ways: source by a
    // copy of its properties, points as a duplicate.
    for (const OzmElementPtr& element : {OzmElementPtr(source), OzmElementPtr(points)}) {
        element->SetMaterialColorProperty("Color", from->GetMaterialColorInstanceForAlpha(0.25));
        element->SetHatchingPatternProperty("Hatch", bricks);
    }
    target->CopyPropertiesFrom(source);
    const OzmCompRepChildElementPtr copy = points->Duplicate(to.Session(), nullptr);
    target->AddChildElement(copy);
    from.Close();

    // The pattern made at the start and one of bricks: the two copies have to share it.
    EXPECT_EQ(to->GetHatchingPatternContainer().GetAllHatchingPattern(nullptr), 2u);
    for (const OzmElementPtr& element : {OzmElementPtr(target), OzmElementPtr(copy)}) {
        OzmHatchingPatternPtr pattern;
        ASSERT_TRUE(element->GetHatchingPatternProperty("Hatch", &pattern));
        EXPECT_EQ(pattern, to->GetHatchingPatternContainer().Find("bricks"));
        // An id other than 0 shows that the target session knows the colour.
        EXPECT_NE(to->GetMaterialColorId(pattern->GetSubpatternColor(0)), 0);
        const OzmMaterialColor* color = nullptr;
        ASSERT_TRUE(element->GetMaterialColorProperty("Color", &color));
        EXPECT_NE(to->GetMaterialColorId(color), 0);
    }
    const std::string stored = Dump(to, Detail::Stored);
    EXPECT_EQ(Dump(Reloaded(to), Detail::Stored), stored);
}

// Patterns of one definition stand for each other: a move brings one copy for all of them, or none where the target
// has such a pattern already.
TEST(Representation, AMoveIntoAnotherSessionCopiesInterchangeablePatternsOnce) {
    for (const bool targetHasOne : {false, true}) {
        TestModel from, to;
        const OzmCompRepPtr source = AddRep(from), target = AddRep(to);
        AddCube(source);
        // Builds the same definition at each call. The source gets two such patterns, and the face
        // uses the second.
        const auto addSteel = [](const TestModel& model) {
            const OzmHatchingPatternPtr pattern = model->ModifyHatchingPatternContainer()->CreatePattern("steel");
            pattern->AddSolidLine(pattern->AddSubpattern(0.5, 2, 1, nullptr), 0);
            return pattern;
        };
        addSteel(from);
        const OzmBrepFacePtr face = source->GetBackNet()->GetBrepFaceList().front();
        face->SetHatchingPatternProperty("Hatch", addSteel(from));
        if (targetHasOne) addSteel(to);

        source->MoveCompRepBrepElement(target, nullptr);
        from.Close();
        // One in both cases: copied when the target had none, and found there when it had its own.
        EXPECT_EQ(to->GetHatchingPatternContainer().FindAll("steel").size(), 1u) << targetHasOne;
        OzmHatchingPatternPtr pattern;
        ASSERT_TRUE(face->GetHatchingPatternProperty("Hatch", &pattern));
        EXPECT_EQ(pattern, to->GetHatchingPatternContainer().Find("steel"));
    }
}

TEST(Representation, AReferenceIntoADeletedRepresentationDoesNotStopAClone) {
    const TestModel model;
    const OzmCompRepPtr source = AddRep(model);
    OzmCompRepPtr gone = AddRep(model);
    AddNote(source, {gone->CreateAttribute()});
    Unload(gone);
    // Leaves the note with a reference into a representation that was deleted while unloaded. The
    // exchange empties the handle, so the test itself holds nothing of it afterwards.
    std::exchange(gone, nullptr)->DeleteElement();
    const OzmCompRepCloningPolicy policy;
    // The dead reference is left out of the clone and does not make it fail.
    EXPECT_TRUE(source->CreateClone(AddComponent(model), &policy, nullptr)->GetImportedElementBaseList().empty());
}

TEST(Representation, ACloneTakesInwardReferencesAsDirectUses) {
    // The merge brings the attribute that a reference of the target refers to into the target itself.
    const TestModel model;
    OzmCompRepPtr other = AddRep(model);
    const OzmCompRepPtr source = Named(AddRep(model), "source");
    AddNote(source, {Named(other->CreateAttribute(), "attribute")});
    source->MergeCompRepWith(&other);
    ASSERT_EQ(source->GetImportedElementBaseList().size(), 1u);
    const OzmCompRepCloningPolicy policy;
    const OzmComponentPtr component = AddComponent(model);

    // The reference and what it refers to now share one representation. The note in the clone
    // names the attribute of the source and its own copy directly, without an imported element
    // between.
    ExpectUndoable(model, [&] { Named(source->CreateClone(component, &policy, nullptr), "clone"); });
    std::vector<OzmElementPtr> subjects;
    component->GetFirstCompRep()->GetFirstAttribute()->GetElementPropertyAsElement("Subject", nullptr, &subjects);
    Names names;
    for (const OzmElementPtr& subject : subjects)
        names.push_back(NameOf(subject->GetElementOwner()) + '/' + NameOf(subject));
    EXPECT_THAT(names, testing::UnorderedElementsAre("source/attribute", "clone/attribute"));
    EXPECT_EQ(Dump(Reloaded(model)), Dump(model));
}

TEST(Representation, OnlyAMergeGivesChildElementsToOneWithoutAType) {
    const TestModel model;
    OzmCompRepPtr source = AddRep(model), target = AddRep(model);
    target->SetCompRepType(OzmCompRep::UNKNOWN_TYPE);
    AddTriangle(source, "face");
    source->CreateAttribute();
    // Moving the elements takes the attribute over but not the volume of the triangle, since the
    // target has no type.
    target->MoveElementsInCompRepFrom(source);
    EXPECT_EQ(target->GetAttributeList().size(), 1u);
    EXPECT_TRUE(target->GetChildElementList().empty());

    source->DeleteElement();
    // Two edge cases: a source that is already deleted still has its handle cleared, and merging
    // the target with itself must not delete it.
    for (OzmCompRepPtr* other : {&source, &target}) target->MergeCompRepWith(other);
    EXPECT_TRUE(source.IsNull() && !target->IsDeletedObject());
}

TEST(Representation, ABodyOperationClonesAndSwapsBreps) {
    struct Operation : RecordingBodyOperation {
        // Hands out the prepared representation, so the clone made below is other itself and can
        // be checked directly.
        OzmCompRepPtr OnCreateSameTypeCompRep() override { return spare; }
        // Reports the body as not loaded, so the clone has to load it first and unload it
        // afterwards.
        bool OnIsBodyLoaded(void*) override { return false; }
        OzmCompRepPtr spare;
    } operation;
    const TestModel model;
    const OzmCompRepPtr rep = AddRep(model), other = operation.spare = model.Create<OzmCompRep>();
    for (const OzmCompRepPtr& each : {rep, other}) each->SetCompRepType(OzmCompRep::BREP_TYPE);
    const OzmBrepVolumePtr cube = AddCube(rep);
    const OzmCompRepCloningPolicy policy;
    const auto clone = [&] { rep->CreateClone(rep->GetOwnerComponent(), &policy, nullptr); };

    // Without a body operation this filled B-rep cannot be cloned, and a swap requires the same
    // operation on both sides. The cube stays where it was.
    EXPECT_EQ(FailureOf(clone), "not implemented");
    EXPECT_EQ(FailureOf([&] { rep->SwapCompRepContents(other); }),
              "m_pzBodyOperation != NULL && m_pzBodyOperation == pzTargetCompRep->m_pzBodyOperation");
    EXPECT_EQ(cube->GetOwnerCompRep(), rep);

    operation.AttachTo(rep);
    operation.AttachTo(other);
    clone();
    EXPECT_EQ(operation.TakeCalls(), "LoadBody CopyElements UnloadBody UnloadBody");
    EXPECT_EQ(other->GetOwnerComponent(), rep->GetOwnerComponent());
    rep->SwapCompRepContents(other);
    // The swap copies no elements; it only attaches the two bodies anew.
    EXPECT_EQ(operation.TakeCalls(), "AttachBody AttachBody");
    EXPECT_EQ(cube->GetOwnerCompRep(), other);
    // The body that came with rep, here its object header, now belongs to other.
    EXPECT_EQ(other->GetBodyForNoxInternalUse(), rep.GetObjectHeader());
}

// A polygon volume and its face, coloured, duplicated into another session, and the properties of a representation
// copied there without overwriting: the target names its own colours, saves, and outlives the source.
TEST(Representation, AVolumeDuplicatedIntoAnotherSessionNamesThatSessionsColours) {
    TestModel from, to;
    const OzmCompRepPtr source = AddRep(from), target = AddRep(to);
    const OzmMaterialColor* colour = from->GetMaterialColorInstanceForAlpha(0.5);
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(source);
    FillSquare(*volume->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    volume->CreateFace(1)->SetMaterialColorProperty("Color", colour);
    volume->SetMaterialColorProperty("Color", colour);
    source->SetMaterialColorProperty("Color", colour);
    // A property set beforehand, so that the copy without overwriting meets a target that is not
    // empty.
    target->SetIntegerProperty("Number", 1);
    target->CopyPropertiesWithoutOverwritingFrom(source);
    // Duplicate returns a more general handle, so the cast is needed to reach the faces of the
    // copy.
    const OzmPolygonVolumePtr copy = volume->Duplicate(to.Session(), nullptr).DynamicCast<OzmPolygonVolume>();
    ASSERT_TRUE(copy);
    target->AddChildElement(copy);
    from.Close();

    ASSERT_EQ(copy->GetFaceList().Snapshot().size(), 1u);
    // Covers the ways by which the colour arrived: copied properties, the duplicated volume, and
    // the face that was duplicated with it.
    for (const OzmElementPtr& element :
         {OzmElementPtr(target), OzmElementPtr(copy), OzmElementPtr(copy->GetFaceList().Snapshot().at(0))}) {
        const OzmMaterialColor* copied = nullptr;
        ASSERT_TRUE(element->GetMaterialColorProperty("Color", &copied));
        EXPECT_NE(to->GetMaterialColorId(copied), 0);
    }
    const std::string stored = Dump(to, Detail::Stored);
    EXPECT_EQ(Dump(Reloaded(to), Detail::Stored), stored);
}

}  // namespace
}  // namespace ozn::test
