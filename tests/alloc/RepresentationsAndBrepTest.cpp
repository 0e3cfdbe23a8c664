// The allocation-failure rows of representations: their contents swapped, moved, merged, cloned and detached, B-rep
// moves, and children and parts attached in and out of a representation.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

template <int into>
const Script& MoveBrepScript() {
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr source = AddRep(model);
            PrismBuilder::Build(model.Family(), 3, source);
            const OzmBrepFacePtr face = source->GetBackNet()->GetBrepFaceList().front();
            face->SetMaterialColorProperty("Color", model->GetMaterialColorInstanceForAlpha(0.5));
            face->SetHatchingPatternProperty("Hatch", AddPattern(model, "steel"));
            const OzmAttributePtr note = source->CreateAttribute();
            note->AddGruhPair(face, note->PrepareGruhMeaningCode("Held"), true, false);
            if (into == 0) model->CreateComponent(kPartType)->CreateImportedElement(face->PrepareElementAlias());
            desk.Keep(source);
            desk.Keep(AddRep(desk.sessions[into]));
            desk.Keep(face);
        },
        {
            [](Desk& desk) {
                std::vector<OzmObjectPtr> moved;
                desk.At<OzmCompRep>(kBrepSource)->MoveCompRepBrepElement(desk.At<OzmCompRep>(kBrepTarget), &moved);
            },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kBrepTarget)->MoveCompRepBrepElement(desk.At<OzmCompRep>(kBrepSource), nullptr);
            },
        }};
    return script;
}

/// A representation's contents swapped, the representation detached, and one re-homed to another component, while
/// another component refers to an element inside.
const Script& RepresentationScript() {
    enum { kFirst, kSecond, kOther, kLoose };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr first = AddRep(model), second = AddRep(model);
            const OzmAttributePtr attribute = first->CreateAttribute();
            attribute->SetIntegerProperty("Number", 7);
            model->CreateComponent(kPartType)->CreateImportedElement(attribute->PrepareElementAlias());
            FillSquare(*OzaCreatePolygonVolume(second)->InitializePolygonSetByDefaultPolygonSet(
                OZM_NORM_VEC_MODE_PER_TVERTEX));
            desk.Keep(first);
            desk.Keep(second);
            desk.Keep(AddRep(model));
            desk.Keep(AddRep(model));
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kFirst)->SwapCompRepContents(desk.At<OzmCompRep>(kSecond)); },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kOther)->GetOwnerComponent()->AddRepresentation(desk.At<OzmCompRep>(kSecond));
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->DetachFromOwnerComponent(); },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kLoose)->GetOwnerComponent()->AddRepresentation(desk.At<OzmCompRep>(kSecond));
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kFirst)->TransformCompRep(1e-9, kMoved); },
            [](Desk& desk) {
                const std::string text = "attached";
                // The caller's file is made before the library is asked for anything.
                auto file =
                    Uncounted([&] { return std::make_unique<BytesFile>(ByteVector(text.begin(), text.end())); });
                desk.At<OzmCompRep>(kFirst)->ModifyAttachedFileMap().AddAttachedFile("file", file.get());
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kOther)->MoveElementsInCompRepFrom(desk.At<OzmCompRep>(kFirst)); },
            [](Desk& desk) {
                OzmCompRepPtr merged = desk.At<OzmCompRep>(kOther);
                desk.At<OzmCompRep>(kLoose)->MergeCompRepWith(&merged);
            },
            [](Desk& desk) {
                const OzmCompRepCloningPolicy policy;
                std::map<std::uint64_t, std::uint64_t> indices;
                desk.At<OzmCompRep>(kSecond)->CreateClone(desk.At<OzmCompRep>(kFirst)->GetOwnerComponent(), &policy,
                                                          &indices);
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kFirst)->ClearScope(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kFirst)->GetOwnerComponent()->DeleteElement(); },
        }};
    return script;
}

