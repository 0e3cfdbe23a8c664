// The allocation-failure rows of occurrence trees and the assembly graph: placing, merging, cloning and deleting
// trees, and placements in assemblies.
#include "alloc/AllocationHarness.h"
#include "ozn/assembly/OzaMoveModel.h"

namespace ozn::test::alloc {

/// Placing assemblies and bodies in an assembly, moving, naming and deleting the placements; with `removing`, also
/// taking one out of its parent.
template <bool removing>
const Script& AssemblyGraphScript() {
    enum { kTop, kSub, kBody, kFirst, kSecond };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            for (const OzmObjectPtr& node :
                 {OzmObjectPtr(AddAssembly(model)), OzmObjectPtr(AddAssembly(model)), OzmObjectPtr(AddBody(model))}) {
                desk.Keep(node);
                desk.roots[0].push_back(node);
            }
        },
        {
            [](Desk& desk) {
                const OzmAsmInstPtr instance = desk.A().Create<OzmAsmInst>();
                desk.Keep(instance);
                desk.At<OzmAssembly>(kTop)->AddChildAsmInst(instance);
            },
            // The link that completes an instance makes its occurrence instance.
            [](Desk& desk) { desk.At<OzmBody>(kBody)->AddAsmInst(desk.At<OzmAsmInst>(kFirst)); },
            [](Desk& desk) {
                const OzmAsmInstPtr instance = desk.A().Create<OzmAsmInst>();
                desk.Keep(instance);
                desk.At<OzmAssembly>(kSub)->AddParentAsmInst(instance);
            },
            [](Desk& desk) { desk.At<OzmAssembly>(kTop)->AddChildAsmInst(desk.At<OzmAsmInst>(kSecond)); },
            [](Desk& desk) {
                desk.At<OzmAsmInst>(kSecond)->SetAsmInstMatrix(reinterpret_cast<const double(*)[4]>(kMoved));
            },
            [](Desk& desk) { desk.At<OzmAsmInst>(kSecond)->SetAsmInstName("second"); },
            [](Desk& desk) {
                if (removing) desk.At<OzmAssembly>(kTop)->RemoveChildAsmInst(desk.At<OzmAsmInst>(kFirst));
            },
            [](Desk& desk) { desk.At<OzmAsmInst>(kSecond)->DeleteElement(); },
        }};
    return script;
}

/// An attached tree that places a frame twice, the frame placing a wheel twice.
const Script& OccurrenceScript() {
    enum { kWheel, kFrame, kTop, kOtherFrame, kSpare };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmOccTreePtr wheel = AddTree(model), frame = AddTree(model, {wheel, wheel});
            const OzmOccTreePtr top = AddTree(model, {frame, frame});
            model->AttachOccTree(top);
            for (const OzmOccTreePtr& tree : {wheel, frame, top, AddTree(model, {wheel, wheel}), AddTree(model)}) {
                desk.Keep(tree);
            }
            OccurrenceAt(top, {0})->GetChildOccInstList();
            OccurrenceAt(top, {1})->GetChildOccInstList();
        },
        {
            [](Desk& desk) {
                Uncounted([&] { return OccurrenceAt(desk.At<OzmOccTree>(kTop), {1}); })
                    ->GetFirstChildOccInst()
                    ->Prune();
            },
            // Finding the two places allocates in the test, which is not the library's to answer for.
            [](Desk& desk) {
                const OzmOccTreePtr top = desk.At<OzmOccTree>(kTop);
                const auto [target, source] =
                    Uncounted([&] { return std::pair(OccurrenceAt(top, {0}), OccurrenceAt(top, {1})); });
                target->CopyChildrenFrom(source, nullptr);
            },
            [](Desk& desk) {
                OzmElementMap map;
                Uncounted([&] {
                    return OccurrenceAt(desk.At<OzmOccTree>(kTop), {0});
                })->ReplaceBaseOccurrence(desk.At<OzmOccTree>(kOtherFrame), &map);
            },
            [](Desk& desk) {
                Uncounted([&] {
                    return OccurrenceAt(desk.At<OzmOccTree>(kTop));
                })->AddChildOccurrenceFromOccTree(desk.At<OzmOccTree>(kSpare));
            },
            [](Desk& desk) { desk.A()->DetachOccTree(desk.At<OzmOccTree>(kTop)); },
            [](Desk& desk) { desk.A()->AttachOccTree(desk.At<OzmOccTree>(kFrame)); },
            [](Desk& desk) {
                OzmOccTreePtr merged = desk.At<OzmOccTree>(kSpare);
                desk.At<OzmOccTree>(kOtherFrame)->MergeOccTreeWith(&merged);
            },
            [](Desk& desk) {
                const OzmCompRepPtr rep = desk.At<OzmOccTree>(kWheel)->GetRootOccurrence()->GetRepresentation();
                desk.At<OzmOccTree>(kTop)->CreateCloneIntoComponent(rep->GetOwnerComponent(), rep, nullptr);
            },
            [](Desk& desk) { Uncounted([&] { return InstanceAt(desk.At<OzmOccTree>(kTop), {1}); })->DeleteElement(); },
        }};
    return script;
}

