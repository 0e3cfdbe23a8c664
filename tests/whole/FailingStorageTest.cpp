// The whole model against a file that fails at its n-th transfer, for every n.
#include <gtest/gtest.h>

#include "support/FullModel.h"

namespace ozn::test {
namespace {

TEST(FailingStorage, ASaveThatFailsThrowsAndLeavesTheModelAsItWas) {
    const FullModel full;
    const std::string before = full.Dump(Detail::Undone);
    for (std::uint64_t n = 1;; ++n) {
        FailingFile file;
        file.FailAtWrite(n);
        bool thrown = false;
        try {
            full.Save(file, {.compress = n % 2 == 0});
        } catch (const OzuException&) {
            thrown = true;
        }
        if (!file.HasFailed()) {
            EXPECT_FALSE(thrown);
            EXPECT_GT(n, 1u);
            break;
        }
        EXPECT_TRUE(thrown) << "a failed write went unreported at write " << n;
        ASSERT_EQ(full.Dump(Detail::Undone), before) << "write " << n;
    }
}

TEST(FailingStorage, ALoadThatFailsThrowsAndLeavesTheSessionUsable) {
    const FullModel full;
    const ByteVector bytes = full.Save({.compress = true});
    for (std::uint64_t n = 1;; ++n) {
        FullModel target{FullModel::Empty{}};
        target.Model().Undo().SetUndoCount(10);
        target.Model().Undo().Enable(true);
        const std::string empty = target.Dump(Detail::Undone);
        FailingFile file(bytes);
        file.FailAtRead(n);
        bool thrown = false;
        try {
            target.Load(file, {.compress = true});
        } catch (const OzuException&) {
            thrown = true;
        }
        if (!file.HasFailed()) {
            EXPECT_FALSE(thrown);
            EXPECT_EQ(target.Dump(), full.Dump());
            break;
        }
        ASSERT_TRUE(thrown) << "a failed read went unreported at read " << n;
        ASSERT_EQ(target.Dump(Detail::Undone), empty) << "read " << n;

        // The same session takes good bytes afterwards, and records and undoes edits.
        target.Load(bytes, {.compress = true});
        ASSERT_EQ(target.Dump(), full.Dump()) << "read " << n;
        target.Model().Undo().Clear();
        const std::string loaded = target.Dump(Detail::Undone);
        target.Model()->CreateComponent(kPartType)->SetTextProperty("Later", "edit");
        ASSERT_TRUE(target.Model().Undo().Check());
        ASSERT_TRUE(target.Model().Undo().Undo());
        ASSERT_EQ(target.Dump(Detail::Undone), loaded) << "read " << n;
    }
}

}  // namespace
}  // namespace ozn::test
