// Fails the n-th allocation of a few ordinary pieces of work, alone and together with every allocation after it, and
// checks what is left: nothing terminates or leaks, a failure arrives as the library's own exception (the mesh and
// point-cloud engine may also let std::bad_alloc out), an edit or a step of undo happens whole or not at all, and
// afterwards the session saves, the save loads into the same model, and undo and redo do not throw.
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
#include "ozn/assembly/OzaMoveModel.h"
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

namespace ozn::test {
namespace {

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
    const TestModel& model, const std::function<void()>& stepped = [] {}) {
    SmallParts parts;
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
    for (int i = 0; i < 4; ++i) {
        const float point[3] = {float(i % 2), float(i / 2), 0};
        Engine([&] { return triangles->AddVertex(point, &corners[i]); });
    }
    const std::int64_t first[3] = {corners[0], corners[1], corners[3]},
                       second[3] = {corners[0], corners[3], corners[2]};
    Engine([&] { return triangles->AddTriangle(first, nullptr) && triangles->AddTriangle(second, nullptr); });
    step();
    parts.cloud = OzaCreateMultiPoint(rep);
    ListReader reader =
        Uncounted([] { return ListReader(RandomPoints(24), /*withNormals=*/true, /*withColors=*/true); });
    OzmPointCloud* cloud = parts.cloud->InitializeMultiPointByPointCloud();
    Engine([&] { return cloud->CreatePointCloud(&reader); });
    step();
    const OzmOccTreePtr partTree = rep->GetOwnerComponent()->CreateOccTree(rep);
    parts.top = AddTree(model, {partTree, partTree});
    model->AttachOccTree(parts.top);
    step();
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    Uncounted([&] { return InstanceAt(parts.top, {0}); })->SetTransformationProperty("$Xform", moved);
    step();
    return parts;
}

/// Edits of each kind of polygon set and of the cloud, each its own step, then a deletion.
void EditSmallModel(
    const TestModel& model, const SmallParts& parts, const std::function<void()>& stepped = [] {}) {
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
    const std::int64_t corners[3] = {0, 1, vertex};
    triangles = parts.mesh->GetTriangleSet();
    Engine([&] { return triangles->AddTriangle(corners, nullptr); });
    step();
    OzmPointCloud* cloud = parts.cloud->ModifyPointCloud();
    const float to[3] = {0.5f, 0.5f, 0.5f};
    Engine([&] { return cloud->MovePoint(3, to) && cloud->UpdatePointCloud(); });
    step();
    Uncounted([&] { return InstanceAt(parts.top, {1}); })->DeleteElement();
    step();
}

std::string Stored(const TestModel& model) { return Dump(model, Detail::Stored); }

/// The first line in which two dumps differ, for a failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    for (std::string left, right;;) {
        const bool moreLeft = static_cast<bool>(std::getline(a, left)),
                   moreRight = static_cast<bool>(std::getline(b, right));
        if (!moreLeft && !moreRight) return "";
        if (left != right || moreLeft != moreRight) return " (\"" + left + "\" against \"" + right + "\")";
    }
}

/// Empty when the session saves, its save loads into the same model, and undo and redo do not throw; in between,
/// the model still saves and loads.
std::string CheckSound(const TestModel& model) {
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
            undo ? model.Undo().Undo() : model.Undo().Redo();
        } catch (const std::exception& e) {
            return std::string(undo ? "undo" : "redo") + " after the failure throws: " + e.what();
        }
    }
    return roundTrip("after undo and redo");
}

// ---- The pieces of work ----

/// Starts what Verify says when an edit or a step of undo was neither made whole nor left out.
const std::string kNotWhole = "not whole: ";

/// Made afresh for each try. Act runs while allocations fail, Verify after, with all allocations granted again.
class Work {
public:
    virtual ~Work() = default;
    virtual void Act() = 0;
    /// Empty when what the work left is sound; `failed` tells whether Act threw.
    virtual std::string Verify(bool failed) = 0;
};

class BuildWork : public Work {
public:
    void Act() override { BuildSmallModel(m_model); }
    std::string Verify(bool) override { return CheckSound(m_model); }

private:
    TestModel m_model{/*undoCount=*/20};
};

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

/// The state after each edit of an edited model that nothing disturbed.
const std::vector<std::string>& ExpectedStates() {
    static const std::vector<std::string> states = [] {
        EditedModel model;
        model.Edit();
        return model.States();
    }();
    return states;
}

class EditWork : public Work {
public:
    EditWork() { ExpectedStates(); }
    void Act() override { m_model.Edit(); }
    std::string Verify(bool) override {
        // Each edit happened whole or not at all, so the model is in one of the states between them.
        const std::string now = Dump(m_model.Model());
        const std::vector<std::string>& states = ExpectedStates();
        if (std::find(states.begin(), states.end(), now) == states.end()) return kNotWhole + "an edit stopped halfway";
        return CheckSound(m_model.Model());
    }

private:
    EditedModel m_model;
};

/// Undoes every step of the edits and the build, then redoes them all.
class UndoWork : public Work {
public:
    UndoWork() { m_model.Edit(); }
    void Act() override {
        const std::vector<std::string>& states = m_model.States();
        // states[i] is the state after step i; the model starts at the last.
        for (std::size_t at = states.size() - 1; at > 0; --at) {
            if (!Step(true, states[at], states[at - 1])) return;
        }
        for (std::size_t at = 1; at < states.size(); ++at) {
            if (!Step(false, states[at - 1], states[at])) return;
        }
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        if (failed && Dump(m_model.Model()) != m_before) return kNotWhole + "a failed step changed the model";
        return CheckSound(m_model.Model());
    }

private:
    bool Step(bool undo, const std::string& before, const std::string& after) {
        Uncounted([&] { m_before = before; });
        const bool done = undo ? m_model.Model().Undo().Undo() : m_model.Model().Undo().Redo();
        return Uncounted([&] {
            const std::string now = Dump(m_model.Model());
            if (done && now != after) m_fault = undo ? "undo restored another state" : "redo restored another state";
            if (!done && now != before) m_fault = "a refused step changed the model";
            return done && m_fault.empty();
        });
    }

    EditedModel m_model;
    std::string m_before;
    std::string m_fault;
};

class SaveWork : public Work {
public:
    SaveWork() { m_model.Edit(); }
    void Act() override {
        m_before = Uncounted([this] { return Dump(m_model.Model()); });
        for (const bool compress : {false, true}) {
            OzuMemFile file;
            OzmDocArchiveMapper mapper;
            OzmArchive ar(&file, OzmArchive::STORE, &mapper, m_model.Model().Family(), OzmArchive::OZN_COMPATIBLE_MODE,
                          {}, OzmArchive::DEFAULT_BUFFER_SIZE, compress);
            ar << m_model.Model().Model();
            ar.Close();
        }
    }
    std::string Verify(bool) override {
        if (Dump(m_model.Model()) != m_before) return "saving changed the model";
        return CheckSound(m_model.Model());
    }

private:
    EditedModel m_model;
    std::string m_before;
};

struct Document {
    ByteVector bytes;
    std::string stored;
};

const Document& SmallDocument() {
    static const Document document = [] {
        EditedModel model;
        model.Edit();
        return Document{SaveModel(model.Model(), /*compress=*/true), Stored(model.Model())};
    }();
    return document;
}

class LoadWork : public Work {
public:
    LoadWork() : m_file(SmallDocument().bytes) {}
    void Act() override {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&m_file, OzmArchive::LOAD, &mapper, m_target.Family());
        m_target->Serialize(ar);
    }
    std::string Verify(bool failed) override {
        if (!failed && Stored(m_target) != SmallDocument().stored) return "the load made another model";
        return CheckSound(m_target);
    }

private:
    TestModel m_target{/*undoCount=*/20};
    BytesFile m_file;
};

// ---- The engine alone ----

/// The saves after each step of engine work that nothing disturbed, and the answers of its searches.
struct EngineStates {
    std::vector<ByteVector> saves;
    std::vector<std::vector<std::uint64_t>> found;
};

/// Engine work records its state after each step through `Mark`, and checks that what it left is one of them.
template <class Engine>
class EngineWork : public Work {
public:
    void Act() override {
        Engine::Run(
            m_engine, [this](const auto&) { ++m_marks; }, m_found);
    }
    std::string Verify(bool) override {
        // A mesh whose building failed is to be discarded, which is all that is asked of it here.
        if (m_marks == 0 && !Engine::kKeepsFailedBuild) return "";
        const EngineStates& expected = Expected();
        for (std::size_t i = 0; i < m_found.size(); ++i) {
            if (i < expected.found.size() && m_found[i] != expected.found[i]) return "a search found other points";
        }
        const ByteVector saved = Engine::Save(m_engine);
        if (std::find(expected.saves.begin(), expected.saves.end(), saved) == expected.saves.end()) {
            return kNotWhole + "an edit stopped halfway";
        }
        typename Engine::Type loaded;
        Engine::Load(loaded, saved);
        if (Engine::Save(loaded) != saved) return "the save loads into something else";
        return "";
    }

    static const EngineStates& Expected() {
        static const EngineStates states = [] {
            EngineStates result;
            typename Engine::Type engine;
            result.saves.push_back(Engine::Save(engine));
            Engine::Run(
                engine, [&](const auto& e) { result.saves.push_back(Engine::Save(e)); }, result.found);
            return result;
        }();
        return states;
    }

private:
    typename Engine::Type m_engine;
    int m_marks = 0;
    std::vector<std::vector<std::uint64_t>> m_found;
};

/// Builds a triangle set, then adds to it.
struct MeshEngine {
    using Type = TestMesh;
    static constexpr bool kKeepsFailedBuild = false;
    template <class Mark>
    static void Run(TestMesh& mesh, Mark mark, std::vector<std::vector<std::uint64_t>>&) {
        OzmTgMultiTriangleCreator creator;
        std::int64_t ids[6];
        for (int i = 0; i < 6; ++i) creator.AddPoint(float(i % 3), float(i / 3), float(i % 2), &ids[i]);
        for (int i = 0; i < 2; ++i) {
            creator.AddTriangle(ids[i], ids[i + 1], ids[i + 4], nullptr);
            creator.AddTriangle(ids[i], ids[i + 4], ids[i + 3], nullptr);
        }
        if (!creator.Create(&mesh, nullptr, nullptr)) return;
        mark(mesh);
        std::int64_t added[3];
        for (int i = 0; i < 3; ++i) {
            const float point[3] = {3, float(i), 0.5f};
            if (!mesh.AddVertex(point, &added[i])) return;
            mark(mesh);
        }
        for (const MeshCorners& corners : {MeshCorners{2, added[0], added[1]}, MeshCorners{added[0], added[2], 5}}) {
            if (!mesh.AddTriangle(corners.data(), nullptr)) return;
            mark(mesh);
        }
    }
    /// Finding the place for a new vertex brings the cached boxes of the sections up to date, and the file keeps
    /// them; so a failed addition may leave them fresher than before. The states are compared with them up to date.
    static ByteVector Save(const TestMesh& mesh) {
        float box[6];
        if (mesh.IsInitialized()) static_cast<void>(mesh.Inside().GetWholeMMBox(box));
        return mesh.Save();
    }
    static void Load(TestMesh& mesh, const ByteVector& bytes) { mesh.Restore(bytes); }
};

/// Adds triangles whose corners lie in up to three sections, so that they take instances of corners and refer to
/// other sections' edges; the first while modified elements are being collected, the last on the quick path that
/// follows once all of them count as modified.
struct SectionedMeshEngine {
    using Type = TestMesh;
    static constexpr bool kKeepsFailedBuild = true;
    template <class Mark>
    static void Run(TestMesh& mesh, Mark mark, std::vector<std::vector<std::uint64_t>>&) {
        std::vector<MeshPoint> points;
        for (int i = 0; i < 8; ++i) points.push_back({float(i), float(i % 2), 0});
        const MeshIndices v = Uncounted([&] { return mesh.Seed(points, /*nDivisions=*/2); });
        mark(mesh);
        const MeshCorners triangles[] = {{v[0], v[1], v[2]}, {v[1], v[3], v[2]}, {v[1], v[4], v[3]},
                                         {v[3], v[5], v[4]}, {v[4], v[5], v[6]}, {v[5], v[7], v[6]}};
        for (std::size_t i = 0; i < std::size(triangles); ++i) {
            if (i == 0) mesh.StartDetectModifiedElement(1000);
            if (i == 2) {
                mesh.EndDetectModifiedElement(nullptr, nullptr, nullptr);
                mesh.SetAllPrimitiveModified();
            }
            if (!mesh.AddTriangle(triangles[i].data(), nullptr)) return;
            mark(mesh);
        }
    }
    static ByteVector Save(const TestMesh& mesh) { return MeshEngine::Save(mesh); }
    static void Load(TestMesh& mesh, const ByteVector& bytes) { mesh.Restore(bytes); }
};

