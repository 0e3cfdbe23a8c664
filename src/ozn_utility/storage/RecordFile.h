#pragma once

#include <cstdint>
#include <optional>

#include "ozn/utility/file/OzuFile.h"

namespace ozn::single_file {

/// Says how wide the size fields of a record are: one byte, or eight.
enum class RecordType : std::uint8_t { NONE = 0, SHORT = 1, LONG = 2 };

inline constexpr std::uint64_t kMaxShortBody = 255;

/// A record of the single-file container, whose frame can be read from either end:
///
///     type | used | body size | file size | body ... | body size | type | used
struct Record {
    std::uint64_t nOffset = 0;
    RecordType eType = RecordType::NONE;
    bool bUsed = false;
    std::uint64_t nBodySize = 0;
    std::uint64_t nFileSize = 0;  ///< How much of the body holds something: a sub-file, or tree links.

    /// A free record that fills `nTotalSize` bytes, in the short frame if that can describe it.
    static Record Filling(std::uint64_t nOffset, std::uint64_t nTotalSize);

    std::uint64_t FieldWidth() const;
    std::uint64_t FrameSize() const { return 3 * FieldWidth() + 4; }
    std::uint64_t BodyOffset() const { return nOffset + 2 * FieldWidth() + 2; }
    std::uint64_t EndOffset() const { return nOffset + FrameSize() + nBodySize; }
};

/// Reads and writes the frames of records in a file that it does not own.
class RecordFile {
public:
    explicit RecordFile(OzuFile& zFile) : m_zFile(zFile) {}

    OzuFile& File() const { return m_zFile; }

    /// Writes what precedes the first record, at the file's position, and returns that record's offset.
    std::uint64_t WriteStartBlock();

    bool IsUsedAt(std::uint64_t nOffset);
    /// Leaves the file at the record's body.
    Record ReadHead(std::uint64_t nOffset);
    /// The type, used flag and body size as the end of the frame has them.
    Record ReadTail(const Record& zRecord);
    /// The record that ends at `nOffset`, without its file size; none before the first record.
    std::optional<Record> ReadTailBefore(std::uint64_t nOffset);

    /// Leaves the file at the record's body.
    void WriteHead(const Record& zRecord);
    void WriteTail(const Record& zRecord);
    void WriteFrame(const Record& zRecord);

    std::uint64_t ReadRecordInt(RecordType eType);
    void WriteRecordInt(RecordType eType, std::uint64_t nValue);

private:
    void ReadFlags(Record& zRecord);
    void WriteFlags(const Record& zRecord);

    OzuFile& m_zFile;
};

}  // namespace ozn::single_file
