#pragma once

#include <cstdio>

#include "ozn/utility/file/OzuFile.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// A disk file over a stream of the C runtime.
///
/// Writes are buffered, so a full disk may show only in Flush, Seek or Close, which then throw
/// OzuFileException. Call Close on a written file: the destructor can only log the failure.
class OZN_API OzuStdioFile : public OzuFile {
public:
    OzuStdioFile();
    /// Takes the stream over. `acPath` may be null.
    OzuStdioFile(std::FILE* pFile, const char* acPath);
    /// Throws OzuFileException when the file cannot be opened.
    OzuStdioFile(const char* acPath, const char* acMode);
    ~OzuStdioFile() override;

    /// `acPath` is in the current character-set mode; `acMode` is that of fopen.
    bool Open(const char* acPath, const char* acMode);
    /// Releases the stream even when it throws.
    void Close();
    void AttachFile(std::FILE* pFile, const char* acPath);
    /// Hands the open stream to the caller.
    std::FILE* DetachFile();
    bool IsOpened() const { return m_pFile != nullptr; }

protected:
    std::string OnGetFilePath() const override;
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    /// A refused seek shows only in the position that is returned.
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override;
    void OnFlush() override;
    std::uint64_t OnGetLength() const override;

private:
    /// The runtime demands a seek whenever the direction of transfer changes.
    enum class Operation { NONE, WRITE, READ };

    void BeginTransfer(Operation eOperation);
    template <class Call>
    auto OnStream(Call call) const;

    std::FILE* m_pFile = nullptr;
    OzuString m_strPath;
    Operation m_eLastOperation = Operation::NONE;
};

}  // namespace ozn
