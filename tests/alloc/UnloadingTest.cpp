// The allocation-failure rows of unloaded representations: unloading and loading, and the swaps, clones, moves and
// merges that load them for the work.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

/// A representation with attributes, one referred to from another component, unloaded and loaded again by each road.
const Script& UnloadScript() {
    enum { kRep };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr rep = AddRep(model);
            for (int i = 1; i <= 3; ++i) rep->CreateAttribute()->SetIntegerProperty("Number", i);
            model->CreateComponent(kPartType)->CreateImportedElement(rep->GetFirstAttribute()->PrepareElementAlias());
            desk.Keep(rep);
        },
        {
            // The test's own factory and holder are made uncounted: what fails there is not the library's.
            [](Desk& desk) {
                const auto factory = Uncounted([] { return std::make_unique<AttributeHolderFactory>(); });
                desk.At<OzmCompRep>(kRep)->UnloadToTemporaryFile(factory.get());
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->LoadTemporaryFile(); },
            [](Desk& desk) {
                const OzmCompRepPtr rep = desk.At<OzmCompRep>(kRep);
                OzmCompRep::UnloadedDataPtr holder(Uncounted([&] {
                    AttributeHolderFactory factory;
                    return factory.OnCreateUnloadedData(rep);
                }));
                rep->StoreBrepDataAfterLoading(std::move(holder));
            },
            [](Desk& desk) {
                ScopeFileFactory factory;
                desk.At<OzmCompRep>(kRep)->UnloadToTemporaryFile(&factory);
            },
            // One call each, so that what the first leaves is a state of its own.
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->LoadTemporaryFile(&desk.taken); },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kRep)->UnloadByUsingExistingDataForNoxInternalUse(std::move(desk.taken));
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->LoadTemporaryFile(); },
        }};
    return script;
}

/// The last edits of the script above, from where its holder has been taken out again. Taking a holder out costs the
/// history, by design: an undo step that holds the holder, the taking's own among them, would bring the representation
/// back without its contents. So the taking is part of the preparation here, and the undo steps are those that follow.
const Script& UnloadAgainScript() {
    constexpr std::size_t kHandingBack = 5;
    static const Script script{[](Desk& desk) {
                                   UnloadScript().prepare(desk);
                                   for (std::size_t i = 0; i < kHandingBack; ++i) UnloadScript().edits[i](desk);
                               },
                               {UnloadScript().edits.begin() + kHandingBack, UnloadScript().edits.end()}};
    return script;
}

/// Swapping contents of which one side is unloaded, while another component refers into them: the references wait
/// under the representation that has the contents after the swap. Then the unloaded contents are cloned.
const Script& SwapUnloadedScript() {
    enum { kUnloaded, kLoaded };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr unloaded = AddRep(model), loaded = AddRep(model);
            unloaded->CreateAttribute()->SetIntegerProperty("Number", 7);
            model->CreateComponent(kPartType)->CreateImportedElement(
                unloaded->GetFirstAttribute()->PrepareElementAlias());
            AttributeHolderFactory factory;
            unloaded->UnloadToTemporaryFile(&factory);
            FillSquare(*OzaCreatePolygonVolume(loaded)->InitializePolygonSetByDefaultPolygonSet(
                OZM_NORM_VEC_MODE_PER_TVERTEX));
            desk.Keep(unloaded);
            desk.Keep(loaded);
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kUnloaded)->SwapCompRepContents(desk.At<OzmCompRep>(kLoaded)); },
            // Now the other way round: the target holds the unloaded contents.
            [](Desk& desk) { desk.At<OzmCompRep>(kUnloaded)->SwapCompRepContents(desk.At<OzmCompRep>(kLoaded)); },
            [](Desk& desk) { desk.At<OzmCompRep>(kUnloaded)->LoadTemporaryFile(); },
            [](Desk& desk) {
                const auto factory = Uncounted([] { return std::make_unique<AttributeHolderFactory>(); });
                desk.At<OzmCompRep>(kUnloaded)->UnloadToTemporaryFile(factory.get());
            },
            // Cloning unloaded contents loads them for the copy, and unloads them again.
            [](Desk& desk) {
                const OzmCompRepPtr unloaded = desk.At<OzmCompRep>(kUnloaded);
                const OzmCompRepCloningPolicy policy;
                unloaded->CreateClone(unloaded->GetOwnerComponent(), &policy, nullptr);
            },
        }};
    return script;
}

/// An alias index whose digits alone fill more than a string's own small buffer, so that every path through it is a
/// string of its own on the heap.
constexpr std::uint64_t kLongAliasIndex = 12345678901234567;

/// Gives each attribute of the representation an alias of a long index, each referred to from a component of its own.
void ReferToAttributesByLongPaths(const TestModel& model, const OzmCompRepPtr& rep) {
    std::uint64_t index = kLongAliasIndex;
    for (const OzmAttributePtr& attribute : rep->GetAttributeList().Snapshot()) {
        model->CreateComponent(kPartType)->CreateImportedElement(
            rep->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(index++, attribute));
    }
}

