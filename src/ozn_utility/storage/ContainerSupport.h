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

/// Counts the nodes that a walk over a file's links reads, and fails once it has read more than the file has room for.
/// No walk of a sound structure reads a node twice, so only a damaged link that leads back into the walk gets there.
class BoundedWalk {
public:
    /// `pszDamage` is the text of the failure.
    BoundedWalk(std::uint64_t nMaxSteps, const char* pszDamage) : m_nStepsLeft(nMaxSteps), m_pszDamage(pszDamage) {}
    void Step() {
        OZN_REQUIRE(m_nStepsLeft > 0, m_pszDamage);
        --m_nStepsLeft;
    }

private:
    std::uint64_t m_nStepsLeft;
    const char* m_pszDamage;
};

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
