// How the allocation-failure sweeps run: a try of a row's work, the sweep over n, and the two-session desk's checks.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

// ---- The small model ----

SmallParts BuildSmallModel(const TestModel& model, const std::function<void()>& stepped) {
    SmallParts parts;
    // Each call closes the work since the last one through Undo().Check() and then tells the
    // caller, so a caller can look at the model at every point where a step ends.
    const auto step = [&] {
        model.Undo().Check();
        stepped();
    };
    const OzmCompRepPtr rep = AddRep(model);
    rep->SetTextProperty("Name", "part");
    step();
    parts.square = OzaCreatePolygonVolume(rep);
    FillSquare(*parts.square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    step();
    parts.mesh = OzaCreatePolygonVolume(rep);
    parts.mesh->InitializePolygonSetByTriangleSet();
    OzmTriangleSet* triangles = parts.mesh->GetTriangleSet();
    std::int64_t corners[4];
    // The indices give a unit square: i = 0, 1, 2, 3 become (0,0), (1,0), (0,1), (1,1).
    for (int i = 0; i < 4; ++i) {
        const float point[3] = {float(i % 2), float(i / 2), 0};
        Engine([&] { return triangles->AddVertex(point, &corners[i]); });
    }
    // Both triangles share the diagonal from corner 0 to corner 3 and run counter-clockwise, so
    // they cover the square with one facing.
    const std::int64_t first[3] = {corners[0], corners[1], corners[3]},
                       second[3] = {corners[0], corners[3], corners[2]};
    Engine([&] { return triangles->AddTriangle(first, nullptr) && triangles->AddTriangle(second, nullptr); });
    step();
    parts.cloud = OzaCreateMultiPoint(rep);
    // The reader is the test's own input, so making it stays within Uncounted, while
    // CreatePointCloud below stays outside.
    ListReader reader =
        Uncounted([] { return ListReader(RandomPoints(24), /*withNormals=*/true, /*withColors=*/true); });
    OzmPointCloud* cloud = parts.cloud->InitializeMultiPointByPointCloud();
    Engine([&] { return cloud->CreatePointCloud(&reader); });
    step();
    const OzmOccTreePtr partTree = rep->GetOwnerComponent()->CreateOccTree(rep);
    // The same part tree goes in twice, which gives two instances of one part: {0} is moved below
    // and {1} is what EditSmallModel deletes.
    parts.top = AddTree(model, {partTree, partTree});
    model->AttachOccTree(parts.top);
    step();
    // An identity but for the 4 at index 12, which shifts the first instance along x and leaves
    // the second where it was.
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    Uncounted([&] { return InstanceAt(parts.top, {0}); })->SetTransformationProperty("$Xform", moved);
    step();
    return parts;
}

void EditSmallModel(const TestModel& model, const SmallParts& parts, const std::function<void()>& stepped) {
    // Same contract as in BuildSmallModel: one closed step for each edit, then the callback. The
    // parts must come from a finished BuildSmallModel on this model, since the edits rely on its
    // square, mesh, 24 points and two instances.
    const auto step = [&] {
        model.Undo().Check();
        stepped();
    };
    parts.square->GetDefaultPolygonSet()->AddVertex({2, 2, 0});
    step();
    const float point[3] = {2, 2, 0};
    std::int64_t vertex = -1;
    OzmTriangleSet* triangles = parts.mesh->GetTriangleSet();
    Engine([&] { return triangles->AddVertex(point, &vertex); });
    step();
    // The index that AddVertex filled in goes into a triangle of the next step, so this edit
    // depends on the one before it.
    const std::int64_t corners[3] = {0, 1, vertex};
    triangles = parts.mesh->GetTriangleSet();
    Engine([&] { return triangles->AddTriangle(corners, nullptr); });
    step();
    OzmPointCloud* cloud = parts.cloud->ModifyPointCloud();
    const float to[3] = {0.5f, 0.5f, 0.5f};
    // The update runs when the move has succeeded, and a false from either one is what Engine gets
    // to see.
    Engine([&] { return cloud->MovePoint(3, to) && cloud->UpdatePointCloud(); });
    step();
    Uncounted([&] { return InstanceAt(parts.top, {1}); })->DeleteElement();
    step();
}

std::string Stored(const TestModel& model) { return Dump(model, Detail::Stored); }

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    // Walks both texts line by line in step and returns the first pair that differs, or an empty
    // string once both end together. A newline missing at the very end does not count as a
    // difference.
    for (std::string left, right;;) {
        const bool moreLeft = static_cast<bool>(std::getline(a, left)),
                   moreRight = static_cast<bool>(std::getline(b, right));
        if (!moreLeft && !moreRight) return "";
        // Comparing the lines is not enough, since a failed getline can leave a string equal to
        // the other side's line. "a\n" against "a\n\n" gives two empty strings in the second
        // round, and just the flags tell that one text goes on.
        if (left != right || moreLeft != moreRight) return " (\"" + left + "\" against \"" + right + "\")";
    }
}

