#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/brep/topology/OzmBrepFace.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepBackNet.h"
#include "ozn/utility/error/OzuException.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"
#include "support/PrintedLog.h"
#include "support/TestAssembly.h"
#include "support/TestModel.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

class NamingListener : public OzmModelEventListener {
public:
    std::vector<std::string> calls;

private:
    void OnCreate(OzmObject*) override { calls.push_back("create"); }
    void OnDelete(OzmObject*) override { calls.push_back("delete"); }
    void OnPreChange(OzmObject*) override { calls.push_back("change"); }
    void OnPrePropertyModified(OzmObject*, int code, const OzmPropertyValue*) override {
        calls.push_back("before " + std::to_string(code));
    }
    void OnPostPropertyModified(OzmObject*, int code, const OzmPropertyValue*) override {
        calls.push_back("after " + std::to_string(code));
    }
    void OnNotifyViewChanging(OzmObject*) override { calls.push_back("view"); }
    void OnNotifyAttachToUbrBackNet(OzmObject*) override { calls.push_back("attach"); }
    void OnNotifyDetachFromUbrBackNet(OzmObject*) override { calls.push_back("detach"); }
};

TEST(ModelEvent, EachIdReachesItsHookAndOthersNone) {
    OzmModelEventDispatcher dispatcher;
    NamingListener listener;
    dispatcher.AddListener(&listener);
    for (int id = -1; id < 10; ++id) {
        OzmModelEvent event(static_cast<OzmModelEvent::EventId>(id), nullptr, 12, nullptr);
        dispatcher.FireEvent(event);
    }
    EXPECT_THAT(listener.calls, ElementsAre("create", "delete", "delete", "change", "before 12", "after 12", "view",
                                            "attach", "detach"));
}

TEST(ModelEvent, CopyingAListenerDoesNotCopyItsRegistration) {
    TestModel model;
    NamingListener registered;
    model->GetModelEventDispatcher()->AddListener(&registered);
    NamingListener copy = registered;
    registered = copy;

    model->RegisterObject(model.Model());
    model.Close();
    EXPECT_THAT(registered.calls, ElementsAre("create", "delete"));
    EXPECT_THAT(copy.calls, ElementsAre());
}

TEST(ElementOwnerEvent, HooksReceiveWhatTheFactoriesWereGiven) {
    struct Listener : OzmNoxElementOwnerEventListener {
        void OnPostCopyAllAttribute(const OzmElementOwnerPtr& source, const OzmElementOwnerPtr& target,
                                    OzmElementMap*) override {
            owners.insert(owners.end(), {source.GetID(), target.GetID()});
        }
        void OnPostTransformAllAttribute(const OzmElementOwnerPtr& owner, double tolerance,
                                         const double matrix[16]) override {
            owners.push_back(owner.GetID());
            numbers = {tolerance, matrix[0], matrix[15]};
        }
        std::vector<std::uint64_t> owners;
        std::vector<double> numbers;
    } listener;
    const TestModel model;
    OzmNoxElementOwnerEventDispatcher& dispatcher = *model->GetElementOwnerEventDispatcherForNoxInternalUse();
    dispatcher.AddListener(&listener);

    // Only their identity is used.
    const auto source = model.Create<OzmObject>().StaticCast<OzmElementOwner>();
    const auto target = model.Create<OzmObject>().StaticCast<OzmElementOwner>();
    double matrix[16];
    std::iota(matrix, matrix + 16, 1);
    for (auto event : {OzmNoxElementOwnerEvent::PostCopyAllAttribute(source, target, nullptr),
                       OzmNoxElementOwnerEvent::PostTransformAllAttribute(target, 0.5, matrix)}) {
        dispatcher.FireEvent(event);
    }
    EXPECT_THAT(listener.owners, ElementsAre(source.GetID(), target.GetID(), target.GetID()));
    EXPECT_THAT(listener.numbers, ElementsAre(0.5, 1, 16));
}

