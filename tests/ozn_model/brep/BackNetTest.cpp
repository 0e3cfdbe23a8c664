/*
 * Tests the lists in which a representation keeps the volumes, shells, faces, loops, edges,
 * vertices and surfaces of its solids. Attaching a solid registers and numbers its elements and
 * sends notices to a plugin, whose Take the tests use to read and reset the record. From there the
 * tests cover moving between representations, sharing, deletion, reordering, transformation and
 * undo. The final suite applies seeded random edits to two solids and compares dumps of the model
 * after saving, undoing and redoing.
 */
#include <functional>
#include <random>

#include "BrepTestSupport.h"
#include "support/Documents.h"
#include "support/ModelDump.h"
#include "support/ScopeFiles.h"

namespace ozn::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using BackNet = BrepFixture;

TEST_F(BackNet, ListsASolidHoweverItWasBuilt) {
    const OzmCompRepPtr grownIn = AddRep(model);
    PrismBuilder::Build(model.Family(), 4, grownIn);
    const OzmBrepVolumePtr volume = AddCube(rep);
    for (const OzmCompRepPtr& each : {rep, grownIn}) {
        const OzmCompRepBackNet& net = *each->GetBackNet();
        EXPECT_EQ(CensusOf(each), kCube);
        // Each face, then its new edges with their new vertices, then its surface.
        EXPECT_THAT(IdsOf(net.GetBrepVolumeList()), ElementsAre(1));
        // One counter serves all kinds except loops, which stay at 0. The volume takes 1 and the
        // first face 2, its four edges and four vertices take 3 to 10, and its surface 11. The
        // last face, 32, brings no new edge or vertex, so its surface is 33 and the next free
        // number 34.
        EXPECT_THAT(IdsOf(net.GetBrepFaceList()), ElementsAre(2, 12, 19, 26, 30, 32));
        EXPECT_THAT(IdsOf(net.GetBrepTSurfaceList()), ElementsAre(11, 18, 25, 29, 31, 33));
        EXPECT_THAT(IdsOf(net.GetBrepLoopList()), Each(0));
        EXPECT_EQ(each->IncreaseBrepId(), 34);
        EXPECT_EQ(net.GetBrepVertexList().back()->GetPoint()->FindBelongingCompRep(), each);
    }
    EXPECT_EQ(OzmCompRepScope::StaticCastFromBackNetToCompRep(volume->GetCompRepBackNet()), rep);

    volume->DeleteElement();
    EXPECT_EQ(CensusOf(rep), kNothing);
}

TEST_F(BackNet, AMovedSolidIsRegisteredAndNumberedAgain) {
    const Disc disc(model);
    EXPECT_EQ(plugin->Take(), "");
    EXPECT_FALSE(disc.vertex->FindBelongingCompRepScope());
    rep->AddChildElement(disc.volume);
    EXPECT_EQ(plugin->Take(), "+Volume +Shell +Face +Loop +Edge +Vertex +TSurface");
    // The vertex already belongs to the representation through the solid, so adding it directly
    // gives no notice and no new number.
    rep->AddChildElement(disc.vertex);
    EXPECT_EQ(plugin->Take(), "");
    EXPECT_EQ(disc.vertex->GetId(), 4);
    disc.vertex->RemoveFromOwnerCompRepScope();

    const OzmCompRepPtr other = AddRep(model);
    // Uses up number 1, so the vertex becomes 5 instead of 4. This proves that the numbers come
    // from the new representation's counter and are not carried along.
    other->IncreaseBrepId();
    other->AddChildElement(disc.volume);
    EXPECT_EQ(plugin->Take(),
              "-Volume +Volume -Shell +Shell -Face +Face -Loop +Loop -Edge +Edge -Vertex +Vertex -TSurface +TSurface");
    EXPECT_EQ(CensusOf(rep), kNothing);
    EXPECT_EQ(disc.vertex->GetId(), 5);
}

TEST_F(BackNet, ASharedFaceMovesWhenItsLastUseInTheRepresentationLeaves) {
    const Disc here(model), there(model);
    const OzmCompRepPtr other = AddRep(model);
    rep->AddChildElement(here.volume);
    other->AddChildElement(there.volume);
    // Using a face in another solid's shell draws it, with its edge and vertex, into that solid's
    // representation, although its first use remains in the other one.
    const OzmBrepTFacePtr first = Use(there.face, here.shell), second = Use(there.face, here.shell);
    EXPECT_EQ(there.vertex->FindBelongingCompRep(), rep);

    first->RemoveFromFace();
    EXPECT_EQ(there.face->FindBelongingCompRep(), rep);
    second->RemoveFromFace();
    // Seven kinds with one element each: the face is back beside the solid it came from.
    EXPECT_EQ(CensusOf(other), Census(7, 1));
    // This takes away the last use of all, yet the face stays registered where it was.
    there.tface->RemoveFromFace();
    EXPECT_EQ(there.face->FindBelongingCompRep(), other);
}

