// The allocation-failure rows of a session's end, which frees the rings of counted links that its model leaves.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

/// Releasing a session whose model holds trees, placements, references and an attribute that describes an element,
/// while the caller keeps one of its components and a top object of its documents past the release. With `ring`, the
/// attribute and the element hold each other.
template <bool ring>
class ReleaseWork : public Work {
public:
    ReleaseWork() {
        auto model = std::make_unique<TestModel>(/*undoCount=*/20);
        AllowGraph(*model);
        const OzmOccTreePtr wheel = AddTree(*model), frame = AddTree(*model, {wheel, wheel});
        (*model)->AttachOccTree(frame);
        OccurrenceAt(frame, {0})->GetChildOccInstList();
        const OzmCompRepPtr rep = AddRep(*model);
        AddCube(rep);
        const OzmAttributePtr note = rep->CreateAttribute();
        const OzmBrepFacePtr face = rep->GetBackNet()->GetBrepFaceList().front();
        note->AddGruhPair(face, note->PrepareGruhMeaningCode("Held"), true, ring);
        const OzmComponentPtr referrer = (*model)->CreateComponent(kPartType);
        referrer->CreateImportedElement(face->PrepareElementAlias());
        m_roots.push_back(AddAssembly(*model));
        m_kept = referrer;
        m_model = std::move(model);
    }
    void Act() override {
        m_model->Close();
        m_model.reset();
        m_kept = nullptr;
        m_roots.clear();
    }
    std::string Verify(bool) override { return ""; }

private:
    std::unique_ptr<TestModel> m_model;
    OzmObjectPtr m_kept;
    std::vector<OzmObjectPtr> m_roots;
};

/// Allows a relation between any two elements.
class AnyLinkPlugin : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr&, const OzmElementPtr&) override { return true; }
};

/// Releasing a session whose rings run through elements that several owners hold: a derived instance that holds its
/// tree's component, and a root occurrence and its component that hold each other. The caller keeps the root of a
/// third tree whose root holds its component, which must keep that relation.
class ReleaseRingsOfPlacementsWork : public Work {
public:
    ReleaseRingsOfPlacementsWork() {
        auto model = std::make_unique<TestModel>(/*undoCount=*/20);
        model->Family()->SetDefaultObjectPlugin(new AnyLinkPlugin);
        const OzmOccTreePtr top = AddTree(*model, {AddTree(*model, {AddTree(*model)})}), other = AddTree(*model),
                            kept = AddTree(*model);
        const OzmOccInstPtr derived = InstanceAt(top, {0, 0});
        const int code = derived->PrepareGruhMeaningCode("Held");
        derived->AddGruhPair(top->GetOwnerComponent(), code, false, true);
        other->GetRootOccurrence()->AddGruhPair(other->GetOwnerComponent(), code, true, true);
        m_kept = kept->GetRootOccurrence();
        m_kept->AddGruhPair(kept->GetOwnerComponent(), code, false, true);
        m_model = std::move(model);
    }
    ~ReleaseRingsOfPlacementsWork() override {
        if (m_kept) m_kept->RemoveAllGruhPair();
    }
    void Act() override {
        m_model->Close();
        m_model.reset();
    }
    std::string Verify(bool) override {
        return m_kept->GetGruhWholeListSize(true, true) == 1 ? "" : "a relation of what the caller keeps was cut";
    }

private:
    std::unique_ptr<TestModel> m_model;
    OzmOccurrencePtr m_kept;
};

