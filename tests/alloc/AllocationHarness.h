// What the allocation-failure sweeps share: the failing listener and plug-in, the pieces of work and the two-session
// desk that scripts edit, the rows and how a try runs, and the scripts that more than one area's rows run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alloc/CountingNew.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"
#include "ozn/model/point_cloud/OzmTgMospt.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElement.h"
#include "ozn/model/relation/OzmRUH1To1.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuException.h"
#include "ozn/utility/storage/OzuFastFileContainer.h"
#include "support/AssertHook.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/SampleNurbs.h"
#include "support/ScopeFiles.h"
#include "support/SquarePolygons.h"
#include "support/TestAssembly.h"
#include "support/TestCloud.h"
#include "support/TestFiles.h"
#include "support/TestGraph.h"
#include "support/TestMesh.h"
#include "support/TestSolid.h"
#include "support/TestTrees.h"

namespace ozn::test::alloc {

using Counter = AllocationCounter;

/// A caller's listener that throws at the n-th notice it hears while armed, and with `andAfter` at every one after.
/// The sweep of listener failures joins two of them to each session of a desk: one below the undo manager's address
/// and one above it, so that both orders of delivery are tried.
class FailingListener : public OzmModelEventListener {
public:
    enum class Throws { OutOfMemory, CallersOwn };
    struct CallersOwn {};

    static void FailAt(std::uint64_t n, bool andAfter, Throws throws, const void* pWho) {
        st = {pWho, n, andAfter, throws, 0};
    }
    static void Count(const void* pWho) { st = {pWho, 0, false, Throws::OutOfMemory, 0}; }
    static void Disarm() { st.pWho = nullptr; }
    static void Pause() { ++s_nPaused; }
    static void Resume() { --s_nPaused; }
    static std::uint64_t Heard() { return st.heard; }

    /// The listeners that desks made from now on join, null for none.
    static inline std::vector<FailingListener*>* s_pJoining = nullptr;

    /// Counts a notice or a hook call of `pWho`, and throws when that is asked for.
    static void Hear(const void* pWho) {
        if (st.pWho != pWho || s_nPaused > 0) return;
        ++st.heard;
        if (st.n == 0 || st.heard < st.n || (st.heard > st.n && !st.andAfter)) return;
        if (st.throws == Throws::OutOfMemory) throw std::bad_alloc();
        throw CallersOwn{};
    }

private:
    void Hear() { Hear(this); }
    void OnCreate(OzmObject*) override { Hear(); }
    // A listener that refuses a deletion by throwing keeps the object to itself, which this one would not do; that
    // contract is tested on its own.
    void OnPreChange(OzmObject*) override { Hear(); }
    void OnNotifyViewChanging(OzmObject*) override { Hear(); }
    void OnNotifyAttachToUbrBackNet(OzmObject*) override { Hear(); }
    void OnNotifyDetachFromUbrBackNet(OzmObject*) override { Hear(); }

    struct State {
        const void* pWho;
        std::uint64_t n;
        bool andAfter;
        Throws throws;
        std::uint64_t heard;
    };
    static inline State st{nullptr, 0, false, Throws::OutOfMemory, 0};
    static inline int s_nPaused = 0;
};

/// A caller's plug-in whose hooks of the assembly graph throw as a FailingListener does. Desks made while it is
/// joining give it to their sessions' assemblies, bodies and assembly instances.
class FailingPlugin : public OzmObjectPlugin {
public:
    static inline FailingPlugin* s_pJoining = nullptr;

private:
    void Hear() { FailingListener::Hear(this); }
    void OnPostAttachBodyToAsmInst(OzmBody*, OzmAsmInst*) override { Hear(); }
    void OnPreDetachBodyFromAsmInst(OzmBody*, OzmAsmInst*) override { Hear(); }
    void OnPostAttachChildAsmInstToAssembly(OzmAsmInst*, OzmAssembly*) override { Hear(); }
    void OnPreDetachChildAsmInstFromAssembly(OzmAsmInst*, OzmAssembly*) override { Hear(); }
    void OnPostAttachAssemblyToParentAsmInst(OzmAssembly*, OzmAsmInst*) override { Hear(); }
    void OnPreDetachAssemblyFromParentAsmInst(OzmAssembly*, OzmAsmInst*) override { Hear(); }
    void OnPostAttachCompRepToBody(OzmCompRepPtr, OzmBody*) override { Hear(); }
    void OnPostAttachOccInstToAsmInst(OzmOccInstPtr, OzmAsmInst*) override { Hear(); }
    void OnPostAttachOccurrenceToAssembly(OzmOccurrencePtr, OzmAssembly*) override { Hear(); }
};

/// Runs a check between the steps of the work without counting what the check allocates or hears.
template <class Check>
auto Uncounted(Check check) {
    Counter::Pause();
    FailingListener::Pause();
    struct Resume {
        ~Resume() {
            FailingListener::Resume();
            Counter::Resume();
        }
    } resume;
    return check();
}

/// The mesh and point-cloud engine may let std::bad_alloc out; a call of it from the model's tests goes through here.
struct EngineOutOfMemory {};
template <class Call>
auto Engine(Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        throw EngineOutOfMemory{};
    } catch (const FailingListener::CallersOwn&) {
        // What a caller's listener throws passes through the engine as it is.
        throw EngineOutOfMemory{};
    }
}

