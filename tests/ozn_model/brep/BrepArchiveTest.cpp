/*
 * Stores models, loads them again and checks both the bytes and what comes back, then does the
 * same for files of one representation and for geometry dumps. The model tests fill the fixture's
 * representation with a disc or a cube, save it, in some cases patch the saved bytes, and load
 * them into a fresh TestModel to compare censuses or stored dumps. ScopeFile writes a single
 * representation instead and keeps the symbol table that Store returns, because Load needs it. The
 * dump test rebuilds the expected file from Bytes and compares it whole.
 */
#include <algorithm>
#include <functional>
#include <optional>

#include "BrepTestSupport.h"
#include "ozn/model/archive/OzmNurbsArchive.h"
#include "ozn/model/brep/geometry/OzmGeomDumpFileWriter.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/representation/OzmCompRepScopeSerializer.h"
#include "support/Documents.h"
#include "support/ModelDump.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using BrepArchive = BrepFixture;

// A table with one entry, for the library itself; it selects which version of the records the
// archive writes.
OzmLibInfoTable Version(std::uint32_t version) { return {{OzaGetLibName(), version}}; }

// Closes the archive before taking the bytes, so that they are those of a finished archive.
ByteVector Save(const TestModel& model, std::uint32_t version) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, Version(version));
    model->Serialize(ar);
    ar.Close();
    return BytesOf(file);
}

// Gives the first match, or bytes.end() if there is none. The iterator points into the caller's
// vector, so a test can patch the match in place as long as it does not resize the vector.
auto Find(ByteVector& bytes, const Bytes& part) {
    return std::search(bytes.begin(), bytes.end(), part.Get().begin(), part.Get().end());
}

// A model without a component makes at() throw, so a load that lost everything fails here rather
// than further on.
OzmCompRepPtr FirstRep(const TestModel& model) {
    std::vector<OzmComponentPtr> components;
    model->CollectAllComponentInModel(&components);
    return components.at(0)->GetFirstCompRep();
}

// Each field gets a number of its own, 101 to 110, so a field that is dropped or swapped with
// another breaks the match of its tail.
TEST_F(BrepArchive, RecordsEndWithTheirFieldsAndTheirNumberOfHandles) {
    const Disc disc(model);
    rep->AddChildElement(disc.volume);
    disc.volume->SetSolidFlag(OzmTernaryFlag{101});
    disc.shell->SetShellOpenCloseFlag(OzmShellOpenCloseFlag{102});
    disc.shell->SetOuterShellFlag(OzmTernaryFlag{103});
    disc.shell->SetSingleIslandFlag(OzmTernaryFlag{104});
    disc.tface->SetDirection(OzmDirection{105});
    disc.loop->SetLoopType(OzmLoopType{106});
    disc.tedge->SetDirection(OzmDirection{107});
    disc.tedge->SetBoundaryFlag(OzmBoundaryStatus{108});
    disc.tedge->SetUVGeometryStatus(OzmUvStatus{109});
    disc.edge->GetCurve()->SetDegeneratedFlag(OzmTernaryFlag{110});
    disc.vertex->GetPoint()->SetCoordinate({1.5, 2.5, 3.5});

    for (const std::uint32_t version : {1, 2}) {
        ByteVector bytes = Save(model, version);
        // Is 1 for version 2 and 0 for version 1. The closing count of the volume, shell and loop
        // records is 3 + net, so it goes from 3 to 4, while the other records end alike in both
        // versions.
        const int net = version == 2;
        const Bytes tails[] = {
            Bytes().I32(101).U8(3 + net),
            Bytes().I32(102).I32(103).I32(104).U8(3 + net),
            Bytes().I32(105).U8(3),
            Bytes().I32(106).U8(3 + net),
            Bytes().I32(107).I32(108).I32(109).U8(4),
            Bytes().U8(0).I32(110).U8(2),
            Bytes().Xyz(1.5, 2.5, 3.5).U8(2),
        };
        // The pointer difference is the row of the tail, so a failure prints the version and the
        // index of the record, 0 being the volume.
        for (const Bytes& tail : tails) EXPECT_NE(Find(bytes, tail), bytes.end()) << version << ", " << &tail - tails;
    }
}