/// A caller's listener that runs out of memory at every notice of one kind.
class FailingListener final : public OzuEventListener<OzmModelEvent> {
public:
    explicit FailingListener(OzmModelEvent::EventId failing) : m_failing(failing) {}
    int failures = 0;

private:
    void OnNotify(OzmModelEvent& event) override {
        if (event.m_eEventId != m_failing) return;
        ++failures;
        throw std::bad_alloc();
    }
    OzmModelEvent::EventId m_failing;
};

std::size_t FacesOf(const OzmCompRepPtr& rep) { return rep->GetBackNet()->GetBrepFaceList().size(); }

TEST(ModelEvent, AListenerCannotStopAChangeThatHasBegun) {
    std::size_t faces = 0;
    {
        const TestModel model(/*undoCount=*/20);
        const OzmCompRepPtr rep = AddRep(model);
        PrismBuilder::Build(model.Family(), 3, rep);
        faces = FacesOf(rep);
    }
    ASSERT_GT(faces, 0u);

    // Notices of a back net come once the link is made: a solid is built whole, and nothing is thrown.
    {
        const TestModel model(/*undoCount=*/20);
        FailingListener listener(OzmModelEvent::EVENT_ATTACH_TO_UBR_BACK_NET);
        model->GetModelEventDispatcher()->AddListener(&listener);
        const OzmCompRepPtr rep = AddRep(model);
        PrismBuilder::Build(model.Family(), 3, rep);
        EXPECT_GT(listener.failures, 1);
        EXPECT_EQ(FacesOf(rep), faces);
    }
    // The target of a move hears of each object once the move has taken it; the move ends whole, every object is
    // told, and then the failure comes out.
    {
        const TestModel source(/*undoCount=*/20), target(/*undoCount=*/20);
        const OzmCompRepPtr from = AddRep(source), to = AddRep(target);
        PrismBuilder::Build(source.Family(), 3, from);
        // With a solid of its own, the target needs no new scope, whose making a listener could still refuse.
        PrismBuilder::Build(target.Family(), 3, to);
        FailingListener listener(OzmModelEvent::EVENT_CREATE);
        target->GetModelEventDispatcher()->AddListener(&listener);
        EXPECT_THROW(from->MoveCompRepBrepElement(to, nullptr), OzuRuntimeError);
        target->GetModelEventDispatcher()->ReleaseListener(&listener);
        EXPECT_GT(listener.failures, 1);
        EXPECT_EQ(FacesOf(from), 0u);
        EXPECT_EQ(FacesOf(to), 2 * faces);
    }
}

/// A caller's listener that runs out of memory at the pre-change notices of the objects it is pointed at.
class ChangeFailingListener final : public OzuEventListener<OzmModelEvent> {
public:
    std::function<bool(const OzmObject*)> fails;
    int failures = 0;

private:
    void OnNotify(OzmModelEvent& event) override {
        if (event.m_eEventId != OzmModelEvent::EVENT_PRE_CHANGE || !fails || !fails(event.m_pObject)) return;
        ++failures;
        throw std::bad_alloc();
    }
};

