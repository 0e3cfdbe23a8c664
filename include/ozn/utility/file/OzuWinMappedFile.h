#pragma once

#include "ozn/utility/file/OzuWinFile.h"

namespace ozn {

/// A scratch file that, after PrepareFileMapping, is read and written through views of a memory mapping.
///
/// While it is mapped, a transfer never comes short: it lies within the mapping, or it throws.
/// It also throws while a direct buffer is out.
class OZN_API OzuWinMappedFile : public OzuWinFile {
public:
    using OzuWinFile::OzuWinFile;
    ~OzuWinMappedFile() override;

    /// Replaces the mapping by one of at least `nSize` bytes (0: the file's length), extending the file
    /// to match. On false the file is unmapped and still usable. The position is kept either way.
    bool PrepareFileMapping(std::uint64_t nSize, bool bReadOnly);
    void CloseFileMapping();
    /// 0 while the file is not mapped.
    std::uint64_t GetFileMappingSize() const { return m_nMappingSize; }

protected:
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override;
    void OnFlush() override;
    void* OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) override;
    void OnReleaseDirectBuffer() override { m_bDirectBufferOut = false; }
    void OnClose() override;

private:
    /// The range [nBegin, nEnd) of the file, present in memory.
    struct ViewData {
        unsigned char* pAddress = nullptr;
        std::uint64_t nBegin = 0;
        std::uint64_t nEnd = 0;

        void Unmap();
    };

    bool IsMapped() const { return m_hMapping != OzuFileHandle::INVALID; }
    bool CanServe(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) const;
    void* GetMappedPointer(std::uint64_t nPosition, std::uint64_t nSize, ViewData& zView, bool bForReadOnly);
    bool SeekToBypassView(bool bForReadOnly, std::uint64_t nCount);
    template <class Copy>
    void TransferMapped(bool bForReadOnly, std::uint64_t nCount, Copy copy);

    OzuFileHandle m_hMapping = OzuFileHandle::INVALID;
    std::uint64_t m_nMappingSize = 0;
    bool m_bReadOnly = true;
    ViewData m_zReadView;
    ViewData m_zWriteView;
    std::uint64_t m_nPosition = 0;  ///< Stands in for the system's file pointer while mapped.
    bool m_bDirectBufferOut = false;
};

}  // namespace ozn