// ---- The small model ----

/// What the edits of the small model reach again after it is built.
struct SmallParts {
    OzmPolygonVolumePtr square, mesh;
    OzmMultiPointPtr cloud;
    OzmOccTreePtr top;
};

/// A part with a polygon set, a triangle set and a cloud, placed twice in an attached tree, one of the places moved.
/// Each step ends with a check point, after which `stepped` runs.
SmallParts BuildSmallModel(
    const TestModel& model, const std::function<void()>& stepped = [] {});

/// Edits of each kind of polygon set and of the cloud, each its own step, then a deletion.
void EditSmallModel(
    const TestModel& model, const SmallParts& parts, const std::function<void()>& stepped = [] {});

std::string Stored(const TestModel& model);

/// The first line in which two dumps differ, for a failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual);

/// Empty when the session saves, its save loads into the same model, and undo and redo do not throw; in between,
/// the model still saves and loads.
std::string CheckSound(const TestModel& model);

/// The small model, built and edited, with the states after each step of the edits.
class EditedModel {
public:
    EditedModel() : m_parts(BuildSmallModel(m_model, [this] { m_states.push_back(Dump(m_model)); })) {}

    void Edit() {
        EditSmallModel(m_model, m_parts, [this] { Uncounted([this] { m_states.push_back(Dump(m_model)); }); });
    }

    const TestModel& Model() const { return m_model; }
    const SmallParts& Parts() const { return m_parts; }
    const std::vector<std::string>& States() const { return m_states; }

private:
    TestModel m_model{/*undoCount=*/20};
    std::vector<std::string> m_states;
    SmallParts m_parts;
};

/// A saved document and the dump of what it stores.
struct Document {
    ByteVector bytes;
    std::string stored;
};

// ---- The pieces of work ----

/// Starts what Verify says when an edit or a step of undo was neither made whole nor left out.
inline const std::string kNotWhole = "not whole: ";

/// Made afresh for each try. Act runs while allocations fail, Verify after, with all allocations granted again.
class Work {
public:
    virtual ~Work() = default;
    virtual void Act() = 0;
    /// Empty when what the work left is sound; `failed` tells whether Act threw.
    virtual std::string Verify(bool failed) = 0;
};

// ---- The rows ----

enum class End { Clean, Foreign, Damaged, NotWhole, Leak, Count };
inline constexpr const char* kEndNames[] = {"clean", "foreign exception", "damaged", "not whole", "leak"};

struct Scenario {
    const char* name;
    bool engine;  ///< Whether std::bad_alloc may come out.
    std::function<std::unique_ptr<Work>()> make;
    /// The share of the chosen n that the row tries, as Choose takes them.
    int slice = 0, slices = 1;
};

/// Each row as `slices` rows that share its n between them, every slices-th to each, named with the suffix
/// "Slice<k>Of<slices>". A row whose every n would take too long for a test under the sanitizers, on a busy machine,
/// runs so; each slice prepares its own work, so that the slices can run side by side.
std::vector<Scenario> Sliced(const std::vector<Scenario>& rows, int slices);

template <class W>
Scenario Make(const char* name, bool engine = false) {
    return {name, engine, [] { return std::unique_ptr<Work>(std::make_unique<W>()); }};
}

