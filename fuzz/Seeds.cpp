// Writes valid inputs for each fuzz target, as the library itself stores them: ozn_fuzz_seeds <folder>.
// Each goes to <folder>/<target>/<name>. A first byte of options precedes what the entries read after it.

#include <ozn/ozn.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Mesh.h"
#include "Shapes.h"

using namespace ozn;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set once by main before a writer runs; the paths of all seeds start from it.
std::filesystem::path g_folder;

// Stores the options byte first and the payload right after it, so an entry's first byte is apart
// from its data. The folder may already exist, and a file of the same name is replaced, so the
// tool can run again over its earlier output.
void Write(const std::string& target, const std::string& name, std::uint8_t options, const Bytes& bytes) {
    std::filesystem::create_directories(g_folder / target);
    std::ofstream out(g_folder / target / name, std::ios::binary);
    out.put(static_cast<char>(options));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Unlike Write, puts no options byte ahead: the file is the text alone. Binary mode keeps each
// line feed as one byte on every platform.
void WriteText(const std::string& target, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(g_folder / target);
    std::ofstream(g_folder / target / name, std::ios::binary) << text;
}

// Storing leaves the file's position after the last byte, hence the seek before the read. Where an
// archive wrote the file, the callers close that archive first, since it works through a buffer.
Bytes ContentOf(OzuFile& file) {
    Bytes bytes(file.GetLength());
    file.Seek(0, OzuFile::FROM_BEGIN);
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

/// A few points on a small grid; the cloud of the tour is too large for a seed.
class SmallScan : public OzmTgPointReader {
public:
    // With normals and colours both declined, ReadPoint leaves their arrays untouched and fills in
    // coordinates alone.
    bool IsUseNormal() const override { return false; }
    bool IsUseColor() const override { return false; }
    std::int64_t GetPointNum() const override { return kSide * kSide; }

    // On entry count is the room in the caller's arrays, on return the number of points delivered.
    // With room for 10, the 25 points come as 10, 10 and 5, and end turns true with the last
    // batch. The position is not rewound, so a scan serves one cloud: a further call would give 0
    // points and end at once.
    bool ReadPoint(std::uint32_t* count, float* points, float*, std::uint8_t*, std::uint64_t*, bool* end) override {
        *count = (std::min)(*count, kSide * kSide - m_next);
        // The running index gives the coordinates: x is the column, y the row, and z cycles
        // through 0, 1, 2 to keep the points off one plane. Point 7 is (2, 1, 1).
        for (std::uint32_t i = 0; i < *count; ++i, ++m_next) {
            *points++ = float(m_next % kSide);
            *points++ = float(m_next / kSide);
            *points++ = float(m_next % 3);
        }
        *end = m_next == kSide * kSide;
        return true;
    }

private:
    // Has the type of count, as std::min needs both its arguments to be of one type.
    static constexpr std::uint32_t kSide = 5;
    std::uint32_t m_next = 0;
};

// The table is filled with the library's classes before the session is created from it.
OzmModelSessionPtr NewSession() {
    const OzmRuntimeClassTablePtr classes = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(classes);
    return OzmModelSession::CreateModel(classes);
}

// Creates the representation in the family of its component, so both belong to the same session,
// and sets the type before attaching it.
OzmCompRepPtr AddRepresentation(const OzmComponentPtr& component, OzmCompRep::CompRepType type) {
    const OzmCompRepPtr rep = OzaCreateObject<OzmCompRep>(component->GetObjectFamily());
    rep->SetCompRepType(type);
    component->AddRepresentation(rep);
    return rep;
}

// The default initializer of session creates a fresh session for each Model. The two
// representations are kept beside it because WriteRepresentations stores them on their own,
// outside a document.
struct Model {
    OzmModelSessionPtr session = NewSession();
    OzmCompRepPtr exact, faceted;
};

/// A part with a solid, a mesh and a scan; an assembly that places it twice, and one that places that twice; a camera.
Model BuildModel() {
    Model model;
    const OzmModelSessionPtr& session = model.session;
    const OzmComponentPtr block = session->CreateComponent(OzmComponentType{1});
    block->SetTextProperty("$Name", "Block");
    block->SetFloatingPointProperty("Mass", 7.85);
    block->SetMaterialColorProperty("$Color", session->GetMaterialColorInstanceForRGB({0.2, 0.4, 0.8}));
    model.exact = AddRepresentation(block, OzmCompRep::BREP_TYPE);
    shapes::SolidCube::AddTo(model.exact);
    model.faceted = AddRepresentation(block, OzmCompRep::POLYGON_TYPE);
    OzmTriangleSet* mesh = OzaCreatePolygonVolume(model.faceted)->InitializePolygonSetByTriangleSet();
    OzmPointCloud* cloud = OzaCreateMultiPoint(model.faceted)->InitializeMultiPointByPointCloud();
    // A new scan for this cloud, since a scan can be read through only once.
    SmallScan scan;
    if (!shapes::FillWithCube(mesh) || !cloud->CreatePointCloud(&scan)) throw std::runtime_error("bad geometry");

    // Holds the tree that the next assembly places: first the block's, then that of "Pair", and
    // after the loop that of "Quad". Each level doubles the blocks, so "Quad" has four, at x = -2,
    // 0, 0 and 2 once the offsets of both levels are added.
    OzmOccTreePtr placed = block->CreateOccTree(model.exact);
    for (const char* name : {"Pair", "Quad"}) {
        const OzmComponentPtr assembly = session->CreateComponent(OzmComponentType{2});
        assembly->SetTextProperty("$Name", name);
        const OzmOccTreePtr tree = assembly->CreateOccTree();
        for (const double x : {-1.0, 1.0}) {
            const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
            tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(placed)->SetTransformationProperty("$Xform",
                                                                                                        matrix);
        }
        placed = tree;
    }
    // By now this is the tree of "Quad", the top of the structure, through which the others are
    // reached.
    session->AttachOccTree(placed);

    const double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double position[3] = {0, 0, 10};
    OzmCamera camera = OzmCamera::CreateCamera(session, 1, 0, rotation, position);
    camera.SetName("Top");
    return model;
}

// Stores the one model four times, for each pairing of compression and archive mode. Each round
// has its own file and mapper, so nothing recorded in one archive carries over to the next.
void WriteDocuments(const Model& model) {
    for (const bool compress : {false, true}) {
        for (const auto mode : {OzmArchive::OZN_COMPATIBLE_MODE, OzmArchive::DERIVED_CLASS_MODE}) {
            OzuMemFile file;
            OzmDocArchiveMapper mapper;
            OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.session->GetObjectFamily(), mode, {},
                          OzmArchive::DEFAULT_BUFFER_SIZE, compress);
            model.session->Serialize(ar);
            ar.Close();
            const bool derived = mode == OzmArchive::DERIVED_CLASS_MODE;
            // The option 4 marks the derived class mode. Compression shows in the name alone:
            // "model-compressed" has options 0 and "model-compressed-derived" has 4.
            Write("document", std::string("model") + (compress ? "-compressed" : "") + (derived ? "-derived" : ""),
                  derived ? 4 : 0, ContentOf(file));
        }
    }
}

/// Lets the occurrence side pair with the assembly graph.
class GraphPairing : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr& master, const OzmElementPtr& slave) override {
        // Only the slave's class is looked at here. The master counts only in the base class,
        // which decides for all other slaves.
        return slave.DynamicCast<OzmAssembly>() || slave.DynamicCast<OzmAsmInst>() || slave.DynamicCast<OzmBody>() ||
               OzmObjectPlugin::OnCanLinkToGenericRUHList(master, slave);
    }
};

