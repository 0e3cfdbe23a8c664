/*
 * Translates between records in memory and their frames in the file. The type is stored at both
 * outer ends of a frame because it sets the width of the size fields, so it is read before a size
 * from the front and tells how to interpret the size from the back. Reading a tail backwards gives
 * the start of the preceding record. The methods share one file position: the integer and flag
 * calls work wherever the last seek or read left it.
 */
#include "ozn_utility/storage/RecordFile.h"

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn::single_file {

namespace {

constexpr std::uint64_t kLongTailSize = 10;

// NONE is excluded because it has no field width; so is any other byte that a damaged file may
// hold.
bool st_IsValid(RecordType eType) { return eType == RecordType::SHORT || eType == RecordType::LONG; }

std::uint64_t st_GetIntWidth(RecordType eType) {
    OZN_REQUIRE(st_IsValid(eType), "invalid type");
    return eType == RecordType::SHORT ? 1 : 8;
}

}  // namespace

// The total must cover at least the short frame of 7 bytes. A total of 262 gives a short record
// with a body of 255; 263 needs the long frame of 28 bytes and leaves a body of 235.
Record Record::Filling(std::uint64_t nOffset, std::uint64_t nTotalSize) {
    Record zRecord{nOffset, RecordType::SHORT};
    if (nTotalSize > zRecord.FrameSize() + kMaxShortBody) zRecord.eType = RecordType::LONG;
    zRecord.nBodySize = nTotalSize - zRecord.FrameSize();
    return zRecord;
}

std::uint64_t Record::FieldWidth() const {
    OZN_REQUIRE(st_IsValid(eType), "invalid record type");
    return st_GetIntWidth(eType);
}

std::uint64_t RecordFile::WriteStartBlock() {
    // Its end reads as the tail of a used record without a type, which nothing merges into.
    constexpr unsigned char acStartBlock[18] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    m_zFile.Write(acStartBlock, sizeof acStartBlock);
    return m_zFile.GetPosition();
}

// The file and the processor are both little-endian.

std::uint64_t RecordFile::ReadRecordInt(RecordType eType) {
    const std::uint64_t nWidth = st_GetIntWidth(eType);
    // Must start at zero, since a short field fills only the lowest byte.
    std::uint64_t nValue = 0;
    OZN_REQUIRE(m_zFile.Read(&nValue, nWidth) == nWidth, "nRead == sizeof(INT)");
    return nValue;
}

// A short field stores just the lowest byte, so the value must not exceed 255.
void RecordFile::WriteRecordInt(RecordType eType, std::uint64_t nValue) {
    m_zFile.Write(&nValue, st_GetIntWidth(eType));
}

void RecordFile::ReadFlags(Record& zRecord) {
    zRecord.eType = static_cast<RecordType>(ReadRecordInt(RecordType::SHORT));
    zRecord.bUsed = (ReadRecordInt(RecordType::SHORT) & 1) != 0;
}

void RecordFile::WriteFlags(const Record& zRecord) {
    const unsigned char acFlags[] = {static_cast<unsigned char>(zRecord.eType), zRecord.bUsed};
    m_zFile.Write(acFlags, sizeof acFlags);
}

bool RecordFile::IsUsedAt(std::uint64_t nOffset) {
    Record zRecord;
    SeekTo(m_zFile, nOffset);
    ReadFlags(zRecord);
    return zRecord.bUsed;
}

Record RecordFile::ReadHead(std::uint64_t nOffset) {
    Record zRecord{nOffset};
    SeekTo(m_zFile, nOffset);
    ReadFlags(zRecord);
    // The type read just before decides the width here, and a type that is not valid fails at this
    // point.
    zRecord.nBodySize = ReadRecordInt(zRecord.eType);
    zRecord.nFileSize = ReadRecordInt(zRecord.eType);
    // A damaged size must not make a later write of the frame grow the file by that much.
    OZN_REQUIRE(RangeEndsBy(zRecord.nOffset + zRecord.FrameSize(), zRecord.nBodySize, m_zFile.GetLength()),
                "the record lies within the file");
    OZN_REQUIRE(zRecord.nFileSize <= zRecord.nBodySize, "the record's content fits its body");
    return zRecord;
}

// Finds the tail by the type and body size of the record passed in, then returns what the tail
// itself says, so that the two ends can be compared. The file size stays 0, as a tail has none.
Record RecordFile::ReadTail(const Record& zRecord) {
    Record zTail{zRecord.nOffset};
    SeekTo(m_zFile, zRecord.BodyOffset() + zRecord.nBodySize);
    zTail.nBodySize = ReadRecordInt(zRecord.eType);
    ReadFlags(zTail);
    return zTail;
}

// Reads ten bytes back, enough for a long tail, before the type is known. The start block of 18
// bytes makes that possible even at the first record.
std::optional<Record> RecordFile::ReadTailBefore(std::uint64_t nOffset) {
    Record zRecord;
    SeekTo(m_zFile, nOffset - kLongTailSize);
    zRecord.nBodySize = ReadRecordInt(RecordType::LONG);
    ReadFlags(zRecord);
    if (zRecord.eType == RecordType::NONE) return std::nullopt;
    OZN_REQUIRE(st_IsValid(zRecord.eType), "Invalid record type. iFile is wrong, maybe");
    // Of the eight bytes, only the last is a short record's size.
    if (zRecord.eType == RecordType::SHORT) zRecord.nBodySize >>= 56;
    // Checked before the subtraction below, which would otherwise wrap around on a damaged size.
    OZN_REQUIRE(RangeEndsBy(zRecord.FrameSize(), zRecord.nBodySize, nOffset), "the record lies within the file");
    // A short record with a body of 200 that ends at 225 starts at 225 - 7 - 200 = 18.
    zRecord.nOffset = nOffset - zRecord.FrameSize() - zRecord.nBodySize;
    return zRecord;
}

void RecordFile::WriteHead(const Record& zRecord) {
    SeekTo(m_zFile, zRecord.nOffset);
    WriteFlags(zRecord);
    WriteRecordInt(zRecord.eType, zRecord.nBodySize);
    WriteRecordInt(zRecord.eType, zRecord.nFileSize);
}

// Its place follows from the type and body size, so a record that changes size needs its tail
// written anew.
void RecordFile::WriteTail(const Record& zRecord) {
    SeekTo(m_zFile, zRecord.BodyOffset() + zRecord.nBodySize);
    WriteRecordInt(zRecord.eType, zRecord.nBodySize);
    WriteFlags(zRecord);
}

void RecordFile::WriteFrame(const Record& zRecord) {
    WriteHead(zRecord);
    WriteTail(zRecord);
}

}  // namespace ozn::single_file
