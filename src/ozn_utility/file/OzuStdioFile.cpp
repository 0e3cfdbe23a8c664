#include "ozn/utility/file/OzuStdioFile.h"

#include <cerrno>
#include <new>
#include <utility>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {

namespace {

[[noreturn]] void st_ThrowStreamFailure(const OzuString& strPath) {
    OzaThrowFileException(OzuFileException::generic, ToCurrentPath(strPath).c_str());
}

}  // namespace

OzuStdioFile::OzuStdioFile() = default;

OzuStdioFile::OzuStdioFile(std::FILE* pFile, const char* acPath) : m_pFile(pFile), m_strPath(acPath) {}

OzuStdioFile::OzuStdioFile(const char* acPath, const char* acMode) try {
    if (!Open(acPath, acMode)) OzaThrowFileException(OzuFileException::generic, acPath);
} catch (...) {
    RethrowLogged("OzuStdioFile::OzuStdioFile");
}

OzuStdioFile::~OzuStdioFile() {
    try {
        Close();
    } catch (...) {
        ClearCaught("OzuStdioFile::~OzuStdioFile", "ignore unexpected exception");
    }
}

bool OzuStdioFile::Open(const char* acPath, const char* acMode) try {
    AttachFile(nullptr, acPath);
    errno = 0;
    m_pFile = oza_fopen(acPath, acMode);
    // The runtime could not make the stream: that is no fault of the file's.
    if (!m_pFile && errno == ENOMEM) throw std::bad_alloc();
    return IsOpened();
} catch (...) {
    RethrowLogged("OzuStdioFile::Open");
}

void OzuStdioFile::Close() try {
    if (!m_pFile) return;
    const OzuString strPath = std::exchange(m_strPath, OzuString());
    if (oza_fclose(std::exchange(m_pFile, nullptr)) != 0) st_ThrowStreamFailure(strPath);
} catch (...) {
    RethrowLogged("OzuStdioFile::Close");
}

void OzuStdioFile::AttachFile(std::FILE* pFile, const char* acPath) {
    Close();
    m_strPath = acPath;
    m_pFile = pFile;
    m_eLastOperation = Operation::NONE;
}

std::FILE* OzuStdioFile::DetachFile() try {
    OZN_ASSERT(m_pFile);
    m_strPath = OzuString();
    return std::exchange(m_pFile, nullptr);
} catch (...) {
    RethrowLogged("OzuStdioFile::DetachFile");
}

/// Runs a call to the runtime, which needs an open stream, and logs its failure.
template <class Call>
auto OzuStdioFile::OnStream(Call call) const try {
    OZN_ASSERT(m_pFile);
    return call();
} catch (const OzuException&) {
    OzuErrorLog::ErrorPush("OzuStdioFile::HandleException", 0, "");
    throw;
}

void OzuStdioFile::BeginTransfer(Operation eOperation) {
    if (m_eLastOperation != Operation::NONE && m_eLastOperation != eOperation) OnSeek(0, FROM_CURRENT);
    m_eLastOperation = eOperation;
}

std::string OzuStdioFile::OnGetFilePath() const try { return ToCurrentPath(m_strPath); } catch (...) {
    RethrowLogged("OzuStdioFile::OnGetFilePath");
}

std::uint64_t OzuStdioFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    return OnStream([&]() -> std::uint64_t {
        BeginTransfer(Operation::READ);
        if (nCount == 0) return 0;
        std::clearerr(m_pFile);
        const std::size_t nRead = std::fread(pBuffer, 1, nCount, m_pFile);
        // Not every runtime sets the error flag for a read that it refuses.
        if (nRead < nCount && (std::ferror(m_pFile) || !std::feof(m_pFile))) st_ThrowStreamFailure(m_strPath);
        return nRead;
    });
} catch (...) {
    RethrowLogged("OzuStdioFile::OnRead");
}

void OzuStdioFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    OnStream([&] {
        BeginTransfer(Operation::WRITE);
        if (nCount == 0) return;
        // A block too large for the stream's buffer meets the disk here, a smaller one at the flush: both are
        // reported alike.
        if (std::fwrite(pBuffer, 1, nCount, m_pFile) != nCount) st_ThrowStreamFailure(m_strPath);
    });
} catch (...) {
    RethrowLogged("OzuStdioFile::OnWrite");
}

std::uint64_t OzuStdioFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) try {
    return OnStream([&] {
        OZN_REQUIRE(eFrom == FROM_BEGIN || eFrom == FROM_CURRENT || eFrom == FROM_END, "unknown nFrom value.");
        m_eLastOperation = Operation::NONE;
        std::clearerr(m_pFile);
        platform::SeekStream(m_pFile, nOffset, static_cast<platform::Origin>(eFrom));
        // A seek writes out the pending bytes. Losing them sets the error flag; a refused position does not.
        if (std::ferror(m_pFile)) st_ThrowStreamFailure(m_strPath);
        return platform::GetStreamPosition(m_pFile);
    });
} catch (...) {
    RethrowLogged("OzuStdioFile::OnSeek");
}

std::uint64_t OzuStdioFile::OnGetPosition() const try {
    return OnStream([&] { return platform::GetStreamPosition(m_pFile); });
} catch (...) {
    RethrowLogged("OzuStdioFile::OnGetPosition");
}

void OzuStdioFile::OnFlush() {
    OnStream([&] {
        // Flushing a stream that was last read is undefined, and on Windows skips the bytes read ahead.
        if (m_eLastOperation != Operation::READ && std::fflush(m_pFile) != 0) st_ThrowStreamFailure(m_strPath);
    });
}

std::uint64_t OzuStdioFile::OnGetLength() const { return GetLengthBySeek(); }

}  // namespace ozn
