/*
 * Object lifetime is followed here from creation to destruction, through counted pointers, plain
 * header counts and replacement by a new instance. A pointer reaches its object through a header,
 * which holds the count and can outlast the object or pass to a successor. Probe notes the hooks
 * that run on it and the recorder takes the events of the session, so a test can compare both
 * sequences. Callbacks put into the recorder also act during an event: they throw, keep a pointer
 * or maintain a model of the counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ozn/model/object/OzmHeaderManager.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/object/OzmPrivateFuncs.h"
#include "support/ErrorLog.h"
#include "support/EventRecorder.h"
#include "support/TestModel.h"

// A header that is freed too early, or never, is caught by the sanitizers.
namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using Event = OzmModelEvent;

// Writes its hooks to a list that the test supplies. The list must outlive the probe, since the
// destructor writes to it as well. Until a test sets it nothing is noted, which is why creation is
// tracked by a flag instead.
class Probe : public OzmObject {
    OZM_DECLARE_CLASS(Probe, OzmObject);

    ~Probe() override { Note("destroy"); }

    std::vector<std::string>* calls = nullptr;
    // Lets one probe own another, so that releasing the first destroys the pointer to the second.
    OzmSmartPtr<Probe> next;
    int unarchived = 0;
    bool postCreated = false;

private:
    void Note(const char* call) {
        if (calls) calls->push_back(call);
    }
    void OnPostCreate() override { postCreated = true; }
    void OnNotifyChangeEveryTime() override { Note("change"); }
    void OnFinalize() override { Note("finalize"); }
    void OnFinalizeWithoutThrowEvent() override { Note("finalize quietly"); }
    // The cast is unchecked, so a probe may only be handed over to another probe.
    void OnHandOverTo(OzmObject& successor) override { static_cast<Probe&>(successor).unarchived = unarchived; }
    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_BODY; }
};
OZN_DEFINE_TEST_CLASS(Probe);

using ProbePtr = OzmSmartPtr<Probe>;

class ObjectLife : public testing::Test {
protected:
    TestModel model{Probe::_GetOzmClass()};
    // Built from the session of the model, so it has to be declared after it.
    EventRecorder events{model.Session()};
    std::vector<std::string> calls;
};

TEST_F(ObjectLife, EventsAndHooksComeInOrder) {
    events.onEvent = [](const Event& event) {
        // Takes and drops a count in the middle of creation and deletion, which must not set off a
        // deletion of its own.
        const ProbePtr passing = static_cast<Probe*>(event.m_pObject);
        // The post-create hook runs after the create event and before any later one.
        EXPECT_EQ(passing->postCreated, event.m_eEventId != Event::EVENT_CREATE);
    };
    ProbePtr probe = model.Create<Probe>();
    Probe* raw = probe.Get();
    raw->calls = &calls;
    EXPECT_EQ(probe.GetObjectHeader()->GetRefCount(), 1);
    EXPECT_EQ(probe.GetObjectHeader()->m_eElementType, TQ_ELMTYP_BODY);

    raw->PreChange();
    OzmObjectAccess::SetDirtyFlag(*raw, true);
    // With the dirty flag set, the hook runs again but no second event is sent. Hence two "change"
    // calls below against one event with id 3.
    raw->PreChange();
    raw->NotifyViewChanging();
    raw->NotifyAttachToUbrBackNet();
    raw->NotifyDetachFromUbrBackNet();
    probe = nullptr;

    EXPECT_THAT(events.Take(),
                ElementsAre(Pair(0, raw), Pair(3, raw), Pair(6, raw), Pair(7, raw), Pair(8, raw), Pair(2, raw)));
    EXPECT_THAT(calls, ElementsAre("change", "change", "finalize", "destroy"));
}

TEST_F(ObjectLife, TheLastPlainReleaseDeletesWithItsOwnEventEvenWhenLocked) {
    Probe* raw = nullptr;
    {
        const ProbePtr probe = model.Create<Probe>();
        raw = probe.Get();
        // Makes the count 2, so the object outlives the pointer with a count of 1.
        raw->GetObjectHeader()->IncRef();
    }
    OzmObjectHeader* header = raw->GetObjectHeader();
    header->SetLockForNoxInternalUse(true);
    EXPECT_TRUE(header->IsLockedForNoxInternalUse());
    EXPECT_EQ(header->GetRefCount(), 1);
    // The lock does not hold the deletion back: the count falls to 0 and the object goes.
    header->DecRef();
    EXPECT_THAT(events.Take(), ElementsAre(Pair(Event::EVENT_CREATE, raw), Pair(Event::EVENT_DELETE, raw)));
}

TEST_F(ObjectLife, RandomPointerOperationsMatchACountingModel) {
    // Holds the live objects: the create event adds one, and any other event must remove exactly
    // one.
    std::map<const OzmObject*, int> expectedCounts;
    events.onEvent = [&](const Event& event) {
        if (event.m_eEventId == Event::EVENT_CREATE) {
            expectedCounts[event.m_pObject] = 0;
        } else {
            EXPECT_EQ(expectedCounts.erase(event.m_pObject), 1u);
        }
    };
    std::array<OzmObjectPtr, 6> slots;
    std::array<OzmObject*, 6> expected{};
    std::mt19937 random(1);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t to = random() % slots.size(), from = random() % slots.size();
        OzmObject* source = expected[from];
        // Right for the cases that copy; the others overwrite it. The source is read beforehand,
        // because both slots may be the same.
        expected[to] = source;
        switch (random() % 7) {
            case 0:
                // Plain objects are mixed in so that the cast to Probe below also fails at times.
                slots[to] = random() % 2 ? OzmObjectPtr(model.Create<Probe>()) : model.Create<OzmObject>();
                expected[to] = slots[to].Get();
                break;
            case 1:
                slots[to] = expected[to] = nullptr;
                break;
            case 2:
                slots[to] = slots[from];
                break;
            case 3:
                slots[to] = source;
                break;
            case 4:
                // Goes through a pointer that holds no count of its own.
                slots[to] = OzmSmartPtr<OzmObject, 0>(slots[from]);
                break;
            case 5:
                slots[to] = std::move(slots[from]);
                // A move onto itself must keep the object, so the source is expected to be empty
                // only when the slots differ.
                if (from != to) expected[from] = nullptr;
                break;
            default:
                expected[to] = dynamic_cast<Probe*>(source);
                // The target of the cast already owns a fresh probe, which has to be released
                // whether the cast succeeds or leaves null. This pointer is gone before the counts
                // are checked, so it adds nothing to them.
                ProbePtr probe = model.Create<Probe>();
                EXPECT_EQ(slots[from].DynamicCast(probe), expected[to] != nullptr);
                slots[to] = probe;
        }
        for (auto& [object, count] : expectedCounts) count = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            ASSERT_EQ(slots[i].Get(), expected[i]);
            ASSERT_EQ(slots[i] == slots[to], expected[i] == expected[to]);
            if (expected[i]) ++expectedCounts.at(expected[i]);
        }
        for (const auto& [object, count] : expectedCounts) {
            // A count of 0 here means an object that no slot holds and that should have been
            // deleted.
            ASSERT_GT(count, 0);
            ASSERT_EQ(object->GetObjectHeader()->GetRefCount(), count);
        }
    }
    // The callback refers to locals of this test, while the recorder belongs to the fixture and
    // lives longer.
    events.onEvent = nullptr;
}

TEST_F(ObjectLife, APointerCanBeAssignedFromInsideTheObjectItReleases) {
    ProbePtr head = new Probe;
    head->next = new Probe;
    Probe* second = head->next.Get();
    // Releasing the first probe destroys the very pointer being assigned from, so the second probe
    // must be secured before the first is let go.
    head = head->next;
    EXPECT_TRUE(head == second);
    EXPECT_TRUE(second->HasValidHeader());
    EXPECT_TRUE(second->GetModelSession().IsNull());
}

TEST_F(ObjectLife, AFailedDeletionLeavesTheObjectUsable) {
    ProbePtr probe = model.Create<Probe>();
    Probe* raw = probe.Get();
    raw->calls = &calls;
    events.onEvent = [](const Event&) { throw std::runtime_error("veto"); };

    probe = nullptr;
    // Assigning null lets no exception out; the object stays alive with a count of 0. The plain
    // release below passes the same exception on.
    EXPECT_EQ(raw->GetObjectHeader()->GetRefCount(), 0);
    raw->GetObjectHeader()->IncRef();
    EXPECT_EQ(FailureOf([&] { raw->GetObjectHeader()->DecRef(); }), "veto");
    EXPECT_THAT(calls, IsEmpty());

    events.onEvent = nullptr;
    // Raises the count from 0 to 1 and drops it again, which now completes the deletion.
    ProbePtr(raw).Reset();
    EXPECT_THAT(calls, ElementsAre("finalize", "destroy"));
}

TEST_F(ObjectLife, AnObjectWhoseCreationIsRefusedIsDeleted) {
    events.onEvent = [&](const Event& event) {
        // Set before the throw, as Create returns nothing through which the clean-up could be
        // observed.
        static_cast<Probe*>(event.m_pObject)->calls = &calls;
        if (event.m_eEventId == Event::EVENT_CREATE) throw std::runtime_error("veto");
    };
    EXPECT_EQ(FailureOf([&] { model.Create<Probe>(); }), "veto");
    EXPECT_THAT(calls, ElementsAre("finalize", "destroy"));
}

TEST_F(ObjectLife, APointerKeptFromADeletionEventReadsAsNull) {
    ProbePtr probe = model.Create<Probe>();
    OzmObjectPtr kept;
    events.onEvent = [&](const Event& event) { kept = event.m_pObject; };
    probe = nullptr;
    EXPECT_TRUE(kept.IsNull());

    OzmObjectPtr copy;
    copy = kept;
    // A copy of a pointer whose object has gone does not take over the header.
    EXPECT_EQ(copy.GetObjectHeader(), nullptr);
}

TEST_F(ObjectLife, PointersFollowTheInstanceThatReplacesTheirObject) {
    const ProbePtr probe = model.Create<Probe>();
    Probe* old = probe.Get();
    old->calls = &calls;
    old->unarchived = 7;

    // Creating on an existing header moves it to the new instance. The pointer now finds the
    // successor, and one built from the old address does too.
    OzmObjectBase* successor =
        OzaCreateObjectWithoutThrowPostCreate(model.Family(), old->GetClassID(), probe.GetObjectHeader());
    EXPECT_EQ(probe.Get(), successor);
    EXPECT_FALSE(old->HasValidHeader());
    EXPECT_EQ(ProbePtr(old), probe);

    // Drops the events so far, leaving only those of the hand-over and the quiet deletion.
    events.Take();
    OzmObjectAccess::HandOver(*old, *probe);
    old->OnPreDeleteThisWithoutThrowEvent();
    OzmObjectAccess::DeleteThisWithoutThrowEvent(old);
    // These are the calls of the old instance alone, because the successor has no list.
    EXPECT_THAT(calls, ElementsAre("finalize quietly", "finalize quietly", "destroy"));
    EXPECT_THAT(events.Take(), ElementsAre(Pair(Event::EVENT_VIEW_CHANGING, old)));
    EXPECT_EQ(probe->unarchived, 7);
    EXPECT_FALSE(probe->postCreated);
    EXPECT_EQ(probe.GetObjectHeader()->GetRefCount(), 1);
}

TEST_F(ObjectLife, AHeaderLastsWhileItIsRegisteredOrHasAnObject) {
    ProbePtr probe = model.Create<Probe>();
    OzmObjectHeader* header = probe.GetObjectHeader();
    const OzmSmartPtr<Probe, 0> uncounted = probe;
    s_headerManager.Register(header);
    s_headerManager.Revoke(header);

    // Two registrations against one release below: the header outlives its object, and the
    // uncounted pointer can still read null from it.
    s_headerManager.Register(header);
    s_headerManager.Register(header);
    probe = nullptr;
    s_headerManager.Revoke(header);
    EXPECT_TRUE(uncounted.IsNull());

    OzaCreateObjectWithoutThrowPostCreate(model.Family(), Probe::_GetOzmClass()->GetClassID(), header);
    // The new object on the old header becomes visible to the uncounted pointer, and gets its
    // first count from this one.
    probe = uncounted;
    EXPECT_FALSE(probe.IsNull());
    probe = nullptr;
    s_headerManager.Revoke(header);
}

TEST_F(ObjectLife, ParkedHeadersAreFreedOnceAndOnlyOnRequest) {
    OzmHeaderManager::SetKeepHeaderEachUndoSessionForUbrInternalUse(true);
    // The temporary that Create returns dies with this statement and takes the object with it, so
    // the header is parked while keeping is switched on.
    const OzmSmartPtr<Probe, 0> uncounted = model.Create<Probe>();
    OzmHeaderManager::SetKeepHeaderEachUndoSessionForUbrInternalUse(false);
    {
        // Copies of the manager must not free the parked headers when they go; the read after this
        // block needs one of them.
        OzmHeaderManager copy = s_headerManager;
        copy = s_headerManager;
    }
    EXPECT_TRUE(uncounted.IsNull());
    s_headerManager.DeleteAllKeptHaederForUbrInternalUse();
    s_headerManager.DeleteAllKeptHaederForUbrInternalUse();
}

}  // namespace
}  // namespace ozn::test
