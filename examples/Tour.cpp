// A tour of the library: build an assembly, edit it, undo and redo, save it, and load it into a new session.

#include <ozn/ozn.h>

#include <iostream>
#include <sstream>
#include <stdexcept>

#include "Shapes.h"

using namespace ozn;

namespace {

// What kinds of component there are is the application's business.
constexpr OzmComponentType kPart{1};
constexpr OzmComponentType kAssembly{2};

/// A session holds one model. Its table names the classes that it may create and load.
OzmModelSessionPtr NewSession() {
    const OzmRuntimeClassTablePtr classes = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(classes);
    return OzmModelSession::CreateModel(classes);
}

OzmCompRepPtr AddRepresentation(const OzmComponentPtr& component, OzmCompRep::CompRepType type) {
    const OzmCompRepPtr rep = OzaCreateObject<OzmCompRep>(component->GetObjectFamily());
    rep->SetCompRepType(type);
    component->AddRepresentation(rep);
    return rep;
}

/// A part with two representations: the exact solid, and a mesh with a scan. Assemblies place its tree.
OzmOccTreePtr BuildBlock(const OzmModelSessionPtr& session) {
    const OzmComponentPtr block = session->CreateComponent(kPart);
    block->SetTextProperty("$Name", "Block");
    block->SetFloatingPointProperty("Mass", 7.85);
    block->SetMaterialColorProperty("$Color", session->GetMaterialColorInstanceForRGB({0.2, 0.4, 0.8}));

    const OzmCompRepPtr exact = AddRepresentation(block, OzmCompRep::BREP_TYPE);
    shapes::SolidCube::AddTo(exact);

    // Meshes and clouds answer false where the rest of the library throws.
    const OzmCompRepPtr faceted = AddRepresentation(block, OzmCompRep::POLYGON_TYPE);
    OzmTriangleSet* mesh = OzaCreatePolygonVolume(faceted)->InitializePolygonSetByTriangleSet();
    OzmPointCloud* cloud = OzaCreateMultiPoint(faceted)->InitializeMultiPointByPointCloud();
    shapes::Scanner scanner;
    if (!shapes::FillWithCube(mesh) || !cloud->CreatePointCloud(&scanner)) throw std::runtime_error("bad geometry");

    return block->CreateOccTree(exact);
}

void MoveTo(const OzmOccInstPtr& placement, double x) {
    const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    placement->SetTransformationProperty("$Xform", matrix);
}

/// An assembly that places the block twice. Returns the second placement.
OzmOccInstPtr BuildPair(const OzmModelSessionPtr& session, const OzmOccTreePtr& block) {
    const OzmComponentPtr pair = session->CreateComponent(kAssembly);
    pair->SetTextProperty("$Name", "Pair");
    const OzmOccTreePtr tree = pair->CreateOccTree();
    const OzmOccInstPtr left = tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(block);
    const OzmOccInstPtr right = tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(block);
    MoveTo(left, -1);
    MoveTo(right, 1);
    session->AttachOccTree(tree);
    return right;
}

void AddCamera(const OzmModelSessionPtr& session) {
    const double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double position[3] = {0, 0, 10};
    OzmCamera camera = OzmCamera::CreateCamera(session, /*bActive=*/1, /*iCameraType=*/0, rotation, position);
    camera.SetName("Top");
}

void Save(const OzmModelSessionPtr& session, const char* path) {
    OzuStdioFile file(path, "wb");
    OzmDocArchiveMapper mapper;
    OzmArchive archive(&file, OzmArchive::STORE, &mapper, session->GetObjectFamily(), OzmArchive::OZN_COMPATIBLE_MODE);
    session->Serialize(archive);
    // A full disk shows in these two. Destructors can only log it.
    archive.Close();
    file.Close();
}

OzmModelSessionPtr Load(const char* path) {
    const OzmModelSessionPtr session = NewSession();
    OzuStdioFile file(path, "rb");
    OzmDocArchiveMapper mapper;
    OzmArchive archive(&file, OzmArchive::LOAD, &mapper, session->GetObjectFamily(), OzmArchive::OZN_COMPATIBLE_MODE);
    session->Serialize(archive);
    return session;
}

std::string NameOf(const OzmElementPtr& element) {
    std::string name;
    element->GetTextProperty("$Name", &name);
    return name;
}

double PositionOf(const OzmOccInstPtr& placement) {
    double matrix[16] = {};
    placement->GetTransformationProperty("$Xform", matrix);
    return matrix[12];
}

void DescribeGeometry(std::ostream& out, const OzmCompRepChildElementPtr& element) {
    if (const auto solid = element.DynamicCast<OzmBrepVolume>()) {
        out << "    a solid of " << OzaGetBrepVolumeAllBrepFace(solid, nullptr) << " faces\n";
    } else if (const auto volume = element.DynamicCast<OzmPolygonVolume>()) {
        out << "    a mesh of " << volume->GetTriangleSetNotForEdit()->GetValidTriangleCount() << " triangles\n";
    } else if (const auto scan = element.DynamicCast<OzmMultiPoint>()) {
        out << "    a cloud of " << scan->GetPointCloud()->GetPointNum() << " points\n";
    }
}

std::string Describe(const OzmModelSessionPtr& session) {
    std::ostringstream out;
    std::vector<OzmComponentPtr> components;
    session->CollectAllComponentInModel(&components);
    for (const OzmComponentPtr& component : components) {
        if (session->IsModelComponentForOznInternalUse(component)) continue;
        out << "  " << NameOf(component) << '\n';
        if (double mass; component->GetFloatingPointProperty("Mass", &mass)) out << "    mass " << mass << '\n';
        for (const OzmCompRepPtr& rep : component->GetCompRepList()) {
            for (const OzmCompRepChildElementPtr& element : rep->GetChildElementList()) DescribeGeometry(out, element);
        }
        for (const OzmOccInstPtr& placement :
             component->GetFirstOccTree()->GetRootOccurrence()->GetChildOccInstList()) {
            out << "    " << NameOf(placement->GetChildOccurrence()->GetOriginalComponent())
                << " at x = " << PositionOf(placement) << '\n';
        }
    }
    for (const OzmAttributePtr& attribute : session->GetAttributeOwner()->GetAttributeList()) {
        if (std::string name; OzmCamera(attribute).GetName(&name)) out << "  Camera " << name << '\n';
    }
    return out.str();
}

}  // namespace

