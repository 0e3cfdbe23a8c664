/*
 * Checks a file that is accessed through memory views, on a scratch file that the fixture creates
 * for each test. Random transfers are compared with a string while the mapping is enlarged,
 * dropped or flushed in between, and further tests probe the limits of the mapping, refused
 * mappings and the lending of direct buffers. The last tests, for systems other than Windows,
 * shorten the file under its mapping and expect a refusal in place of an access past its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "ozn/utility/file/OzuPartialFile.h"
#include "ozn/utility/file/OzuWinMappedFile.h"
#include "support/ErrorLog.h"
#include "support/TestFiles.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ozn::test {
namespace {

// Mapping sizes are rounded up to this: a request for 1024 bytes yields 0x10000.
constexpr std::uint64_t kGranule = 0x10000;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

class MappedFile : public ::testing::Test {
protected:
    // Must come before file, whose initializer uses it, and so is also destroyed after it.
    ScratchFolder folder;
    OzuWinMappedFile file{folder.Path("mapped").c_str()};
};

TEST_F(MappedFile, KeepsContentAndPositionAcrossViewsAndMappings) {
    std::mt19937 random(1);
    const std::string pool = RandomBytes(random, 4 * kGranule);
    std::string model(5 * kGranule + 7, '\0');
    ASSERT_TRUE(file.PrepareFileMapping(model.size(), false));
    for (int step = 0; step < 400; ++step) {
        const std::size_t count = random() % (step % 4 == 0 ? 3 * kGranule : 100);
        // Every seventh step ends exactly at the end of the content.
        const std::size_t position = step % 7 == 0 ? model.size() - count : random() % (model.size() - count);
        file.Seek(position, OzuFile::FROM_BEGIN);
        // These run between the seek and the transfer, so the position has to survive each of
        // them.
        switch (random() % 12) {
            case 0:
                model.resize(model.size() + random() % kGranule);
                ASSERT_TRUE(file.PrepareFileMapping(model.size(), false));
                break;
            case 1:
                file.CloseFileMapping();
                break;
            case 2:
                file.Flush();
                break;
        }
        if (random() % 2 == 0) {
            // The start lies below one granule and count below three, so the range always fits in
            // the four granules of the pool.
            model.replace(position, count, pool, random() % kGranule, count);
            WriteBytes(file, std::string_view(model).substr(position, count));
        } else {
            ASSERT_TRUE(ReadBytes(file, count) == model.substr(position, count)) << "step " << step;
        }
        ASSERT_EQ(file.GetPosition(), position + count);
    }
    EXPECT_TRUE(ContentOf(file) == model);
    file.Close();
    EXPECT_TRUE(folder.IsEmpty());
}

TEST_F(MappedFile, TransfersOnlyWithinItsMapping) {
    ASSERT_TRUE(file.PrepareFileMapping(1024, false));
    EXPECT_EQ(file.GetFileMappingSize(), kGranule);
    EXPECT_EQ(file.GetLength(), kGranule);
    // From the last byte, two bytes reach one past the mapping. From all ones, the end wraps round
    // to 1, which must not pass for a small offset. A refused transfer leaves the position where
    // it was.
    for (const std::uint64_t position : {kGranule - 1, kAllOnes}) {
        file.Seek(static_cast<std::int64_t>(position), OzuFile::FROM_BEGIN);
        EXPECT_EQ(FailureOf([&] { WriteBytes(file, "xy"); }), "fail to get view.");
        EXPECT_EQ(FailureOf([&] { ReadBytes(file, 2); }), "fail to get view.");
        EXPECT_EQ(file.GetPosition(), position);
    }
    EXPECT_EQ(file.Seek(0, OzuFile::FROM_END), kGranule);
    // Reading nothing at the very end is not an error.
    EXPECT_EQ(ReadBytes(file, 0), "");
    EXPECT_EQ(FailureOf([&] { file.Seek(0, static_cast<OzuFile::SeekPosition>(7)); }), "unknown nFrom value.");

    // Size 0 maps the file as long as it is, here read-only: its last byte can be read but not
    // written.
    ASSERT_TRUE(file.PrepareFileMapping(0, true));
    EXPECT_EQ(file.Seek(-1, OzuFile::FROM_CURRENT), kGranule - 1);
    EXPECT_EQ(FailureOf([&] { WriteBytes(file, "x"); }), "fail to get view.");
    EXPECT_EQ(ReadBytes(file, 1).size(), 1u);
}

TEST_F(MappedFile, GoesOnUnmappedWhenAMappingIsRefused) {
    EXPECT_FALSE(OzuWinMappedFile().PrepareFileMapping(1, false));
    ASSERT_TRUE(file.PrepareFileMapping(1, false));
    WriteBytes(file, "ab");
    // Neither request can be met: one is larger than any file, the other would have to lengthen
    // the file through a read-only mapping. The old mapping is gone all the same.
    EXPECT_FALSE(file.PrepareFileMapping(kAllOnes, false));
    EXPECT_FALSE(file.PrepareFileMapping(2 * kGranule, true));
    EXPECT_EQ(file.GetFileMappingSize(), 0u);
    EXPECT_EQ(file.GetDirectBuffer(true, 0, 1), nullptr);
    // Written without a mapping, at position 2 where "ab" ended.
    WriteBytes(file, "c");
    EXPECT_EQ(ContentOf(file).substr(0, 3), "abc");
}

TEST_F(MappedFile, LendsOneDirectBufferAtATime) {
    ASSERT_TRUE(file.PrepareFileMapping(3 * kGranule, false));
    // Eight bytes laid across a granule boundary, so that a buffer inside the window spans both
    // sides.
    OzuPartialFile window(&file, kGranule - 4, kGranule + 4);
    // Refused in turn are an empty range, one that ends at 9 of 8, and one whose end wraps round
    // to 1.
    EXPECT_EQ(window.GetDirectBuffer(false, 0, 0), nullptr);
    EXPECT_EQ(window.GetDirectBuffer(false, 6, 3), nullptr);
    EXPECT_EQ(window.GetDirectBuffer(false, kAllOnes, 2), nullptr);

    void* view = window.GetDirectBuffer(false, 2, 4);
    ASSERT_NE(view, nullptr);
    std::memcpy(view, "view", 4);
    // While the first buffer is out, neither another buffer nor an ordinary read gets a view.
    EXPECT_EQ(file.GetDirectBuffer(true, 0, 1), nullptr);
    EXPECT_EQ(FailureOf([&] { ReadBytes(file, 1); }), "fail to get view.");
    window.ReleaseDirectBuffer();
    // Offset 2 in the window is kGranule - 4 + 2 in the file.
    file.Seek(kGranule - 2, OzuFile::FROM_BEGIN);
    EXPECT_EQ(ReadBytes(file, 4), "view");
}

#ifndef _WIN32
/// The descriptor through which this process holds the file that had this path, which may be gone from the folder.
int DescriptorOf(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a link that can't be read is skipped without an exception.
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // Linux appends a note to the link target once the file is deleted, so only the beginning
        // is compared.
        if (!error && target.starts_with(path)) return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// Another hand cuts the file under its mapping. Touching a page past the file's present end would end the process, so
// what lies there is refused as any range outside the mapping is, by a view made after the cut and by one made
// before it; what the file still holds is served.
TEST_F(MappedFile, RefusesWhatACutFileNoLongerHolds) {
    ASSERT_TRUE(file.PrepareFileMapping(2 * kGranule, false));
    file.Seek(kGranule + 100, OzuFile::FROM_BEGIN);
    WriteBytes(file, "far");
    file.Seek(0, OzuFile::FROM_BEGIN);
    WriteBytes(file, "near");
    const int descriptor = DescriptorOf(folder.Path("mapped"));
    ASSERT_GE(descriptor, 0);
    // Leaves one granule: "near" survives, while "far" is now past the end although the mapping
    // still covers it.
    ASSERT_EQ(ftruncate(descriptor, kGranule), 0);

    EXPECT_EQ(file.GetDirectBuffer(true, kGranule + 100, 3), nullptr);
    // Two of these three bytes still exist, but the range is refused as a whole.
    EXPECT_EQ(file.GetDirectBuffer(true, kGranule - 2, 3), nullptr);
    file.Seek(kGranule + 100, OzuFile::FROM_BEGIN);
    EXPECT_EQ(FailureOf([&] { ReadBytes(file, 3); }), "fail to get view.");
    // The view that wrote before the cut is still there.
    EXPECT_EQ(FailureOf([&] { WriteBytes(file, "cut"); }), "fail to get view.");
    EXPECT_EQ(file.GetPosition(), kGranule + 100);
    file.Seek(0, OzuFile::FROM_BEGIN);
    EXPECT_EQ(ReadBytes(file, 4), "near");
}

// Whoever holds a direct buffer touches it without the guard of the file's own copies, so a view made before the cut
// hands out no buffer past the file's present end; what the file still holds it does hand out.
TEST_F(MappedFile, HandsOutNoBufferPastTheEndOfACutFile) {
    ASSERT_TRUE(file.PrepareFileMapping(2 * kGranule, false));
    WriteBytes(file, "near");
    file.Seek(kGranule + 100, OzuFile::FROM_BEGIN);
    WriteBytes(file, "far");
    file.Seek(kGranule + 100, OzuFile::FROM_BEGIN);
    // Writing and reading both touch the far part before the cut, so the loop below can ask for
    // buffers of either kind there.
    ASSERT_EQ(ReadBytes(file, 3), "far");
    const int descriptor = DescriptorOf(folder.Path("mapped"));
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, kGranule), 0);

    for (const bool forReadOnly : {true, false}) {
        SCOPED_TRACE(forReadOnly ? "read view" : "write view");
        EXPECT_EQ(file.GetDirectBuffer(forReadOnly, kGranule + 100, 3), nullptr);
        EXPECT_EQ(file.GetDirectBuffer(forReadOnly, kGranule - 2, 3), nullptr);
        const void* near = file.GetDirectBuffer(forReadOnly, 0, 4);
        ASSERT_NE(near, nullptr);
        EXPECT_EQ(std::memcmp(near, "near", 4), 0);
        // Only one buffer is lent at a time, so without this the second round would get null.
        file.ReleaseDirectBuffer();
    }
}
#endif

}  // namespace
}  // namespace ozn::test