/// The first edits of the script above that are whole on their own: the contents swapped, so that the referred
/// attribute lies in the second representation, and that representation detached.
const Script& SwapAndDetachScript() {
    static const Script script{RepresentationScript().prepare,
                               {RepresentationScript().edits[0], RepresentationScript().edits[2]}};
    return script;
}

/// The moves above with undo off in both sessions, so that nothing is recorded ahead of the change.
template <int into>
const Script& MoveBrepWithoutUndoScript() {
    static const Script script{[](Desk& desk) {
                                   for (const TestModel& model : desk.sessions) model.Undo().Enable(false);
                                   MoveBrepScript<into>().prepare(desk);
                               },
                               MoveBrepScript<into>().edits};
    return script;
}

/// A solid moved with all other contents of its representation into another one, and back.
const Script& MoveContentsWithBrepScript() {
    enum { kSolid, kEmpty };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr solid = AddRep(model);
            PrismBuilder::Build(model.Family(), 3, solid);
            solid->CreateAttribute()->SetIntegerProperty("Number", 7);
            desk.Keep(solid);
            desk.Keep(AddRep(model));
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kEmpty)->MoveElementsInCompRepFrom(desk.At<OzmCompRep>(kSolid)); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSolid)->MoveElementsInCompRepFrom(desk.At<OzmCompRep>(kEmpty)); },
        }};
    return script;
}

// ---- Solids of two sizes moved ----

/// A small solid ahead of a larger one, moved with all other contents, then alone into another session: the numbering
/// of each must find its room made ahead, however large the solid before it was.
const Script& MoveSolidsOfTwoSizesScript() {
    enum { kSolids, kEmpty, kOther };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr solids = AddRep(model);
            PrismBuilder::Build(model.Family(), 3, solids);
            PrismBuilder::Build(model.Family(), 4, solids);
            desk.Keep(solids);
            desk.Keep(AddRep(model));
            desk.Keep(AddRep(desk.sessions[1]));
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kEmpty)->MoveElementsInCompRepFrom(desk.At<OzmCompRep>(kSolids)); },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kEmpty)->MoveCompRepBrepElement(desk.At<OzmCompRep>(kOther), nullptr);
            },
        }};
    return script;
}

// ---- end of solids of two sizes moved ----

/// A clone that takes over the references to its source: another component refers to the representation and to its
/// polygon volume.
const Script& CloneTakingReferencesScript() {
    enum { kSource };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr source = AddRep(model);
            const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(source);
            FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
            const OzmComponentPtr referrer = model->CreateComponent(kPartType);
            referrer->CreateImportedElement(source->PrepareElementAlias());
            referrer->CreateImportedElement(square->PrepareElementAlias());
            desk.Keep(source);
        },
        {
            [](Desk& desk) {
                const OzmCompRepPtr source = desk.At<OzmCompRep>(kSource);
                OzmCompRepCloningPolicy policy;
                policy.SetIsForCopyReferringElementProperty(true);
                source->CreateClone(source->GetOwnerComponent(), &policy, nullptr);
            },
        }};
    return script;
}

