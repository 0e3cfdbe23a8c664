#pragma once

#include <cstdint>
#include <string>

#include "ozn/Export.h"

namespace ozn {

/// A random-access file of bytes with 64-bit positions. Each kind of file overrides the protected hooks.
class OZN_API OzuFile {
public:
    enum SeekPosition : std::int32_t { FROM_BEGIN = 0, FROM_CURRENT = 1, FROM_END = 2 };

    virtual ~OzuFile();
    OzuFile(const OzuFile&) = delete;
    OzuFile& operator=(const OzuFile&) = delete;

    /// Returns the number of bytes read. Fewer than `nCount` means that the end was reached.
    std::uint64_t Read(void* pBuffer, std::uint64_t nCount) { return OnRead(pBuffer, nCount); }
    /// Writes all the bytes, or throws.
    void Write(const void* pBuffer, std::uint64_t nCount) { OnWrite(pBuffer, nCount); }
    /// Returns the new position, counted from the beginning.
    std::uint64_t Seek(std::int64_t nOffset, SeekPosition eFrom) { return OnSeek(nOffset, eFrom); }
    std::uint64_t GetPosition() const { return OnGetPosition(); }
    void Flush() { OnFlush(); }
    std::uint64_t GetLength() const { return OnGetLength(); }
    std::string GetFilePath() const { return OnGetFilePath(); }

    /// The file's own memory for a range of bytes, or null when it has none to offer.
    /// Call ReleaseDirectBuffer before asking for another one, reading or writing.
    void* GetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) {
        return OnGetDirectBuffer(bForReadOnly, nPosition, nSize);
    }
    void ReleaseDirectBuffer() { OnReleaseDirectBuffer(); }

protected:
    OzuFile() = default;

    virtual std::string OnGetFilePath() const;
    virtual std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) = 0;
    virtual void OnWrite(const void* pBuffer, std::uint64_t nCount) = 0;
    virtual std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) = 0;
    virtual std::uint64_t OnGetPosition() const = 0;
    virtual void OnFlush() = 0;
    virtual std::uint64_t OnGetLength() const = 0;
    virtual void* OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize);
    virtual void OnReleaseDirectBuffer();

    /// Measures the file by seeking to its end and back.
    std::uint64_t GetLengthBySeek() const;
};

/// Copies the source, from its position to its end, to the destination's position.
OZN_API void OzaCopyFile(OzuFile* pzSource, OzuFile* pzDestination);

}  // namespace ozn
