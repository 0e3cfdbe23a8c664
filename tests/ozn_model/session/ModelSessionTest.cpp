#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElement.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/session/OzmSessionHandle.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "support/CodePage.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/EventRecorder.h"
#include "support/ModelDump.h"
#include "support/SquarePolygons.h"
#include "support/TestFiles.h"
#include "support/TestGraph.h"
#include "support/TestModel.h"
#include "support/TestSolid.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

constexpr auto kRelation = OzmSingleton::CODE_CATEGORY_GENERIC_RELATION;
constexpr auto kProperty = OzmSingleton::CODE_CATEGORY_PROPERTY_KEY;

/// Runs `use` on a compressing document archive from the start of `file`.
template <class Use>
void WithArchive(const TestModel& model, OzuFile& file, std::uint32_t mode, Use use) {
    file.Seek(0, OzuFile::FROM_BEGIN);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, mode, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, {}, 4096, true);
    use(ar);
    ar.Close();
}

TEST(ModelSession, CanBeReleasedInAnyOrderWithItsObjectsAndListeners) {
    std::array order{0, 1, 2, 3};
    do {
        TestModel model;
        OzmObjectPtr object = model.Create<OzmObject>();
        OzmModelPtr root = model.Model();
        auto listener = std::make_unique<EventRecorder>(model.Session());
        listener->onEvent = [](const OzmModelEvent& event) { EXPECT_TRUE(event.m_pObject->GetModelSession()); };

        for (const int next : order) {
            if (next == 0) model.Close();
            if (next == 1) object = nullptr;
            if (next == 2) root = nullptr;
            if (next == 3) listener.reset();
            if (!object) continue;
            object->PreChange();
            EXPECT_EQ(object->GetModelSession(), model.Session());
            EXPECT_NE(object->GetObjectPlugin(), nullptr);
            EXPECT_NE(OzmSingleton::s_pzSingleton, nullptr);
        }
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ModelSession, AFailedCreationLeavesNothingBehind) {
    EXPECT_EQ(FailureOf([] { OzmModelSession::CreateModel(nullptr); }), "!pzRuntimeClassTable.IsNull()");
    EXPECT_EQ(FailureOf([] { OzmModelSession::CreateModel(new OzmRuntimeClassTable); }),
              "m_zRuntimeClassArray.size() > nClassID");
    EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
}

// A caller who closes the disk file first and lets the archive go without closing it keeps the whole document: each
// top object reaches the file once it is written. A write after that finds the file closed and says so.
TEST(ModelSession, AFileClosedBeforeItsArchiveHoldsTheWholeDocument) {
    TestModel model;
    AddTree(model, {AddTree(model)});
    const ByteVector expected = SaveModel(model);
    const ScratchFolder folder;
    const std::string path = folder.Path("saved");
    {
        OzuStdioFile file(path.c_str(), "wb");
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family());
        model->Serialize(ar);
        file.Close();
        EXPECT_THROW(ar << model->GetModelComponentForNoxInternalUse(), OzuException);
    }
    OzuStdioFile saved(path.c_str(), "rb");
    EXPECT_EQ(BytesOf(saved), expected);
}

TEST(ModelSession, AHandleDoesNotKeepItAlive) {
    TestModel model;
    OzmSessionHandle handle;
    handle = model.Session().Get();
    const OzmSessionHandle copy = handle;
    EXPECT_EQ(copy.Get(), model.Session().Get());
    model.Close();
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(copy.IsNull());
}

TEST(ModelSession, TakesAnotherModel) {
    const TestModel model;
    EXPECT_EQ(FailureOf([&] { model->SetModelForOznInternalUse(model.Model()); }), "m_pzModel != pzModel");
    EXPECT_EQ(FailureOf([&] { model->SetModelForOznInternalUse(nullptr); }), "!pzModel.IsNull()");
    const OzmModelPtr other = model.Create<OzmModel>();
    model->SetModelForOznInternalUse(other);
    EXPECT_EQ(model.Model(), other);
}

TEST(ModelSession, MeaningCodesAreSharedAndEndWithTheLastSession) {
    const CodePage western(1252);
    for (int round = 0; round < 2; ++round) {
        const TestModel first, second;
        EXPECT_EQ(first->MakeNewMeaningCodeForOznInternalUse(kRelation), 1);
        EXPECT_EQ(first->PrepareMeaningCode(kRelation, OzuString("caf\xC3\xA9", OZU_CHARSET_UTF8)), 2);
        EXPECT_EQ(second->PrepareMeaningCode(kRelation, OzuString("caf\xE9", OZU_CHARSET_ACP)), 2);
        EXPECT_EQ(second->PrepareMeaningCode(kProperty, "key"), 1);
        EXPECT_TRUE(second->GetKeyStringFromMeaningCode(kRelation, 1).empty());
        EXPECT_EQ(second->GetKeyStringFromMeaningCode(kRelation, 2).GetCharSet(), OZU_CHARSET_UTF8);
        for (const int code : {0, 3})
            EXPECT_THROW(first->GetKeyStringFromMeaningCode(kRelation, code), OzuRuntimeError);
        EXPECT_THROW(first->PrepareMeaningCode(OzmSingleton::CODE_CATEGORY_ENUM_COUNT, "key"), OzuRuntimeError);
    }
}

