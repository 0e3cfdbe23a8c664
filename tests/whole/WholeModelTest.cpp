// One model with an object of every class, through documents of every form, unloading and moving.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "ozn/assembly/OzaMoveModel.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/object/OzmRuntimeClassTable.h"
#include "support/FullModel.h"

namespace ozn::test {
namespace {

TEST(WholeModel, HoldsEveryCreatableClassAndEveryStoredPropertyKind) {
    const FullModel full;
    std::set<std::string> present;
    for (const OzmObjectPtr& object : ObjectsOf(full.Model(), full.Roots()))
        present.insert(object->GetOzmRuntimeClass()->GetClassName());
    std::vector<OzmRuntimeClass*> classes;
    full.Model().Family()->GetRuntimeClassTable()->GetAllRuntimeClass(&classes);
    std::set<std::string> creatable;
    for (OzmRuntimeClass* record : classes) {
        if (std::unique_ptr<OzmObjectBase> made{record->CreateObject()}) creatable.insert(record->GetClassName());
    }
    EXPECT_EQ(creatable.size(), 42u);
    EXPECT_EQ(present, creatable);

    std::set<int> kinds;
    const std::string dump = full.Dump();
    const std::regex property(R"(  property [^\n]*:(\d+) )");
    for (std::sregex_iterator it(dump.begin(), dump.end(), property), end; it != end; ++it)
        kinds.insert(std::stoi((*it)[1]) & 0xFFFF);
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

struct Form {
    const char* name;
    DocumentForm form;
    FullModel::Extent extent;
};

class EveryForm : public testing::TestWithParam<Form> {};

/// Where two documents of one length differ, and by how much each byte of the second is above the first.
std::map<std::size_t, int> Raised(const ByteVector& first, const ByteVector& second) {
    std::map<std::size_t, int> raised;
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
        if (first[i] != second[i]) raised[i] = int{second[i]} - int{first[i]};
    }
    return raised;
}

// A document of the oldest version has only what that version knew, so the model for it holds no more.
TEST_P(EveryForm, LoadsAsSavedAndSavesWhatItLoadedByteForByte) {
    const DocumentForm& form = GetParam().form;
    const FullModel full(GetParam().extent);
    const std::string before = full.Dump(Detail::Undone);
    const ByteVector saved = full.Save(form);
    EXPECT_EQ(full.Dump(Detail::Undone), before) << "saving changed the model";

    FullModel loaded{FullModel::Empty{}};
    loaded.Load(saved, form);
    ASSERT_EQ(CarriedBy(form.libVersion, loaded.Dump()), CarriedBy(form.libVersion, full.Dump()));

    const ByteVector resaved = loaded.Save(form);
    FullModel reloaded{FullModel::Empty{}};
    reloaded.Load(resaved, form);
    EXPECT_EQ(CarriedBy(form.libVersion, reloaded.Dump()), CarriedBy(form.libVersion, loaded.Dump()));
    const ByteVector again = reloaded.Save(form);
    if (form.libVersion == 0) {
        EXPECT_TRUE(again == resaved) << "the second save differs from the first";
        return;
    }
    // The oldest version keeps the counters behind the numbers of representations, trees, occurrences and instances,
    // but not the numbers. A load numbers each of them past its counter, so that no number that the writer handed out
    // comes back on another element, and the counter rises by as many. That is all that a save of the loaded model
    // changes, and every load changes it by the same amount.
    ASSERT_EQ(resaved.size(), saved.size());
    ASSERT_EQ(again.size(), resaved.size());
    const std::map<std::size_t, int> raised = Raised(saved, resaved);
    EXPECT_FALSE(raised.empty());
    EXPECT_EQ(Raised(resaved, again), raised);
}

TEST_P(EveryForm, SavingOpensNoUndoStepAndEndsNoRedo) {
    const FullModel full(GetParam().extent);
    OzmUndoManager& undo = full.Model().Undo();
    undo.SetUndoCount(10);
    undo.Enable(true);
    OzmElementOwnerPtr owner;
    for (const OzmObjectPtr& object : ObjectsOf(full.Model())) {
        if ((owner = object.DynamicCast<OzmComponent>())) break;
    }
    ASSERT_TRUE(owner);
    owner->SetIntegerProperty("Edit", 1);
    ASSERT_TRUE(undo.Check());
    ASSERT_TRUE(undo.Undo());

    full.Save(GetParam().form);
    EXPECT_FALSE(undo.IsChangeOccured());
    EXPECT_FALSE(undo.Check());
    ASSERT_TRUE(undo.Redo());
    EXPECT_TRUE(owner->HasProperty("Edit"));
    EXPECT_FALSE(undo.IsEnableRedo());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, EveryForm,
    testing::Values(Form{"Plain", {}, FullModel::Extent::Latest},
                    Form{"Compressed", {.compress = true}, FullModel::Extent::Latest},
                    Form{"DerivedClassMode", {.mode = OzmArchive::DERIVED_CLASS_MODE}, FullModel::Extent::Latest},
                    Form{"CompressedDerivedClassMode",
                         {.compress = true, .mode = OzmArchive::DERIVED_CLASS_MODE},
                         FullModel::Extent::Latest},
                    Form{"Version1", {.libVersion = 1}, FullModel::Extent::Version1},
                    Form{"Version1DerivedClassMode",
                         {.mode = OzmArchive::DERIVED_CLASS_MODE, .libVersion = 1},
                         FullModel::Extent::Version1}),
    [](const testing::TestParamInfo<Form>& info) { return info.param.name; });

/// Reloading makes the scope of every representation, also of one that had none.
const FullModel& WithAllScopes(const FullModel& full) {
    for (const OzmObjectPtr& object : ObjectsOf(full.Model())) {
        if (const OzmElementOwnerPtr owner = object.DynamicCast<OzmElementOwner>()) owner->GetAttributeList();
    }
    return full;
}

TEST(WholeModel, UnloadsAndReloadsEveryRepresentation) {
    const FullModel full;
    WithAllScopes(full);
    const std::string before = full.Dump(Detail::Undone);
    full.UnloadAll();
    EXPECT_NE(full.Dump(Detail::Undone), before);
    full.ReloadAll();
    // Reloading puts the properties in the order of their keys, as loading a document does.
    const FullModel fresh;
    EXPECT_EQ(full.Dump(Detail::Stored), WithAllScopes(fresh).Dump(Detail::Stored));

    FullModel loaded{FullModel::Empty{}};
    loaded.Load(full.Save());
    EXPECT_EQ(loaded.Dump(), full.Dump());
}

/// What a move brings: the model, and the assembly graph through the trees that the model places.
std::string MovedPart(const TestModel& model, const OzmObjectPtr& assembly, Detail detail = Detail::Undone) {
    return Dump(model, detail, {assembly});
}

/// A document of the model and the assembly graph, loaded into a fresh session.
std::string ThroughDocument(const TestModel& model, const OzmObjectPtr& assembly) {
    OzuMemFile file;
    StoreDocument(file, model.Family(), {model.Model(), assembly});
    file.Seek(0, OzuFile::FROM_BEGIN);
    const FullModel loaded{FullModel::Empty{}};
    const std::vector<OzmObjectPtr> roots = LoadDocument(loaded.Model(), file, 1);
    return MovedPart(loaded.Model(), roots.at(0), Detail::Stored);
}

using Move = decltype(&OzaMoveModelToNewModel);

class Moving : public testing::TestWithParam<std::pair<const char*, Move>> {};

TEST_P(Moving, TakesTheModelAndTheGraphAndLeavesTheRest) {
    FullModel source;
    const OzmObjectPtr assembly = source.Roots().at(0);
    const std::string before = MovedPart(source.Model(), assembly);
    FullModel target{FullModel::Empty{}};
    std::vector<OzmObjectPtr> moved;
    GetParam().second(source.Model().Session(), target.Model().Session(), &moved);
    EXPECT_FALSE(moved.empty());
    EXPECT_EQ(MovedPart(target.Model(), assembly), before);
    for (const OzmObjectPtr& object : ObjectsOf(target.Model(), {assembly}))
        EXPECT_EQ(object->GetObjectFamily(), target.Model().Family()) << object->GetOzmRuntimeClass()->GetClassName();
    // The plain objects belong to no model, and stay where they are.
    EXPECT_EQ(source.Roots().at(1)->GetObjectFamily(), source.Model().Family());

    source.Model().Close();
    EXPECT_EQ(ThroughDocument(target.Model(), assembly), MovedPart(target.Model(), assembly, Detail::Stored));
}

INSTANTIATE_TEST_SUITE_P(Sessions, Moving,
                         testing::Values(std::pair{"New", &OzaMoveModelToNewModel},
                                         std::pair{"Existing", &OzaMoveModelToExistingModel}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace ozn::test
