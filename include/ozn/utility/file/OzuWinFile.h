#pragma once

#include "ozn/utility/error/OzuException.h"
#include "ozn/utility/file/OzuFile.h"
#include "ozn/utility/file/OzuFileHandle.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// An unbuffered file over a system handle.
///
/// Opened by name it is a scratch file: whatever had that name is lost, and the file vanishes when
/// it is closed or the process ends. The name goes to the system unconverted.
class OZN_API OzuWinFile : public OzuFile {
public:
    OzuWinFile();
    /// Throws OzuFileException when the file cannot be created.
    explicit OzuWinFile(const char* acName);
    /// Takes the handle over. `acName` may be null.
    OzuWinFile(OzuFileHandle hFile, const char* acName);
    ~OzuWinFile() override;

    bool Open(const char* acName);
    void Close();
    void AttachFile(OzuFileHandle hFile, const char* acName);
    /// Hands the open handle to the caller. OnClose is not called.
    OzuFileHandle DetachFile();
    bool IsOpened() const { return m_hFile != OzuFileHandle::INVALID; }

protected:
    std::string OnGetFilePath() const override;
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override;
    void OnFlush() override;
    std::uint64_t OnGetLength() const override;
    /// Called first by Close, also when no file is open. The destructor cannot reach an override.
    virtual void OnClose();

    OzuFileHandle GetHandle() const { return m_hFile; }
    /// Moves the system's file pointer and returns where it stands; all ones when the move is refused.
    static std::uint64_t SeekForWinFile(OzuFileHandle hFile, std::int64_t nOffset, SeekPosition eFrom);
    /// Logs the exception that is being handled and throws it on.
    [[noreturn]] static void HandleException(const OzuException& e);

    /// Runs a call to the system, passing a failure through HandleException.
    template <class Call>
    static auto Handled(Call call) try {
        return call();
    } catch (const OzuException& e) {
        HandleException(e);
    }

private:
    OzuFileHandle m_hFile = OzuFileHandle::INVALID;
    OzuString m_strPath;
};

}  // namespace ozn