struct Result {
    End end = End::Clean;
    std::string why;
};

/// Every n, or a spread of them that always includes the first few; of those, the ones at the places that leave
/// `slice` over when divided by `slices`.
std::vector<std::uint64_t> Choose(std::uint64_t total, int slice = 0, int slices = 1);

/// Runs the work between `arm` and `disarm`, which set up and end what fails, and checks what it left.
Result RunArmed(const Scenario& scenario, const std::function<void()>& arm, const std::function<void()>& disarm);

// ---- Scripted edits of two sessions ----

/// Two sessions with undo on and room for the assembly graph, as a program that copies between documents has them,
/// and what its edits hold on to.
struct Desk {
    Desk() {
        for (const TestModel& model : sessions) AllowGraph(model);
        for (FailingListener* pListener :
             FailingListener::s_pJoining ? *FailingListener::s_pJoining : std::vector<FailingListener*>{}) {
            for (const TestModel& model : sessions) model->GetModelEventDispatcher()->AddListener(pListener);
        }
        for (const TestModel& model : sessions) {
            if (!FailingPlugin::s_pJoining) break;
            for (OzmRuntimeClass* record : {&classOzmAsmInst, &classOzmAssembly, &classOzmBody})
                model.Family()->AddObjectPlugin(record, FailingPlugin::s_pJoining);
        }
    }
    TestModel sessions[2] = {TestModel(/*undoCount=*/20), TestModel(/*undoCount=*/20)};
    /// The top objects of each session's documents beside the model.
    std::vector<OzmObjectPtr> roots[2];
    /// What the caller keeps, named by position.
    std::vector<OzmObjectPtr> held;
    /// A holder that the caller has taken out of a representation, to hand back in a later edit.
    OzmCompRep::UnloadedDataPtr taken;

    const TestModel& A() const { return sessions[0]; }
    const TestModel& B() const { return sessions[1]; }
    template <class T>
    OzmSmartPtr<T> At(std::size_t i) const {
        return OzaDynamicCast<T>(held.at(i).Get());
    }
    std::size_t Keep(const OzmObjectPtr& object) {
        Uncounted([&] { held.push_back(object); });
        return held.size() - 1;
    }
    std::string State(int session) const { return Dump(sessions[session], Detail::Undone, roots[session]); }
    std::string State() const { return State(0) + "\n=====\n" + State(1); }
};

/// Prepare runs before allocations are counted; each edit is a step of its own in each session it changes.
struct Script {
    std::function<void(Desk&)> prepare;
    std::vector<std::function<void(Desk&)>> edits;
};

/// A document of the session and its roots loads into a fresh session as the same model.
std::string RoundTrip(const TestModel& model, const std::vector<OzmObjectPtr>& roots, const char* when);

/// As CheckSound, for both sessions of a desk and with their roots.
std::string CheckDeskSound(const Desk& desk);

/// Both sessions close a step after each edit; `stepped` learns which of them had one.
void RunScript(const Script& script, Desk& desk, const std::function<void(const bool (&)[2])>& stepped);

/// Runs the script's preparation and closes a step in each session.
void PrepareDesk(const Script& script, Desk& desk);

enum Rows { kEdits = 1, kUndone = 2, kBoth = 3 };

/// The edits, and their undo and redo, as rows of their own.
std::vector<Scenario> MakeScript(const char* name, const Script& (*script)(), int rows = kBoth);

/// The edits as one row, each of which either happens and reports success, or reports a failure and has not happened.
std::vector<Scenario> MakeReportedScript(const char* name, const Script& (*script)());

/// Whether OZN_ALLOCATION_TEST_OPEN is 1. The rows that run only then still find edits or steps left part done, or a
/// leak, when every allocation is tried.
bool OpenRowsAsked();

OzmHatchingPatternPtr AddPattern(const TestModel& model, const char* name);

inline constexpr double kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};

/// A solid, an attribute that describes one of its faces and a reference to that face from another component.
enum { kBrepSource, kBrepTarget, kFace };
/// A caller's attribute that holds another element by a counted member of its own, which its link hooks store.
class MemberKeeper : public OzmAttribute {
    OZM_DECLARE_CLASS(MemberKeeper, OzmAttribute);

public:
    void Keep(const OzmElementPtr& element) {
        PreChange();
        m_kept = element;
    }
    void SerializeSmartPtrs(OzmArchive& ar) override {
        OzmAttribute::SerializeSmartPtrs(ar);
        if (ar.IsStoring()) {
            ar << m_kept;
        } else {
            ar >> m_kept;
        }
    }

private:
    OzmElementPtr m_kept;
};