/// The unloading and loading above, where two attributes are referred to by paths too long for a small string.
const Script& LongPathUnloadScript() {
    static const Script script{[](Desk& desk) {
                                   const TestModel& model = desk.A();
                                   const OzmCompRepPtr rep = AddRep(model);
                                   for (int i = 1; i <= 2; ++i) rep->CreateAttribute()->SetIntegerProperty("Number", i);
                                   ReferToAttributesByLongPaths(model, rep);
                                   desk.Keep(rep);
                               },
                               UnloadScript().edits};
    return script;
}

/// The same with undo off, so that nothing that the records keep helps the change.
const Script& LongPathUnloadWithoutUndoScript() {
    static const Script script{[](Desk& desk) {
                                   for (const TestModel& model : desk.sessions) model.Undo().Enable(false);
                                   LongPathUnloadScript().prepare(desk);
                               },
                               UnloadScript().edits};
    return script;
}

/// The swaps and the clone of unloaded contents above, where two attributes are referred to by long paths.
const Script& LongPathSwapUnloadedScript() {
    static const Script script{[](Desk& desk) {
                                   const TestModel& model = desk.A();
                                   const OzmCompRepPtr unloaded = AddRep(model), loaded = AddRep(model);
                                   for (int i = 1; i <= 2; ++i) {
                                       unloaded->CreateAttribute()->SetIntegerProperty("Number", i);
                                   }
                                   ReferToAttributesByLongPaths(model, unloaded);
                                   AttributeHolderFactory factory;
                                   unloaded->UnloadToTemporaryFile(&factory);
                                   FillSquare(*OzaCreatePolygonVolume(loaded)->InitializePolygonSetByDefaultPolygonSet(
                                       OZM_NORM_VEC_MODE_PER_TVERTEX));
                                   desk.Keep(unloaded);
                                   desk.Keep(loaded);
                               },
                               SwapUnloadedScript().edits};
    return script;
}

/// Cloning unloaded contents together with a tree that shows them, and moving them, while another component refers
/// into them; each loads the contents for the work and unloads them again. Then the same clone of loaded contents.
const Script& UnloadedCloneWithTreeScript() {
    enum { kRep, kTree, kHome };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr rep = AddRep(model);
            rep->SetTransformationProperty("Matrix", kMoved);
            const OzmAttributePtr attribute = rep->CreateAttribute();
            attribute->SetIntegerProperty("Number", 7);
            attribute->SetTransformationProperty("Matrix", kMoved);
            model->CreateComponent(kPartType)->CreateImportedElement(attribute->PrepareElementAlias());
            const OzmOccTreePtr tree = rep->GetOwnerComponent()->CreateOccTree(rep);
            ScopeFileFactory factory;
            rep->UnloadToTemporaryFile(&factory);
            desk.Keep(rep);
            desk.Keep(tree);
            desk.Keep(model->CreateComponent(kPartType));
        },
        {
            [](Desk& desk) {
                desk.At<OzmCompRep>(kRep)->CreateCloneIntoComponent(desk.At<OzmOccTree>(kTree),
                                                                    desk.At<OzmComponent>(kHome), nullptr);
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->TransformCompRep(1e-9, kMoved); },
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->LoadTemporaryFile(); },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kRep)->CreateCloneIntoComponent(desk.At<OzmOccTree>(kTree),
                                                                    desk.At<OzmComponent>(kHome), nullptr);
            },
        }};
    return script;
}

/// The same with undo off.
const Script& UnloadedCloneWithTreeWithoutUndoScript() {
    static const Script script{[](Desk& desk) {
                                   for (const TestModel& model : desk.sessions) model.Undo().Enable(false);
                                   UnloadedCloneWithTreeScript().prepare(desk);
                               },
                               UnloadedCloneWithTreeScript().edits};
    return script;
}

/// Moving all contents of an unloaded representation into another unloaded one, while another component refers into
/// the source: both load for the move and stay loaded.
const Script& UnloadedMoveScript() {
    enum { kSource, kTarget };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr source = AddRep(model), target = AddRep(model);
            source->CreateAttribute()->SetIntegerProperty("Number", 7);
            target->CreateAttribute()->SetIntegerProperty("Number", 8);
            model->CreateComponent(kPartType)->CreateImportedElement(
                source->GetFirstAttribute()->PrepareElementAlias());
            ScopeFileFactory factory;
            source->UnloadToTemporaryFile(&factory);
            target->UnloadToTemporaryFile(&factory);
            desk.Keep(source);
            desk.Keep(target);
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kTarget)->MoveElementsInCompRepFrom(desk.At<OzmCompRep>(kSource)); },
        }};
    return script;
}

/// The same with undo off.
const Script& UnloadedMoveWithoutUndoScript() {
    static const Script script{[](Desk& desk) {
                                   for (const TestModel& model : desk.sessions) model.Undo().Enable(false);
                                   UnloadedMoveScript().prepare(desk);
                               },
                               UnloadedMoveScript().edits};
    return script;
}

