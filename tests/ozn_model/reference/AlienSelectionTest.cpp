/*
 * Checks how the selections of a manager bind to objects outside the model. `Thing` plays such an
 * object and writes a line into a string list shared with the fixture for the callbacks that the
 * tests follow; the tests compare that list with the calls, and the order of them, that they
 * expect. The fixture starts with `first` bound to `a` and `second` bound to nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Calls = std::vector<std::string>;

class Thing : public OzmAlienSelectable {
public:
    Thing(std::string name, Calls& calls) : m_name(std::move(name)), m_calls(calls) {}

    OzmAlienSelection* lastClone = nullptr;

private:
    std::string OnGetMoniker() override {
        Note("moniker");
        return m_name;
    }
    // The text depends on GetSelection() at the time of the call, so the "unbound" that the tests
    // expect shows that the link is already cut when this hook runs.
    void OnPostUnbind(OzmAlienSelection*) override { Note(GetSelection() ? "still bound" : "unbound"); }
    void OnPreSerializeSelectionContents(OzmArchive& ar) override {
        if (!ar.IsUndoing()) Note("stored");
    }
    void OnTransform(double, const double*) override { Note("moved"); }
    void OnPostCreateClone(OzmAlienSelection* clone) override { lastClone = clone; }
    void Note(const std::string& what) { m_calls.push_back(m_name + ' ' + what); }

    std::string m_name;
    Calls& m_calls;
};

class AlienSelection : public testing::Test {
protected:
    Calls TakeCalls() { return std::exchange(calls, {}); }

    // Declared before the things, which keep a reference to it, so that it is destroyed after them
    // and a callback during teardown still has a list to write to.
    Calls calls;
    Thing a{"a", calls};
    Thing b{"b", calls};
    TestModel model;
    OzmAlienSelectionManagerPtr manager = model.Create<OzmAlienSelectionManager>();
    OzmAlienSelectionPtr first = manager->CreateAlienSelection(&a);
    OzmAlienSelectionPtr second = manager->CreateAlienSelection(nullptr);
};

TEST_F(AlienSelection, BindsOneToOne) {
    // Binding to the thing it already has must do nothing: the list below has no second "a
    // moniker", and its one "a unbound" comes from the change to `b`.
    first->Bind(&a);
    EXPECT_EQ(FailureOf([&] { second->Bind(&a); }), "pzSelectable->m_pzSelection == NULL");
    EXPECT_EQ(a.GetSelection(), first.Get());
    first->Bind(&b);
    EXPECT_THAT(TakeCalls(), ElementsAre("a moniker", "a unbound", "b moniker"));
    EXPECT_EQ(first->GetMoniker().GetString(), "b");

    // The temporary dies at the end of this statement, so its destructor has to clear the pointer
    // that `second` holds.
    second->Bind(std::make_unique<Thing>("short-lived", calls).get());
    EXPECT_EQ(second->GetSelectable(), nullptr);
}

TEST_F(AlienSelection, TheManagerPassesOnTransformsAndDeletion) {
    const double origin[3] = {};
    // A 4x4 matrix with the shift in its last four entries: 5, 0, 0 takes the origin to (5, 0, 0).
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    const OzmElementPtr elements[] = {manager, first, second};
    for (const OzmElementPtr& element : elements) element->SetFloatingPoint3Property("P", origin, OZM_PROPTYPE_POINT);
    second->Bind(&b);
    TakeCalls();

    manager->Transform(1e-9, shift);
    for (const OzmElementPtr& element : elements) {
        double point[3];
        ASSERT_TRUE(element->GetFloatingPoint3Property("P", point));
        EXPECT_THAT(point, ElementsAre(5, 0, 0));
    }
    manager->DeleteElement();
    EXPECT_THAT(TakeCalls(), ElementsAre("a moved", "b moved", "a unbound", "b unbound"));
    EXPECT_TRUE(manager->GetAlienSelectionList().empty());
}

TEST_F(AlienSelection, ClonesAndLoadedCopiesHaveTheMonikersAndNoBinding) {
    second->SetMoniker("loose");
    first->SetIntegerProperty("N", 1);
    OzmElementMap map;
    const auto clone = manager->CreateCloneInto(nullptr, &map).DynamicCast<OzmAlienSelectionManager>();
    const auto loaded = LoadObject<OzmAlienSelectionManager>(model, SaveObject(manager));
    // Cloning and saving give one "a stored" between them, and neither asks for the moniker again.
    EXPECT_THAT(TakeCalls(), ElementsAre("a moniker", "a stored"));
    EXPECT_EQ(map.FindElement(manager), clone);
    EXPECT_EQ(map.FindElement(second), clone->GetAlienSelectionList().back());
    EXPECT_EQ(map.FindElement(first).Get(), a.lastClone);

    for (const OzmAlienSelectionManagerPtr& copy : {clone, loaded}) {
        const auto selections = copy->GetAlienSelectionList().Snapshot();
        ASSERT_EQ(selections.size(), 2u);
        EXPECT_EQ(selections[0]->GetMoniker().GetString(), "a");
        EXPECT_EQ(selections[1]->GetMoniker().GetString(), "loose");
        EXPECT_EQ(selections[0]->GetManager(), copy);
        EXPECT_EQ(selections[0]->GetSelectable(), nullptr);
        EXPECT_EQ(selections[0]->HasProperty("N"), copy == loaded);
    }
}

TEST_F(AlienSelection, TheBindingOutlastsUndo) {
    TakeCalls();
    // Undo is switched on only here, so the one step to take back is the renaming.
    model.Undo().Enable(true);
    first->SetMoniker("renamed");
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(first->GetMoniker().GetString(), "a");
    EXPECT_EQ(first->GetSelectable(), &a);
    EXPECT_EQ(a.GetSelection(), first.Get());
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

}  // namespace
}  // namespace ozn::test
