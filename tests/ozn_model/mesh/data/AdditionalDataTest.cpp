/*
 * Runs an additional-data container, which holds a tiny value and a data block per item under
 * numbered keys, against expectations built by hand. The long random test applies the same edit to
 * the container and to a map of maps, then compares the two cell by cell, so any drift shows at
 * the step that caused it. The shorter tests pin down refused calls, copies within one container,
 * and the archive bytes that are written or rejected.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "ozn/model/mesh/data/OzmTgAdditionalData.h"
#include "support/ArchiveBytes.h"
#include "support/AssertHook.h"

namespace ozn::test {
namespace {

// What the model knows of one item under one key. An item missing from its Column has no data at
// all, while hasNumber being false means that only the tiny value was set, so the number must not
// be compared.
struct Value {
    char tiny = 0;
    std::int32_t number = 0;
    bool hasNumber = false;
};
using Column = std::map<std::uint32_t, Value>;

// Copies the bytes out, so the block needs no int32 alignment. The item must have data, because a
// null pointer here would go straight into memcpy.
std::int32_t NumberAt(const OzmTgAdditionalData& data, std::uint32_t item, std::uint32_t key) {
    std::int32_t number;
    std::memcpy(&number, data.GetData(item, key), sizeof number);
    return number;
}

TEST(AdditionalData, FollowsAPlainModelThroughRandomEditsAndArchives) {
    AssertHook hook;
    std::mt19937 random(1);
    // Needs n above zero. That holds for the item count too: it starts at 5, grows by 0 to 3, and
    // is otherwise replaced by the length of an order list with at least one entry.
    const auto below = [&](std::size_t n) { return static_cast<std::uint32_t>(random() % n); };
    OzmTgAdditionalData data;
    std::map<std::uint32_t, Column> model;
    std::uint32_t count = 5;
    for (std::uint32_t key = 0; key < 4; ++key) {
        ASSERT_TRUE(data.AddKey(key, OZM_ADDITIONAL_DATA_TYPE_INT32, count));
        model[key];
    }

    for (int step = 0; step < 1500; ++step) {
        const std::uint32_t key = below(4), item = below(count), action = below(40);
        if (!model.contains(key)) {
            // A removed key returns only on actions 30 to 39, so the other edits also run while a
            // key is missing.
            if (action < 30) continue;
            // A plain unsigned number gives the bytes per item instead of a named type. Four bytes
            // still hold the int32 that SetData writes below.
            ASSERT_TRUE(data.AddKey(key, 4u, count));
            model[key];
        } else if (action == 0) {
            ASSERT_TRUE(data.RemoveKey(key));
            model.erase(key);
        } else if (action == 1) {
            ASSERT_TRUE(data.InvalidateAllData(key));
            model[key].clear();
        } else if (action == 2) {
            ASSERT_TRUE(data.ClearAllTinyData(key, 0x15));
            // Clears bits 0, 2 and 4, so a tiny value of 23 becomes 2. The items keep their data
            // even if the result is 0.
            for (auto& [_, value] : model[key]) value.tiny &= ~0x15;
        } else if (action == 3) {
            count += below(4);
            data.ExpandDataSize(count, 2 * count);
        } else if (action == 4) {
            std::vector<std::int32_t> order(1 + below(30));
            // Draws from -1 up to count inclusive. With 5 items that is -1 to 5, where -1 and 5
            // name no old item and so yield a new item without data. Repeated numbers copy one old
            // item to several places.
            for (std::int32_t& old : order) old = static_cast<std::int32_t>(below(count + 2)) - 1;
            ASSERT_TRUE(data.UpdateMospt(order));
            count = static_cast<std::uint32_t>(order.size());
            for (auto& [_, column] : model) {
                // The old column has to be set aside whole, since a new item may take its value
                // from any old position, including one already refilled.
                const Column before = std::exchange(column, {});
                for (std::uint32_t i = 0; i < count; ++i) {
                    if (const auto old = before.find(order[i]); old != before.end()) column[i] = old->second;
                }
            }
        } else if (action == 5) {
            const bool compress = below(2);
            OzmTgAdditionalData loaded;
            LoadBare(
                StoreBare([&](OzmArchive& ar) { ar << data; }, compress), [&](OzmArchive& ar) { ar >> loaded; },
                compress);
            ASSERT_TRUE(loaded.IsSameData(data));
            // Carries on with the loaded copy, so later steps also edit data that came through an
            // archive and an assignment.
            data = loaded;
        } else if (action < 8) {
            ASSERT_TRUE(data.InvalidateData(item));
            for (auto& [_, column] : model) column.erase(item);
        } else if (action < 12) {
            ASSERT_TRUE(data.InvalidateData(item, key));
            model[key].erase(item);
        } else if (action < 25) {
            // Stays within 0 to 127, as GetTinyData answers -1 for an item without data. The
            // model's subscript creates the entry, just as setting a tiny value gives the item
            // data.
            ASSERT_TRUE(data.SetTinyData(item, key, model[key][item].tiny = static_cast<char>(below(128))));
        } else {
            // Writing the number must keep an earlier tiny value. An item that had no data gets
            // the tiny value 0.
            model[key][item] = {model[key][item].tiny, step, true};
            ASSERT_TRUE(data.SetData(item, key, &step));
        }

        ASSERT_TRUE(data.IsValid());
        for (const auto& [k, column] : model) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const auto value = column.find(i);
                ASSERT_EQ(data.GetTinyData(i, k), value == column.end() ? -1 : value->second.tiny) << step;
                ASSERT_EQ(data.GetData(i, k) == nullptr, value == column.end());
                // An item with just a tiny value has a non-null block too, but nothing here fixes
                // what that block contains.
                if (value != column.end() && value->second.hasNumber) {
                    ASSERT_EQ(NumberAt(data, i, k), value->second.number);
                }
            }
        }
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(AdditionalData, RefusesBadKeysItemsAndValues) {
    AssertHook hook;
    OzmTgAdditionalData data;
    const double value = 1;
    ASSERT_TRUE(data.AddKey(0, OZM_ADDITIONAL_DATA_TYPE_TINY, 3));
    ASSERT_TRUE(data.AddKey(1, OZM_ADDITIONAL_DATA_TYPE_DOUBLE, 3));
    EXPECT_TRUE(hook.Refused(data.AddKey(1, 8u, 3)));
    // Keys 0 and 1 exist, so 2 is the next one, and key 3 would leave a gap.
    EXPECT_TRUE(hook.Refused(data.AddKey(3, 8u, 3)));
    EXPECT_TRUE(hook.Refused(data.AddKey(2, OZM_ADDITIONAL_DATA_TYPE_NONE, 3)));
    EXPECT_TRUE(hook.Refused(data.AddKey(2, 0xFFFFFFFFu, 3)));
    EXPECT_TRUE(hook.Refused(data.SetTinyData(0, 0, static_cast<char>(128))));
    // Key 0 holds tiny values alone and has no room for a block.
    EXPECT_TRUE(hook.Refused(data.SetData(0, 0, &value)));
    EXPECT_TRUE(hook.Refused(data.SetData(0, 1, nullptr)));
    EXPECT_TRUE(hook.Refused(data.GetData(3, 1)));
    EXPECT_TRUE(hook.Refused(data.RemoveKey(2)));
    OzmAdditionalDataType type{};
    EXPECT_TRUE(hook.Refused(data.GetDataType(2, &type)));
    EXPECT_EQ(type, OZM_ADDITIONAL_DATA_TYPE_NONE);
}

TEST(AdditionalData, CopiesAnItemToANewOneOfTheSameContainer) {
    OzmTgAdditionalData data;
    const std::int32_t number = 77;
    ASSERT_TRUE(data.AddKey(0, OZM_ADDITIONAL_DATA_TYPE_INT32, 1));
    ASSERT_TRUE(data.SetData(0, 0, &number));
    ASSERT_TRUE(data.SetTinyData(0, 0, 5));
    // Both writes grow the array that their source lies in.
    ASSERT_TRUE(data.SetData(100, 0, data.GetData(0, 0)));
    ASSERT_TRUE(data.CopyTo(data, 0, 5000));
    // Items count from 0, so item 5000 needs a count of 5001.
    data.ExpandDataSize(5001, 0);
    EXPECT_EQ(NumberAt(data, 100, 0), 77);
    EXPECT_EQ(NumberAt(data, 5000, 0), 77);
    EXPECT_EQ(data.GetTinyData(5000, 0), 5);
}

TEST(AdditionalData, StoresFreeSlotsAndKeysThatPredateTheItems) {
    OzmTgAdditionalData data;
    ASSERT_TRUE(data.AddKey(0, OZM_ADDITIONAL_DATA_TYPE_DOUBLE, 0));
    ASSERT_TRUE(data.AddKey(1, OZM_ADDITIONAL_DATA_TYPE_TINY, 0));
    ASSERT_TRUE(data.RemoveKey(0));
    data.ExpandDataSize(2, 8);
    ASSERT_TRUE(data.AddKey(2, 1u, 2));
    ASSERT_TRUE(data.AddKey(3, OZM_ADDITIONAL_DATA_TYPE_FLOAT, 2));
    ASSERT_TRUE(data.SetTinyData(1, 2, 3));
    ASSERT_TRUE(data.SetData(1, 2, "x"));

    // The stream opens with the item count and the slot count. A slot is its type, its item size,
    // then the tiny bytes and the blocks, both with a length in front. Removed key 0 keeps its
    // place with size -1 and empty arrays. Key 2, added by size, has type -1, and its tiny value 3
    // is stored as 7, while an item without data is stored as 0. Key 3 was never written to, so
    // its arrays are empty despite the two items.
    Bytes expected;
    expected.I64(2).I64(4);
    expected.I32(4).I32(-1).I64(0).I64(0);
    expected.I32(0).I32(0).I64(2).Raw({0, 0}).I64(0);
    expected.I32(-1).I32(1).I64(2).Raw({0, 7}).I64(2).Raw({0, 'x'});
    expected.I32(3).I32(4).I64(0).I64(0);
    EXPECT_EQ(StoreBare([&](OzmArchive& ar) { ar << data; }), expected.Get());
}

TEST(AdditionalData, RejectsSlotsWhoseSizesDisagree) {
    const auto slot = [](int type, int size) { return Bytes().I64(1).I64(1).I32(type).I32(size); };
    // A size of 4 with a one-byte block array, a size of -1 with contents, or a negative length is
    // an inconsistency and gives the generic cause. A length of 2 to the 50th is merely more than
    // the stream holds, so it has to surface as the end of the file and not as a failed
    // allocation.
    const std::pair<Bytes, OzmArchiveException::CauseOfException> cases[] = {
        {slot(2, 4).I64(0).I64(0), OzmArchiveException::generic},
        {slot(9, 0).I64(0).I64(0), OzmArchiveException::generic},
        {slot(-1, -2).I64(0).I64(0), OzmArchiveException::generic},
        {slot(1, 4).I64(1).U8(1).I64(1).U8(0), OzmArchiveException::generic},
        {slot(1, -1).I64(1).U8(1).I64(0), OzmArchiveException::generic},
        {slot(1, 4).I64(-1), OzmArchiveException::generic},
        {slot(1, 4).I64(std::int64_t{1} << 50).U8(1), OzmArchiveException::endOfFile},
        {Bytes().I64(1).I64(std::int64_t{1} << 50), OzmArchiveException::endOfFile},
    };
    for (const auto& [bytes, cause] : cases) {
        OzmTgAdditionalData data;
        const ByteVector& file = bytes.Get();
        EXPECT_EQ(ArchiveFailureOf([&] { LoadBare(file, [&](OzmArchive& ar) { ar >> data; }); }), cause);
    }
}

}  // namespace
}  // namespace ozn::test
