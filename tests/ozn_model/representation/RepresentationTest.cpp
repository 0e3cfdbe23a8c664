/*
 * Exercises OzmCompRep against small in-memory models, first its type names, equality groups,
 * child ids and transforms, then the unloading of its contents into a holder and their return. The
 * unloading tests share a fixture whose reference from another component points at an attribute
 * numbered 7, so reading that number through the reference shows whether the contents are there: 7
 * when loaded, 0 when not. Factories create the holders, and their made and alive counts show who
 * owns one and when it dies. Undo steps are closed with Check, and model dumps taken before and
 * after an operation are compared to show that nothing else changed.
 */
#include <gmock/gmock.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ozn/model/brep/topology/OzmBrepVertex.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn_model/component/OzmAssemblyAccess.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/ScopeFiles.h"
#include "support/TestAssembly.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The translation sits in the last row, at indices 12 to 14, so the point (1, 2, 3) moves to (11,
// 22, 33).
constexpr double kShift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

TEST(Representation, TypesHaveNames) {
    TestModel model;
    const OzmCompRepPtr rep = model.Create<OzmCompRep>();
    EXPECT_EQ(rep->GetCompRepType(), -1);
    // Names are matched with regard to case: "Brep" is unknown although "brep" is type 0. Setting
    // an unknown name after a known one does not keep the old type but falls back to -1 and an
    // empty name.
    for (const auto& [name, type] : {std::pair("brep", 0), {"PolygonRep", 1}, {"Brep", -1}}) {
        rep->SetCompRepTypeName(name);
        EXPECT_EQ(rep->GetCompRepType(), type);
        EXPECT_EQ(rep->GetCompRepTypeName(), type < 0 ? "" : name);
    }
    // The file map does not create the child scope on demand, so asking a new representation for
    // it fails.
    EXPECT_EQ(FailureOf([&] { rep->GetAttachedFileMap(); }), "m_zChildScopeRUH.IsPairSet()");
}

TEST(Representation, EqualOnesShareOneGroup) {
    TestModel model;
    const OzmComponentPtr component = model->CreateComponent(kPartType);
    const OzmCompRepPtr a = AddRep(model, component), b = AddRep(model, component), used = AddRep(model, component);
    const OzmCompRepPtr x = AddRep(model, component), y = AddRep(model, component);
    // The tree makes the component use this representation, which decides below whether cleaning
    // its group may delete it.
    component->CreateOccTree(used);
    a->AddEqualCompRep(b);
    used->AddEqualCompRep(b);
    // The two are in one group already, through the first call, so this changes nothing and the
    // list below has no duplicate.
    b->AddEqualCompRep(a);
    x->AddEqualCompRep(y);
    EXPECT_THAT(a->GetCompRepEquality()->GetCompRepList(), ElementsAre(a, b, used));
    // x already shares a group with y, and two existing groups are not merged.
    EXPECT_EQ(FailureOf([&] { a->AddEqualCompRep(x); }), "pzThisEquality == pzOtherEquality");
    EXPECT_EQ(FailureOf([&] { a->AddEqualCompRep(AddRep(model)); }),
              "GetOwnerComponent() == pzSubRep->GetOwnerComponent()");

    std::vector<OzmCompRepPtr> others;
    // The count and the list leave out the representation that is asked: the group has three
    // members, b gets two.
    EXPECT_EQ(b->GetAllEqualCompRep(&others), 2);
    EXPECT_THAT(others, ElementsAre(a, used));
    // Deletes the equal ones that nothing uses, here a. The one placed in the tree stays in the
    // component but loses its group, and b remains alone in its own.
    b->CleanAllEqualCompRep();
    EXPECT_THAT(component->GetCompRepList(), ElementsAre(b, used, x, y));
    EXPECT_THAT(b->GetCompRepEquality()->GetCompRepList(), ElementsAre(b));
    EXPECT_FALSE(used->GetCompRepEquality());
}