TEST(ModelSession, WellKnownCodesNameTheirKeys) {
    const TestModel model;
    const auto keys = [&](OzmSingleton::CodeCategory category, std::initializer_list<int> codes) {
        std::string text;
        for (const int code : codes) text += model->GetKeyStringFromMeaningCode(category, code).GetString();
        return text;
    };
    EXPECT_EQ(keys(kProperty,
                   {model->GetPickMeaningCode(), model->GetDisplayMeaningCode(), model->GetLayerMeaningCode(),
                    model->GetColorMeaningCode(), model->GetSymbolMeaningCode(), model->GetLineTypeMeaningCode(),
                    model->GetLineWidthMeaningCode(), model->GetNameMeaningCode(), model->GetTransformMeaningCode()}),
              "$Pick$Display$Layer$Color$Symbol$LineType$LineWidth$Name$Xform");
    EXPECT_EQ(
        keys(kRelation, {model->GetConnectOccinstAsminstMeaningCode(), model->GetConnectOccurrenceAssemblyMeaningCode(),
                         model->GetConnectComprepBodyMeaningCode(), model->GetConnectOcctreeBodyMeaningCode()}),
        "$ConnectOccInstAsmInst$ConnectOccurrenceAssembly$ConnectCompRepBody$ConnectOccTreeBody");
}

TEST(ModelSession, NumbersOnlyTheColoursItHandsOut) {
    const TestModel model, other;
    OzmMaterialColor* bright = model->GetMaterialColorInstanceForRGB({1, 1, 1});
    OzmMaterialColor* dark = model->GetMaterialColorInstanceForRGB({0, 0, 0});
    EXPECT_EQ(model->GetMaterialColorInstanceByText(bright->GetDefinitionAsText()), bright);
    EXPECT_EQ(model->GetMaterialColorInstanceFor({}), nullptr);
    EXPECT_THROW(model->GetMaterialColorInstanceForAlpha(2), OzuRuntimeError);

    EXPECT_EQ(model->GetMaterialColorId(bright), 1);
    EXPECT_EQ(model->GetMaterialColorId(dark), 2);
    EXPECT_EQ(other->GetMaterialColorId(dark), 0);
    std::vector<OzmMaterialColor*> all{nullptr};
    EXPECT_EQ(model->GetAllMaterialColorInstance(&all), 2);
    EXPECT_THAT(all, ElementsAre(dark, bright));
}

TEST(ModelSession, ModelContentsHaveTheirFileForm) {
    OzuMemFile file;
    {
        const TestModel model;
        model->PrepareMeaningCode(kRelation, "ab");
        model->PrepareMeaningCode(kProperty, "not stored");
        // Not listed, having no key; the empty key is one, and takes the next index.
        model->MakeNewMeaningCodeForOznInternalUse(kRelation);
        model->PrepareMeaningCode(kRelation, "");
        model->GetMaterialColorInstanceForAlpha(1);
        const OzmMaterialColor* half = model->GetMaterialColorInstanceForAlpha(0.5);
        WithArchive(model, file, OzmArchive::STORE, [&](OzmArchive& ar) {
            model->SerializeModelContents(ar, false);
            ar.WriteMeaningCode(1);
            ar.WriteVoidPtr(half);
        });
    }
    const std::string codes =
        "\2"
        "\1\xFF\2ab"
        "\2\xFF\0"s;
    const std::string colours =
        "\2"
        "\2\0\0\0\0\0\0\xF0\x3F"
        "\2\0\0\0\0\0\0\xE0\x3F"s;
    EXPECT_THAT(ContentOf(file), testing::EndsWith(codes + colours + "\1\2"));

    const TestModel model;
    model->PrepareMeaningCode(kRelation, "earlier");
    WithArchive(model, file, OzmArchive::LOAD, [&](OzmArchive& ar) {
        model->SerializeModelContents(ar, false);
        EXPECT_EQ(ar.ReadMeaningCode(), model->PrepareMeaningCode(kRelation, "ab"));
        const OzmMaterialColor* colour = ar.ReadTypedPtr<OzmMaterialColor>();
        EXPECT_EQ(model->GetMaterialColorId(colour), 2);
        EXPECT_EQ(colour, model->GetMaterialColorInstanceForAlpha(0.5));
    });
}

TEST(ModelSession, LoadsOnlyAModelAndKeepsItsOwnModelObject) {
    const TestModel source, target;
    const OzmModelPtr root = target.Model();
    const auto load = [&](OzuFile& file) {
        WithArchive(target, file, OzmArchive::LOAD, [&](OzmArchive& ar) { target->Serialize(ar); });
    };
    OzuMemFile modelFile, objectFile, misnumbered;
    source->GetMaterialColorInstanceForAlpha(0.25);
    WithArchive(source, modelFile, OzmArchive::STORE, [&](OzmArchive& ar) { source->Serialize(ar); });
    load(modelFile);
    EXPECT_EQ(target.Model(), root);
    EXPECT_EQ(target->GetAllMaterialColorInstance(nullptr), 1);

    WithArchive(source, objectFile, OzmArchive::STORE, [&](OzmArchive& ar) { ar << source.Create<OzmObject>(); });
    EXPECT_EQ(FailureOf([&] { load(objectFile); }), "!rpObject.IsNull() || pObject.IsNull()");

    // The mark of a model, then one meaning code whose index is not the first.
    WithArchive(source, misnumbered, OzmArchive::STORE, [](OzmArchive& ar) { ar << true << 1 << 2 << "key"s; });
    EXPECT_EQ(FailureOf([&] { load(misnumbered); }), "iCodeIndex == ar.MapMeaningCode(iCode)");
}

// A load that is refused leaves the session knowing the colours that it knew, so that its next save has the bytes of
// the one before.
TEST(ModelSession, ARefusedLoadLeavesItsNextSaveAsItWas) {
    const TestModel source, target;
    target->GetMaterialColorInstanceForAlpha(0.75);
    source->GetMaterialColorInstanceForAlpha(0.25);
    source->GetMaterialColorInstanceForRGB({0.1, 0.2, 0.3});
    const ByteVector bytes = SaveModel(source), before = SaveModel(target);
    std::size_t refused = 0;
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        try {
            LoadModel(target, ByteVector(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)));
            continue;
        } catch (const OzuException&) {
            ++refused;
        }
        ASSERT_EQ(SaveModel(target), before) << "cut to " << size;
    }
    EXPECT_EQ(refused, bytes.size());
}