std::string CheckSound(const TestModel& model) {
    // Saves the model, loads the bytes into a fresh one and compares the two stored dumps. An
    // exception from any of this becomes part of the message, so the caller gets one string that
    // is empty when all is well.
    const auto roundTrip = [&](const char* when) -> std::string {
        try {
            const ByteVector bytes = SaveModel(model);
            const TestModel loaded;
            LoadModel(loaded, bytes);
            if (Stored(loaded) != Stored(model)) {
                return std::string("the save ") + when + " loads into another model" +
                       FirstDifference(Stored(model), Stored(loaded));
            }
        } catch (const std::exception& e) {
            return std::string("the save ") + when + " fails: " + e.what();
        }
        return "";
    };
    if (std::string fault = roundTrip("after the failure"); !fault.empty()) return fault;
    for (const bool undo : {true, false}) {
        try {
            // What the calls return is not looked at, because a history with nothing to undo is no
            // fault here; an exception is.
            undo ? model.Undo().Undo() : model.Undo().Redo();
        } catch (const std::exception& e) {
            return std::string(undo ? "undo" : "redo") + " after the failure throws: " + e.what();
        }
    }
    return roundTrip("after undo and redo");
}

// ---- The harness ----

struct Try {
    // Null until the first RunTwice, which is why the terminate handler prints "?" in that case.
    const Scenario* scenario = nullptr;
    std::uint64_t n = 0;
    bool andAfter = false;
};

// Where a terminate comes from, for its message.
Try st_current;

// Runs one try: make the work, arm, Act, disarm, Verify. An expected failure leaves the result at
// Clean and sets the flag for Verify, so whether the try passes then depends on the state that the
// failure left behind.
Result RunArmed(const Scenario& scenario, const std::function<void()>& arm, const std::function<void()>& disarm) {
    Result result;
    std::unique_ptr<Work> work;
    try {
        // The work is made before arming, so that the count starts with the first allocation of
        // Act and preparation cannot be what fails.
        work = scenario.make();
    } catch (...) {
        return {End::Damaged, "the work could not be prepared"};
    }
    bool failed = false;
    arm();
    try {
        work->Act();
    } catch (const OzuException&) {
        failed = true;
    } catch (const EngineOutOfMemory&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, its base class, or every
        // std::bad_alloc would end as Foreign. For rows marked as engine rows it is an accepted
        // way to fail; for the others it is a foreign exception.
        failed = true;
        if (!scenario.engine) result = {End::Foreign, "std::bad_alloc"};
    } catch (const FailingListener::CallersOwn&) {
        // The engine passes on what it does not know, as it does std::bad_alloc.
        failed = true;
        if (!scenario.engine) result = {End::Foreign, "the listener's own exception"};
    } catch (const std::exception& e) {
        failed = true;
        result = {End::Foreign, e.what()};
    } catch (...) {
        failed = true;
        result = {End::Foreign, "an unknown exception"};
    }
    // Verify dumps, saves and loads, which all allocate, so the counter must be off before it
    // runs. All the handlers above fall through to here, so no exception leaves it armed.
    disarm();
    // A foreign exception is already the verdict, and the state is not checked after it.
    if (result.end != End::Clean) return result;
    try {
        // The kNotWhole prefix is how Verify tells a half-done change from other damage; it picks
        // the outcome and is cut from the message.
        if (std::string fault = work->Verify(failed); fault.starts_with(kNotWhole)) {
            result = {End::NotWhole, fault.substr(kNotWhole.size())};
        } else if (!fault.empty()) {
            result = {End::Damaged, fault};
        }
    } catch (const std::exception& e) {
        result = {End::Damaged, std::string("checking threw: ") + e.what()};
    } catch (...) {
        result = {End::Damaged, "checking threw"};
    }
    return result;
}