// With undo off nothing marks an object as told, so an edit tells of an object at each of its changes. A listener
// refuses the edit at the notices that come before its first change; once the edit has changed something, what the
// listener throws is logged and the edit goes to its end.
TEST(ModelEvent, WithoutUndoAListenerStopsAnEditOnlyBeforeItsFirstChange) {
    const TestModel model;
    ChangeFailingListener listener;
    model->GetModelEventDispatcher()->AddListener(&listener);
    const PrintedLog log;

    // A solid refused as it joins a representation stays out, whole.
    const OzmCompRepPtr rep = AddRep(model);
    const OzmBrepVolumePtr solid = PrismBuilder::Build(model.Family(), 3);
    listener.fails = [&](const OzmObject* object) { return object == solid.Get(); };
    EXPECT_THROW(rep->AddChildElement(solid), OzuRuntimeError);
    EXPECT_EQ(FacesOf(rep), 0u);
    EXPECT_TRUE(rep->GetChildElementList().empty());

    // Its faces are told of as they join the back net, after the link: they cannot stop the solid.
    listener.fails = [](const OzmObject* object) { return dynamic_cast<const OzmBrepFace*>(object) != nullptr; };
    listener.failures = 0;
    rep->AddChildElement(solid);
    EXPECT_GT(listener.failures, 0);
    EXPECT_EQ(FacesOf(rep), 5u);
    EXPECT_THAT(log.Text(), testing::HasSubstr("std::bad_alloc"));

    // A copy of values tells of the target at each value; only the first can refuse.
    const OzmCompRepPtr source = AddRep(model), target = AddRep(model);
    for (const char* key : {"A", "B", "C"}) source->SetIntegerProperty(key, 1);
    int told = 0;
    listener.fails = [&](const OzmObject* object) { return object == target.Get() && ++told > 1; };
    EXPECT_EQ(target->CopyPropertiesFrom(source), 3);
    for (const char* key : {"A", "B", "C"}) EXPECT_TRUE(target->HasProperty(key)) << key;

    // A copied attribute use is made, then placed beside the original. A listener that fails as the attribute is told
    // of the placing leaves the use in both places still.
    const OzmAttributePtr note = source->CreateAttribute();
    const OzmAttributePtr used = source->CreateAttribute(), probe = source->CreateAttribute(),
                          user = source->CreateAttribute();
    note->AddGruhPair(used, note->PrepareGruhMeaningCode("Note"), true, false);
    told = 0;
    listener.fails = [&](const OzmObject* object) { return object == note.Get() && (++told, false); };
    probe->CopyAttrUseFrom(used);
    const int last = told;
    told = 0;
    listener.fails = [&](const OzmObject* object) { return object == note.Get() && ++told == last; };
    user->CopyAttrUseFrom(used);
    EXPECT_EQ(told, last);
    EXPECT_EQ(note->GetGruhWholeListSize(true, true), 3u);
    EXPECT_EQ(user->GetGruhWholeListSize(true, true), 1u);
    listener.fails = nullptr;
    EXPECT_NO_THROW(SaveModel(model));
    model->GetModelEventDispatcher()->ReleaseListener(&listener);
}

/// A caller's listener that refuses the end of one object and keeps it to itself, as a listener that refuses must.
class KeepingListener final : public OzuEventListener<OzmModelEvent> {
public:
    const OzmObject* refused = nullptr;
    OzmObject* kept = nullptr;

private:
    void OnNotify(OzmModelEvent& event) override {
        if (event.m_pObject != refused || event.m_eEventId != OzmModelEvent::EVENT_DELETE_BY_SMART_PTR) return;
        kept = event.m_pObject;
        throw std::runtime_error("kept");
    }
};

KeepingListener st_keeping;

std::string StoredAfterReload(const TestModel& model) {
    OzuMemFile file;
    StoreDocument(file, model.Family(), {model.Model()});
    file.Seek(0, OzuFile::FROM_BEGIN);
    const TestModel loaded;
    LoadDocument(loaded, file);
    return Dump(loaded, Detail::Stored);
}

