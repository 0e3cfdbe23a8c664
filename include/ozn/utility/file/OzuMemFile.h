#pragma once

#include <cstdint>
#include <vector>

#include "ozn/utility/file/OzuFile.h"

namespace ozn {

/// A file in memory, kept in blocks of one size. Growing adds blocks and never moves data.
///
/// The position may lie beyond the end; a write there fills the gap with zeros. A write that
/// cannot get its blocks throws OzuMemoryException and leaves the file as it was.
class OZN_API OzuMemFile : public OzuFile {
public:
    /// `pFirstBlock`, when given, is `nBlockSize` bytes that the caller lends for the life of the file.
    explicit OzuMemFile(std::uint64_t nBlockSize = 1024, unsigned char* pFirstBlock = nullptr)
        : m_nBlockSize(nBlockSize), m_pLentBlock(pFirstBlock) {}
    /// Cannot reach an overridden Free: a class that has one calls Close in its own destructor.
    ~OzuMemFile() override;

    /// Frees the blocks. The file is empty afterwards and can no longer grow.
    void Close();

    /// Writes the whole content to another file straight from the blocks. The position stays.
    void WriteContentTo(OzuFile& zDestination) const;

protected:
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override;
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override;
    /// Answers all ones for an unknown origin.
    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override;
    std::uint64_t OnGetPosition() const override { return m_nPosition; }
    void OnFlush() override {}
    std::uint64_t OnGetLength() const override { return m_nLength; }

    /// Returns null on failure.
    virtual unsigned char* Alloc(std::uint64_t nSize);
    virtual unsigned char* Realloc(unsigned char* pBlock, std::uint64_t nSize);
    virtual unsigned char* Memcpy(unsigned char* pTo, const unsigned char* pFrom, std::uint64_t nCount);
    virtual void Free(unsigned char* pBlock);
    /// Adds just enough blocks to hold `nRequired` bytes, or none at all.
    virtual void GrowFile(std::uint64_t nRequired);

private:
    unsigned char* GetBufferPointer(std::uint64_t iBlock) const;
    void FreeBlocksFrom(std::size_t iFirst);
    template <class Visit>
    void ForEachRun(std::uint64_t nPosition, std::uint64_t nCount, Visit visit) const;

    std::uint64_t m_nBlockSize;
    std::uint64_t m_nPosition = 0;
    std::uint64_t m_nCapacity = 0;
    std::uint64_t m_nLength = 0;
    std::vector<unsigned char*> m_zBlocks;  ///< Without the lent block.
    unsigned char* m_pLentBlock;
};

}  // namespace ozn