TEST_F(BackNet, DeletionTakesEachKindOutWithOneNotice) {
    // Contained parts are reported before their owner: the shell before the volume, the loop
    // before the face. A deleted volume or shell gives no notice for the faces below it.
    const std::pair<const char*, std::function<OzmElementPtr(const Disc&)>> cases[] = {
        {"-Shell -Volume", &Disc::volume}, {"-Shell", &Disc::shell}, {"-Loop -Face", &Disc::face},
        {"-TSurface", &Disc::tsurface},    {"-Loop", &Disc::loop},   {"-Edge", &Disc::edge},
        {"-Vertex", &Disc::vertex},
    };
    for (const auto& [notices, pick] : cases) {
        const Disc disc(model);
        rep->AddChildElement(disc.volume);
        // Drops the notices from attaching, so that the deletion's own remain.
        plugin->Take();
        pick(disc)->DeleteElement();
        EXPECT_EQ(plugin->Take(), notices);
        EXPECT_TRUE(pick(disc)->IsDeletedObject()) << notices;
    }
}

TEST_F(BackNet, CanBeReordered) {
    rep->AddChildElement(MakePrism(model.Family(), 1));
    OzmCompRepBackNet& net = *rep->GetBackNet();
    const auto faces = net.GetBrepFaceList().Snapshot();
    const auto added = model.Create<OzmBrepFace>();
    // A face that is not yet in the net has no neighbours to ask for, so the call fails.
    EXPECT_EQ(FailureOf([&] { net.GetNextFace(added); }), "m_pzPairRUH != NULL");
    plugin->Take();

    // With the faces written as 0 1 2, the first call puts the new one before 1, giving 0 N 1 2.
    // The second changes nothing, as N is already listed. Moving 0 before nullptr sends it to the
    // end, N 1 2 0, and the ring is then turned to start at 2: 2 0 N 1.
    net.InsertElement(faces[1], added);
    net.InsertElement(nullptr, added);
    net.MoveElement(nullptr, faces[0]);
    net.SetFirstElementAsRing(faces[2]);
    EXPECT_THAT(net.GetBrepFaceList().Snapshot(), ElementsAre(faces[2], faces[0], added, faces[1]));
    // The neighbours wrap around: the last face is followed by the first.
    EXPECT_EQ(net.GetNextFace(faces[1]), faces[2]);
    EXPECT_EQ(net.GetPrevFace(faces[2]), faces[1]);
    EXPECT_EQ(plugin->Take(), "+Face");
}

TEST_F(BackNet, ATransformMovesSharedElementsOnceWhetherLoadedOrNot) {
    const auto forEachShared = [&](auto action) {
        for (const auto& tsurface : rep->GetBackNet()->GetBrepTSurfaceList()) action(tsurface);
        for (const auto& edge : rep->GetBackNet()->GetBrepEdgeList()) action(edge);
        for (const auto& vertex : rep->GetBackNet()->GetBrepVertexList()) action(vertex);
    };
    {
        AddCube(rep);
        const Disc disc(model);
        // The disc's face shares a surface with the cube, and its vertex is held both by the solid
        // and directly. Each can be reached by two ways but must move once.
        rep->GetBackNet()->GetBrepTSurfaceList().front()->AddFace(disc.face);
        rep->AddChildElement(disc.volume);
        rep->AddChildElement(disc.vertex);
    }
    const double origin[3] = {}, shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    forEachShared([&](const OzmElementPtr& e) { e->SetFloatingPoint3Property("At", origin, OZM_PROPTYPE_POINT); });

    rep->TransformCompRep(1e-9, shift);
    ScopeFileFactory factory;
    rep->UnloadToTemporaryFile(&factory);
    // This second shift happens while the content is in the temporary file and must show after
    // loading.
    rep->TransformCompRep(1e-9, shift);
    rep->LoadTemporaryFile();
    std::vector<double> xs;
    forEachShared([&](const OzmElementPtr& e) {
        double at[3] = {};
        e->GetFloatingPoint3Property("At", at);
        xs.push_back(at[0]);
    });
    // Six surfaces, 12 + 1 edges and 8 + 1 vertices, each shifted twice by 5. An element moved
    // once too often would stand at 15, a missed one at 5.
    EXPECT_EQ(xs, std::vector<double>(6 + 13 + 9, 10));
}

