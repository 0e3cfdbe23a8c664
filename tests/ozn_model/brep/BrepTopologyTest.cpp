/*
 * Checks how brep elements are linked, walked and destroyed: the order of the rings, the refusal
 * of bad operands, the events and plugin calls that a change causes, the volume queries and the
 * two kinds of visitor. The tests edit Discs or cubes and compare snapshots, counts or traces. In
 * the tables of cases the actions run in order on the same elements, so a row may depend on the
 * rows before it.
 */
#include <functional>

#include "BrepTestSupport.h"
#include "ozn/model/brep/topology/OzaBrepVolumeQuery.h"
#include "ozn/model/brep/topology/OzmBrepVisitor.h"
#include "ozn/model/representation/OzmCompRepVisitor.h"
#include "support/EventRecorder.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using BrepTopology = BrepFixture;

TEST_F(BrepTopology, RingsKeepTheirOrderAndTakeItemsFromOtherOwners) {
    const Disc one(model), other(model);
    const OzmBrepShellPtr a = one.shell, b = model.Create<OzmBrepShell>(), c = other.shell;
    one.volume->AddShell(b);
    // Puts c in front of b and takes it out of the other volume: a, b becomes a, c, b. Adding a
    // afterwards changes nothing, as the volume lists it already.
    one.volume->InsertShell(b, c);
    one.volume->AddShell(a);
    EXPECT_THAT(one.volume->GetShellList().Snapshot(), ElementsAre(a, c, b));
    EXPECT_TRUE(other.volume->GetShellList().empty());
    // The list is a ring, so the last shell is followed by the first.
    EXPECT_EQ(b->GetNextShellInVolume(), a);
    EXPECT_EQ(a->GetPrevShellInVolume(), b);

    // Turns the ring without reordering it: a, c, b is read as b, a, c, and removing a leaves b,
    // c.
    one.volume->SetFirstShellAsRing(b);
    one.volume->RemoveShell(a);
    EXPECT_THAT(one.volume->GetShellList().Snapshot(), ElementsAre(b, c));
    EXPECT_FALSE(one.volume->IsSetShell(a));
}

TEST_F(BrepTopology, RefusesBadOperandsByName) {
    const Disc disc(model), other(model), isolated(model);
    // Added one by one and without a volume, these four become isolated elements, which refuse to
    // be linked.
    rep->AddChildElement(isolated.face);
    rep->AddChildElement(isolated.tsurface);
    rep->AddChildElement(isolated.edge);
    rep->AddChildElement(isolated.vertex);
    // Has no type yet, so it is refused both as an outer and as an inner loop.
    const auto untyped = model.Create<OzmBrepLoop>();
    const auto wire = model.Create<OzmBrepEdge>();

    // The text is the condition of the check that must fail, which tells apart the different
    // reasons for refusing an operand.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"!pzShell.IsNull()", [&] { disc.volume->AddShell(nullptr); }},
        {"IsSetTFace(pzTFace)", [&] { disc.shell->RemoveTFace(other.tface); }},
        {"IsSetLoop(pzLoop)", [&] { disc.face->SetFirstLoopAsRing(other.loop); }},
        {"IsSetTEdgeForNoxInternalUse(pzTEdge)", [&] { disc.tsurface->RemoveTEdgeForNoxInternalUse(disc.tedge); }},
        {"pzPos == NULL || pzPos->m_pzPairRUH == this", [&] { disc.face->InsertLoop(other.loop, untyped); }},
        {"!IsIsolatedFace()", [&] { isolated.face->AddTFace(disc.tface); }},
        {"!IsIsolatedTSurface()", [&] { isolated.tsurface->AddFace(disc.face); }},
        {"!IsIsolatedEdge()", [&] { isolated.edge->AddTEdge(disc.tedge); }},
        {"!IsIsolatedVertex()", [&] { wire->SetStartVertex(isolated.vertex); }},
        {"pzOuterLoop->IsOuter()", [&] { disc.face->SetOuterLoop(untyped); }},
        {"pzLoop->IsInner()", [&] { disc.face->AddInnerLoop(untyped); }},
        {"pPairRUH != NULL", [&] { disc.loop->RemoveTEdge(disc.loop->GetTEdgeList().end()); }},
        {"!pzCurve.IsNull()", [&] { disc.edge->SetCurve(nullptr); }},
        {"!pzEdge.IsNull()", [&] { disc.vertex->IsSetEdge(nullptr); }},
        {"m_pzPairRUH != NULL", [&] { untyped->GetNextLoopInFace(); }},
        {"iIndex == 0 || iIndex == 1", [&] { disc.face->SetDummyForNoxInternalUse(2, 1); }},
        {"iIndex == 0 || iIndex == 1", [&] { disc.face->GetDummyForNoxInternalUse(-1); }},
    };
    for (const auto& [message, action] : cases) EXPECT_EQ(FailureOf(action), message);
    // The refused calls have left the links alone: the face keeps its loop, and the wire edge has
    // a vertex use but no vertex.
    EXPECT_EQ(disc.face->GetOuterLoop(), disc.loop);
    EXPECT_TRUE(wire->GetStartTVertex() && !wire->IsSetStartVertex());

    // A failure inside a nested call is logged under both methods, the inner check and the one
    // that called it.
    const ErrorLog log;
    EXPECT_THROW(disc.volume->SetFirstShellAsRing(nullptr), OzuRuntimeError);
    EXPECT_THAT(log.Names(),
                testing::IsSupersetOf({"OzmBrepVolume::IsSetShell", "OzmBrepVolume::SetFirstShellAsRing"}));
}