// Adds a vertex as a simple child and returns it, so that the caller can read the id that the
// representation gave it.
OzmCompRepChildElementPtr AddChild(const TestModel& model, const OzmCompRepPtr& rep) {
    OzmCompRepChildElementPtr child = model.Create<OzmBrepVertex>();
    OzmAssemblyAccess::AddChildElement(*rep, child);
    return child;
}

TEST(Representation, ChildIdsStayUniqueAfterUndoAndLoading) {
    TestModel model(/*undoCount=*/10);
    const OzmCompRepPtr rep = AddRep(model);
    const OzmCompRepChildElementPtr first = AddChild(model, rep);
    EXPECT_EQ(first->GetOwnerCompRep(), rep);
    EXPECT_EQ(AddChild(model, rep)->GetId(), 2);
    // Closes the step with the first two children, so that the undo below takes back just the
    // third one.
    model.Undo().Check();
    AddChild(model, rep);
    ASSERT_TRUE(model.Undo().Undo());
    // The undone child had id 3, which is free again, so it is given out a second time and no gap
    // appears.
    EXPECT_EQ(AddChild(model, rep)->GetId(), 3);

    // Leaves two children with ids 2 and 3. After loading, the next id must be 4; numbering on
    // from the count of children would give 3 a second time.
    first->DeleteElement();
    EXPECT_FALSE(first->GetOwnerCompRep());
    TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    std::vector<OzmComponentPtr> components;
    loaded->CollectAllComponentInModel(&components);
    EXPECT_EQ(AddChild(loaded, components.at(0)->GetFirstCompRep())->GetId(), 4);
}

TEST(Representation, TransformReachesItselfItsAttributesAndItsChildren) {
    TestModel model;
    const OzmCompRepPtr rep = AddRep(model);
    const OzmElementPtr elements[] = {rep, rep->CreateAttribute(), AddChild(model, rep)};
    constexpr double kPoint[3] = {1, 2, 3};
    for (const OzmElementPtr& element : elements) element->SetFloatingPoint3Property("At", kPoint, OZM_PROPTYPE_POINT);

    // A tolerance of zero is refused before anything moves: the points below are shifted once, not
    // twice.
    EXPECT_EQ(FailureOf([&] { rep->TransformCompRep(0, kShift); }), "dZeroTol > 0");
    rep->TransformCompRep(1e-9, kShift);
    for (const OzmElementPtr& element : elements) {
        double point[3] = {};
        element->GetFloatingPoint3Property("At", point);
        EXPECT_THAT(point, ElementsAre(11, 22, 33));
    }
}

/// A representation with one attribute, to which another component refers.
class Unloading : public testing::Test {
protected:
    // Gives the attribute an alias and lets the other component refer to it by that alias, which
    // is what lets the reference find its target again after a load. The closing Check makes the
    // setup a step of its own, so undoing a test's first step does not take it back.
    Unloading() {
        const OzmAttributePtr attribute = rep->CreateAttribute();
        attribute->SetIntegerProperty("Number", 7);
        reference = referrer->CreateElementReference(nullptr, attribute->PrepareElementAlias());
        model.Undo().Check();
    }

    /// 0 while the reference is not bound.
    int ReferredNumber() const {
        std::int32_t number = 0;
        if (const OzmElementPtr element = reference->GetReferredElement())
            element->GetIntegerProperty("Number", &number);
        return number;
    }

    // Members are destroyed in reverse order, so the factory and the body operation, declared
    // before the model, still exist while the model and its representation go.
    AttributeHolderFactory factory;
    RecordingBodyOperation body;
    TestModel model{/*undoCount=*/20};
    OzmCompRepPtr rep = AddRep(model);
    const OzmComponentPtr referrer = model->CreateComponent(kPartType);
    OzmImportedElementBasePtr reference;
};

