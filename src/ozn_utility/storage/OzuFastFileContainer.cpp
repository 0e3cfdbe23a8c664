#include "ozn/utility/storage/OzuFastFileContainer.h"

#include <algorithm>
#include <optional>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuWinMappedFile.h"
#include "ozn_utility/file/FileRange.h"
#include "ozn_utility/storage/ContainerSupport.h"
#include "ozn_utility/storage/UnusedRecordTree.h"

namespace ozn {

namespace {

constexpr std::uint64_t kFieldSize = 8;
constexpr std::uint64_t kFirstRecord = kFieldSize;
constexpr std::uint64_t kHeadSize = 2 * kFieldSize;
constexpr std::uint64_t kFrameSize = kHeadSize + kFieldSize;
/// Of a reused record, a remainder smaller than this stays with it as slack.
constexpr std::uint64_t kMinRemainder = 50;
/// What a mapping keeps in hand for one change: a frame, or two tree nodes.
constexpr std::uint64_t kHeadroom = 1024;
/// A mapping grows by at least this fraction of what is in use.
constexpr std::uint64_t kGrowthDivisor = 32;

/// The file as a mapped one, if it is of that kind and has or can get a mapping.
OzuWinMappedFile* st_ManageMapping(OzuFile* pzFile) {
    auto* pzMapped = dynamic_cast<OzuWinMappedFile*>(pzFile);
    if (!pzMapped || pzMapped->GetFileMappingSize() > 0) return pzMapped;
    return pzMapped->PrepareFileMapping(kHeadroom, false) ? pzMapped : nullptr;
}

/// A file whose mapping is refused goes on with plain reads and writes, and is not asked again.
void st_GrowMapping(OzuWinMappedFile*& pzFile, std::uint64_t nNeeded, std::uint64_t nNewSize) {
    if (!pzFile || pzFile->GetFileMappingSize() >= nNeeded) return;
    if (!pzFile->PrepareFileMapping(nNewSize, false)) pzFile = nullptr;
}

}  // namespace

/// A record of the base file:
///
///     size | data length | data and slack ... | the record's own offset
///
/// A free record repeats its size in place of the data length.
struct OzuFastFileContainer::Record {
    std::uint64_t nOffset;
    std::uint64_t nSize;
    std::uint64_t nDataLength;