// The work is made and destroyed within this call, so a caller that compares live blocks before
// and after sees what outlasts the work.
Result RunOnce(const Scenario& scenario, std::uint64_t n, bool andAfter) {
    return RunArmed(
        scenario, [&] { Counter::FailAt(n, andAfter); }, [] { Counter::Disarm(); });
}

Result RunTwice(const Scenario& scenario, std::uint64_t n, bool andAfter) {
    // Set before anything runs, so that a terminate during either attempt can name its try.
    st_current = {&scenario, n, andAfter};
    // Something made on first use stays for good, so only blocks that a second, equal try loses again are a leak.
    std::int64_t lost = 0;
    // A second attempt happens just when the first one lost blocks. If a first try leaves 3 blocks
    // in a table that stays, it loses 3 and the second loses 0, which is Clean; if the second
    // loses blocks as well, the number reported is the second's.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::int64_t before = Counter::Live();
        Result result = RunOnce(scenario, n, andAfter);
        if (result.end != End::Clean) return result;
        lost = Counter::Live() - before;
        if (lost <= 0) return result;
    }
    return {End::Leak, std::to_string(lost) + " blocks"};
}

// Either the build or the environment can ask for the full sweep. In the environment the value
// counts as yes when it begins with 1.
bool TakesEveryN() {
#ifdef OZN_ALLOCATION_TEST_EVERY_N
    return true;
#else
    const char* every = std::getenv("OZN_ALLOCATION_TEST_EVERY_N");
    return every && *every == '1';
#endif
}

// Picks the allocations to fail: the first four, then about forty spread evenly, then the last. A
// total of 400 has a stride of 10 and gives 1, 2, 3, 4, 14, 24 and so on to 394, then 400. The
// total must be at least 1, as back() needs an element, and slices must be at least 1 for the last
// loop to end.
std::vector<std::uint64_t> Choose(std::uint64_t total, int slice, int slices) {
    std::vector<std::uint64_t> chosen;
    // Below 40 the division gives 0, and the loop would then stand still at 4; the lower bound of
    // 1 prevents that.
    const std::uint64_t stride = TakesEveryN() ? 1 : std::max<std::uint64_t>(1, total / 40);
    for (std::uint64_t n = 1; n <= total; n += n < 4 ? 1 : stride) chosen.push_back(n);
    if (chosen.back() != total) chosen.push_back(total);
    std::vector<std::uint64_t> share;
    // Deals the numbers out in turn, so each slice gets early and late ones and no number falls to
    // two slices. With two slices the first takes 1, 3, 14 and the second 2, 4, 24.
    for (std::size_t at = slice; at < chosen.size(); at += slices) share.push_back(chosen[at]);
    return share;
}

class AllocationFailure : public testing::TestWithParam<Scenario> {
protected:
    static void SetUpTestSuite() {
        // A terminate ends the whole program, so the handler leaves behind what is needed to go
        // on: its second line has the form that Sweep reads back from the environment.
        std::set_terminate([] {
            const Try& at = st_current;
            std::fprintf(stderr, "terminated in %s at allocation %llu%s\n", at.scenario ? at.scenario->name : "?",
                         static_cast<unsigned long long>(at.n), at.andAfter ? " and all after it" : "");
            std::fprintf(stderr, "OZN_ALLOCATION_TEST_AFTER='%s %llu %d'\n", at.scenario ? at.scenario->name : "?",
                         static_cast<unsigned long long>(at.n), int(at.andAfter));
            // A terminate handler must not return.
            std::abort();
        });
    }

