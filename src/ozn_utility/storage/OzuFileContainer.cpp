/*
 * Wraps the hooks of a file container in common checks and logging, so that a null index or a null
 * sub-file ends in a failure. The three ways of opening share one path and differ in mode and log
 * name. A recorded history of additions and removals can also be replayed against a container
 * through the same public calls.
 */
#include "ozn/utility/storage/OzuFileContainer.h"

#include <fstream>
#include <map>
#include <string>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuFilePath.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn {

namespace {

std::uint64_t st_AddZeros(OzuFileContainer& zContainer, std::uint64_t nSize) {
    OzuMemFile zFile;
    if (nSize > 0) {
        // The gap before the last byte fills with zeros by itself.
        SeekTo(zFile, nSize - 1);
        zFile.Write("", 1);
        // Back to the start, since a container such as the fast one stores only what lies between
        // the position and the end.
        SeekTo(zFile, 0);
    }
    return zContainer.AddFile(&zFile);
}

}  // namespace

OzuFileContainer::~OzuFileContainer() = default;

std::uint64_t OzuFileContainer::AddFile(OzuFile* pzFile) try {
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    const std::uint64_t iFile = OnAddFile(pzFile);
    OZN_ASSERT(iFile != NULL_FILE_INDEX);
    return iFile;
} catch (...) {
    RethrowLogged("OzuFileContainer::AddFile");
}

OzuFile* OzuFileContainer::OpenFile(std::uint64_t iFile, OpenMode eMode, const char* acLogName) try {
    OZN_ASSERT(iFile != NULL_FILE_INDEX);
    OzuFile* pzFile = OnOpenFile(iFile, eMode);
    // A hook may return null, as the fast container does for a removed record; callers get a
    // failure instead.
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    return pzFile;
} catch (...) {
    RethrowLogged(acLogName);
}

OzuFile* OzuFileContainer::OpenFileToRead(std::uint64_t iFile) {
    return OpenFile(iFile, MODE_READ, "OzuFileContainer::OpenFileToRead");
}

OzuFile* OzuFileContainer::OpenFileToWrite(std::uint64_t iFile) {
    return OpenFile(iFile, MODE_WRITE, "OzuFileContainer::OpenFileToWrite");
}

OzuFile* OzuFileContainer::OpenFileToReadWrite(std::uint64_t iFile) {
    return OpenFile(iFile, MODE_READ_WRITE, "OzuFileContainer::OpenFileToReadWrite");
}

void OzuFileContainer::RemoveFile(std::uint64_t iFile) try {
    OZN_ASSERT(iFile != NULL_FILE_INDEX);
    OnRemoveFile(iFile);
} catch (...) {
    RethrowLogged("OzuFileContainer::RemoveFile");
}

// Reads commands of three words each, removals included, though only an addition uses the third.
void OzuFileContainer::RepeatDebugHistory(const char* acPath) try {
    std::ifstream ifs(OzuFilePath(acPath).stream_path_str());
    OZN_ASSERT(!ifs.fail());
    // Maps the index in the history to the one this container gave, since the two may differ.
    std::map<std::uint64_t, std::uint64_t> zFileIndexMap;
    while (!ifs.eof()) {
        std::string strCommand, strNumber, strSize;
        ifs >> strCommand >> strNumber >> strSize;
        // At the end of the file a failed read is accepted: a trailing newline causes one more
        // round with an empty command.
        OZN_REQUIRE(ifs.eof() || !ifs.fail(), "!ifs.fail()");
        if (strCommand == "Add") {
            const auto iFile = OzaLexicalCast<std::uint64_t>(strNumber);
            const auto nSize = OzaLexicalCast<std::uint64_t>(strSize);
            OZN_ASSERT(zFileIndexMap.find(iFile) == zFileIndexMap.end());
            zFileIndexMap.emplace(iFile, st_AddZeros(*this, nSize));
        } else if (strCommand == "Remove") {
            const auto itFound = zFileIndexMap.find(OzaLexicalCast<std::uint64_t>(strNumber));
            OZN_ASSERT(itFound != zFileIndexMap.end());
            RemoveFile(itFound->second);
            // Frees the number, so that a later addition in the history may use it again.
            zFileIndexMap.erase(itFound);
        } else if (!ifs.eof()) {
            OzuErrorLog::ErrorClear("OzuFileContainer::RepeatDebugHistory", 0, "invalid command");
        }
    }
} catch (...) {
    RethrowLogged("OzuFileContainer::RepeatDebugHistory");
}

}  // namespace ozn
