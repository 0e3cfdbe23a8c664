#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ozn/utility/file/OzuWinMappedFile.h"
#include "ozn/utility/storage/OzuFastFileContainer.h"

namespace ozn {

/// The swap files of one out-of-core manager: records, and the account of the free space between them. Both files
/// vanish with it. False means that a request did not fit the record; failures of the files are logged and thrown on.
class OzmTgOutOfCoreMemoryStorage {
public:
    explicit OzmTgOutOfCoreMemoryStorage(const std::string& path);
    ~OzmTgOutOfCoreMemoryStorage();

    /// Returns the new record, which is never 0 and has room for `nHeadroom` more bytes.
    std::uint64_t Add(const void* pData, std::uint64_t nSize, std::uint64_t nHeadroom);
    void Remove(std::uint64_t record);
    bool Replace(std::uint64_t record, const void* pData, std::uint64_t nSize);
    bool Read(std::uint64_t record, void* pBuffer, std::uint64_t nSize);
    bool ReadPartially(std::uint64_t record, std::uint64_t nPieces, const std::uint64_t aOffset[],
                       const std::uint64_t aSize[], void* const apBuffer[]);
    /// False while another view is open, and when the file is not mapped.
    bool OpenView(std::uint64_t record, bool bForReadOnly, void** ppData, std::uint64_t* pnSize);
    void CloseView();

private:
    OzuWinMappedFile m_zRecordFile;
    OzuWinMappedFile m_zNodeFile;
    OzuFastFileContainer m_zContainer;
    std::unique_ptr<OzuFile> m_pViewedRecord;
};

}  // namespace ozn