TEST_F(Unloading, ReferencesWaitUntilTheContentsAreBack) {
    // With undo off, no history holds on to a holder, so the alive count at the end speaks for the
    // representation alone.
    model.Undo().Enable(false);
    rep->UnloadToTemporaryFile(&factory);
    // Unloading what is already unloaded does nothing; a second holder would raise the made count
    // at the end to 2.
    rep->UnloadToTemporaryFile(&factory);
    EXPECT_FALSE(rep->IsLoaded() || rep->IsAliasLoaded());
    EXPECT_THAT(rep->GetAttributeList(), IsEmpty());
    EXPECT_EQ(ReferredNumber(), 0);
    EXPECT_EQ(reference->GetReferredElementAliasPath().ToString(), "c1/1/1");

    OzmCompRep::UnloadedDataPtr holder;
    // Given a pointer, the load hands the used holder to the caller instead of destroying it. The
    // same holder can then unload the contents again without being written anew, and the load
    // without an argument finally destroys it.
    rep->LoadTemporaryFile(&holder);
    EXPECT_EQ(ReferredNumber(), 7);
    ASSERT_TRUE(holder);
    EXPECT_EQ(FailureOf([&] { holder->GetSubFile(); }), "Only for RYL3 data (internal error)");
    rep->UnloadByUsingExistingDataForNoxInternalUse(std::move(holder));
    rep->LoadTemporaryFile();
    EXPECT_EQ(ReferredNumber(), 7);
    EXPECT_EQ(factory.counts->made, 1);
    EXPECT_EQ(factory.counts->alive, 0);
}

TEST_F(Unloading, KeptHolderStandsInOnlyWhileLoaded) {
    model.Undo().Enable(false);
    // The raw pointer is there for comparing identity and flags later; ownership passes to the
    // representation with the next line.
    OzmCompRepUnloadedData* kept = factory.OnCreateUnloadedData(rep);
    rep->StoreBrepDataAfterLoading(OzmCompRep::UnloadedDataPtr(kept));
    // While the contents are loaded this has no effect on the kept holder, which still reports no
    // kept file further down.
    rep->ConfigureNotToDeleteUnloadedBrepData();
    EXPECT_EQ(rep->GetUnloadedBrepDataForNoxInternalUse(), kept);

    // Now there are two holders, the kept one and the one with the unloaded contents. The getter
    // and the configure call turn to the second, so the flag is set there and not on the kept one.
    rep->UnloadToTemporaryFile(&factory);
    rep->ConfigureNotToDeleteUnloadedBrepData();
    EXPECT_TRUE(rep->GetUnloadedBrepDataForNoxInternalUse()->IsKeepFile());
    EXPECT_FALSE(kept->IsKeepFile());
    // Drops both holders without loading from them; the representation then counts as loaded.
    rep->ClearUnloadedBrepData();
    EXPECT_TRUE(rep->IsLoaded());
    EXPECT_EQ(factory.counts->alive, 0);
}

TEST_F(Unloading, AHolderHandedBackToWhereItIsKeptStaysAlive) {
    model.Undo().Enable(false);
    OzmCompRepUnloadedData* kept = factory.OnCreateUnloadedData(rep);
    rep->StoreBrepDataAfterLoading(OzmCompRep::UnloadedDataPtr(kept));
    // Wraps the pointer that the representation already owns. The store has to notice that it is
    // the same holder, since replacing the old one in the usual way would delete the one just
    // handed in.
    rep->StoreBrepDataAfterLoading(OzmCompRep::UnloadedDataPtr(kept));
    EXPECT_EQ(rep->GetUnloadedBrepDataForNoxInternalUse(), kept);
    EXPECT_EQ(factory.counts->alive, 1);

    rep->UnloadToTemporaryFile(&factory);
    OzmCompRepUnloadedData* unloaded = rep->GetUnloadedDataForNoxInternalUse();
    // The caller's pointer holds the very holder that the load is about to hand out, so the load
    // must not free the pointer's old value. Two are alive afterwards: the kept one and this one.
    OzmCompRep::UnloadedDataPtr holder(unloaded);
    rep->LoadTemporaryFile(&holder);
    EXPECT_EQ(holder.get(), unloaded);
    EXPECT_EQ(factory.counts->alive, 2);
    EXPECT_EQ(ReferredNumber(), 7);
    holder.reset();
    rep->ClearUnloadedBrepData();
    EXPECT_EQ(factory.counts->alive, 0);
}

