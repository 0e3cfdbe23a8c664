#pragma once

#include "ozn/utility/file/OzuFile.h"

namespace ozn {

/// Shows the range [begin, end) of a base file as a file of its own. Writes may move the end up to a limit.
///
/// It has no position but the base file's, and does not seek when it is made. The base file must outlive it.
class OZN_API OzuPartialFile : public OzuFile {
public:
    enum OpenMode : std::int32_t { MODE_READ = 1, MODE_WRITE = 2, MODE_READ_WRITE = MODE_READ | MODE_WRITE };

    /// The limit of a window that may grow without bound.
    static constexpr std::uint64_t UNLIMITED_END = ~std::uint64_t{0};

    /// A window for reading only.
    OzuPartialFile(OzuFile* pzBaseFile, std::uint64_t nBegin, std::uint64_t nEnd);
    OzuPartialFile(OpenMode eMode, OzuFile* pzBaseFile, std::uint64_t nBegin, std::uint64_t nEnd, std::uint64_t nLimit);

protected:
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    /// An unknown origin counts as the beginning.
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override;
    void OnFlush() override;
    std::uint64_t OnGetLength() const override;
    void* OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) override;
    void OnReleaseDirectBuffer() override;

private:
    bool IsReadable() const { return (m_eMode & MODE_READ) != 0; }
    bool IsWritable() const { return (m_eMode & MODE_WRITE) != 0; }
    bool IsValidBasePosition(std::uint64_t nPosition) const { return m_nBegin <= nPosition && nPosition <= m_nEnd; }

    OzuFile* m_pzBaseFile;
    OpenMode m_eMode;
    std::uint64_t m_nBegin;
    std::uint64_t m_nEnd;
    std::uint64_t m_nLimit;
};

}  // namespace ozn
