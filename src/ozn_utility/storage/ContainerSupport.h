#pragma once

#include <cstdint>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuPartialFile.h"
#include "ozn/utility/storage/OzuFileContainer.h"

// What the two kinds of file container have in common.

namespace ozn {

/// An open sub-file, which cannot grow. Its container is locked while it lives.
class SubFile final : public OzuPartialFile {
public:
    SubFile(OpenMode eMode, OzuFile* pzBaseFile, std::uint64_t nBegin, std::uint64_t nLength, bool& bContainerLocked)
        : OzuPartialFile(eMode, pzBaseFile, nBegin, nBegin + nLength, nBegin + nLength), m_bLocked(bContainerLocked) {
        m_bLocked = true;
    }
    ~SubFile() override { m_bLocked = false; }

private:
    bool& m_bLocked;
};

OzuPartialFile::OpenMode ToPartialFileMode(OzuFileContainer::OpenMode eMode);

/// The bytes from the file's position to its end; 0 beyond the end.
std::uint64_t GetRemainingLength(const OzuFile& zFile);

/// Copies no more than a record has room for, whatever the source has, and fails if it has less.
void CopyExactly(OzuFile& zSource, OzuFile& zDestination, std::uint64_t nCount);

/// Turns the failure of a structure check into a log entry and false.
template <class Check>
bool PassesCheck(Check check) try {
    check();
    return true;
} catch (...) {
    PushCaught("OnIsValidStructure");
    return false;
}

}  // namespace ozn