    void SetUp() override {
        // A library that keeps to its own allocator, as a Windows DLL does, cannot be tested this way. Only the
        // library's own code runs while this counts.
        const OzmRuntimeClassTablePtr table = new OzmRuntimeClassTable;
        OzaRegisterRuntimeClassForOzn(table);
        // Counting starts after the classes are registered, so the probe is judged by what
        // CreateModel alone asks for.
        Counter::Count();
        const OzmModelSessionPtr probe = OzmModelSession::CreateModel(table);
        const bool reached = Counter::Asked() > 0;
        Counter::Disarm();
        if (!reached) GTEST_SKIP() << "the library's allocations do not pass through this program's operator new";
    }

    AssertHook m_hook;  // refusals of the engine are expected here
};

/// Tries the scenario's allocations and checks each outcome.
void Sweep(const Scenario& scenario) {
    // A first run without failures gives the number of allocations in Act. It must also verify as
    // sound, since otherwise the failures found later would say nothing about lost memory.
    std::uint64_t total = 0;
    {
        std::unique_ptr<Work> work = scenario.make();
        Counter::Count();
        work->Act();
        total = Counter::Asked();
        Counter::Disarm();
        ASSERT_EQ(work->Verify(false), "");
    }
    // A release with no ring to break allocates nothing, so nothing of it can fail.
    if (total == 0) GTEST_SKIP() << scenario.name << ": no allocations";
    // What is made on first use is made now, so that the tries count alike.
    RunTwice(scenario, total + 1, false);

    int counts[static_cast<int>(End::Count)] = {};
    // Counts the bad outcomes considered for a message; after ten the details stop unless asked
    // for, but the check at the end still fails the test.
    int tried = 0, shown = 0;
    // After a terminate, a run can go on past the try that ended it: "scenario n 0|1".
    const char* resume = std::getenv("OZN_ALLOCATION_TEST_AFTER");
    std::string resumeName;
    unsigned long long resumeN = 0;
    int resumeAfter = 0;
    if (resume) {
        char name[64] = {};
        // The width 63 leaves room for the terminator in the 64 characters. Unless all three
        // fields are read, resumeName stays empty and nothing is skipped.
        if (std::sscanf(resume, "%63s %llu %d", name, &resumeN, &resumeAfter) == 3) resumeName = name;
    }
    // To look into one try: "n 0|1".
    const char* only = std::getenv("OZN_ALLOCATION_TEST_ONLY");
    unsigned long long onlyN = 0;
    int onlyAfter = 0;
    // A value that does not parse is dropped, and the sweep runs as if none were given.
    if (only && std::sscanf(only, "%llu %d", &onlyN, &onlyAfter) != 2) only = nullptr;
    for (const std::uint64_t n : Choose(total, scenario.slice, scenario.slices)) {
        // Each n is tried as a single failure that later allocations survive, and then as memory
        // that stays exhausted.
        for (const bool andAfter : {false, true}) {
            // The tries before it in the row run too, since what they leave behind shifts the count.
            if (only && (n > onlyN || (n == onlyN && andAfter && !onlyAfter))) break;
            // Skips up to and including the try that terminated. "Row 14 0" goes on with 14 and
            // all after it, while "Row 14 1" goes on with the next n chosen. Rows of other names
            // run in full.
            if (resumeName == scenario.name && (n < resumeN || (n == resumeN && andAfter <= bool(resumeAfter)))) {
                continue;
            }
            const Result result = RunTwice(scenario, n, andAfter);
            ++tried;
            ++counts[static_cast<int>(result.end)];
            // Flushed at once, because an abort in the next try may lose what is still buffered.
            if (std::getenv("OZN_ALLOCATION_TEST_TRACE")) {
                std::printf("try %s\n", kEndNames[static_cast<int>(result.end)]);
                std::fflush(stdout);
            }
            // The earlier tries are counted but give no message of their own. An n that Choose
            // left out for this slice is not tried at all.
            if (only && (n != onlyN || andAfter != bool(onlyAfter))) continue;
            if (result.end != End::Clean && (shown++ < 10 || std::getenv("OZN_ALLOCATION_TEST_SHOW_ALL"))) {
                ADD_FAILURE() << kEndNames[static_cast<int>(result.end)] << " at allocation " << n
                              << (andAfter ? " and all after it" : "") << ": " << result.why;
            }
        }
    }
    std::string figures =
        std::string(scenario.name) + ": " + std::to_string(total) + " allocations, tried " + std::to_string(tried);
    for (int end = 0; end < static_cast<int>(End::Count); ++end) {
        figures += std::string(", ") + kEndNames[end] + " " + std::to_string(counts[end]);
    }
    std::printf("%s\n", figures.c_str());
    // Each try must be Clean, including those whose message was held back above.
    EXPECT_EQ(counts[static_cast<int>(End::Clean)], tried);
}

