#include "Entries.h"
#include "Mesh.h"

#include <ozn/ozn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

namespace ozn::fuzz {
namespace {

/// Stops the run loudly: the library answered something that it must not.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "self-check failed: %s\n", what);
    std::abort();
}

/// Hands out the input's bytes; past its end, zeros.
class Reader {
public:
    explicit Reader(Input input) : m_input(input) {}

    bool AtEnd() const { return m_next >= m_input.size(); }
    std::uint8_t Byte() { return AtEnd() ? 0 : m_input[m_next++]; }
    std::uint64_t Number(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{Byte()} << 8 * i;
        return value;
    }
    Input Rest() const { return AtEnd() ? Input{} : m_input.subspan(m_next); }

private:
    Input m_input;
    std::size_t m_next = 0;
};

/// A memory file that holds the bytes, positioned at its beginning.
class InputFile : public OzuMemFile {
public:
    explicit InputFile(Input bytes) {
        Write(bytes.data(), bytes.size());
        Seek(0, FROM_BEGIN);
    }
};

/// What the library logs while it refuses an input must not pile up from one input to the next.
class CleanErrorLog {
public:
    CleanErrorLog() { erClear(); }
    CleanErrorLog(const CleanErrorLog&) = delete;
    CleanErrorLog& operator=(const CleanErrorLog&) = delete;
    ~CleanErrorLog() { erClear(); }
};

/// Runs `action`, and answers false when the library refused its input with one of its own exceptions.
template <class Action>
bool Accepted(Action&& action) {
    try {
        action();
        return true;
    } catch (const OzuException&) {
        return false;
    }
}

// ---- Documents and representations ----

OzmModelSessionPtr NewSession() {
    const OzmRuntimeClassTablePtr classes = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(classes);
    return OzmModelSession::CreateModel(classes);
}

OzmArchive::SerializeMode ModeOf(std::uint8_t options) {
    return options & 4 ? OzmArchive::DERIVED_CLASS_MODE : OzmArchive::OZN_COMPATIBLE_MODE;
}

void WalkGeometry(const OzmCompRepChildElementPtr& element) {
    if (const auto solid = element.DynamicCast<OzmBrepVolume>()) {
        OzaGetBrepVolumeAllBrepFace(solid, nullptr);
    } else if (const auto volume = element.DynamicCast<OzmPolygonVolume>()) {
        if (const OzmTriangleSet* mesh = volume->GetTriangleSetNotForEdit()) {
            if (mesh->IsValid()) mesh->GetValidTriangleCount();
        }
    } else if (const auto scan = element.DynamicCast<OzmMultiPoint>()) {
        if (const OzmPointCloud* cloud = scan->GetPointCloud()) {
            if (cloud->IsValid()) cloud->GetPointNum();
        }
    }
}

void WalkRepresentation(const OzmCompRepPtr& rep) {
    for (const OzmCompRepChildElementPtr& element : rep->GetChildElementList()) WalkGeometry(element);
    // An element added takes the next id there. A damaged element id may leave none, and the edit then refuses.
    const OzmMultiPointPtr points = OzaCreateObject<OzmMultiPoint>(rep->GetObjectFamily());
    if (Accepted([&] { rep->AddChildElement(points); }) && points->GetId() <= 0)
        Fail("an element added to a representation took an id outside the range");
}

/// Valid nested placements expand exponentially, so the walk stops after this many occurrences.
constexpr std::size_t kOccurrenceBudget = 2000;

void WalkOccurrences(const OzmOccTreePtr& tree, std::size_t& budget) {
    std::deque<OzmOccurrencePtr> pending{tree->GetRootOccurrence()};
    while (!pending.empty() && budget > 0) {
        const OzmOccurrencePtr occurrence = pending.front();
        pending.pop_front();
        --budget;
        if (occurrence.IsNull()) continue;
        for (const OzmOccInstPtr& placement : occurrence->GetChildOccInstList()) {
            // The file decides a property's kind, and a getter of another kind refuses it.
            double matrix[16];
            if (placement->GetPropertyType("$Xform").GetMajorType() == OZM_PROPTYPE_TRANSFORMATION)
                placement->GetTransformationProperty("$Xform", matrix);
            pending.push_back(placement->GetChildOccurrence());
        }
    }
}

void WalkSession(const OzmModelSessionPtr& session) {
    std::vector<OzmObjectPtr> objects;
    OzaCollectAllObjectInTopObject({session->GetModel()}, {}, &objects);

    std::vector<OzmComponentPtr> components;
    session->CollectAllComponentInModel(&components);
    std::size_t budget = kOccurrenceBudget;
    for (const OzmComponentPtr& component : components) {
        std::string name;
        if (component->GetPropertyType("$Name").GetMajorType() == OZM_PROPTYPE_TEXT)
            component->GetTextProperty("$Name", &name);
        for (const OzmCompRepPtr& rep : component->GetCompRepList()) WalkRepresentation(rep);
        // A damaged id counter may leave no room for the occurrences that a read builds, and the read then refuses.
        for (const OzmOccTreePtr& tree : component->GetOccTreeList()) Accepted([&] { WalkOccurrences(tree, budget); });
    }
    // A document may put attributes of any type beside the cameras; only a camera may be read as one.
    for (const OzmAttributePtr& attribute : session->GetAttributeOwner()->GetAttributeList()) {
        if (attribute->GetAttributeType() != TQ_CAMERA) continue;
        std::string name;
        OzmCamera(attribute).GetName(&name);
    }
}

using Bytes = std::vector<std::uint8_t>;

Bytes ContentOf(OzuFile& file) {
    Bytes bytes(file.GetLength());
    file.Seek(0, OzuFile::FROM_BEGIN);
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) Fail("a memory file lost its content");
    return bytes;
}