/// A top assembly that holds a placement of a body and one of a sub-assembly, released by its last holder while the
/// placements are still held elsewhere: finalising it takes them out of it and their occurrence instances out of the
/// occurrence trees.
const Script& ReleasedGraphScript() {
    enum { kTop, kSub, kBody, kOfBody, kOfSub };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmAssemblyPtr top = AddAssembly(model), sub = AddAssembly(model);
            const OzmBodyPtr body = AddBody(model);
            for (const OzmObjectPtr& node : {OzmObjectPtr(top), OzmObjectPtr(sub), OzmObjectPtr(body)}) {
                desk.Keep(node);
                desk.roots[0].push_back(node);
            }
            desk.Keep(PlaceBody(model, top, body));
            const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
            top->AddChildAsmInst(instance);
            sub->AddParentAsmInst(instance);
            desk.Keep(instance);
        },
        {[](Desk& desk) {
            std::erase(desk.roots[0], desk.held[kTop]);
            desk.held[kTop] = nullptr;
        }}};
    return script;
}

/// Trees merged with all that comes along: the source's own placements, its place in third trees whose lists are
/// built, in the target and in the model; its attribute, values, and references through its root and through an
/// occurrence that goes with it. Then a tree of one component merged into a bare one of the same, which takes its
/// representation and the attribute use that describes it.
const Script& MergeTreesScript() {
    enum { kTarget, kSource, kBare, kSibling };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmOccTreePtr part = AddTree(model), target = AddTree(model, {part}), source = AddTree(model);
            target->GetRootOccurrence()->AddChildOccurrenceFromOccTree(source);
            target->GetRootOccurrence()->AddChildOccurrenceFromOccTree(part);
            source->GetRootOccurrence()->AddChildOccurrenceFromOccTree(AddTree(model, {part}));
            const OzmOccTreePtr third = AddTree(model, {source, source, target});
            OccurrenceAt(AddTree(model, {third}), {0, 0})->GetChildOccInstList();
            OccurrenceAt(third, {2})->GetChildOccInstList();
            model->AttachOccTree(source);

            const OzmCompRepPtr rep = OccurrenceAt(source)->GetRepresentation();
            const OzmAttributePtr shown = rep->CreateAttribute();
            source->CreateElementReference(OccurrenceAt(source), shown->PrepareElementAlias());
            const OzmOccurrencePtr loose = source->CreateOccurrence(nullptr);
            loose->SetRepresentation(rep);
            source->CreateElementReference(loose, shown->PrepareElementAlias());
            const OzmAttributePtr attribute = source->CreateAttribute();
            attribute->SetIntegerProperty("Number", 1);
            // Bound to the attribute's alias in the source, which the merge replaces by one in the target.
            model->CreateComponent(kPartType)->CreateImportedElement(attribute->PrepareElementAlias());
            source->SetTextProperty("Name", "source");

            const OzmCompRepPtr own = AddRep(model);
            const OzmComponentPtr component = own->GetOwnerComponent();
            const OzmOccTreePtr sibling = component->CreateOccTree(own), bare = component->CreateOccTree();
            sibling->GetRootOccurrence()->AddChildOccurrenceFromOccTree(part);
            sibling->SetIntegerProperty("Number", 3);
            component->CreateAttribute()->AddElementProperty("Subject", sibling);
            for (const OzmOccTreePtr& tree : {target, source, bare, sibling}) desk.Keep(tree);
        },
        {
            [](Desk& desk) {
                OzmOccTreePtr merged = desk.At<OzmOccTree>(kSource);
                desk.At<OzmOccTree>(kTarget)->MergeOccTreeWith(&merged);
            },
            [](Desk& desk) {
                OzmOccTreePtr merged = desk.At<OzmOccTree>(kSibling);
                desk.At<OzmOccTree>(kBare)->MergeOccTreeWith(&merged);
            },
        }};
    return script;
}