/// A top assembly that places a subassembly and a body, the subassembly placing the body twice; stored as the model
/// and then the top assembly, the subassembly and the body as further roots.
void WriteGraphDocuments() {
    const OzmRuntimeClassTablePtr classes = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(classes);
    // These three come on top of the classes registered by the library call, and go into the table
    // before the session is made from it.
    for (OzmRuntimeClass* graphClass : {&classOzmAsmInst, &classOzmAssembly, &classOzmBody})
        classes->AddRuntimeClass(graphClass);
    const OzmModelSessionPtr session = OzmModelSession::CreateModel(classes);
    // Set before the first pairing below, because the links between occurrences and graph objects
    // are put to this plugin.
    session->GetObjectFamily()->SetDefaultObjectPlugin(new GraphPairing);
    OzmObjectFamily* family = session->GetObjectFamily();

    // Each tree gets a component of its own with an exact representation, which the body later
    // pairs with through the root occurrence.
    const auto newTree = [&](const char* name) {
        const OzmComponentPtr component = session->CreateComponent(OzmComponentType{2});
        component->SetTextProperty("$Name", name);
        return component->CreateOccTree(AddRepresentation(component, OzmCompRep::BREP_TYPE));
    };
    const auto newAssembly = [&](const char* name) {
        const OzmAssemblyPtr assembly = OzaCreateObject<OzmAssembly>(family);
        assembly->SetPairOccurrence(newTree(name)->GetRootOccurrence());
        return assembly;
    };
    // The body is paired twice, with the representation and with the occurrence that carries it,
    // both taken from the same root.
    const OzmBodyPtr body = OzaCreateObject<OzmBody>(family);
    const OzmOccurrencePtr bodyRoot = newTree("Pin")->GetRootOccurrence();
    body->SetPairCompRep(bodyRoot->GetRepresentation());
    body->SetPairOccurrence(bodyRoot);
    const OzmAssemblyPtr top = newAssembly("Frame"), sub = newAssembly("Hinge");
    // Adds an instance to the parent but does not say what it places. The caller links it to its
    // target, through AddAsmInst for a body or AddParentAsmInst for a subassembly. The offset x
    // stands in the last row of the matrix.
    const auto place = [&](const OzmAssemblyPtr& parent, double x) {
        const OzmAsmInstPtr instance = OzaCreateObject<OzmAsmInst>(family);
        parent->AddChildAsmInst(instance);
        const double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, 0, 1}};
        instance->SetAsmInstMatrix(matrix);
        return instance;
    };
    // The body ends up with three instances, two in the subassembly and one directly in the top
    // assembly. As the subassembly sits at 0, they lie at x = -1, 1 and 2 of the top.
    body->AddAsmInst(place(sub, -1));
    body->AddAsmInst(place(sub, 1));
    sub->AddParentAsmInst(place(top, 0));
    body->AddAsmInst(place(top, 2));
    // Stays without a target on purpose of its name: an instance that places nothing.
    place(top, 3)->SetAsmInstName("empty");

    // Bottom up: a root that an earlier root has brought would read back as null.
    const std::vector<OzmObjectPtr> roots{body, sub, top};
    for (const bool compress : {false, true}) {
        OzuMemFile file;
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, family, OzmArchive::OZN_COMPATIBLE_MODE, {},
                      OzmArchive::DEFAULT_BUFFER_SIZE, compress);
        session->Serialize(ar);
        // The roots follow the session in the same archive, so objects already stored with the
        // model are shared with it through the one mapper.
        for (const OzmObjectPtr& root : roots) ar << root;
        ar.Close();
        // The number of roots goes ahead of the archive, and Write puts the options before that,
        // so these files begin with the bytes 0 and 3.
        Bytes bytes{static_cast<std::uint8_t>(roots.size())};
        const Bytes content = ContentOf(file);
        bytes.insert(bytes.end(), content.begin(), content.end());
        Write("assembly_graph", compress ? "graph-compressed" : "graph", 0, bytes);
    }
}