/// Releasing a session whose rings run through the links that hold geometry, polygon faces, mesh sections, alien
/// selections, an occurrence that a reference names and the assembly graph: each holder's element has a relation that
/// holds an element above it. The caller keeps the surface group of one more ring, which must keep its relation.
class ReleaseRingsThroughLinksWork : public Work {
public:
    ReleaseRingsThroughLinksWork() {
        auto model = std::make_unique<TestModel>(/*undoCount=*/20);
        AllowGraph(*model);
        const TestModel& m = *model;
        const auto hold = [](const OzmElementPtr& held, const OzmElementPtr& end) {
            held->AddGruhPair(end, held->PrepareGruhMeaningCode("Held"), false, true);
        };
        const auto firstFace = [&m] {
            const OzmBrepShellPtr shell = AddCube(AddRep(m))->GetShellList().Snapshot().at(0);
            return shell->GetTFaceList().Snapshot().at(0)->GetFace();
        };
        const OzmBrepFacePtr face = firstFace();
        hold(face->GetTSurface()->GetSurface(), face);
        const OzmBrepTEdgePtr tedge = face->GetLoopList().Snapshot().at(0)->GetTEdgeList().Snapshot().at(0);
        hold(tedge->GetUVGeom(), face);
        hold(tedge->GetEdge()->GetCurve(), tedge->GetEdge());
        hold(tedge->GetEdge()->GetStartVertex()->GetPoint(), tedge->GetEdge()->GetStartVertex());

        const OzmCompRepPtr rep = AddRep(m);
        const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep);
        FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
        hold(square->CreateFace(1), square);
        const OzmPolygonVolumePtr mesh = OzaCreatePolygonVolume(rep);
        OzmTgMultiTriangleCreator creator(false, 4, 6);
        for (int i = 0; i < 6; ++i) creator.AddPoint(float(i), float(i % 2), 0, nullptr);
        for (int i = 0; i + 2 < 6; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
        creator.Create(mesh->InitializePolygonSetByTriangleSet(), nullptr, nullptr);
        for (const OzmObjectPtr& object : ObjectsOf(m)) {
            if (const auto section = object.DynamicCast<OzmTriangleSetSection>())
                hold(section, rep->GetOwnerComponent());
        }
        const OzmAlienSelectionManagerPtr manager = m.Create<OzmAlienSelectionManager>();
        rep->AddExtraElement(manager);
        hold(manager->CreateAlienSelection(nullptr), manager);

        const OzmOccTreePtr tree = AddTree(m);
        const OzmCompRepPtr used = tree->GetOwnerComponent()->GetFirstCompRep();
        const OzmOccurrencePtr root = tree->GetRootOccurrence();
        hold(root, tree->CreateElementReference(root, used->CreateElementAlias(used->CreateAttribute())));

        model->Family()->SetDefaultObjectPlugin(new AnyLinkPlugin);
        const OzmAssemblyPtr assembly = AddAssembly(m), placed = AddAssembly(m);
        const OzmBodyPtr body = AddBody(m);
        hold(PlaceBody(m, assembly, body), assembly);
        hold(body, assembly);
        const OzmAsmInstPtr placement = m.Create<OzmAsmInst>();
        assembly->AddChildAsmInst(placement);
        placed->AddParentAsmInst(placement);
        hold(placed, assembly);

        const OzmBrepFacePtr keptFace = firstFace();
        m_kept = keptFace->GetTSurface();
        m_held = m_kept->GetSurface().Get();
        hold(m_kept->GetSurface(), keptFace);
        m_model = std::move(model);
    }
    ~ReleaseRingsThroughLinksWork() override {
        if (m_held) m_held->RemoveAllGruhPair();
    }
    void Act() override {
        m_model->Close();
        m_model.reset();
    }
    std::string Verify(bool) override {
        return m_held->GetGruhWholeListSize(true, true) == 1 ? "" : "a relation of what the caller keeps was cut";
    }

private:
    std::unique_ptr<TestModel> m_model;
    OzmBrepTSurfacePtr m_kept;
    OzmElement* m_held = nullptr;
};

OZN_DEFINE_TEST_CLASS(MemberKeeper);