TEST_F(BrepTopology, TheTypeOfALoopDecidesWhetherItIsTheOuterOne) {
    const auto makeLoop = [&](OzmLoopType type) {
        OzmBrepLoopPtr loop = model.Create<OzmBrepLoop>();
        loop->SetLoopType(type);
        return loop;
    };
    const auto face = model.Create<OzmBrepFace>();
    const auto hole = makeLoop(OZM_LOOP_INNER), first = makeLoop(OZM_LOOP_OUTER), second = makeLoop(OZM_LOOP_OUTER);
    face->AddInnerLoop(hole);
    EXPECT_FALSE(face->RemoveOuterLoop());
    // Without a position the loop goes to the end, which gives hole, first, second. Of two outer
    // loops the one listed first counts as the outer loop.
    face->InsertLoop(nullptr, first);
    face->InsertLoop(nullptr, second);
    EXPECT_EQ(face->GetOuterLoop(), first);

    // The face lists the second outer loop already, so it keeps its place behind the hole.
    face->SetOuterLoop(second);
    EXPECT_THAT(face->GetLoopList().Snapshot(), ElementsAre(hole, second));
    EXPECT_EQ(face->GetOuterLoop(), second);
    // The face had dropped this loop when the second took over. Setting it again drops the second
    // in turn, so once the hole is removed it stands alone.
    face->SetOuterLoop(first);
    face->RemoveInnerLoop(hole);
    EXPECT_THAT(face->GetLoopList().Snapshot(), ElementsAre(first));
}

TEST_F(BrepTopology, ALoopCanBeEditedWhileItIsWalked) {
    // The Disc is a temporary, so the loop and its edge use live on through this handle alone.
    const OzmBrepLoopPtr loop = Disc(model).loop;
    const auto added = model.Create<OzmBrepTEdge>();
    auto it = loop->InsertTEdge(added, loop->GetTEdgeList().begin());
    EXPECT_EQ(*it, added);
    // The iterator moves from the added use to the original one, which is the last; removing it
    // therefore returns the end.
    EXPECT_EQ(loop->RemoveTEdge(++it), loop->GetTEdgeList().end());
    EXPECT_THAT(loop->GetTEdgeList().Snapshot(), ElementsAre(added));
}

TEST_F(BrepTopology, AnEdgeKeepsItsVertexUsesWhenTheVerticesChange) {
    const Disc disc(model);
    const OzmBrepTVertexPtr end = disc.edge->GetEndTVertex();
    const auto other = model.Create<OzmBrepVertex>();
    disc.edge->SetVertex(OZM_CONNECTION_END, other);
    // The value 5 is neither start nor end, so the call has no effect and both ends stay as they
    // are.
    disc.edge->SetVertex(OzmEdgeVertexConnection{5}, nullptr);
    EXPECT_THAT(other->GetTVertexList().Snapshot(), ElementsAre(end));
    EXPECT_EQ(end->GetEdgeConnection(), OZM_CONNECTION_END);
    EXPECT_EQ(disc.edge->GetVertex(OZM_CONNECTION_START), disc.vertex);
    EXPECT_TRUE(other->IsSetEdge(disc.edge));

    disc.edge->RemoveVertex(OZM_CONNECTION_END);
    EXPECT_FALSE(other->IsSetEdge(disc.edge) || disc.edge->IsSetVertex(OZM_CONNECTION_END));
    // Removing the vertex unlinks the use but keeps it; the edge has the same object at its end as
    // before.
    EXPECT_EQ(disc.edge->GetEndTVertex(), end);
}