TEST(ModelSession, HoldsAttachedFiles) {
    const TestModel model;
    EXPECT_TRUE(model->IsModelAttachedFileEmpty());
    for (const std::string text : {"first", "second"}) {
        BytesFile source(text), copy;
        model->AddModelAttachedFile("id", &source);
        EXPECT_FALSE(model->GetModelAttachedFile("other", &copy));
        EXPECT_TRUE(model->GetModelAttachedFile("id", &copy));
        EXPECT_EQ(ContentOf(copy), text);
    }
    std::vector<OzuString> ids;
    model->CollectAllAttachedFileId(&ids);
    EXPECT_THAT(ids, ElementsAre(OzuString("id")));
    EXPECT_EQ(FailureOf([&] { model->AddModelAttachedFile("id", nullptr); }), "pzSource != NULL");
    EXPECT_EQ(FailureOf([&] { model->GetModelAttachedFile("id", nullptr); }), "pzDestination != NULL");
}

TEST(ModelSession, HasOneTemporaryFolderThatGoesWithIt) {
    TestModel model;
    const std::string path = model->GetTemporaryDirectoryPath("OZN_TEST_UNSET");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(model->GetTemporaryDirectoryPath("OZN_TEST_OTHER"), path);
    model.Close();
    EXPECT_FALSE(std::filesystem::exists(path));
}

/// A caller's attribute that counts the live ones.
class Counted : public OzmAttribute {
    OZM_DECLARE_CLASS(Counted, OzmAttribute);

public:
    Counted() { ++live; }
    ~Counted() override { --live; }

    static inline int live = 0;
};
OZN_DEFINE_TEST_CLASS(Counted);

using CountedPtr = OzmSmartPtr<Counted>;

std::vector<CountedPtr> AddCounted(const TestModel& model, int count) {
    std::vector<CountedPtr> added;
    for (int i = 0; i < count; ++i) {
        added.push_back(model.Create<Counted>());
        model->GetAttributeOwner()->AddAttribute(added.back());
    }
    return added;
}

// Relations that hold their ends make rings of references, which the model's own references do not break.
TEST(ModelSession, ItsEndFreesElementsThatHoldEachOtherByRelations) {
    struct Case {
        const char* what;
        int count;
        /// Master, slave, whether the relation holds the master, and whether it holds the slave.
        std::vector<std::tuple<int, int, bool, bool>> links;
        bool withUndo = false;
        bool inModel = true;
    };
    const Case cases[] = {
        {"a pair", 2, {{0, 1, true, true}}},
        {"a pair, with undo", 2, {{0, 1, true, true}}, true},
        {"a ring of three", 3, {{0, 1, false, true}, {1, 2, false, true}, {2, 0, false, true}}},
        {"two codes and a loose end", 3, {{0, 1, true, false}, {1, 0, true, false}, {1, 2, false, false}}},
        {"an attribute holds the model's owner of attributes", 1, {{0, -1, false, true}}},
        {"a pair in no owner", 2, {{0, 1, true, true}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TestModel model(/*undoCount=*/8);
            if (!c.withUndo) model.Undo().Enable(false);
            std::vector<CountedPtr> e = AddCounted(model, c.count);
            if (!c.inModel) {
                for (CountedPtr& loose : e) loose = model.Create<Counted>();
            }
            const int codes[] = {e[0]->PrepareGruhMeaningCode("A"), e[0]->PrepareGruhMeaningCode("B")};
            int next = 0;
            for (const auto& [master, slave, holdsMaster, holdsSlave] : c.links) {
                // -1 is the owner of the attributes.
                const OzmElementPtr to =
                    slave < 0 ? OzmElementPtr(model->GetAttributeOwner()) : OzmElementPtr(e[slave]);
                ASSERT_TRUE(e[master]->AddGruhPair(to, codes[next++ % 2], holdsMaster, holdsSlave));
            }
            model.Undo().Check();
            e[0]->SetIntegerProperty("Touched", 1);
            model.Undo().Check();
            e.clear();
            model.Close();
        }
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);  // the family, which holds it, went too
        Counted::live = 0;
    }
}

TEST(ModelSession, ItsEndLeavesWhatTheCallerHoldsAndWhatThatReaches) {
    {
        TestModel model;
        const std::vector<CountedPtr> e = AddCounted(model, 3);
        const int code = e[0]->PrepareGruhMeaningCode("A");
        e[0]->AddGruhPair(e[1], code, true, true);
        e[1]->AddGruhPair(e[2], code, true, true);
        model.Close();
        EXPECT_EQ(Counted::live, 3);
        EXPECT_EQ(e[1]->GetGruhWholeListSize(true, true), 2u);
        e[0]->RemoveAllGruhPair();
        e[1]->RemoveAllGruhPair();
    }
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    Counted::live = 0;
}

TEST(ModelSession, ItsEndFreesALoadedModelWhoseElementsHoldEachOther) {
    OzuMemFile file;
    {
        const TestModel model({Counted::_GetOzmClass()});
        const std::vector<CountedPtr> e = AddCounted(model, 2);
        e[0]->AddGruhPair(e[1], e[0]->PrepareGruhMeaningCode("A"), true, true);
        WithArchive(model, file, OzmArchive::STORE, [&](OzmArchive& ar) { model->Serialize(ar); });
        e[0]->RemoveAllGruhPair();
    }
    ASSERT_EQ(Counted::live, 0);
    for (int round = 0; round < 3; ++round) {
        {
            const TestModel model({Counted::_GetOzmClass()});
            WithArchive(model, file, OzmArchive::LOAD, [&](OzmArchive& ar) { model->Serialize(ar); });
            EXPECT_EQ(Counted::live, 2);
        }
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
        Counted::live = 0;
    }
}