TEST_F(BackNet, UndoTakesBackTheIdsOfASolidThatWasAttached) {
    const Disc disc(model);
    model.Undo().Enable(true);
    rep->AddChildElement(disc.volume);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(disc.tface->GetId(), -1);
    EXPECT_EQ(CensusOf(rep), kNothing);

    rep->AddChildElement(disc.volume);
    // The counter was undone as well; otherwise the vertex would get a higher number than 4.
    EXPECT_EQ(disc.vertex->GetId(), 4);
}

/// One edit that may join the solids of different representations.
void Entangle(const TestModel& model, std::mt19937& random) {
    const std::vector<OzmObjectPtr> objects = ObjectsOf(model);
    // Starts at a random object and goes round the list once until one converts to T. It returns
    // false if there is none, and the edit is then skipped.
    const auto pick = [&]<class T>(OzmSmartPtr<T>& picked) {
        for (std::size_t i = 0, start = random(); i < objects.size(); ++i) {
            if (objects[(start + i) % objects.size()].DynamicCast(picked)) return true;
        }
        return false;
    };
    // A and B follow from the member function passed in. Both objects are drawn independently, so
    // they may come from different solids or be linked already.
    const auto link = [&]<class A, class B>(void (A::*add)(const OzmSmartPtr<B>&)) {
        OzmSmartPtr<A> a;
        OzmSmartPtr<B> b;
        if (pick(a) && pick(b)) (a.Get()->*add)(b);
    };
    const auto call = [&]<class A>(void (A::*change)()) {
        if (OzmSmartPtr<A> a; pick(a)) (a.Get()->*change)();
    };
    const std::function<void()> edits[] = {
        [&] { link(&OzmBrepVolume::AddShell); },
        [&] { link(&OzmBrepShell::AddTFace); },
        [&] { link(&OzmBrepFace::AddTFace); },
        [&] { link(&OzmBrepTSurface::AddFace); },
        [&] { link(&OzmBrepLoop::AddTEdge); },
        [&] { link(&OzmBrepEdge::AddTEdge); },
        [&] { link(&OzmBrepEdge::SetEndVertex); },
        [&] { link(&OzmBrepTEdge::SetUVGeom); },
        [&] { call(&OzmBrepTFace::RemoveFromFace); },
        [&] { call(&OzmBrepTEdge::RemoveFromEdge); },
        [&] { call(&OzmBrepFace::RemoveFromTSurface); },
        [&] { call(&OzmBrepTVertex::RemoveFromVertex); },
        [&] {
            // Other elements can be drawn too, but just those whose class name starts with OzmBrep
            // are deleted, which spares the representations.
            if (OzmElementPtr e; pick(e) && e->GetOzmRuntimeClass()->GetClassName().starts_with("OzmBrep"))
                e->DeleteElement();
        },
    };
    edits[random() % std::size(edits)]();
}

using EntangledSolids = testing::TestWithParam<std::uint32_t>;

TEST_P(EntangledSolids, AreSavedUndoneAndRedone) {
    const TestModel model(/*undoCount=*/100);
    std::mt19937 random(GetParam());
    for (int i = 0; i < 2; ++i) PrismBuilder::Build(model.Family(), 2, AddRep(model));
    // Closes the building of both solids as a step of its own, so the first dump is the state that
    // the undo loop must end in.
    model.Undo().Check();
    std::vector<std::string> states{Dump(model)};
    for (int step = 0; step < 10; ++step) {
        for (int i = 0; i < 3; ++i) Entangle(model, random);
        // Three edits may change nothing at all. A dump is kept only when Check reports a step, so
        // that dumps and undo steps stay paired.
        if (model.Undo().Check()) states.push_back(Dump(model));
    }

    const TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    // Compares just the stored details, before undoing starts, so the entangled state is the one
    // saved.
    EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.Undo().Undo());
        // Undoing step i must lead to dump i - 1. The test stops at the first difference, since
        // later states build on this one.
        ASSERT_EQ(Dump(model), states[i - 1]) << "after undoing step " << i;
    }
    while (model.Undo().IsEnableRedo()) ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(Dump(model), states.back());
}

// The end of the range is exclusive, so the seeds are 0 to 3. A seed fixes the sequence of random
// numbers, which lets a failing run be repeated.
INSTANTIATE_TEST_SUITE_P(Seeds, EntangledSolids, testing::Range(0u, 4u));

}  // namespace
}  // namespace ozn::test
