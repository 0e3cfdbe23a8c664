// The listener-failure sweep: a caller's listener or plug-in that throws at the n-th notice of a scripted row, before
// or after the undo manager hears it.
#include "alloc/AllocationHarness.h"
#include "ozn/model/representation/OzmCompRepCloningPolicy.h"

namespace ozn::test::alloc {

// ---- A caller's listener that fails ----

/// The scripted rows whose calls send notices while a change is under way: registering objects in another session,
/// attaching to and detaching from a back net, deleting, and pre-change notices with undo off.
std::vector<Scenario> ListenerScenarios() {
    std::vector<Scenario> all;
    const auto add = [&](std::vector<Scenario> rows) { all.insert(all.end(), rows.begin(), rows.end()); };
    add(MakeScript("AssemblyGraphRemoving", &AssemblyGraphScript<true>, kEdits));
    add(MakeScript("PropertyValues", &PropertyScript));
    add(MakeScript("CopyAcrossSessions", &CopyScript<1>));
    add(MakeScript("MoveBrepAcrossSessions", &MoveBrepScript<1>, kEdits));
    add(MakeScript("MoveBrepWithinASession", &MoveBrepScript<0>));
    add(MakeScript("MoveBrepAcrossSessionsWithoutUndo", &MoveBrepWithoutUndoScript<1>, kEdits));
    add(MakeScript("RepresentationsClearedAndDeleted", &Part<&RepresentationScript, 9, 11>));
    add(MakeScript("RepresentationsMovedWithBrep", &MoveContentsWithBrepScript));
    add(MakeScript("SolidsOfTwoSizesMoved", &MoveSolidsOfTwoSizesScript, kEdits));
    add(MakeScript("OccurrenceTreesPlaced", &Part<&OccurrenceScript, 0, 4>));
    add(MakeScript("TriangleSetGrowingSections", &GrowingTriangleSetScript, kEdits));
    add(MakeScript("ReleasingAnAssembly", &ReleasedGraphScript, kEdits));
    add(MakeScript("AttachingASolid", &AttachSolidScript));
    add(MakeScript("AttachingInARepresentation", &AttachInScopeScript, kEdits));
    add(MakeScript("RelatedElementsDeleted", &RelatedElementsDeletionScript, kEdits));
    add(MakeScript("RelatedScopesDeleted", &RelatedScopesDeletionScript, kEdits));
    add(MakeScript("RelatedScopesDeletedWithoutUndo", &WithoutUndo<&RelatedScopesDeletionScript>, kEdits));
    return all;
}

/// The scripts with undo off, where nothing marks an object as told: each of its later changes tells of it again,
/// so an edit must tell of what it changes before its first change, and go on past what a listener throws after it.
std::vector<Scenario> UndoOffListenerScenarios() {
    std::vector<Scenario> all;
    const auto add = [&](const char* name, const Script& (*script)()) {
        all.push_back(MakeScript(name, script, kEdits)[0]);
    };
    add("AssemblyGraphWithoutUndo", &WithoutUndo<&AssemblyGraphScript<false>>);
    add("AssemblyGraphRemovingWithoutUndo", &WithoutUndo<&AssemblyGraphScript<true>>);
    add("CopyWithinASessionWithoutUndo", &WithoutUndo<&CopyScript<0>>);
    add("CopyAcrossSessionsWithoutUndo", &WithoutUndo<&CopyScript<1>>);
    add("RepresentationsWithoutUndo", &WithoutUndo<&RepresentationScript>);
    add("RepresentationsSwappedAndDetachedWithoutUndo", &WithoutUndo<&SwapAndDetachScript>);
    add("RepresentationsSwappedUnloadedWithoutUndo", &WithoutUndo<&SwapUnloadedScript>);
    add("OccurrenceTreesWithoutUndo", &WithoutUndo<&OccurrenceScript>);
    add("UnloadAndLoadWithoutUndo", &WithoutUndo<&UnloadScript>);
    add("UnloadAndLoadWithLongPathsWithoutUndo", &LongPathUnloadWithoutUndoScript);
    add("RepresentationsMovedWithBrepWithoutUndo", &WithoutUndo<&MoveContentsWithBrepScript>);
    add("SolidsOfTwoSizesMovedWithoutUndo", &WithoutUndo<&MoveSolidsOfTwoSizesScript>);
    add("RepresentationsClonedTakingReferencesWithoutUndo", &WithoutUndo<&CloneTakingReferencesScript>);
    add("RepresentationsClonedIntoABareComponentWithoutUndo", &WithoutUndo<&CloneIntoBareComponentScript>);
    add("RepresentationsClonedWithTreeAndMovedUnloadedWithoutUndo", &UnloadedCloneWithTreeWithoutUndoScript);
    add("RepresentationsMergedWithValuesWithoutUndo", &WithoutUndo<&MergeWithValuesScript>);
    add("RepresentationsMergedUnloadedWithoutUndo", &WithoutUndo<&UnloadedMergeScript>);
    add("RepresentationsMovedUnloadedWithoutUndo", &UnloadedMoveWithoutUndoScript);
    add("BrepMovedUnloadedWithoutUndo", &WithoutUndo<&UnloadedBrepMoveScript>);
    add("AttachingASolidWithoutUndo", &AttachSolidWithoutUndoScript);
    add("OccurrenceTreesMergedWithAllTheyHoldWithoutUndo", &WithoutUndo<&MergeTreesScript>);
    add("AttachingAShellInARepresentationWithoutUndo", &WithoutUndo<&AttachShellInScopeScript>);
    add("AttachingInARepresentationWithoutUndo", &WithoutUndo<&AttachInScopeScript>);
    add("TriangleSetGrowingSectionsWithoutUndo", &WithoutUndo<&GrowingTriangleSetScript>);
    return all;
}

struct ListenerRow {
    enum Who { kBelowUndo, kAboveUndo, kPlugin };
    Scenario scenario;
    FailingListener::Throws throws;
    Who who;  ///< A listener that hears before the undo manager, one that hears after it, or a plug-in.
};

std::vector<ListenerRow> ListenerRows() {
    using Throws = FailingListener::Throws;
    std::vector<ListenerRow> rows;
    for (const Scenario& scenario : ListenerScenarios()) {
        const std::string_view name = scenario.name;
        for (const ListenerRow::Who who : {ListenerRow::kBelowUndo, ListenerRow::kAboveUndo}) {
            rows.push_back({scenario, Throws::OutOfMemory, who});
        }
        // A copy of values leaves out a value that fails for another reason than memory, and goes on.
        if (!name.starts_with("CopyAcrossSessions"))
            rows.push_back({scenario, Throws::CallersOwn, ListenerRow::kAboveUndo});
        if (name.starts_with("AssemblyGraph") || name.starts_with("ReleasingAnAssembly")) {
            for (const Throws throws : {Throws::OutOfMemory, Throws::CallersOwn}) {
                rows.push_back({scenario, throws, ListenerRow::kPlugin});
            }
        }
    }
    for (const Scenario& scenario : UndoOffListenerScenarios()) {
        // Undo hears nothing, so where the listener stands beside it does not matter. A copy of values, cloning
        // included, leaves out a value that the listener refuses for its own reasons, and goes on.
        const std::string_view name = scenario.name;
        rows.push_back({scenario, Throws::OutOfMemory, ListenerRow::kAboveUndo});
        if (!name.starts_with("Copy") && !name.starts_with("RepresentationsClonedIntoABareComponent") &&
            !name.starts_with("RepresentationsClonedWithTree") && !name.starts_with("RepresentationsSwappedUnloaded")) {
            rows.push_back({scenario, Throws::CallersOwn, ListenerRow::kAboveUndo});
        }
    }
    return rows;
}

class ListenerFailure : public testing::TestWithParam<ListenerRow> {
protected:
    AssertHook m_hook;
};

FailingListener st_belowUndo;

/// A spread of n, also under the sanitizers, whose every-n sweep of allocations takes long enough; every n when the
/// environment asks for it.
std::vector<std::uint64_t> ChooseNotices(std::uint64_t total) {
    const char* every = std::getenv("OZN_ALLOCATION_TEST_EVERY_N");
    const std::uint64_t stride = every && *every == '1' ? 1 : std::max<std::uint64_t>(1, total / 40);
    std::vector<std::uint64_t> chosen;
    for (std::uint64_t n = 1; n <= total; n += n < 4 ? 1 : stride) chosen.push_back(n);
    if (chosen.back() != total) chosen.push_back(total);
    return chosen;
}

TEST_P(ListenerFailure, LeavesEverythingWhole) {
    const ListenerRow& row = GetParam();
    // On the stack; the other is static. On most platforms the heap lies between them.
    FailingListener aboveUndo;
    std::vector<FailingListener*> joining{&st_belowUndo, &aboveUndo};
    const OzuRefCountPtr<FailingPlugin> plugin = new FailingPlugin;
    FailingListener::s_pJoining = &joining;
    FailingPlugin::s_pJoining = plugin.Get();
    const auto leave = OzuScopeExit([] {
        FailingListener::s_pJoining = nullptr;
        FailingPlugin::s_pJoining = nullptr;
    });
    // Listeners hear in the order of their addresses. Whichever of the two lies below the heap, where the platform
    // puts its statics and its stack, hears before the undo manager.
    const void* pBelow = &st_belowUndo;
    const void* pAbove = &aboveUndo;
    {
        const TestModel probe(/*undoCount=*/1);
        if (pAbove < pBelow) std::swap(pBelow, pAbove);
        const void* pUndo = &probe.Undo();
        if (row.who != ListenerRow::kPlugin && !(pBelow < pUndo && pUndo < pAbove))
            GTEST_SKIP() << "no listener here lies on each side of the undo manager";
    }
    const void* pFailing = row.who == ListenerRow::kPlugin      ? static_cast<const void*>(plugin.Get())
                           : row.who == ListenerRow::kBelowUndo ? pBelow
                                                                : pAbove;

    std::uint64_t total = 0;
    {
        std::unique_ptr<Work> work = row.scenario.make();
        const TestModel probe(/*undoCount=*/1);
        if (row.who != ListenerRow::kPlugin) {
            ASSERT_EQ(pFailing < static_cast<const void*>(&probe.Undo()), row.who == ListenerRow::kBelowUndo);
        }
        FailingListener::Count(pFailing);
        work->Act();
        total = FailingListener::Heard();
        FailingListener::Disarm();
        ASSERT_EQ(work->Verify(false), "");
    }
    ASSERT_GT(total, 0u) << row.scenario.name << " sends no notice";

    int counts[static_cast<int>(End::Count)] = {};
    int tried = 0, shown = 0;
    for (const std::uint64_t n : ChooseNotices(total)) {
        for (const bool andAfter : {false, true}) {
            // Something made on first use stays for good, so only blocks that a second try loses again are a leak.
            Result result;
            std::int64_t lost = 0;
            for (int attempt = 0; attempt < 2; ++attempt) {
                const std::int64_t before = Counter::Live();
                result = RunArmed(
                    row.scenario, [&] { FailingListener::FailAt(n, andAfter, row.throws, pFailing); },
                    [] { FailingListener::Disarm(); });
                if (result.end != End::Clean) break;
                lost = Counter::Live() - before;
                if (lost <= 0) break;
            }
            if (result.end == End::Clean && lost > 0) result = {End::Leak, std::to_string(lost) + " blocks"};
            ++tried;
            ++counts[static_cast<int>(result.end)];
            if (result.end != End::Clean && shown++ < 10) {
                ADD_FAILURE() << kEndNames[static_cast<int>(result.end)] << " at notice " << n
                              << (andAfter ? " and all after it" : "") << ": " << result.why;
            }
        }
    }
    std::string figures =
        std::string(row.scenario.name) + ": " + std::to_string(total) + " notices, tried " + std::to_string(tried);
    for (int end = 0; end < static_cast<int>(End::Count); ++end) {
        figures += std::string(", ") + kEndNames[end] + " " + std::to_string(counts[end]);
    }
    std::printf("%s\n", figures.c_str());
    EXPECT_EQ(counts[static_cast<int>(End::Clean)], tried);
}

std::string ListenerRowName(const testing::TestParamInfo<ListenerRow>& info) {
    const ListenerRow& row = info.param;
    static const char* const kWho[] = {"BeforeUndo", "AfterUndo", "Plugin"};
    return std::string(row.scenario.name) + kWho[row.who] +
           (row.throws == FailingListener::Throws::CallersOwn ? "CallersOwnException" : "");
}

// ---- A listener that refuses the deletions that the library makes on its own ----

/// Which end the listeners of a desk refuse, counted over all of them.
struct RefusedEnd {
    std::uint64_t n = 0, heard = 0;
};

/// Refuses the n-th notice of an object's end that the listeners sharing `end` hear, and keeps nothing: it cannot know
/// of the objects that a call deletes on its own.
class RefusingEndsListener final : public OzmModelEventListener {
public:
    explicit RefusingEndsListener(RefusedEnd& end) : m_end(end) {}

private:
    void OnDelete(OzmObject*) override {
        if (++m_end.heard == m_end.n) throw std::bad_alloc();
    }
    RefusedEnd& m_end;
};

/// Two sessions with undo on or off. Here: `rep` and `second`, each a prism unloaded to a file; `plain`, a prism left
/// loaded; `squares`, a polygon set and an attribute unloaded to a file and shown by `tree`, since solids are not
/// cloned; and `home`, a bare component. Away: `far`, a prism unloaded to a file.
struct EndsDesk {
    explicit EndsDesk(bool undo) : here(/*undoCount=*/20), away(/*undoCount=*/20) {
        for (const TestModel* model : {&here, &away}) {
            if (!undo) model->Undo().Enable(false);
        }
        const auto prism = [](const TestModel& model, bool unload) {
            const OzmCompRepPtr rep = AddRep(model);
            PrismBuilder::Build(model.Family(), 3, rep);
            ScopeFileFactory factory;
            if (unload) rep->UnloadToTemporaryFile(&factory);
            return rep;
        };
        rep = prism(here, true);
        second = prism(here, true);
        squares = AddRep(here);
        FillSquare(
            *OzaCreatePolygonVolume(squares)->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
        squares->CreateAttribute()->SetIntegerProperty("Number", 7);
        tree = squares->GetOwnerComponent()->CreateOccTree(squares);
        {
            ScopeFileFactory factory;
            squares->UnloadToTemporaryFile(&factory);
        }
        plain = prism(here, false);
        home = here->CreateComponent(kPartType);
        far = prism(away, true);
        here.Undo().Check();
        away.Undo().Check();
    }

    std::string State() const { return Dump(here) + "\n---- away ----\n" + Dump(away); }

    const TestModel here, away;
    OzmCompRepPtr rep, second, plain, squares, far;
    OzmOccTreePtr tree;
    OzmComponentPtr home;
};

struct EndsRow {
    const char* name;
    void (*call)(EndsDesk&);
};

// Each call deletes scopes or geometry that the caller never asked to delete: loading unloaded contents replaces the
// empty scope that a read made, unloading contents deletes the scope that held them, also where a call unloads again
// what it loaded for its work, and a transform replaces geometry. A listener that refuses any of those ends refuses the
// call at most, leaving the desk as it was, or the call goes to its end as it would have; and the sessions with all
// their objects still go when the caller lets go. A swap of contents deletes nothing, and has no row.
const EndsRow kEndsRows[] = {
    {"TransformOfAnUnloadedSolid", [](EndsDesk& desk) { desk.rep->TransformCompRep(1e-9, kMoved); }},
    {"LoadOfAnUnloadedSolid", [](EndsDesk& desk) { desk.rep->LoadTemporaryFile(); }},
    {"UnloadOfALoadedSolid",
     [](EndsDesk& desk) {
         ScopeFileFactory factory;
         desk.plain->UnloadToTemporaryFile(&factory);
     }},
    {"CloneOfUnloadedContents",
     [](EndsDesk& desk) {
         const OzmCompRepCloningPolicy policy;
         desk.squares->CreateClone(desk.home, &policy, nullptr);
     }},
    {"CloneWithTreeOfUnloadedContents",
     [](EndsDesk& desk) { desk.squares->CreateCloneIntoComponent(desk.tree, desk.home, nullptr); }},
    {"MoveOfAllContentsBetweenUnloadedSolids",
     [](EndsDesk& desk) { desk.second->MoveElementsInCompRepFrom(desk.rep); }},
    {"MergeOfUnloadedSolids",
     [](EndsDesk& desk) {
         OzmCompRepPtr merged = desk.rep;
         desk.second->MergeCompRepWith(&merged);
     }},
    {"BrepMoveBetweenUnloadedSolids", [](EndsDesk& desk) { desk.rep->MoveCompRepBrepElement(desk.second, nullptr); }},
    {"BrepMoveOfAnUnloadedSolidIntoAnotherSession",
     [](EndsDesk& desk) { desk.rep->MoveCompRepBrepElement(desk.far, nullptr); }},
};

class ListenerFailureOfEnds : public testing::TestWithParam<std::tuple<EndsRow, bool>> {};

TEST_P(ListenerFailureOfEnds, RefusedEndsThatACallMakesOnItsOwnLeaveNothingBehind) {
    const EndsRow& row = std::get<0>(GetParam());
    const bool undo = std::get<1>(GetParam());
    RefusedEnd end;
    RefusingEndsListener hereListener(end), awayListener(end);
    std::string expected;
    // Runs the row with the n-th end refused, none for 0, and says how many ends its listeners heard.
    const auto run = [&](std::uint64_t n) {
        EndsDesk desk(undo);
        const std::string before = desk.State();
        desk.here->GetModelEventDispatcher()->AddListener(&hereListener);
        desk.away->GetModelEventDispatcher()->AddListener(&awayListener);
        end = {n, 0};
        bool failed = false;
        const ErrorLog log;
        try {
            row.call(desk);
        } catch (const OzuException&) {
            failed = true;
        }
        end.n = 0;
        desk.here->GetModelEventDispatcher()->ReleaseListener(&hereListener);
        desk.away->GetModelEventDispatcher()->ReleaseListener(&awayListener);
        if (n == 0) {
            EXPECT_FALSE(failed) << testing::PrintToString(log.Texts());
            expected = desk.State();
        } else {
            const std::string state = desk.State();
            const std::string& wanted = failed ? before : expected;
            EXPECT_EQ(state, wanted) << "refused at end " << n << (failed ? ", failed: " : ", went on: ")
                                     << FirstDifference(wanted, state);
        }
        EXPECT_EQ(CheckSound(desk.here), "") << "refused at end " << n;
        EXPECT_EQ(CheckSound(desk.away), "") << "refused at end " << n;
        return end.heard;
    };
    const std::uint64_t total = run(0);
    ASSERT_GT(total, 0u);
    for (std::uint64_t n = 1; n <= total; ++n) {
        // What is made on first use stays for good, so only what a second try loses again is a leak.
        std::int64_t lost = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::int64_t live = Counter::Live();
            run(n);
            lost = Counter::Live() - live;
            if (lost <= 0) break;
        }
        EXPECT_LE(lost, 0) << "refused at end " << n << " of " << total;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ListenerFailureOfEnds, testing::Combine(testing::ValuesIn(kEndsRows), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<EndsRow, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "" : "WithoutUndo");
                         });

// ---- End of the listener that refuses the deletions that the library makes on its own ----

INSTANTIATE_TEST_SUITE_P(Scripted, ListenerFailure, testing::ValuesIn(ListenerRows()), ListenerRowName);

}  // namespace ozn::test::alloc