void WriteRepresentations(const Model& model) {
    for (const bool full : {false, true}) {
        // Writing out the first pair fixes the element type of the list, and the plain braces
        // after it convert to that type.
        for (const auto& [rep, polygon] : {std::pair{model.exact, false}, {model.faceted, true}}) {
            OzuMemFile file;
            OzmCompRepScopeSerializer({}, OzmArchive::OZN_COMPATIBLE_MODE).Store(rep, &file, full);
            // Bit 1 stands for the polygon representation and bit 2 for the full form, so
            // "polygon-full" has options 3 and "brep" has 0.
            Write("representation", std::string(polygon ? "polygon" : "brep") + (full ? "-full" : ""),
                  (polygon ? 1 : 0) | (full ? 2 : 0), ContentOf(file));
        }
    }
}

// Stores something that needs neither a document mapper nor an object family, both of which are
// null here. The callback runs while the archive is open and must not close it; the bytes are
// taken after the close.
template <class Store>
Bytes StoreBare(Store&& store, bool compress) {
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {},
                  OzmArchive::DEFAULT_BUFFER_SIZE, compress);
    // Comes before the callback, so that the compression setting is in force for all that the
    // callback stores.
    ar.StartToApplayCompressSetting();
    store(ar);
    ar.Close();
    return ContentOf(file);
}