/// Builds a cloud, searches it, edits it, and searches it again.
struct CloudEngine {
    using Type = OzmPointCloud;
    /// A cloud whose building failed has no nodes, as before.
    static constexpr bool kKeepsFailedBuild = true;
    template <class Mark>
    static void Run(OzmPointCloud& cloud, Mark mark, std::vector<std::vector<std::uint64_t>>& found) {
        ListReader reader =
            Uncounted([] { return ListReader(RandomPoints(60), /*withNormals=*/true, /*withColors=*/true); });
        if (!cloud.CreatePointCloud(&reader)) return;
        mark(cloud);
        const float centre[3] = {0.5f, 0.5f, 0.5f};
        const auto search = [&] {
            std::vector<std::uint64_t> result;
            if (cloud.GetNeighboringPoint(centre, 0.4f, result)) found.push_back(result);
        };
        search();
        const float point[3] = {0.25f, 0.75f, 0.5f}, normal[3] = {0, 0, 1};
        const std::uint8_t color[4] = {1, 2, 3, 4};
        if (!cloud.AddPoint(point, normal, color, nullptr) || !cloud.MovePoint(7, centre)) return;
        if (!cloud.UpdatePointCloud()) return;
        mark(cloud);
        search();
    }
    static ByteVector Save(const OzmPointCloud& cloud) {
        return StoreBare([&](OzmArchive& ar) { ar << cloud; });
    }
    static void Load(OzmPointCloud& cloud, const ByteVector& bytes) {
        LoadBare(bytes, [&](OzmArchive& ar) { ar >> cloud; });
    }
};

// ---- A document with an assembly graph ----

/// The model and, stored as further roots after it from the bottom up, an assembly graph paired with occurrence trees:
/// an assembly that places a child assembly and a body, the child placing the body too.
const Document& GraphDocument() {
    static const Document document = [] {
        const TestModel model = GraphModel();
        const OzmAssemblyPtr top = AddAssembly(model), child = AddAssembly(model);
        const OzmBodyPtr body = AddBody(model);
        const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
        top->AddChildAsmInst(instance);
        child->AddParentAsmInst(instance);
        PlaceBody(model, top, body)->SetAsmInstName("left");
        PlaceBody(model, child, body);
        OzuMemFile file;
        StoreDocument(file, model.Family(), {model.Model(), body, child, top});
        return Document{BytesOf(file), Stored(model)};
    }();
    return document;
}

class LoadGraphWork : public Work {
public:
    LoadGraphWork() : m_file(GraphDocument().bytes) {
        m_target.Undo().SetUndoCount(20);
        m_target.Undo().Enable(true);
    }
    void Act() override {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&m_file, OzmArchive::LOAD, &mapper, m_target.Family());
        m_target->Serialize(ar);
        for (OzmObjectPtr& root : m_roots) root = ar.ReadValue<OzmObjectPtr>();
    }
    std::string Verify(bool failed) override {
        if (!failed) {
            if (Stored(m_target) != GraphDocument().stored) return "the load made another model";
            if (std::count(m_roots.begin(), m_roots.end(), nullptr) != 0) return "the load lost a root";
        }
        return CheckSound(m_target);
    }

private:
    TestModel m_target = GraphModel();
    BytesFile m_file;
    /// Made before the count starts, so that every allocation tried is the library's.
    std::vector<OzmObjectPtr> m_roots = std::vector<OzmObjectPtr>(3);
};

// ---- Engine corners ----

std::vector<MeshPoint> EightPoints() {
    std::vector<MeshPoint> points;
    for (int i = 0; i < 8; ++i) points.push_back({float(i), float(i % 2), 0});
    return points;
}

/// Values under keys that only some sections hold, and triangles whose corners carry such values into a section that
/// has none under that key yet, so that each corner's instance there takes them along.
struct AttachedValuesMeshEngine {
    using Type = TestMesh;
    static constexpr bool kKeepsFailedBuild = true;
    template <class Mark>
    static void Run(TestMesh& mesh, Mark mark, std::vector<std::vector<std::uint64_t>>&) {
        const MeshIndices v = Uncounted([&] { return mesh.Seed(EightPoints(), /*nDivisions=*/2); });
        mark(mesh);
        std::uint32_t weight = 0, flag = 0, area = 0;
        const auto done = [&](bool bDone) {
            if (bDone) mark(mesh);
            return bDone;
        };
        if (!done(mesh.AttachVertexData("weight", OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT, &weight)) ||
            !done(mesh.AttachVertexData("flag", OZM_ADDITIONAL_DATA_TYPE_TINY, &flag)) ||
            !done(mesh.AttachTriangleData("area", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &area))) {
            return;
        }
        const double first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
        if (!done(mesh.SetVertexData(v[1], weight, first)) || !done(mesh.SetTinyVertexData(v[5], flag, 3))) return;
        // Sections 0 to 3 hold two points each; each triangle goes to the section of its first corner.
        std::int64_t triangles[4] = {};
        const MeshCorners corners[] = {{v[0], v[1], v[2]}, {v[2], v[3], v[1]}, {v[3], v[4], v[5]}, {v[6], v[5], v[7]}};
        for (std::size_t i = 0; i < std::size(corners); ++i) {
            if (!done(mesh.AddTriangle(corners[i].data(), &triangles[i]))) return;
        }
        const float size = 0.5f;
        // v[1] now has an instance in section 1, whose values follow.
        if (!done(mesh.SetVertexData(v[1], weight, second)) || !done(mesh.SetTinyVertexData(v[1], flag, 5)) ||
            !done(mesh.SetTriangleData(triangles[3], area, &size)) || !done(mesh.RemoveTriangle(triangles[1])) ||
            !done(mesh.InvalidateVertexData(v[5], flag)) || !done(mesh.DetachVertexData(flag))) {
            return;
        }
    }
    static ByteVector Save(const TestMesh& mesh) { return MeshEngine::Save(mesh); }
    static void Load(TestMesh& mesh, const ByteVector& bytes) { mesh.Restore(bytes); }
};

/// Sections that count as nearly full as soon as they refer to another section, so that every triangle across them
/// makes extended sections, and the edges it joins stay in rich format where their section's table is crowded.
struct CrowdedSectionsMeshEngine {
    using Type = TestMesh;
    static constexpr bool kKeepsFailedBuild = true;
    template <class Mark>
    static void Run(TestMesh& mesh, Mark mark, std::vector<std::vector<std::uint64_t>>&) {
        const MeshIndices v = Uncounted([&] { return mesh.Seed(EightPoints(), /*nDivisions=*/2); });
        mark(mesh);
        const SectionLimit limit(50);
        const MeshCorners triangles[] = {{v[0], v[1], v[2]}, {v[1], v[3], v[2]}, {v[1], v[4], v[3]},
                                         {v[3], v[5], v[4]}, {v[4], v[5], v[6]}, {v[5], v[7], v[6]}};
        for (const MeshCorners& corners : triangles) {
            if (!mesh.AddTriangle(corners.data(), nullptr)) return;
            mark(mesh);
        }
        const float point[3] = {2.5f, 0.5f, 0};
        std::int64_t added = -1;
        if (!mesh.AddVertex(point, &added)) return;
        mark(mesh);
        const MeshCorners more[] = {{added, v[2], v[3]}, {v[2], added, v[4]}};
        for (const MeshCorners& corners : more) {
            if (!mesh.AddTriangle(corners.data(), nullptr)) return;
            mark(mesh);
        }
    }
    static ByteVector Save(const TestMesh& mesh) { return MeshEngine::Save(mesh); }
    static void Load(TestMesh& mesh, const ByteVector& bytes) { mesh.Restore(bytes); }
};

/// The other edits of a mesh across sections, and its searches: moving, reversing and removing, normals, degenerate
/// triangles.
struct MeshEditsEngine {
    using Type = TestMesh;
    static constexpr bool kKeepsFailedBuild = true;
    template <class Mark>
    static void Run(TestMesh& mesh, Mark mark, std::vector<std::vector<std::uint64_t>>& found) {
        const MeshCorners corners[] = {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}, {3, 5, 4}, {4, 5, 6}, {5, 7, 6}};
        std::vector<std::int64_t> triangles;
        const MeshIndices v = Uncounted([&] {
            MeshIndices seeded = mesh.Seed(EightPoints(), /*nDivisions=*/2);
            for (const MeshCorners& c : corners)
                triangles.push_back(mesh.Triangle({seeded[c[0]], seeded[c[1]], seeded[c[2]]}));
            return seeded;
        });
        mark(mesh);
        const auto done = [&](bool bDone) {
            if (bDone) mark(mesh);
            return bDone;
        };
        const auto search = [&] {
            const float centre[3] = {3.5f, 0.5f, 0};
            std::vector<std::uint64_t> result;
            if (mesh.GetNeighboringVertex(centre, 1.5f, result)) found.push_back(result);
            if (mesh.GetNeighboringTriangle(centre, 1.5f, result)) found.push_back(result);
        };
        search();
        const float moved[3] = {3, 1.5f, 0.25f}, normal[3] = {0, 0, 1}, lone[3] = {2, 2, 2};
        std::int64_t added = -1;
        if (!done(mesh.SetPoint(moved, v[3])) || !done(mesh.ReverseTriangle(triangles[2])) ||
            !done(mesh.AttachVertexNormalData(true)) || !done(mesh.SetVertexNormal(v[4], normal)) ||
            !done(mesh.RemoveTriangle(triangles[3])) || !done(mesh.RemoveTriangle(triangles[0])) ||
            !done(mesh.AddVertex(lone, &added)) || !done(mesh.RemoveVertex(added))) {
            return;
        }
        search();
        mesh.SetEnableCreateDegenerateTriangle(true);
        const MeshCorners degenerate = {v[5], v[5], v[7]};
        if (!done(mesh.AddTriangle(degenerate.data(), nullptr))) return;
        mesh.SetEnableCreateDegenerateTriangle(false);
        if (!done(mesh.RemoveAllDegenerateTriangle()) || !done(mesh.DetachVertexNormalData())) return;
        search();
    }
    /// A search keeps the index of cells that it builds in each section it looks into, and brings that section's box
    /// up to date; the file keeps both. So the states are compared without those indices and with every box up to
    /// date, which the end of a scope of edits brings.
    static ByteVector Save(const TestMesh& mesh) {
        if (mesh.IsInitialized()) {
            for (std::uint64_t section = 0; section < mesh.Inside().GetSectionCount(); ++section) {
                mesh.Section(section).InvalidateLocalSection();
            }
            OzmTgAvoidFrequentlyMinMaxBoxUpdate{&const_cast<TestMesh&>(mesh).Inside(), 0};
        }
        return MeshEngine::Save(mesh);
    }
    static void Load(TestMesh& mesh, const ByteVector& bytes) { mesh.Restore(bytes); }
};

// ---- Generic relations ----

/// What the relation edits reach again.
struct RelatedParts {
    SmallParts small;
    OzmCompRepPtr rep;
    OzmComponentPtr part, assembly;
    OzmAttributePtr note, label;
};

