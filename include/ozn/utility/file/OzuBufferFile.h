#pragma once

#include <memory>

#include "ozn/utility/file/OzuFile.h"

namespace ozn {

/// Turns many small transfers into few large ones on a base file, which it does not own.
///
/// The first transfer decides for good whether it reads or writes. Flush hands the pending bytes
/// to the base file but does not flush that. Flush before destruction, which can only log a failure.
class OZN_API OzuBufferFile : public OzuFile {
public:
    OzuBufferFile(OzuFile* pzBaseFile, int nBufferSize) : m_nBufferSize(nBufferSize), m_pzBaseFile(pzBaseFile) {}
    ~OzuBufferFile() override;

protected:
    std::string OnGetFilePath() const override;
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override;
    void OnFlush() override;
    std::uint64_t OnGetLength() const override;
    void* OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) override;
    void OnReleaseDirectBuffer() override;

private:
    bool IsLoading() const { return m_bReading; }
    bool IsStoring() const { return !m_bReading; }
    void AllocateBuffer(bool bReading);
    std::uint64_t TakeBuffered(unsigned char* pTo, std::uint64_t nCount);
    std::uint64_t PutBuffered(const unsigned char* pFrom, std::uint64_t nCount);
    std::uint64_t ReadBase(unsigned char* pTo, std::uint64_t nAtLeast, std::uint64_t nAtMost);

    bool m_bReading = false;
    int m_nBufferSize;
    OzuFile* m_pzBaseFile;
    unsigned char* m_pCurrent = nullptr;  ///< The next byte to hand out or to fill.
    unsigned char* m_pEnd = nullptr;      ///< The end of the data read ahead, or of the buffer when writing.
    std::unique_ptr<unsigned char[]> m_pBuffer;
};

}  // namespace ozn