/// Some of a script's edits, so that a row that tries every allocation stays short.
template <const Script& (*full)(), std::size_t from, std::size_t to>
const Script& Part() {
    static const Script script{full().prepare,
                               {full().edits.begin() + from, full().edits.begin() + std::min(to, full().edits.size())}};
    return script;
}

/// A script with undo off in both sessions, so that nothing that the records keep helps the change.
template <const Script& (*withUndo)()>
const Script& WithoutUndo() {
    static const Script script{[](Desk& desk) {
                                   for (const TestModel& model : desk.sessions) model.Undo().Enable(false);
                                   withUndo().prepare(desk);
                               },
                               withUndo().edits};
    return script;
}

/// Some of a script's edits, from where the edits before them leave the desk: those are part of the preparation, each
/// a step of its own as in the script. A row that tries every allocation of a long script stays short this way and
/// still meets each state that the whole script meets.
template <const Script& (*full)(), std::size_t from, std::size_t to>
const Script& PartAfter() {
    static const Script script{[](Desk& desk) {
                                   full().prepare(desk);
                                   for (std::size_t i = 0; i < from; ++i) {
                                       full().edits[i](desk);
                                       for (const TestModel& model : desk.sessions) model.Undo().Check();
                                   }
                               },
                               Part<full, from, to>().edits};
    return script;
}

/// A script whose sessions keep their undo steps in files.
template <const Script& (*inMemory)()>
const Script& InFiles() {
    static const ScratchFolder folders[2];
    static const Script script{[](Desk& desk) {
                                   for (int s = 0; s < 2; ++s)
                                       desk.sessions[s].Undo().SetStorageFolderPath(folders[s].Path().c_str());
                                   inMemory().prepare(desk);
                               },
                               inMemory().edits};
    return script;
}

// ---- The areas ----

/// The rows of an area: `plain` ones are listed under the sweep's own name, `scripted` ones under "Scripted/".
struct AreaRows {
    std::vector<Scenario> plain, scripted;
    void Add(const std::vector<Scenario>& rows) { scripted.insert(scripted.end(), rows.begin(), rows.end()); }
};

AreaRows ModelAndRelationsRows();
AreaRows RepresentationsAndBrepRows();
AreaRows UnloadingRows();
AreaRows OccurrencesAndGraphRows();
AreaRows MeshesAndCloudsRows();
AreaRows LoadsAndSavesRows();
AreaRows SessionEndRows();

// The scripts that the listener rows run again, by area.

// Model, values and relations.
const Script& PropertyScript();
template <int into>
const Script& CopyScript();
const Script& RelatedElementsDeletionScript();
const Script& RelatedScopesDeletionScript();

// Representations and B-rep moves.
template <int into>
const Script& MoveBrepScript();
template <int into>
const Script& MoveBrepWithoutUndoScript();
const Script& RepresentationScript();
const Script& SwapAndDetachScript();
const Script& MoveContentsWithBrepScript();
const Script& MoveSolidsOfTwoSizesScript();
const Script& CloneTakingReferencesScript();
const Script& MergeWithValuesScript();
const Script& CloneIntoBareComponentScript();
const Script& AttachSolidScript();
const Script& AttachSolidWithoutUndoScript();
const Script& AttachShellInScopeScript();
const Script& AttachInScopeScript();

// Unloading.
const Script& UnloadScript();
const Script& SwapUnloadedScript();
const Script& LongPathUnloadWithoutUndoScript();
const Script& UnloadedCloneWithTreeWithoutUndoScript();
const Script& UnloadedMoveWithoutUndoScript();
const Script& UnloadedMergeScript();
template <int sides = 3>
const Script& UnloadedBrepMoveScript();

// Occurrence trees and the assembly graph.
template <bool removing>
const Script& AssemblyGraphScript();
const Script& OccurrenceScript();
const Script& ReleasedGraphScript();
const Script& MergeTreesScript();

// Meshes and clouds.
const Script& GrowingTriangleSetScript();

}  // namespace ozn::test::alloc
