#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

class OzuFile;

/// Keeps unnamed sub-files inside other files and knows each by a nonzero index.
///
/// One sub-file can be open at a time, and until it is deleted the container refuses everything else.
/// An index that AddFile did not return, or that was removed, is not always recognised as wrong.
class OZN_API OzuFileContainer {
public:
    enum OpenMode : std::int32_t { MODE_READ = 0, MODE_WRITE = 1, MODE_READ_WRITE = 2 };

    static constexpr std::uint64_t NULL_FILE_INDEX = 0;

    /// A container that keeps its sub-files and the account of its free space in one file, from that
    /// file's position on. The caller deletes the container, and afterwards the file.
    static OzuFileContainer* CreateSingleFileImpl(OzuFile* pzFile);

    virtual ~OzuFileContainer();
    OzuFileContainer(const OzuFileContainer&) = delete;
    OzuFileContainer& operator=(const OzuFileContainer&) = delete;

    /// Stores the bytes from the file's position to its end.
    std::uint64_t AddFile(OzuFile* pzFile);

    /// The caller deletes the result, before the container. It can be rewritten but not lengthened.
    OzuFile* OpenFileToRead(std::uint64_t iFile);
    OzuFile* OpenFileToWrite(std::uint64_t iFile);
    OzuFile* OpenFileToReadWrite(std::uint64_t iFile);

    void RemoveFile(std::uint64_t iFile);
    bool IsValidStructure() { return OnIsValidStructure(); }

    /// Replays a text file of three-word commands: "Add <number> <size>" and "Remove <number> <unused>".
    void RepeatDebugHistory(const char* acPath);

protected:
    OzuFileContainer() = default;

    virtual std::uint64_t OnAddFile(OzuFile* pzFile) = 0;
    /// Returns null for a sub-file that was removed.
    virtual OzuFile* OnOpenFile(std::uint64_t iFile, OpenMode eMode) = 0;
    virtual void OnRemoveFile(std::uint64_t iFile) = 0;
    virtual bool OnIsValidStructure() { return true; }

private:
    OzuFile* OpenFile(std::uint64_t iFile, OpenMode eMode, const char* acLogName);
};

}  // namespace ozn