/// Components that each have one representation with one counted attribute: element 2i is component i, 2i + 1 its
/// attribute, which the representation owns, or else an occurrence tree of the component that uses it. Owners hold
/// their children, so an attribute that holds its component closes a ring through them. With `byReference`, element
/// 2i + 1 is instead a reference to the attribute that the same scope holds.
std::vector<OzmElementPtr> AddComponentsWithAttributes(const TestModel& model, int count, bool onTree = false,
                                                       bool byReference = false) {
    std::vector<OzmElementPtr> added;
    for (int i = 0; i < count; ++i) {
        const OzmComponentPtr component = model.Model()->CreateComponent(OzmComponentType{1});
        const OzmCompRepPtr rep = model.Create<OzmCompRep>();
        component->AddRepresentation(rep);
        const CountedPtr attribute = model.Create<Counted>();
        if (onTree) {
            component->CreateOccTree(rep)->AddAttribute(attribute);
        } else {
            rep->AddAttribute(attribute);
        }
        added.push_back(component);
        if (byReference) {
            const OzmElementOwnerScopePtr scope = attribute->GetElementOwnerScope();
            added.push_back(scope->CreateImportedElement(scope->CreateElementAlias(attribute)));
        } else {
            added.push_back(attribute);
        }
    }
    return added;
}

/// Allows a relation between any two elements.
class AnyLinkPlugin : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr&, const OzmElementPtr&) override { return true; }
};

TEST(ModelSession, ItsEndFreesRingsThatRunThroughOwners) {
    struct Case {
        const char* what;
        int components;
        /// Master, slave, whether the relation holds the master, and whether it holds the slave.
        std::vector<std::tuple<int, int, bool, bool>> links;
        bool onTree = false;
        bool byReference = false;
    };
    const Case cases[] = {
        {"an attribute holds its component", 1, {{1, 0, false, true}}},
        {"an attribute and its component hold each other", 1, {{1, 0, true, true}}},
        {"two components' attributes hold each other's component", 2, {{1, 2, false, true}, {3, 0, false, true}}},
        {"a tree's attribute holds its component", 1, {{1, 0, false, true}}, true},
        {"a tree's attribute and its component hold each other", 1, {{1, 0, true, true}}, true},
        {"two trees' attributes hold each other's component", 2, {{1, 2, false, true}, {3, 0, false, true}}, true},
        {"a reference holds its component", 1, {{1, 0, false, true}}, false, true},
        {"a tree's reference and its component hold each other", 1, {{1, 0, true, true}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TestModel model;
            model.Family()->SetDefaultObjectPlugin(new AnyLinkPlugin);
            std::vector<OzmElementPtr> e = AddComponentsWithAttributes(model, c.components, c.onTree, c.byReference);
            const int code = e[0]->PrepareGruhMeaningCode("A");
            for (const auto& [master, slave, holdsMaster, holdsSlave] : c.links) {
                ASSERT_TRUE(e[master]->AddGruhPair(e[slave], code, holdsMaster, holdsSlave));
            }
            e.clear();
            model.Close();
        }
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
        Counted::live = 0;
    }
}

// What the caller holds keeps its children and what its relations hold, and they keep theirs.
TEST(ModelSession, ItsEndLeavesWhatTheCallerHoldsThroughOwnersWhole) {
    enum Kept { kAttribute, kRepresentation, kTree };
    for (const Kept keep : {kAttribute, kRepresentation, kTree}) {
        SCOPED_TRACE(keep == kAttribute ? "an attribute" : keep == kRepresentation ? "a representation" : "a tree");
        const bool onTree = keep == kTree;
        // The owner of each component's attribute.
        const auto ownerOf = [onTree](const OzmElementPtr& component) -> OzmElementOwnerPtr {
            const OzmComponentPtr c = component.StaticCast<OzmComponent>();
            if (onTree) return c->GetFirstOccTree();
            return c->GetFirstCompRep();
        };
        {
            TestModel model;
            std::vector<OzmElementPtr> e = AddComponentsWithAttributes(model, 2, onTree);
            const int code = e[0]->PrepareGruhMeaningCode("A");
            e[1]->AddGruhPair(e[2], code, false, true);
            e[3]->AddGruhPair(e[0], code, false, true);
            const OzmElementPtr kept = keep == kAttribute ? e[1] : OzmElementPtr(ownerOf(e[0]));
            e.clear();
            model.Close();
            EXPECT_EQ(Counted::live, 2);
            const OzmAttributePtr first = keep == kAttribute ? kept.StaticCast<OzmAttribute>()
                                                             : kept.StaticCast<OzmElementOwner>()->GetFirstAttribute();
            ASSERT_TRUE(first);
            ASSERT_EQ(first->GetGruhWholeListSize(true, true), 1u);
            const OzmElementPtr held = first->GetGruhMasterWholeListBegin().GetCurrentRelation()->GetSlaveElement();
            const OzmAttributePtr other = ownerOf(held)->GetFirstAttribute();
            ASSERT_TRUE(other);
            EXPECT_EQ(other->GetGruhWholeListSize(true, true), 1u);
            first->RemoveAllGruhPair();
        }
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
        Counted::live = 0;
    }
}

/// The elements that are held by several owners at once.
enum class Holder { kRoot, kPlacement, kDerivedPlacement, kFace, kLoop, kEdge, kVertex, kSurfaceGroup };

/// A component whose own element of that kind can take a relation, and the owner of that element that a caller may
/// keep: the root occurrence of the component's tree (kept itself), an instance that places a part's tree under it or
/// one derived from a placement of a part's tree that has a part of its own (kept: the occurrence above), or a face, a
/// loop, an edge, a vertex or a face's surface group of a cube in its representation (kept: the cube's shell).
struct HolderOf {
    OzmComponentPtr component;
    OzmElementPtr holder;
    OzmElementPtr owner;
};

HolderOf AddComponentWithHolder(const TestModel& model, Holder kind) {
    const OzmOccTreePtr tree = AddTree(model);
    HolderOf added{tree->GetOwnerComponent(), nullptr, nullptr};
    switch (kind) {
        case Holder::kRoot:
            added.holder = added.owner = tree->GetRootOccurrence();
            break;
        case Holder::kPlacement:
            tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(AddTree(model));
            added.holder = InstanceAt(tree, {0});
            added.owner = OccurrenceAt(tree);
            break;
        case Holder::kDerivedPlacement:
            tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(AddTree(model, {AddTree(model)}));
            added.holder = InstanceAt(tree, {0, 0});
            added.owner = OccurrenceAt(tree, {0});
            break;
        case Holder::kFace:
        case Holder::kLoop:
        case Holder::kEdge:
        case Holder::kVertex:
        case Holder::kSurfaceGroup: {
            const OzmBrepShellPtr shell = AddCube(added.component->GetFirstCompRep())->GetShellList().Snapshot().at(0);
            const OzmBrepFacePtr face = shell->GetTFaceList().Snapshot().at(0)->GetFace();
            const OzmBrepLoopPtr loop = face->GetLoopList().Snapshot().at(0);
            const OzmBrepEdgePtr edge = loop->GetTEdgeList().Snapshot().at(0)->GetEdge();
            if (kind == Holder::kFace) added.holder = face;
            if (kind == Holder::kLoop) added.holder = loop;
            if (kind == Holder::kEdge) added.holder = edge;
            if (kind == Holder::kVertex) added.holder = edge->GetStartVertex();
            if (kind == Holder::kSurfaceGroup) added.holder = face->GetTSurface();
            added.owner = shell;
            break;
        }
    }
    return added;
}

constexpr std::pair<Holder, const char*> kHolders[] = {
    {Holder::kRoot, "a root occurrence"},
    {Holder::kPlacement, "an instance"},
    {Holder::kDerivedPlacement, "a derived instance"},
    {Holder::kFace, "a face"},
    {Holder::kLoop, "a loop"},
    {Holder::kEdge, "an edge"},
    {Holder::kVertex, "a vertex"},
    {Holder::kSurfaceGroup, "a face's surface group"},
};

// Occurrences, instances and the shared B-rep topology are each held by more than one owner; a ring that they close
// still goes.
TEST(ModelSession, ItsEndFreesRingsThatRunThroughElementsOfSeveralOwners) {
    for (const auto& [kind, what] : kHolders) {
        for (const bool twoComponents : {false, true}) {
            SCOPED_TRACE(std::string(what) + (twoComponents ? ", two components" : ", one component"));
            {
                TestModel model;
                model.Family()->SetDefaultObjectPlugin(new AnyLinkPlugin);
                HolderOf first = AddComponentWithHolder(model, kind);
                const int code = first.holder->PrepareGruhMeaningCode("A");
                if (twoComponents) {
                    HolderOf second = AddComponentWithHolder(model, kind);
                    ASSERT_TRUE(first.holder->AddGruhPair(second.component, code, true, true));
                    ASSERT_TRUE(second.holder->AddGruhPair(first.component, code, false, true));
                } else {
                    ASSERT_TRUE(first.holder->AddGruhPair(first.component, code, false, true));
                }
                first = {};
                model.Close();
            }
            EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);  // the family went, and so did every object of it
        }
    }
}

