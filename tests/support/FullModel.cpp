/*
 * Fills a session with sample content, writes it to a document and reads such a document back. The
 * constructor that takes an extent runs Build, which ends by setting m_roots; the other adds
 * nothing, so that Load has an empty place to fill. Save writes the model first and the roots
 * after it, and Load relies on that order and on their number being kRoots. The extent decides
 * what the build leaves out, and CarriedBy masks losses in the text of a dump.
 */
#include "support/FullModel.h"

#include <cmath>
#include <regex>

#include "ozn/model/attribute/OzmAnnotationWrapper.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementWrapper.h"
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmMultiPolyline.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "support/SampleNurbs.h"
#include "support/ScopeFiles.h"
#include "support/SquarePolygons.h"
#include "support/TestCloud.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

/// A property of every kind that a document of the given extent keeps, on one element.
void SetEveryProperty(const TestModel& model, OzmElement& element, FullModel::Extent extent) {
    // One array serves several properties: all sixteen numbers are the transformation, the three
    // from index 12 are the point (5, 6, 7), and the first two of those are the pair (5, 6).
    const double numbers[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    element.SetTextProperty("Text", "ein Wert");
    element.SetIntegerProperty("Integer", -42);
    element.SetFloatingPointProperty("Real", 0.125);
    element.SetFloatingPoint3Property("Point", numbers + 12, OZM_PROPTYPE_POINT);
    element.SetTransformationProperty("Placement", numbers);
    element.SetBoolProperty("Flag", true);
    element.SetFloatingPointArrayProperty("Numbers", numbers, 6, OZM_PROPTYPE_POINT_ARRAY);
    element.SetCurveProperty("Curve", SampleCurve(3), OZM_PROPTYPE_CURVE_3D);
    element.SetSurfaceProperty("Surface", SampleSurface(2));
    OzmDefaultPolygonSet polygons(OZM_NORM_VEC_MODE_PER_TVERTEX);
    FillSquare(polygons);
    element.SetPolygonSetProperty("Polygons", &polygons);
    element.SetFloatingPoint2Property("Pair", numbers + 12);
    // The oldest version knows no 64-bit integers, nor the session's colours and patterns that these refer to.
    if (extent == FullModel::Extent::Version1) return;
    // -1099511627776 does not fit into 32 bits, so a value cut to that width would come back
    // different.
    element.SetInteger64Property("Wide", -(std::int64_t{1} << 40));
    element.SetMaterialColorProperty("Colour", model->GetMaterialColorInstanceForAlpha(0.5));
    std::vector<OzmHatchingPatternPtr> patterns;
    model->GetHatchingPatternContainer().GetAllHatchingPattern(&patterns);
    // at(0) throws when the session has no pattern, so one must exist before this runs; Build
    // creates it in its first steps.
    element.SetHatchingPatternProperty("Hatching", patterns.at(0));
}

/// A volume of each kind of set, with faces, a point array and a cloud, and wires of both kinds.
void AddPolygons(const OzmCompRepPtr& rep, FullModel::Extent extent) {
    const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep);
    FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    square->CreateFace(1)->SetTextProperty("Name", "group");

    if (extent == FullModel::Extent::Latest) {
        OzmTgMultiTriangleCreator creator;
        std::int64_t corners[4];
        // i % 2 and i / 2 give the corners (0, 0), (1, 0), (0, 1) and (1, 1) at height 1. The
        // triangles 0-1-3 and 0-3-2 share the diagonal and run the same way round, so they cover
        // the square once.
        for (int i = 0; i < 4; ++i) creator.AddPoint(float(i % 2), float(i / 2), 1, &corners[i]);
        creator.AddTriangle(corners[0], corners[1], corners[3], nullptr);
        creator.AddTriangle(corners[0], corners[3], corners[2], nullptr);
        creator.Create(OzaCreatePolygonVolume(rep)->InitializePolygonSetByTriangleSet(), nullptr, nullptr);

        const OzmMultiPointPtr cloud = OzaCreateMultiPoint(rep);
        ListReader reader(RandomPoints(40), /*withNormals=*/true, /*withColors=*/true);
        cloud->InitializeMultiPointByPointCloud()->CreatePointCloud(&reader);
    }
    const OzmMultiPointPtr points = OzaCreateMultiPoint(rep);
    for (double x : {1.0, 2.0, 3.5}) points->AddPoint({x, -x, 0.25});

    const OzmMultiPolylinePtr loose = OzaCreateMultiPolyline(rep, OZM_POLYLINE_SET_TYPE_POINT_ARRAY);
    loose->AddPolyline();
    for (double x : {0.0, 1.0, 2.0}) loose->AddVertexForLastPolyline(_qh_vec{x, x * x, 0});
    const OzmMultiPolylinePtr shared = OzaCreateMultiPolyline(rep, OZM_POLYLINE_SET_TYPE_INDEX_ARRAY);
    // The wires name these vertices by index: a-b-c and c-a make five references to three
    // vertices.
    const std::int64_t a = shared->AddVertex({0, 0, 1}), b = shared->AddVertex({1, 0, 1}),
                       c = shared->AddVertex({1, 1, 1});
    for (const auto& wire : {std::vector{a, b, c}, std::vector{c, a}}) {
        shared->AddPolyline();
        for (const std::int64_t vertex : wire) shared->AddVertexForLastPolyline(vertex);
    }
}

}  // namespace

