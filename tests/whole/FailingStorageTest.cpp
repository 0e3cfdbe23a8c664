// The whole model against a file that fails at its n-th transfer, for every n, and against step and swap files that
// cannot grow.
#include <gtest/gtest.h>

#include "support/FullModel.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "support/AssertHook.h"
#include "support/TestCloud.h"
#include "support/TestFiles.h"
#endif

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

#ifndef _WIN32
// The library opens its step and swap files itself. A lowered limit on the size of the process's files makes their
// writes fail as they would on a full disk.

/// While it lives, no file of the process grows past `bytes`: a write beyond fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_action);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit lowered = m_limit;
        lowered.rlim_cur = std::min(bytes, m_limit.rlim_max);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        sigaction(SIGXFSZ, &m_action, nullptr);
    }

private:
    struct sigaction m_action {};
    rlimit m_limit{};
};

class UndoListener final : public OzuEventListener<OzmUndoEvent> {
public:
    explicit UndoListener(OzmUndoManager& undo) { undo.AddListener(this); }
    std::string Take() { return std::exchange(m_types, {}); }

private:
    void OnNotify(OzmUndoEvent& event) override { m_types += std::to_string(event.m_eType); }

    std::string m_types;
};

/// One step of several kinds: a new component, and every attribute changed or deleted.
void EditWidely(const TestModel& model) {
    model->CreateComponent(kPartType)->SetTextProperty("Made", "new");
    std::vector<OzmAttributePtr> attributes;
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        if (const OzmAttributePtr attribute = object.DynamicCast<OzmAttribute>()) attributes.push_back(attribute);
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (i % 2) {
            attributes[i]->SetIntegerProperty("Changed", static_cast<std::int32_t>(i));
        } else {
            attributes[i]->DeleteElement();
        }
    }
}

TEST(FailingStorage, AnUndoStepThatCannotBeWrittenIsReportedAndTheModelStaysWhole) {
    const ScratchFolder folder;
    std::string edited;
    {
        const FullModel full;
        EditWidely(full.Model());
        edited = full.Dump(Detail::Undone);
    }
    int refused = 0, forgotten = 0;
    // Each step has a file of its own, so the limit is the point in the step at which writing fails.
    for (rlim_t limit = 0;; limit += 16) {
        FullModel full;
        OzmUndoManager& undo = full.Model().Undo();
        undo.SetUndoCount(10);
        undo.Enable(true);
        undo.SetStorageFolderPath(folder.Path().c_str());
        UndoListener listener(undo);
        const std::string before = full.Dump(Detail::Undone);
        bool thrown = false;
        {
            const FileSizeLimit guard(limit);
            try {
                EditWidely(full.Model());
            } catch (const OzuException&) {
                thrown = true;
            }
        }
        const bool checked = undo.Check();
        const std::string heard = listener.Take();
        if (thrown && heard == "7") {
            // A deletion went through and cost the history, and a later edit then stopped at a record that failed.
            ++forgotten;
            continue;
        }
        if (thrown) {
            // The edit stopped at the record that failed, and what it had done before is undone.
            ++refused;
            ASSERT_EQ(heard, "") << "at " << limit;
            undo.Undo();
            ASSERT_EQ(full.Dump(Detail::Undone), before) << "at " << limit;
            continue;
        }
        // A deletion cannot stop: the edit went through, and either its step was written or the listeners heard
        // that the history is gone.
        ASSERT_EQ(full.Dump(Detail::Undone), edited) << "at " << limit;
        ASSERT_EQ(heard, checked ? "" : "7") << "at " << limit;
        ASSERT_EQ(undo.IsEnableUndo(), checked) << "at " << limit;
        if (!checked) {
            ++forgotten;
            continue;
        }
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(full.Dump(Detail::Undone), before);
        break;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(forgotten, 0);
    EXPECT_TRUE(folder.IsEmpty());
}

/// A cloud large enough to swap, built and then edited. Each call goes on from where the last one failed.
class CloudWork {
public:
    static constexpr int kMoves = 300;

    /// True when all of it is done.
    bool Resume() {
        for (; m_done < kMoves + 2; ++m_done) {
            if (m_done == 0) {
                ListReader reader(CrowdedPoints(6), /*withNormals=*/true, /*withColors=*/true);
                reader.runLength = 3000;
                if (!cloud->CreatePointCloud(&reader)) return false;
            } else if (m_done <= kMoves) {
                const float step = static_cast<float>(m_done) / kMoves;
                if (!cloud->MovePoint(m_done * 7 % cloud->GetPointNum(), CloudPoint{0.5f, 0.25f, step}.data()))
                    return false;
            } else if (!cloud->UpdatePointCloud()) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<OzmPointCloud> cloud = std::make_unique<OzmPointCloud>();

private:
    int m_done = 0;
};

ByteVector Save(const OzmPointCloud& cloud) {
    return StoreBare([&](OzmArchive& ar) { ar << cloud; });
}

TEST(FailingStorage, ACloudPayloadThatCannotBeSwappedOutIsReportedAndKept) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    AssertHook hook;
    CloudWork inMemory;
    ASSERT_TRUE(inMemory.Resume());
    const ByteVector expected = Save(*inMemory.cloud);

    OzmPointCloud::SetEnableOutOfCore(true);
    const OzuScopeExit restore([] { OzmPointCloud::SetEnableOutOfCore(false); });
    int refused = 0;
    for (rlim_t limit = 0;; limit = limit * 5 / 4 + 4096) {
        CloudWork work;
        bool thrown = false, done = false;
        {
            const FileSizeLimit guard(limit);
            try {
                done = work.Resume();
            } catch (const OzuException&) {
                thrown = true;
            }
        }
        // Once the files grow again, the work goes on from the failure to the same cloud: no payload was lost.
        if (thrown) {
            ++refused;
            ASSERT_TRUE(work.Resume()) << "at " << limit;
        } else {
            ASSERT_TRUE(done) << "at " << limit;
        }
        ASSERT_TRUE(Save(*work.cloud) == expected) << "at " << limit;
        if (!thrown) break;
    }
    EXPECT_GT(refused, 1);
}
#endif

}  // namespace
}  // namespace ozn::test
