#include "ozn/utility/file/OzuMemFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

constexpr std::uint64_t kMaxBlockCount = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

}  // namespace

OzuMemFile::~OzuMemFile() { FreeBlocksFrom(0); }

void OzuMemFile::Close() try {
    m_nBlockSize = m_nPosition = m_nCapacity = m_nLength = 0;
    FreeBlocksFrom(0);
} catch (...) {
    RethrowLogged("OzuMemFile::Close");
}

void OzuMemFile::FreeBlocksFrom(std::size_t iFirst) {
    for (std::size_t i = iFirst; i < m_zBlocks.size(); ++i) {
        if (m_zBlocks[i]) Free(m_zBlocks[i]);
    }
    m_zBlocks.resize(iFirst);
}

unsigned char* OzuMemFile::GetBufferPointer(std::uint64_t iBlock) const {
    if (!m_pLentBlock) return m_zBlocks[iBlock];
    return iBlock == 0 ? m_pLentBlock : m_zBlocks[iBlock - 1];
}

/// Calls `visit(address, count)` for each block's share of a range that lies within the capacity.
template <class Visit>
void OzuMemFile::ForEachRun(std::uint64_t nPosition, std::uint64_t nCount, Visit visit) const {
    if (nCount == 0) return;
    // Most files never leave their first block, and are spared the division.
    std::uint64_t iBlock = nPosition < m_nBlockSize ? 0 : nPosition / m_nBlockSize;
    for (std::uint64_t nOffset = nPosition - iBlock * m_nBlockSize; nCount > 0; nOffset = 0) {
        const std::uint64_t nRun = std::min(m_nBlockSize - nOffset, nCount);
        visit(GetBufferPointer(iBlock++) + nOffset, nRun);
        nCount -= nRun;
    }
}

void OzuMemFile::WriteContentTo(OzuFile& zDestination) const {
    ForEachRun(0, m_nLength, [&](const unsigned char* pRun, std::uint64_t nRun) { zDestination.Write(pRun, nRun); });
}

std::uint64_t OzuMemFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    if (m_nPosition >= m_nLength) return 0;
    nCount = std::min(nCount, m_nLength - m_nPosition);
    auto* pTo = static_cast<unsigned char*>(pBuffer);
    ForEachRun(m_nPosition, nCount, [&](const unsigned char* pRun, std::uint64_t nRun) {
        Memcpy(pTo, pRun, nRun);
        pTo += nRun;
    });
    m_nPosition += nCount;
    return nCount;
} catch (...) {
    RethrowLogged("OzuMemFile::OnRead");
}

void OzuMemFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    if (nCount == 0) return;
    if (nCount > kAllOnes - m_nPosition) OzaThrowMemoryException();
    const std::uint64_t nEnd = m_nPosition + nCount;
    if (nEnd > m_nCapacity) GrowFile(nEnd);
    if (m_nPosition > m_nLength) {
        ForEachRun(m_nLength, m_nPosition - m_nLength,
                   [](unsigned char* pRun, std::uint64_t nRun) { std::memset(pRun, 0, nRun); });
    }
    const auto* pFrom = static_cast<const unsigned char*>(pBuffer);
    ForEachRun(m_nPosition, nCount, [&](unsigned char* pRun, std::uint64_t nRun) {
        Memcpy(pRun, pFrom, nRun);
        pFrom += nRun;
    });
    m_nPosition = nEnd;
    m_nLength = std::max(m_nLength, nEnd);
} catch (...) {
    RethrowLogged("OzuMemFile::OnWrite");
}

std::uint64_t OzuMemFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) {
    const auto nStep = static_cast<std::uint64_t>(nOffset);
    switch (eFrom) {
        case FROM_BEGIN:
            return m_nPosition = nStep;
        case FROM_CURRENT:
            return m_nPosition += nStep;
        case FROM_END:
            return m_nPosition = m_nLength + nStep;
    }
    return kAllOnes;
}

unsigned char* OzuMemFile::Alloc(std::uint64_t nSize) { return static_cast<unsigned char*>(std::malloc(nSize)); }

unsigned char* OzuMemFile::Realloc(unsigned char* pBlock, std::uint64_t nSize) {
    return static_cast<unsigned char*>(std::realloc(pBlock, nSize));
}

unsigned char* OzuMemFile::Memcpy(unsigned char* pTo, const unsigned char* pFrom, std::uint64_t nCount) {
    return static_cast<unsigned char*>(std::memcpy(pTo, pFrom, nCount));
}

void OzuMemFile::Free(unsigned char* pBlock) { std::free(pBlock); }

void OzuMemFile::GrowFile(std::uint64_t nRequired) try {
    if (nRequired <= m_nCapacity) return;
    if (m_nBlockSize == 0) OzaThrowMemoryException();
    const std::uint64_t nBlockCount = nRequired <= m_nBlockSize ? 1 : (nRequired - 1) / m_nBlockSize + 1;
    if (nBlockCount > kMaxBlockCount) OzaThrowMemoryException();

    const std::size_t nOwnedBefore = m_zBlocks.size();
    const std::size_t nOwned = m_pLentBlock ? nBlockCount - 1 : nBlockCount;
    try {
        while (m_zBlocks.size() < nOwned) {
            unsigned char*& pBlock = m_zBlocks.emplace_back();
            pBlock = Alloc(m_nBlockSize);
            if (!pBlock) OzaThrowMemoryException();
        }
    } catch (...) {
        FreeBlocksFrom(nOwnedBefore);
        throw;
    }
    m_nCapacity = nBlockCount * m_nBlockSize;
} catch (...) {
    RethrowLogged("OzuMemFile::GrowFile");
}

}  // namespace ozn