/// A merge that takes the merged representation's values and attribute uses along with its contents: a use of its
/// own attribute and one of an attribute that the target holds.
const Script& MergeWithValuesScript() {
    enum { kTarget, kMerged };
    static const Script script{[](Desk& desk) {
                                   const TestModel& model = desk.A();
                                   const OzmCompRepPtr target = AddRep(model), merged = AddRep(model);
                                   merged->SetIntegerProperty("Number", 7);
                                   merged->SetTextProperty("Name", "merged");
                                   const OzmAttributePtr own = merged->CreateAttribute();
                                   own->AddGruhPair(merged, own->PrepareGruhMeaningCode("Held"), true, false);
                                   const OzmAttributePtr far = target->CreateAttribute();
                                   far->AddGruhPair(merged, far->PrepareGruhMeaningCode("Seen"), false, false);
                                   FillSquare(*OzaCreatePolygonVolume(merged)->InitializePolygonSetByDefaultPolygonSet(
                                       OZM_NORM_VEC_MODE_PER_TVERTEX));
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

/// The move of a solid into the other session, where one face names a colour that the target does not know yet and
/// another a pattern that its session has retired. Beside what the script rows check, the target must know the same
/// colours as before a failed move: its saves list every colour it knows.
class MoveBrepColoursWork : public Work {
public:
    MoveBrepColoursWork() {
        Desk desk;
        Prepare(desk);
        m_states[0] = {desk.State(), Colours(desk.B())};
        Move(desk);
        m_states[1] = {desk.State(), Colours(desk.B())};
        Prepare(m_desk);
    }
    void Act() override { Move(m_desk); }
    std::string Verify(bool) override {
        const std::pair<std::string, std::vector<OzmMaterialColor*>> now{m_desk.State(), Colours(m_desk.B())};
        if (now != m_states[0] && now != m_states[1]) {
            return kNotWhole + (now.first == m_states[0].first
                                    ? "the target knows other colours after a failed move"
                                    : "the move stopped halfway" + FirstDifference(m_states[0].first, now.first));
        }
        return CheckDeskSound(m_desk);
    }

private:
    static void Prepare(Desk& desk) {
        const TestModel& model = desk.A();
        MoveBrepScript<1>().prepare(desk);
        const auto faces = desk.At<OzmCompRep>(kBrepSource)->GetBackNet()->GetBrepFaceList();
        const OzmBrepFacePtr other = *std::next(faces.begin());
        other->SetMaterialColorProperty("Color", model->GetMaterialColorInstanceForRGB({0.25, 0.5, 0.75}));
        const OzmHatchingPatternPtr retired = AddPattern(model, "retired");
        other->SetHatchingPatternProperty("Hatch", retired);
        model->ModifyHatchingPatternContainer()->RemoveHatchingPatternFromMap(retired);
        desk.B()->GetMaterialColorInstanceForAlpha(0.125);
        PrepareDesk({}, desk);
    }
    static void Move(Desk& desk) {
        desk.At<OzmCompRep>(kBrepSource)->MoveCompRepBrepElement(desk.At<OzmCompRep>(kBrepTarget), nullptr);
    }
    static std::vector<OzmMaterialColor*> Colours(const TestModel& model) {
        std::vector<OzmMaterialColor*> colours;
        model->GetAllMaterialColorInstance(&colours);
        return colours;
    }

    Desk m_desk;
    std::pair<std::string, std::vector<OzmMaterialColor*>> m_states[2];
};

/// A free solid joins a representation, which registers and numbers each of its elements in the back net as the link
/// is made, leaves it, and joins it again.
const Script& AttachSolidScript() {
    enum { kRep, kSolid };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr rep = AddRep(model);
            PrismBuilder::Build(model.Family(), 4, rep);
            desk.Keep(rep);
            desk.Keep(PrismBuilder::Build(model.Family(), 3));
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->AddChildElement(desk.At<OzmCompRepChildElement>(kSolid)); },
            [](Desk& desk) { desk.At<OzmCompRepChildElement>(kSolid)->RemoveFromOwnerCompRepScope(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->AddChildElement(desk.At<OzmCompRepChildElement>(kSolid)); },
        }};
    return script;
}

/// Without undo: a new solid is numbered by its ids as it joins a representation, and numbered afresh when it joins
/// another after leaving the first, which needs room to note what it visited.
const Script& AttachSolidWithoutUndoScript() {
    enum { kFirst, kSecond, kSolid };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            model.Undo().Enable(false);
            desk.Keep(AddRep(model));
            const OzmCompRepPtr second = AddRep(model);
            PrismBuilder::Build(model.Family(), 4, second);
            desk.Keep(second);
            desk.Keep(PrismBuilder::Build(model.Family(), 3));
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kFirst)->AddChildElement(desk.At<OzmCompRepChildElement>(kSolid)); },
            [](Desk& desk) { desk.At<OzmCompRepChildElement>(kSolid)->RemoveFromOwnerCompRepScope(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->AddChildElement(desk.At<OzmCompRepChildElement>(kSolid)); },
        }};
    return script;
}

