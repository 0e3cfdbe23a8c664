#include "ozn/utility/file/OzuBufferFile.h"

#include <algorithm>
#include <cstring>

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzuBufferFile::~OzuBufferFile() {
    try {
        OzuBufferFile::OnFlush();
    } catch (...) {
        ClearCaught("OzuBufferFile::~OzuBufferFile", "ignore unexpected exception");
    }
}

void OzuBufferFile::AllocateBuffer(bool bReading) {
    OZN_ASSERT(m_nBufferSize > 0);
    m_pBuffer = std::make_unique_for_overwrite<unsigned char[]>(m_nBufferSize);
    m_bReading = bReading;
    m_pEnd = m_pBuffer.get() + m_nBufferSize;
    m_pCurrent = bReading ? m_pEnd : m_pBuffer.get();
}

std::uint64_t OzuBufferFile::TakeBuffered(unsigned char* pTo, std::uint64_t nCount) {
    nCount = std::min<std::uint64_t>(nCount, m_pEnd - m_pCurrent);
    std::memcpy(pTo, m_pCurrent, nCount);
    m_pCurrent += nCount;
    return nCount;
}

std::uint64_t OzuBufferFile::PutBuffered(const unsigned char* pFrom, std::uint64_t nCount) {
    nCount = std::min<std::uint64_t>(nCount, m_pEnd - m_pCurrent);
    std::memcpy(m_pCurrent, pFrom, nCount);
    m_pCurrent += nCount;
    return nCount;
}

/// A base file over a pipe may deliver less than it was asked for without being at its end.
std::uint64_t OzuBufferFile::ReadBase(unsigned char* pTo, std::uint64_t nAtLeast, std::uint64_t nAtMost) {
    std::uint64_t nTotal = 0;
    while (nTotal < nAtMost) {
        const std::uint64_t nRead = m_pzBaseFile->Read(pTo + nTotal, nAtMost - nTotal);
        nTotal += nRead;
        if (nRead == 0 || nTotal >= nAtLeast) break;
    }
    return nTotal;
}

std::uint64_t OzuBufferFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    if (!m_pBuffer) AllocateBuffer(true);
    if (nCount == 0) return 0;
    OZN_REQUIRE(pBuffer, "lpBuf != NULL");
    OZN_ASSERT(IsLoading());

    auto* pTo = static_cast<unsigned char*>(pBuffer);
    std::uint64_t nDone = TakeBuffered(pTo, nCount);
    if (nDone == nCount) return nCount;

    const std::uint64_t nTail = (nCount - nDone) % m_nBufferSize;
    const std::uint64_t nDirect = nCount - nDone - nTail;
    nDone += ReadBase(pTo + nDone, nDirect, nDirect);
    if (nDone + nTail < nCount) return nDone;

    m_pEnd = m_pBuffer.get() + ReadBase(m_pBuffer.get(), nTail, m_nBufferSize);
    m_pCurrent = m_pBuffer.get();
    return nDone + TakeBuffered(pTo + nDone, nTail);
} catch (...) {
    RethrowLogged("OzuBufferFile::OnRead");
}

void OzuBufferFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    if (!m_pBuffer) AllocateBuffer(false);
    if (nCount == 0) return;
    OZN_REQUIRE(pBuffer, "lpBuf != NULL");
    OZN_ASSERT(IsStoring());

    const auto* pFrom = static_cast<const unsigned char*>(pBuffer);
    const std::uint64_t nDone = PutBuffered(pFrom, nCount);
    if (nDone == nCount) return;

    OnFlush();
    const std::uint64_t nTail = (nCount - nDone) % m_nBufferSize;
    const std::uint64_t nDirect = nCount - nDone - nTail;
    if (nDirect > 0) m_pzBaseFile->Write(pFrom + nDone, nDirect);
    PutBuffered(pFrom + nDone + nDirect, nTail);
} catch (...) {
    RethrowLogged("OzuBufferFile::OnWrite");
}

void OzuBufferFile::OnFlush() try {
    if (IsLoading()) {
        if (m_pCurrent != m_pEnd) m_pzBaseFile->Seek(m_pCurrent - m_pEnd, FROM_CURRENT);
        m_pCurrent = m_pEnd;
    } else {
        if (m_pCurrent != m_pBuffer.get()) m_pzBaseFile->Write(m_pBuffer.get(), m_pCurrent - m_pBuffer.get());
        m_pCurrent = m_pBuffer.get();
    }
} catch (...) {
    RethrowLogged("OzuBufferFile::OnFlush");
}

std::uint64_t OzuBufferFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) {
    OnFlush();
    return m_pzBaseFile->Seek(nOffset, eFrom);
}

std::uint64_t OzuBufferFile::OnGetPosition() const {
    const std::uint64_t nBase = m_pzBaseFile->GetPosition();
    return IsLoading() ? nBase - (m_pEnd - m_pCurrent) : nBase + (m_pCurrent - m_pBuffer.get());
}

std::uint64_t OzuBufferFile::OnGetLength() const {
    const std::uint64_t nBase = m_pzBaseFile->GetLength();
    return IsLoading() ? nBase : std::max(nBase, OnGetPosition());
}

std::string OzuBufferFile::OnGetFilePath() const { return m_pzBaseFile->GetFilePath(); }

void* OzuBufferFile::OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) {
    OnFlush();
    return m_pzBaseFile->GetDirectBuffer(bForReadOnly, nPosition, nSize);
}

void OzuBufferFile::OnReleaseDirectBuffer() { m_pzBaseFile->ReleaseDirectBuffer(); }

}  // namespace ozn
