/*
 * Exercises payloads that share a manager key and move between memory and a swap file once more of
 * them are loaded than the key's limit allows. Text stands in for a real payload: reading or
 * changing it activates it, which can push the least recently used one out through OnStore and
 * OnClear, and OnLoad brings it back later. The tests follow which payloads are resident, how
 * records are reused, what survives a failed store or load, and when keys are handed out again.
 * The fixture sets the swap folder before a test body runs, because the folder counts at the
 * moment a key is reserved.
 */
#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "ozn/model/mesh/data/OzmTgOutOfCoreAdditionalData.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"
#include "support/AssertHook.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

using Manager = OzmTgOutOfCoreManager;

/// A payload of text whose next store or load can be made to go wrong.
class Text : public OzmTgOutOfCoreData {
public:
    // Fails makes the next store or load return false, and Throws makes it raise an exception.
    enum class Fault { None, Fails, Throws };

    using OzmTgOutOfCoreData::GetDirectData;
    using OzmTgOutOfCoreData::OzmTgOutOfCoreData;
    using OzmTgOutOfCoreData::ReadDataPartially;

    // The placeholder matches no text used in the tests, so a failed activation shows up as a
    // wrong value instead of passing for an empty payload.
    std::string Get() const { return Activate() ? m_text : "<not loaded>"; }
    // Activates first, so that a later load can't overwrite the new text with the stored one.
    // Modify marks the change, since an unmarked payload is not stored again when it leaves
    // memory.
    void Set(const std::string& text) {
        ASSERT_TRUE(Activate());
        Modify();
        m_text = text;
    }

    Fault nextStore = Fault::None;
    Fault nextLoad = Fault::None;
    // Counts attempts, including those that then fail or throw.
    int stores = 0;

private:
    static bool Survives(Fault& next) {
        // The fault is taken away before it acts, even when it throws, so the following attempt
        // succeeds.
        const Fault fault = std::exchange(next, Fault::None);
        if (fault == Fault::Throws) throw std::runtime_error("disk");
        return fault == Fault::None;
    }

    // The increment comes first and is never zero here, so it counts the call without deciding the
    // result. A fault strikes before any bytes are handed over.
    bool OnStore() override { return ++stores && Survives(nextStore) && StoreData(m_text.data(), m_text.size()); }
    bool OnLoad() override {
        if (!Survives(nextLoad)) return false;
        m_text.resize(GetDataSize());
        // An empty text has nothing to read and counts as loaded.
        return m_text.empty() || LoadData(m_text.data(), m_text.size());
    }
    bool OnClear() override {
        m_text.clear();
        return true;
    }
    // Reserves a twentieth more than needed, rounded down: 1000 bytes get 1050, 421 get 442, and
    // fewer than 20 get no slack.
    std::uint64_t DecideFileSize(std::uint64_t size) override { return size + size / 20; }

    std::string m_text;
};

class OutOfCore : public testing::Test {
protected:
    // Members are built before this body runs, so the scratch folder already has its path.
    OutOfCore() { Manager::SetOutOfCoreFileBase(folder.Path().c_str()); }
    // The folder goes with the test, and some tests point elsewhere.
    ~OutOfCore() override { Manager::SetOutOfCoreFileBase(nullptr); }

    ScratchFolder folder;
    AssertHook hook;
};