Bytes SaveSession(const OzmModelSessionPtr& session, OzmArchive::SerializeMode mode) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive archive(&file, OzmArchive::STORE, &mapper, session->GetObjectFamily(), mode);
    session->Serialize(archive);
    archive.Close();
    return ContentOf(file);
}

/// The classes of the objects that a save reaches, in the order in which it reaches them.
std::vector<std::string> ShapeOf(const OzmModelSessionPtr& session) {
    std::vector<OzmObjectPtr> objects;
    OzaCollectAllObjectInTopObject({session->GetModel()}, {}, &objects);
    std::vector<std::string> shape;
    for (const OzmObjectPtr& object : objects) shape.push_back(object->GetOzmRuntimeClass()->GetClassName());
    return shape;
}

/// What the library saved loads again, into a model of the same shape, and saves as the same bytes.
void CheckSavedDocument(const Bytes& saved, OzmArchive::SerializeMode mode, const std::vector<std::string>& shape) {
    OzmModelSessionPtr session = NewSession();
    const bool loaded = Accepted([&] {
        InputFile file(saved);
        OzmDocArchiveMapper mapper;
        OzmArchive archive(&file, OzmArchive::LOAD, &mapper, session->GetObjectFamily(), mode);
        session->Serialize(archive);
    });
    if (!loaded) Fail("a document that the library saved cannot be loaded again");
    if (ShapeOf(session) != shape) Fail("a document that the library saved loads into another model");
    if (SaveSession(session, mode) != saved) Fail("a document that the library saved does not save as the same bytes");
}

/// The first byte holds options; the rest is a document.
void LoadDocument(Input input) {
    const CleanErrorLog log;
    Reader reader(input);
    const std::uint8_t options = reader.Byte();
    OzmModelSessionPtr session = NewSession();
    const bool loaded = Accepted([&] {
        InputFile file(reader.Rest());
        OzmDocArchiveMapper mapper;
        OzmArchive archive(&file, OzmArchive::LOAD, &mapper, session->GetObjectFamily(), ModeOf(options));
        session->Serialize(archive);
    });
    if (loaded) {
        WalkSession(session);
        const Bytes saved = SaveSession(session, ModeOf(options));
        const std::vector<std::string> shape = ShapeOf(session);
        session = nullptr;
        CheckSavedDocument(saved, ModeOf(options), shape);
    }
}

// ---- Documents with an assembly graph ----

/// Lets the occurrence side pair with the assembly graph, as a program that uses the graph must.
class GraphPairing : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr& master, const OzmElementPtr& slave) override {
        return slave.DynamicCast<OzmAssembly>() || slave.DynamicCast<OzmAsmInst>() || slave.DynamicCast<OzmBody>() ||
               OzmObjectPlugin::OnCanLinkToGenericRUHList(master, slave);
    }
};

OzmModelSessionPtr NewGraphSession() {
    const OzmRuntimeClassTablePtr classes = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(classes);
    for (OzmRuntimeClass* graphClass : {&classOzmAsmInst, &classOzmAssembly, &classOzmBody})
        classes->AddRuntimeClass(graphClass);
    OzmModelSessionPtr session = OzmModelSession::CreateModel(classes);
    session->GetObjectFamily()->SetDefaultObjectPlugin(new GraphPairing);
    return session;
}

/// Every assembly, instance and body reached from the roots, each read once; and no assembly may hold itself, since
/// a program that walks the graph by recursion would never come back.
void WalkGraph(const std::vector<OzmObjectPtr>& roots) {
    std::vector<OzmAssemblyPtr> assemblies;
    std::vector<OzmBodyPtr> bodies;
    for (const OzmObjectPtr& root : roots) {
        if (const auto assembly = root.DynamicCast<OzmAssembly>()) assemblies.push_back(assembly);
        if (const auto body = root.DynamicCast<OzmBody>()) bodies.push_back(body);
        if (const auto instance = root.DynamicCast<OzmAsmInst>()) {
            if (const OzmAssemblyPtr parent = instance->GetParentAssembly()) assemblies.push_back(parent);
        }
    }
    enum class Mark : std::uint8_t { OPEN, DONE };
    std::unordered_map<const OzmAssembly*, Mark> marks;
    std::size_t budget = kOccurrenceBudget;
    const auto readInstance = [](const OzmAsmInstPtr& instance) {
        // Names and matrices are properties, whose kind the file decides; a getter refuses another kind.
        std::string name;
        Accepted([&] { instance->GetAsmInstName(&name); });
        double matrix[4][4];
        Accepted([&] { instance->GetAsmInstMatrix(matrix); });
        instance->GetPairOccInst();
        instance->GetBody();
        instance->GetParentAssembly();
    };
    // Depth first, with the instances still to enter of each open assembly.
    std::vector<std::pair<OzmAssemblyPtr, std::vector<OzmAssemblyPtr>>> frames;
    for (const OzmAssemblyPtr& start : assemblies) {
        if (marks.contains(start.Get())) continue;
        const auto enter = [&](const OzmAssemblyPtr& assembly) {
            marks.emplace(assembly.Get(), Mark::OPEN);
            std::string name;
            assembly->GetPairOccurrence();
            // The name is the component's: without one, or of another kind, asking for it fails.
            Accepted([&] { assembly->GetAssemblyName(&name); });
            assembly->GetAssemblyComponent();
            for (const OzmAsmInstPtr& above : assembly->GetParentAsmInstList()) readInstance(above);
            std::vector<OzmAssemblyPtr> below;
            for (const OzmAsmInstPtr& instance : assembly->GetChildAsmInstList()) {
                readInstance(instance);
                if (const OzmAssemblyPtr child = instance->GetChildAssembly()) below.push_back(child);
            }
            frames.emplace_back(assembly, std::move(below));
        };
        enter(start);
        while (!frames.empty() && budget > 0) {
            --budget;
            auto& [assembly, below] = frames.back();
            if (below.empty()) {
                marks[assembly.Get()] = Mark::DONE;
                frames.pop_back();
                continue;
            }
            const OzmAssemblyPtr next = below.back();
            below.pop_back();
            const auto found = marks.find(next.Get());
            if (found == marks.end()) {
                enter(next);
            } else if (found->second == Mark::OPEN) {
                Fail("a loaded assembly holds itself");
            }
        }
        frames.clear();
    }
    for (const OzmBodyPtr& body : bodies) {
        std::string name;
        body->GetPairCompRep();
        Accepted([&] { body->GetBodyName(&name); });
        body->GetPairOccurrence();
        for (const OzmAsmInstPtr& instance : body->GetAsmInstList()) readInstance(instance);
    }
}