int main() try {
    const OzmModelSessionPtr session = NewSession();
    const OzmOccInstPtr right = BuildPair(session, BuildBlock(session));
    AddCamera(session);

    // Check closes an undo step. Undo replaces the objects it restores, and smart pointers such as `right` follow.
    OzmUndoManager* undo = session->GetUndoManager();
    undo->Enable(true);
    MoveTo(right, 5);
    undo->Check();
    std::cout << "Moved the right block to x = " << PositionOf(right) << '\n';
    undo->Undo();
    std::cout << "After undo it is at x = " << PositionOf(right) << '\n';
    undo->Redo();
    std::cout << "After redo it is at x = " << PositionOf(right) << '\n';

    Save(session, "example.ozn");
    const std::string saved = Describe(session);
    const std::string loaded = Describe(Load("example.ozn"));
    std::cout << "\nSaved to example.ozn:\n" << saved << "\nLoaded into a new session:\n" << loaded;
    std::cout << (loaded == saved ? "\nThey match.\n" : "\nThey DIFFER.\n");
    return loaded == saved ? 0 : 1;
} catch (const OzuException& e) {
    // The library's exceptions carry a number; their text is in the error log. See docs/guide.md.
    std::cerr << "Failed with error " << e.GetObjectID() << '\n';
    return 1;
}