TEST_F(Unloading, AKeptHolderHandedBackIsStillOwnedOnce) {
    for (const bool undoOn : {false, true}) {
        SCOPED_TRACE(undoOn ? "with undo" : "without undo");
        model.Undo().Enable(undoOn);
        OzmCompRepUnloadedData* kept = factory.OnCreateUnloadedData(rep);
        rep->StoreBrepDataAfterLoading(OzmCompRep::UnloadedDataPtr(kept));
        // Makes a second owning pointer to a holder that the representation still owns, so
        // whatever call receives it must resolve the double ownership.
        const auto handBack = [&] { return OzmCompRep::UnloadedDataPtr(rep->GetUnloadedBrepDataForNoxInternalUse()); };
        for (int round = 0; round != 2; ++round) {
            // The kept holder now serves as the unloaded data as well. Because it is also kept,
            // the load below does not destroy it but leaves it in its place, ready for the next
            // round.
            rep->UnloadByUsingExistingDataForNoxInternalUse(handBack());
            EXPECT_EQ(ReferredNumber(), 0);
            // Handed in again while it is the unloaded data, to unload or to keep.
            rep->UnloadByUsingExistingDataForNoxInternalUse(handBack());
            rep->StoreBrepDataAfterLoading(handBack());
            rep->LoadTemporaryFile();
            EXPECT_EQ(ReferredNumber(), 7);
            EXPECT_EQ(rep->GetUnloadedBrepDataForNoxInternalUse(), kept);
            model.Undo().Check();
        }
        // A load with nothing to load leaves the caller's pointer empty and the kept holder alive.
        OzmCompRep::UnloadedDataPtr out = handBack();
        rep->LoadTemporaryFile(&out);
        EXPECT_FALSE(out);
        EXPECT_EQ(factory.counts->alive, 1);

        // Taken out by a load, it has one owner: the caller.
        rep->UnloadByUsingExistingDataForNoxInternalUse(handBack());
        rep->LoadTemporaryFile(&out);
        EXPECT_EQ(out.get(), kept);
        EXPECT_EQ(rep->GetUnloadedBrepDataForNoxInternalUse(), nullptr);
        EXPECT_EQ(ReferredNumber(), 7);
        out.reset();
        EXPECT_EQ(factory.counts->alive, 0);
        model.Undo().Enable(false);
    }
    // What is kept at the end goes with the representation.
    rep->StoreBrepDataAfterLoading(OzmCompRep::UnloadedDataPtr(factory.OnCreateUnloadedData(rep)));
    rep->UnloadByUsingExistingDataForNoxInternalUse(
        OzmCompRep::UnloadedDataPtr(rep->GetUnloadedBrepDataForNoxInternalUse()));
    rep->LoadTemporaryFile();
    // The fixture's own pointers would keep these objects beyond the close, and with them the
    // holder.
    reference = nullptr;
    rep = nullptr;
    model.Close();
    // One holder for each of the two undo settings in the loop, and one for the part after it.
    EXPECT_EQ(factory.counts->made, 3);
    EXPECT_EQ(factory.counts->alive, 0);
}

TEST_F(Unloading, BodyOperationHearsOfEachStageAlsoAfterUndo) {
    body.AttachTo(rep);
    // An edit that is undone at once, to show that the body operation stays attached when undo
    // restores the representation.
    rep->SetTextProperty("$Name", "renamed");
    ASSERT_TRUE(model.Undo().Undo());

    OzmCompRep::UnloadedDataPtr holder(factory.OnCreateUnloadedData(rep));
    // The contents are loaded already, so the load stops after its first notice, and the unused
    // holder passed in is freed.
    rep->LoadTemporaryFile(&holder);
    EXPECT_FALSE(holder);
    EXPECT_EQ(body.TakeCalls(), "PreLoad");
    rep->UnloadToTemporaryFile(&factory);
    EXPECT_EQ(body.TakeCalls(), "PrepareUnloading PreClearScope");
    // A move of unloaded contents loads them, transforms them and unloads them again, so the
    // operation hears the three phases in that order and the representation ends unloaded as it
    // began.
    rep->TransformCompRep(1e-9, kShift);
    EXPECT_EQ(body.TakeCalls(),
              "PreLoad Load PostCreateAttribute PostProcess PostLoad Transform PrepareUnloading PreClearScope");
    EXPECT_FALSE(rep->IsLoaded());
    rep->DeleteElement();
    EXPECT_EQ(body.TakeCalls(), "PreClearScope Release");
    EXPECT_EQ(rep->GetBodyForNoxInternalUse(), nullptr);
}