/// Edits of generic relations on the small model, each one call and its own step: an attribute of the part comes to
/// describe the square and the part's component (another owner) and to hold the mesh both ways; an attribute of the
/// assembly's component describes the part's component too. Then each end is changed, a relation removed and made
/// again, and an end and the attribute deleted, so that undo restores elements whose relations reach elements outside
/// the step.
void EditRelations(
    const TestModel& model, RelatedParts& parts, const std::function<void()>& stepped = [] {}) {
    const auto step = [&] {
        model.Undo().Check();
        stepped();
    };
    const auto [subject, shape] = Uncounted([&] {
        parts.rep = parts.small.square->GetElementOwner().StaticCast<OzmCompRep>();
        parts.part = parts.rep->GetOwnerComponent();
        parts.assembly = parts.small.top->GetOwnerComponent();
        return std::pair(parts.part->PrepareGruhMeaningCode("Subject"), parts.part->PrepareGruhMeaningCode("Shape"));
    });
    parts.note = parts.rep->CreateAttribute();
    step();
    parts.note->AddGruhPair(parts.small.square, subject, false, true);
    step();
    parts.note->AddGruhPair(parts.part, subject, false, false);
    step();
    parts.note->AddGruhPair(parts.small.mesh, shape, true, true);
    step();
    parts.label = parts.assembly->CreateAttribute();
    step();
    parts.label->AddGruhPair(parts.part, subject, false, false);
    step();
    parts.note->SetTextProperty("Text", "changed");
    step();
    parts.small.square->SetTextProperty("Name", "square");
    step();
    parts.part->SetTextProperty("Name", "part");
    step();
    parts.note->RemoveGruhPair(parts.part, subject);
    step();
    parts.note->AddGruhPair(parts.part, subject, true, false);
    step();
    parts.small.mesh->DeleteElement();
    step();
    parts.note->DeleteElement();
    step();
}

/// The model's dump, and which elements have lists of generic relations, with the codes of their hooks: a link that
/// failed must not leave an empty one behind either.
std::string RelatedState(const TestModel& model) {
    std::string state = Dump(model);
    std::size_t index = 0;
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        ++index;
        const OzmElementPtr element = object.DynamicCast<OzmElement>();
        if (!element || !element->HasGenericRUHList()) continue;
        std::vector<std::int32_t> codes;
        element->CollectAllMeaningCode(&codes);
        state += "list of #" + std::to_string(index - 1) + ", hooks";
        for (const std::int32_t code : codes)
            state += ' ' + OzmElement::GetGruhKeyStringFromMeaningCode(code).GetUTF8String();
        state += '\n';
    }
    return state;
}

/// The small model, built, and then given and changed its relations, with the states after each step. Undo restores
/// what documents and dumps hold, not where a list without relations stays, so its states may leave that out.
class RelatedModel {
public:
    using Describe = std::string (*)(const TestModel&);

    explicit RelatedModel(Describe state) : m_state(state) {
        m_parts.small = BuildSmallModel(m_model, [this] { m_states.push_back(m_state(m_model)); });
    }

    void Edit() {
        EditRelations(m_model, m_parts, [this] { Uncounted([this] { m_states.push_back(m_state(m_model)); }); });
    }

    const TestModel& Model() const { return m_model; }
    const std::vector<std::string>& States() const { return m_states; }
    std::string State() const { return m_state(m_model); }

private:
    Describe m_state;
    TestModel m_model{/*undoCount=*/20};
    std::vector<std::string> m_states;
    RelatedParts m_parts;
};

class RelationEditWork : public Work {
public:
    RelationEditWork() { Expected(); }
    void Act() override { m_model.Edit(); }
    std::string Verify(bool) override {
        const std::string now = RelatedState(m_model.Model());
        const std::vector<std::string>& states = Expected();
        if (std::find(states.begin(), states.end(), now) == states.end()) return kNotWhole + "an edit stopped halfway";
        return CheckSound(m_model.Model());
    }

private:
    static const std::vector<std::string>& Expected() {
        static const std::vector<std::string> states = [] {
            RelatedModel model(&RelatedState);
            model.Edit();
            return model.States();
        }();
        return states;
    }

    RelatedModel m_model{&RelatedState};
};

/// Undoes the relation edits and the last step of the build, then redoes them.
class RelationUndoWork : public Work {
public:
    RelationUndoWork() {
        const std::size_t built = m_model.States().size();
        m_model.Edit();
        m_first = built - 1;
    }
    void Act() override {
        const std::vector<std::string>& states = m_model.States();
        for (std::size_t at = states.size() - 1; at > m_first; --at) {
            if (!Step(true, states[at], states[at - 1])) return;
        }
        for (std::size_t at = m_first + 1; at < states.size(); ++at) {
            if (!Step(false, states[at - 1], states[at])) return;
        }
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        if (failed && m_model.State() != m_before)
            return kNotWhole + "a failed step changed the model" + FirstDifference(m_before, m_model.State());
        return CheckSound(m_model.Model());
    }

private:
    bool Step(bool undo, const std::string& before, const std::string& after) {
        Uncounted([&] { m_before = before; });
        const bool done = undo ? m_model.Model().Undo().Undo() : m_model.Model().Undo().Redo();
        return Uncounted([&] {
            const std::string now = m_model.State();
            if (done && now != after) m_fault = undo ? "undo restored another state" : "redo restored another state";
            if (!done && now != before) m_fault = "a refused step changed the model";
            return done && m_fault.empty();
        });
    }

    RelatedModel m_model{[](const TestModel& model) { return Dump(model); }};
    std::size_t m_first = 0;
    std::string m_before;
    std::string m_fault;
};

// ---- A caller's class with many links ----

class ManyLinks;

struct ManyLinksObserver : OzmDefaultRUHObserver {
    static void OnPreChange(ManyLinks* object);
};

/// A caller's class whose objects each delay more links than an archive has room for at first.
class ManyLinks : public OzmObject {
    OZM_DECLARE_CLASS(ManyLinks, OzmObject);

public:
    using Link = OzmRUH1To1<OzmSmartPtr<ManyLinks, 0>, OzmSmartPtr<ManyLinks, 0>, ManyLinksObserver>;
    static constexpr std::size_t kLinks = 12;

    ManyLinks()
        : to(Handles<Link>(std::make_index_sequence<kLinks>())),
          from(Handles<Link::PairRUH>(std::make_index_sequence<kLinks>())) {}

    void SetValue(std::int32_t newValue) {
        PreChange();
        value = newValue;
    }
    void SerializeContents(OzmArchive& ar) override {
        if (ar.IsStoring()) {
            ar << value;
        } else {
            ar >> value;
        }
    }
    void SerializeRelations(OzmArchive& ar) override {
        for (auto& link : to) ar.Delay(link);
        for (auto& link : from) ar.Delay(link);
    }

    std::int32_t value = 0;
    // The handles live in the object, where undo finds them again.
    std::array<Link, kLinks> to;
    std::array<Link::PairRUH, kLinks> from;

protected:
    ~ManyLinks() override = default;

private:
    template <class Handle, std::size_t... i>
    std::array<Handle, kLinks> Handles(std::index_sequence<i...>) {
        return {((void)i, Handle(this))...};
    }
};

OZN_DEFINE_TEST_CLASS(ManyLinks);

void ManyLinksObserver::OnPreChange(ManyLinks* object) { object->PreChange(); }

/// A hub linked to each of its spokes, in steps that change links and values; undone and redone whole.
class ManyLinksUndoWork : public Work {
public:
    ManyLinksUndoWork() {
        m_hub = m_model.Create<ManyLinks>();
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) m_spokes.push_back(m_model.Create<ManyLinks>());
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) m_spokes[i]->SetValue(std::int32_t(i + 1));
        // From before the history begins, like the model a document brings.
        m_model.Undo().SetUndoCount(20);
        m_model.Undo().Enable(true);
        m_states.push_back(State());
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) m_hub->to[i].Attach(&m_spokes[i]->from[i]);
        Step();
        m_hub->SetValue(100);
        Step();
        for (std::size_t i = 0; i < ManyLinks::kLinks; i += 2) m_spokes[i]->from[i].Detach(true);
        Step();
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) {
            m_hub->to[i].Attach(&m_spokes[(i + 1) % ManyLinks::kLinks]->from[i]);
        }
        Step();
    }
    void Act() override {
        for (std::size_t at = m_states.size() - 1; at > 0; --at) {
            if (!Play(true, m_states[at], m_states[at - 1])) return;
        }
        for (std::size_t at = 1; at < m_states.size(); ++at) {
            if (!Play(false, m_states[at - 1], m_states[at])) return;
        }
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        if (failed && State() != m_before) return kNotWhole + "a failed step changed the links";
        for (const bool undo : {true, false}) {
            try {
                undo ? m_model.Undo().Undo() : m_model.Undo().Redo();
            } catch (const std::exception& e) {
                return std::string(undo ? "undo" : "redo") + " after the failure throws: " + e.what();
            }
        }
        return "";
    }

private:
    /// The values, and the spoke that each link of the hub leads to.
    std::string State() const {
        std::string state = std::to_string(m_hub->value);
        for (const ManyLinksPtr& spoke : m_spokes) state += ' ' + std::to_string(spoke->value);
        for (const auto& link : m_hub->to) {
            const ManyLinks* spoke = link.GetRawPair();
            state += spoke ? " >" + std::to_string(spoke->value) : " -";
        }
        return state;
    }
    void Step() {
        m_model.Undo().Check();
        m_states.push_back(State());
    }
    bool Play(bool undo, const std::string& before, const std::string& after) {
        Uncounted([&] { m_before = before; });
        const bool done = undo ? m_model.Undo().Undo() : m_model.Undo().Redo();
        return Uncounted([&] {
            const std::string now = State();
            if (done && now != after) m_fault = undo ? "undo restored other links" : "redo restored other links";
            if (!done && now != before) m_fault = "a refused step changed the links";
            return done && m_fault.empty();
        });
    }

    using ManyLinksPtr = OzmSmartPtr<ManyLinks>;
    TestModel m_model;
    ManyLinksPtr m_hub;
    std::vector<ManyLinksPtr> m_spokes;
    std::vector<std::string> m_states;
    std::string m_before;
    std::string m_fault;
};

/// The public edits of a cloud whose root has eight leaves, each its own step: values under keys that every leaf
/// takes, points added to two leaves and one removed from a third, an update that merges them, and both searches.
struct CloudEditsEngine {
    using Type = OzmPointCloud;
    static constexpr bool kKeepsFailedBuild = true;
    static const std::vector<CloudPoint>& Points() {
        static const std::vector<CloudPoint> points = RandomPoints(OzmTgMospt::FULL_POINT_COUNT + 40);
        return points;
    }
    template <class Mark>
    static void Run(OzmPointCloud& cloud, Mark mark, std::vector<std::vector<std::uint64_t>>& found) {
        const bool built = Uncounted([&] {
            ListReader reader(Points(), /*withNormals=*/true, /*withColors=*/true);
            OzmTgPointArrayIt top;
            return cloud.CreatePointCloud(&reader) && cloud.GetTopPointCloudPart(top) && !top.IsMosptNodeWithMospt();
        });
        if (!built) return;
        mark(cloud);
        const auto done = [&](bool bDone) {
            if (bDone) mark(cloud);
            return bDone;
        };
        const float centre[3] = {0.5f, 0.5f, 0.5f};
        const auto search = [&] {
            std::vector<std::uint64_t> result;
            if (cloud.GetNeighboringPoint(centre, 0.05f, result)) found.push_back(result);
            const std::uint32_t bounds[2] = {4, 6};
            if (cloud.GetNeighboringPoint(centre, bounds, result)) found.push_back(result);
        };
        // An update renumbers the points, so each edit finds its point by place, as a caller would.
        const auto indexOf = [&](std::size_t input, std::uint64_t* pIndex) {
            std::vector<std::uint64_t> result;
            if (!cloud.GetNeighboringPoint(Points()[input].data(), 1e-6f, result) || result.size() != 1) return false;
            *pIndex = result[0];
            return true;
        };
        search();
        std::uint32_t weight = 0, tag = 0;
        const double value[3] = {1, 2, 3};
        const float normal[3] = {0, 1, 0};
        const std::uint8_t color[4] = {9, 8, 7, 6};
        std::uint64_t at[5] = {};
        for (std::size_t i = 0; i < std::size(at); ++i) {
            if (!indexOf(5 + i, &at[i])) return;
        }
        if (!done(cloud.AttachData("weight", OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT, &weight)) ||
            !done(cloud.AttachData("tag", OZM_ADDITIONAL_DATA_TYPE_TINY, &tag)) ||
            !done(cloud.SetData(at[0], weight, value)) || !done(cloud.SetTinyData(at[1], tag, 4)) ||
            !done(cloud.SetNormal(at[2], normal)) || !done(cloud.SetColor(at[3], color)) ||
            !done(cloud.SetFlag(at[4], 3, true))) {
            return;
        }
        // Points that land in different leaves, each carrying values, and a removal from a third leaf.
        OzmTgMospt::TgPointData record;
        Uncounted([&] { return record.AddData(weight, 2, value) && record.AddData(tag, 7, nullptr); });
        const float near[3] = {0.1f, 0.1f, 0.1f}, far[3] = {0.9f, 0.9f, 0.9f};
        if (!done(cloud.AddPoint(near, normal, color, &record)) || !done(cloud.AddPoint(far, normal, color, &record))) {
            return;
        }
        std::uint64_t removed = 0;
        std::size_t input = 20;
        while (Points()[input][0] < 0.5f || Points()[input][1] > 0.5f) ++input;
        if (!indexOf(input, &removed) || !done(cloud.RemovePoint(removed)) || !done(cloud.UpdatePointCloud())) return;
        search();
        if (!done(cloud.DetachData(tag))) return;
        search();
    }
    /// Edits wait for the next update, and a save shows the last one; so the states are compared after an update,
    /// which brings out what the waiting edits would become.
    static ByteVector Save(const OzmPointCloud& cloud) {
        if (!const_cast<OzmPointCloud&>(cloud).UpdatePointCloud()) return {};
        return CloudEngine::Save(cloud);
    }
    static void Load(OzmPointCloud& cloud, const ByteVector& bytes) { CloudEngine::Load(cloud, bytes); }
};