Bytes SaveGraphDocument(const OzmModelSessionPtr& session, const std::vector<OzmObjectPtr>& roots,
                        OzmArchive::SerializeMode mode) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive archive(&file, OzmArchive::STORE, &mapper, session->GetObjectFamily(), mode);
    session->Serialize(archive);
    for (const OzmObjectPtr& root : roots) archive << root;
    archive.Close();
    return ContentOf(file);
}

std::vector<std::string> GraphShapeOf(const OzmModelSessionPtr& session, const std::vector<OzmObjectPtr>& roots) {
    std::vector<OzmObjectPtr> tops{session->GetModel()};
    tops.insert(tops.end(), roots.begin(), roots.end());
    std::vector<OzmObjectPtr> objects;
    OzaCollectAllObjectInTopObject(tops, {}, &objects);
    std::vector<std::string> shape;
    for (const OzmObjectPtr& object : objects) shape.push_back(object->GetOzmRuntimeClass()->GetClassName());
    return shape;
}

/// Reads a model and then `count` further roots, as a program that keeps its top assemblies stores them.
bool LoadGraphDocument(const OzmModelSessionPtr& session, Input bytes, OzmArchive::SerializeMode mode,
                       std::size_t count, std::vector<OzmObjectPtr>& roots) {
    roots.clear();
    return Accepted([&] {
        InputFile file(bytes);
        OzmDocArchiveMapper mapper;
        OzmArchive archive(&file, OzmArchive::LOAD, &mapper, session->GetObjectFamily(), mode);
        session->Serialize(archive);
        // A root that an earlier root brought reads as null, and so does one of a class the session lacks.
        for (std::size_t i = 0; i < count; ++i) {
            if (OzmObjectPtr root = archive.ReadValue<OzmObjectPtr>()) roots.push_back(std::move(root));
        }
    });
}

/// The first byte holds options (bit 2 the mode), the second how many roots follow the model; the rest is a document.
void LoadAssemblyGraph(Input input) {
    const CleanErrorLog log;
    Reader reader(input);
    const OzmArchive::SerializeMode mode = ModeOf(reader.Byte());
    const std::size_t count = reader.Byte() % 8;
    OzmModelSessionPtr session = NewGraphSession();
    std::vector<OzmObjectPtr> roots;
    if (!LoadGraphDocument(session, reader.Rest(), mode, count, roots)) return;
    WalkSession(session);
    WalkGraph(roots);
    const Bytes saved = SaveGraphDocument(session, roots, mode);
    const std::vector<std::string> shape = GraphShapeOf(session, roots);
    const std::size_t kept = roots.size();
    roots.clear();
    session = nullptr;

    // A relation to what a later root brings is stored with a placeholder that the reader drops, so the first save of
    // a damaged document may be a little longer than the next; from then on the bytes stay.
    Bytes previous = saved;
    std::size_t stored = kept;
    for (int round = 0; round < 2; ++round) {
        OzmModelSessionPtr again = NewGraphSession();
        if (!LoadGraphDocument(again, previous, mode, stored, roots))
            Fail("a document with an assembly graph that the library saved cannot be loaded again");
        if (GraphShapeOf(again, roots) != shape)
            Fail("a document with an assembly graph that the library saved loads into another model");
        const Bytes next = SaveGraphDocument(again, roots, mode);
        stored = roots.size();
        roots.clear();
        if (next == previous) return;
        previous = next;
    }
    Fail("a document with an assembly graph that the library saved does not come to save as the same bytes");
}

/// The first byte holds options: bit 0 the representation's type, bit 1 full contents, bit 2 the mode.
void LoadRepresentation(Input input) {
    const CleanErrorLog log;
    Reader reader(input);
    const std::uint8_t options = reader.Byte();
    const bool fullContents = options & 2;
    OzmModelSessionPtr session = NewSession();
    const OzmCompRepPtr rep = OzaCreateObject<OzmCompRep>(session->GetObjectFamily());
    rep->SetCompRepType(options & 1 ? OzmCompRep::POLYGON_TYPE : OzmCompRep::BREP_TYPE);
    session->CreateComponent(OzmComponentType{1})->AddRepresentation(rep);

    OzmCompRepScopeSerializer serializer({}, ModeOf(options));
    const bool loaded = Accepted([&] {
        InputFile file(reader.Rest());
        serializer.Load(rep, &file, fullContents);
    });
    if (loaded) {
        WalkRepresentation(rep);
        WalkSession(session);
        // As an unload and a reload would: the stored contents come back, and store as the same bytes.
        OzuMemFile out;
        const auto symbols = serializer.Store(rep, &out, fullContents);
        const Bytes stored = ContentOf(out);
        out.Seek(0, OzuFile::FROM_BEGIN);
        if (!Accepted([&] { serializer.Load(rep, &out, symbols, fullContents); }))
            Fail("a representation that the library stored cannot be loaded again");
        OzuMemFile again;
        serializer.Store(rep, &again, fullContents);
        if (ContentOf(again) != stored)
            Fail("a representation that the library stored does not store as the same bytes");
        SaveSession(session, ModeOf(options));
    }
    session = nullptr;
}