TEST_F(Unloading, UndoBringsTheHolderBack) {
    rep->UnloadToTemporaryFile(&factory);
    model.Undo().Check();
    const std::string unloaded = Dump(model);

    // Each edit must be taken back by a single undo, because the next one starts from the same
    // unloaded state.
    const std::function<void()> edits[] = {[&] { rep->SetTextProperty("$Name", "renamed"); },
                                           [&] { rep->TransformCompRep(1e-9, kShift); },
                                           [&] { rep->LoadTemporaryFile(); },
                                           [&] { rep->ClearUnloadedBrepData(); },
                                           [&] { rep->GetOwnerComponent()->DeleteElement(); },
                                           [&] { reference->DeleteElement(); }};
    for (const auto& edit : edits) {
        edit();
        ASSERT_TRUE(model.Undo().Undo());
        ASSERT_EQ(Dump(model), unloaded);
        // An equal dump does not show that the restored holder still works, so it is loaded once
        // and that load is undone too.
        rep->LoadTemporaryFile();
        EXPECT_EQ(ReferredNumber(), 7);
        ASSERT_TRUE(model.Undo().Undo());
    }

    // Takes back the unloading itself. From here on just the redo history holds the holder, so
    // clearing the history frees it.
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_TRUE(rep->IsLoaded());
    EXPECT_EQ(ReferredNumber(), 7);
    model.Undo().Clear();
    EXPECT_EQ(factory.counts->alive, 0);
}

TEST_F(Unloading, ReferencesWaitAgainForATargetThatUndoRecreates) {
    // A weak pointer, with the fixture's strong one reset below, lets the deletion really destroy
    // the representation. After the undo the same weak pointer finds the recreated one.
    const OzmWeakPtr<OzmCompRep> target = rep;
    rep->UnloadToTemporaryFile(&factory);
    rep.Reset();
    model.Undo().Check();
    // The first time they wait at the representation, from then on at its component.
    for (int i = 0; i < 2; ++i) {
        target.Lock()->GetOwnerComponent()->DeleteElement();
        model.Undo().Check();
        // Makes a second step after the deletion, hence the two undos: the first takes back this
        // edit, the second the deletion.
        reference->SetIntegerProperty("Edited", i);
        ASSERT_FALSE(target.Lock());
        ASSERT_TRUE(model.Undo().Undo() && model.Undo().Undo());
    }
    target.Lock()->LoadTemporaryFile();
    EXPECT_EQ(ReferredNumber(), 7);
}

TEST_F(Unloading, TakingTheHolderOutEndsTheHistory) {
    rep->UnloadToTemporaryFile(&factory);
    model.Undo().Check();
    OzmCompRep::UnloadedDataPtr holder;
    rep->LoadTemporaryFile(&holder);
    // History could not restore the unloaded state without the holder that the caller now owns, so
    // the earlier steps are gone. Handing the holder back below starts a new step that can be
    // undone.
    EXPECT_FALSE(model.Undo().Undo());
    EXPECT_EQ(ReferredNumber(), 7);

    const std::string loaded = Dump(model);
    rep->UnloadByUsingExistingDataForNoxInternalUse(std::move(holder));
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(Dump(model), loaded);
}

TEST_F(Unloading, HolderIsKeptWhenClearingTheContentsFails) {
    struct Failing : RecordingBodyOperation {
        // This stage comes after the holder is written, so the failure leaves a complete holder
        // behind. The representation therefore counts as unloaded, and a later load brings the
        // contents back.
        void OnPreClearScope(void*) override { throw std::runtime_error("no"); }
    } failing;
    failing.AttachTo(rep);
    EXPECT_THROW(rep->UnloadToTemporaryFile(&factory), OzuRuntimeError);
    EXPECT_FALSE(rep->IsLoaded());
    rep->LoadTemporaryFile();
    EXPECT_EQ(ReferredNumber(), 7);
}