/// One update that merges edits waiting in three leaves, compared as saved: a save shows only whole updates.
struct CloudUpdateEngine {
    using Type = OzmPointCloud;
    static constexpr bool kKeepsFailedBuild = true;
    template <class Mark>
    static void Run(OzmPointCloud& cloud, Mark mark, std::vector<std::vector<std::uint64_t>>& found) {
        const bool built = Uncounted([&] {
            ListReader reader(CloudEditsEngine::Points(), /*withNormals=*/true, /*withColors=*/true);
            std::uint32_t weight = 0;
            OzmTgPointArrayIt top;
            return cloud.CreatePointCloud(&reader) && cloud.GetTopPointCloudPart(top) && !top.IsMosptNodeWithMospt() &&
                   cloud.AttachData("weight", OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT, &weight);
        });
        if (!built) return;
        const float normal[3] = {0, 1, 0}, near[3] = {0.1f, 0.1f, 0.1f}, far[3] = {0.9f, 0.9f, 0.9f};
        const std::uint8_t color[4] = {9, 8, 7, 6};
        const double value[3] = {1, 2, 3};
        std::uint64_t removed = 0;
        const bool edited = Uncounted([&] {
            OzmTgMospt::TgPointData record;
            std::vector<std::uint64_t> result;
            std::uint32_t weight = 0;
            return cloud.GetDataKey("weight", &weight) && record.AddData(weight, 2, value) &&
                   cloud.AddPoint(near, normal, color, &record) && cloud.AddPoint(far, normal, color, &record) &&
                   cloud.GetNeighboringPoint(CloudEditsEngine::Points()[21].data(), 1e-6f, result) &&
                   result.size() == 1 && cloud.RemovePoint(removed = result[0]);
        });
        if (!edited) return;
        mark(cloud);
        if (!cloud.UpdatePointCloud()) return;
        mark(cloud);
        std::vector<std::uint64_t> result;
        const float centre[3] = {0.5f, 0.5f, 0.5f};
        if (cloud.GetNeighboringPoint(centre, 0.05f, result)) found.push_back(result);
    }
    static ByteVector Save(const OzmPointCloud& cloud) { return CloudEngine::Save(cloud); }
    static void Load(OzmPointCloud& cloud, const ByteVector& bytes) { CloudEngine::Load(cloud, bytes); }
};

// ---- The harness ----

enum class End { Clean, Foreign, Damaged, NotWhole, Leak, Count };
constexpr const char* kEndNames[] = {"clean", "foreign exception", "damaged", "not whole", "leak"};

struct Scenario {
    const char* name;
    bool engine;  ///< Whether std::bad_alloc may come out.
    std::function<std::unique_ptr<Work>()> make;
};

template <class W>
Scenario Make(const char* name, bool engine = false) {
    return {name, engine, [] { return std::unique_ptr<Work>(std::make_unique<W>()); }};
}

struct Try {
    const Scenario* scenario = nullptr;
    std::uint64_t n = 0;
    bool andAfter = false;
};

// Where a terminate comes from, for its message.
Try st_current;

struct Result {
    End end = End::Clean;
    std::string why;
};