// Masks what the oldest version loses, so that dumps from before and after storing can be
// compared. With libVersion 1, the line "id 7 alias" or "id -1 alias" becomes "id ? alias", and
// "master of Holds" becomes "master of ?". The second pattern stops at a space or line end, so the
// rest of the line still counts. For other values, 0 included, the dump comes back unchanged.
std::string CarriedBy(std::uint32_t libVersion, std::string dump) {
    if (libVersion != 1) return dump;
    dump = std::regex_replace(dump, std::regex(R"(\n  id -?\d+ alias)"), "\n  id ? alias");
    return std::regex_replace(dump, std::regex(R"(\n  (master|slave) of [^ \n]*)"), "\n  $1 of ?");
}

FullModel::FullModel(Extent extent) : m_model(GraphModel()) { Build(extent); }

FullModel::FullModel(Empty) : m_model(GraphModel()) {}

// Works from the inside out: session-wide things, then the part, then the trees and the assembly
// that refer to it. The attribute `described` links the steps: it takes the sample properties,
// holds the loose elements and is the target of the reference through an occurrence.
void FullModel::Build(Extent extent) {
    const TestModel& model = m_model;
    const auto pattern = model->ModifyHatchingPatternContainer()->CreatePattern("Stripes");
    pattern->AddSolidLine(pattern->AddSubpattern(0.5, 2, 0.25, nullptr), 0);
    BytesFile note("a note on the model");
    model->AddModelAttachedFile("note", &note);
    model->GetAttributeOwner()->CreateAttribute()->SetTextProperty("Author", "someone");

    // The part: polygons, a solid of its own, and a representation equal to the first.
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    const OzmCompRepPtr polygons = AddRep(model, part);
    AddPolygons(polygons, extent);
    const OzmAttributePtr described = polygons->CreateAttribute();
    described->SetAttributeType(_tag_TQ_ATTR_TYPE{41});
    described->AddRyl2Data({"first", "second"});
    described->AddRyl2Property("NOTE", "noted", 0);
    SetEveryProperty(model, *described, extent);
    BytesFile drawing("bytes of a drawing");
    polygons->ModifyAttachedFileMap().AddAttachedFile("drawing", &drawing);

    const OzmCompRepPtr solid = AddRep(model, part);
    solid->SetCompRepType(OzmCompRep::BREP_TYPE);
    AddCube(solid)->SetIntegerProperty("Faces", 6);
    // The corners come from cos and sin, whose last bits differ between runtimes. Whole numbers make the model, and the
    // documents stored of it, the same on every platform.
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        // The cast gives null for objects of other classes, which are passed over. The loop has to
        // follow AddCube, whose points it rounds.
        if (const OzmBrepPointPtr point = object.DynamicCast<OzmBrepPoint>()) {
            const ECoord3 at = point->GetCoordinate();
            // round(-1e-17) is -0.0, which equals 0.0 but has other bits; adding 0.0 turns it into
            // 0.0.
            const auto whole = [](double value) { return std::round(value) + 0.0; };  // and never -0
            point->SetCoordinate({whole(at.x()), whole(at.y()), whole(at.z())});
        }
    }
    polygons->AddEqualCompRep(solid);

    const auto manager = model.Create<OzmAlienSelectionManager>();
    polygons->AddExtraElement(manager);
    manager->CreateAlienSelection(nullptr)->SetMoniker("picked");

    // Elements outside all owners, held by relations.
    const std::int32_t holds = described->PrepareGruhMeaningCode("Holds");
    described->AddGruhPair(model.Create<OzmAnnotationWrapper>(), holds, false, true);
    const auto loose = model.Create<OzmElementWrapper>();
    loose->SetTextProperty("Why", "held");
    described->AddGruhPair(loose, holds, false, true);

    // The assembly: a tree of the part placed twice under another, with a reference through an occurrence, a
    // reference without one, a cancelled property, and the assembly graph paired with it.
    const OzmOccTreePtr partTree = part->CreateOccTree(polygons);
    // Listing one tree twice gives two instances of it, which the paths {0} and {1} address below.
    const OzmOccTreePtr top = AddTree(model, {partTree, partTree});
    model->AttachOccTree(top);
    const OzmOccInstPtr placed = InstanceAt(top, {0});
    // The identity apart from the 4 at index 12, which shifts this instance by 4 along x. The
    // array is a temporary that lives until the end of the statement, so its pointer is valid
    // during the call only.
    placed->SetTransformationProperty("$Xform",
                                      std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1}.data());
    InstanceAt(top, {1})->CancelProperty("Colour");
    const OzmOccurrencePtr occurrence = OccurrenceAt(top, {0});
    top->CreateElementReference(occurrence, described->PrepareElementAlias())->SetTextProperty("Via", "occurrence");
    const OzmCompRepPtr topRep = top->GetRootOccurrence()->GetRepresentation();
    topRep->CreateImportedElement(polygons->CreateAttribute()->PrepareElementAlias());

    // The oldest version cannot name the relations that pair the graph with the occurrences, and so loses the pairs.
    const bool paired = extent == Extent::Latest;
    const OzmAssemblyPtr assembly = model.Create<OzmAssembly>();
    const OzmBodyPtr body = model.Create<OzmBody>();
    if (paired) {
        assembly->SetPairOccurrence(top->GetRootOccurrence());
        assembly->SetAssemblyName("top");
        body->SetPairCompRep(polygons);
        body->SetPairOccurrence(partTree->GetRootOccurrence());
        body->SetBodyName("part");
    }
    if (paired) {
        const OzmAsmInstPtr instance = PlaceBody(model, assembly, body);
        instance->SetPairOccInst(placed);
        instance->SetAsmInstName("first");
    } else {
        assembly->AddChildAsmInst(model.Create<OzmAsmInst>());
    }

    const auto object = OzaCreateObject<OzmObject>(model.Family());
    // Save writes them in this order, and their number must match kRoots: with a fourth root here,
    // Load would still ask for three and leave the last unread.
    m_roots = {assembly, object, model.Create<OzmObjectWrapper>()};
}

