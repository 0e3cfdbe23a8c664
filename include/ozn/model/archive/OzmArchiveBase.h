#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/archive/OzmArchiveException.h"

namespace ozn {

class OzuFile;

/// The buffered byte stream under an archive: it reads from or writes to one file, which it neither owns nor closes.
///
/// Call Close when done: the destructor can only log a failure to write the last bytes. Close does not flush the file,
/// which may hold bytes back itself, so a save is complete only once the file has been closed too.
class OZN_API OzmArchiveBase {
public:
    /// Bits of the mode.
    enum Mode : std::uint32_t {
        STORE = 1,
        LOAD = 2,
        UNDO = 4,                ///< No header, no block sizes, no phases. Readable by this process only.
        NO_CLOSE_ON_DELETE = 8,  ///< The destructor drops the bytes that were not flushed.
    };
    static constexpr std::int32_t DEFAULT_BUFFER_SIZE = 4096;

    OzmArchiveBase(OzuFile* pzFile, std::uint32_t nMode, std::int32_t nBufferSize = DEFAULT_BUFFER_SIZE);
    OzmArchiveBase(const OzmArchiveBase&) = delete;
    OzmArchiveBase& operator=(const OzmArchiveBase&) = delete;
    ~OzmArchiveBase();

    bool IsStoring() const { return (m_nMode & STORE) != 0; }
    bool IsLoading() const { return (m_nMode & LOAD) != 0; }
    bool IsUndoing() const { return (m_nMode & UNDO) != 0; }
    const std::string& GetFileName() const { return m_strFileName; }

    /// The file on which the stream goes on after Flush; null once closed. Inside a block or trial that is being
    /// stored, it is a stand-in that appends to that block and cannot seek.
    OzuFile* GetFile() const;
    /// Diverts the stream. Flush first, and put back what GetFile gave before the enclosing block ends.
    void SetFile(OzuFile* pzFile);

    /// Returns the number of bytes read, which falls short only at the end of the file.
    std::uint64_t Read(void* pBuffer, std::uint64_t nCount);
    /// Reads all the bytes, or throws endOfFile.
    void ReadExactly(void* pBuffer, std::uint64_t nCount);
    void Write(const void* pBuffer, std::uint64_t nCount);

    /// Storing, hands the buffered bytes to the file. Loading, seeks the file back over the unread ones.
    void Flush();
    /// Buffers `nCount` more bytes behind the unread ones, or throws endOfFile.
    void FillBuffer(std::uint64_t nCount);
    /// Flushes and lets go of the file. Throws if this or any earlier write failed.
    void Close();
    /// Lets go of the file and drops what was written since the last flush or outermost block.
    void Abort();

    /// Inside a block or trial, counted from the start of the innermost one.
    std::uint64_t GetStoringPositionInFile() const;
    std::uint64_t GetLoadingPositionInFile() const {
        return m_nLimitPosition != kUnknownPosition ? m_nLimitPosition - Available() : AskLoadingPosition();
    }

    /// Throws OzmArchiveException with this archive's file name.
    [[noreturn]] void Fail(OzmArchiveException::CauseOfException eCause = OzmArchiveException::generic) const;

protected:
    /// Stored bytes from `nBegin` on, counted in the stream, until it is known what goes in front of them. They stay
    /// in the buffer, unless the frame is `bSpillable` and grows large: then the bytes go ahead to a file that can
    /// seek, and what goes in front is written over the gap later (PatchSpilled).
    struct Frame {
        std::size_t nBegin;
        std::size_t nOuterBegin;
        bool bSpillable;
    };

    /// Room left when storing, unread bytes when loading.
    std::size_t Available() const { return static_cast<std::size_t>(m_pLimit - m_pCursor); }

    /// Where the next `nCount` bytes go. The caller advances the cursor.
    unsigned char* Reserve(std::size_t nCount) {
        if (Available() < nCount) [[unlikely]]
            MakeRoom(nCount);
        return m_pCursor;
    }

    /// Consumes `nCount` bytes. They are valid until the next read.
    const unsigned char* Take(std::size_t nCount) {
        if (Available() < nCount) [[unlikely]]
            FillBuffer(nCount - Available());
        const unsigned char* p = m_pCursor;
        m_pCursor += nCount;
        return p;
    }

    /// A test that never asks the file, and so may answer false without knowing.
    bool IsLoadingAt(std::uint64_t nPosition) const {
        return m_nLimitPosition != kUnknownPosition && m_nLimitPosition - Available() == nPosition;
    }

    /// Passes over bytes, or throws endOfFile.
    void Skip(std::uint64_t nCount);