// The end of a deleted element comes when its last pointer goes. A listener that refuses it keeps the element out of
// the model, and the model saves, undoes and redoes as after any deletion; the element goes when the listener lets
// go. On the usual platforms the static listener hears before the undo manager, and the one on the stack after it.
TEST(ModelEvent, ARefusedEndOfADeletedElementLeavesItToTheListener) {
    KeepingListener onStack;
    for (KeepingListener* listener : {&st_keeping, &onStack}) {
        const ErrorLog log;
        const TestModel model(/*undoCount=*/20);
        model->GetModelEventDispatcher()->AddListener(listener);
        const OzmCompRepPtr rep = AddRep(model);
        OzmAttributePtr attribute = rep->CreateAttribute();
        attribute->SetIntegerProperty("Number", 7);
        model.Undo().Check();
        const std::string before = Dump(model);

        listener->refused = attribute.Get();
        attribute->DeleteElement();
        attribute = nullptr;
        listener->refused = nullptr;
        ASSERT_NE(listener->kept, nullptr);
        // Once the notice is over, the listener takes a pointer of its own.
        OzmAttributePtr kept = static_cast<OzmAttribute*>(std::exchange(listener->kept, nullptr));
        EXPECT_TRUE(kept->IsDeletedObject());
        std::int32_t number = 0;
        EXPECT_TRUE(kept->GetIntegerProperty("Number", &number));
        EXPECT_EQ(number, 7);
        model.Undo().Check();
        const std::string after = Dump(model);
        EXPECT_NE(after, before);
        EXPECT_EQ(StoredAfterReload(model), Dump(model, Detail::Stored));

        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(Dump(model), before);
        ASSERT_TRUE(model.Undo().Redo());
        EXPECT_EQ(Dump(model), after);
        EXPECT_EQ(StoredAfterReload(model), Dump(model, Detail::Stored));
        // Freed here; the sanitizers see a leak or a second end.
        kept = nullptr;
        model->GetModelEventDispatcher()->ReleaseListener(listener);
    }
}

// A solid taken out of its representation and kept by a listener that refused its end, then put back and changed
// by the caller. The end is refused in the step that took the solid out, or in a later one; a listener that hears
// after the undo manager refuses what it has recorded already. Each step then undoes and redoes, and the model saves.
TEST(ModelEvent, AnObjectWhoseEndWasRefusedUndoesAsAnyOther) {
    KeepingListener onStack;
    for (KeepingListener* listener : {&st_keeping, &onStack}) {
        for (const bool inALaterStep : {false, true}) {
            SCOPED_TRACE(std::string(listener == &onStack ? "on the stack" : "static") +
                         (inALaterStep ? ", in a later step" : ", in the same step"));
            const ErrorLog log;
            const TestModel model(/*undoCount=*/20);
            model->GetModelEventDispatcher()->AddListener(listener);
            const OzmCompRepPtr rep = AddRep(model);
            OzmBrepVolumePtr solid = PrismBuilder::Build(model.Family(), 1, rep);
            model.Undo().Check();
            const std::string whole = Dump(model);
            solid->RemoveFromOwnerCompRepScope();
            if (inALaterStep) model.Undo().Check();
            listener->refused = solid.Get();
            solid = nullptr;
            listener->refused = nullptr;
            ASSERT_NE(listener->kept, nullptr);
            OzmBrepVolumePtr kept = static_cast<OzmBrepVolume*>(std::exchange(listener->kept, nullptr));
            model.Undo().Check();
            const std::string taken = Dump(model);
            rep->AddChildElement(kept);
            kept->SetTextProperty("Name", "back");
            model.Undo().Check();
            const std::string back = Dump(model);

            ASSERT_TRUE(model.Undo().Undo());
            EXPECT_EQ(Dump(model), taken);
            // A record of the end that did not come costs the steps before it; otherwise they stay.
            if (model.Undo().Undo()) {
                EXPECT_EQ(Dump(model), whole);
                ASSERT_TRUE(model.Undo().Redo());
                EXPECT_EQ(Dump(model), taken);
            }
            ASSERT_TRUE(model.Undo().Redo());
            EXPECT_EQ(Dump(model), back);
            EXPECT_EQ(StoredAfterReload(model), Dump(model, Detail::Stored));
            kept = nullptr;
            model->GetModelEventDispatcher()->ReleaseListener(listener);
        }
    }
}