TEST_F(BrepTopology, TellsListenersOfLinksAndOfChangesOfShape) {
    const Disc disc(model);
    const auto tedge = model.Create<OzmBrepTEdge>();
    const auto curve = model.Create<OzmBrepCurve>();
    Trace trace;
    EventRecorder events(model.Session());
    events.onEvent = [&](const OzmModelEvent& event) {
        // Picks the sign by the distance from EVENT_VIEW_CHANGING: 0 gives ~ for an element about
        // to change, 1 gives + and 2 gives -. Events with lower ids are left out.
        if (event.m_eEventId >= OzmModelEvent::EVENT_VIEW_CHANGING)
            trace.Note("~+-"[event.m_eEventId - OzmModelEvent::EVENT_VIEW_CHANGING] + KindOf(*event.m_pObject));
    };
    // A new link is reported as a change of the owner followed by + for both partners. New
    // geometry on a curve that no edge uses gives no note, and adding the volume is reported for
    // the volume alone, not for its parts.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"~Loop +Loop +TEdge", [&] { disc.loop->AddTEdge(tedge); }},
        {"~TEdge +Edge +TEdge", [&] { disc.edge->AddTEdge(tedge); }},
        {"~TEdge -Edge -TEdge", [&] { tedge->RemoveFromEdge(); }},
        {"~Edge -Curve -Edge", [&] { disc.edge->RemoveCurve(); }},
        {"~Edge +Edge +Curve", [&] { disc.edge->SetCurve(curve); }},
        {"", [&] { curve->SetGeometry(SampleCurve()); }},
        {"~Edge -Edge -Curve", [&] { curve->DeleteElement(); }},
        {"-Vertex -TVertex", [&] { disc.edge->RemoveEndVertex(); }},
        {"~Face -TSurface -Face", [&] { disc.face->RemoveFromTSurface(); }},
        {"-Face -TFace", [&] { disc.tface->RemoveFromFace(); }},
        {"~Face -Face -Loop", [&] { disc.face->RemoveOuterLoop(); }},
        {"+Volume", [&] { rep->AddChildElement(disc.volume); }},
        {"-Shell", [&] { disc.shell->DetachFromCompRepBackNet(); }},
    };
    for (const auto& [expected, action] : cases) {
        action();
        EXPECT_EQ(trace.Take(), expected);
    }
}

TEST_F(BrepTopology, DestructionHandsBackWhatTheApplicationAttached) {
    // The plugin notes mesh data as text when it is freed, so plain strings serve as meshes and
    // show which one was handed back.
    char faceMesh[] = "face", surfaceMesh[] = "surface";
    struct Tree : VbtBspTreeHolder {
        std::shared_ptr<int> token = std::make_shared<int>();
    };
    // Watches the tree without holding it. Once the block below ends, the volume is what keeps the
    // tree alive, so the token expires when the volume lets it go.
    std::weak_ptr<int> token;
    {
        const Disc disc(model);
        const OzuRefCountPtr<Tree> tree = new Tree;
        token = tree->token;
        disc.volume->SetBspTreeHolderForNoxInternalUse(tree);
        disc.face->SetMeshForNoxInternalUse(faceMesh);
        disc.tsurface->SetMeshForNoxInternalUse(surfaceMesh);
        disc.tsurface->AddTEdgeForNoxInternalUse(disc.tedge);
        rep->AddChildElement(disc.volume);
    }
    plugin->Take();
    EXPECT_FALSE(token.expired());
    rep->ClearScope();
    // Both meshes are handed back before the first element is reported as leaving.
    EXPECT_EQ(plugin->Take(), "face surface -Shell -Volume");
    EXPECT_TRUE(token.expired());
}