// ---- The engines' own forms, which stand alone in bare archives ----

/// Reads with `read` from the bytes after the options byte, whose bit 0 asks for compression.
template <class Read>
bool LoadBare(Input input, Read&& read) {
    Reader reader(input);
    const bool compress = reader.Byte() & 1;
    return Accepted([&] {
        InputFile file(reader.Rest());
        OzmArchive ar(&file, OzmArchive::LOAD, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {},
                      OzmArchive::DEFAULT_BUFFER_SIZE, compress);
        ar.StartToApplayCompressSetting();
        read(ar);
    });
}

template <class Write>
Bytes StoreBare(Write&& write) {
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE);
    ar.StartToApplayCompressSetting();
    write(ar);
    ar.Close();
    return ContentOf(file);
}

/// What the library stored of a value loads again into a fresh one, and stores as the same bytes.
template <class Value, class Read, class Write>
void CheckStoredBare(const Bytes& stored, Read&& read, Write&& write) {
    Bytes input{0};
    input.insert(input.end(), stored.begin(), stored.end());
    Value value;
    if (!LoadBare(input, [&](OzmArchive& ar) { read(ar, value); })) Fail("what the library stored cannot be loaded");
    if (StoreBare([&](OzmArchive& ar) { write(ar, value); }) != stored)
        Fail("what the library stored does not store as the same bytes");
}

void WalkMesh(const Mesh& mesh) {
    if (!mesh.IsValid()) return;
    float box[6];
    mesh.GetMinMaxBox(box);
    mesh.GetValidVertexCount();
    mesh.GetValidEdgeCount();
    std::int64_t count = 0;
    for (OzmTgTriangleIt it = mesh.GetBeginTriangle(); !(it == mesh.GetEndTriangle()); ++it, ++count) {
        std::int64_t corners[3];
        if (!mesh.GetVertexFromTriangle(it.GetIndex(), corners)) Fail("a valid mesh lost a triangle's corners");
        float point[3];
        mesh.GetVertexPoint(corners[0], point);
    }
    if (count != mesh.GetValidTriangleCount()) Fail("a valid mesh walks another number of triangles than it counts");
    const float origin[3] = {0, 0, 0};
    std::vector<std::uint64_t> found;
    mesh.GetNeighboringTriangle(origin, 1.0f, found);
}

/// Options: bit 0 compression, bit 1 without contents.
void LoadMesh(Input input) {
    const CleanErrorLog log;
    const bool withContents = input.empty() || !(input[0] & 2);
    Mesh mesh;
    const auto read = [&](OzmArchive& ar, Mesh& into) {
        ar >> std::pair<OzmTgMultiTriangle*, bool>(&into, withContents);
    };
    const auto write = [&](OzmArchive& ar, const Mesh& from) {
        ar << std::pair<const OzmTgMultiTriangle*, bool>(&from, withContents);
    };
    if (!LoadBare(input, [&](OzmArchive& ar) { read(ar, mesh); })) return;
    WalkMesh(mesh);
    const Bytes stored = StoreBare([&](OzmArchive& ar) { write(ar, mesh); });
    // An invalid mesh may load, to be found by the audit; it need not come back.
    if (mesh.IsValid()) CheckStoredBare<Mesh>(stored, read, write);
}

void LoadPointCloud(Input input) {
    const CleanErrorLog log;
    OzmPointCloud cloud;
    if (!LoadBare(input, [&](OzmArchive& ar) { ar >> cloud; })) return;
    if (cloud.IsValid()) {
        float point[3];
        for (std::uint64_t i = 0; i < cloud.GetPointNum(); ++i) {
            if (!cloud.GetPoint(i, point)) Fail("a valid cloud lost a point that it counts");
        }
        const std::uint32_t bounds[2] = {1, 4};
        std::vector<std::uint64_t> found;
        const float origin[3] = {0, 0, 0};
        cloud.GetNeighboringPoint(origin, bounds, found);
        cloud.UpdatePointCloud();
    }
    const Bytes stored = StoreBare([&](OzmArchive& ar) { ar << cloud; });
    if (cloud.IsValid()) {
        CheckStoredBare<OzmPointCloud>(
            stored, [](OzmArchive& ar, OzmPointCloud& into) { ar >> into; },
            [](OzmArchive& ar, const OzmPointCloud& from) { ar << from; });
    }
}

template <class Query, class... Args>
std::vector<std::int64_t> ListOf(const OzmPolygonSet& set, Query query, Args... args) {
    std::vector<std::int64_t> list((set.*query)(args..., 0, nullptr));
    (set.*query)(args..., list.size(), list.data());
    return list;
}