TEST_F(BrepArchive, OnlySomeSchemasHaveTheUvStatus) {
    const Disc disc(model);
    rep->AddChildElement(disc.volume);
    disc.tedge->SetUVGeometryStatus(OzmUvStatus{9});
    const std::string name = classOzmBrepTEdge.GetSerializeClassName();
    // Pairs a schema with the status expected after loading. The status 9 survives at 41, 49 and
    // 60; at 40, 50 and 59 the record is read without it and the edge use keeps 0. The pairs sit
    // on both sides of each change.
    for (const auto& [schema, status] : {std::pair{40, 0}, {41, 9}, {49, 9}, {50, 0}, {59, 0}, {60, 9}}) {
        ByteVector bytes = Save(model, 2);
        // The record is written with schema 60, and its first byte holds that number. Overwriting
        // this one byte is enough, as the schemas tried here all fit in it; the rest of the record
        // stays as saved.
        const auto record = Find(bytes, Bytes().ClassRecord(60, name));
        ASSERT_NE(record, bytes.end());
        *record = static_cast<std::uint8_t>(schema);
        const TestModel loaded;
        LoadModel(loaded, bytes);
        const OzmBrepLoopPtr loop = FirstRep(loaded)->GetBackNet()->GetBrepLoopList().front();
        EXPECT_EQ(loop->GetTEdgeList().front()->GetUVGeometryStatus(), status) << schema;
    }
}

TEST_F(BrepArchive, AModelOfEitherVersionComesBackWithItsWholeBackNet) {
    rep->AddChildElement(Disc(model).volume);
    // This vertex joins the representation and leaves it again while the test still holds it. The
    // census of ones below shows that it is not stored.
    const auto removed = model.Create<OzmBrepVertex>();
    rep->AddChildElement(removed);
    removed->RemoveFromOwnerCompRepScope();

    for (const std::uint32_t version : {1, 2}) {
        const TestModel loaded;
        loaded.Family()->SetDefaultObjectPlugin(plugin.Get());
        // Empties the trace of what building the model and the previous round noted, so that the
        // next Take covers this load alone.
        plugin->Take();
        LoadModel(loaded, Save(model, version));
        // The order of attachment differs by version: the old one starts with the vertex and ends
        // with the loop, the new one goes from the volume downwards. A plugin sees each element
        // once either way.
        EXPECT_EQ(plugin->Take(), version == 1 ? "+Vertex +Edge +TSurface +Face +Volume +Shell +Loop"
                                               : "+Volume +Shell +Face +Loop +Edge +Vertex +TSurface");
        // Parentheses make this seven entries of 1; braces would make a list of the two numbers 7
        // and 1.
        EXPECT_EQ(CensusOf(FirstRep(loaded)), Census(7, 1));
        // The disc takes five ids, so the next one is 6 after loading version 2, whereas after
        // version 1 the count begins at 1.
        EXPECT_EQ(FirstRep(loaded)->IncreaseBrepId(), version == 1 ? 1 : 6);
    }
}