/// Deep sub-trees deleted, whose lists are built down to the leaves, also where a fifth tree places their tree: an
/// instance of the top, then one pruned, then a tree that is placed in several others.
const Script& SubTreeDeletionScript() {
    enum { kTop, kAxle };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmOccTreePtr wheel = AddTree(model), axle = AddTree(model, {wheel, wheel});
            const OzmOccTreePtr frame = AddTree(model, {axle, axle}), top = AddTree(model, {frame, frame});
            const OzmOccTreePtr outer = AddTree(model, {top});
            for (const std::vector<int>& path : {std::vector<int>{0, 0, 0}, {0, 1, 1}, {1, 0, 1}})
                OccurrenceAt(top, path);
            OccurrenceAt(outer, {0, 0, 0, 0});
            const OzmAttributePtr shown = OccurrenceAt(wheel)->GetRepresentation()->CreateAttribute();
            top->CreateElementReference(OccurrenceAt(top, {0, 1, 1}), shown->PrepareElementAlias());
            top->CreateAttribute()->AddElementProperty("Subject", OccurrenceAt(top, {0, 1}));
            model->AttachOccTree(outer);
            desk.Keep(top);
            desk.Keep(axle);
        },
        {
            [](Desk& desk) { Uncounted([&] { return InstanceAt(desk.At<OzmOccTree>(kTop), {0}); })->DeleteElement(); },
            [](Desk& desk) { Uncounted([&] { return InstanceAt(desk.At<OzmOccTree>(kTop), {0}); })->Prune(); },
            [](Desk& desk) { desk.At<OzmOccTree>(kAxle)->DeleteElement(); },
        }};
    return script;
}

/// Trees of the model's own component placed under its root, and a tree of that component deleted and one detached:
/// each deletion rebuilds or updates the index of placed trees.
const Script& ModelTreesDeletedScript() {
    enum { kSpare, kFrame };
    static const Script script{[](Desk& desk) {
                                   const TestModel& model = desk.A();
                                   const OzmOccTreePtr wheel = AddTree(model), frame = AddTree(model, {wheel, wheel});
                                   for (const OzmOccTreePtr& tree : {wheel, frame, AddTree(model)})
                                       model->AttachOccTree(tree);
                                   const OzmComponentPtr home = model->GetModelComponentForNoxInternalUse();
                                   desk.Keep(home->CreateOccTree(AddRep(model, home)));
                                   desk.Keep(frame);
                               },
                               {
                                   [](Desk& desk) { desk.At<OzmOccTree>(kSpare)->DeleteElement(); },
                                   [](Desk& desk) { desk.A()->DetachOccTree(desk.At<OzmOccTree>(kFrame)); },
                                   [](Desk& desk) { desk.At<OzmOccTree>(kFrame)->DeleteElement(); },
                               }};
    return script;
}

/// The model's own component made by the reads that first ask for it, between edits that then use it.
const Script& ModelComponentMadeByReadsScript() {
    enum { kWheel };
    static const Script script{[](Desk& desk) { desk.Keep(AddTree(desk.A())); },
                               {
                                   [](Desk& desk) { desk.A()->GetCurrentOccTree(); },
                                   [](Desk& desk) { desk.A()->AttachOccTree(desk.At<OzmOccTree>(kWheel)); },
                                   [](Desk& desk) { desk.A()->GetAttributeOwner()->CreateAttribute(); },
                               }};
    return script;
}

template const Script& AssemblyGraphScript<false>();
template const Script& AssemblyGraphScript<true>();

// ---- Moving a model into a session with a design of its own ----

/// What a caller's document holds: a part with a solid, placed in an assembly tree that the model shows, an attribute
/// of the model hatched with a pattern of the session, and an attached file. A tied design also has the model's own
/// component lead into the part: a note of it describes the part's solid, the part refers back to the reference that
/// this makes, and the component relates to the part.
void BuildDesign(const TestModel& model, const char* pattern, bool tied = false) {
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    const OzmCompRepPtr rep = AddRep(model, part);
    const OzmBrepVolumePtr solid = PrismBuilder::Build(model.Family(), 3, rep);
    const OzmOccTreePtr partTree = part->CreateOccTree(rep);
    const OzmOccTreePtr topTree = model->CreateComponent(OzmComponentType{2})->CreateOccTree();
    topTree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(partTree);
    model->AttachOccTree(topTree);
    const OzmHatchingPatternPtr hatch = model->ModifyHatchingPatternContainer()->CreatePattern(pattern);
    hatch->AddSolidLine(hatch->AddSubpattern(0.5, 2, 0, nullptr), 0);
    const OzmAttributePtr note = model->GetModelComponentForNoxInternalUse()->CreateAttribute();
    note->SetHatchingPatternProperty("Hatch", hatch);
    // A reference that stays with the source when the solid leaves it.
    model->GetModelComponentForNoxInternalUse()->GetFirstCompRep()->CreateAttribute()->AddElementProperty("Subject",
                                                                                                          solid);
    BytesFile file(ByteVector{1, 2, 3});
    model->AddModelAttachedFile(pattern, &file);
    if (tied) {
        const OzmComponentPtr home = model->GetModelComponentForNoxInternalUse();
        home->CreateAttribute()->AddElementProperty("Describes", solid);
        // The part refers in turn to the component's reference to its solid.
        part->CreateElementReference(nullptr,
                                     home->GetImportedElementBaseList().Snapshot().front()->PrepareElementAlias());
        home->AddGruhPair(part, home->PrepareGruhMeaningCode("Holds"), false, false);
    }
}

