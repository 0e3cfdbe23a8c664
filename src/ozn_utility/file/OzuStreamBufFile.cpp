#include "ozn/utility/file/OzuStreamBufFile.h"

#include <ios>

#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

constexpr std::streamoff kNoPosition = -1;

/// Only the number of a failure is passed on, not its class.
[[noreturn]] void st_HandleException(const OzuException& e) { throw OzuException(e); }

}  // namespace

OzuStreamBufFile::OzuStreamBufFile(std::streambuf* pzBuf) { AttachStreamBuf(pzBuf); }

OzuStreamBufFile::~OzuStreamBufFile() {
    try {
        Close();
    } catch (...) {
        ClearCaught("OzuStreamBufFile::~OzuStreamBufFile", "ignoring unexpected exception");
    }
}

void OzuStreamBufFile::AttachStreamBuf(std::streambuf* pzBuf) try {
    OZN_REQUIRE(pzBuf, "pzBuf != NULL");
    if (pzBuf != m_pzBuf.get()) {
        Close();
        m_pzBuf.reset(pzBuf);
    }
    const std::streamoff nPosition = pzBuf->pubseekoff(0, std::ios::cur);
    m_nPosition = nPosition == kNoPosition ? 0 : nPosition;
} catch (...) {
    RethrowLogged("OzuStreamBufFile::AttachStreamBuf");
}

void OzuStreamBufFile::Close() try {
    if (!m_pzBuf) return;
    const OzuScopeExit release([this] { m_pzBuf.reset(); });
    OnFlush();
} catch (...) {
    RethrowLogged("OzuStreamBufFile::Close");
}

std::streambuf& OzuStreamBufFile::GetStreamBuf() const {
    OZN_REQUIRE(m_pzBuf, "null access");
    return *m_pzBuf;
}

std::uint64_t OzuStreamBufFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    const std::uint64_t nRead = GetStreamBuf().sgetn(static_cast<char*>(pBuffer), static_cast<std::streamsize>(nCount));
    m_nPosition += nRead;
    return nRead;
} catch (const OzuException& e) {
    st_HandleException(e);
}

void OzuStreamBufFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    for (const auto* pFrom = static_cast<const char*>(pBuffer); nCount > 0;) {
        const std::streamsize nWritten = GetStreamBuf().sputn(pFrom, static_cast<std::streamsize>(nCount));
        OZN_REQUIRE(nWritten > 0, "failed to write all buffer");
        pFrom += nWritten;
        nCount -= nWritten;
        m_nPosition += nWritten;
    }
} catch (const OzuException& e) {
    st_HandleException(e);
}

std::uint64_t OzuStreamBufFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) try {
    const auto eOrigin = eFrom == FROM_BEGIN ? std::ios::beg : eFrom == FROM_END ? std::ios::end : std::ios::cur;
    const std::streamoff nPosition = GetStreamBuf().pubseekoff(nOffset, eOrigin);
    OZN_REQUIRE(nPosition != kNoPosition, "pubseekoff was failed.");
    return m_nPosition = nPosition;
} catch (const OzuException& e) {
    st_HandleException(e);
}

void OzuStreamBufFile::OnFlush() try {
    OZN_REQUIRE(GetStreamBuf().pubsync() != -1, "pubsync was failed.");
} catch (const OzuException& e) {
    st_HandleException(e);
}

std::uint64_t OzuStreamBufFile::OnGetLength() const try { ThrowRuntimeError("false"); } catch (const OzuException& e) {
    st_HandleException(e);
}

}  // namespace ozn