void WriteEngineForms() {
    ozn::fuzz::Mesh mesh;
    OzmTgMultiTriangleCreator creator;
    // Points are added in the order of their corner numbers, because the triangles below use those
    // numbers as point indices, from 0.
    for (int i = 0; i < 8; ++i) {
        const _qh_vec corner = shapes::Corner(i);
        creator.AddPoint(float(corner.x), float(corner.y), float(corner.z), nullptr);
    }
    // Splits each four-cornered face along the diagonal from its first to its third corner. Both
    // triangles keep the turning direction of the face: a, b, c, d gives a, b, c and a, c, d.
    for (const auto& corners : shapes::kFaces) {
        creator.AddTriangle(corners[0], corners[1], corners[2], nullptr);
        creator.AddTriangle(corners[0], corners[2], corners[3], nullptr);
    }
    if (!creator.Create(&mesh, nullptr, nullptr)) throw std::runtime_error("bad mesh");

    OzmPointCloud cloud;
    SmallScan scan;
    if (!cloud.CreatePointCloud(&scan)) throw std::runtime_error("bad cloud");

    std::vector<OzmDefaultPolygonSet> sets;
    for (const auto mode : {OZM_NORM_VEC_MODE_NONE, OZM_NORM_VEC_MODE_PER_VERTEX, OZM_NORM_VEC_MODE_PER_TVERTEX}) {
        // The reference holds only until the next emplace_back, which may move the elements, so it
        // is used within its own round alone.
        OzmDefaultPolygonSet& set = sets.emplace_back(mode);
        // Vertex i lies at (i, i * i, 0), on a parabola, so no three different vertices are in
        // line. Each gets one vector where the mode has them, which keeps vertex and vector
        // numbers equal.
        for (double i = 1; i <= 6; ++i) {
            set.AddVertex({i, i * i, 0});
            if (mode != OZM_NORM_VEC_MODE_NONE) set.AddVector({0, 0, i});
        }
        // The numbers count from 1, up to 6 for the last vertex. Each list is passed twice below,
        // for the vertices and for their vectors, as the two are numbered alike.
        const std::int64_t outer[] = {1, 2, 3, 4}, inner[] = {5, 6, 5}, strip[] = {1, 2, 3, 4, 5};
        set.AddPolygon(4, outer, outer);
        // Applies to the polygon added last, so it has to come before the next AddPolygon.
        set.AddInnerLoopToLastPolygon(3, inner, inner);
        set.AddPolygon(3, strip, strip);
        set.AddTriStrip(3, strip, strip);
        set.AddTriFan(2, strip, strip);
        const std::int64_t group[] = {1, 2};
        set.AddPolygonGroup(2, group);
    }

    for (const bool compress : {false, true}) {
        const std::string suffix = compress ? "-compressed" : "";
        for (const bool contents : {true, false}) {
            // Bit 1 stands for compression and bit 2 for a mesh stored without its contents:
            // "cube" has 0, "cube-bare" 2 and "cube-bare-compressed" 3.
            Write("mesh", (contents ? "cube" : "cube-bare") + suffix, (compress ? 1 : 0) | (contents ? 0 : 2),
                  StoreBare([&](OzmArchive& ar) { ar << std::pair<const OzmTgMultiTriangle*, bool>(&mesh, contents); },
                            compress));
        }
        Write("point_cloud", "grid" + suffix, compress, StoreBare([&](OzmArchive& ar) { ar << cloud; }, compress));
        for (const OzmDefaultPolygonSet& set : sets) {
            Write("polygon_set", "mode" + std::to_string(set.GetNormalVectorMode()) + suffix, compress,
                  StoreBare([&](OzmArchive& ar) { ar << set; }, compress));
        }
    }
}

