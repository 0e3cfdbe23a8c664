// The allocation-failure rows of triangle sets and point clouds, on the engine alone and in a model, and how a
// swapping cloud takes a failed update or key.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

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

/// A test whose every n would take too long under the sanitizers on a busy machine, as slices of its n: the parameter
/// is the slice, of kCloudUpdateSlices.
class OutOfMemorySlices : public testing::TestWithParam<int> {};
constexpr int kCloudUpdateSlices = 2;

// With swapping on, an update that runs out of memory puts every leaf it changed back, also those that its later
// leaves would otherwise have swapped out meanwhile, which would then need memory to come back in.
TEST_P(OutOfMemorySlices, AFailedUpdateOfASwappingCloudPutsEveryLeafBack) {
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
    for (const std::uint64_t n : Choose(total, GetParam(), kCloudUpdateSlices)) {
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

INSTANTIATE_TEST_SUITE_P(, OutOfMemorySlices, testing::Range(0, kCloudUpdateSlices),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Slice" + std::to_string(info.param + 1) + "Of" +
                                    std::to_string(kCloudUpdateSlices);
                         });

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

AreaRows MeshesAndCloudsRows() {
    AreaRows rows;
    rows.plain = {Make<EngineWork<MeshEngine>>("TriangleSet", true),
                  Make<EngineWork<SectionedMeshEngine>>("TriangleSetAcrossSections", true),
                  Make<EngineWork<AttachedValuesMeshEngine>>("TriangleSetWithAttachedValues", true),
                  Make<EngineWork<CrowdedSectionsMeshEngine>>("TriangleSetNearlyFullTables", true),
                  Make<EngineWork<MeshEditsEngine>>("TriangleSetEdits", true),
                  Make<EngineWork<CloudEngine>>("PointCloud", true),
                  Make<EngineWork<CloudEditsEngine>>("PointCloudEdits", true),
                  Make<EngineWork<CloudUpdateEngine>>("PointCloudUpdateAcrossLeaves", true)};
    rows.Add(MakeScript("TriangleSetGrowingSections", &GrowingTriangleSetScript, kBoth));
    rows.Add(MakeScript("MeshAfterReads", &MeshAfterReadsScript, kUndone));
    rows.Add(MakeScript("CloudInAModel", &CloudInAModelScript));
    rows.Add(MakeScript("CloudInAModelStepsInFiles", &InFiles<&CloudInAModelScript>, kUndone));
    return rows;
}

}  // namespace ozn::test::alloc
