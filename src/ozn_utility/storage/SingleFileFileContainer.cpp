#include <optional>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/storage/OzuFileContainer.h"
#include "ozn_utility/file/FileRange.h"
#include "ozn_utility/storage/ContainerSupport.h"
#include "ozn_utility/storage/FreeRecordTree.h"
#include "ozn_utility/storage/RecordFile.h"

namespace ozn {

namespace {

using single_file::FreeRecordTree;
using single_file::kMaxShortBody;
using single_file::Record;
using single_file::RecordFile;
using single_file::RecordType;

/// More slack than this is split off as a free record.
constexpr std::uint64_t kMaxSlack = 81;
/// A freed body smaller than this becomes slack of the record in use before it.
constexpr std::uint64_t kMinLoneBody = 74;

/// Keeps sub-files as records that follow each other without gaps, and reuses those that were freed.
class SingleFileFileContainer final : public OzuFileContainer {
public:
    explicit SingleFileFileContainer(OzuFile& zFile)
        : m_zRecords(zFile), m_nFirstPosition(m_zRecords.WriteStartBlock()), m_nEndPosition(m_nFirstPosition) {}

private:
    std::uint64_t OnAddFile(OzuFile* pzFile) override;
    OzuFile* OnOpenFile(std::uint64_t iFile, OpenMode eMode) override;
    void OnRemoveFile(std::uint64_t iFile) override;
    bool OnIsValidStructure() override;

    bool IsLocked() const { return m_bLocked; }
    std::uint64_t GetFirstRecordBasePosition() const { return m_nFirstPosition; }
    std::uint64_t GetBaseEndPosition() const { return m_nEndPosition; }

    void CheckAccess(std::uint64_t iFile) const;
    OzuFile* OpenExistingFile(std::uint64_t iFile, OzuPartialFile::OpenMode eMode);
    std::optional<Record> TakeFreeRecord(std::uint64_t nFileSize);
    void Split(Record& zRecord, std::uint64_t nKeptBody);
    Record MergeIntoFree(Record zEarlier, const Record& zLater);
    void MergeIntoUsed(Record zEarlier, const Record& zLater);