void WriteContainerScripts() {
    // Commands: 0 add (2-byte size), 1 remove, 2 read, 3 rewrite (2-byte size), 4 damage, 5 check.
    const Bytes commands = {0, 40, 0, 0, 44, 1, 0, 0, 1, 2, 0, 1, 1, 0, 0, 24, 0, 5, 2, 1, 3, 0, 10, 0, 5};
    // Two adds, a damage command with four bytes of operands, then a read, a check, a removal and
    // a check. The damage comes first so that the later commands meet the altered content.
    const Bytes damage = {0, 200, 0, 0, 10, 0, 4, 0, 20, 0, 7, 2, 0, 5, 1, 1, 5};
    // Entries are removed in another order than they were added, and number 4 is left at the end.
    const std::string history = "Add 1 100\nAdd 2 40\nRemove 1 0\nAdd 3 50\nAdd 4 600\nRemove 3 0\nRemove 2 0\n";
    for (const std::string target : {"file_container", "fast_file_container"}) {
        // The fast container takes the width of its tree's nodes from a byte ahead of the mode.
        const bool fast = target == "fast_file_container";
        // Returns the options byte and the payload. For the plain container that is the mode and
        // the script. For the fast one the mode moves to the front of the payload and 6 takes its
        // place: "history" begins 1, 'A' in one and 6, 1, 'A' in the other. The script is a copy,
        // so the shared lists stay as they are.
        const auto script = [&](std::uint8_t mode, Bytes rest) {
            // The mode must be inserted before it is overwritten with the node width.
            if (fast) rest.insert(rest.begin(), mode), mode = 6;
            return std::pair(mode, rest);
        };
        for (const auto& [name, bytes] : {std::pair{"commands", commands}, {"damage", damage}}) {
            const auto [first, rest] = script(0, bytes);
            Write(target, name, first, rest);
        }
        const auto [first, rest] = script(1, Bytes(history.begin(), history.end()));
        Write(target, "history", first, rest);
    }
}

