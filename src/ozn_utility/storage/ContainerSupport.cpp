/*
 * Small helpers for code that stores files inside a file: one translates open modes, one measures
 * what a file still has to give, and one copies that many bytes.
 */
#include "ozn_utility/storage/ContainerSupport.h"

#include <algorithm>

namespace ozn {

OzuPartialFile::OpenMode ToPartialFileMode(OzuFileContainer::OpenMode eMode) {
    switch (eMode) {
        case OzuFileContainer::MODE_READ:
            return OzuPartialFile::MODE_READ;
        case OzuFileContainer::MODE_WRITE:
            return OzuPartialFile::MODE_WRITE;
        case OzuFileContainer::MODE_READ_WRITE:
            return OzuPartialFile::MODE_READ_WRITE;
    }
    ThrowRuntimeError("invalid mode flag");
}

std::uint64_t GetRemainingLength(const OzuFile& zFile) {
    const std::uint64_t nLength = zFile.GetLength();
    // Subtracting the smaller value keeps the unsigned result from wrapping: length 10 at position
    // 15 gives 0.
    return nLength - std::min(nLength, zFile.GetPosition());
}

void CopyExactly(OzuFile& zSource, OzuFile& zDestination, std::uint64_t nCount) {
    unsigned char acBuffer[16 * 1024];
    while (nCount > 0) {
        // A count of 40000 goes in chunks of 16384, 16384 and 7232; a short read only means
        // another round.
        const std::uint64_t nRead = zSource.Read(acBuffer, std::min<std::uint64_t>(nCount, sizeof acBuffer));
        OZN_REQUIRE(nRead > 0, "the file is shorter than its length");
        zDestination.Write(acBuffer, nRead);
        nCount -= nRead;
    }
}

}  // namespace ozn