// The model has to come first, since LoadDocument reads it into the session's own model before it
// asks for the other objects.
void FullModel::Save(OzuFile& file, const DocumentForm& form) const {
    std::vector<OzmObjectPtr> tops{m_model.Model()};
    tops.insert(tops.end(), m_roots.begin(), m_roots.end());
    StoreDocument(file, m_model.Family(), tops, form);
}

ByteVector FullModel::Save(const DocumentForm& form) const {
    OzuMemFile file;
    Save(file, form);
    return BytesOf(file);
}

// Replaces m_roots with the objects read. The form must name the mode used for writing; its other
// fields have no effect on loading.
void FullModel::Load(OzuFile& file, const DocumentForm& form) { m_roots = LoadDocument(m_model, file, kRoots, form); }

void FullModel::Load(const ByteVector& bytes, const DocumentForm& form) {
    BytesFile file(bytes);
    Load(file, form);
}

// Representations that are already out are skipped, so a repeated call leaves them alone.
// ReloadAll makes the opposite choice and picks those that are not loaded.
void FullModel::UnloadAll() const {
    ScopeFileFactory factory;
    for (const OzmObjectPtr& object : ObjectsOf(m_model)) {
        if (const OzmCompRepPtr rep = object.DynamicCast<OzmCompRep>(); rep && rep->IsLoaded())
            rep->UnloadToTemporaryFile(&factory);
    }
}

void FullModel::ReloadAll() const {
    for (const OzmObjectPtr& object : ObjectsOf(m_model)) {
        if (const OzmCompRepPtr rep = object.DynamicCast<OzmCompRep>(); rep && !rep->IsLoaded())
            rep->LoadTemporaryFile();
    }
}

}  // namespace ozn::test