void WalkPolygonSet(const OzmPolygonSet& set) {
    using Set = OzmPolygonSet;
    for (const auto i : ListOf(set, &Set::GetAllVertexIndex)) set.GetVertexCoord(i);
    for (const auto i : ListOf(set, &Set::GetAllVectorIndex)) set.GetVector(i);
    for (const auto p : ListOf(set, &Set::GetAllPolygonIndex)) {
        for (const auto l : ListOf(set, &Set::GetAllLoopIndexInPolygon, p)) {
            for (const auto t : ListOf(set, &Set::GetAllTVertexIndexInLoop, p, l)) {
                set.GetTVertexVertexIndex(p, l, t);
                if (set.GetNormalVectorMode() != OZM_NORM_VEC_MODE_NONE) set.GetTVertexNormalVectorIndex(p, l, t);
            }
        }
    }
    for (const auto i : ListOf(set, &Set::GetAllPolygonGroupIndex))
        ListOf(set, &Set::GetAllPolygonIndexInPolygonGroup, i);
    for (const auto i : ListOf(set, &Set::GetAllTriStripIndex)) ListOf(set, &Set::GetTriStripPolygon, i);
    for (const auto i : ListOf(set, &Set::GetAllTriFanIndex)) ListOf(set, &Set::GetTriFanPolygon, i);
}

void LoadPolygonSet(Input input) {
    const CleanErrorLog log;
    OzmDefaultPolygonSet set;
    if (!LoadBare(input, [&](OzmArchive& ar) { ar >> set; })) return;
    WalkPolygonSet(set);
    const Bytes stored = StoreBare([&](OzmArchive& ar) { ar << set; });
    CheckStoredBare<OzmDefaultPolygonSet>(
        stored, [](OzmArchive& ar, OzmDefaultPolygonSet& into) { ar >> into; },
        [](OzmArchive& ar, const OzmDefaultPolygonSet& from) { ar << from; });
}

// ---- Containers ----

/// Drives a container with the commands that the input spells: additions, removals, reads and rewrites of sub-files
/// by the indices that it returned or by any number, and damage to the bytes of its files beneath it.
void DriveContainer(OzuFileContainer& container, Reader& reader, std::span<OzuFile* const> files) {
    std::vector<std::uint64_t> indices;
    const auto pickIndex = [&]() -> std::uint64_t {
        const std::uint8_t choice = reader.Byte();
        if (choice < 192 && !indices.empty()) return indices[choice % indices.size()];
        return reader.Number(choice & 1 ? 8 : 2);
    };
    for (int step = 0; step < 64 && !reader.AtEnd(); ++step) {
        switch (reader.Byte() % 6) {
            case 0: {
                const auto size = reader.Number(2) % 1200;
                OzuMemFile source;
                const std::string bytes(size, static_cast<char>(step));
                source.Write(bytes.data(), bytes.size());
                source.Seek(0, OzuFile::FROM_BEGIN);
                Accepted([&] { indices.push_back(container.AddFile(&source)); });
                break;
            }
            case 1: {
                const std::uint64_t index = pickIndex();
                Accepted([&] { container.RemoveFile(index); });
                break;
            }
            case 2: {
                const std::uint64_t index = pickIndex();
                Accepted([&] {
                    const std::unique_ptr<OzuFile> file(container.OpenFileToRead(index));
                    std::string bytes(std::min<std::uint64_t>(file->GetLength(), 4096), '\0');
                    file->Read(bytes.data(), bytes.size());
                });
                break;
            }
            case 3: {
                const std::uint64_t index = pickIndex();
                const auto size = reader.Number(2) % 1200;
                Accepted([&] {
                    const std::unique_ptr<OzuFile> file(container.OpenFileToReadWrite(index));
                    const std::string bytes(std::min<std::uint64_t>(size, file->GetLength()), 'w');
                    file->Write(bytes.data(), bytes.size());
                });
                break;
            }
            case 4: {
                OzuFile* file = files[reader.Byte() % files.size()];
                const std::uint64_t length = file->GetLength();
                const auto offset = reader.Number(2);
                const std::uint8_t value = reader.Byte();
                if (length == 0) break;
                Accepted([&] {
                    file->Seek(static_cast<std::int64_t>(offset % length), OzuFile::FROM_BEGIN);
                    file->Write(&value, 1);
                });
                break;
            }
            default:
                Accepted([&] { container.IsValidStructure(); });
        }
    }
}

/// A scratch file for the replayed history, private to this process and gone with it.
class HistoryFile {
public:
    explicit HistoryFile(Input text) {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("ozn_fuzz_history_" + std::to_string(random()));
        std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(text.data()), text.size());
    }
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;
    ~HistoryFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

bool NamesALargeNumber(Input text) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : text) {
        value = byte >= '0' && byte <= '9' ? value * 10 + (byte - '0') : 0;
        if (value > 100000) return true;
    }
    return false;
}

/// The first byte chooses: odd replays the rest as a history text, even drives the container by commands.
void RunContainer(Input input, OzuFileContainer& container, std::span<OzuFile* const> files) {
    Reader reader(input);
    if (reader.Byte() & 1) {
        // A history names the sizes of its sub-files, and the container makes them as asked: keep them small.
        if (input.size() > 2000 || NamesALargeNumber(reader.Rest())) return;
        const HistoryFile history(reader.Rest());
        Accepted([&] { container.RepeatDebugHistory(history.Path().c_str()); });
    } else {
        DriveContainer(container, reader, files);
    }
}

void UseSingleFileContainer(Input input) {
    const CleanErrorLog log;
    OzuMemFile file;
    const std::unique_ptr<OzuFileContainer> container(OzuFileContainer::CreateSingleFileImpl(&file));
    OzuFile* const files[] = {&file};
    RunContainer(input, *container, files);
}

