// The listener-failure sweep: a caller's listener or plug-in that throws at the n-th notice of a scripted row, before
// or after the undo manager hears it.
#include "alloc/AllocationHarness.h"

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

/// Refuses the n-th notice of an object's end that it hears while armed, and keeps nothing: it cannot know of the
/// objects that a call deletes on its own.
class RefusingEndsListener final : public OzmModelEventListener {
public:
    std::uint64_t n = 0, heard = 0;

private:
    void Hear() {
        if (++heard == n) throw std::bad_alloc();
    }
    void OnDelete(OzmObject*) override { Hear(); }
};

// Transforming an unloaded solid loads it and unloads it again, which deletes scopes and geometry that the caller never
// asked to delete: the empty scope that the load replaces, what the move replaces, and the loaded scope at the end. A
// listener that refuses any of those ends refuses the call at most, and the session with all its objects still goes
// when the caller lets go.
TEST(ListenerFailureOfEnds, RefusedEndsInATransformOfAnUnloadedSolidLeaveNothingBehind) {
    for (const bool undo : {true, false}) {
        const auto transform = [&](std::uint64_t n, RefusingEndsListener& listener) {
            const TestModel model(/*undoCount=*/20);
            if (!undo) model.Undo().Enable(false);
            const OzmCompRepPtr rep = AddRep(model);
            PrismBuilder::Build(model.Family(), 3, rep);
            {
                ScopeFileFactory factory;
                rep->UnloadToTemporaryFile(&factory);
            }
            model.Undo().Check();
            const std::string before = Dump(model);
            model->GetModelEventDispatcher()->AddListener(&listener);
            listener.n = n;
            listener.heard = 0;
            bool failed = false;
            try {
                rep->TransformCompRep(1e-9, kMoved);
            } catch (const OzuException&) {
                failed = true;
            }
            listener.n = 0;
            model->GetModelEventDispatcher()->ReleaseListener(&listener);
            if (failed) EXPECT_EQ(Dump(model), before) << "refused at end " << n;
            EXPECT_EQ(CheckSound(model), "");
            return listener.heard;
        };
        RefusingEndsListener listener;
        const std::uint64_t total = transform(0, listener);
        ASSERT_GT(total, 0u);
        for (std::uint64_t n = 1; n <= total; ++n) {
            // What is made on first use stays for good, so only what a second try loses again is a leak.
            std::int64_t lost = 0;
            for (int attempt = 0; attempt < 2; ++attempt) {
                const std::int64_t live = Counter::Live();
                transform(n, listener);
                lost = Counter::Live() - live;
                if (lost <= 0) break;
            }
            EXPECT_LE(lost, 0) << (undo ? "undo on" : "undo off") << ": refused at end " << n << " of " << total;
        }
    }
}

// ---- End of the listener that refuses the deletions that the library makes on its own ----

INSTANTIATE_TEST_SUITE_P(Scripted, ListenerFailure, testing::ValuesIn(ListenerRows()), ListenerRowName);

}  // namespace ozn::test::alloc