/// Clones into components that have no scope yet, one of loaded contents that takes over the references to its
/// source, one of unloaded contents: a failed clone leaves the component without a scope, as it was.
const Script& CloneIntoBareComponentScript() {
    enum { kLoaded, kUnloaded, kBare, kOtherBare };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr loaded = AddRep(model), unloaded = AddRep(model);
            const OzmComponentPtr referrer = model->CreateComponent(kPartType);
            referrer->CreateImportedElement(loaded->PrepareElementAlias());
            for (const OzmCompRepPtr& rep : {loaded, unloaded}) {
                const OzmAttributePtr attribute = rep->CreateAttribute();
                attribute->SetIntegerProperty("Number", 7);
                referrer->CreateImportedElement(attribute->PrepareElementAlias());
            }
            AttributeHolderFactory factory;
            unloaded->UnloadToTemporaryFile(&factory);
            desk.Keep(loaded);
            desk.Keep(unloaded);
            desk.Keep(model->CreateComponent(kPartType));
            desk.Keep(model->CreateComponent(kPartType));
        },
        {
            [](Desk& desk) {
                OzmCompRepCloningPolicy policy;
                policy.SetIsForCopyReferringElementProperty(true);
                desk.At<OzmCompRep>(kLoaded)->CreateClone(desk.At<OzmComponent>(kBare), &policy, nullptr);
            },
            [](Desk& desk) {
                const OzmCompRepCloningPolicy policy;
                desk.At<OzmCompRep>(kUnloaded)->CreateClone(desk.At<OzmComponent>(kOtherBare), &policy, nullptr);
            },
        }};
    return script;
}

/// Children other than solids join a representation with undo on: a new copy of a polygon volume with faces, the volume
/// itself after it left its first representation, then a volume with a triangle set and a cloud that leave and join
/// too. Each joining numbers the child, and a volume's faces with it.
const Script& AttachPolygonVolumeScript() {
    enum { kFirst, kSecond, kSquare, kCopy, kMesh, kCloud };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmCompRepPtr first = AddRep(model), second = AddRep(model);
            second->GetChildElementList();  // its scope, which a first child would make
            const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(first);
            FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
            square->CreateFace(1);
            square->CreateFace(1);
            const OzmPolygonVolumePtr mesh = OzaCreatePolygonVolume(first);
            OzmTgMultiTriangleCreator creator(false, 4, 6);
            for (int i = 0; i < 6; ++i) creator.AddPoint(float(i), float(i % 2), 0, nullptr);
            for (int i = 0; i + 2 < 6; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
            creator.Create(mesh->InitializePolygonSetByTriangleSet(), nullptr, nullptr);
            mesh->CreateFace(0);
            desk.Keep(first);
            desk.Keep(second);
            desk.Keep(square);
            desk.Keep(square->Duplicate(nullptr, nullptr));
            desk.Keep(mesh);
            const OzmMultiPointPtr cloud = OzaCreateMultiPoint(first);
            ListReader reader(RandomPoints(8), /*withNormals=*/true, /*withColors=*/true);
            cloud->InitializeMultiPointByPointCloud()->CreatePointCloud(&reader);
            desk.Keep(cloud);
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->AddChildElement(desk.At<OzmCompRepChildElement>(kCopy)); },
            [](Desk& desk) { desk.At<OzmCompRepChildElement>(kSquare)->RemoveFromOwnerCompRepScope(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->AddChildElement(desk.At<OzmCompRepChildElement>(kSquare)); },
            [](Desk& desk) { desk.At<OzmCompRepChildElement>(kMesh)->RemoveFromOwnerCompRepScope(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->AddChildElement(desk.At<OzmCompRepChildElement>(kMesh)); },
            [](Desk& desk) { desk.At<OzmCompRepChildElement>(kCloud)->RemoveFromOwnerCompRepScope(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->AddChildElement(desk.At<OzmCompRepChildElement>(kCloud)); },
        }};
    return script;
}

/// Parts attached to children with undo on: the shell of one free solid joins another free solid, and a polygon volume
/// in a representation gets a new face, which the attach numbers.
const Script& AttachPartsScript() {
    enum { kSolid, kShell, kSquare };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            desk.Keep(PrismBuilder::Build(model.Family(), 4));
            const OzmBrepVolumePtr loose = PrismBuilder::Build(model.Family(), 3);
            const OzmBrepShellPtr shell = loose->GetShellList().Snapshot().at(0);
            loose->RemoveShell(shell);
            desk.Keep(shell);
            const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(AddRep(model));
            FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
            desk.Keep(square);
        },
        {
            [](Desk& desk) { desk.At<OzmBrepVolume>(kSolid)->AddShell(desk.At<OzmBrepShell>(kShell)); },
            [](Desk& desk) { desk.At<OzmPolygonVolume>(kSquare)->CreateFace(1); },
        }};
    return script;
}