/// Merging an unloaded representation into another unloaded one, while other components refer into each: both load
/// for the merge, and a failed merge leaves them unloaded as they were, with the references waiting as before.
const Script& UnloadedMergeScript() {
    enum { kTarget, kMerged };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr target = AddRep(model), merged = AddRep(model);
            merged->SetIntegerProperty("Number", 7);
            for (const OzmCompRepPtr& rep : {target, merged}) {
                const OzmAttributePtr attribute = rep->CreateAttribute();
                attribute->SetIntegerProperty("Number", rep == target ? 1 : 2);
                model->CreateComponent(kPartType)->CreateImportedElement(attribute->PrepareElementAlias());
            }
            ScopeFileFactory factory;
            target->UnloadToTemporaryFile(&factory);
            merged->UnloadToTemporaryFile(&factory);
            desk.Keep(target);
            desk.Keep(merged);
        },
        {
            [](Desk& desk) {
                OzmCompRepPtr merged = desk.At<OzmCompRep>(kMerged);
                desk.At<OzmCompRep>(kTarget)->MergeCompRepWith(&merged);
            },
        }};
    return script;
}

/// The solid of an unloaded representation moved into another unloaded one, while another component refers to one of
/// its faces: both load for the move, and a failed move leaves them unloaded as they were.
template <int sides>
const Script& UnloadedBrepMoveScript() {
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr source = AddRep(model), target = AddRep(model);
            PrismBuilder::Build(model.Family(), sides, source);
            const OzmBrepFacePtr face = source->GetBackNet()->GetBrepFaceList().front();
            model->CreateComponent(kPartType)->CreateImportedElement(face->PrepareElementAlias());
            target->CreateAttribute()->SetIntegerProperty("Number", 8);
            ScopeFileFactory factory;
            source->UnloadToTemporaryFile(&factory);
            target->UnloadToTemporaryFile(&factory);
            desk.Keep(source);
            desk.Keep(target);
        },
        {
            [](Desk& desk) {
                std::vector<OzmObjectPtr> moved;
                desk.At<OzmCompRep>(kBrepSource)->MoveCompRepBrepElement(desk.At<OzmCompRep>(kBrepTarget), &moved);
            },
        }};
    return script;
}

template const Script& UnloadedBrepMoveScript<1>();
template const Script& UnloadedBrepMoveScript<3>();

AreaRows UnloadingRows() {
    AreaRows rows;
    rows.Add(MakeScript("UnloadAndLoad", &UnloadScript, kEdits));
    rows.Add(MakeScript("UnloadAndLoad", &Part<&UnloadScript, 0, 4>, kUndone));
    rows.Add(MakeScript("UnloadAgain", &UnloadAgainScript, kUndone));
    rows.Add(MakeScript("RepresentationsSwappedUnloaded", &Part<&SwapUnloadedScript, 0, 4>));
    rows.Add(MakeScript("RepresentationsClonedUnloaded", &SwapUnloadedScript, kEdits));
    rows.Add(MakeScript("UnloadAndLoadWithLongPaths", &LongPathUnloadScript, kEdits));
    rows.Add(MakeScript("UnloadAndLoadWithLongPaths", &Part<&LongPathUnloadScript, 0, 4>, kUndone));
    rows.Add(MakeScript("UnloadAndLoadWithLongPathsWithoutUndo", &LongPathUnloadWithoutUndoScript, kEdits));
    rows.Add(MakeScript("RepresentationsSwappedUnloadedWithLongPaths", &LongPathSwapUnloadedScript, kEdits));
    rows.Add(
        MakeScript("RepresentationsSwappedUnloadedWithLongPaths", &Part<&LongPathSwapUnloadedScript, 0, 4>, kUndone));
    rows.Add(MakeScript("RepresentationsMovedUnloaded", &UnloadedMoveScript));
    rows.Add(MakeScript("RepresentationsMovedUnloadedWithoutUndo", &UnloadedMoveWithoutUndoScript, kEdits));
    rows.Add(MakeScript("RepresentationsClonedWithTreeAndMovedUnloaded", &UnloadedCloneWithTreeScript));
    rows.Add(MakeScript("RepresentationsClonedWithTreeAndMovedUnloadedWithoutUndo",
                        &UnloadedCloneWithTreeWithoutUndoScript, kEdits));
    rows.Add(MakeScript("RepresentationsMergedUnloaded", &UnloadedMergeScript));
    rows.Add(MakeScript("RepresentationsMergedUnloadedWithoutUndo", &WithoutUndo<&UnloadedMergeScript>, kEdits));
    rows.Add(MakeScript("BrepMovedUnloaded", &UnloadedBrepMoveScript<>, kEdits));
    // The smallest solid, as for attaching one: each try plays back steps that hold all of it.
    rows.Add(MakeScript("BrepMovedUnloaded", &UnloadedBrepMoveScript<1>, kUndone));
    rows.Add(MakeScript("BrepMovedUnloadedWithoutUndo", &WithoutUndo<&UnloadedBrepMoveScript<>>, kEdits));
    return rows;
}

}  // namespace ozn::test::alloc
