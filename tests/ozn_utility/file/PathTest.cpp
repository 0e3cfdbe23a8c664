/*
 * Checks how path texts are split and edited, and how a temporary directory is created below a
 * base folder and removed with its contents. The path tests compare strings, two of them under a
 * switched code page that is put back on leaving. The directory tests share a fixture that names a
 * scratch folder in an environment variable. Open reads that variable, so a test can redirect the
 * directory until it calls Open.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/file/OzuFilePath.h"
#include "ozn/utility/file/OzuTemporaryDirectory.h"
#include "platform/Platform.h"
#include "support/ErrorLog.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

TEST(FilePath, SplitsIntoDirectoryNameAndExtension) {
    const struct {
        std::string directory, stem, extension;
    } cases[] = {
        {"dir\\sub\\", "file.tar", ".gz"},
        {"dir\\", ".profile", ""},
        {"a/b\\", "c", ""},
        {"a.d\\b/", "c", "."},
        {"", "name", ".x"},
        {"a.d/", "", ""},
        {"", "", ""},
    };
    // Both slashes separate, and the directory part keeps its last one. A dot that begins the name
    // or stands in the directory starts no extension, so ReplaceExtension appends there:
    // "dir\.profile" becomes "dir\.profile.bak".
    for (const auto& [directory, stem, extension] : cases) {
        OzuFilePath path(directory + stem + extension);
        EXPECT_EQ(path.GetDirectory(), directory);
        EXPECT_EQ(path.GetFileName(), stem + extension);
        EXPECT_EQ(path.GetExtension(), extension);
        path.ReplaceExtension(".bak");
        EXPECT_EQ(path.stream_path_str(), directory + stem + ".bak");
    }
}

TEST(FilePath, AddsAndRemovesSeparators) {
    const std::string separator(1, platform::kSeparator);
    const struct {
        std::string path, appended, trimmed;
    } cases[] = {
        {"", "x", ""},         {"C:\\tmp", "C:\\tmp" + separator + "x", "C:\\tmp"},
        {"a/", "a/x", "a"},    {"C:\\", "C:\\x", "C:"},
        {"/", "/x", ""},       {"\\\\", "\\\\x", ""},
        {"a//", "a//x", "a/"},
    };
    // AppendName adds the platform's separator only if the text is not empty and does not already
    // end in a slash of either kind. RemoveLastSeparator takes one slash off "a//" but leaves
    // nothing of a path made of two backslashes.
    for (const auto& [text, appended, trimmed] : cases) {
        OzuFilePath path(text);
        path.AppendName("x");
        EXPECT_EQ(path.stream_path_str(), appended);
        path = text;
        path.RemoveLastSeparator();
        EXPECT_EQ(path.stream_path_str(), trimmed);
    }
}

TEST(FilePath, KeepsTheSystemsFormAndAnswersInTheCurrentMode) {
    ASSERT_TRUE(platform::SelectCodePage(platform::kWesternCodePage));
    const OzuScopeExit restore([] { platform::SelectCodePage(platform::kDefaultCodePage); });
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    const OzuFilePath path("dir/caf\xC3\xA9");
    // Where file names have a code page the accented letter is the single byte 0xE9, elsewhere it
    // stays two bytes. GetFileName answers in UTF-8 on both, the mode set above.
    EXPECT_STREQ(path.c_str_acp(), platform::kFileNamesHaveCodePage ? "dir/caf\xE9" : "dir/caf\xC3\xA9");
    EXPECT_EQ(path.GetFileName(), "caf\xC3\xA9");
}

TEST(FilePath, DoesNotTakeATrailByteForASeparator) {
    if (!platform::SelectCodePage(platform::kDoubleByteCodePage)) GTEST_SKIP() << "no double-byte code page";
    const OzuScopeExit restore([] { platform::SelectCodePage(platform::kDefaultCodePage); });
    // The last byte has the value of a backslash but is the second half of a two-byte character.
    // Searching backwards byte by byte would cut that character apart.
    OzuFilePath path("dir/\x95\\");
    path.RemoveLastSeparator();
    EXPECT_EQ(path.GetFileName(), "\x95\\");
}

class TemporaryDirectory : public ::testing::Test {
protected:
    static constexpr const char* kVariable = "OZN_TEST_BASE";

    // This body runs after both members are built, so the directory object exists before the
    // variable is set. That is enough because the value is needed only in Open.
    TemporaryDirectory() { SetBase(base.Path()); }

    static void SetBase(const std::string& path) {
#ifdef _WIN32
        _putenv_s(kVariable, path.c_str());
#else
        setenv(kVariable, path.c_str(), 1);
#endif
    }

    ScratchFolder base;
    OzuTemporaryDirectory directory{kVariable};
};

TEST_F(TemporaryDirectory, VanishesWithItsContentsButNotWithWhatItLinksTo) {
    EXPECT_FALSE(directory.IsOpened());
    directory.Open();
    const std::string path = directory.GetDirectoryPath();
    EXPECT_THAT(path, StartsWith(base.Path()));
    directory.Open();
    EXPECT_EQ(directory.GetDirectoryPath(), path);

    const ScratchFolder outside;
    outside.Write("precious", "kept");
    fs::create_directories(fs::path(path) / "a" / "b");
    std::ofstream(fs::path(path) / "a" / "b" / "file") << "x";
#ifndef _WIN32
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
    // Close deletes recursively and has to remove this link as an entry; following it would delete
    // the file outside as well.
    fs::create_directory_symlink(outside.Path(), fs::path(path) / "a" / "link");
#endif
    directory.Close();
    EXPECT_FALSE(directory.IsOpened());
    EXPECT_TRUE(base.IsEmpty());
    EXPECT_EQ(outside.Read("precious"), "kept");
}

TEST_F(TemporaryDirectory, TriesTenNamesAndLeavesForeignFoldersAlone) {
    directory.Open();
    const std::string first = directory.GetDirectoryPath();
    directory.Close();
    const std::string prefix = first.substr(0, first.rfind('_') + 1);
    // The next name ends in this number. If it is 5, folders 5 to 14 now exist and ten attempts
    // fail; restarted at 6 below, the tenth attempt reaches 15 and succeeds.
    const std::int32_t next = OzuTemporaryDirectory::s_nId;
    for (int i = 0; i < 10; ++i) fs::create_directory(prefix + std::to_string(next + i));

    EXPECT_THROW(directory.Open(), OzuRuntimeError);
    EXPECT_FALSE(directory.IsOpened());
    // After a failed Open there is nothing to delete: the folder tried last belongs to someone
    // else and must survive.
    directory.Close();
    EXPECT_TRUE(fs::exists(prefix + std::to_string(next + 9)));

    OzuTemporaryDirectory::s_nId = next + 1;
    directory.Open();
    EXPECT_EQ(directory.GetDirectoryPath(), prefix + std::to_string(next + 10));
}

TEST_F(TemporaryDirectory, FallsBackToTheSystemsFolder) {
    SetBase(base.Write("file", ""));
    directory.Open();
    EXPECT_TRUE(directory.IsOpened());
    EXPECT_THAT(directory.GetDirectoryPath(), Not(StartsWith(base.Path())));
}

#ifndef _WIN32
TEST_F(TemporaryDirectory, TakesAnyBytesInItsBaseButNotAnyLength) {
    const OzuAutoRestoreCharSetMode mode(OZU_CHARSET_UTF8);
    // The long name is still valid for a single folder; it is the whole path, with the generated
    // name added, that Open refuses.
    const std::string foreign = base.Path("\xE8\xA1\xA8"), tooLong = base.Path(std::string(250, 'x'));
    fs::create_directory(foreign);
    SetBase(foreign);
    directory.Open();
    EXPECT_THAT(directory.GetDirectoryPath(), StartsWith(foreign));
    directory.Close();

    fs::create_directory(tooLong);
    SetBase(tooLong);
    EXPECT_EQ(FailureOf([&] { directory.Open(); }), "Temporary Directory Path Too Long");
}
#endif

}  // namespace
}  // namespace ozn::test