TEST_F(BrepTopology, QueriesListEachFaceOnce) {
    const Disc disc(model);
    Use(disc.face, disc.shell);
    // Two uses without a face. With the second use of the disc's face the shell has 4 uses, but
    // there are just 2 different faces: the real one and null.
    disc.shell->AddTFace(model.Create<OzmBrepTFace>());
    disc.shell->AddTFace(model.Create<OzmBrepTFace>());
    std::vector<OzmBrepShellPtr> shells;
    std::vector<OzmBrepTFacePtr> tfaces;
    std::vector<OzmBrepFacePtr> faces;
    const auto query = [&] {
        // A braced list is evaluated from left to right, so the counts stand in the order of the
        // calls.
        return std::vector{OzaGetBrepVolumeAllBrepShell(disc.volume, &shells),
                           OzaGetBrepVolumeAllBrepTFace(disc.volume, &tfaces),
                           OzaGetBrepVolumeAllBrepFace(disc.volume, &faces)};
    };
    EXPECT_THAT(query(), ElementsAre(1, 4, 2));
    EXPECT_EQ(tfaces, disc.shell->GetTFaceList().Snapshot());
    // The result does not follow the order of the uses: null comes first although the uses without
    // a face were added last.
    EXPECT_THAT(faces, ElementsAre(OzmBrepFacePtr(), disc.face));
    EXPECT_EQ(OzaGetBrepVolumeAllBrepFace(disc.volume, nullptr), 2);

    disc.volume->RemoveAllShell();
    EXPECT_THAT(query(), ElementsAre(0, 0, 0));
    // For a volume without shells the shell list is emptied, but the other two keep the 4 and 2
    // entries of the earlier call. A caller has to go by the returned count.
    EXPECT_THAT((std::vector{shells.size(), tfaces.size(), faces.size()}), ElementsAre(0, 4, 2));
    EXPECT_EQ(FailureOf([] { OzaGetBrepVolumeAllBrepFace(nullptr, nullptr); }), "!pzVolume.IsNull()");
}

// ---- Visitors ----

struct TracingVisitor : OzmCompRepVisitor, Trace {
    std::string Walk(const OzmElementPtr& element) {
        DoOperation(element.Get());
        return Take();
    }
    void OnPreOperation() override { Note("("); }
    void OnPostOperation() override { Note(")"); }
    // Returning false keeps the walk from going below this element, but it goes on with what comes
    // next. An empty stopAt matches no kind.
    bool OnElementOperation(OzmElement* element) override {
        Note(KindOf(*element));
        return KindOf(*element) != stopAt;
    }

    std::string stopAt;
};

TEST_F(BrepTopology, AWalkEntersASharedElementFromItsFirstUse) {
    const Disc disc(model), other(model);
    TracingVisitor visitor;
    EXPECT_EQ(visitor.Walk(disc.volume),
              "( Volume Shell TFace Face Loop TEdge UVGeom Edge TVertex Vertex Point TVertex Curve TSurface Surface )");
    EXPECT_EQ(visitor.Walk(disc.vertex->GetPoint()), "( Point )");
    // Neither disc was added to the representation, so the walk finds nothing.
    EXPECT_EQ(visitor.Walk(rep), "( )");

    visitor.stopAt = "Loop";
    disc.tsurface->AddFace(other.face);
    const OzmBrepTFacePtr later = Use(other.face, disc.shell);
    // The face of the second use belongs first to the other shell, so the walk notes the use and
    // does not enter the face.
    EXPECT_EQ(visitor.Walk(disc.shell), "( Shell TFace Face Loop TSurface Surface TFace )");
    // Once this use is the first of the face, the walk goes into it. The surface is then listed
    // twice, as both faces share it and each leads to it.
    other.face->SetFirstTFaceAsRing(later);
    EXPECT_EQ(visitor.Walk(disc.shell), "( Shell TFace Face Loop TSurface Surface TFace Face Loop TSurface Surface )");
}

TEST_F(BrepTopology, APlainWalkFollowsEveryUseAndFailsWhenItsItemIsTakenAway) {
    struct Visitor : OzmBrepVisitor {
        bool OnVisitShell(const OzmBrepShellPtr& shell) override {
            if (onShell) onShell(shell);
            return true;
        }
        // The count is at least 1 after the increment, so it converts to true and the walk
        // continues.
        bool OnVisitPoint(const OzmBrepPointPtr&) override { return ++points; }

        std::function<void(const OzmBrepShellPtr&)> onShell;
        int points = 0;
    } visitor;
    visitor.VisitUpToDown(AddCube(rep));
    // 6 faces with 4 edge uses and 2 ends each give 48 visits for 8 points, as nothing is skipped
    // when met again.
    EXPECT_EQ(visitor.points, 6 * 4 * 2);

    visitor.onShell = [](const OzmBrepShellPtr& shell) { shell->DeleteElement(); };
    EXPECT_EQ(FailureOf([&] { visitor.VisitUpToDown(AddCube(rep)); }), "m_pCurrentRUH != NULL");
    const auto elsewhere = model.Create<OzmBrepVolume>();
    // Moving the shell to another volume breaks the walk in the same way as deleting it: the
    // position in the ring is lost, and going on is refused.
    visitor.onShell = [&](const OzmBrepShellPtr& shell) { elsewhere->AddShell(shell); };
    EXPECT_EQ(FailureOf([&] { visitor.VisitUpToDown(AddCube(rep)); }), "m_pCurrentRUH != NULL");
}

}  // namespace
}  // namespace ozn::test