TEST_P(AllocationFailure, LeavesEverythingWhole) { Sweep(GetParam()); }

std::string RoundTrip(const TestModel& model, const std::vector<OzmObjectPtr>& roots, const char* when) {
    try {
        // As a caller is told to, before saving.
        for (const OzmObjectPtr& object : ObjectsOf(model, roots)) {
            if (auto* rep = OzaDynamicCast<OzmCompRep>(object.Get()); rep && !rep->IsLoaded()) rep->LoadTemporaryFile();
        }
        // The model comes first and the roots follow in their order. The loaded roots are dumped
        // against these, so a changed order would show as a difference.
        std::vector<OzmObjectPtr> top{model.Model()};
        top.insert(top.end(), roots.begin(), roots.end());
        OzuMemFile file;
        StoreDocument(file, model.Family(), top);
        const TestModel loaded;
        AllowGraph(loaded);
        // A caller's own classes, as the program that saved would register them for its loads too.
        std::vector<OzmRuntimeClass*> classes;
        model.Family()->GetRuntimeClassTable()->GetAllRuntimeClass(&classes);
        for (OzmRuntimeClass* record : classes) loaded.Family()->GetRuntimeClassTable()->AddRuntimeClass(record);
        // Storing leaves the position behind what was written, so the load has to start from the
        // beginning again.
        file.Seek(0, OzuFile::FROM_BEGIN);
        const std::vector<OzmObjectPtr> loadedRoots = LoadDocument(loaded, file, roots.size());
        const std::string expected = Dump(model, Detail::Stored, roots),
                          actual = Dump(loaded, Detail::Stored, loadedRoots);
        if (actual != expected) {
            return std::string("the save ") + when + " loads into another model" + FirstDifference(expected, actual);
        }
    } catch (const std::exception& e) {
        return std::string("the save ") + when + " fails: " + e.what();
    } catch (const OzuException&) {
        return std::string("the save ") + when + " fails";
    }
    return "";
}

// Takes each session through save, undo, redo and save again, finishing the first session before
// the second. It returns the first fault found, with the session's name in front, and an empty
// string if there is none.
std::string CheckDeskSound(const Desk& desk) {
    for (int s = 0; s < 2; ++s) {
        const TestModel& model = desk.sessions[s];
        const std::string name = s == 0 ? "first session: " : "second session: ";
        if (std::string fault = RoundTrip(model, desk.roots[s], "after the failure"); !fault.empty()) {
            return name + fault;
        }
        for (const bool undo : {true, false}) {
            try {
                undo ? model.Undo().Undo() : model.Undo().Redo();
            } catch (const std::exception& e) {
                return name + (undo ? "undo" : "redo") + " after the failure throws: " + e.what();
            } catch (const OzuException&) {
                return name + (undo ? "undo" : "redo") + " after the failure throws";
            }
        }
        if (std::string fault = RoundTrip(model, desk.roots[s], "after undo and redo"); !fault.empty()) {
            return name + fault;
        }
    }
    return "";
}