void UseFastFileContainer(Input input) {
    const CleanErrorLog log;
    OzuMemFile base, unused;
    // The first byte is the width of the tree's nodes; the rest is as for any container.
    Reader reader(input);
    OzuFastFileContainer container(&base, &unused, reader.Byte() % 24);
    OzuFile* const files[] = {&base, &unused};
    RunContainer(reader.Rest(), container, files);
}

// ---- Swap files ----
#ifndef _WIN32

/// The points of the cloud that every input damages. A leaf divides once it holds more than
/// `OzmTgMospt::FULL_POINT_COUNT` points, so a dense corner that just fills one leaf at the deepest level of a chain of
/// low octants makes each level divide; every level leaves a few points in each of its seven other octants, which
/// become leaves of their own.
class SpreadPoints : public OzmTgPointReader {
public:
    static constexpr int kLevels = 5;
    static constexpr std::uint32_t kPerSibling = 40;
    static constexpr std::uint32_t kCorner = OzmTgMospt::FULL_POINT_COUNT + 400;
    static constexpr std::uint32_t kCount = kCorner + kLevels * 7 * kPerSibling;

    /// The midpoint of the octant `octant` (1 to 7) of the chain's node at `level`, where the sparse points lie.
    static void SiblingMidpoint(int level, int octant, float at[3]) {
        const float half = std::ldexp(1.0f, -(level + 1));
        for (int axis = 0; axis < 3; ++axis) at[axis] = (octant >> axis & 1 ? 1.5f : 0.5f) * half;
    }

    bool IsUseNormal() const override { return true; }
    bool IsUseColor() const override { return true; }
    std::int64_t GetPointNum() const override { return kCount; }
    bool GetMMBox(float box[2][3]) const override {
        std::fill_n(box[0], 3, 0.0f);
        std::fill_n(box[1], 3, 1.0f);
        return true;
    }
    bool ReadPoint(std::uint32_t* pnCount, float* aPoint, float* aNormal, std::uint8_t* aColor, std::uint64_t*,
                   bool* pbEnd) override {
        *pnCount = std::min({*pnCount, std::uint32_t{4096}, kCount - m_next});
        std::uniform_real_distribution<float> unit(0.05f, 0.95f);
        for (std::uint32_t i = 0; i < *pnCount; ++i, ++m_next) {
            float* const point = aPoint + 3 * i;
            if (m_next < kCorner) {
                // The corner: the whole node of the deepest level.
                const float side = std::ldexp(1.0f, -kLevels);
                for (int k = 0; k < 3; ++k) point[k] = unit(m_random) * side;
            } else {
                const std::uint32_t sparse = m_next - kCorner;
                const int level = static_cast<int>(sparse / (7 * kPerSibling));
                const int octant = static_cast<int>(sparse / kPerSibling % 7) + 1;
                const float half = std::ldexp(1.0f, -(level + 1));
                for (int k = 0; k < 3; ++k) point[k] = ((octant >> k & 1) + unit(m_random)) * half;
            }
            const float normal[3] = {0, 0, 1};
            std::copy_n(normal, 3, aNormal + 3 * i);
            std::fill_n(aColor + 4 * i, 4, static_cast<std::uint8_t>(m_next));
        }
        *pbEnd = m_next == kCount;
        return true;
    }

private:
    std::mt19937 m_random{1};
    std::uint32_t m_next = 0;
};