    bool IsUsedRecord() const { return nSize != nDataLength; }
    std::uint64_t EndOffset() const { return nOffset + nSize; }
};

OzuFastFileContainer::OzuFastFileContainer(OzuFile* pzBaseFile, OzuFile* pzUnusedRecordFile, std::uint32_t nOrder)
    : m_pzBaseFile(pzBaseFile),
      m_pzUnusedRecordFile(pzUnusedRecordFile),
      m_pzMappedBaseFile(st_ManageMapping(pzBaseFile)),
      m_pzMappedUnusedRecordFile(st_ManageMapping(pzUnusedRecordFile)) {
    OZN_REQUIRE(pzBaseFile && pzUnusedRecordFile, "pzFile != NULL");
    // No record starts at 0, the null index.
    WriteInt(0);
    m_nBaseEndPosition = m_pzBaseFile->GetPosition();
    m_pzTree = std::make_unique<UnusedRecordTree>(*pzUnusedRecordFile, nOrder);
}

OzuFastFileContainer::~OzuFastFileContainer() = default;

std::uint64_t OzuFastFileContainer::ReadInt() {
    std::uint64_t nValue = 0;
    OZN_REQUIRE(m_pzBaseFile->Read(&nValue, sizeof nValue) == sizeof nValue, "nRead == sizeof(Position)");
    return nValue;
}

void OzuFastFileContainer::WriteInt(std::uint64_t nValue) { m_pzBaseFile->Write(&nValue, sizeof nValue); }

/// Leaves the base file at the record's data, as WriteHead does.
/// A damaged size or length is refused here, before a frame written from it could grow the file by that much.
OzuFastFileContainer::Record OzuFastFileContainer::ReadRecord(std::uint64_t nOffset) {
    SeekTo(*m_pzBaseFile, nOffset);
    const Record zRecord{nOffset, ReadInt(), ReadInt()};
    OZN_REQUIRE(kFirstRecord <= nOffset && zRecord.nSize >= kFrameSize &&
                    RangeEndsBy(nOffset, zRecord.nSize, m_nBaseEndPosition),
                "the record lies within the file");
    OZN_REQUIRE(!zRecord.IsUsedRecord() || zRecord.nDataLength <= zRecord.nSize - kFrameSize,
                "the record's content fits its body");
    return zRecord;
}

void OzuFastFileContainer::WriteHead(const Record& zRecord) {
    SeekTo(*m_pzBaseFile, zRecord.nOffset);
    WriteInt(zRecord.nSize);
    WriteInt(zRecord.nDataLength);
}

void OzuFastFileContainer::WriteTail(const Record& zRecord) {
    SeekTo(*m_pzBaseFile, zRecord.EndOffset() - kFieldSize);
    WriteInt(zRecord.nOffset);
}

void OzuFastFileContainer::AddUnusedRecord(std::uint64_t nOffset, std::uint64_t nSize) {
    const Record zRecord{nOffset, nSize, nSize};
    WriteHead(zRecord);
    WriteTail(zRecord);
    m_pzTree->AddInfo({nSize, nOffset});
}

/// The best fit among the free records, cut to size, or else a new record at the end.
OzuFastFileContainer::Record OzuFastFileContainer::ChooseRecord(std::uint64_t nDataLength) {
    const std::uint64_t nWanted = nDataLength + kFrameSize;
    const auto zFree = m_pzTree->FindDataForReuse(nWanted);
    if (!zFree) return {m_nBaseEndPosition, nWanted, nDataLength};
    // The tree lives in a file of its own: what it says is checked against the record before it is relied on.
    const Record zFreeRecord = ReadRecord(zFree->nOffset);
    OZN_REQUIRE(!zFreeRecord.IsUsedRecord() && zFreeRecord.nSize == zFree->nSize, "the tree agrees with the record");

    m_pzTree->DeleteInfo(*zFree);
    if (zFree->nSize - nWanted < kMinRemainder) return {zFree->nOffset, zFree->nSize, nDataLength};
    // The tree takes the remainder before the file is cut, so that a tree that cannot grow leaves the free record
    // whole in the file. It goes back into the tree if it can; if not, its room is merely unused.
    try {
        m_pzTree->AddInfo({zFree->nSize - nWanted, zFree->nOffset + nWanted});
    } catch (...) {
        try {
            m_pzTree->AddInfo(*zFree);
        } catch (...) {
            ClearCaught("OzuFastFileContainer::ChooseRecord", "a free record stays unused");
        }
        throw;
    }
    const Record zRemainder{zFree->nOffset + nWanted, zFree->nSize - nWanted, zFree->nSize - nWanted};
    WriteHead(zRemainder);
    WriteTail(zRemainder);
    return {zFree->nOffset, nWanted, nDataLength};
}

void OzuFastFileContainer::UpdateMappedFile(std::uint64_t nDataLength) {
    const std::uint64_t nBaseNeeded = m_nBaseEndPosition + nDataLength + kHeadroom;
    st_GrowMapping(m_pzMappedBaseFile, nBaseNeeded,
                   std::max(nBaseNeeded, m_nBaseEndPosition + m_nBaseEndPosition / kGrowthDivisor));

    const std::uint64_t nTreeEnd = UnusedRecordTree::kHeaderSize + UnusedRecordTree::kNodeSize * m_pzTree->GetNodeNum();
    st_GrowMapping(m_pzMappedUnusedRecordFile, nTreeEnd + kHeadroom, nTreeEnd + nTreeEnd / kGrowthDivisor + kHeadroom);
}

std::uint64_t OzuFastFileContainer::OnAddFile(OzuFile* pzFile) try {
    OZN_ASSERT(!IsLocked());
    const std::uint64_t nDataLength = GetRemainingLength(*pzFile);
    UpdateMappedFile(nDataLength);
    const Record zRecord = ChooseRecord(nDataLength);

    // Between other records the frame is completed first, so that a failing source cannot leave it broken.
    const bool bReused = zRecord.nOffset < m_nBaseEndPosition;
    if (bReused) WriteTail(zRecord);
    WriteHead(zRecord);
    CopyExactly(*pzFile, *m_pzBaseFile, nDataLength);
    if (!bReused) {
        WriteTail(zRecord);
        m_nBaseEndPosition = zRecord.EndOffset();
    }
    return zRecord.nOffset;
} catch (...) {
    RethrowLogged("OzuFastFileContainer::OnAddFile");
}

OzuFile* OzuFastFileContainer::OnOpenFile(std::uint64_t iFile, OpenMode eMode) try {
    OZN_ASSERT(!IsLocked());
    const OzuPartialFile::OpenMode ePartialMode = ToPartialFileMode(eMode);
    const Record zRecord = ReadRecord(iFile);
    if (!zRecord.IsUsedRecord()) {
        OzuErrorLog::ErrorPush("OzuFastFileContainer::OnOpenFile", 0, "removed file poitner");
        return nullptr;
    }
    return new SubFile(ePartialMode, m_pzBaseFile, iFile + kHeadSize, zRecord.nDataLength, m_bLocked);
} catch (...) {
    RethrowLogged("OzuFastFileContainer::OnOpenFile");
}

void OzuFastFileContainer::OnRemoveFile(std::uint64_t iFile) try {
    OZN_ASSERT(!IsLocked());
    UpdateMappedFile(0);
    const Record zRecord = ReadRecord(iFile);
    if (!zRecord.IsUsedRecord()) {
        OzuErrorLog::ErrorClear("OzuFastFileContainer::OnRemoveFile", 0, "already removed");
        return;
    }

    // Both neighbours are read before anything is written, so that a damaged one leaves the files as they were.
    std::optional<Record> zLeft, zRight;
    if (iFile > kFrameSize) {
        SeekTo(*m_pzBaseFile, iFile - kFieldSize);
        zLeft = ReadRecord(ReadInt());
        OZN_REQUIRE(zLeft->EndOffset() == iFile, "the record lies within the file");
    }
    if (zRecord.EndOffset() < m_nBaseEndPosition) zRight = ReadRecord(zRecord.EndOffset());

    std::uint64_t nBegin = iFile;
    std::uint64_t nEnd = zRecord.EndOffset();
    for (const std::optional<Record>& zNeighbour : {zLeft, zRight}) {
        if (!zNeighbour || zNeighbour->IsUsedRecord()) continue;
        m_pzTree->DeleteInfo({zNeighbour->nSize, zNeighbour->nOffset});
        nBegin = std::min(nBegin, zNeighbour->nOffset);
        nEnd = std::max(nEnd, zNeighbour->EndOffset());
    }

    // The head outlasts a merge to the left, and must not let the index be opened or removed again.
    if (nBegin < iFile) WriteHead({iFile, zRecord.nSize, zRecord.nSize});
    AddUnusedRecord(nBegin, nEnd - nBegin);
} catch (...) {
    RethrowLogged("OzuFastFileContainer::OnRemoveFile");
}

bool OzuFastFileContainer::OnIsValidStructure() {
    return PassesCheck([this] {
        OZN_ASSERT(!IsLocked());
        for (std::uint64_t nOffset = kFirstRecord; nOffset < m_nBaseEndPosition;) {
            const std::uint64_t nSize = ReadRecord(nOffset).nSize;
            OZN_ASSERT(nSize >= kFrameSize && RangeEndsBy(nOffset, nSize, m_nBaseEndPosition));
            nOffset += nSize;
        }
        for (const UnusedRecordTree::Entry& zEntry : m_pzTree->CollectEntries()) ReadRecord(zEntry.nOffset);
    });
}

}  // namespace ozn