TEST_F(Unloading, FileLoadsAfterTheUnloadedTargetWasDeleted) {
    // The reference now waits for a target that is both unloaded and deleted; saving and loading
    // must still keep it as stored.
    rep->UnloadToTemporaryFile(&factory);
    rep->DeleteElement();
    TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));
}

/// Unloads the attributes as AttributeHolderFactory does, but while `failing` its loading stops after the first one, as
/// a temporary file that cannot be read to its end would.
class BrokenFileFactory : public OzmCompRepUnloadedDataFactory {
public:
    BrokenFileFactory() : OzmCompRepUnloadedDataFactory(nullptr) {}

    OzmCompRepUnloadedData* OnCreateUnloadedData(OzmCompRepPtr rep) override {
        // Owned here while saving, which may throw, and released to the caller once the holder is
        // complete.
        auto holder = std::make_unique<Holder>(*this);
        holder->Save(rep, GetHatchingPatternSymbolTable());
        return holder.release();
    }

    // Holders refer to their factory and read this at load time, so a test can switch it after
    // unloading. The factory must therefore outlive its holders.
    bool failing = true;

private:
    class Holder : public OzmCompRepUnloadedData {
    public:
        explicit Holder(const BrokenFileFactory& factory) : m_factory(factory) {}

    private:
        void OnSave(const OzmCompRepPtr& rep) override {
            for (const OzmAttributePtr& attribute : rep->GetAttributeList()) {
                // The entry is added with number 0 first, and the property is then read straight
                // into it, so an attribute without that property stays at 0.
                auto& [number, aliasIndex] = m_items.emplace_back(0, attribute->GetAssignedAliasIndex());
                attribute->GetIntegerProperty("Number", &number);
            }
        }
        void OnLoad(const OzmCompRepPtr& rep) override {
            for (const auto& [number, aliasIndex] : m_items) {
                const OzmAttributePtr attribute = rep->CreateAttribute();
                attribute->SetIntegerProperty("Number", number);
                // The alias needs its former index, or the waiting reference would not bind to the
                // new attribute. Index 0 stands for an attribute without an alias.
                if (aliasIndex) rep->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(aliasIndex, attribute);
                if (m_factory.failing) throw std::runtime_error("the file ends early");
            }
        }
        OzmCompRepUnloadedDataFactory* OnCreateSameTypeFactory() override { return new BrokenFileFactory; }

        const BrokenFileFactory& m_factory;
        std::vector<std::pair<std::int32_t, std::uint64_t>> m_items;
    };
};

TEST_F(Unloading, ALoadThatFailsPartwayLeavesTheContentsUnloadedAndTheHolderWhole) {
    // A second attribute makes the failed load a partial one: it stops with number 7 created and 8
    // still missing.
    rep->CreateAttribute()->SetIntegerProperty("Number", 8);
    BrokenFileFactory broken;
    rep->UnloadToTemporaryFile(&broken);
    const std::string unloaded = Dump(model);

    // The first attribute, and the alias that binds the reference, are made before the holder fails.
    EXPECT_THROW(rep->LoadTemporaryFile(), OzuRuntimeError);
    EXPECT_EQ(Dump(model), unloaded);
    EXPECT_FALSE(rep->IsLoaded());
    EXPECT_EQ(ReferredNumber(), 0);

    broken.failing = false;
    rep->LoadTemporaryFile();
    // Two and not three, since the attribute made by the failed attempt was taken back before the
    // second load.
    EXPECT_EQ(rep->GetAttributeList().size(), 2u);
    EXPECT_EQ(ReferredNumber(), 7);
}

/// Keeps contents as the attribute holder does, but a holder of its kind cannot be written again, as on a full disk.
class FullDiskFactory : public OzmCompRepUnloadedDataFactory {
public:
    explicit FullDiskFactory(bool full = false) : OzmCompRepUnloadedDataFactory(nullptr), m_full(full) {}

