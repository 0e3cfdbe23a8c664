/*
 * Checks stored files, the storages that keep them by id, and the attached file map that sits on a
 * storage and travels through an archive. Helpers reduce a stored file, a map or a saved archive
 * to plain strings, so results are compared with literals or with a std::map kept alongside. Tests
 * on AnyStorage run once with the memory controller and once with the temporary-file controller;
 * the others create the storage they need. Hand-built archive bytes from Int64 and Entry let Load
 * meet input that Save would not produce.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/stored_file/OzmAttachedFileMap.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "support/ErrorLog.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Contents = std::map<std::string, std::string>;
using OpenFile = std::unique_ptr<OzuFile>;

std::string BytesOf(const OzuRefCountPtr<OzmAbstractStoredFile>& stored) {
    OzuMemFile copy;
    stored->CopyTo(&copy);
    return ContentOf(copy);
}

Contents ContentsOf(const OzmAttachedFileMap& map) {
    std::vector<OzuString> ids;
    map.CollectAllAttachedFileId(&ids);
    Contents contents;
    for (const OzuString& id : ids) contents[id] = BytesOf(map.GetAttachedFile(id));
    return contents;
}

void Add(OzmFileStorage& storage, const std::string& id, const std::string& bytes) {
    BytesFile source(bytes);
    storage.AddFile(id, &source);
}

void Attach(OzmAttachedFileMap& map, const std::string& id, const std::string& bytes) {
    BytesFile source(bytes);
    map.AddAttachedFile(id, &source);
}

std::string Save(const OzmAttachedFileMap& map) {
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE);
    ar << map;
    ar.Close();
    return ContentOf(file);
}

void Load(const std::string& bytes, OzmAttachedFileMap& map) {
    BytesFile file(bytes);
    OzmArchive ar(&file, OzmArchive::LOAD);
    ar >> map;
}

// Copies the value's eight bytes in the machine's own order, so on a little-endian machine
// Int64(2) is a 2 followed by seven zero bytes.
std::string Int64(std::int64_t value) { return {reinterpret_cast<const char*>(&value), 8}; }

// The length is passed apart from the bytes so that a test can claim one that does not match them.
// The archive must be closed before its content is read.
std::string Entry(const std::string& id, std::int64_t length, const std::string& bytes) {
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE);
    ar << OzuString(id, OZU_CHARSET_UTF8);
    ar.Close();
    return ContentOf(file) + Int64(length) + bytes;
}

TEST(StoredFile, CopiesBetweenMemoryAndDisk) {
    const ScratchFolder folder;
    BytesFile source("..bytes");
    source.Seek(2, OzuFile::FROM_BEGIN);
    const auto inMemory = OzmMemoryStoredFile::Create(&source);
    // The target starts with 16 characters and the stored file has 5, as reading began at offset
    // 2. A copy that did not shorten the target would leave "byteshing longer".
    inMemory->CopyTo(folder.Write("a", "something longer"));

    const auto onDisk = OzmFullPathStoredFile::Create(folder.Path("a"));
    // The target is the source itself, once under the same spelling and once as "./a". Opening it
    // for writing before noticing this would empty it, and the copy to "b" below would show that.
    onDisk->CopyTo(folder.Path("a"));
    onDisk->CopyTo(folder.Path("./a"));
    onDisk->CopyTo(folder.Path("b"));
    EXPECT_EQ(folder.Read("b"), "bytes");
    EXPECT_EQ(BytesOf(OzmMemoryStoredFile::Create(onDisk)), "bytes");

    for (const auto& stored : {onDisk, OzuRefCountPtr<OzmAbstractStoredFile>(inMemory)}) {
        // FailureOf is compared with the text of the condition that failed, so rewording a check
        // in the implementation breaks these expectations.
        EXPECT_EQ(FailureOf([&] { stored->CopyTo(static_cast<OzuFile*>(nullptr)); }), "pzDestinationFile != NULL");
        EXPECT_EQ(FailureOf([&] { stored->CopyTo(""); }), "!strDestinationPath.empty()");
#ifndef _WIN32
        // /dev/full opens normally but refuses written data, so with few bytes the error may
        // surface only when a buffer is flushed or the file is closed.
        EXPECT_THROW(stored->CopyTo("/dev/full"), OzuFileException);
#endif
    }
    EXPECT_EQ(FailureOf([&] { BytesOf(OzmFullPathStoredFile::Create("")); }), "IsAvailable()");
    // The source has to be opened before the target is emptied, or "b" would lose its bytes here.
    EXPECT_THROW(OzmFullPathStoredFile::Create(folder.Path("missing"))->CopyTo(folder.Path("b")), OzuFileException);
    EXPECT_EQ(folder.Read("b"), "bytes");
}

class AnyStorage : public ::testing::TestWithParam<std::string> {
protected:
    static OzuRefCountPtr<OzmFileStorage> MakeStorage() {
        if (GetParam() == "Memory") return new OzmMemFileController;
        return new OzmTempFileController;
    }

    OzuRefCountPtr<OzmFileStorage> storage = MakeStorage();
};

INSTANTIATE_TEST_SUITE_P(StoredFile, AnyStorage, ::testing::Values("Memory", "Temporary"),
                         [](const auto& instance) { return instance.param; });

TEST_P(AnyStorage, AttachedFilesMatchAMapThroughChangesAndArchives) {
    // These ids are easily confused once they become file names: Windows drops a trailing dot or
    // space and reserves names such as COM1, and "a:b" would collide with "a%3Ab" if only the
    // colon were escaped.
    const std::string ids[] = {"a", "a.", "a ", "a:b", "a%3Ab", "nul.txt", "COM1", "what?", "..."};
    std::mt19937 random(1);
    auto map = std::make_unique<OzmAttachedFileMap>(storage);
    Contents model;
    for (int step = 0; step < 200; ++step) {
        const std::string& id = ids[random() % std::size(ids)];
        const std::string& other = ids[random() % std::size(ids)];
        const unsigned action = random() % 8;
        // Actions 0 to 2 attach new bytes, 3 and 4 copy an entry, 5 and 6 remove one, and 7 saves
        // and reloads. A copy whose source id is absent falls through to the removal. The copy may
        // also pick the same id twice.
        if (action < 3) {
            Attach(*map, id, model[id] = RandomBytes(random, random() % 3 * (random() % 1500)));
        } else if (action < 5 && model.contains(other)) {
            map->AddAttachedFile(id, map->GetAttachedFile(other));
            model[id] = model[other];
        } else if (action < 7) {
            map->RemoveAttachedFile(id);
            model.erase(id);
        } else {
            const std::string saved = Save(*map);
            // The reloaded map gets a fresh storage, so its content can come only from the
            // archive.
            map = std::make_unique<OzmAttachedFileMap>(MakeStorage());
            Load(saved, *map);
        }
        ASSERT_EQ(ContentsOf(*map), model) << "step " << step;
        EXPECT_EQ(map->IsAttachedFileIdExist(id), model.contains(id));
        EXPECT_EQ(map->GetFileStorage()->IsFileExist(id), model.contains(id));
    }
}

TEST_P(AnyStorage, OpenedFilesHaveTheirOwnPositions) {
    Add(*storage, "a", "abcdef");
    // The temporary file object is destroyed at the end of the statement, which finishes the write
    // before the next open. Opening to read and write keeps the old bytes, giving "ABcdef", while
    // OpenFileToWrite further down starts from nothing.
    WriteBytes(*OpenFile(storage->OpenFileToReadWrite("a")), "AB");
    {
        const OpenFile first(storage->OpenFileToRead("a")), second(storage->OpenFileToRead("a"));
        EXPECT_EQ(ReadBytes(*first, 3), "ABc");
        EXPECT_EQ(ReadBytes(*second, 9), "ABcdef");
        EXPECT_EQ(first->Seek(1, OzuFile::FROM_CURRENT), 4u);
        EXPECT_EQ(ReadBytes(*first, 9), "ef");
        EXPECT_THROW(WriteBytes(*first, "x"), OzuException);
    }
    WriteBytes(*OpenFile(storage->OpenFileToWrite("a")), "z");
    EXPECT_EQ(BytesOf(storage->GetAbstractStoredFile("a")), "z");
}

TEST_P(AnyStorage, KeepsAFileThatIsAddedToItselfOrFromAFailingSource) {
    Add(*storage, "a", "bytes");
    storage->AddAbstractStoredFile("a", storage->GetAbstractStoredFile("a"));
    // The source reads from the very entry that is being replaced, so the old bytes must remain
    // readable until the new ones are complete.
    storage->AddFile("a", OpenFile(storage->OpenFileToRead("a")).get());
    for (const char* id : {"a", "new"}) {
        FailingFile source(std::string(3000, 'x'));
        source.FailAtRead(2);
        EXPECT_THROW(storage->AddFile(id, &source), OzuFileException);
        EXPECT_THROW(storage->AddFile(id, nullptr), OzuRuntimeError);
        EXPECT_THROW(storage->AddAbstractStoredFile(id, OzmFullPathStoredFile::Create("missing")), OzuFileException);
        EXPECT_THROW(storage->AddAbstractStoredFile(id, nullptr), OzuRuntimeError);
    }
    EXPECT_FALSE(storage->IsFileExist("new"));
    EXPECT_EQ(BytesOf(storage->GetAbstractStoredFile("a")), "bytes");
}

TEST(MemFileController, OpenedFileOutlivesItsEntry) {
    OzuRefCountPtr<OzmFileStorage> storage = new OzmMemFileController;
    EXPECT_TRUE(storage->GetAbstractStoredFile("a").IsNull());
    EXPECT_EQ(FailureOf([&] { storage->OpenFileToRead("a"); }), "it != m_zMemFileMap.end()");
    WriteBytes(*OpenFile(storage->OpenFileToReadWrite("a")), "old");
    // The reader is opened on "old", then the entry is replaced and the storage let go; the opened
    // file must keep its bytes alive by itself.
    const OpenFile reader(storage->OpenFileToRead("a"));
    Add(*storage, "a", "new");
    storage = nullptr;
    EXPECT_EQ(ContentOf(*reader), "old");
}

TEST(TempFileController, StaysInsideItsFolderAndRemovesIt) {
    OzuRefCountPtr<OzmFileStorage> storage = new OzmTempFileController;
    EXPECT_EQ(FailureOf([&] { storage->GetAbstractStoredFile("a"); }), "IsFileExist(strFileId)");
    EXPECT_THROW(storage->OpenFileToRead("a"), OzuFileException);
    const fs::path path = OpenFile(storage->OpenFileToWrite("a"))->GetFilePath();
    EXPECT_EQ(path.filename(), "a");

    const ScratchFolder outside;
    // Goes up one level from the storage's folder and down into the scratch folder, so an id used
    // unchecked as a path could reach "victim".
    const fs::path escape =
        ".." / fs::path(outside.Write("victim", "kept")).lexically_relative(fs::temp_directory_path());
    // The s suffix keeps the zero inside "a\0b"; as a plain C string the id would end after "a"
    // and be valid.
    for (const std::string& id : {""s, "."s, ".."s, escape.generic_string(), "..\\x"s, "a\0b"s}) {
        EXPECT_FALSE(storage->IsFileExist(id));
        EXPECT_THROW(Add(*storage, id, "x"), OzuFileException);
        EXPECT_THROW(storage->OpenFileToReadWrite(id), OzuFileException);
        storage->RemoveFile(id);
    }
    EXPECT_EQ(outside.Read("victim"), "kept");
    EXPECT_TRUE(fs::exists(path));
    // %4E and %3A are the ASCII codes of "N" and ":". Escaping the first letter is enough to stop
    // the name from being a Windows device.
    EXPECT_EQ(fs::path(OpenFile(storage->OpenFileToWrite("Nul .c:d"))->GetFilePath()).filename(), "%4Eul .c%3Ad");
    storage = nullptr;
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

#ifndef _WIN32
TEST(TempFileController, ReportsAFullDisk) {
    struct FullStorage : OzmTempFileController {
        OzuFile* OnOpenFileToWrite(const std::string&) override { return new OzuStdioFile("/dev/full", "wb"); }
    };
    OzmAttachedFileMap map(new FullStorage);
    BytesFile source("x");
    EXPECT_THROW(map.AddAttachedFile("a", OzmMemoryStoredFile::Create(&source)), OzuFileException);
    EXPECT_THROW(Attach(map, "a", "x"), OzuFileException);
    EXPECT_THROW(Load(Int64(1) + Entry("a", 1, "x"), map), OzuFileException);
    EXPECT_TRUE(map.IsEmpty());
}
#endif

TEST(AttachedFileMap, IsStoredInIdOrderAndLoadedOnTopOfWhatItHas) {
    OzmAttachedFileMap map(new OzmMemFileController);
    Attach(map, "b", "bytes");
    Attach(map, "a", "");
    // The archive holds the count, then the entries sorted by id, although "b" was attached first.
    EXPECT_EQ(Save(map), Int64(2) + Entry("a", 0, "") + Entry("b", 5, "bytes"));
    Load(Int64(1) + Entry("c", 1, "x"), map);
    EXPECT_EQ(ContentsOf(map), (Contents{{"a", ""}, {"b", "bytes"}, {"c", "x"}}));

    // An id that is there already keeps its entry, which must then read the bytes that are saved.
    const auto entry = map.GetAttachedFile("b");
    Load(Int64(1) + Entry("b", 3, "new"), map);
    EXPECT_EQ(map.GetAttachedFile("b"), entry);
    EXPECT_EQ(ContentsOf(map), (Contents{{"a", ""}, {"b", "new"}, {"c", "x"}}));
    EXPECT_EQ(Save(map), Int64(3) + Entry("a", 0, "") + Entry("b", 3, "new") + Entry("c", 1, "x"));
}

TEST(AttachedFileMap, NeedsAStorageAndPrintableIds) {
    OzmAttachedFileMap map;
    // An archive with no entries loads without a storage; the first entry is what requires one.
    Load(Int64(0), map);
    EXPECT_TRUE(map.GetAttachedFile("a").IsNull());
    EXPECT_EQ(FailureOf([&] { Attach(map, "a", ""); }), "!m_pzFileStorage.IsNull()");
    EXPECT_EQ(FailureOf([&] { Load(Int64(1) + Entry("a", 0, ""), map); }), "!pzFileStorage.IsNull()");

    map.SetFileStorage(new OzmMemFileController);
    for (const std::string id : {"a\tb", "caf\xC3\xA9", ""}) {
        const std::string text = id.empty() ? "!empty()" : "OzuString(strFileId).IsPrintableCharactersString()";
        EXPECT_EQ(FailureOf([&] { Attach(map, id, ""); }), text);
        EXPECT_EQ(FailureOf([&] { map.GetAttachedFile(id); }), text);
        EXPECT_EQ(FailureOf([&] { map.IsAttachedFileIdExist(id); }), text);
        EXPECT_EQ(FailureOf([&] { map.RemoveAttachedFile(id); }), text);
        EXPECT_EQ(FailureOf([&] { Load(Int64(1) + Entry(id, 0, ""), map); }), text);
    }
}

TEST(AttachedFileMap, RefusesLengthsThatTheArchiveDoesNotHold) {
    // One negative length, one that is a single byte more than the 600 present, and one so large
    // that reserving room for it before reading would fail in another way than endOfFile.
    for (const std::int64_t length : {std::int64_t{-1}, std::int64_t{601}, std::int64_t{1} << 60}) {
        OzmAttachedFileMap map(new OzmTempFileController);
        try {
            Load(Int64(1) + Entry("a", length, std::string(600, 'x')), map);
            ADD_FAILURE();
        } catch (const OzmArchiveException& e) {
            EXPECT_EQ(e.GetCause(), OzmArchiveException::endOfFile);
        }
        EXPECT_TRUE(map.IsEmpty());
    }
}

}  // namespace
}  // namespace ozn::test