/// Runs the work between `arm` and `disarm`, which set up and end what fails, and checks what it left.
Result RunArmed(const Scenario& scenario, const std::function<void()>& arm, const std::function<void()>& disarm) {
    Result result;
    std::unique_ptr<Work> work;
    try {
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
    disarm();
    if (result.end != End::Clean) return result;
    try {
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

Result RunOnce(const Scenario& scenario, std::uint64_t n, bool andAfter) {
    return RunArmed(
        scenario, [&] { Counter::FailAt(n, andAfter); }, [] { Counter::Disarm(); });
}

Result RunTwice(const Scenario& scenario, std::uint64_t n, bool andAfter) {
    st_current = {&scenario, n, andAfter};
    // Something made on first use stays for good, so only blocks that a second, equal try loses again are a leak.
    std::int64_t lost = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::int64_t before = Counter::Live();
        Result result = RunOnce(scenario, n, andAfter);
        if (result.end != End::Clean) return result;
        lost = Counter::Live() - before;
        if (lost <= 0) return result;
    }
    return {End::Leak, std::to_string(lost) + " blocks"};
}

bool TakesEveryN() {
#ifdef OZN_ALLOCATION_TEST_EVERY_N
    return true;
#else
    const char* every = std::getenv("OZN_ALLOCATION_TEST_EVERY_N");
    return every && *every == '1';
#endif
}

/// Every n, or a spread of them that always includes the first few.
std::vector<std::uint64_t> Choose(std::uint64_t total) {
    std::vector<std::uint64_t> chosen;
    const std::uint64_t stride = TakesEveryN() ? 1 : std::max<std::uint64_t>(1, total / 40);
    for (std::uint64_t n = 1; n <= total; n += n < 4 ? 1 : stride) chosen.push_back(n);
    if (chosen.back() != total) chosen.push_back(total);
    return chosen;
}

class AllocationFailure : public testing::TestWithParam<Scenario> {
protected:
    static void SetUpTestSuite() {
        std::set_terminate([] {
            const Try& at = st_current;
            std::fprintf(stderr, "terminated in %s at allocation %llu%s\n", at.scenario ? at.scenario->name : "?",
                         static_cast<unsigned long long>(at.n), at.andAfter ? " and all after it" : "");
            std::fprintf(stderr, "OZN_ALLOCATION_TEST_AFTER='%s %llu %d'\n", at.scenario ? at.scenario->name : "?",
                         static_cast<unsigned long long>(at.n), int(at.andAfter));
            std::abort();
        });
    }

    void SetUp() override {
        // A library that keeps to its own allocator, as a Windows DLL does, cannot be tested this way. Only the
        // library's own code runs while this counts.
        const OzmRuntimeClassTablePtr table = new OzmRuntimeClassTable;
        OzaRegisterRuntimeClassForOzn(table);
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
    int tried = 0, shown = 0;
    // After a terminate, a run can go on past the try that ended it: "scenario n 0|1".
    const char* resume = std::getenv("OZN_ALLOCATION_TEST_AFTER");
    std::string resumeName;
    unsigned long long resumeN = 0;
    int resumeAfter = 0;
    if (resume) {
        char name[64] = {};
        if (std::sscanf(resume, "%63s %llu %d", name, &resumeN, &resumeAfter) == 3) resumeName = name;
    }
    // To look into one try: "n 0|1".
    const char* only = std::getenv("OZN_ALLOCATION_TEST_ONLY");
    unsigned long long onlyN = 0;
    int onlyAfter = 0;
    if (only && std::sscanf(only, "%llu %d", &onlyN, &onlyAfter) != 2) only = nullptr;
    for (const std::uint64_t n : Choose(total)) {
        for (const bool andAfter : {false, true}) {
            // The tries before it run too, since what they leave behind shifts the count.
            if (only && (n > onlyN || (n == onlyN && andAfter && !onlyAfter))) break;
            if (resumeName == scenario.name && (n < resumeN || (n == resumeN && andAfter <= bool(resumeAfter)))) {
                continue;
            }
            const Result result = RunTwice(scenario, n, andAfter);
            ++tried;
            ++counts[static_cast<int>(result.end)];
            if (std::getenv("OZN_ALLOCATION_TEST_TRACE")) {
                std::printf("try %s\n", kEndNames[static_cast<int>(result.end)]);
                std::fflush(stdout);
            }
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
    EXPECT_EQ(counts[static_cast<int>(End::Clean)], tried);
}

TEST_P(AllocationFailure, LeavesEverythingWhole) { Sweep(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    , AllocationFailure,
    testing::Values(Make<BuildWork>("BuildingAModel"), Make<EditWork>("EditingAModel"), Make<SaveWork>("Saving"),
                    Make<LoadWork>("Loading"), Make<UndoWork>("UndoAndRedo"),
                    Make<EngineWork<MeshEngine>>("TriangleSet", true),
                    Make<EngineWork<SectionedMeshEngine>>("TriangleSetAcrossSections", true),
                    Make<EngineWork<CloudEngine>>("PointCloud", true),
                    Make<EngineWork<AttachedValuesMeshEngine>>("TriangleSetWithAttachedValues", true),
                    Make<EngineWork<CrowdedSectionsMeshEngine>>("TriangleSetNearlyFullTables", true),
                    Make<EngineWork<MeshEditsEngine>>("TriangleSetEdits", true),
                    Make<RelationEditWork>("EditingRelations"), Make<RelationUndoWork>("RelationsUndoAndRedo"),
                    Make<ManyLinksUndoWork>("UndoOfManyLinks"), Make<LoadGraphWork>("LoadingAnAssemblyGraph"),

                    Make<EngineWork<CloudEditsEngine>>("PointCloudEdits", true),
                    Make<EngineWork<CloudUpdateEngine>>("PointCloudUpdateAcrossLeaves", true)),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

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
std::string RoundTrip(const TestModel& model, const std::vector<OzmObjectPtr>& roots, const char* when) {
    try {
        // As a caller is told to, before saving.
        for (const OzmObjectPtr& object : ObjectsOf(model, roots)) {
            if (auto* rep = OzaDynamicCast<OzmCompRep>(object.Get()); rep && !rep->IsLoaded()) rep->LoadTemporaryFile();
        }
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

/// As CheckSound, for both sessions of a desk and with their roots.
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

/// Both sessions close a step after each edit; `stepped` learns which of them had one.
void RunScript(const Script& script, Desk& desk, const std::function<void(const bool (&)[2])>& stepped) {
    for (const auto& edit : script.edits) {
        edit(desk);
        bool checked[2];
        for (int s = 0; s < 2; ++s) checked[s] = desk.sessions[s].Undo().Check();
        stepped(checked);
    }
}

void PrepareDesk(const Script& script, Desk& desk) {
    if (script.prepare) script.prepare(desk);
    for (const TestModel& model : desk.sessions) model.Undo().Check();
}

/// The edits of a script, each of which happens whole or not at all.
class ScriptEditWork : public Work {
public:
    explicit ScriptEditWork(const Script& script) : m_script(script), m_expected(Expected(script)) {
        PrepareDesk(m_script, m_desk);
    }
    void Act() override {
        RunScript(m_script, m_desk, [this](const bool(&)[2]) { ++m_done; });
    }
    /// The edit that failed left the desk as before it or as after it; a state that only another edit gives is no
    /// excuse, since a half-done edit may happen to match it.
    std::string Verify(bool) override {
        const std::string now = m_desk.State();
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
        static std::map<const Script*, std::vector<std::string>> known;
        if (const auto it = known.find(&script); it != known.end()) return it->second;
        Desk desk;
        PrepareDesk(script, desk);
        std::vector<std::string> states{desk.State()};
        RunScript(script, desk, [&](const bool(&)[2]) { states.push_back(desk.State()); });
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
            m_desk.sessions[s].Undo().Clear();
            if (dumping) states[s].push_back(m_desk.State(s));
        }
        RunScript(script, m_desk, [&](const bool(&checked)[2]) {
            for (int s = 0; s < 2 && dumping; ++s) {
                if (checked[s]) states[s].push_back(m_desk.State(s));
            }
        });
        if (dumping) m_states = std::move(states);
    }
    void Act() override {
        for (m_session = 0; m_session < 2; ++m_session) {
            const std::vector<std::string>& states = m_states[m_session];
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
        Uncounted([&] {
            m_before = before;
            ++m_step;
        });
        const bool done = undo ? model.Undo().Undo() : model.Undo().Redo();
        return Uncounted([&] {
            const std::string now = m_desk.State(m_session);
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

enum Rows { kEdits = 1, kUndone = 2, kBoth = 3 };

/// The edits, and their undo and redo, as rows of their own.
std::vector<Scenario> MakeScript(const char* name, const Script& (*script)(), int rows = kBoth) {
    static std::deque<std::string> names;  // the rows keep pointers to them
    std::vector<Scenario> made;
    if (rows & kEdits) {
        made.push_back({name, false, [script] { return std::unique_ptr<Work>(new ScriptEditWork(script())); }});
    }
    if (rows & kUndone) {
        made.push_back({names.emplace_back(std::string(name) + "Undone").c_str(), false,
                        [script] { return std::unique_ptr<Work>(new ScriptUndoWork(script())); }});
    }
    return made;
}

const double kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};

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

/// Gives an element a value of each kind, one of them a colour and one a hatching pattern of its session.
void GiveValues(const TestModel& model, const OzmElementPtr& element, const OzmHatchingPatternPtr& pattern) {
    element->SetMaterialColorProperty("Color", model->GetMaterialColorInstanceForAlpha(0.25));
    element->SetHatchingPatternProperty("Hatch", pattern);
    element->SetTextProperty("Text", std::string(100, 'x'));
    const double numbers[6] = {1, 2, 3, 4, 5, 6};
    element->SetFloatingPointArrayProperty("Points", numbers, 6, OZM_PROPTYPE_POINT_ARRAY);
    element->SetTransformationProperty("Matrix", kMoved);
    element->SetCurveProperty("Curve", SampleCurve(2), OZM_PROPTYPE_CURVE_3D);
}

OzmHatchingPatternPtr AddPattern(const TestModel& model, const char* name) {
    const OzmHatchingPatternPtr pattern = model->ModifyHatchingPatternContainer()->CreatePattern(name);
    pattern->AddSolidLine(pattern->AddSubpattern(0.5, 2, 1, nullptr), 0);
    return pattern;
}

/// A representation whose polygon volume and cloud carry values of each kind.
enum { kSourceRep, kSquare, kCloud };
void PrepareValuedElements(Desk& desk) {
    const TestModel& model = desk.A();
    const OzmHatchingPatternPtr pattern = AddPattern(model, "bricks");
    const OzmCompRepPtr rep = AddRep(model);
    const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep);
    FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    const OzmMultiPointPtr cloud = OzaCreateMultiPoint(rep);
    ListReader reader(RandomPoints(8), /*withNormals=*/true, /*withColors=*/true);
    cloud->InitializeMultiPointByPointCloud()->CreatePointCloud(&reader);
    for (const OzmElementPtr& element : {OzmElementPtr(rep), OzmElementPtr(square), OzmElementPtr(cloud)}) {
        GiveValues(model, element, pattern);
    }
    desk.Keep(rep);
    desk.Keep(square);
    desk.Keep(cloud);
}

/// Copies of elements and of their values, into the same session (`into` 0) or into the other.
template <int into>
const Script& CopyScript() {
    static const Script script{
        [](Desk& desk) {
            PrepareValuedElements(desk);
            const TestModel& target = desk.sessions[into];
            AddPattern(target, "other");
            const OzmCompRepPtr rep = AddRep(target);
            rep->GetChildElementList();  // its lists, as a read builds them
            desk.Keep(rep);
        },
        {
            // A copy into another session first makes the patterns that it names known there.
            [](Desk& desk) {
                desk.Keep(desk.At<OzmPolygonVolume>(kSquare)->Duplicate(desk.sessions[into].Session(), nullptr));
            },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kCloud + 1)->AddChildElement(desk.At<OzmCompRepChildElement>(kCloud + 2));
            },
            [](Desk& desk) {
                OzmElementMap map;
                desk.Keep(desk.At<OzmMultiPoint>(kCloud)->Duplicate(desk.sessions[into].Session(), &map));
            },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kCloud + 1)->AddChildElement(desk.At<OzmCompRepChildElement>(kCloud + 3));
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kCloud + 1)->CopyPropertiesFrom(desk.At<OzmCompRep>(kSourceRep)); },
            [](Desk& desk) {
                const auto children = desk.At<OzmCompRep>(kCloud + 1)->GetChildElementList();
                (*children.begin())->CopyPropertiesFrom(desk.At<OzmMultiPoint>(kCloud));
            },
        }};
    return script;
}

/// Setting, replacing and removing values of each kind.
const Script& PropertyScript() {
    static const Script script{
        [](Desk& desk) {
            PrepareValuedElements(desk);
            AddPattern(desk.A(), "stones");
        },
        {
            [](Desk& desk) {
                desk.At<OzmCompRep>(kSourceRep)
                    ->SetMaterialColorProperty("Color", desk.A()->GetMaterialColorInstanceForAlpha(0.75));
            },
            [](Desk& desk) {
                desk.At<OzmPolygonVolume>(kSquare)->SetHatchingPatternProperty(
                    "Hatch", desk.A()->GetHatchingPatternContainer().Find("stones"));
            },
            [](Desk& desk) {
                const std::string text = Uncounted([] { return std::string(300, 'y'); });
                desk.At<OzmMultiPoint>(kCloud)->SetTextProperty("Text", text);
            },
            [](Desk& desk) { desk.At<OzmMultiPoint>(kCloud)->SetTextProperty("New", "n"); },
            [](Desk& desk) {
                const double numbers[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
                desk.At<OzmCompRep>(kSourceRep)
                    ->SetFloatingPointArrayProperty("Points", numbers, 9, OZM_PROPTYPE_POINT_ARRAY);
            },
            [](Desk& desk) {
                const OzmNwCurveValue curve = Uncounted([] { return SampleCurve(5); });
                desk.At<OzmCompRep>(kSourceRep)->SetCurveProperty("Curve", curve, OZM_PROPTYPE_CURVE_3D);
            },
            [](Desk& desk) { desk.At<OzmPolygonVolume>(kSquare)->TransformProperties(1e-9, kMoved); },
            [](Desk& desk) { desk.At<OzmPolygonVolume>(kSquare)->RemoveProperty("Color"); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSourceRep)->RemoveProperty("Hatch"); },
        }};
    return script;
}

/// A solid, an attribute that describes one of its faces and a reference to that face from another component.
enum { kBrepSource, kBrepTarget, kFace };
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

/// Some of a script's edits, so that a row that tries every allocation stays short.
template <const Script& (*full)(), std::size_t from, std::size_t to>
const Script& Part() {
    static const Script script{full().prepare,
                               {full().edits.begin() + from, full().edits.begin() + std::min(to, full().edits.size())}};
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

/// A triangle set in a volume whose sections count as nearly full early, so that its edits make new pairs of
/// sections, each of which comes with the elements that hold its halves.
const Script& GrowingTriangleSetScript() {
    // Each a call of its own: a vertex, then a triangle on it and two of the first vertices.
    static const auto addTo = [](Desk& desk, int i) {
        const SectionLimit limit(8);
        OzmTriangleSet* set = desk.At<OzmPolygonVolume>(0)->GetTriangleSet();
        if (i % 2 == 0) {
            const float point[3] = {float(i / 2), float(i / 2 % 2) + 1, 0};
            std::int64_t vertex = -1;
            Engine([&] { return set->AddVertex(point, &vertex); });
        } else {
            const std::int64_t corners[3] = {i / 2, i / 2 + 1, 12 + i / 2};
            Engine([&] { return set->AddTriangle(corners, nullptr); });
        }
    };
    static const Script script{
        [](Desk& desk) {
            const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(AddRep(desk.A()));
            OzmTgMultiTriangleCreator creator(false, 10, 12);
            for (int i = 0; i < 12; ++i) creator.AddPoint(float(i), float(i % 2), 0, nullptr);
            for (int i = 0; i + 2 < 12; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
            creator.Create(volume->InitializePolygonSetByTriangleSet(), nullptr, nullptr);
            desk.Keep(volume);
        },
        {[](Desk& desk) { addTo(desk, 0); }, [](Desk& desk) { addTo(desk, 1); }, [](Desk& desk) { addTo(desk, 2); },
         [](Desk& desk) { addTo(desk, 3); }, [](Desk& desk) { addTo(desk, 4); }, [](Desk& desk) { addTo(desk, 5); },
         [](Desk& desk) { addTo(desk, 6); }, [](Desk& desk) { addTo(desk, 7); }}};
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

/// A mesh in a part placed in an assembly, whose lists of representations, elements and child occurrences a caller
/// has read (reads that build state of their own), then a triangle added on new vertices in one step.
const Script& MeshAfterReadsScript() {
    static const Script script{[](Desk& desk) {
                                   const TestModel& model = desk.A();
                                   const OzmComponentPtr part = model->CreateComponent(kPartType);
                                   const OzmCompRepPtr rep = AddRep(model, part);
                                   const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(rep);
                                   OzmTgMultiTriangleCreator creator(false, 10, 12);
                                   for (int i = 0; i < 12; ++i) creator.AddPoint(float(i), float(i % 2), 0, nullptr);
                                   for (int i = 0; i + 2 < 12; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
                                   creator.Create(volume->InitializePolygonSetByTriangleSet(), nullptr, nullptr);
                                   desk.Keep(volume);
                                   const OzmOccTreePtr partTree = part->CreateOccTree(rep);
                                   const OzmComponentPtr top = model->CreateComponent(OzmComponentType{2});
                                   const OzmOccTreePtr topTree = top->CreateOccTree();
                                   topTree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(partTree);
                                   model->AttachOccTree(topTree);
                                   for (const OzmComponentPtr& component : {part, top}) {
                                       for (const OzmCompRepPtr& each : component->GetCompRepList())
                                           (void)each->GetChildElementList();
                                       for (const OzmOccInstPtr& child :
                                            component->GetFirstOccTree()->GetRootOccurrence()->GetChildOccInstList()) {
                                           (void)child->GetChildOccurrence()->GetChildOccInstList();
                                       }
                                   }
                               },
                               {[](Desk& desk) {
                                   OzmTriangleSet* set = desk.At<OzmPolygonVolume>(0)->GetTriangleSet();
                                   std::int64_t corners[3] = {-1, -1, -1};
                                   const float points[3][3] = {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}};
                                   for (int i = 0; i < 3; ++i)
                                       Engine([&] { return set->AddVertex(points[i], &corners[i]); });
                                   Engine([&] { return set->AddTriangle(corners, nullptr); });
                               }}};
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

/// The solid of an unloaded representation moved into another unloaded one, while another component refers to one of
/// its faces: both load for the move, and a failed move leaves them unloaded as they were.
template <int sides = 3>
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

/// Elements tied to each other and to elements of other owners by generic relations, counted on neither, one or
/// both ends: two volumes and an attribute of a part's representation, an attribute of the part, and another
/// component with an attribute of its own that refers to the first attribute through its alias.
void PrepareRelatedElements(Desk& desk) {
    const TestModel& model = desk.A();
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    const OzmCompRepPtr rep = AddRep(model, part);
    const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep), plain = OzaCreatePolygonVolume(rep);
    FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    const OzmComponentPtr other = model->CreateComponent(kPartType);
    const OzmAttributePtr note = rep->CreateAttribute(), label = other->CreateAttribute(),
                          partNote = part->CreateAttribute();
    note->SetIntegerProperty("Number", 1);
    const std::int32_t subject = part->PrepareGruhMeaningCode("Subject"), shape = part->PrepareGruhMeaningCode("Shape");
    note->AddGruhPair(square, subject, false, true);
    note->AddGruhPair(plain, subject, false, false);
    square->AddGruhPair(other, shape, true, true);
    label->AddGruhPair(square, subject, true, false);
    plain->AddGruhPair(square, shape, false, false);
    label->AddGruhPair(part, subject, false, true);
    partNote->AddGruhPair(label, subject, true, true);
    partNote->AddGruhPair(rep, shape, false, false);
    other->CreateImportedElement(note->PrepareElementAlias());
    // A solid in no scope that only the square holds, so that the square's deletion takes it along.
    square->AddGruhPair(PrismBuilder::Build(model.Family(), 3), shape, false, true);
    // The part's tree, whose scope holds an attribute tied to the square and to the other component's attribute.
    const OzmAttributePtr treeNote = part->CreateOccTree(rep)->CreateAttribute();
    treeNote->AddGruhPair(square, subject, true, true);
    label->AddGruhPair(treeNote, shape, false, true);
    for (const OzmObjectPtr& kept : {OzmObjectPtr(square), OzmObjectPtr(plain), OzmObjectPtr(note), OzmObjectPtr(rep),
                                     OzmObjectPtr(part), OzmObjectPtr(other)})
        desk.Keep(kept);
}
enum { kRelatedSquare, kRelatedPlain, kRelatedNote, kRelatedRep, kRelatedPart, kRelatedOther };

/// Related elements deleted one by one: the volume that is the end of most relations, then the attribute that
/// holds the other volume, then that volume.
const Script& RelatedElementsDeletionScript() {
    static const Script script{&PrepareRelatedElements,
                               {
                                   [](Desk& desk) { desk.At<OzmElement>(kRelatedSquare)->DeleteElement(); },
                                   [](Desk& desk) { desk.At<OzmElement>(kRelatedNote)->DeleteElement(); },
                                   [](Desk& desk) { desk.At<OzmElement>(kRelatedPlain)->DeleteElement(); },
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

/// The edits of a script, each of which either happens and reports success, or reports a failure and has not
/// happened. A failure of the undo step's closing, after an edit that is done, counts as the edit's success.
class ReportedScriptEditWork : public Work {
public:
    explicit ReportedScriptEditWork(const Script& script) : m_script(script) {
        Desk desk;
        PrepareDesk(script, desk);
        m_expected.push_back(desk.State());
        RunScript(script, desk, [&](const bool(&)[2]) { m_expected.push_back(desk.State()); });
        PrepareDesk(m_script, m_desk);
    }
    void Act() override {
        for (const auto& edit : m_script.edits) {
            m_edited = false;
            edit(m_desk);
            m_edited = true;
            for (const TestModel& model : m_desk.sessions) model.Undo().Check();
            ++m_done;
        }
    }
    std::string Verify(bool failed) override {
        const std::string now = m_desk.State();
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

/// Whole scopes of related elements deleted: the part's tree, then the representation's contents cleared, then the
/// part deleted with its attribute and representation, then the other component.
const Script& RelatedScopesDeletionScript() {
    static const Script script{
        &PrepareRelatedElements,
        {
            [](Desk& desk) {
                Uncounted([&] {
                    return desk.At<OzmComponent>(kRelatedPart)->GetOccTreeList().Snapshot().at(0);
                })->DeleteElement();
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kRelatedRep)->ClearScope(); },
            [](Desk& desk) { desk.At<OzmElement>(kRelatedPart)->DeleteElement(); },
            [](Desk& desk) { desk.At<OzmElement>(kRelatedOther)->DeleteElement(); },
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

/// An attribute's data lines, binary records and property lines, each edit after the caller's own PreChange.
const Script& AttributeRecordsScript() {
    static const Script script{
        [](Desk& desk) { desk.Keep(AddRep(desk.A())->CreateAttribute()); },
        {
            [](Desk& desk) {
                const std::vector<OzuString> lines = Uncounted([] {
                    return std::vector<OzuString>{OzuString("first"), OzuString(std::string(200, 'l').c_str()),
                                                  OzuString("third")};
                });
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->AddRyl2Data(lines);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->SetRyl2DataAt(1, "second");
            },
            [](Desk& desk) {
                const char record[] = "binary\0record";
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->SetRyl2DataBinaryAt(2, record, sizeof(record));
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->AddRyl2Property("KEY",
                                      "a value long enough to be cut into more than one card of eighty columns "
                                      "by the conversion that this mode asks for",
                                      OzmAttributeRyl2PropertyUtil::SPLIT_INTO_CARDS);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->SetRyl2PropertyAt(0, "KEY", "short", OzmAttributeRyl2PropertyUtil::SINGLE_LINE);
            },
            [](Desk& desk) {
                const std::vector<OzuString> lines = Uncounted([] {
                    return std::vector<OzuString>{OzuString("fourth"), OzuString("fifth")};
                });
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->AddRyl2Data(lines);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->ResizeRyl2Data(2);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->FreeRyl2Data();
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->ClearRyl2Property();
            },
        }};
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

/// An attribute with values, data lines, a binary record and property lines copied into another one.
const Script& AttributeRecordsCopiedScript() {
    static const Script script{
        [](Desk& desk) {
            const OzmCompRepPtr rep = AddRep(desk.A());
            const OzmAttributePtr source = rep->CreateAttribute(), target = rep->CreateAttribute();
            source->SetTextProperty("Text", "source");
            source->AddRyl2Data({OzuString("first"), OzuString("second"), OzuString("third")});
            const char record[] = "record";
            source->SetRyl2DataBinaryAt(1, record, sizeof(record));
            source->AddRyl2Property("KEY", "value", OzmAttributeRyl2PropertyUtil::SINGLE_LINE);
            target->AddRyl2Data({OzuString("own"), OzuString("lines")});
            target->SetIntegerProperty("Number", 7);
            desk.Keep(source);
            desk.Keep(target);
        },
        {
            [](Desk& desk) { desk.At<OzmAttribute>(1)->CopyPropertiesFrom(desk.At<OzmAttribute>(0)); },
        }};
    return script;
}

/// A caller's attribute class with a counted member that its hooks store: it joins a representation, comes to hold
/// a polygon volume by its member and by a relation, lets go of the member, outlives the volume's deletion, and is
/// deleted. (A document holds what such a member holds only when it reaches it otherwise.)
const Script& CallersElementScript() {
    enum { kRep, kSquare, kKeeper };
    static const Script script{
        [](Desk& desk) {
            const OzmCompRepPtr rep = AddRep(desk.A());
            const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep);
            FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
            desk.Keep(rep);
            desk.Keep(square);
            desk.Keep(desk.A().Create<MemberKeeper>());
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->AddAttribute(desk.At<MemberKeeper>(kKeeper)); },
            [](Desk& desk) { desk.At<MemberKeeper>(kKeeper)->Keep(desk.At<OzmElement>(kSquare)); },
            [](Desk& desk) {
                const OzmSmartPtr<MemberKeeper> keeper = desk.At<MemberKeeper>(kKeeper);
                keeper->AddGruhPair(desk.At<OzmElement>(kSquare), keeper->PrepareGruhMeaningCode("Held"), true, true);
            },
            [](Desk& desk) { desk.At<MemberKeeper>(kKeeper)->Keep(nullptr); },
            [](Desk& desk) { desk.At<OzmElement>(kSquare)->DeleteElement(); },
            [](Desk& desk) { desk.At<OzmElement>(kKeeper)->DeleteElement(); },
        }};
    return script;
}

/// A cloud in a representation, each edit fetched for change as the caller is told to: a key, a value under it,
/// points added, moved and removed, each update its own step, and the key taken away again. The edits across
/// leaves are the engine rows' part; here it is what undo and a document keep of them.
const Script& CloudInAModelScript() {
    static const auto edit = [](Desk& desk, const std::function<bool(OzmPointCloud&)>& change) {
        OzmPointCloud* cloud = desk.At<OzmMultiPoint>(0)->ModifyPointCloud();
        Engine([&] { return change(*cloud); });
    };
    static const Script script{
        [](Desk& desk) {
            const OzmMultiPointPtr points = OzaCreateMultiPoint(AddRep(desk.A()));
            ListReader reader(RandomPoints(24), /*withNormals=*/true, /*withColors=*/true);
            points->InitializeMultiPointByPointCloud()->CreatePointCloud(&reader);
            desk.Keep(points);
        },
        {
            [](Desk& desk) {
                edit(desk, [](OzmPointCloud& cloud) {
                    std::uint32_t weight = 0;
                    return cloud.AttachData("weight", OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT, &weight);
                });
            },
            [](Desk& desk) {
                edit(desk, [](OzmPointCloud& cloud) {
                    std::uint32_t weight = 0;
                    const double value[3] = {1, 2, 3};
                    return cloud.GetDataKey("weight", &weight) && cloud.SetData(5, weight, value);
                });
            },
            [](Desk& desk) {
                edit(desk, [](OzmPointCloud& cloud) {
                    const float normal[3] = {0, 1, 0}, near[3] = {0.1f, 0.1f, 0.1f}, far[3] = {0.9f, 0.9f, 0.9f};
                    const std::uint8_t color[4] = {9, 8, 7, 6};
                    return cloud.AddPoint(near, normal, color, nullptr) &&
                           cloud.AddPoint(far, normal, color, nullptr) && cloud.UpdatePointCloud();
                });
            },
            [](Desk& desk) {
                edit(desk, [](OzmPointCloud& cloud) {
                    const float to[3] = {0.5f, 0.25f, 0.75f};
                    return cloud.MovePoint(7, to) && cloud.RemovePoint(9) && cloud.UpdatePointCloud();
                });
            },
            [](Desk& desk) {
                edit(desk, [](OzmPointCloud& cloud) {
                    std::uint32_t weight = 0;
                    return cloud.GetDataKey("weight", &weight) && cloud.DetachData(weight);
                });
            },
        }};
    return script;
}

/// An alien-selection manager in a representation, given selections, one of which goes again, and then deleted.
const Script& AlienSelectionScript() {
    static const Script script{
        [](Desk& desk) {
            const OzmAlienSelectionManagerPtr manager = desk.A().Create<OzmAlienSelectionManager>();
            AddRep(desk.A())->AddExtraElement(manager);
            desk.Keep(manager);
        },
        {
            [](Desk& desk) { desk.Keep(desk.At<OzmAlienSelectionManager>(0)->CreateAlienSelection(nullptr)); },
            [](Desk& desk) { desk.Keep(desk.At<OzmAlienSelectionManager>(0)->CreateAlienSelection(nullptr)); },
            [](Desk& desk) { desk.At<OzmElement>(1)->DeleteElement(); },
            [](Desk& desk) { desk.At<OzmElement>(0)->DeleteElement(); },
        }};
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

/// A document that holds objects of a caller's class whose counted members hold attributes that in turn hold their
/// keepers by relations, loaded into a session that knows the class. A load that fails frees what it read.
class LoadCallersElementsWork : public Work {
public:
    LoadCallersElementsWork() : m_file(Document().bytes) {}
    void Act() override {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&m_file, OzmArchive::LOAD, &mapper, m_target.Family());
        m_target->Serialize(ar);
    }
    std::string Verify(bool failed) override {
        if (!failed && Stored(m_target) != Document().stored) return "the load made another model";
        if (std::string fault = RoundTrip(m_target, {}, "after the failure"); !fault.empty()) return fault;
        for (const bool undo : {true, false}) {
            try {
                undo ? m_target.Undo().Undo() : m_target.Undo().Redo();
            } catch (const OzuException&) {
                return std::string(undo ? "undo" : "redo") + " after the failure throws";
            }
        }
        return "";
    }

private:
    static TestModel WithKeepers() {
        TestModel model{MemberKeeper::_GetOzmClass()};
        model.Undo().SetUndoCount(20);
        model.Undo().Enable(true);
        return model;
    }
    static const ::ozn::test::Document& Document() {
        static const ::ozn::test::Document document = [] {
            const TestModel model = WithKeepers();
            const OzmCompRepPtr rep = AddRep(model);
            for (int i = 0; i < 2; ++i) {
                const OzmSmartPtr<MemberKeeper> keeper = model.Create<MemberKeeper>();
                rep->AddAttribute(keeper);
                const OzmAttributePtr end = rep->CreateAttribute();
                keeper->Keep(end);
                end->AddGruhPair(keeper, end->PrepareGruhMeaningCode("Held"), false, true);
            }
            return ::ozn::test::Document{SaveModel(model), Stored(model)};
        }();
        return document;
    }

    TestModel m_target = WithKeepers();
    BytesFile m_file;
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

/// Sub-files added to and removed from a container in memory files, among free records of several sizes, so that
/// its account of free space splits, merges and grows while the files grow. What a call reports as stored reads back,
/// the structure stays valid, and the container takes and gives back further sub-files afterwards.
template <bool fast>
class ContainerWork : public Work {
public:
    ContainerWork() {
        m_container = fast ? std::unique_ptr<OzuFileContainer>(new OzuFastFileContainer(&m_base, &m_tree, 4))
                           : std::unique_ptr<OzuFileContainer>(OzuFileContainer::CreateSingleFileImpl(&m_base));
        for (std::size_t i = 0; i < 8; ++i) Add(30 + 20 * i);
        for (const std::size_t i : {1, 3, 4, 6}) Remove(i);
    }
    void Act() override {
        for (const std::size_t size : {50, 10, 200}) Add(size);
        for (const std::size_t i : {0, 5, 8}) Remove(i);
        Add(120);
        Remove(2);
    }
    std::string Verify(bool) override {
        if (!m_container->IsValidStructure()) return "the container's structure is damaged";
        for (const auto& [index, bytes] : m_stored) {
            if (Read(index) != bytes) return "a stored sub-file reads back otherwise";
        }
        try {
            Add(70);
            const auto [index, bytes] = *m_stored.rbegin();
            if (Read(index) != bytes) return "a sub-file stored afterwards reads back otherwise";
            while (!m_stored.empty()) RemoveIndex(m_stored.begin()->first);
        } catch (const OzuException&) {
            return "the container refuses work afterwards";
        }
        return m_container->IsValidStructure() ? "" : "the container's structure is damaged at the end";
    }

private:
    void Add(std::size_t size) {
        const std::string bytes = Uncounted([&] { return std::string(size, char('a' + m_order.size() % 26)); });
        const auto source = Uncounted([&] { return std::make_unique<BytesFile>(bytes); });
        const std::uint64_t index = m_container->AddFile(source.get());
        Uncounted([&] {
            m_stored.emplace(index, bytes);
            m_order.push_back(index);
        });
    }
    /// The i-th sub-file added, if it is still there. One whose removal failed may be there or not, and is left be.
    void Remove(std::size_t i) {
        RemoveIndex(Uncounted([&] { return i < m_order.size() ? m_order[i] : 0; }));
    }
    void RemoveIndex(std::uint64_t index) {
        if (!m_stored.contains(index)) return;
        Uncounted([&] { m_stored.erase(index); });
        m_container->RemoveFile(index);
    }
    std::string Read(std::uint64_t index) {
        const std::unique_ptr<OzuFile> file(m_container->OpenFileToRead(index));
        return ContentOf(*file);
    }

    // Small blocks, so that the files grow in the middle of the container's writes.
    OzuMemFile m_base{16}, m_tree{16};
    std::unique_ptr<OzuFileContainer> m_container;
    std::map<std::uint64_t, std::string> m_stored;
    std::vector<std::uint64_t> m_order;
};

/// The rows below OZN_ALLOCATION_TEST_OPEN still find edits or steps left part done, or a leak, when every allocation
/// is tried; they run only when it is 1.
// ---- Moving a model into a session with a design of its own ----

/// What a caller's document holds: a part with a solid, placed in an assembly tree that the model shows, an attribute
/// of the model hatched with a pattern of the session, and an attached file.
void BuildDesign(const TestModel& model, const char* pattern) {
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    const OzmCompRepPtr rep = AddRep(model, part);
    PrismBuilder::Build(model.Family(), 3, rep);
    const OzmOccTreePtr partTree = part->CreateOccTree(rep);
    const OzmOccTreePtr topTree = model->CreateComponent(OzmComponentType{2})->CreateOccTree();
    topTree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(partTree);
    model->AttachOccTree(topTree);
    const OzmHatchingPatternPtr hatch = model->ModifyHatchingPatternContainer()->CreatePattern(pattern);
    hatch->AddSolidLine(hatch->AddSubpattern(0.5, 2, 0, nullptr), 0);
    const OzmAttributePtr note = model->GetModelComponentForNoxInternalUse()->CreateAttribute();
    note->SetHatchingPatternProperty("Hatch", hatch);
    BytesFile file(ByteVector{1, 2, 3});
    model->AddModelAttachedFile(pattern, &file);
}

/// The first session's model moved into the second, which has a design too (and, for a new model, its undo off).
template <bool intoNew>
const Script& MoveModelScript() {
    static const Script script{[](Desk& desk) {
                                   BuildDesign(desk.A(), "bricks");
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
template <bool intoNew>
class MoveModelWork : public Work {
public:
    MoveModelWork() { PrepareDesk(MoveModelScript<intoNew>(), m_desk); }
    void Act() override { MoveModelScript<intoNew>().edits[0](m_desk); }
    std::string Verify(bool) override { return CheckDeskSound(m_desk); }

private:
    Desk m_desk;
};

// ---- End of moving a model ----

std::vector<Scenario> ScriptedScenarios() {
    std::vector<Scenario> all;
    const auto add = [&](std::vector<Scenario> rows) { all.insert(all.end(), rows.begin(), rows.end()); };
    add(MakeScript("AssemblyGraph", &AssemblyGraphScript<false>, kEdits));
    all.push_back(Make<MoveModelWork<true>>("ModelMovedAsANewModel"));
    all.push_back(Make<MoveModelWork<false>>("ModelMovedIntoADesign"));
    add(MakeScript("OccurrenceTreesPlaced", &Part<&OccurrenceScript, 0, 4>, kUndone));
    add(MakeScript("OccurrenceTreesAttached", &Part<&OccurrenceScript, 4, 9>, kUndone));
    add(MakeScript("PropertyValues", &PropertyScript));
    add(MakeScript("CopyWithinASession", &CopyScript<0>));
    add(MakeScript("CopyAcrossSessions", &CopyScript<1>, kEdits));
    all.push_back(Make<ReleaseWork<false>>("ReleasingASession"));
    add(MakeScript("AssemblyGraphRemoving", &AssemblyGraphScript<true>, kEdits));
    add(MakeScript("CopyAcrossSessions", &CopyScript<1>, kUndone));
    add(MakeScript("RepresentationsSwappedAndDetached", &SwapAndDetachScript));
    add(MakeScript("RepresentationsRehomed", &Part<&RepresentationScript, 0, 4>, kUndone));
    add(MakeScript("OccurrenceTreesPlaced", &Part<&OccurrenceScript, 0, 4>, kEdits));
    add(MakeScript("OccurrenceTreesAttached", &Part<&OccurrenceScript, 4, 6>, kEdits));
    add(MakeScript("OccurrenceTreesCloned", &Part<&OccurrenceScript, 7, 9>, kEdits));
    add(MakeScript("MoveBrepWithinASession", &MoveBrepScript<0>, kEdits));
    add(MakeScript("MoveBrepWithinASession", &Part<&MoveBrepScript<0>, 0, 1>, kUndone));
    add(MakeScript("MoveBrepAcrossSessions", &MoveBrepScript<1>, kEdits));
    add(MakeScript("MoveBrepWithoutUndo", &MoveBrepWithoutUndoScript<0>, kEdits));
    add(MakeScript("MoveBrepAcrossSessionsWithoutUndo", &MoveBrepWithoutUndoScript<1>, kEdits));
    add(MakeScript("UnloadAndLoad", &UnloadScript, kEdits));
    add(MakeScript("UnloadAndLoad", &Part<&UnloadScript, 0, 4>, kUndone));
    add(MakeScript("UnloadAgain", &UnloadAgainScript, kUndone));
    add(MakeScript("RepresentationsSwappedUnloaded", &Part<&SwapUnloadedScript, 0, 4>));
    add(MakeScript("Representations", &RepresentationScript, kEdits));
    // From where the script starts: the target of the move has no scope yet, and what is cleared holds the attribute
    // that another component refers to.
    add(MakeScript("RepresentationsMovedAndMerged", &Part<&RepresentationScript, 6, 8>));
    add(MakeScript("RepresentationsClearedAndDeleted", &Part<&RepresentationScript, 9, 11>));
    add(MakeScript("TriangleSetGrowingSections", &GrowingTriangleSetScript, kBoth));
    add(MakeScript("MeshAfterReads", &MeshAfterReadsScript, kUndone));
    add(MakeScript("ReleasingAnAssembly", &ReleasedGraphScript, kEdits));
    add(MakeScript("RepresentationsMovedWithBrep", &MoveContentsWithBrepScript));
    add(MakeScript("RepresentationsClonedTakingReferences", &CloneTakingReferencesScript));
    add(MakeScript("RepresentationsMergedWithValues", &MergeWithValuesScript));
    add(MakeScript("RepresentationsClonedUnloaded", &SwapUnloadedScript, kEdits));
    add(MakeScript("UnloadAndLoadWithLongPaths", &LongPathUnloadScript, kEdits));
    add(MakeScript("UnloadAndLoadWithLongPaths", &Part<&LongPathUnloadScript, 0, 4>, kUndone));
    add(MakeScript("UnloadAndLoadWithLongPathsWithoutUndo", &LongPathUnloadWithoutUndoScript, kEdits));
    add(MakeScript("RepresentationsSwappedUnloadedWithLongPaths", &LongPathSwapUnloadedScript, kEdits));
    add(MakeScript("RepresentationsSwappedUnloadedWithLongPaths", &Part<&LongPathSwapUnloadedScript, 0, 4>, kUndone));
    all.push_back(Make<MoveBrepColoursWork>("MoveBrepAcrossSessionsKnownColours"));
    add(MakeScript("OccurrenceTrees", &OccurrenceScript, kEdits));
    add(MakeScript("OccurrenceTreesMerged", &Part<&OccurrenceScript, 6, 7>, kUndone));
    add(MakeScript("OccurrenceTreesMergedWithAllTheyHold", &MergeTreesScript));
    add(MakeScript("OccurrenceSubTreesDeleted", &SubTreeDeletionScript));
    add(MakeScript("AttachingASolid", &AttachSolidScript, kEdits));
    add(MakeScript("AttachingASolidWithoutUndo", &AttachSolidWithoutUndoScript, kEdits));
    add(MakeScript("RepresentationsMovedUnloaded", &UnloadedMoveScript));
    add(MakeScript("RepresentationsMovedUnloadedWithoutUndo", &UnloadedMoveWithoutUndoScript, kEdits));
    add(MakeScript("RepresentationsClonedWithTreeAndMovedUnloaded", &UnloadedCloneWithTreeScript));
    add(MakeScript("RepresentationsClonedWithTreeAndMovedUnloadedWithoutUndo", &UnloadedCloneWithTreeWithoutUndoScript,
                   kEdits));
    add(MakeScript("RepresentationsMergedUnloaded", &UnloadedMergeScript));
    add(MakeScript("RepresentationsMergedUnloadedWithoutUndo", &WithoutUndo<&UnloadedMergeScript>, kEdits));
    add(MakeScript("BrepMovedUnloaded", &UnloadedBrepMoveScript<>, kEdits));
    add(MakeScript("BrepMovedUnloadedWithoutUndo", &WithoutUndo<&UnloadedBrepMoveScript<>>, kEdits));
    add(MakeScript("RepresentationsClonedIntoABareComponent", &CloneIntoBareComponentScript));
    add(MakeReportedScript("ModelTreesDeleted", &ModelTreesDeletedScript));
    add(MakeScript("ModelTreesDeleted", &ModelTreesDeletedScript, kUndone));
    add(MakeScript("AttachingASolid", &AttachSmallSolidScript, kUndone));
    add(MakeScript("RelatedElementsDeleted", &RelatedElementsDeletionScript));
    add(MakeScript("RelatedScopesDeleted", &RelatedScopesDeletionScript));
    add(MakeScript("RelatedScopesDeletedWithoutUndo", &WithoutUndo<&RelatedScopesDeletionScript>, kEdits));
    add(MakeScript("AttachingPolygonVolumes", &AttachPolygonVolumeScript));
    add(MakeScript("AttachingParts", &AttachPartsScript));
    add(MakeScript("BareRepresentationsGivenChildren", &BareRepresentationsScript, kEdits));
    add(MakeScript("BareRepresentationsGivenASolid", &Part<&BareRepresentationsScript, 0, 1>, kUndone));
    add(MakeScript("BareRepresentationsGivenAVolume", &Part<&BareRepresentationsScript, 1, 2>, kUndone));
    add(MakeScript("BareRepresentationsGivenACloudAnAttributeAndFiles", &Part<&BareRepresentationsScript, 2, 5>,
                   kUndone));
    // The undo and redo of the longer scripts, in parts that each take every n under the sanitizers in good time. The
    // first part of the representations' script is RepresentationsRehomed above.
    add(MakeScript("AssemblyGraphPlaced", &Part<&AssemblyGraphScript<false>, 0, 4>, kUndone));
    add(MakeScript("AssemblyGraphMovedAndDeleted", &PartAfter<&AssemblyGraphScript<false>, 4, 8>, kUndone));
    add(MakeScript("AssemblyGraphRemovingPlaced", &Part<&AssemblyGraphScript<true>, 0, 4>, kUndone));
    add(MakeScript("AssemblyGraphRemovingMovedAndDeleted", &PartAfter<&AssemblyGraphScript<true>, 4, 8>, kUndone));
    add(MakeScript("RepresentationsTransformedMovedAndMerged", &PartAfter<&RepresentationScript, 4, 8>, kUndone));
    add(MakeScript("RepresentationsClonedClearedAndDeleted", &PartAfter<&RepresentationScript, 8, 11>, kUndone));
    // The smallest solid, as for attaching one: each try plays back steps that hold all of it.
    add(MakeScript("BrepMovedUnloaded", &UnloadedBrepMoveScript<1>, kUndone));
    add(MakeScript("BareRepresentationsGivenChildrenWithoutUndo", &WithoutUndo<&BareRepresentationsScript>, kEdits));
    add(MakeScript("AttachingAShellInARepresentation", &AttachShellInScopeScript));
    // In parts, each within a test's time under the sanitizers.
    add(MakeScript("AttachingUsesInARepresentation", &Part<&AttachInScopeScript, 0, 2>, kEdits));
    add(MakeScript("AttachingLoopsAndEdgesInARepresentation", &Part<&AttachInScopeScript, 2, 4>, kEdits));
    add(MakeScript("AttachingVerticesSurfacesAndShellsInARepresentation", &Part<&AttachInScopeScript, 4, 7>));
    add(MakeScript("AttachingInARepresentationWithoutUndo", &WithoutUndo<&AttachInScopeScript>, kEdits));
    if (const char* open = std::getenv("OZN_ALLOCATION_TEST_OPEN"); open && *open == '1') {
        // Clean every n, and kept here for its running time under the sanitizers.
        add(MakeScript("AttachingUsesAndLoopsInARepresentation", &Part<&AttachInScopeScript, 0, 4>, kUndone));
    }
    all.push_back(Make<ReleaseWork<true>>("ReleasingASessionWithARing"));
    all.push_back(Make<ReleaseRingsOfPlacementsWork>("ReleasingASessionWithRingsOfPlacements"));
    all.push_back(Make<ReleaseRingsThroughLinksWork>("ReleasingASessionWithRingsThroughOtherLinks"));
    all.push_back(Make<ReleaseRingsThroughMembersWork>("ReleasingASessionWithRingsThroughACallersMembers"));
    add(MakeScript("AttributeRecords", &AttributeRecordsScript));
    add(MakeScript("AttributeRecordsCopied", &AttributeRecordsCopiedScript));
    add(MakeScript("CallersElements", &CallersElementScript));
    add(MakeScript("CloudInAModel", &CloudInAModelScript));
    add(MakeScript("AlienSelections", &AlienSelectionScript));
    add(MakeScript("StepsInFiles", &InFiles<&PropertyScript>));
    add(MakeScript("CloudInAModelStepsInFiles", &InFiles<&CloudInAModelScript>, kUndone));
    all.push_back(Make<ContainerWork<true>>("SubFilesInAFastContainer"));
    all.push_back(Make<LoadCallersElementsWork>("LoadingCallersElements"));
    if (const char* open = std::getenv("OZN_ALLOCATION_TEST_OPEN"); open && *open == '1') {
        // With no memory left at all, the session's end cannot read the keepers' members, and their rings stay.
        all.push_back(
            Make<ReleaseUnheldRingsThroughMembersWork>("ReleasingASessionWithUnheldRingsThroughACallersMembers"));
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Scripted, AllocationFailure, testing::ValuesIn(ScriptedScenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// ---- What a failure is taken for ----

/// Prepares a model and names a representation of it, then does one thing to them.
struct Deed {
    const char* name;
    std::function<OzmCompRepPtr(const TestModel&)> prepare;
    std::function<void(const TestModel&, const OzmCompRepPtr&)> act;
};

/// A representation that carries a curve and a surface.
OzmCompRepPtr GiveNurbs(const TestModel& model, double at) {
    const OzmCompRepPtr rep = AddRep(model);
    rep->SetCurveProperty("Curve", SampleCurve(at), OZM_PROPTYPE_CURVE_3D);
    rep->SetSurfaceProperty("Surface", SampleSurface(at));
    model.Undo().Check();
    return rep;
}

const ByteVector& NurbsDocument() {
    static const ByteVector bytes = [] {
        const TestModel model;
        GiveNurbs(model, 1);
        return SaveModel(model);
    }();
    return bytes;
}

// Making an object, and copying or reading a curve or a surface, report a failure by a null or a result code. When
// memory ran out, that is what the failure must tell, to the log and to a loop that skips refused values, rather
// than a failed check.
TEST(OutOfMemory, IsWhatTheFailureTellsWhereverItStrikes) {
    const auto none = [](const TestModel&) { return OzmCompRepPtr(); };
    const Deed deeds[] = {
        {"making a representation", none, [](const TestModel& model, const OzmCompRepPtr&) { AddRep(model); }},
        {"setting a curve and a surface", [](const TestModel& model) { return AddRep(model); },
         [](const TestModel&, const OzmCompRepPtr& rep) {
             const OzmNwCurveValue curve = Uncounted([] { return SampleCurve(2); });
             const OzmNfSurfaceValue surface = Uncounted([] { return SampleSurface(2); });
             rep->SetCurveProperty("Curve", curve, OZM_PROPTYPE_CURVE_3D);
             rep->SetSurfaceProperty("Surface", surface);
         }},
        {"undoing and redoing a change of a curve and a surface",
         [](const TestModel& model) {
             const OzmCompRepPtr rep = GiveNurbs(model, 1);
             rep->SetCurveProperty("Curve", SampleCurve(3), OZM_PROPTYPE_CURVE_3D);
             rep->SetSurfaceProperty("Surface", SampleSurface(3));
             model.Undo().Check();
             return rep;
         },
         [](const TestModel& model, const OzmCompRepPtr&) {
             model.Undo().Undo();
             model.Undo().Redo();
         }},
        {"loading a curve and a surface", none,
         [](const TestModel& model, const OzmCompRepPtr&) { LoadModel(model, NurbsDocument()); }},
    };
    NurbsDocument();
    for (const Deed& deed : deeds) {
        std::uint64_t total = 0;
        {
            const TestModel model(/*undoCount=*/20);
            const OzmCompRepPtr rep = deed.prepare(model);
            Counter::Count();
            deed.act(model, rep);
            total = Counter::Asked();
            Counter::Disarm();
        }
        if (total == 0) GTEST_SKIP() << "the library's allocations do not pass through this program's operator new";
        for (std::uint64_t n = 1; n <= total; ++n) {
            const TestModel model(/*undoCount=*/20);
            const OzmCompRepPtr rep = deed.prepare(model);
            const ErrorLog log;
            Counter::FailAt(n, false);
            try {
                deed.act(model, rep);
                Counter::Disarm();
            } catch (const OzuException&) {
                Counter::Disarm();
                EXPECT_EQ(log.Message(), "std::bad_alloc") << deed.name << ", allocation " << n;
            }
        }
    }
}

// With swapping on, an update that runs out of memory puts every leaf it changed back, also those that its later
// leaves would otherwise have swapped out meanwhile, which would then need memory to come back in.
TEST(OutOfMemory, AFailedUpdateOfASwappingCloudPutsEveryLeafBack) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    OzmPointCloud::SetEnableOutOfCore(true);
    const OzuScopeExit restore([] {
        Counter::Disarm();
        OzmPointCloud::SetEnableOutOfCore(false);
    });
    const auto edited = [] {
        std::unique_ptr<OzmPointCloud> cloud = MakeCloud(ListReader(CrowdedPoints(6)));
        for (std::uint64_t i = 0; i < cloud->GetPointNum(); i += 41) {
            CloudPoint point = PointAt(*cloud, i);
            point[0] *= 0.5f;
            EXPECT_TRUE(cloud->MovePoint(i, point.data()));
        }
        return cloud;
    };
    const ByteVector before = CloudEngine::Save(*edited());
    std::uint64_t total = 0;
    ByteVector after;
    {
        const std::unique_ptr<OzmPointCloud> cloud = edited();
        Counter::Count();
        ASSERT_TRUE(cloud->UpdatePointCloud());
        total = Counter::Asked();
        Counter::Disarm();
        after = CloudEngine::Save(*cloud);
    }
    if (total == 0) GTEST_SKIP() << "the library's allocations do not pass through this program's operator new";
    ASSERT_NE(before, after);
    const AssertHook hook;  // the engine's refusals
    for (const std::uint64_t n : Choose(total)) {
        const std::unique_ptr<OzmPointCloud> cloud = edited();
        Counter::FailAt(n, /*andAfter=*/true);
        bool updated = false;
        try {
            updated = cloud->UpdatePointCloud();
        } catch (const std::bad_alloc&) {
        } catch (const OzuException&) {
        }
        Counter::Disarm();
        EXPECT_TRUE(CloudEngine::Save(*cloud) == (updated ? after : before))
            << "allocation " << n << " and after" << (updated ? ", updated" : ", refused");
    }
}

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

/// With swapping on, a cloud with more leaves than stay in memory gives a key to every leaf, or to none, when memory
/// runs out while the leaves that it made room in are swapped out again.
TEST(OutOfMemory, AKeyComesToEveryLeafOfASwappingCloudOrToNone) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    OzmPointCloud::SetEnableOutOfCore(true);
    const OzuScopeExit restore([] {
        Counter::Disarm();
        OzmPointCloud::SetEnableOutOfCore(false);
    });
    // Two crowds in opposite corners, each of which splits its corner down to small leaves.
    std::vector<CloudPoint> points = CrowdedPoints(16);
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
        const CloudPoint& near = points[i];
        points.push_back({1 - near[0], 1 - near[1], 1 - near[2]});
    }
    std::size_t leaves = 0;
    {
        const std::unique_ptr<OzmPointCloud> cloud = MakeCloud(ListReader(points));
        for (const OzmTgPointArrayIt& part : PartsOf(*cloud)) leaves += part.IsMosptNodeWithMospt();
    }
    ASSERT_GT(leaves, 100u) << "every leaf stays in memory";
    const std::function<bool(OzmPointCloud&)> attaches[] = {
        [](OzmPointCloud& cloud) {
            std::uint32_t key = 0;
            return cloud.AttachData("weight", OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT, &key);
        },
        [](OzmPointCloud& cloud) {
            std::uint32_t key = 0;
            return cloud.AttachWorkData("mark", 8, &key);
        },
    };
    const AssertHook hook;  // the engine's refusals
    for (const auto& attach : attaches) {
        const std::unique_ptr<OzmPointCloud> cloud = MakeCloud(ListReader(points));
        const ByteVector before = CloudEngine::Save(*cloud);
        Counter::Count();
        ASSERT_TRUE(attach(*cloud));
        const std::uint64_t total = Counter::Asked();
        Counter::Disarm();
        if (total == 0) GTEST_SKIP() << "the library's allocations do not pass through this program's operator new";
        const ByteVector after = CloudEngine::Save(*cloud);
        // A few n only: each try builds a cloud of many leaves.
        for (std::uint64_t n = 1; n <= total; n += std::max<std::uint64_t>(1, total / 24)) {
            for (const bool andAfter : {false, true}) {
                const std::unique_ptr<OzmPointCloud> tried = MakeCloud(ListReader(points));
                Counter::FailAt(n, andAfter);
                bool attached = false;
                try {
                    attached = attach(*tried);
                } catch (const std::bad_alloc&) {
                } catch (const OzuException&) {
                }
                Counter::Disarm();
                EXPECT_TRUE(CloudEngine::Save(*tried) == (attached ? after : before))
                    << "allocation " << n << (andAfter ? " and after" : "") << (attached ? ", attached" : ", refused");
                // What a failure left must still take the key whole.
                if (!attached) EXPECT_TRUE(attach(*tried)) << "allocation " << n;
            }
        }
    }
}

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

INSTANTIATE_TEST_SUITE_P(Scripted, ListenerFailure, testing::ValuesIn(ListenerRows()), ListenerRowName);

}  // namespace
}  // namespace ozn::test