/// A caller's listener that refuses the notices of one kind that match, as a program that vetoes an edit does.
class RefusingListener final : public OzuEventListener<OzmModelEvent> {
public:
    OzmModelEvent::EventId refusing = OzmModelEvent::EVENT_PRE_CHANGE;
    std::function<bool(const OzmObject*)> refuses;

private:
    void OnNotify(OzmModelEvent& event) override {
        if (event.m_eEventId == refusing && refuses && refuses(event.m_pObject)) throw std::runtime_error("refused");
    }
};

RefusingListener st_refusing;

// An edit that a listener refuses before it changes anything leaves the history as it was, whether the undo manager
// heard of it first or not, and whether reads built something before it: redo stays, Check finds no step, and the
// next Undo takes back the last edit.
TEST(ModelEvent, ARefusedEditKeepsTheRedoHistory) {
    RefusingListener onStack;
    for (RefusingListener* listener : {&st_refusing, &onStack}) {
        for (const auto& [refusing, afterReads] :
             {std::pair(OzmModelEvent::EVENT_PRE_CHANGE, false), std::pair(OzmModelEvent::EVENT_PRE_CHANGE, true),
              std::pair(OzmModelEvent::EVENT_CREATE, false)}) {
            SCOPED_TRACE(std::string(listener == &onStack ? "on the stack" : "static") + ", event " +
                         std::to_string(refusing) + (afterReads ? ", after reads" : ""));
            const TestModel model(/*undoCount=*/20);
            OzmUndoManager& undo = model.Undo();
            model->GetModelEventDispatcher()->AddListener(listener);
            const OzmCompRepPtr rep = AddRep(model);
            rep->SetIntegerProperty("Number", 1);
            ASSERT_TRUE(undo.Check());
            rep->SetIntegerProperty("Number", 2);
            ASSERT_TRUE(undo.Check());
            ASSERT_TRUE(undo.Undo());
            // Reading the lists of a new owner builds its scope.
            if (afterReads) EXPECT_TRUE(rep->GetOwnerComponent()->GetOccTreeList().empty());
            const std::string undone = Dump(model);

            listener->refusing = refusing;
            listener->refuses = [](const OzmObject*) { return true; };
            if (refusing == OzmModelEvent::EVENT_CREATE) {
                EXPECT_ANY_THROW(rep->CreateAttribute());
            } else {
                EXPECT_ANY_THROW(rep->SetIntegerProperty("Number", 3));
                if (afterReads) EXPECT_ANY_THROW(rep->GetOwnerComponent()->SetIntegerProperty("Number", 3));
            }
            listener->refuses = nullptr;
            EXPECT_EQ(Dump(model), undone);
            EXPECT_FALSE(undo.Check());
            EXPECT_TRUE(undo.IsEnableRedo());
            ASSERT_TRUE(undo.Redo());
            std::int32_t number = 0;
            rep->GetIntegerProperty("Number", &number);
            EXPECT_EQ(number, 2);
            ASSERT_TRUE(undo.Undo());
            EXPECT_EQ(Dump(model), undone);
            model->GetModelEventDispatcher()->ReleaseListener(listener);
        }
    }
}

// What reads built, a refused edit that had made it a step of the caller's, and an object that the caller made
// between them and lets go of once the edit is refused, never linked: no step opens, and redo stays.
TEST(ModelEvent, LettingGoAfterARefusedEditOfWhatReadsBuiltLeavesNoStep) {
    RefusingListener onStack;
    for (RefusingListener* listener : {&st_refusing, &onStack}) {
        SCOPED_TRACE(listener == &onStack ? "on the stack" : "static");
        const TestModel model(/*undoCount=*/20);
        OzmUndoManager& undo = model.Undo();
        model->GetModelEventDispatcher()->AddListener(listener);
        const OzmComponentPtr part = model->CreateComponent(kPartType);
        part->SetIntegerProperty("Number", 1);
        ASSERT_TRUE(undo.Check());
        part->SetIntegerProperty("Number", 2);
        ASSERT_TRUE(undo.Check());
        ASSERT_TRUE(undo.Undo());
        const std::string undone = Dump(model);
        EXPECT_TRUE(part->GetCompRepList().empty());
        OzmCompRepPtr scratch = OzaCreateObject<OzmCompRep>(model.Family());
        const std::string built = Dump(model);

        listener->refusing = OzmModelEvent::EVENT_PRE_CHANGE;
        listener->refuses = [](const OzmObject*) { return true; };
        EXPECT_ANY_THROW(part->SetIntegerProperty("Number", 3));
        listener->refuses = nullptr;
        scratch = nullptr;
        EXPECT_EQ(Dump(model), built);
        EXPECT_FALSE(undo.Check());
        ASSERT_TRUE(undo.IsEnableRedo());
        ASSERT_TRUE(undo.Redo());
        std::int32_t number = 0;
        part->GetIntegerProperty("Number", &number);
        EXPECT_EQ(number, 2);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Dump(model), undone);
        model->GetModelEventDispatcher()->ReleaseListener(listener);
    }
}