TEST_F(OutOfCore, KeepsTheMostRecentlyUsedPayloadsAndLosesNothing) {
    {
        // Declared before the payloads and therefore destroyed after them. The key is given back
        // at the end of this block, which has to happen before the folder can be checked for
        // leftovers.
        const auto owner = Manager::GetEmptyManagerKey(3);
        std::mt19937 random(1);
        // A deque grows at its end without moving its elements, so a Text stays at its address
        // while others are added.
        std::deque<Text> payloads;
        std::vector<std::string> model;
        std::list<std::size_t> recent;
        for (std::size_t step = 0; step < 1500; ++step) {
            const bool isNew = step < 50;
            // The first 50 steps create the payloads. After that, odd steps pick among all 50 and
            // mostly miss, while even steps pick among the first five and often hit what is still
            // loaded.
            const std::size_t i = isNew ? step : random() % (step % 2 ? 50 : 5);
            if (isNew) {
                payloads.emplace_back(owner.GetKey());
                model.emplace_back();
            }
            if (isNew || random() % 2) {
                payloads[i].Set(model[i] = RandomBytes(random, 1 + random() % 600));
            } else {
                ASSERT_EQ(payloads[i].Get(), model[i]);
            }
            // Front is the latest use. Removing the index first keeps it unique, and cutting the
            // list at 3 mirrors the limit given to the owner.
            recent.remove(i);
            recent.push_front(i);
            if (recent.size() > 3) recent.pop_back();
            for (std::size_t k = 0; k < payloads.size(); ++k) {
                // The query must neither load a payload nor count as a use, or the check itself
                // would change the order it verifies.
                ASSERT_EQ(payloads[k].IsInMemory(), std::count(recent.begin(), recent.end(), k) == 1);
            }
        }
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_TRUE(folder.IsEmpty());
}

TEST_F(OutOfCore, ReadsPiecesAndViewsWithoutLoading) {
    const auto owner = Manager::GetEmptyManagerKey(1);
    Text text(owner.GetKey());
    text.Set("0123456789");
    ASSERT_TRUE(text.Inactivate());

    // One byte longer than the pieces read into them and zero-filled, so the results end as C
    // strings.
    char first[3] = {}, second[4] = {};
    void* const buffers[] = {first, second};
    // The pieces need not be in ascending order. Offset 7 with 4 bytes would end at 11, past the
    // 10 that are stored.
    const std::uint64_t offsets[] = {7, 1}, sizes[] = {2, 3}, tooLong[] = {4, 3};
    ASSERT_TRUE(text.ReadDataPartially(2, offsets, sizes, buffers));
    EXPECT_STREQ(first, "78");
    EXPECT_STREQ(second, "123");
    EXPECT_TRUE(hook.Refused(text.ReadDataPartially(2, offsets, tooLong, buffers)));

    void* view = nullptr;
    std::uint64_t size = 0;
    {
        ASSERT_TRUE(text.GetDirectData(1, &view, &size));
        const OzmTgAutoReleaseDirectData release(&text);
        EXPECT_EQ(std::string_view(static_cast<char*>(view), size), "0123456789");
        // A second view is refused while the first is still held.
        EXPECT_TRUE(hook.Refused(text.GetDirectData(1, &view, &size)));
    }
    EXPECT_FALSE(text.IsInMemory());
    EXPECT_EQ(text.Get(), "0123456789");
}

TEST_F(OutOfCore, RewritesARecordInPlaceWhileItFitsAndIsHalfUsed) {
    const auto owner = Manager::GetEmptyManagerKey(1);
    Text text(owner.GetKey());
    // Pairs of text size and expected record size. 1050 just fits the first record, and 525 is
    // exactly half of it, so both stay in place. 400 is less than half and moves to a new record
    // of 420. 421 no longer fits there and gets 442.
    for (const auto& [size, reserved] : {std::pair{1000u, 1050u}, {1050, 1050}, {525, 1050}, {400, 420}, {421, 442}}) {
        text.Set(std::string(size, 'x'));
        ASSERT_TRUE(text.Inactivate());
        void* view = nullptr;
        std::uint64_t length = 0;
        ASSERT_TRUE(text.GetDirectData(1, &view, &length));
        const OzmTgAutoReleaseDirectData release(&text);
        // The view spans the reserved record and not just the text, which is what makes the reuse
        // visible.
        EXPECT_EQ(length, reserved);
    }
    text.Get();
    ASSERT_TRUE(text.Inactivate());
    EXPECT_EQ(text.stores, 5) << "an unchanged payload is not stored again";
}

TEST_F(OutOfCore, AStoreOrLoadThatGoesWrongOnceLosesNothing) {
    const auto owner = Manager::GetEmptyManagerKey(1);
    for (const Text::Fault fault : {Text::Fault::Fails, Text::Fault::Throws}) {
        for (const bool inStore : {true, false}) {
            Text a(owner.GetKey()), b(owner.GetKey());
            a.Set("a");
            b.Set("b");
            (inStore ? b.nextStore : a.nextLoad) = fault;
            if (fault == Text::Fault::Throws) {
                EXPECT_THROW(a.Activate(), std::runtime_error);
            } else {
                // A store that returns false does not stop a from loading, it merely leaves b in
                // memory as well. A load that returns false does fail the activation.
                EXPECT_EQ(a.Activate(), inStore);
                EXPECT_GT(hook.TakeCalls(), 0);
            }
            EXPECT_EQ(a.IsInMemory(), inStore && fault == Text::Fault::Fails);
            // After a failed store, b is both the oldest payload and the one asked for.
            EXPECT_EQ(b.Get(), "b");
            EXPECT_FALSE(a.IsInMemory());
            // This pushes b out again, so a text whose first store went wrong now has to reach the
            // file and come back intact.
            EXPECT_EQ(a.Get(), "a");
            EXPECT_EQ(b.Get(), "b");
        }
    }
}

TEST_F(OutOfCore, AResidentScopeHoldsItsPayloadBeyondTheLimit) {
    const auto owner = Manager::GetEmptyManagerKey(1);
    Text a(owner.GetKey()), b(owner.GetKey()), c(owner.GetKey());
    a.Set("a");
    {
        // While a is held, c still pushes b out, so the limit keeps working for the others. Once
        // the scope ends, the next activation brings the number loaded back to 1 and drops both a
        // and c.
        const OzmTgResidentScope scope(a);
        b.Set("b");
        c.Set("c");
        EXPECT_TRUE(a.IsInMemory());
        EXPECT_FALSE(b.IsInMemory());
    }
    EXPECT_EQ(b.Get(), "b");
    EXPECT_FALSE(a.IsInMemory() || c.IsInMemory());
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST_F(OutOfCore, HandsOutTheLowestFreeKeyButNeverZero) {
    // Using and releasing the default key must not put 0 among the free keys.
    std::optional<Text> onDefaultKey(std::in_place);
    onDefaultKey.reset();
    std::optional<OzmTgOutOfCoreManagerKeyOwner> first(Manager::GetEmptyManagerKey(5));
    const auto second = Manager::GetEmptyManagerKey(-1);
    EXPECT_EQ(first->GetKey(), 1u);
    EXPECT_EQ(second.GetKey(), 2u);

    std::optional<Text> lastUser(std::in_place, 1);
    // The owner is gone, but lastUser still occupies key 1. With key 2 held as well, the next
    // reservation gets 3 and gives it back at the end of the statement.
    first.reset();
    EXPECT_EQ(Manager::GetEmptyManagerKey(5).GetKey(), 3u);
    lastUser.reset();
    Manager::SetOutOfCoreFileBase(folder.Path("missing").c_str());
    EXPECT_THROW(Manager::GetEmptyManagerKey(5), OzuFileException);
    // The reservation that threw must not have used up key 1.
    EXPECT_EQ(Manager::GetEmptyManagerKey(-1).GetKey(), 1u);
}

TEST_F(OutOfCore, HandsOutTheLowestFreeKeyThroughAnyOrderOfTakingAndGivingBack) {
    // A plain set of the keys given back, and the next key never handed out, say which key comes next.
    std::set<std::uint32_t> free;
    std::uint32_t fresh = 1;
    std::vector<std::unique_ptr<OzmTgOutOfCoreManagerKeyOwner>> held;
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        if (held.empty() || random() % 5 < 3) {
            // Takes the smallest returned key, and a new number only if none was returned. After
            // keys 1 to 4 are taken and 3 and 2 given back, the next ones are 2, 3 and 5.
            const std::uint32_t expected = free.empty() ? fresh++ : free.extract(free.begin()).value();
            held.push_back(std::make_unique<OzmTgOutOfCoreManagerKeyOwner>(Manager::GetEmptyManagerKey(-1)));
            ASSERT_EQ(held.back()->GetKey(), expected) << "step " << step;
        } else {
            const std::size_t i = random() % held.size();
            // The key has to be noted before the owner is destroyed. Swapping with the last entry
            // then closes the hole without shifting the rest.
            free.insert(held[i]->GetKey());
            held[i].reset();
            std::swap(held[i], held.back());
            held.pop_back();
        }
    }
}

TEST_F(OutOfCore, OlderPayloadsStillLoadAfterAManagerGotNoStorage) {
    const auto working = Manager::GetEmptyManagerKey(1);
    Text a(working.GetKey()), b(working.GetKey());
    a.Set("a");
    b.Set("b");

    Manager::SetOutOfCoreFileBase(nullptr);
    const auto failed = Manager::GetEmptyManagerKey(1);
    Text c(failed.GetKey()), d(failed.GetKey());
    c.Set("c");
    d.Set("d");
    EXPECT_EQ(a.Get() + b.Get() + c.Get() + d.Get(), "abcd");
    // Without storage, c and d both stay loaded although the limit is 1.
    EXPECT_EQ(c.stores, 0);
}

TEST_F(OutOfCore, SwapsAgainOnceAFolderIsSetAfterAManagerGotNone) {
    Manager::SetOutOfCoreFileBase("");
    std::optional<OzmTgOutOfCoreManagerKeyOwner> off(Manager::GetEmptyManagerKey(1));
    // Two payloads under a limit of 1 cannot both stay loaded if swapping works, so a store has to
    // happen. The texts are read before the stores are counted, and both payloads are gone on
    // return, leaving the key to its owner.
    const auto swaps = [](std::uint32_t key) {
        Text a(key), b(key);
        a.Set("a");
        b.Set("b");
        return a.Get() + b.Get() == "ab" && a.stores + b.stores > 0;
    };
    EXPECT_FALSE(swaps(off->GetKey()));

    // The folder counts for keys reserved from now on; the key reserved without one keeps its payloads in memory.
    Manager::SetOutOfCoreFileBase(folder.Path().c_str());
    const auto on = Manager::GetEmptyManagerKey(1);
    EXPECT_TRUE(swaps(on.GetKey()));
    EXPECT_FALSE(swaps(off->GetKey()));

    // Its payloads were the only users of a manager: none may have given the held key back.
    const std::uint32_t offKey = off->GetKey();
    EXPECT_NE(Manager::GetEmptyManagerKey(1).GetKey(), offKey);
    // Its last owner gives it back, and it swaps from then on.
    off.reset();
    const auto again = Manager::GetEmptyManagerKey(1);
    EXPECT_EQ(again.GetKey(), offKey);
    EXPECT_TRUE(swaps(again.GetKey()));
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST_F(OutOfCore, AdditionalDataSurvivesEvictionAndCopiesToTheDefaultKey) {
    const auto owner = Manager::GetEmptyManagerKey(1);
    OzmTgOutOfCoreAdditionalData data(owner.GetKey()), other(owner.GetKey()), copy;
    // Three bytes per item hold "ab" with its terminating zero, which the string comparison at the
    // end relies on.
    ASSERT_TRUE(data.ModifyAdditionalData().AddKey(0, 3u, 2));
    ASSERT_TRUE(data.ModifyAdditionalData().SetData(1, 0, "ab"));
    // Reading other uses up the limit of 1 and pushes data out, so the copying below begins with a
    // source that is not in memory.
    EXPECT_EQ(other.GetAdditionalData().GetKeyCount(), 0u);
    ASSERT_FALSE(data.IsInMemory());

    EXPECT_TRUE(hook.Refused(data.Duplicate_OzmTgOutOfCoreAdditionalData(other, 0)));
    ASSERT_TRUE(data.Duplicate_OzmTgOutOfCoreAdditionalData(copy, owner.GetKey()));
    EXPECT_STREQ(static_cast<const char*>(copy.GetAdditionalData().GetData(1, 0)), "ab");
}

}  // namespace
}  // namespace ozn::test
