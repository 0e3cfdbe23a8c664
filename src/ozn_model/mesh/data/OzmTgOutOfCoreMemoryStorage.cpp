/*
 * Keeps blocks of bytes as records in a file container that works on two mapped files, the second
 * named after the first with ".urf" added. Add hands the caller's bytes to the container through
 * an in-memory file, while reads and replacements open a record by its number and close it on
 * return. A view is the exception: its record stays open in m_pViewedRecord from OpenView until
 * CloseView or destruction, and only one can exist at a time.
 */
#include "ozn_model/mesh/data/OzmTgOutOfCoreMemoryStorage.h"

#include <algorithm>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn {
namespace {

constexpr std::uint32_t TREE_ORDER = 20;

/// Reads as the caller's bytes followed by zeros for the headroom.
class st_FixedMemFile : public OzuFile {
public:
    st_FixedMemFile(const void* pData, std::uint64_t nSize, std::uint64_t nHeadroom)
        : m_pData(static_cast<const char*>(pData)), m_nSize(nSize), m_nLength(nSize + nHeadroom) {}

private:
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override {
        if (!pBuffer || m_nPosition >= m_nLength) return 0;
        nCount = std::min(nCount, m_nLength - m_nPosition);
        // Clamping the start to the data size keeps the next subtraction from wrapping once the
        // position is in the headroom. With 10 bytes of data, 6 of headroom and position 8, a
        // request for 12 is cut to 8: 2 bytes are copied and 6 zeros follow.
        const std::uint64_t start = std::min(m_nPosition, m_nSize);
        const std::uint64_t nData = std::min(nCount, m_nSize - start);
        std::fill_n(std::copy_n(m_pData + start, nData, static_cast<char*>(pBuffer)), nCount - nData, 0);
        m_nPosition += nCount;
        return nCount;
    }

    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override {
        const std::uint64_t origin = eFrom == FROM_BEGIN ? 0 : eFrom == FROM_CURRENT ? m_nPosition : m_nLength;
        // A negative offset wraps as unsigned and the sum wraps back, so -4 from an end at 16
        // gives 12. A position past the length is accepted here, and OnRead then returns 0.
        return m_nPosition = origin + static_cast<std::uint64_t>(nOffset);
    }

    void OnWrite(const void*, std::uint64_t) override {}
    void OnFlush() override {}
    std::uint64_t OnGetPosition() const override { return m_nPosition; }
    std::uint64_t OnGetLength() const override { return m_nLength; }

    const char* m_pData;
    std::uint64_t m_nSize;
    std::uint64_t m_nLength;
    std::uint64_t m_nPosition = 0;
};

// The range is checked before anything else, so even an empty piece has to lie within the record,
// though it needs no buffer. For other pieces a null buffer or a short read counts as failure.
bool st_ReadPiece(OzuFile& record, std::uint64_t offset, std::uint64_t nSize, void* pBuffer) {
    if (!RangeEndsBy(offset, nSize, record.GetLength())) return false;
    if (nSize == 0) return true;
    SeekTo(record, offset);
    return pBuffer && record.Read(pBuffer, nSize) == nSize;
}

}  // namespace

OzmTgOutOfCoreMemoryStorage::OzmTgOutOfCoreMemoryStorage(const std::string& path) try
    : m_zRecordFile(path.c_str()),
      m_zNodeFile((path + ".urf").c_str()),
      m_zContainer(&m_zRecordFile, &m_zNodeFile, TREE_ORDER) {
} catch (...) {
    RethrowLogged("st_CreateOutOfCoreMemoryStorage");
}

OzmTgOutOfCoreMemoryStorage::~OzmTgOutOfCoreMemoryStorage() {
    if (m_pViewedRecord) m_pViewedRecord->ReleaseDirectBuffer();
}

std::uint64_t OzmTgOutOfCoreMemoryStorage::Add(const void* pData, std::uint64_t nSize, std::uint64_t nHeadroom) try {
    st_FixedMemFile source(pData, nSize, nHeadroom);
    return m_zContainer.AddFile(&source);
} catch (...) {
    RethrowLogged("st_AddOutOfCoreMemoryStorageData");
}

void OzmTgOutOfCoreMemoryStorage::Remove(std::uint64_t record) try { m_zContainer.RemoveFile(record); } catch (...) {
    RethrowLogged("st_RemoveOutOfCoreMemoryStorageData");
}

bool OzmTgOutOfCoreMemoryStorage::Replace(std::uint64_t record, const void* pData, std::uint64_t nSize) try {
    const std::unique_ptr<OzuFile> pFile(m_zContainer.OpenFileToWrite(record));
    // The limit is the whole record, headroom included: one added with 100 bytes and 20 of
    // headroom takes up to 120. A shorter replacement leaves the bytes behind it as they were.
    if (nSize > pFile->GetLength()) return false;
    SeekTo(*pFile, 0);
    pFile->Write(pData, nSize);
    return true;
} catch (...) {
    RethrowLogged("st_ReplaceOutOfCoreMemoryStorageData");
}

bool OzmTgOutOfCoreMemoryStorage::Read(std::uint64_t record, void* pBuffer, std::uint64_t nSize) try {
    const std::unique_ptr<OzuFile> pFile(m_zContainer.OpenFileToRead(record));
    return st_ReadPiece(*pFile, 0, nSize, pBuffer);
} catch (...) {
    RethrowLogged("st_ReadOutOfCoreMemoryStorageData");
}

bool OzmTgOutOfCoreMemoryStorage::ReadPartially(std::uint64_t record, std::uint64_t nPieces,
                                                const std::uint64_t aOffset[], const std::uint64_t aSize[],
                                                void* const apBuffer[]) try {
    const std::unique_ptr<OzuFile> pFile(m_zContainer.OpenFileToRead(record));
    for (std::uint64_t i = 0; i < nPieces; ++i) {
        // Pieces before the one that fails have already been copied to their buffers.
        if (!st_ReadPiece(*pFile, aOffset[i], aSize[i], apBuffer[i])) return false;
    }
    return true;
} catch (...) {
    RethrowLogged("st_ReadOutOfCoreMemoryStorageDataPartially");
}

bool OzmTgOutOfCoreMemoryStorage::OpenView(std::uint64_t record, bool bForReadOnly, void** ppData,
                                           std::uint64_t* pnSize) try {
    if (m_pViewedRecord) return false;
    std::unique_ptr<OzuFile> pFile(m_zContainer.OpenFileToRead(record));
    *pnSize = pFile->GetLength();
    *ppData = pFile->GetDirectBuffer(bForReadOnly, 0, *pnSize);
    // The local pointer still owns the record here, so a failed mapping closes it and leaves the
    // slot free for another view.
    if (!*ppData) return false;
    m_pViewedRecord = std::move(pFile);
    return true;
} catch (...) {
    RethrowLogged("st_GetOutOfCoreMemoryStorageDirectData");
}

void OzmTgOutOfCoreMemoryStorage::CloseView() try {
    // Moving the file out first empties the slot even if the release throws, so the destructor
    // does not release the buffer again and a new view can be opened.
    if (const std::unique_ptr<OzuFile> pFile = std::move(m_pViewedRecord)) pFile->ReleaseDirectBuffer();
} catch (...) {
    RethrowLogged("st_ReleaseOutOfCoreMemoryStorageDirectData");
}

}  // namespace ozn