// An owner that the caller keeps keeps its element, and what that element holds keeps the rest of the ring.
TEST(ModelSession, ItsEndLeavesARingWhoseElementOfSeveralOwnersTheCallerHolds) {
    for (const auto& [kind, what] : kHolders) {
        SCOPED_TRACE(what);
        {
            TestModel model;
            model.Family()->SetDefaultObjectPlugin(new AnyLinkPlugin);
            HolderOf first = AddComponentWithHolder(model, kind);
            HolderOf second = AddComponentWithHolder(model, kind);
            const int code = first.holder->PrepareGruhMeaningCode("A");
            ASSERT_TRUE(first.holder->AddGruhPair(second.component, code, false, true));
            ASSERT_TRUE(second.holder->AddGruhPair(first.component, code, false, true));
            const OzmElementPtr kept = first.owner;
            const OzmElement* holders[] = {first.holder.Get(), second.holder.Get()};
            first = second = {};
            model.Close();
            for (const OzmElement* holder : holders) EXPECT_EQ(holder->GetGruhWholeListSize(true, true), 1u);
            const_cast<OzmElement*>(holders[0])->RemoveAllGruhPair();
        }
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    }
}

/// A ring that runs through one more kind of counted link: `held` is an element that only that link holds (besides
/// owners that the collector knew already), `end` an element that holds `held` through it, directly or further up, and
/// `holder` the object whose link holds `held`. A relation from `held` that holds `end` closes the ring.
struct RingThrough {
    OzmElementPtr held;
    OzmElementPtr end;
    OzmObjectPtr holder;
};

/// The parts of a cube in a component's representation: its first face, and that face's first loop and edge.
struct CubeParts {
    OzmComponentPtr component;
    OzmBrepFacePtr face;
    OzmBrepTEdgePtr tedge;
    OzmBrepEdgePtr edge;
};

CubeParts AddCubeParts(const TestModel& model) {
    const OzmCompRepPtr rep = AddRep(model);
    const OzmBrepShellPtr shell = AddCube(rep)->GetShellList().Snapshot().at(0);
    CubeParts parts{rep->GetOwnerComponent(), shell->GetTFaceList().Snapshot().at(0)->GetFace(), nullptr, nullptr};
    parts.tedge = parts.face->GetLoopList().Snapshot().at(0)->GetTEdgeList().Snapshot().at(0);
    parts.edge = parts.tedge->GetEdge();
    return parts;
}