/// Releasing a session in which keepers hold attributes by their members, and each attribute holds its keeper by a
/// relation. The caller keeps the attributes, which must keep their relations whatever runs out while the session's
/// end reads the keepers' hooks.
class ReleaseRingsThroughMembersWork : public Work {
public:
    ReleaseRingsThroughMembersWork() {
        auto model = std::make_unique<TestModel>(/*undoCount=*/20);
        for (int i = 0; i < 3; ++i) {
            const OzmSmartPtr<MemberKeeper> keeper = model->Create<MemberKeeper>();
            const OzmAttributePtr end = model->Create<OzmAttribute>();
            (*model)->GetAttributeOwner()->AddAttribute(keeper);
            (*model)->GetAttributeOwner()->AddAttribute(end);
            keeper->Keep(end);
            end->AddGruhPair(keeper, end->PrepareGruhMeaningCode("Held"), false, true);
            m_ends.push_back(end);
        }
        m_model = std::move(model);
    }
    ~ReleaseRingsThroughMembersWork() override {
        for (const OzmAttributePtr& end : m_ends) end->RemoveAllGruhPair();
    }
    void Act() override {
        m_model->Close();
        m_model.reset();
    }
    std::string Verify(bool) override {
        for (const OzmAttributePtr& end : m_ends) {
            if (end->GetGruhWholeListSize(true, true) != 1) return "a relation of what the caller keeps was cut";
        }
        return "";
    }

private:
    std::unique_ptr<TestModel> m_model;
    std::vector<OzmAttributePtr> m_ends;
};

/// Releasing a session in which keepers hold attributes by their members and each attribute holds its keeper by a
/// relation, with nothing held from outside: every ring goes, whatever runs out while the session's end reads the
/// keepers' hooks.
class ReleaseUnheldRingsThroughMembersWork : public Work {
public:
    ReleaseUnheldRingsThroughMembersWork() {
        auto model = std::make_unique<TestModel>(/*undoCount=*/20);
        for (int i = 0; i < 3; ++i) {
            const OzmSmartPtr<MemberKeeper> keeper = model->Create<MemberKeeper>();
            const OzmAttributePtr end = model->Create<OzmAttribute>();
            (*model)->GetAttributeOwner()->AddAttribute(keeper);
            (*model)->GetAttributeOwner()->AddAttribute(end);
            keeper->Keep(end);
            end->AddGruhPair(keeper, end->PrepareGruhMeaningCode("Held"), false, true);
        }
        m_model = std::move(model);
    }
    void Act() override {
        m_model->Close();
        m_model.reset();
    }
    std::string Verify(bool) override { return ""; }

private:
    std::unique_ptr<TestModel> m_model;
};

/// One allocation that fails while a session ends leaves no ring behind, also where a caller's members close the
/// rings: what the end could not read for want of memory it reads again once the other rings are gone.
TEST(OutOfMemory, ASessionsEndFreesRingsThroughACallersMembersWhenAnAllocationFails) {
    std::uint64_t total = 0;
    {
        ReleaseUnheldRingsThroughMembersWork work;
        Counter::Count();
        work.Act();
        total = Counter::Asked();
        Counter::Disarm();
    }
    if (total == 0) GTEST_SKIP() << "the library's allocations do not pass through this program's operator new";
    for (std::uint64_t n = 1; n <= total; ++n) {
        const std::int64_t before = Counter::Live();
        {
            ReleaseUnheldRingsThroughMembersWork work;
            Counter::FailAt(n, /*andAfter=*/false);
            work.Act();
            Counter::Disarm();
        }
        EXPECT_EQ(Counter::Live(), before) << "blocks left after allocation " << n << " failed";
    }
}

AreaRows SessionEndRows() {
    AreaRows rows;
    rows.scripted = {Make<ReleaseWork<false>>("ReleasingASession"),
                     Make<ReleaseWork<true>>("ReleasingASessionWithARing"),
                     Make<ReleaseRingsOfPlacementsWork>("ReleasingASessionWithRingsOfPlacements"),
                     Make<ReleaseRingsThroughLinksWork>("ReleasingASessionWithRingsThroughOtherLinks"),
                     Make<ReleaseRingsThroughMembersWork>("ReleasingASessionWithRingsThroughACallersMembers")};
    if (OpenRowsAsked()) {
        // With no memory left at all, the session's end cannot read the keepers' members, and their rings stay.
        rows.scripted.push_back(
            Make<ReleaseUnheldRingsThroughMembersWork>("ReleasingASessionWithUnheldRingsThroughACallersMembers"));
    }
    return rows;
}

}  // namespace ozn::test::alloc