// A damaged document may number an element at the end of the id range. Whatever would take an id there is refused
// before it changes anything, so that the model saves as before and its save loads.
TEST_F(BrepArchive, ElementIdsAtTheEndOfTheirRangeAreHandedOutNoFurther) {
    rep->AddChildElement(Disc(model).volume);
    // Stands for the id to be damaged. It must not occur anywhere else in the save, because
    // damagedTo replaces every occurrence of its four bytes.
    constexpr std::int32_t kMarker = 0x7FFF0123;
    rep->CreateUnloadedPolygonVolumeForNoxInternalUse(kMarker);
    const ByteVector saved = SaveModel(model);
    // Works on a copy, so one save serves all the rows below.
    const auto damagedTo = [&saved](std::int32_t last) {
        ByteVector damaged = saved;
        const ByteVector marker = Bytes().I32(kMarker).Get(), end = Bytes().I32(last).Get();
        for (auto at = damaged.begin();
             (at = std::search(at, damaged.end(), marker.begin(), marker.end())) != damaged.end();) {
            // Continues behind the replaced bytes. Marker and replacement are both four bytes
            // long, so the vector keeps its size and the iterators stay valid.
            at = std::copy(end.begin(), end.end(), at);
        }
        return damaged;
    };

    // Each row readies its edit in the loaded model, and the edit is what must fail.
    using Edit = std::function<void()>;
    const struct {
        const char* edit;
        // Runs before undo is switched on and before the first dump, so whatever it builds belongs
        // to the state that the refused edit must leave alone.
        std::function<Edit(const TestModel&, const OzmCompRepPtr&)> ready;
    } edits[] = {
        {"a solid",
         [](const TestModel& m, const OzmCompRepPtr& r) -> Edit {
             // The model is captured by reference, which holds because the edit is destroyed
             // before the model it refers to.
             return [&m, r] { r->AddChildElement(Disc(m).volume); };
         }},
        {"a shell of a solid there",
         [](const TestModel& m, const OzmCompRepPtr& r) -> Edit {
             const auto shell = m.Create<OzmBrepShell>();
             const auto tface = m.Create<OzmBrepTFace>();
             // The shell carries a face, so that joining the volume in the back net has an element
             // to number.
             shell->AddTFace(tface);
             m.Create<OzmBrepFace>()->AddTFace(tface);
             return [shell, r] { r->GetBackNet()->GetBrepVolumeList().front()->AddShell(shell); };
         }},
        {"a face of a mesh there",
         [](const TestModel&, const OzmCompRepPtr& r) -> Edit {
             // Looks for the mesh volume that was created with the marker as its id.
             for (const OzmCompRepChildElementPtr& child : r->GetChildElementList()) {
                 if (const auto volume = child.DynamicCast<OzmPolygonVolume>())
                     return [volume] { volume->CreateFace(0); };
             }
             // Calling an empty std::function throws bad_function_call, so a mesh lost in loading
             // cannot pass for a refused edit.
             return {};
         }},
        {"the solids of another representation",
         [](const TestModel& m, const OzmCompRepPtr& r) -> Edit {
             // The other representation numbers its disc without trouble, as each representation
             // counts for itself. The ids run out when the move asks r for new ones.
             const OzmCompRepPtr other = AddRep(m);
             other->AddChildElement(Disc(m).volume);
             return [other, r] { r->MoveElementsInCompRepFrom(other); };
         }},
        {"an id", [](const TestModel&, const OzmCompRepPtr& r) -> Edit { return [r] { r->IncreaseBrepId(); }; }},
    };
    for (const bool undo : {false, true}) {
        for (const auto& entry : edits) {
            SCOPED_TRACE(std::string(entry.edit) + (undo ? ", with undo" : ""));
            const TestModel loaded;
            // Every row gets a model of its own, with the counter already at the end of the range.
            LoadModel(loaded, damagedTo(INT32_MAX));
            const Edit edit = entry.ready(loaded, FirstRep(loaded));
            loaded.Undo().Enable(undo);
            const std::string before = Dump(loaded, Detail::Stored);
            EXPECT_EQ(FailureOf(edit), "iLast < INT32_MAX");
            EXPECT_EQ(Dump(loaded, Detail::Stored), before);
            const TestModel reloaded;
            // Saving and loading once more shows that the refused edit left nothing half linked
            // that the archive would stumble over.
            LoadModel(reloaded, SaveModel(loaded));
            EXPECT_EQ(Dump(reloaded, Detail::Stored), before);
        }
    }

    // A disc takes five ids: the last of the range is handed out, and no further one.
    const TestModel loaded;
    // The damaged id is INT32_MAX - 5, so the disc takes INT32_MAX - 4 up to INT32_MAX, and the
    // surface gets the last of them. The next disc finds none left.
    LoadModel(loaded, damagedTo(INT32_MAX - 5));
    const Disc disc(loaded);
    FirstRep(loaded)->AddChildElement(disc.volume);
    EXPECT_EQ(disc.tsurface->GetId(), INT32_MAX);
    EXPECT_EQ(FailureOf([&] { FirstRep(loaded)->AddChildElement(Disc(loaded).volume); }), "iLast < INT32_MAX");
    EXPECT_NO_THROW(LoadModel(TestModel(), SaveModel(loaded)));
}