/// The shell of a free solid joins a solid that is in a representation, with undo on: the attach registers and numbers
/// all that the shell brings into the scope. Solids of one side reach the same code as larger ones in less time.
const Script& AttachShellInScopeScript() {
    enum { kSolid, kShell };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            desk.Keep(PrismBuilder::Build(model.Family(), 1, AddRep(model)));
            const OzmBrepVolumePtr loose = PrismBuilder::Build(model.Family(), 1);
            const OzmBrepShellPtr shell = loose->GetShellList().Snapshot().at(0);
            loose->RemoveShell(shell);
            desk.Keep(shell);
        },
        {
            [](Desk& desk) { desk.At<OzmBrepVolume>(kSolid)->AddShell(desk.At<OzmBrepShell>(kShell)); },
        }};
    return script;
}

/// Parts, uses and shared elements of each kind linked to a solid that is in a representation, with undo on: a face
/// that comes with its use, a free face taking a use that is there, a loop, an edge taking a use there, a vertex for
/// an edge there, a topological surface taking a face there, and the shell of a solid in another representation,
/// which is numbered afresh. Solids of one side reach the same code as larger ones, and keep the undone row short.
const Script& AttachInScopeScript() {
    enum {
        kShell,
        kFreeUse,
        kBareUse,
        kFreeFace,
        kFace,
        kFreeLoop,
        kBareEdgeUse,
        kFreeEdge,
        kEdge,
        kVertex,
        kSurface,
        kSolid,
        kOtherShell
    };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const auto first = [](const auto& list) { return list.Snapshot().at(0); };
            const OzmBrepVolumePtr solid = PrismBuilder::Build(model.Family(), 1, AddRep(model));
            const OzmBrepShellPtr shell = first(solid->GetShellList());
            const OzmBrepShellPtr looseShell = first(PrismBuilder::Build(model.Family(), 1)->GetShellList());
            const OzmBrepTFacePtr freeUse = first(looseShell->GetTFaceList());
            looseShell->RemoveTFace(freeUse);
            const OzmBrepTFacePtr bareUse = model.Create<OzmBrepTFace>();
            shell->AddTFace(bareUse);
            const OzmBrepTFacePtr looseUse =
                first(first(PrismBuilder::Build(model.Family(), 1)->GetShellList())->GetTFaceList());
            const OzmBrepFacePtr freeFace = looseUse->GetFace();
            freeFace->RemoveTFace(looseUse);
            const OzmBrepFacePtr face = first(shell->GetTFaceList())->GetFace();
            const OzmBrepFacePtr looseFace =
                first(first(PrismBuilder::Build(model.Family(), 1)->GetShellList())->GetTFaceList())->GetFace();
            const OzmBrepLoopPtr freeLoop = looseFace->GetOuterLoop();
            looseFace->RemoveLoop(freeLoop);
            const OzmBrepTEdgePtr bareEdgeUse = model.Create<OzmBrepTEdge>();
            face->GetOuterLoop()->AddTEdge(bareEdgeUse);
            const auto vertex = [&model](double x) {
                const OzmBrepPointPtr point = model.Create<OzmBrepPoint>();
                point->SetCoordinate({x, 0, 0});
                const OzmBrepVertexPtr made = model.Create<OzmBrepVertex>();
                made->SetPoint(point);
                return made;
            };
            const OzmBrepEdgePtr freeEdge = model.Create<OzmBrepEdge>();
            const OzmBrepCurvePtr curve = model.Create<OzmBrepCurve>();
            curve->SetGeometry(SampleCurve(7));
            freeEdge->SetCurve(curve);
            freeEdge->SetStartVertex(vertex(1));
            freeEdge->SetEndVertex(vertex(2));
            const OzmBrepEdgePtr edge = first(face->GetOuterLoop()->GetTEdgeList())->GetEdge();
            // The use at that end stays, so that the edit gives it a vertex. A use made anew stays on the edge, without
            // a vertex, when the vertex cannot take it.
            edge->RemoveStartVertex();
            const OzmBrepSurfacePtr surface = model.Create<OzmBrepSurface>();
            surface->SetGeometry(SampleSurface(3));
            const OzmBrepTSurfacePtr tsurface = model.Create<OzmBrepTSurface>();
            tsurface->SetSurface(surface);
            const OzmBrepVolumePtr other = PrismBuilder::Build(model.Family(), 1, AddRep(model));
            for (const OzmObjectPtr& kept :
                 {OzmObjectPtr(shell), OzmObjectPtr(freeUse), OzmObjectPtr(bareUse), OzmObjectPtr(freeFace),
                  OzmObjectPtr(face), OzmObjectPtr(freeLoop), OzmObjectPtr(bareEdgeUse), OzmObjectPtr(freeEdge),
                  OzmObjectPtr(edge), OzmObjectPtr(vertex(3)), OzmObjectPtr(tsurface), OzmObjectPtr(solid),
                  OzmObjectPtr(first(other->GetShellList()))}) {
                desk.Keep(kept);
            }
        },
        {
            [](Desk& desk) { desk.At<OzmBrepShell>(kShell)->AddTFace(desk.At<OzmBrepTFace>(kFreeUse)); },
            [](Desk& desk) { desk.At<OzmBrepFace>(kFreeFace)->AddTFace(desk.At<OzmBrepTFace>(kBareUse)); },
            [](Desk& desk) { desk.At<OzmBrepFace>(kFace)->InsertLoop(nullptr, desk.At<OzmBrepLoop>(kFreeLoop)); },
            [](Desk& desk) { desk.At<OzmBrepEdge>(kFreeEdge)->AddTEdge(desk.At<OzmBrepTEdge>(kBareEdgeUse)); },
            [](Desk& desk) { desk.At<OzmBrepEdge>(kEdge)->SetStartVertex(desk.At<OzmBrepVertex>(kVertex)); },
            [](Desk& desk) { desk.At<OzmBrepTSurface>(kSurface)->AddFace(desk.At<OzmBrepFace>(kFace)); },
            [](Desk& desk) { desk.At<OzmBrepVolume>(kSolid)->AddShell(desk.At<OzmBrepShell>(kOtherShell)); },
        }};
    return script;
}

