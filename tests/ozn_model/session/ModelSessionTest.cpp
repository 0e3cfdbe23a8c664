#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/session/OzmSessionHandle.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "support/CodePage.h"
#include "support/ErrorLog.h"
#include "support/EventRecorder.h"
#include "support/TestFiles.h"
#include "support/TestModel.h"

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
        model->MakeNewMeaningCodeForOznInternalUse(kRelation);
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

}  // namespace
}  // namespace ozn::test