void WriteSwapPokes() {
    // Each poke: a byte choosing the file (the records first, then the tree), three bytes of offset, the value.
    const auto poke = [](Bytes& pokes, std::uint8_t file, std::uint32_t offset, std::uint8_t value) {
        // The offset goes low byte first: 100991, or 0x018A7F, becomes 7F 8A 01. Three bytes reach
        // just under 16.8 million, well above the offsets used below.
        pokes.insert(pokes.end(), {file, static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
                                   static_cast<std::uint8_t>(offset >> 16), value});
    };
    Bytes counts, spread, tree;
    // The first record's payload begins with the counts of its arrays.
    for (std::uint32_t offset = 16; offset < 48; offset += 8) poke(counts, 0, offset, 0x7F);
    // Twenty pokes, from 1000 to 1900829. The odd step makes them fall at varying places within
    // aligned values, as does the step of 37 for the tree.
    for (std::uint32_t offset = 1000; offset < 2'000'000; offset += 99'991) poke(spread, 0, offset, 0xFF);
    for (std::uint32_t offset = 8; offset < 400; offset += 37) poke(tree, 2, offset, 0x01);
    for (const auto& [name, pokes] : {std::pair{"counts", counts}, {"spread", spread}, {"tree", tree}}) {
        // Here the options byte is no separate value: it is the first byte of the first poke.
        // Splitting it off and letting Write put it back leaves the list of pokes unchanged in the
        // file. The list must not be empty.
        Write("swap_files", name, pokes.front(), Bytes(pokes.begin() + 1, pokes.end()));
    }
}

void WriteUndoScripts() {
    // The number of steps and a byte for each, then commands: 0 undo, 1 redo, 2 a changed byte (file, offset in two
    // bytes, value), 3 a cut (file, length in two bytes, and a byte that is not read).
    const std::pair<const char*, Bytes> scripts[] = {
        {"undo-redo", {4, 0, 8, 1, 2, 0, 0, 1, 1, 0}},
        {"changed", {3, 0, 1, 3, 2, 0, 20, 0, 0xFF, 0, 1}},
        {"cut", {5, 0, 1, 2, 4, 5, 0, 3, 0, 0, 0, 0, 1, 0, 0}},
        {"redo-changed", {2, 0, 2, 0, 0, 2, 0, 9, 0, 0x80, 1}},
    };
    // The number of steps takes the place of the options byte, so the file holds the script just
    // as listed. In "cut", 5 is followed by five step bytes, then by an undo, a cut and three more
    // commands.
    for (const auto& [name, script] : scripts)
        Write("undo_files", name, script.front(), Bytes(script.begin() + 1, script.end()));
}

void WriteTexts() {
    // Hands out the pointers below, so it is declared first and outlives them.
    OzmMaterialColorContainer colors;
    const OzmMaterialColor* samples[] = {
        colors.GetInstanceForRGB({0.5, 0.25, 1}),
        colors.GetInstanceForAlpha(0.1),
        colors.GetInstanceForRGBA({0.1, 0.2, 0.3, 0.4}),
        colors.GetInstanceForMaterialStrength({{0.1, 0.2, 0.3, 0.4}, {0.5, 0.6, 0.7, 0.8}, 100}),
        colors.GetInstanceForMaterialRGBA(
            {{{0.1, 0.2, 0.3, 0.4}, {0.5, 0.6, 0.7, 0.8}, {0.9, 1, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}, 64}),
    };
    int i = 0;
    // The names follow the order of the samples, "kind1" to "kind5", so a new sample belongs at
    // the end if the others are to keep their names.
    for (const OzmMaterialColor* color : samples)
        WriteText("color_text", "kind" + std::to_string(++i), color->GetDefinitionAsText());

    std::string records;
    // The values are a long one, one with an empty line inside and a line feed at its end, and an
    // empty one.
    for (const auto& [key, value] : {std::pair{"NAME", std::string(85, 'x')}, {"NOTE", "L1\n\nL3\n"}, {"EMPTY", ""}}) {
        std::vector<std::string> lines;
        // One value can become several lines, each of which is stored as a record ended by a line
        // feed.
        OzmAttributeRyl2PropertyUtil::ConvertMemoryToAcpAttrData(key, value, &lines);
        for (const std::string& line : lines) records += line + '\n';
    }
    // The same records under three settings. The options byte has to precede text here, which
    // WriteText does not do, so the file is written directly.
    for (const std::uint8_t options : {0, 2, 3}) {
        std::filesystem::create_directories(g_folder / "attribute_text");
        std::ofstream out(g_folder / "attribute_text" / ("records" + std::to_string(options)), std::ios::binary);
        out.put(static_cast<char>(options));
        out << records;
    }
}

}  // namespace

// Returns 0 on success, 1 when the library throws its exception and 2 for a wrong number of
// arguments. The handler covers the whole body, and seeds written before a failure stay in the
// folder.
int main(int argc, char** argv) try {
    if (argc != 2) {
        std::cerr << "usage: ozn_fuzz_seeds <folder>\n";
        return 2;
    }
    g_folder = argv[1];
    // Shared by the two writers that take it; the others build their own data and do not depend on
    // each other's order.
    const Model model = BuildModel();
    WriteDocuments(model);
    WriteRepresentations(model);
    WriteGraphDocuments();
    WriteEngineForms();
    WriteContainerScripts();
    WriteSwapPokes();
    WriteUndoScripts();
    WriteTexts();
    return 0;
} catch (const OzuException& e) {
    std::cerr << "Failed with error " << e.GetObjectID() << '\n';
    return 1;
}