// Runs the edits in order, closing the undo step of both sessions after each one. An exception
// from an edit or from a Check leaves before the callback, so what the callback counts are edits
// that were closed in both sessions.
void RunScript(const Script& script, Desk& desk, const std::function<void(const bool (&)[2])>& stepped) {
    for (const auto& edit : script.edits) {
        edit(desk);
        bool checked[2];
        // Both sessions are asked even if the edit touched one, and the flags tell the callback
        // which of them got a step.
        for (int s = 0; s < 2; ++s) checked[s] = desk.sessions[s].Undo().Check();
        stepped(checked);
    }
}

void PrepareDesk(const Script& script, Desk& desk) {
    if (script.prepare) script.prepare(desk);
    // Closes what the preparation did, so that it does not end up in the same undo step as the
    // first edit.
    for (const TestModel& model : desk.sessions) model.Undo().Check();
}

/// The edits of a script, each of which happens whole or not at all.
class ScriptEditWork : public Work {
public:
    explicit ScriptEditWork(const Script& script) : m_script(script), m_expected(Expected(script)) {
        PrepareDesk(m_script, m_desk);
    }
    void Act() override {
        // The string states in m_expected are ready by now, so counting is all that is added to
        // the armed run.
        RunScript(m_script, m_desk, [this](const bool(&)[2]) { ++m_done; });
    }
    /// The edit that failed left the desk as before it or as after it; a state that only another edit gives is no
    /// excuse, since a half-done edit may happen to match it.
    std::string Verify(bool) override {
        const std::string now = m_desk.State();
        // m_done is the index of the edit that stopped. With m_done at 2 the desk must equal state
        // 2 or state 3; state 3 is possible since an edit may be complete when closing its step
        // fails. After the last edit there is no later state, hence the bound below.
        const bool before = now == m_expected[m_done];
        const bool after = m_done + 1 < m_expected.size() && now == m_expected[m_done + 1];
        if (!before && !after) {
            return kNotWhole + "edit " + std::to_string(m_done) + " stopped halfway" +
                   FirstDifference(m_expected[m_done], now);
        }
        return CheckDeskSound(m_desk);
    }

private:
    /// The states of a desk of their own, which are the same for every try: worked out once for each script.
    static const std::vector<std::string>& Expected(const Script& script) {
        // Keyed by address, so a script must stay the same object for the whole run. References to
        // a std::map's values survive later insertions, which lets each work hold one.
        static std::map<const Script*, std::vector<std::string>> known;
        if (const auto it = known.find(&script); it != known.end()) return it->second;
        Desk desk;
        PrepareDesk(script, desk);
        std::vector<std::string> states{desk.State()};
        RunScript(script, desk, [&](const bool(&)[2]) { states.push_back(desk.State()); });
        // Stored after the script has run to its end, so an exception on the way leaves no partial
        // list.
        return known.emplace(&script, std::move(states)).first->second;
    }

    const Script& m_script;
    const std::vector<std::string>& m_expected;
    Desk m_desk;
    std::size_t m_done = 0;
};