    RecordFile m_zRecords;
    FreeRecordTree m_zFreeRecords{m_zRecords};
    std::uint64_t m_nFirstPosition;
    std::uint64_t m_nEndPosition;
    bool m_bLocked = false;
};

void SingleFileFileContainer::CheckAccess(std::uint64_t iFile) const {
    OZN_ASSERT(!IsLocked());
    OZN_ASSERT(GetFirstRecordBasePosition() <= iFile && iFile < GetBaseEndPosition());
}

/// Cuts the record's body down and makes a free record of the rest.
void SingleFileFileContainer::Split(Record& zRecord, std::uint64_t nKeptBody) {
    const std::uint64_t nRestSize = zRecord.nBodySize - nKeptBody;
    zRecord.nBodySize = nKeptBody;
    m_zRecords.WriteFrame(zRecord);
    m_zFreeRecords.Add(Record::Filling(zRecord.EndOffset(), nRestSize));
}

std::optional<Record> SingleFileFileContainer::TakeFreeRecord(std::uint64_t nFileSize) {
    std::optional<Record> zRecord = m_zFreeRecords.TakeBestFit(nFileSize);
    if (!zRecord || zRecord->nBodySize - nFileSize <= kMaxSlack) return zRecord;
    Split(*zRecord, nFileSize);
    return Record::Filling(zRecord->nOffset, zRecord->EndOffset() - zRecord->nOffset);
}

std::uint64_t SingleFileFileContainer::OnAddFile(OzuFile* pzFile) try {
    OZN_ASSERT(!IsLocked());
    const std::uint64_t nFileSize = GetRemainingLength(*pzFile);
    const std::optional<Record> zReused = TakeFreeRecord(nFileSize);
    const RecordType eNewType = nFileSize <= kMaxShortBody ? RecordType::SHORT : RecordType::LONG;
    Record zRecord = zReused.value_or(Record{m_nEndPosition, eNewType, true, nFileSize});
    zRecord.bUsed = true;
    zRecord.nFileSize = nFileSize;

    // Between other records the frame is completed first, so that a failing source cannot leave it broken.
    if (zReused) m_zRecords.WriteTail(zRecord);
    m_zRecords.WriteHead(zRecord);
    CopyExactly(*pzFile, m_zRecords.File(), nFileSize);
    if (!zReused) {
        m_zRecords.WriteTail(zRecord);
        m_nEndPosition = zRecord.EndOffset();
    }
    return zRecord.nOffset;
} catch (...) {
    RethrowLogged("SingleFileFileContainer::OnAddFile");
}

OzuFile* SingleFileFileContainer::OnOpenFile(std::uint64_t iFile, OpenMode eMode) try {
    CheckAccess(iFile);
    return OpenExistingFile(iFile, ToPartialFileMode(eMode));
} catch (...) {
    RethrowLogged("SingleFileFileContainer::OnOpenFile");
}

OzuFile* SingleFileFileContainer::OpenExistingFile(std::uint64_t iFile, OzuPartialFile::OpenMode eMode) try {
    const Record zRecord = m_zRecords.ReadHead(iFile);
    if (!zRecord.bUsed) {
        OzuErrorLog::ErrorPush("SingleFileFileContainer::OpenExistingFile", 0, "removed file poitner");
        return nullptr;
    }
    return new SubFile(eMode, &m_zRecords.File(), zRecord.BodyOffset(), zRecord.nFileSize, m_bLocked);
} catch (...) {
    RethrowLogged("SingleFileFileContainer::OpenExistingFile");
}

/// Returns the merged record, which is not in the tree yet.
Record SingleFileFileContainer::MergeIntoFree(Record zEarlier, const Record& zLater) {
    zEarlier.nBodySize += zLater.EndOffset() - zLater.nOffset;
    if (zEarlier.eType == RecordType::SHORT) {
        zEarlier = Record::Filling(zEarlier.nOffset, zLater.EndOffset() - zEarlier.nOffset);
    }
    zEarlier.nFileSize = 0;
    m_zRecords.WriteFrame(zEarlier);
    return zEarlier;
}

void SingleFileFileContainer::MergeIntoUsed(Record zEarlier, const Record& zLater) {
    zEarlier.nBodySize += zLater.EndOffset() - zLater.nOffset;
    const bool bOutgrowsFrame = zEarlier.eType == RecordType::SHORT && zEarlier.nBodySize > kMaxShortBody;
    if (bOutgrowsFrame || zEarlier.nBodySize - zEarlier.nFileSize > kMaxSlack) {
        Split(zEarlier, zEarlier.nFileSize);
    } else {
        m_zRecords.WriteFrame(zEarlier);
    }
}

void SingleFileFileContainer::OnRemoveFile(std::uint64_t iFile) try {
    CheckAccess(iFile);
    const std::optional<Record> zLeftTail = m_zRecords.ReadTailBefore(iFile);
    if (!m_zRecords.IsUsedAt(iFile)) {
        OzuErrorLog::ErrorClear("SingleFileFileContainer::OnRemoveFile", 0, "already removed");
        return;
    }
    Record zRecord = m_zRecords.ReadHead(iFile);
    OZN_REQUIRE(m_zRecords.ReadTail(zRecord).nBodySize == zRecord.nBodySize,
                "ReadRecordInt(zCurrRecord.eType) == zCurrRecord.iBodySize");
    // The neighbours are read before anything is written, so that a damaged one leaves the file as it was.
    std::optional<Record> zRight;
    if (zRecord.EndOffset() < m_nEndPosition && !m_zRecords.IsUsedAt(zRecord.EndOffset()))
        zRight = m_zRecords.ReadHead(zRecord.EndOffset());
    std::optional<Record> zLeft;
    if (zLeftTail) {
        OZN_REQUIRE(zLeftTail->nOffset < iFile, "iPrevFileIndex < iMergedFile");
        zLeft = m_zRecords.ReadHead(zLeftTail->nOffset);
    }

    // The head outlasts a merge to the left, and must not let the index be opened again.
    zRecord.bUsed = false;
    zRecord.nFileSize = 0;
    m_zRecords.WriteHead(zRecord);

    if (zRight) {
        m_zFreeRecords.RemoveFromUnusedRecordTree(*zRight);
        zRecord = MergeIntoFree(zRecord, *zRight);
    }
    if (!zLeftTail || (zLeftTail->bUsed && zRecord.nBodySize >= kMinLoneBody)) return m_zFreeRecords.Add(zRecord);
    if (zLeft->bUsed) return MergeIntoUsed(*zLeft, zRecord);
    m_zFreeRecords.RemoveFromUnusedRecordTree(*zLeft);
    m_zFreeRecords.Add(MergeIntoFree(*zLeft, zRecord));
} catch (...) {
    RethrowLogged("SingleFileFileContainer::OnRemoveFile");
}

bool SingleFileFileContainer::OnIsValidStructure() {
    return PassesCheck([this] {
        OZN_ASSERT(!IsLocked());
        for (std::uint64_t nOffset = m_nFirstPosition; nOffset != m_nEndPosition;) {
            const Record zRecord = m_zRecords.ReadHead(nOffset);
            const Record zTail = m_zRecords.ReadTail(zRecord);
            OZN_REQUIRE(zTail.nBodySize == zRecord.nBodySize, "iValue == iBodySize");
            OZN_REQUIRE(zTail.eType == zRecord.eType, "eType2 == eType");
            OZN_REQUIRE(zTail.bUsed == zRecord.bUsed, "bUsed2 == bUsed");
            OZN_ASSERT(RangeEndsBy(nOffset + zRecord.FrameSize(), zRecord.nBodySize, m_nEndPosition));
            if (!zRecord.bUsed && zRecord.nFileSize != 0) m_zFreeRecords.CheckContains(zRecord);
            nOffset = zRecord.EndOffset();
        }
    });
}

}  // namespace

OzuFileContainer* OzuFileContainer::CreateSingleFileImpl(OzuFile* pzFile) {
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    return new SingleFileFileContainer(*pzFile);
}

}  // namespace ozn
