#include "ozn/utility/file/OzuWinFile.h"

#include <utility>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {

OzuWinFile::OzuWinFile() = default;

OzuWinFile::OzuWinFile(const char* acName) {
    if (!Open(acName)) OzaThrowFileException(OzuFileException::generic, acName);
}

OzuWinFile::OzuWinFile(OzuFileHandle hFile, const char* acName) : m_hFile(hFile), m_strPath(acName) {}

OzuWinFile::~OzuWinFile() {
    try {
        Close();
    } catch (...) {
        ClearCaught("OzuWinFile::~OzuWinFile", "ignore unexpected exception");
    }
}

bool OzuWinFile::Open(const char* acName) try {
    AttachFile(OzuFileHandle::INVALID, acName);
    if (acName) m_hFile = platform::CreateScratchFile(acName);
    return IsOpened();
} catch (...) {
    RethrowLogged("OzuWinFile::Open");
}

void OzuWinFile::Close() try {
    Handled([&] { OnClose(); });
    if (IsOpened()) platform::ReleaseHandle(DetachFile());
} catch (...) {
    RethrowLogged("OzuWinFile::Close");
}

void OzuWinFile::AttachFile(OzuFileHandle hFile, const char* acName) {
    Close();
    m_strPath = acName;
    m_hFile = hFile;
}

OzuFileHandle OzuWinFile::DetachFile() try {
    Handled([&] { OZN_REQUIRE(IsOpened(), "m_hFile != INVALID_HANDLE_VALUE"); });
    m_strPath = OzuString();
    return std::exchange(m_hFile, OzuFileHandle::INVALID);
} catch (...) {
    RethrowLogged("OzuWinFile::DetachFile");
}

std::string OzuWinFile::OnGetFilePath() const try {
    return Handled([&] { return ToCurrentPath(m_strPath); });
} catch (...) {
    RethrowLogged("OzuWinFile::OnGetFilePath");
}

std::uint64_t OzuWinFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    return Handled([&] {
        auto* pTo = static_cast<unsigned char*>(pBuffer);
        std::uint64_t nDone = 0;
        while (nDone < nCount) {
            const auto nRead = platform::ReadSome(m_hFile, pTo + nDone, nCount - nDone);
            OZN_REQUIRE(nRead.has_value(), "iRet != 0");
            if (*nRead == 0) break;
            nDone += *nRead;
        }
        return nDone;
    });
} catch (...) {
    RethrowLogged("OzuWinFile::OnRead");
}

void OzuWinFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    Handled([&] {
        const auto* pFrom = static_cast<const unsigned char*>(pBuffer);
        for (std::uint64_t nDone = 0; nDone < nCount;) {
            const auto nWritten = platform::WriteSome(m_hFile, pFrom + nDone, nCount - nDone);
            OZN_REQUIRE(nWritten.has_value(), "iRet != 0");
            OZN_REQUIRE(*nWritten > 0, "liNumberOfBytesWritten == (size_t)nCount");
            nDone += *nWritten;
        }
    });
} catch (...) {
    RethrowLogged("OzuWinFile::OnWrite");
}

std::uint64_t OzuWinFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) try {
    return Handled([&] {
        OZN_REQUIRE(eFrom == FROM_BEGIN || eFrom == FROM_CURRENT || eFrom == FROM_END, "unknown nFrom value.");
        return SeekForWinFile(m_hFile, nOffset, eFrom);
    });
} catch (...) {
    RethrowLogged("OzuWinFile::OnSeek");
}

std::uint64_t OzuWinFile::OnGetPosition() const { return SeekForWinFile(m_hFile, 0, FROM_CURRENT); }

void OzuWinFile::OnFlush() { platform::FlushFile(m_hFile); }

std::uint64_t OzuWinFile::OnGetLength() const { return platform::GetFileLength(m_hFile); }

void OzuWinFile::OnClose() {}

std::uint64_t OzuWinFile::SeekForWinFile(OzuFileHandle hFile, std::int64_t nOffset, SeekPosition eFrom) {
    return platform::SeekFile(hFile, nOffset, static_cast<platform::Origin>(eFrom));
}

void OzuWinFile::HandleException(const OzuException&) {
    OzuErrorLog::ErrorPush("OzuWinFile::HandleException", 0, "");
    throw;
}

}  // namespace ozn