    OzmCompRepUnloadedData* OnCreateUnloadedData(OzmCompRepPtr rep) override {
        if (m_full) throw std::runtime_error("the disk is full");
        return new Holder(rep);
    }

private:
    class Holder : public OzmCompRepUnloadedData {
    public:
        // The contents are saved here, by an inner holder, which is why OnSave has nothing left to
        // do.
        explicit Holder(const OzmCompRepPtr& rep) : m_kept(AttributeHolderFactory().OnCreateUnloadedData(rep)) {}

    private:
        void OnSave(const OzmCompRepPtr&) override {}
        void OnLoad(const OzmCompRepPtr& rep) override { m_kept->Load(rep); }
        // Unloading again after a move asks the holder for a factory of its kind. This one throws
        // on creating a holder, so the first unloading succeeds and the one that ends the move
        // fails.
        OzmCompRepUnloadedDataFactory* OnCreateSameTypeFactory() override { return new FullDiskFactory(true); }

        std::unique_ptr<OzmCompRepUnloadedData> m_kept;
    };

    bool m_full;
};

TEST_F(Unloading, AMoveWhoseContentsCannotBeUnloadedAgainLeavesThemUnloadedAsTheyWere) {
    rep->SetTransformationProperty("Matrix", kShift);
    FullDiskFactory writable;
    // Contents are put back after the failure whether or not undo is recording, so the rollback
    // must not depend on the history.
    for (const bool undo : {true, false}) {
        model.Undo().Enable(undo);
        rep->UnloadToTemporaryFile(&writable);
        model.Undo().Check();
        const std::string unloaded = Dump(model);

        EXPECT_THROW(rep->TransformCompRep(1e-9, kShift), OzuRuntimeError);
        EXPECT_EQ(Dump(model), unloaded);
        EXPECT_FALSE(rep->IsLoaded());
        double matrix[16] = {};
        ASSERT_TRUE(rep->GetTransformationProperty("Matrix", matrix));
        // Still 10, as set at the start, although the failed move would have shifted by the same
        // matrix.
        EXPECT_EQ(matrix[12], kShift[12]);
        EXPECT_EQ(ReferredNumber(), 0);

        rep->LoadTemporaryFile();
        EXPECT_EQ(ReferredNumber(), 7);
    }
}

// A kept holder handed back while the representation unloads, whose contents then swap into another representation
// and load there, through undo and redo: each holder keeps one owner, and all go with the session.
TEST_F(Unloading, AKeptHolderHandedBackFollowsSwappedContentsThroughUndo) {
    {
        rep->StoreBrepDataAfterLoading(OzmCompRep::UnloadedDataPtr(factory.OnCreateUnloadedData(rep)));
        rep->UnloadByUsingExistingDataForNoxInternalUse(
            OzmCompRep::UnloadedDataPtr(rep->GetUnloadedBrepDataForNoxInternalUse()));
        ASSERT_TRUE(model.Undo().Check());
        // Local to the inner block, so that this pointer is gone before the model closes.
        const OzmCompRepPtr other = AddRep(model);
        // The unloaded contents and their holder move to the other representation, and the
        // reference follows them there, as it reads 7 once that one loads.
        rep->SwapCompRepContents(other);
        ASSERT_TRUE(model.Undo().Check());
        other->LoadTemporaryFile();
        ASSERT_TRUE(model.Undo().Check());
        EXPECT_TRUE(other->IsLoaded());
        EXPECT_EQ(ReferredNumber(), 7);
        for (int round = 0; round != 2; ++round) {
            // The three steps are the unloading, the swap and the load. With them undone, one
            // holder is left alive, neither lost nor doubled.
            for (int step = 0; step != 3; ++step) ASSERT_TRUE(model.Undo().Undo());
            EXPECT_EQ(factory.counts->alive, 1);
            for (int step = 0; step != 3; ++step) ASSERT_TRUE(model.Undo().Redo());
            EXPECT_EQ(ReferredNumber(), 7);
        }
    }
    reference = nullptr;
    rep = nullptr;
    model.Close();
    EXPECT_EQ(factory.counts->alive, 0);
}