// A face taken out of its shell stays in the back net while a caller holds it, and an alias or a relation may still
// name its parts; a document holds only what the representation reaches, and so does the model once the caller
// lets go.
TEST_F(BrepArchive, AFaceCutFromItsShellIsNotStoredThoughStillNamed) {
    // Optional, so that the test can let go of all the parts at once with reset() before it ends.
    std::optional<Disc> disc(model);
    rep->AddChildElement(disc->volume);
    OzmBrepTVertexPtr tvertex = disc->edge->GetStartTVertex();
    // Makes the vertex use a slave of the volume under this code. The vertex use lies below the
    // face that is about to be cut off, as does the geometry named by the alias.
    const std::int32_t code = tvertex->PrepareGruhMeaningCode("Key0");
    tvertex->InsertGruhPair(disc->volume, code, false, false, nullptr);
    const OzmElementAliasPtr alias = rep->CreateElementAlias(disc->tedge->GetUVGeom());

    disc->shell->RemoveTFace(disc->tface);
    // The disc still holds every part, so the live back net counts all seven kinds although the
    // shell no longer reaches the face.
    EXPECT_EQ(CensusOf(rep), Census({1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(disc->volume->GetGruhSlaveList(code).size(), 1u);

    const TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    const OzmCompRepPtr reloaded = FirstRep(loaded);
    EXPECT_EQ(CensusOf(reloaded), Census({1, 1, 0, 0, 0, 0, 0}));
    const OzmBrepVolumePtr volume = reloaded->GetBackNet()->GetBrepVolumeList().front();
    // The code is prepared from its key again in the loaded model, rather than reusing the number
    // that the first model gave.
    EXPECT_EQ(volume->GetGruhSlaveList(volume->PrepareGruhMeaningCode("Key0")).size(), 0u);
    // The alias itself is stored and found by its index; what it named was not stored, so it
    // refers to no element.
    ASSERT_TRUE(reloaded->LookupElementAliasById(alias->GetIndex()));
    EXPECT_FALSE(reloaded->LookupElementAliasById(alias->GetIndex())->GetRegisteredElement());
    // The two dumps agree while the live census still counts the face, so the stored detail leaves
    // out what a save leaves out.
    EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));

    // Keeps the volume within reach for the checks that follow the reset.
    const OzmBrepVolumePtr kept = disc->volume;
    // This handle holds a part of the cut face too. Both it and the disc must go before the back
    // net drops to one volume and one shell.
    tvertex = nullptr;
    disc.reset();
    EXPECT_EQ(CensusOf(rep), CensusOf(reloaded));
    EXPECT_EQ(kept->GetGruhSlaveList(code).size(), 0u);
    EXPECT_FALSE(alias->GetRegisteredElement());
}

TEST_F(BrepArchive, AnOldBackNetListMayNameElementsOfAnUnknownClass) {
    AddCube(rep);
    ByteVector bytes = Save(model, 1);
    const Bytes known = Bytes().ClassRecord(41, classOzmBrepVertex.GetSerializeClassName());
    // The changed byte makes the record differ from the one searched for, so searching from the
    // start again finds the next vertex, and the loop ends when none is left. The cube then loads
    // with 0 vertices instead of 8 and with everything else in place.
    for (auto at = Find(bytes, known); at != bytes.end(); at = Find(bytes, known)) at[4] = '?';
    const TestModel loaded;
    LoadModel(loaded, bytes);
    EXPECT_THAT(CensusOf(FirstRep(loaded)), ElementsAre(1, 1, 6, 6, 6, 12, 0));
}

// ---- Files of one representation ----

struct ScopeFile : BrepFixture, testing::WithParamInterface<std::tuple<std::uint32_t, bool>> {
    // The parameter is a pair of library version and a flag; Store and Load get the same flag.
    void Store() { symbols = serializer.Store(rep, &file, std::get<bool>(GetParam())); }
    // Rewinds first, since storing leaves the position at the end of the file. Reads into whatever
    // rep is at that moment, which lets a test put another representation there in between.
    void Load() {
        file.Seek(0, OzuFile::FROM_BEGIN);
        serializer.Load(rep, &file, symbols, std::get<bool>(GetParam()));
    }
    OzmHatchingPatternContainer& Patterns() const { return *model->ModifyHatchingPatternContainer(); }

    // The test parameter is set before the fixture is constructed, so an initializer may read it.
    OzmCompRepScopeSerializer serializer{Version(std::get<0>(GetParam())), OzmArchive::OZN_COMPATIBLE_MODE};
    OzmCompRepScopeSerializer::SymbolTablePtr symbols;
    // With no failing write asked for, this serves as an ordinary file.
    FailingFile file;
};

TEST_P(ScopeFile, BringsBackTheContentsAndKeepsPatternsMadeSince) {
    const OzmHatchingPatternPtr pattern = Patterns().CreatePattern("before");
    AddCube(rep)->SetHatchingPatternProperty("Hatch", pattern);
    rep->CreateAttribute();
    BytesFile attached("drawing");
    rep->ModifyAttachedFileMap().AddAttachedFile("file", &attached);
    Store();
    Patterns().CreatePattern("since");
    // Taken after the second pattern was made, so the comparison also fails if loading throws that
    // pattern away.
    const std::string before = Dump(model, Detail::Stored);

    // Empties the representation but not the model's patterns, which is why the loaded cube can be
    // tied to the existing one again.
    rep->ClearScope();
    Load();
    EXPECT_EQ(Dump(model, Detail::Stored), before);
    // Compares pointers: the property must come back to the very same pattern, not to a new one of
    // that name.
    EXPECT_EQ(Patterns().Find("before"), pattern);
    // The cube uses up 33 ids, and both versions must leave the counter behind them.
    EXPECT_EQ(rep->IncreaseBrepId(), 34);
}

TEST_P(ScopeFile, ItsSymbolsOutlastUndoAndDeletion) {
    const OzuString patternSymbol = Patterns().CreatePattern("doomed")->MakeSymbol();
    AddCube(rep)->SetHatchingPatternProperty("Hatch", Patterns().Find("doomed"));
    OzmComponentPtr component = rep->GetOwnerComponent();
    const OzuString componentSymbol = component->MakeSymbol();
    Store();

    model.Undo().Enable(true);
    // A change is made and undone, after which the symbol must still lead to the same component.
    component->SetIntegerProperty("Changed", 1);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    model.Undo().Enable(false);
    EXPECT_EQ(symbols->FindPointer(componentSymbol), component.Get());

    Patterns().RemoveHatchingPatternFromMap(Patterns().Find("doomed"));
    // Moves the handle into a temporary that lasts until the end of the statement. The component
    // stays alive during DeleteElement, and the test holds it no longer afterwards.
    std::exchange(component, nullptr)->DeleteElement();
    EXPECT_EQ(symbols->FindPointer(patternSymbol), nullptr);
    EXPECT_EQ(symbols->FindPointer(componentSymbol), nullptr);
    // The entry of the removed pattern remains in the table, but its pointer is null.
    EXPECT_EQ(symbols->GetHatchingPatternSymbolSize(), 1);

    // The first representation went with its component, so the file is loaded into a new one, with
    // a symbol table whose pattern is gone. The cube must still come back whole.
    rep = AddRep(model);
    Load();
    EXPECT_EQ(CensusOf(rep), kCube);
}

// Two versions times two flags run each ScopeFile test four times.
INSTANTIATE_TEST_SUITE_P(Forms, ScopeFile, testing::Combine(testing::Values(1u, 2u), testing::Bool()));

TEST_F(BrepArchive, StoringARepresentationReportsEveryFailedWrite) {
    AddCube(rep);
    OzmCompRepScopeSerializer serializer({}, OzmArchive::OZN_COMPATIBLE_MODE);
    // Lets the first write fail, then the second, and so on. The loop ends at the first n beyond
    // the number of writes that a store makes; a failure that goes unreported stops the test at
    // the ASSERT.
    for (std::uint64_t n = 1;; ++n) {
        FailingFile file;
        file.FailAtWrite(n);
        const bool reported = FailureOf([&] { serializer.Store(rep, &file, true); }) != "(did not fail)";
        ASSERT_EQ(reported, file.HasFailed()) << n;
        if (!reported) break;
    }
}

TEST_F(BrepArchive, ASerializerCarriesDataOfItsOwnAndRefusesAForeignRoot) {
    struct Serializer : OzmCompRepScopeSerializer {
        using OzmCompRepScopeSerializer::OzmCompRepScopeSerializer;
        // Puts a number of its own ahead of the scope. The plain serializer below has no such
        // override and must still find the representation behind it.
        void OnPreSerializeScope(OzmArchive& ar, const OzmCompRepPtr&) override { ar << 1.5; }
    };
    AddCube(rep);
    BytesFile file;
    Serializer({}, OzmArchive::OZN_COMPATIBLE_MODE).Store(rep, &file, true);
    file.Seek(0, OzuFile::FROM_BEGIN);
    OzmCompRepScopeSerializer plain({}, OzmArchive::OZN_COMPATIBLE_MODE);
    const OzmCompRepPtr other = AddRep(model);
    plain.Load(other, &file, true);
    EXPECT_EQ(CensusOf(other), kCube);

    BytesFile foreign;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&foreign, OzmArchive::STORE, &mapper, model.Family());
    // Writes an archive by hand up to the place of the root object and puts a vertex there instead
    // of a representation.
    model->SerializeModelContents(ar, true);
    (ar << 0 << model.Create<OzmBrepVertex>()).Close();
    foreign.Seek(0, OzuFile::FROM_BEGIN);
    EXPECT_EQ(FailureOf([&] { plain.Load(other, &foreign, true); }), "!pzCompRepScope.IsNull()");
    // The refused load has not touched the cube that was loaded before.
    EXPECT_EQ(CensusOf(other), kCube);
}