/// Undoes each session's steps of a script's edits, then redoes them, one session after the other.
class ScriptUndoWork : public Work {
public:
    explicit ScriptUndoWork(const Script& script) : m_states(Known(script)) {
        // Each try needs the history; the states that it passes through are those of the first desk, dumped once.
        const bool dumping = m_states[0].empty();
        States states;
        PrepareDesk(script, m_desk);
        for (int s = 0; s < 2; ++s) {
            // Drops the steps of the preparation, so that undoing ends at the first state in the
            // list.
            m_desk.sessions[s].Undo().Clear();
            if (dumping) states[s].push_back(m_desk.State(s));
        }
        RunScript(script, m_desk, [&](const bool(&checked)[2]) {
            for (int s = 0; s < 2 && dumping; ++s) {
                // A session that got no step gets no state, which keeps its list one longer than
                // its history: two steps give three states.
                if (checked[s]) states[s].push_back(m_desk.State(s));
            }
        });
        if (dumping) m_states = std::move(states);
    }
    void Act() override {
        for (m_session = 0; m_session < 2; ++m_session) {
            const std::vector<std::string>& states = m_states[m_session];
            // With three states the undo steps go from 2 to 1 and from 1 to 0, and the redo steps
            // go back up. If undo is refused at 1, redo starts from there towards 2, so the index
            // stays matched to the model.
            std::size_t at = states.size() - 1;
            for (; at > 0 && Step(true, states[at], states[at - 1]); --at) {
            }
            if (!m_fault.empty()) return;
            for (++at; at < states.size() && Step(false, states[at - 1], states[at]); ++at) {
            }
            if (!m_fault.empty()) return;
        }
    }
    /// Which step of which session failed, for the message.
    std::string Where() const {
        return " (session " + std::to_string(m_session) + ", step " + std::to_string(m_step) + ")";
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        // After an exception m_session still names the session that was being stepped, and
        // m_before is its state ahead of that step. After a full run it is 2, and there is no step
        // to compare.
        if (failed && m_session < 2 && m_desk.State(m_session) != m_before) {
            return kNotWhole + "a failed step changed the model" + Where() +
                   FirstDifference(m_before, m_desk.State(m_session));
        }
        return CheckDeskSound(m_desk);
    }

private:
    using States = std::array<std::vector<std::string>, 2>;
    static States& Known(const Script& script) {
        static std::map<const Script*, States> known;
        return known[&script];
    }

    bool Step(bool undo, const std::string& before, const std::string& after) {
        const TestModel& model = m_desk.sessions[m_session];
        // Noted ahead of the step, since Verify needs both after an exception. Copying the string
        // allocates, so it is kept apart from the library's own allocations.
        Uncounted([&] {
            m_before = before;
            ++m_step;
        });
        const bool done = undo ? model.Undo().Undo() : model.Undo().Redo();
        return Uncounted([&] {
            const std::string now = m_desk.State(m_session);
            // A step that reports being done must reach the neighbouring state, and a refused one
            // must leave the old state. Either fault makes Step return false, which ends the loops
            // in Act.
            if (done && now != after) m_fault = undo ? "undo restored another state" : "redo restored another state";
            if (!done && now != before) m_fault = "a refused step changed the model";
            return done && m_fault.empty();
        });
    }

    States& m_states;
    Desk m_desk;
    int m_session = 0;
    int m_step = 0;
    std::string m_before;
    std::string m_fault;
};

std::vector<Scenario> MakeScript(const char* name, const Script& (*script)(), int rows) {
    // A deque does not move its elements when it grows at the end, so the c_str() pointers stay
    // valid; a vector could move short strings and their characters.
    static std::deque<std::string> names;  // the rows keep pointers to them
    std::vector<Scenario> made;
    if (rows & kEdits) {
        // The row holds the function and not the script, so a script is built when its first work
        // is made and not when the rows are listed.
        made.push_back({name, false, [script] { return std::unique_ptr<Work>(new ScriptEditWork(script())); }});
    }
    if (rows & kUndone) {
        made.push_back({names.emplace_back(std::string(name) + "Undone").c_str(), false,
                        [script] { return std::unique_ptr<Work>(new ScriptUndoWork(script())); }});
    }
    return made;
}

OzmHatchingPatternPtr AddPattern(const TestModel& model, const char* name) {
    const OzmHatchingPatternPtr pattern = model->ModifyHatchingPatternContainer()->CreatePattern(name);
    pattern->AddSolidLine(pattern->AddSubpattern(0.5, 2, 1, nullptr), 0);
    return pattern;
}