/// A triangle set of a few sections in a new volume.
OzmPolygonVolumePtr AddTriangleSetVolume(const OzmCompRepPtr& rep) {
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(rep);
    constexpr int kPoints = 12;
    OzmTgMultiTriangleCreator creator(false, kPoints - 2, kPoints);
    for (int i = 0; i < kPoints; ++i) creator.AddPoint(float(i), float(i % 2), 0, nullptr);
    for (int i = 0; i + 2 < kPoints; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
    EXPECT_TRUE(creator.Create(volume->InitializePolygonSetByTriangleSet(), nullptr, nullptr));
    return volume;
}

struct RingCase {
    const char* what;
    RingThrough (*build)(const TestModel&);
    /// The assembly graph pairs only under a caller's plug-in; every other ring is one that the default plug-in allows.
    bool graph = false;
};

const RingCase kRingCases[] = {
    {"a surface, whose relation holds its face",
     [](const TestModel& model) {
         const CubeParts cube = AddCubeParts(model);
         const OzmBrepTSurfacePtr group = cube.face->GetTSurface();
         return RingThrough{group->GetSurface(), cube.face, group};
     }},
    {"a curve, whose relation holds its edge",
     [](const TestModel& model) {
         const CubeParts cube = AddCubeParts(model);
         return RingThrough{cube.edge->GetCurve(), cube.edge, cube.edge};
     }},
    {"a point, whose relation holds its vertex",
     [](const TestModel& model) {
         const OzmBrepVertexPtr vertex = AddCubeParts(model).edge->GetStartVertex();
         return RingThrough{vertex->GetPoint(), vertex, vertex};
     }},
    {"an edge use's curve, whose relation holds the face",
     [](const TestModel& model) {
         const CubeParts cube = AddCubeParts(model);
         return RingThrough{cube.tedge->GetUVGeom(), cube.face, cube.tedge};
     }},
    {"a polygon face, whose relation holds its volume",
     [](const TestModel& model) {
         const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(AddRep(model));
         OzmDefaultPolygonSet* set = volume->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX);
         FillSquare(*set);
         return RingThrough{volume->CreateFace(1), volume, volume};
     }},
    {"a section of a triangle set, whose relation holds the component",
     [](const TestModel& model) {
         const OzmCompRepPtr rep = AddRep(model);
         const OzmPolygonVolumePtr volume = AddTriangleSetVolume(rep);
         OzmElementPtr section;
         for (const OzmObjectPtr& object : ObjectsOf(model)) {
             if (object.DynamicCast<OzmTriangleSetSection>()) section = object.DynamicCast<OzmTriangleSetSection>();
         }
         EXPECT_TRUE(section);
         return RingThrough{section, rep->GetOwnerComponent(), volume};
     }},
    {"an alien selection, whose relation holds its manager",
     [](const TestModel& model) {
         const OzmAlienSelectionManagerPtr manager = model.Create<OzmAlienSelectionManager>();
         AddRep(model)->AddExtraElement(manager);
         return RingThrough{manager->CreateAlienSelection(nullptr), manager, manager};
     }},
    {"an occurrence that an assembly element names, whose relation holds that element",
     [](const TestModel& model) {
         const OzmOccTreePtr tree = AddTree(model);
         const OzmCompRepPtr rep = tree->GetOwnerComponent()->GetFirstCompRep();
         const OzmOccurrencePtr root = tree->GetRootOccurrence();
         const OzmImportedElementBasePtr seen =
             tree->CreateElementReference(root, rep->CreateElementAlias(rep->CreateAttribute()));
         EXPECT_EQ(seen->GetSpecifyingOccurrence(), root);
         return RingThrough{root, seen, seen};
     }},
    {"an assembly instance, whose relation holds its assembly",
     [](const TestModel& model) {
         const OzmAssemblyPtr assembly = AddAssembly(model);
         return RingThrough{PlaceBody(model, assembly, AddBody(model)), assembly, assembly};
     },
     true},
    {"a placed assembly, whose relation holds the assembly above",
     [](const TestModel& model) {
         const OzmAssemblyPtr top = AddAssembly(model), placed = AddAssembly(model);
         const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
         top->AddChildAsmInst(instance);
         placed->AddParentAsmInst(instance);
         return RingThrough{placed, top, instance};
     },
     true},
    {"a placed body, whose relation holds its assembly",
     [](const TestModel& model) {
         const OzmAssemblyPtr assembly = AddAssembly(model);
         const OzmBodyPtr body = AddBody(model);
         return RingThrough{body, assembly, PlaceBody(model, assembly, body)};
     },
     true},
};

/// A session ready for the rings above.
std::unique_ptr<TestModel> RingModel(const RingCase& c) {
    auto model = std::make_unique<TestModel>(
        std::initializer_list<OzmRuntimeClass*>{&classOzmAsmInst, &classOzmAssembly, &classOzmBody});
    if (c.graph) model->Family()->SetDefaultObjectPlugin(new PermissivePlugin);
    return model;
}

// Geometry, polygon faces, mesh sections, alien selections, occurrences that references name and the assembly graph are
// each held by one more kind of link; a ring that runs through it still goes.
TEST(ModelSession, ItsEndFreesRingsThatRunThroughEveryCountedLink) {
    for (const RingCase& c : kRingCases) {
        SCOPED_TRACE(c.what);
        {
            const std::unique_ptr<TestModel> model = RingModel(c);
            RingThrough ring = c.build(*model);
            ASSERT_TRUE(ring.held && ring.end);
            ASSERT_TRUE(ring.held->AddGruhPair(ring.end, ring.held->PrepareGruhMeaningCode("A"), false, true));
            ring = {};
            model->Close();
        }
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);  // the family went, and so did every object of it
    }
}

// The object whose link holds the element keeps it when the caller keeps that object, and the element keeps the rest.
TEST(ModelSession, ItsEndLeavesARingWhoseLinkTheCallerHolds) {
    for (const RingCase& c : kRingCases) {
        SCOPED_TRACE(c.what);
        {
            const std::unique_ptr<TestModel> model = RingModel(c);
            RingThrough ring = c.build(*model);
            ASSERT_TRUE(ring.held->AddGruhPair(ring.end, ring.held->PrepareGruhMeaningCode("A"), false, true));
            const OzmObjectPtr kept = ring.holder;
            OzmElement* const held = ring.held.Get();
            ring = {};
            model->Close();
            EXPECT_EQ(held->GetGruhWholeListSize(true, true), 1u);
            held->RemoveAllGruhPair();
        }
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    }
}