/// A folder of this process's own under the temporary folder. It goes at the end.
struct ProcessFolder {
    ProcessFolder(const char* pattern, const char* failure)
        : path((std::filesystem::temp_directory_path() / pattern).string()) {
        if (!mkdtemp(path.data())) Fail(failure);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;
    ~ProcessFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

/// The folder for the swap files, which have no names once they are open.
const std::string& SwapFolder() {
    static const ProcessFolder folder("ozn_fuzz_swap_XXXXXX", "no folder for swap files");
    return folder.path;
}

/// The descriptors of the files in the folder, in the order of their names.
std::vector<int> OpenFilesIn(const std::string& folder) {
    std::vector<std::pair<std::string, int>> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> descriptors(opendir("/proc/self/fd"), closedir);
    if (!descriptors) return {};
    while (const dirent* entry = readdir(descriptors.get())) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string name(target, static_cast<std::size_t>(length));
        if (name.starts_with(folder + '/')) found.emplace_back(name, std::atoi(entry->d_name));
    }
    std::ranges::sort(found);
    std::vector<int> files;
    for (const auto& [name, descriptor] : found) files.push_back(descriptor);
    return files;
}

/// The stored form of a cloud with many more leaves than one keeps in memory, each of them small, so that loading it
/// with out-of-core on puts most of its payloads in the swap file at little cost. Building it is dear, so it is built
/// once: the dense corner's leaves let go of all but a few of their points.
const Bytes& SwappingCloud() {
    static const Bytes stored = [] {
        OzmPointCloud cloud;
        SpreadPoints points;
        if (!cloud.CreatePointCloud(&points)) Fail("a cloud of plain points could not be built");
        const float corner = std::ldexp(1.0f, -SpreadPoints::kLevels);
        float point[3];
        for (std::uint64_t i = 0; i < cloud.GetPointNum(); ++i) {
            if (!cloud.GetPoint(i, point)) Fail("a new cloud lost a point");
            if (i % 16 != 0 && std::all_of(point, point + 3, [&](float at) { return at < corner; }))
                cloud.RemovePoint(i);
        }
        if (!cloud.UpdatePointCloud()) Fail("a new cloud cannot be brought up to date");
        // As `LoadBare` takes it: an options byte first.
        Bytes input{0};
        const Bytes bytes = StoreBare([&](OzmArchive& ar) { ar << cloud; });
        input.insert(input.end(), bytes.begin(), bytes.end());
        return input;
    }();
    return stored;
}

/// Draws the points of each leaf of the cloud as a viewer does, which reads them where the cloud keeps them.
void DrawLeaves(const OzmPointCloud& cloud) {
    const auto touch = [](void*, std::uint32_t nPoints, float* aPoint, float*, std::uint8_t*) {
        volatile float sum = 0;
        for (std::uint32_t i = 0; i < 3 * nPoints; ++i) sum = sum + aPoint[i];
        return true;
    };
    OzmTgPointArrayIt part;
    if (!cloud.GetTopPointCloudPart(part)) return;
    for (++part; part.IsMosptNodeWithMospt(); ++part) {
        const std::int32_t count = cloud.GetLastIndexToBeDraw(part, 0);
        if (count > 0) cloud.AccessRawPointDrawData(part, static_cast<std::uint32_t>(count), nullptr, touch);
    }
}

/// Loads a cloud that swaps, draws it, damages its swap files as the input says, and uses it: drawing, every 13th
/// point, searches, moves, an update and a save.
void UseDamagedSwapFiles(Input input) {
    const CleanErrorLog log;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(SwapFolder().c_str());
    OzmPointCloud::SetEnableOutOfCore(true);
    std::unique_ptr<OzmPointCloud> cloud;
    try {
        cloud = std::make_unique<OzmPointCloud>();
    } catch (...) {
        OzmPointCloud::SetEnableOutOfCore(false);
        throw;
    }
    OzmPointCloud::SetEnableOutOfCore(false);
    if (!LoadBare(SwappingCloud(), [&](OzmArchive& ar) { ar >> *cloud; })) Fail("a stored cloud cannot be loaded");

    // Each poke: a byte choosing the file and what to do, three bytes of offset, and a value. With the choice's top bit
    // clear the value is written at the offset; with it set the file gets another length, cut at the offset or, for
    // an odd value, grown by it.
    // What is drawn before the damage leaves views of the swap files that a cut may then reach past.
    Accepted([&] { DrawLeaves(*cloud); });
    const std::vector<int> files = OpenFilesIn(SwapFolder());
    if (files.empty()) Fail("the cloud has no swap file");
    Reader reader(input);
    for (int poke = 0; poke < 64 && !reader.AtEnd(); ++poke) {
        const std::uint8_t choice = reader.Byte();
        const int file = files[(choice & 0x7F) % files.size()];
        const off_t length = lseek(file, 0, SEEK_END);
        const auto offset = static_cast<off_t>(reader.Number(3));
        const std::uint8_t value = reader.Byte();
        if (choice & 0x80) {
            const off_t newLength = value & 1 ? length + offset : offset % (length + 1);
            if (ftruncate(file, newLength) != 0) Fail("the swap file cannot be cut or grown");
        } else if (length > 0 && pwrite(file, &value, 1, offset % length) != 1) {
            Fail("the swap file cannot be damaged");
        }
    }

    Accepted([&] { DrawLeaves(*cloud); });
    Accepted([&] {
        float point[3];
        for (std::uint64_t i = 0; i < cloud->GetPointNum(); i += 13) cloud->GetPoint(i, point);
    });
    Accepted([&] {
        // Where the sparse leaves of each level lie, and in the dense corner.
        const std::uint32_t bounds[2] = {1, 8};
        std::vector<std::uint64_t> found;
        for (int level = 0; level < SpreadPoints::kLevels; ++level) {
            float position[3];
            SpreadPoints::SiblingMidpoint(level, 1 + level % 7, position);
            cloud->GetNeighboringPoint(position, std::ldexp(0.2f, -level), found);
            cloud->GetNeighboringPoint(position, bounds, found);
        }
        const float corner[3] = {0.01f, 0.01f, 0.01f};
        cloud->GetNeighboringPoint(corner, 0.002f, found);
        cloud->GetNeighboringPoint(corner, bounds, found);
    });
    Accepted([&] {
        const float position[3] = {0.5f, 0.5f, 0.5f};
        for (std::uint64_t i = 0; i < cloud->GetPointNum(); i += 499) cloud->MovePoint(i, position);
        cloud->UpdatePointCloud();
    });
    Accepted([&] { StoreBare([&](OzmArchive& ar) { ar << *cloud; }); });
}

// ---- Undo steps kept in files ----

/// The folder for undo steps kept in files.
const std::string& UndoFolder() {
    static const ProcessFolder folder("ozn_fuzz_undo_XXXXXX", "no folder for undo steps");
    return folder.path;
}

/// The step files in the order of their names, which is the order in which they were made.
std::vector<std::filesystem::path> StepFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(UndoFolder())) files.push_back(entry.path());
    std::ranges::sort(files, {},
                      [](const std::filesystem::path& path) { return std::stoull(path.filename().string()); });
    return files;
}

/// One edit of a few components, chosen by a byte; each closes a step.
void EditForUndo(const OzmModelSessionPtr& session, std::uint8_t choice) {
    std::vector<OzmComponentPtr> components;
    session->CollectAllComponentInModel(&components);
    const OzmComponentPtr some = components.empty() ? nullptr : components[(choice >> 3) % components.size()];
    switch (some ? choice % 6 : 0) {
        case 0:
            session->CreateComponent(OzmComponentType{1 + choice % 3})->SetIntegerProperty("N", choice);
            break;
        case 1:
            some->SetIntegerProperty("N", choice);
            break;
        case 2:
            some->SetTextProperty("$Name", std::string(choice % 40, 'n'));
            break;
        case 3: {
            const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(choice), 2, 3, 1};
            some->SetTransformationProperty("$Xform", matrix);
            break;
        }
        case 4:
            some->SetFloatingPointProperty("F", choice / 7.0);
            break;
        default:
            some->DeleteElement();
            break;
    }
    session->GetUndoManager()->Check();
}