/// The edits of a script, each of which either happens and reports success, or reports a failure and has not
/// happened. A failure of the undo step's closing, after an edit that is done, counts as the edit's success.
class ReportedScriptEditWork : public Work {
public:
    explicit ReportedScriptEditWork(const Script& script) : m_script(script) {
        // The expected states come from a second desk that goes through the same preparation and
        // edits without a failure armed.
        Desk desk;
        PrepareDesk(script, desk);
        m_expected.push_back(desk.State());
        RunScript(script, desk, [&](const bool(&)[2]) { m_expected.push_back(desk.State()); });
        PrepareDesk(m_script, m_desk);
    }
    void Act() override {
        for (const auto& edit : m_script.edits) {
            // Tells a failure inside the edit from one in the Check calls after it: false while
            // the edit runs, true once it has returned.
            m_edited = false;
            edit(m_desk);
            m_edited = true;
            for (const TestModel& model : m_desk.sessions) model.Undo().Check();
            ++m_done;
        }
    }
    std::string Verify(bool failed) override {
        const std::string now = m_desk.State();
        // If edit 1 throws, m_done is 1 and state 1 must still hold. If it returned and a Check
        // threw, m_done is also 1 but state 2 is expected. After a full run the comparison adds 0,
        // and the last state is expected.
        const std::size_t expected = failed && !m_edited ? m_done : m_done + (m_done < m_script.edits.size());
        if (now != m_expected[expected]) {
            return kNotWhole + "edit " + std::to_string(m_done) +
                   (failed && !m_edited ? " reported a failure and yet changed the model"
                                        : " reported success and yet is not done") +
                   FirstDifference(m_expected[expected], now);
        }
        return CheckDeskSound(m_desk);
    }

private:
    const Script& m_script;
    std::vector<std::string> m_expected;
    Desk m_desk;
    std::size_t m_done = 0;
    bool m_edited = false;
};

std::vector<Scenario> MakeReportedScript(const char* name, const Script& (*script)()) {
    return {{name, false, [script] { return std::unique_ptr<Work>(new ReportedScriptEditWork(script())); }}};
}

// Splits each row into parts that can run as separate tests. Each part counts the allocations anew
// and takes its share in Choose, so together they try what the whole row would.
std::vector<Scenario> Sliced(const std::vector<Scenario>& rows, int slices) {
    static std::deque<std::string> names;  // the rows keep pointers to them
    std::vector<Scenario> sliced;
    for (const Scenario& row : rows) {
        for (int slice = 0; slice < slices; ++slice) {
            Scenario part = row;
            // Names count from 1 and the slice index from 0: a row "X" in three slices begins with
            // "XSlice1Of3", which has slice 0.
            part.name = names
                            .emplace_back(std::string(row.name) + "Slice" + std::to_string(slice + 1) + "Of" +
                                          std::to_string(slices))
                            .c_str();
            part.slice = slice;
            part.slices = slices;
            sliced.push_back(std::move(part));
        }
    }
    return sliced;
}

bool OpenRowsAsked() {
    const char* open = std::getenv("OZN_ALLOCATION_TEST_OPEN");
    return open && *open == '1';
}

// ---- All rows ----

/// Each area's rows, in the order of the areas.
const AreaRows& AllRows() {
    // Built on the first call, so it does not depend on the order in which globals are set up, and
    // both instantiations below read the same rows.
    static const AreaRows all = [] {
        AreaRows rows;
        for (AreaRows (*area)() :
             {&ModelAndRelationsRows, &RepresentationsAndBrepRows, &UnloadingRows, &OccurrencesAndGraphRows,
              &MeshesAndCloudsRows, &LoadsAndSavesRows, &SessionEndRows}) {
            const AreaRows more = area();
            rows.plain.insert(rows.plain.end(), more.plain.begin(), more.plain.end());
            rows.scripted.insert(rows.scripted.end(), more.scripted.begin(), more.scripted.end());
        }
        return rows;
    }();
    return all;
}

// GoogleTest needs these names to be unique within an instantiation and made of letters, digits
// and underscores, which binds the names given to rows.
std::string RowName(const testing::TestParamInfo<Scenario>& info) { return info.param.name; }

// The empty prefix keeps these tests directly under AllocationFailure, while the scripted ones get
// "Scripted/" in front, so a filter can pick either group.
INSTANTIATE_TEST_SUITE_P(, AllocationFailure, testing::ValuesIn(AllRows().plain), RowName);
INSTANTIATE_TEST_SUITE_P(Scripted, AllocationFailure, testing::ValuesIn(AllRows().scripted), RowName);

}  // namespace ozn::test::alloc