// A document whose rings run through those links brings them back on each load, and each session's end frees them.
TEST(ModelSession, ItsEndFreesLoadedRingsThatRunThroughEveryCountedLink) {
    OzuMemFile file;
    std::uint64_t rings = 0;
    {
        const TestModel model;
        for (const RingCase& c : kRingCases) {
            if (c.graph) continue;  // The graph is no part of the model's document.
            ++rings;
            const RingThrough ring = c.build(model);
            ASSERT_TRUE(ring.held->AddGruhPair(ring.end, ring.held->PrepareGruhMeaningCode("A"), false, true));
        }
        WithArchive(model, file, OzmArchive::STORE, [&](OzmArchive& ar) { model->Serialize(ar); });
    }
    ASSERT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    for (int round = 0; round < 2; ++round) {
        {
            const TestModel model;
            WithArchive(model, file, OzmArchive::LOAD, [&](OzmArchive& ar) { model->Serialize(ar); });
            std::uint64_t holding = 0;
            for (const OzmObjectPtr& object : ObjectsOf(model)) {
                if (const auto element = object.DynamicCast<OzmElement>()) {
                    holding += element->GetGruhWholeListSize(true, false);
                }
            }
            EXPECT_EQ(holding, rings);
        }
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
    }
}

/// A caller's attribute that holds another element by a member of its own, and stores it after its relations as the
/// guide shows. `writes` chooses how: a counted member, or one of the ways that do not let the end of the session know
/// that the attribute holds what it writes.
class Keeper : public OzmAttribute {
    OZM_DECLARE_CLASS(Keeper, OzmAttribute);

public:
    enum class Writes { member, uncountedMember, counterOfItsOwn, memberAndThrows };

    Keeper() { ++live; }
    ~Keeper() override {
        if (m_raw) m_raw->GetObjectHeader()->DecRefBySmartPtrNoThrow();
        --live;
    }

    void Keep(const OzmElementPtr& element, Writes writes = Writes::member) {
        PreChange();
        m_writes = writes;
        if (writes == Writes::uncountedMember) {
            m_uncounted = element;
        } else if (writes == Writes::counterOfItsOwn) {
            m_raw = element.Get();
            m_raw->GetObjectHeader()->IncRef();
        } else {
            m_kept = element;
        }
    }
    void SerializeSmartPtrs(OzmArchive& ar) override {
        OzmAttribute::SerializeSmartPtrs(ar);
        if (!ar.IsStoring()) {
            ar >> m_kept;
            return;
        }
        switch (m_writes) {
            case Writes::member:
                ar << m_kept;
                break;
            case Writes::uncountedMember:
                ar << m_uncounted;
                break;
            case Writes::counterOfItsOwn:
                ar << OzmElementPtr(m_raw);
                break;
            case Writes::memberAndThrows:
                ar << m_kept;
                if (!ar.IsUndoing()) throw std::runtime_error("cannot write now");
                break;
        }
    }

    const OzmElementPtr& Kept() const { return m_kept; }

    static inline int live = 0;

private:
    Writes m_writes = Writes::member;
    OzmElementPtr m_kept;
    OzmSmartPtr<OzmElement, 0> m_uncounted;
    OzmElement* m_raw = nullptr;
};
OZN_DEFINE_TEST_CLASS(Keeper);

using KeeperPtr = OzmSmartPtr<Keeper>;

/// Keepers in the model's owner of attributes, each holding the next by its member, and a counted attribute that holds
/// the first keeper by a relation and is held by the last: a ring that only the keepers' members close.
struct KeeperRing {
    std::vector<KeeperPtr> keepers;
    CountedPtr end;
};

KeeperRing AddKeeperRing(const TestModel& model, int keepers, bool holdsBoth,
                         Keeper::Writes writes = Keeper::Writes::member) {
    KeeperRing ring;
    for (int i = 0; i < keepers; ++i) {
        ring.keepers.push_back(model.Create<Keeper>());
        model->GetAttributeOwner()->AddAttribute(ring.keepers.back());
    }
    ring.end = AddCounted(model, 1)[0];
    for (int i = 0; i + 1 < keepers; ++i) ring.keepers[i]->Keep(ring.keepers[i + 1]);
    ring.keepers.back()->Keep(ring.end, writes);
    EXPECT_TRUE(ring.end->AddGruhPair(ring.keepers[0], ring.end->PrepareGruhMeaningCode("A"), holdsBoth, true));
    return ring;
}

// An element of the caller's own class that holds another by a counted member closes a ring as a relation does.
TEST(ModelSession, ItsEndFreesRingsThatRunThroughACallersCountedMembers) {
    const struct {
        const char* what;
        int keepers;
        bool holdsBoth;
        bool withUndo;
    } cases[] = {
        {"a member and a relation back", 1, false, false},
        {"a member and a relation that holds both ends", 1, true, false},
        {"a member and a relation back, with undo", 1, false, true},
        {"through a keeper that has no relation", 2, false, false},
        {"through three keepers", 4, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TestModel model(/*undoCount=*/8);
            if (!c.withUndo) model.Undo().Enable(false);
            AddKeeperRing(model, c.keepers, c.holdsBoth);
            model.Undo().Check();
            ASSERT_EQ(Keeper::live, c.keepers);
            model.Close();
        }
        EXPECT_EQ(Keeper::live, 0);
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);  // the family and the class table went too
        Keeper::live = Counted::live = 0;
    }
}