/// The edits of AttachSolidScript with solids of one side each, which have a cylinder's faces, edges and vertices:
/// one in the representation and the free one. Each try of undo and redo plays back steps that hold the whole free
/// solid, so the smallest solid keeps the row within a test's time under the sanitizers; it reaches the same code.
const Script& AttachSmallSolidScript() {
    static const Script script{[](Desk& desk) {
                                   const TestModel& model = desk.A();
                                   const OzmCompRepPtr rep = AddRep(model);
                                   PrismBuilder::Build(model.Family(), 1, rep);
                                   desk.Keep(rep);
                                   desk.Keep(PrismBuilder::Build(model.Family(), 1));
                               },
                               AttachSolidScript().edits};
    return script;
}

/// Children given to representations that have no scope yet, which the first child makes: a free solid, a free polygon
/// volume with faces, a new cloud, an attribute and room for attached files, each to a representation of its own. A
/// failed add leaves the representation without a scope, as it was.
const Script& BareRepresentationsScript() {
    enum { kSolid, kVolume, kFirst, kSecond, kThird, kFourth, kFifth };
    static const Script script{
        [](Desk& desk) {
            const TestModel& model = desk.A();
            const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(AddRep(model));
            FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
            square->CreateFace(1);
            square->CreateFace(1);
            desk.Keep(PrismBuilder::Build(model.Family(), 1));
            desk.Keep(square->Duplicate(nullptr, nullptr));
            for (int i = 0; i < 5; ++i) desk.Keep(AddRep(model));
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kFirst)->AddChildElement(desk.At<OzmCompRepChildElement>(kSolid)); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSecond)->AddChildElement(desk.At<OzmCompRepChildElement>(kVolume)); },
            [](Desk& desk) { OzaCreateMultiPoint(desk.At<OzmCompRep>(kThird)); },
            [](Desk& desk) { desk.At<OzmCompRep>(kFourth)->CreateAttribute(); },
            [](Desk& desk) { desk.At<OzmCompRep>(kFifth)->ModifyAttachedFileMap(); },
        }};
    return script;
}