/// Records a few steps of a small model in files, then undoes and redoes as the input says, damaging and cutting the
/// step files in between. A damaged step is refused with the library's exception; whatever happens, the model saves,
/// and its save loads into the same model; and no step file outlives its session.
///
/// The first byte is the number of steps, each of which a later byte chooses; then commands of a byte each: undo,
/// redo, or a change to a step file (a byte choosing the file, two of offset, and a value) or a cut of one (a byte
/// choosing the file and two of length).
void UseDamagedUndoFiles(Input input) {
    const CleanErrorLog log;
    Reader reader(input);
    {
        OzmModelSessionPtr session = NewSession();
        OzmUndoManager& undo = *session->GetUndoManager();
        undo.SetUndoCount(8);
        undo.Enable(true);
        undo.SetStorageFolderPath(UndoFolder().c_str());
        for (int steps = 1 + reader.Byte() % 6; steps > 0; --steps) EditForUndo(session, reader.Byte());

        for (int command = 0; command < 32 && !reader.AtEnd(); ++command) {
            const std::uint8_t choice = reader.Byte();
            if (choice % 4 < 2) {
                if (!Accepted([&] { choice % 4 == 0 ? undo.Undo() : undo.Redo(); })) {
                    // What stays of the model after a refused step is whole.
                    const Bytes saved = SaveSession(session, OzmArchive::OZN_COMPATIBLE_MODE);
                    CheckSavedDocument(saved, OzmArchive::OZN_COMPATIBLE_MODE, ShapeOf(session));
                }
                continue;
            }
            const std::vector<std::filesystem::path> files = StepFiles();
            const std::uint8_t which = reader.Byte();
            const auto offset = static_cast<std::uintmax_t>(reader.Number(2));
            const std::uint8_t value = reader.Byte();
            if (files.empty()) continue;
            const std::filesystem::path& file = files[which % files.size()];
            std::error_code error;
            const std::uintmax_t length = std::filesystem::file_size(file, error);
            if (error || length == 0) continue;
            if (choice % 4 == 2) {
                std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
                stream.seekp(static_cast<std::streamoff>(offset % length));
                stream.put(static_cast<char>(value));
            } else {
                std::filesystem::resize_file(file, length - 1 - offset % length, error);
            }
        }
        const Bytes saved = SaveSession(session, OzmArchive::OZN_COMPATIBLE_MODE);
        CheckSavedDocument(saved, OzmArchive::OZN_COMPATIBLE_MODE, ShapeOf(session));
    }
    if (!std::filesystem::is_empty(UndoFolder())) Fail("an undo step's file outlives its session");
}

#endif

// ---- Texts ----

std::string TextOf(Input input) { return {reinterpret_cast<const char*>(input.data()), input.size()}; }

/// A colour's text form parses back to the same colour.
void ParseColorText(Input input) {
    const CleanErrorLog log;
    OzmMaterialColorContainer colors;
    OzmMaterialColor* color = nullptr;
    if (!Accepted([&] { color = colors.GetInstanceByText(TextOf(input)); }) || !color) return;
    const std::string text = color->GetDefinitionAsText();
    if (colors.GetInstanceByText(text) != color) Fail("a colour's text form gives another colour");
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// The first byte holds options: bit 0 the character-set mode, bit 1 joining card lines with line feeds.
void ParseAttributeText(Input input) {
    using Util = OzmAttributeRyl2PropertyUtil;
    const CleanErrorLog log;
    Reader reader(input);
    const std::uint8_t options = reader.Byte();
    const OzuAutoRestoreCharSetMode mode(options & 1 ? OZU_CHARSET_UTF8 : OZU_CHARSET_ACP);
    const std::string text = TextOf(reader.Rest());

    // Card records, one a line, read one key and value after another.
    const std::vector<std::string> lines = LinesOf(text);
    for (auto it = lines.cbegin(); it != lines.cend();) {
        OzuString key, value;
        if (!Accepted([&] { it = Util::ConvertAcpAttrDataToMemory(it, lines.cend(), options & 2, &key, &value); }))
            break;
        std::vector<std::string> cards;
        Accepted([&] { Util::ConvertMemoryToAcpAttrData(key, value, &cards); });
    }

    // The same bytes as a value in each of the other forms.
    const OzuString value(text);
    Accepted([&] { Util::ConvertMemoryTo1line(value, options & 2); });
    for (const std::int32_t split : {0, 1, 2}) Accepted([&] { Util::Convert1LineToMemory(value, split); });
}

constexpr Entry kEntries[] = {
    {"document", &LoadDocument},
    {"representation", &LoadRepresentation},
    {"assembly_graph", &LoadAssemblyGraph},
    {"mesh", &LoadMesh},
    {"point_cloud", &LoadPointCloud},
    {"polygon_set", &LoadPolygonSet},
    {"file_container", &UseSingleFileContainer},
    {"fast_file_container", &UseFastFileContainer},
#ifndef _WIN32
    {"swap_files", &UseDamagedSwapFiles},
    {"undo_files", &UseDamagedUndoFiles},
#endif
    {"color_text", &ParseColorText},
    {"attribute_text", &ParseAttributeText},
};

}  // namespace

std::span<const Entry> Entries() { return kEntries; }

const Entry* FindEntry(std::string_view name) {
    const auto it = std::ranges::find(kEntries, name, &Entry::name);
    return it == std::end(kEntries) ? nullptr : it;
}

}  // namespace ozn::fuzz