TEST(ModelSession, ItsEndFreesALoadedRingThatRunsThroughACallersCountedMember) {
    OzuMemFile file;
    {
        const TestModel model({Keeper::_GetOzmClass(), Counted::_GetOzmClass()});
        const KeeperRing ring = AddKeeperRing(model, 2, false);
        WithArchive(model, file, OzmArchive::STORE, [&](OzmArchive& ar) { model->Serialize(ar); });
        ring.end->RemoveAllGruhPair();
    }
    ASSERT_EQ(Keeper::live + Counted::live, 0);
    for (int round = 0; round < 3; ++round) {
        {
            const TestModel model({Keeper::_GetOzmClass(), Counted::_GetOzmClass()});
            WithArchive(model, file, OzmArchive::LOAD, [&](OzmArchive& ar) { model->Serialize(ar); });
            ASSERT_EQ(Keeper::live, 2);
            ASSERT_EQ(Counted::live, 1);
        }
        EXPECT_EQ(Keeper::live + Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
        Keeper::live = Counted::live = 0;
    }
}

// What the caller holds keeps the ring whole; and a link that the end of the session cannot read as a counted member
// of the holder counts as held from outside, so that nothing goes while something may still use it.
TEST(ModelSession, ItsEndLeavesARingThroughACallersMemberThatItCannotReadOrThatTheCallerHolds) {
    using Writes = Keeper::Writes;
    const struct {
        const char* what;
        Writes writes;
        bool callerHoldsEnd;
        bool callerHoldsKeeper;
        bool holdsBoth = false;
    } cases[] = {
        {"the caller holds the end, which the relation holds too", Writes::member, true, false, true},
        {"the caller holds the keeper", Writes::member, false, true},
        {"an uncounted member, while the caller holds the end", Writes::uncountedMember, true, false},
        {"a count of the caller's own", Writes::counterOfItsOwn, false, false},
        {"a hook that throws", Writes::memberAndThrows, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto model = std::make_unique<TestModel>();
            KeeperRing ring = AddKeeperRing(*model, 2, c.holdsBoth, c.writes);
            const CountedPtr end = c.callerHoldsEnd ? ring.end : nullptr;
            const KeeperPtr keeper = c.callerHoldsKeeper ? ring.keepers[1] : nullptr;
            Counted* const endSeen = ring.end.Get();
            ring = {};
            model->Close();
            EXPECT_EQ(Keeper::live, 2);
            EXPECT_EQ(Counted::live, 1);
            EXPECT_EQ(endSeen->GetGruhWholeListSize(true, true), 1u);
            endSeen->RemoveAllGruhPair();  // which lets the keepers go, and they the end
        }
        EXPECT_EQ(Keeper::live + Counted::live, 0);
        EXPECT_EQ(OzmSingleton::s_pzSingleton, nullptr);
        Keeper::live = Counted::live = 0;
    }
}

/// The keeper that a model's owner of attributes lists first.
Keeper* FirstKeeper(const TestModel& model) {
    return dynamic_cast<Keeper*>(model->GetAttributeOwner()->GetFirstAttribute().Get());
}

// A caller's counted member that still holds an element which the document leaves out is stored as an unset one is,
// so that the model still saves, and reads back null.
TEST(ModelSession, SavesACallersCountedMemberWhoseTargetTheDocumentLeavesOutAsNull) {
    const struct {
        const char* what;
        bool inOwner;
    } cases[] = {
        {"a deleted element", true},
        {"an element that no owner lists", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const TestModel model({Keeper::_GetOzmClass(), Counted::_GetOzmClass()});
            const KeeperPtr keeper = model.Create<Keeper>();
            model->GetAttributeOwner()->AddAttribute(keeper);
            const CountedPtr target = c.inOwner ? AddCounted(model, 1)[0] : model.Create<Counted>();
            keeper->Keep(target);
            if (c.inOwner) target->DeleteElement();

            ByteVector saved;
            ASSERT_NO_THROW(saved = SaveModel(model));
            ASSERT_EQ(keeper->Kept(), target);  // the save leaves the caller's member alone
            keeper->Keep(nullptr);
            EXPECT_EQ(saved, SaveModel(model));

            const TestModel loaded({Keeper::_GetOzmClass(), Counted::_GetOzmClass()});
            LoadModel(loaded, saved);
            ASSERT_NE(FirstKeeper(loaded), nullptr);
            EXPECT_EQ(FirstKeeper(loaded)->Kept(), nullptr);
            EXPECT_EQ(SaveModel(loaded), saved);
        }
        Keeper::live = Counted::live = 0;
    }
}

// A member whose target the document holds is stored as a reference to it, also once undo has brought back the element
// whose deletion had left the member out; undo's own records keep the member's target all along.
TEST(ModelSession, SavesACallersCountedMemberThatHoldsAnElementOfTheModelAsAReference) {
    {
        TestModel model(/*undoCount=*/8);
        const KeeperPtr keeper = model.Create<Keeper>();
        model->GetAttributeOwner()->AddAttribute(keeper);
        const CountedPtr target = AddCounted(model, 1)[0];
        target->SetIntegerProperty("Mark", 7);
        keeper->Keep(target);
        model.Undo().Check();
        const ByteVector held = SaveModel(model);

        target->DeleteElement();
        model.Undo().Check();
        EXPECT_NE(SaveModel(model), held);
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(SaveModel(model), held);
        ASSERT_TRUE(model.Undo().Redo());
        EXPECT_NE(SaveModel(model), held);
        ASSERT_TRUE(model.Undo().Undo());

        const TestModel loaded({Keeper::_GetOzmClass(), Counted::_GetOzmClass()});
        LoadModel(loaded, held);
        ASSERT_NE(FirstKeeper(loaded), nullptr);
        const auto* kept = dynamic_cast<const Counted*>(FirstKeeper(loaded)->Kept().Get());
        ASSERT_NE(kept, nullptr);
        std::int32_t mark = 0;
        EXPECT_TRUE(kept->GetIntegerProperty("Mark", &mark));
        EXPECT_EQ(mark, 7);
        EXPECT_FALSE(kept->IsDeletedObject());
        EXPECT_EQ(SaveModel(loaded), held);
    }
    Keeper::live = Counted::live = 0;
}

}  // namespace
}  // namespace ozn::test