template const Script& MoveBrepScript<0>();
template const Script& MoveBrepScript<1>();
template const Script& MoveBrepWithoutUndoScript<0>();
template const Script& MoveBrepWithoutUndoScript<1>();

AreaRows RepresentationsAndBrepRows() {
    AreaRows rows;
    rows.Add(MakeScript("RepresentationsSwappedAndDetached", &SwapAndDetachScript));
    rows.Add(MakeScript("Representations", &RepresentationScript, kEdits));
    // The undo and redo of the representations' script, in parts that each take every n under the sanitizers in good
    // time.
    rows.Add(MakeScript("RepresentationsRehomed", &Part<&RepresentationScript, 0, 4>, kUndone));
    rows.Add(MakeScript("RepresentationsTransformedMovedAndMerged", &PartAfter<&RepresentationScript, 4, 8>, kUndone));
    rows.Add(MakeScript("RepresentationsClonedClearedAndDeleted", &PartAfter<&RepresentationScript, 8, 11>, kUndone));
    // From where the script starts: the target of the move has no scope yet, and what is cleared holds the attribute
    // that another component refers to.
    rows.Add(MakeScript("RepresentationsMovedAndMerged", &Part<&RepresentationScript, 6, 8>));
    rows.Add(MakeScript("RepresentationsClearedAndDeleted", &Part<&RepresentationScript, 9, 11>));
    rows.Add(MakeScript("MoveBrepWithinASession", &MoveBrepScript<0>, kEdits));
    rows.Add(MakeScript("MoveBrepWithinASession", &Part<&MoveBrepScript<0>, 0, 1>, kUndone));
    rows.Add(Sliced(MakeScript("MoveBrepAcrossSessions", &MoveBrepScript<1>, kEdits), 2));
    rows.Add(MakeScript("MoveBrepWithoutUndo", &MoveBrepWithoutUndoScript<0>, kEdits));
    rows.Add(MakeScript("MoveBrepAcrossSessionsWithoutUndo", &MoveBrepWithoutUndoScript<1>, kEdits));
    rows.scripted.push_back(Make<MoveBrepColoursWork>("MoveBrepAcrossSessionsKnownColours"));
    rows.Add(MakeScript("RepresentationsMovedWithBrep", &MoveContentsWithBrepScript, kEdits));
    // Each try plays back steps that hold a whole solid: in slices, each within a test's time under the sanitizers.
    rows.Add(Sliced(MakeScript("RepresentationsMovedWithBrep", &MoveContentsWithBrepScript, kUndone), 4));
    rows.Add(Sliced(MakeScript("SolidsOfTwoSizesMoved", &MoveSolidsOfTwoSizesScript, kEdits), 4));
    rows.Add(MakeScript("RepresentationsClonedTakingReferences", &CloneTakingReferencesScript));
    rows.Add(MakeScript("RepresentationsMergedWithValues", &MergeWithValuesScript));
    rows.Add(MakeScript("RepresentationsClonedIntoABareComponent", &CloneIntoBareComponentScript));
    rows.Add(Sliced(MakeScript("AttachingASolid", &AttachSolidScript, kEdits), 2));
    rows.Add(Sliced(MakeScript("AttachingASolid", &AttachSmallSolidScript, kUndone), 2));
    rows.Add(MakeScript("AttachingASolidWithoutUndo", &AttachSolidWithoutUndoScript, kEdits));
    rows.Add(MakeScript("AttachingPolygonVolumes", &AttachPolygonVolumeScript));
    rows.Add(MakeScript("AttachingParts", &AttachPartsScript));
    rows.Add(MakeScript("AttachingAShellInARepresentation", &AttachShellInScopeScript, kEdits));
    rows.Add(Sliced(MakeScript("AttachingAShellInARepresentation", &AttachShellInScopeScript, kUndone), 2));
    // In parts, each within a test's time under the sanitizers.
    rows.Add(MakeScript("AttachingUsesInARepresentation", &Part<&AttachInScopeScript, 0, 2>, kEdits));
    rows.Add(MakeScript("AttachingLoopsAndEdgesInARepresentation", &Part<&AttachInScopeScript, 2, 4>, kEdits));
    rows.Add(
        MakeScript("AttachingVerticesSurfacesAndShellsInARepresentation", &Part<&AttachInScopeScript, 4, 7>, kEdits));
    rows.Add(Sliced(
        MakeScript("AttachingVerticesSurfacesAndShellsInARepresentation", &Part<&AttachInScopeScript, 4, 7>, kUndone),
        2));
    rows.Add(MakeScript("AttachingInARepresentationWithoutUndo", &WithoutUndo<&AttachInScopeScript>, kEdits));
    if (OpenRowsAsked()) {
        // Clean every n, and kept here for its running time under the sanitizers.
        rows.Add(MakeScript("AttachingUsesAndLoopsInARepresentation", &Part<&AttachInScopeScript, 0, 4>, kUndone));
    }
    rows.Add(MakeScript("BareRepresentationsGivenChildren", &BareRepresentationsScript, kEdits));
    rows.Add(MakeScript("BareRepresentationsGivenASolid", &Part<&BareRepresentationsScript, 0, 1>, kUndone));
    rows.Add(MakeScript("BareRepresentationsGivenAVolume", &Part<&BareRepresentationsScript, 1, 2>, kUndone));
    rows.Add(MakeScript("BareRepresentationsGivenACloudAnAttributeAndFiles", &Part<&BareRepresentationsScript, 2, 5>,
                        kUndone));
    rows.Add(
        MakeScript("BareRepresentationsGivenChildrenWithoutUndo", &WithoutUndo<&BareRepresentationsScript>, kEdits));
    return rows;
}

}  // namespace ozn::test::alloc