// ---- Geometry dumps ----

TEST(GeomDump, WritesTaggedBlocksBetweenTwoMarks) {
    const ScratchFolder folder;
    const double xyz[] = {1, 2, 3};
    {
        // Lives in a block of its own, so that its destructor finishes the second file before that
        // file is read.
        OzmGeomDumpFileWriter writer;
        EXPECT_FALSE(writer.Open(folder.Path("missing/dump")));
        EXPECT_EQ(FailureOf([&] { writer.AddPoint(xyz, 0, 0); }), "IsOpened()");
        ASSERT_TRUE(writer.Open(folder.Path("first")));
        EXPECT_EQ(FailureOf([&] { writer.SetCurrentGroup(""); }), "!strBodyName.empty()");
        // Four calls give three blocks, A, B and A: naming the current group again writes nothing,
        // while coming back to an earlier one does.
        for (const char* group : {"A", "A", "B", "A"}) writer.SetCurrentGroup(group);
        writer.AddPoint(xyz, 4, -5);
        writer.AddNbc(SampleCurve(), 6, 7);
        // Opening another file finishes the first without a Close. The current group is forgotten
        // too, so A is written again in the second file.
        ASSERT_TRUE(writer.Open(folder.Path("second")));
        writer.SetCurrentGroup("A");
    }

    OzuMemFile header;
    OzmDocArchiveMapper mapper;
    // An archive closed without content leaves just the header that each dump begins with.
    OzmArchive(&header, OzmArchive::STORE, &mapper).Close();
    const auto fileOf = [&](const Bytes& records) {
        // After the header come the mark 1, the records and the mark 0. Each record is a tag, 1
        // for a group, 2 for a point and 3 for a curve, followed by its block.
        const Bytes all = Bytes().Raw(ContentOf(header)).I32(1).Raw(records).I32(0);
        return std::string(all.Get().begin(), all.Get().end());
    };
    const auto group = [](const char* name) { return Bytes().I32(1).Block(Bytes().String(name)); };
    // The expected curve bytes come from the library's own function, so the test checks the
    // framing around the curve and not its format.
    const ByteVector curve = StoreBare([](OzmArchive& ar) { OzaSerializeNwCurve(ar, SampleCurve()); });
    Bytes records = group("A").Raw(group("B")).Raw(group("A"));
    records.I32(2).Block(Bytes().Xyz(1, 2, 3).I32(4).I32(-5));
    records.I32(3).Block(Bytes().Raw(std::string(curve.begin(), curve.end())).I32(6).I32(7));
    EXPECT_EQ(folder.Read("first"), fileOf(records));
    EXPECT_EQ(folder.Read("second"), fileOf(group("A")));
}

#ifndef _WIN32
TEST(GeomDump, CloseReportsAFullDisk) {
    OzmGeomDumpFileWriter writer;
    // This Linux device opens like a file and fails each write for lack of space. The error comes
    // out of Close, which must leave the writer closed even though it throws.
    ASSERT_TRUE(writer.Open("/dev/full"));
    EXPECT_THROW(writer.Close(), OzuRuntimeError);
    EXPECT_FALSE(writer.IsOpened());
    ASSERT_TRUE(writer.Open("/dev/full"));  // The destructor must not throw.
}
#endif

}  // namespace
}  // namespace ozn::test