// A listener of one session that edits another session while the first one's edit is under way makes an edit of
// its own: the other session's listeners may refuse it, the refusal reaches the caller of that edit, and the first
// edit goes to its end unharmed.
TEST(ModelEvent, AnEditOfAnotherSessionFromAListenerIsAnEditOfItsOwn) {
    struct Case {
        const char* name;
        OzmModelEvent::EventId heard;
    };
    for (const Case& test : {Case{"copy of values", OzmModelEvent::EVENT_PRE_CHANGE},
                             Case{"move of a solid", OzmModelEvent::EVENT_CREATE}}) {
        SCOPED_TRACE(test.name);
        const TestModel origin(/*undoCount=*/20), first(/*undoCount=*/20), second(/*undoCount=*/20);
        const OzmCompRepPtr source = AddRep(first), target = AddRep(first), moved = AddRep(origin);
        const OzmCompRepPtr stranger = AddRep(second);
        PrismBuilder::Build(origin.Family(), 3, moved);
        // With a solid of its own, the target needs no new scope, whose making a listener could still refuse.
        PrismBuilder::Build(first.Family(), 3, target);
        for (const char* key : {"A", "B", "C"}) source->SetIntegerProperty(key, 1);
        first.Undo().Enable(false);
        ASSERT_TRUE(second.Undo().Check());

        RefusingListener refusing;
        refusing.refuses = [&](const OzmObject* object) { return object == stranger.Get(); };
        second->GetModelEventDispatcher()->AddListener(&refusing);
        int told = 0, refused = 0;
        struct Editing final : OzuEventListener<OzmModelEvent> {
            std::function<void(OzmModelEvent&)> onEvent;
            void OnNotify(OzmModelEvent& event) override { onEvent(event); }
        } editing;
        editing.onEvent = [&](OzmModelEvent& event) {
            if (event.m_eEventId != test.heard || ++told != 2) return;
            try {
                stranger->SetIntegerProperty("Number", 5);
            } catch (...) {
                ++refused;
            }
        };
        first->GetModelEventDispatcher()->AddListener(&editing);
        if (test.heard == OzmModelEvent::EVENT_PRE_CHANGE) {
            EXPECT_EQ(target->CopyPropertiesFrom(source), 3);
            for (const char* key : {"A", "B", "C"}) EXPECT_TRUE(target->HasProperty(key)) << key;
        } else {
            const std::size_t faces = FacesOf(target);
            EXPECT_NO_THROW(moved->MoveCompRepBrepElement(target, nullptr));
            EXPECT_EQ(FacesOf(target), 2 * faces);
        }
        first->GetModelEventDispatcher()->ReleaseListener(&editing);
        second->GetModelEventDispatcher()->ReleaseListener(&refusing);
        EXPECT_GE(told, 2);
        EXPECT_EQ(refused, 1);
        EXPECT_FALSE(stranger->HasProperty("Number"));
        EXPECT_FALSE(second.Undo().Check());
    }
}

}  // namespace
}  // namespace ozn::test