    /// Starts a frame behind a gap of `nGap` bytes. Frames nest strictly. A frame that may be dropped or cut short
    /// when it closes is not `bSpillable`, and while it is open no frame spills.
    Frame OpenFrame(std::size_t nGap, bool bSpillable = false) {
        if (!IsInFrame() && Offset() >= m_nBufferSize) [[unlikely]]
            Flush();
        m_pCursor = Reserve(nGap) + nGap;
        const Frame zFrame{StreamOffset(), m_nFrameBegin, bSpillable};
        m_nFrameBegin = zFrame.nBegin;
        if (!bSpillable) ++m_nPinnedFrames;
        return zFrame;
    }

    /// What an outermost frame leaves in the buffer counts as flushed.
    void CloseFrame(const Frame& zFrame) {
        m_nFrameBegin = zFrame.nOuterBegin;
        if (!zFrame.bSpillable) --m_nPinnedFrames;
        if (!IsInFrame()) m_nSpilled = 0;
        MarkFlushed();
    }

    /// True for a stream offset whose byte has gone to the file already.
    bool IsSpilled(std::size_t nStreamOffset) const { return nStreamOffset < m_nSpilled; }
    /// Writes the bytes over a spilled gap of `nGap` bytes, which they have to fill, at a stream offset.
    void PatchSpilled(std::size_t nStreamOffset, const unsigned char* pBytes, std::size_t nCount, std::size_t nGap);

    void MarkFlushed() {
        if (!IsInFrame()) m_nFlushed = Offset();
    }

    /// Only for a frame whose gap has not been spilled.
    unsigned char* FrameContent(const Frame& zFrame) const { return m_pBuffer.get() + (zFrame.nBegin - m_nSpilled); }
    std::size_t FrameSize(const Frame& zFrame) const { return StreamOffset() - zFrame.nBegin; }

    /// True while an exception that was thrown during this archive's life is in flight.
    bool IsUnwinding() const;
    /// Makes Close fail: the stored bytes are not what the writer meant.
    void MarkBroken() { m_bBroken = true; }

    unsigned char* m_pCursor = nullptr;

private:
    class FrameFile;
    struct FreeBuffer {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    using Buffer = std::unique_ptr<unsigned char, FreeBuffer>;
    enum class Seekable : std::uint8_t { UNKNOWN, YES, NO };
    /// Open frames, set aside while SetFile diverts the stream.
    struct Parked {
        Buffer pBuffer;
        unsigned char* pCursor;
        std::size_t nCapacity, nFrameBegin, nFlushed, nSpilled;
        std::uint64_t nSpillBase;
        std::int32_t nPinnedFrames;
        Seekable eSeekable;
        OzuFile* pzFile;
    };

    static constexpr std::size_t kNoFrame = ~std::size_t{0};
    static constexpr std::uint64_t kUnknownPosition = ~std::uint64_t{0};

    bool IsInFrame() const { return m_nFrameBegin != kNoFrame; }
    std::size_t Offset() const { return static_cast<std::size_t>(m_pCursor - m_pBuffer.get()); }
    /// Counted from the start of the buffer before the current outermost frame spilled.
    std::size_t StreamOffset() const { return m_nSpilled + Offset(); }
    bool CanSpill(std::size_t nComing);
    void Spill();
    void RequireOpen(Mode eDirection) const;
    void Resize(std::size_t nCapacity);
    void MakeRoom(std::size_t nCount);
    void WriteToFile(const void* pBuffer, std::uint64_t nCount);
    void WriteFlushedBytes();
    std::uint64_t ReadFromFile(unsigned char* pBuffer, std::uint64_t nAtLeast, std::uint64_t nAtMost);
    bool Refill(std::size_t nWanted);
    std::uint64_t AskLoadingPosition() const;
    void Release();

    unsigned char* m_pLimit = nullptr;  ///< End of the buffer when storing, of its valid bytes when loading.
    Buffer m_pBuffer;
    std::size_t m_nFrameBegin = kNoFrame;  ///< Offset of the innermost open frame.
    std::size_t m_nFlushed = 0;            ///< Leading bytes of the buffer that reach the file even on Abort.
    std::size_t m_nSpilled = 0;            ///< Bytes of the open frames, and of what was in front, in the file.
    std::uint64_t m_nSpillBase = 0;        ///< The file's position at stream offset 0, once spilled.
    std::int32_t m_nPinnedFrames = 0;      ///< Open frames that are not spillable.
    Seekable m_eSeekable = Seekable::UNKNOWN;
    std::size_t m_nBufferSize;  ///< As asked for. The buffer grows past it to hold a frame.
    std::size_t m_nCapacity = 0;
    mutable std::uint64_t m_nLimitPosition = kUnknownPosition;  ///< The file's position, remembered while loading.
    std::uint32_t m_nMode;
    int m_nExceptionsAtStart;
    bool m_bBroken = false;
    OzuFile* m_pzFile;
    std::string m_strFileName;
    mutable std::unique_ptr<FrameFile> m_pzFrameFile;
    std::vector<Parked> m_zParked;
};

}  // namespace ozn