// A representation makes its scope on first use. A read keeps the scope it made; a refused add, with undo on or off,
// leaves a representation without one as it was: no scope, the same save, and the same model after undo and redo.
/// Rebuilds a prism in the contents at each load, as a holder of B-rep contents may.
class PrismHolderFactory : public OzmCompRepUnloadedDataFactory {
public:
    PrismHolderFactory() : OzmCompRepUnloadedDataFactory(nullptr) {}
    OzmCompRepUnloadedData* OnCreateUnloadedData(OzmCompRepPtr) override { return new Holder; }

private:
    class Holder : public OzmCompRepUnloadedData {
        void OnSave(const OzmCompRepPtr&) override {}
        void OnLoad(const OzmCompRepPtr& rep) override { PrismBuilder::Build(rep->GetObjectFamily(), 3, rep); }
        OzmCompRepUnloadedDataFactory* OnCreateSameTypeFactory() override { return new PrismHolderFactory; }
    };
};

// The next load would put the holder's contents in place of a solid given to unloaded contents, and lose it.
TEST_F(Unloading, ASolidJoinsUnloadedContentsOnlyThroughTheirLoad) {
    for (const bool undoOn : {false, true}) {
        SCOPED_TRACE(undoOn);
        model.Undo().Enable(undoOn);
        const OzmCompRepPtr unloaded = AddRep(model);
        ScopeFileFactory files;
        unloaded->UnloadToTemporaryFile(&files);
        model.Undo().Check();
        const std::string before = Dump(model);
        const OzmBrepVolumePtr solid = PrismBuilder::Build(model.Family(), 4);
        // Building the solid outside the representation is allowed; joining it is what fails, and
        // the refusal leaves no change for undo to record.
        EXPECT_EQ(FailureOf([&] { unloaded->AddChildElement(solid); }),
                  "a B-rep element cannot join unloaded contents");
        EXPECT_EQ(Dump(model), before);
        EXPECT_FALSE(unloaded->IsLoaded());
        EXPECT_FALSE(model.Undo().IsChangeOccured());

        // Loaded, it takes the solid, which stays there when it goes and comes back.
        unloaded->LoadTemporaryFile();
        unloaded->AddChildElement(solid);
        unloaded->UnloadToTemporaryFile(&files);
        unloaded->LoadTemporaryFile();
        EXPECT_EQ(unloaded->GetChildElementList().size(), 1u);
    }

    // Here the solid is added by the holder during the load itself, which must not be refused as
    // an addition to unloaded contents.
    PrismHolderFactory prisms;
    rep->UnloadToTemporaryFile(&prisms);
    rep->LoadTemporaryFile();
    EXPECT_EQ(rep->GetChildElementList().size(), 1u);
}

TEST(Representation, ARefusedAddLeavesNoScopeBehind) {
    for (const int undoCount : {0, 10}) {
        SCOPED_TRACE(undoCount);
        TestModel model(undoCount);
        model.Undo().Enable(undoCount != 0);
        const OzmCompRepPtr bare = AddRep(model), read = AddRep(model);
        // The result is not needed: the read is what gives this representation its scope, while
        // the other one stays without.
        read->GetChildElementList();
        model.Undo().Check();
        const std::string before = Dump(model);
        const ByteVector saved = SaveModel(model);

        for (const OzmCompRepPtr& rep : {bare, read}) {
            EXPECT_EQ(FailureOf([&] { rep->AddChildElement(nullptr); }), "pzPairRUH != NULL");
        }
        EXPECT_EQ(FailureOf([&] { bare->GetAttachedFileMap(); }), "m_zChildScopeRUH.IsPairSet()");
        EXPECT_TRUE(read->GetAttachedFileMap().IsEmpty());
        EXPECT_EQ(Dump(model), before);
        EXPECT_EQ(SaveModel(model), saved);
        model.Undo().Check();
        // With undo off there may be no step to take back, so a redo is expected just when the
        // undo did something.
        if (model.Undo().Undo()) EXPECT_TRUE(model.Undo().Redo());
        EXPECT_EQ(Dump(model), before);
    }
}

}  // namespace
}  // namespace ozn::test
