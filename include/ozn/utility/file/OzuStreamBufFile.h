#pragma once

#include <memory>
#include <streambuf>

#include "ozn/utility/file/OzuFile.h"

namespace ozn {

/// An OzuFile over a standard stream buffer, which it owns until DetachStreamBuf.
///
/// It has no length. A failed transfer, seek or flush arrives as a plain OzuException.
class OZN_API OzuStreamBufFile : public OzuFile {
public:
    OzuStreamBufFile() = default;
    explicit OzuStreamBufFile(std::streambuf* pzBuf);
    ~OzuStreamBufFile() override;

    void AttachStreamBuf(std::streambuf* pzBuf);
    /// Hands the buffer back without flushing it.
    std::streambuf* DetachStreamBuf() { return m_pzBuf.release(); }
    /// Flushes the buffer and deletes it, also when the flush throws.
    void Close();

protected:
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    /// An unknown origin counts as the current position.
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override { return m_nPosition; }
    void OnFlush() override;
    std::uint64_t OnGetLength() const override;

private:
    std::streambuf& GetStreamBuf() const;

    std::unique_ptr<std::streambuf> m_pzBuf;
    std::uint64_t m_nPosition = 0;
};

}  // namespace ozn
