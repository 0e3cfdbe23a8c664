#include "ozn/utility/file/OzuPartialFile.h"

#include <algorithm>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn {

OzuPartialFile::OzuPartialFile(OzuFile* pzBaseFile, std::uint64_t nBegin, std::uint64_t nEnd)
    : OzuPartialFile(MODE_READ, pzBaseFile, nBegin, nEnd, UNLIMITED_END) {}

OzuPartialFile::OzuPartialFile(OpenMode eMode, OzuFile* pzBaseFile, std::uint64_t nBegin, std::uint64_t nEnd,
                               std::uint64_t nLimit)
    : m_pzBaseFile(pzBaseFile), m_eMode(eMode), m_nBegin(nBegin), m_nEnd(nEnd), m_nLimit(nLimit) {}

std::uint64_t OzuPartialFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    OZN_ASSERT(IsReadable());
    const std::uint64_t nPosition = m_pzBaseFile->GetPosition();
    if (!IsValidBasePosition(nPosition)) return 0;
    nCount = std::min(nCount, m_nEnd - nPosition);
    return nCount == 0 ? 0 : m_pzBaseFile->Read(pBuffer, nCount);
} catch (...) {
    RethrowLogged("OzuPartialFile::OnRead");
}

void OzuPartialFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    OZN_ASSERT(IsWritable());
    const std::uint64_t nPosition = m_pzBaseFile->GetPosition();
    OZN_REQUIRE(nPosition >= m_nBegin && RangeEndsBy(nPosition, nCount, m_nLimit), "Some data cannot be written.");
    if (nCount == 0) return;
    m_pzBaseFile->Write(pBuffer, nCount);
    m_nEnd = std::max(m_nEnd, nPosition + nCount);
} catch (...) {
    RethrowLogged("OzuPartialFile::OnWrite");
}

std::uint64_t OzuPartialFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) try {
    if (eFrom == FROM_CURRENT) return m_pzBaseFile->Seek(nOffset, FROM_CURRENT) - m_nBegin;
    const std::uint64_t nOrigin = eFrom == FROM_END ? m_nEnd : m_nBegin;
    return SeekTo(*m_pzBaseFile, nOrigin + static_cast<std::uint64_t>(nOffset)) - m_nBegin;
} catch (...) {
    RethrowLogged("OzuPartialFile::OnSeek");
}

std::uint64_t OzuPartialFile::OnGetPosition() const { return m_pzBaseFile->GetPosition() - m_nBegin; }

void OzuPartialFile::OnFlush() { m_pzBaseFile->Flush(); }

std::uint64_t OzuPartialFile::OnGetLength() const { return m_nEnd - m_nBegin; }

void* OzuPartialFile::OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) {
    if (nSize == 0 || !RangeEndsBy(nPosition, nSize, OnGetLength())) return nullptr;
    return m_pzBaseFile->GetDirectBuffer(bForReadOnly, m_nBegin + nPosition, nSize);
}

void OzuPartialFile::OnReleaseDirectBuffer() { m_pzBaseFile->ReleaseDirectBuffer(); }

}  // namespace ozn
