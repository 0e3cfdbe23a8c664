#pragma once

#include <cstdint>
#include <memory>

#include "ozn/utility/storage/OzuFileContainer.h"

namespace ozn {

class OzuWinMappedFile;
class UnusedRecordTree;

/// A container that keeps its sub-files in one file and a tree of its free records in a second.
///
/// A new sub-file takes the smallest free record that fits; freed records merge with free neighbours.
/// Neither file ever shrinks, and neither can be reopened by a later container.
class OZN_API OzuFastFileContainer : public OzuFileContainer {
public:
    /// Both files must be empty and outlive the container. An OzuWinMappedFile is mapped, and its mapping
    /// grown as needed. `nOrder`, the width of a tree node, is made an even number from 2 to 20.
    OzuFastFileContainer(OzuFile* pzBaseFile, OzuFile* pzUnusedRecordFile, std::uint32_t nOrder);
    ~OzuFastFileContainer() override;

    void LockContainer() { m_bLocked = true; }
    void UnlockContainer() { m_bLocked = false; }
    bool IsLocked() const { return m_bLocked; }

    OzuFile* GetBaseFile() const { return m_pzBaseFile; }
    OzuFile* GetUnusedRecordFile() const { return m_pzUnusedRecordFile; }

protected:
    std::uint64_t OnAddFile(OzuFile* pzFile) override;
    OzuFile* OnOpenFile(std::uint64_t iFile, OpenMode eMode) override;
    void OnRemoveFile(std::uint64_t iFile) override;
    /// Proves that the records and the tree can be read; it does not compare them.
    bool OnIsValidStructure() override;

private:
    struct Record;

    std::uint64_t ReadInt();
    void WriteInt(std::uint64_t nValue);
    Record ReadRecord(std::uint64_t nOffset);
    void WriteHead(const Record& zRecord);
    void WriteTail(const Record& zRecord);
    void AddUnusedRecord(std::uint64_t nOffset, std::uint64_t nSize);
    Record ChooseRecord(std::uint64_t nDataLength);
    void UpdateMappedFile(std::uint64_t nDataLength);

    OzuFile* m_pzBaseFile;
    OzuFile* m_pzUnusedRecordFile;
    /// The same files, for as long as the container looks after their mappings.
    OzuWinMappedFile* m_pzMappedBaseFile;
    OzuWinMappedFile* m_pzMappedUnusedRecordFile;
    std::uint64_t m_nBaseEndPosition = 0;
    bool m_bLocked = false;
    std::unique_ptr<UnusedRecordTree> m_pzTree;
};

}  // namespace ozn