/// The first session's model moved into the second, which has a design too (and, for a new model, its undo off).
template <bool intoNew, bool tied = false>
const Script& MoveModelScript() {
    static const Script script{[](Desk& desk) {
                                   BuildDesign(desk.A(), "bricks", tied);
                                   BuildDesign(desk.B(), "tiles");
                                   if (intoNew) desk.B().Undo().Enable(false);
                               },
                               {[](Desk& desk) {
                                   (intoNew ? &OzaMoveModelToNewModel : &OzaMoveModelToExistingModel)(
                                       desk.A().Session(), desk.B().Session(), nullptr);
                               }}};
    return script;
}

/// A move that fails need not be taken back, but leaves two sessions that save, whose saves load, and whose undo and
/// redo do not throw.
template <bool intoNew, bool tied = false>
class MoveModelWork : public Work {
public:
    MoveModelWork() { PrepareDesk(MoveModelScript<intoNew, tied>(), m_desk); }
    void Act() override { MoveModelScript<intoNew, tied>().edits[0](m_desk); }
    std::string Verify(bool) override { return CheckDeskSound(m_desk); }

private:
    Desk m_desk;
};

// ---- End of moving a model ----

AreaRows OccurrencesAndGraphRows() {
    AreaRows rows;
    rows.Add(MakeScript("AssemblyGraph", &AssemblyGraphScript<false>, kEdits));
    rows.Add(MakeScript("AssemblyGraphRemoving", &AssemblyGraphScript<true>, kEdits));
    rows.scripted.push_back(Make<MoveModelWork<true>>("ModelMovedAsANewModel"));
    // In slices, each within a test's time under the sanitizers.
    rows.Add(Sliced({Make<MoveModelWork<false>>("ModelMovedIntoADesign")}, 2));
    rows.Add(Sliced({Make<MoveModelWork<false, true>>("ModelTiedToItsPartsMovedIntoADesign")}, 2));
    // The undo and redo of the longer scripts, in parts that each take every n under the sanitizers in good time.
    rows.Add(MakeScript("AssemblyGraphPlaced", &Part<&AssemblyGraphScript<false>, 0, 4>, kUndone));
    rows.Add(MakeScript("AssemblyGraphMovedAndDeleted", &PartAfter<&AssemblyGraphScript<false>, 4, 8>, kUndone));
    rows.Add(MakeScript("AssemblyGraphRemovingPlaced", &Part<&AssemblyGraphScript<true>, 0, 4>, kUndone));
    rows.Add(MakeScript("AssemblyGraphRemovingMovedAndDeleted", &PartAfter<&AssemblyGraphScript<true>, 4, 8>, kUndone));
    rows.Add(MakeScript("ReleasingAnAssembly", &ReleasedGraphScript, kEdits));
    rows.Add(MakeScript("OccurrenceTrees", &OccurrenceScript, kEdits));
    rows.Add(MakeScript("OccurrenceTreesPlaced", &Part<&OccurrenceScript, 0, 4>, kUndone));
    rows.Add(MakeScript("OccurrenceTreesAttached", &Part<&OccurrenceScript, 4, 9>, kUndone));
    rows.Add(MakeScript("OccurrenceTreesPlaced", &Part<&OccurrenceScript, 0, 4>, kEdits));
    rows.Add(MakeScript("OccurrenceTreesAttached", &Part<&OccurrenceScript, 4, 6>, kEdits));
    rows.Add(MakeScript("OccurrenceTreesCloned", &Part<&OccurrenceScript, 7, 9>, kEdits));
    rows.Add(MakeScript("OccurrenceTreesMerged", &Part<&OccurrenceScript, 6, 7>, kUndone));
    rows.Add(MakeScript("OccurrenceTreesMergedWithAllTheyHold", &MergeTreesScript, kEdits));
    // In slices, each within a test's time under the sanitizers.
    rows.Add(Sliced(MakeScript("OccurrenceTreesMergedWithAllTheyHold", &MergeTreesScript, kUndone), 2));
    rows.Add(MakeScript("OccurrenceSubTreesDeleted", &SubTreeDeletionScript, kEdits));
    rows.Add(Sliced(MakeScript("OccurrenceSubTreesDeleted", &SubTreeDeletionScript, kUndone), 3));
    rows.Add(MakeReportedScript("ModelTreesDeleted", &ModelTreesDeletedScript));
    rows.Add(MakeScript("ModelTreesDeleted", &ModelTreesDeletedScript, kUndone));
    rows.Add(MakeScript("ModelComponentMadeByReads", &ModelComponentMadeByReadsScript));
    return rows;
}

}  // namespace ozn::test::alloc
