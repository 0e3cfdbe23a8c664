/*
 * Moves bytes between an archive's callers and a file through one buffer. While storing, bytes
 * gather up to m_pCursor and leave by Flush; while loading, the unread bytes lie between m_pCursor
 * and m_pLimit, and Refill brings more. An open frame holds its bytes back, because its byte count
 * goes in front of them and is known only at the end; a large frame may instead spill to a file
 * that can seek, and PatchSpilled writes the count in later. A failed write marks the archive
 * broken, after which Close throws and Abort writes nothing more.
 */
#include "ozn/model/archive/OzmArchiveBase.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuFile.h"

namespace ozn {
namespace {

/// The widest integer with its escape byte has to fit.
constexpr std::int32_t kMinBufferSize = 9;

/// Beyond this the buffer grows by an eighth, since one record can hold a whole point cloud. A spillable frame goes
/// to the file instead.
constexpr std::size_t kDoublingLimit = 1 << 20;

/// A frame spills only once it holds this much: its byte count then takes the whole gap, compressed or not, and so
/// can be written over it.
constexpr std::size_t kSpillableSize = 0x100;

}  // namespace

/// The innermost open frame, seen as a file.
class OzmArchiveBase::FrameFile : public OzuFile {
public:
    explicit FrameFile(OzmArchiveBase& ar) : m_ar(ar) {}

private:
    std::uint64_t OnRead(void*, std::uint64_t) override { return 0; }
    void OnWrite(const void* pBuffer, std::uint64_t nCount) override { m_ar.Write(pBuffer, nCount); }
    std::uint64_t OnSeek(std::int64_t, SeekPosition) override { OzaThrowNotSupportedException(); }
    std::uint64_t OnGetPosition() const override { return m_ar.GetStoringPositionInFile(); }
    void OnFlush() override {}
    std::uint64_t OnGetLength() const override { return OnGetPosition(); }

    OzmArchiveBase& m_ar;
};

OzmArchiveBase::OzmArchiveBase(OzuFile* pzFile, std::uint32_t nMode, std::int32_t nBufferSize)
    : m_nBufferSize(std::max(nBufferSize, kMinBufferSize)),
      m_nMode(nMode),
      m_nExceptionsAtStart(std::uncaught_exceptions()),
      m_pzFile(pzFile) {
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    m_strFileName = pzFile->GetFilePath();
    Resize(m_nBufferSize);
    // Resize sets the limit to the end of the buffer, which suits storing; a loading archive has
    // to start with nothing unread.
    if (!IsStoring()) m_pLimit = m_pCursor;
}

OzmArchiveBase::~OzmArchiveBase() {
    try {
        // Abort hands over only the bytes already marked as flushed, while Close flushes first.
        // Nothing may escape a destructor, hence the catch.
        if (m_nMode & NO_CLOSE_ON_DELETE) {
            Abort();
        } else {
            Close();
        }
    } catch (...) {
        ClearCaught("OzmArchiveBase::~OzmArchiveBase", "ignore unexpected exception");
    }
}

OzuFile* OzmArchiveBase::GetFile() const {
    if (!IsInFrame()) return m_pzFile;
    if (!m_pzFrameFile) m_pzFrameFile = std::make_unique<FrameFile>(const_cast<OzmArchiveBase&>(*this));
    return m_pzFrameFile.get();
}

// Inside a frame, a new file parks the whole buffer state and starts afresh; handing back the file
// that GetFile gave for that frame flushes to the current file and resumes the frame. So a caller
// keeps GetFile(), sets another file, writes, and sets the kept one again, and such pairs can
// nest.
void OzmArchiveBase::SetFile(OzuFile* pzFile) {
    if (pzFile == GetFile()) return;
    if (IsInFrame()) {
        m_zParked.push_back({std::move(m_pBuffer), m_pCursor, m_nCapacity, m_nFrameBegin, m_nFlushed, m_nSpilled,
                             m_nSpillBase, m_nPinnedFrames, m_eSeekable, m_pzFile});
        // The buffer has just been moved out, so the cursor is cleared with it: Resize carries the
        // cursor's offset over to the new block.
        m_pCursor = m_pLimit = nullptr;
        m_nCapacity = m_nFlushed = m_nSpilled = 0;
        m_nPinnedFrames = 0;
        m_eSeekable = Seekable::UNKNOWN;
        m_nFrameBegin = kNoFrame;
        m_pzFile = pzFile;
        Resize(m_nBufferSize);
    } else if (pzFile && pzFile == m_pzFrameFile.get()) {
        OZN_ASSERT(!m_zParked.empty());
        Flush();
        Parked& zParked = m_zParked.back();
        m_pBuffer = std::move(zParked.pBuffer);
        m_pCursor = zParked.pCursor;
        m_nCapacity = zParked.nCapacity;
        m_pLimit = m_pBuffer.get() + m_nCapacity;
        m_nFrameBegin = zParked.nFrameBegin;
        m_nFlushed = zParked.nFlushed;
        m_nSpilled = zParked.nSpilled;
        m_nSpillBase = zParked.nSpillBase;
        m_nPinnedFrames = zParked.nPinnedFrames;
        m_eSeekable = zParked.eSeekable;
        m_pzFile = zParked.pzFile;
        m_zParked.pop_back();
    } else {
        // Bytes already marked as flushed belong to the old file; the rest stay buffered and go to
        // the new one.
        WriteFlushedBytes();
        m_pzFile = pzFile;
        m_eSeekable = Seekable::UNKNOWN;
        m_nLimitPosition = kUnknownPosition;
    }
}

std::uint64_t OzmArchiveBase::Read(void* pBuffer, std::uint64_t nCount) try {
    if (nCount == 0) return 0;
    RequireOpen(LOAD);
    auto* pTarget = static_cast<unsigned char*>(pBuffer);
    const auto takeBuffered = [&](std::uint64_t nDone) {
        const std::size_t n = std::min(nCount - nDone, Available());
        std::memcpy(pTarget + nDone, Take(n), n);
        return nDone + n;
    };

    std::uint64_t nDone = takeBuffered(0);
    if (nDone == nCount) return nDone;

    // Whole multiples of the buffer size bypass the buffer. With a buffer of 4096 and 100 bytes
    // taken from it, a read of 10000 fetches 8192 directly and the last 1708 through Refill.
    const std::uint64_t nDirect = (nCount - nDone) / m_nBufferSize * m_nBufferSize;
    const std::uint64_t nArrived = ReadFromFile(pTarget + nDone, nDirect, nDirect);
    nDone += nArrived;
    if (nArrived < nDirect || nDone == nCount) return nDone;

    Refill(nCount - nDone);
    return takeBuffered(nDone);
} catch (...) {
    RethrowLogged("OzmArchiveBase::Read");
}

void OzmArchiveBase::ReadExactly(void* pBuffer, std::uint64_t nCount) {
    if (Read(pBuffer, nCount) != nCount) OzaThrowArchiveException(OzmArchiveException::endOfFile);
}

void OzmArchiveBase::Write(const void* pBuffer, std::uint64_t nCount) try {
    if (nCount == 0) return;
    RequireOpen(STORE);
    auto* pSource = static_cast<const unsigned char*>(pBuffer);
    // In a frame, the buffer is emptied only past the doubling limit and when the frame may spill;
    // otherwise the bytes stay in memory.
    if (nCount > Available() && (!IsInFrame() || (Offset() + nCount > kDoublingLimit && CanSpill(nCount)))) {
        if (IsInFrame()) {
            Spill();
        } else {
            Flush();
        }
        // The buffered bytes have gone ahead, so the order in the file holds. With a buffer of
        // 4096, 10000 bytes give 8192 written directly and 1808 copied.
        const std::uint64_t nDirect = nCount / m_nBufferSize * m_nBufferSize;
        WriteToFile(pSource, nDirect);
        if (IsInFrame()) m_nSpilled += nDirect;
        pSource += nDirect;
        nCount -= nDirect;
    }
    unsigned char* pTarget = Reserve(nCount);
    std::memcpy(pTarget, pSource, nCount);
    m_pCursor = pTarget + nCount;
} catch (...) {
    RethrowLogged("OzmArchiveBase::Write");
}

void OzmArchiveBase::Flush() try {
    if (!m_pzFile || IsInFrame()) return;
    if (IsStoring()) {
        MarkFlushed();
        WriteFlushedBytes();
    } else {
        m_nLimitPosition = kUnknownPosition;
        // Gives back what was read ahead: with the file at 4096 and 96 bytes unread, it returns to
        // 4000.
        if (Available() != 0) m_pzFile->Seek(-static_cast<std::int64_t>(Available()), OzuFile::FROM_CURRENT);
        m_pCursor = m_pLimit;
    }
} catch (...) {
    RethrowLogged("OzmArchiveBase::Flush");
}

void OzmArchiveBase::FillBuffer(std::uint64_t nCount) try {
    RequireOpen(LOAD);
    // The unread bytes and the new ones have to fit the buffer together; if they do not, endOfFile
    // is thrown just as at the real end.
    if (nCount > m_nCapacity || !Refill(Available() + nCount)) OzaThrowArchiveException(OzmArchiveException::endOfFile);
} catch (...) {
    RethrowLogged("OzmArchiveBase::FillBuffer");
}

void OzmArchiveBase::Close() try {
    if (!m_pzFile) return;
    // Checked before the release is armed, so a call inside an open block throws and leaves the
    // file attached.
    OZN_REQUIRE(!IsInFrame() && m_zParked.empty(), "a block is still open");
    const OzuScopeExit release([this] { Release(); });
    OZN_REQUIRE(!m_bBroken, "an earlier write failed");
    Flush();
} catch (...) {
    RethrowLogged("OzmArchiveBase::Close");
}

void OzmArchiveBase::Abort() try {
    if (!m_pzFile) return;
    const OzuScopeExit release([this] { Release(); });
    if (!m_bBroken) WriteToFile(m_pBuffer.get(), m_nFlushed);
} catch (...) {
    RethrowLogged("OzmArchiveBase::Abort");
}

std::uint64_t OzmArchiveBase::GetStoringPositionInFile() const {
    OZN_REQUIRE(m_pzFile, "m_pFile != NULL");
    return IsInFrame() ? StreamOffset() - m_nFrameBegin : m_pzFile->GetPosition() + Offset();
}

std::uint64_t OzmArchiveBase::AskLoadingPosition() const {
    OZN_REQUIRE(m_pzFile, "m_pFile != NULL");
    const std::uint64_t nPosition = m_pzFile->GetPosition();
    // While the buffer is empty the caller is free to move the file.
    if (Available() != 0) m_nLimitPosition = nPosition;
    return nPosition - Available();
}

void OzmArchiveBase::Fail(OzmArchiveException::CauseOfException eCause) const {
    OzaThrowArchiveException(eCause, m_strFileName);
}

// Passes over bytes by reading them, one buffer at a time, without seeking; FillBuffer throws when
// the file ends first.
void OzmArchiveBase::Skip(std::uint64_t nCount) {
    while (nCount > Available()) {
        nCount -= Available();
        m_pCursor = m_pLimit;
        FillBuffer(1);
    }
    m_pCursor += nCount;
}

// Exceptions already in flight when the archive was built do not count.
bool OzmArchiveBase::IsUnwinding() const { return std::uncaught_exceptions() > m_nExceptionsAtStart; }

void OzmArchiveBase::RequireOpen(Mode eDirection) const {
    OZN_REQUIRE(m_pzFile, "m_pFile != NULL");
    if (!(m_nMode & eDirection))
        Fail(eDirection == STORE ? OzmArchiveException::readOnly : OzmArchiveException::writeOnly);
}

// realloc, because it can grow a large block without holding two copies of it.
void OzmArchiveBase::Resize(std::size_t nCapacity) {
    const std::size_t nOffset = Offset();
    unsigned char* pOld = m_pBuffer.release();
    auto* pNew = static_cast<unsigned char*>(std::realloc(pOld, nCapacity));
    if (!pNew) {
        // A failed realloc leaves the old block valid, so it goes back to its owner.
        m_pBuffer.reset(pOld);
        MarkBroken();
        OzaThrowMemoryException();
    }
    m_pBuffer.reset(pNew);
    m_nCapacity = nCapacity;
    m_pCursor = pNew + nOffset;
    m_pLimit = pNew + nCapacity;
}

void OzmArchiveBase::MakeRoom(std::size_t nCount) {
    RequireOpen(STORE);
    Flush();
    if (Available() >= nCount) return;
    if (Offset() + nCount > kDoublingLimit && CanSpill(0)) {
        Spill();
        if (Available() >= nCount) return;
    }
    // A buffer of 4096 grows to 8192 and one of 8 MiB to 9 MiB, or further if the request needs
    // it.
    const std::size_t nStep = m_nCapacity < kDoublingLimit ? m_nCapacity : m_nCapacity / 8;
    Resize(std::max(Offset() + nCount, m_nCapacity + nStep));
}

// Only while no frame may yet be dropped or shortened, and only into a file that can go back for the byte counts.
// The innermost frame is the smallest, so once it is large enough, with the `nComing` bytes that it is sure to get,
// every open frame's count fills its gap.
bool OzmArchiveBase::CanSpill(std::size_t nComing) {
    if (!IsInFrame() || m_nPinnedFrames != 0 || StreamOffset() - m_nFrameBegin + nComing < kSpillableSize) return false;
    if (m_eSeekable == Seekable::UNKNOWN) {
        // Set first, so that a failed probe, a wrong position or a frame file all leave NO, and
        // the probe runs once per file.
        m_eSeekable = Seekable::NO;
        if (!dynamic_cast<FrameFile*>(m_pzFile)) {
            try {
                const std::uint64_t nPosition = m_pzFile->GetPosition();
                if (m_pzFile->Seek(static_cast<std::int64_t>(nPosition), OzuFile::FROM_BEGIN) == nPosition)
                    m_eSeekable = Seekable::YES;
            } catch (...) {
                ClearCaught("OzmArchiveBase::CanSpill", "the file cannot seek, so large blocks stay in memory");
            }
        }
    }
    return m_eSeekable == Seekable::YES;
}

void OzmArchiveBase::Spill() {
    // This is the file position of stream offset 0, to which PatchSpilled adds; later spills keep
    // it.
    if (m_nSpilled == 0) m_nSpillBase = m_pzFile->GetPosition();
    WriteToFile(m_pBuffer.get(), Offset());
    m_nSpilled += Offset();
    m_nFlushed = 0;
    m_pCursor = m_pBuffer.get();
}

// Writes a frame's byte count over its gap in the file. With a spill base of 1000 and an offset of
// 40, eight bytes go to 1040 and the position must then be 1048. The count must fill the gap
// exactly, because bytes already in the file are not shifted.
void OzmArchiveBase::PatchSpilled(std::size_t nStreamOffset, const unsigned char* pBytes, std::size_t nCount,
                                  std::size_t nGap) try {
    OZN_ASSERT(nCount == nGap && nStreamOffset + nGap <= m_nSpilled);
    if (!m_pzFile) return;  // released: the save has failed already
    const std::uint64_t nEnd = m_pzFile->GetPosition();
    if (nEnd == 0 && m_pzFile->GetLength() == 0) return;  // the file keeps nothing, so there is nothing to correct
    const std::uint64_t nPosition = m_nSpillBase + nStreamOffset;
    m_pzFile->Seek(static_cast<std::int64_t>(nPosition), OzuFile::FROM_BEGIN);
    m_pzFile->Write(pBytes, nCount);
    // A file that appends whatever is written cannot take the count where it belongs.
    if (m_pzFile->GetPosition() != nPosition + nCount) Fail(OzmArchiveException::generic);
    m_pzFile->Seek(static_cast<std::int64_t>(nEnd), OzuFile::FROM_BEGIN);
} catch (...) {
    MarkBroken();
    // A second exception during unwinding could end the program, so in that case the failure stops
    // here and the archive just stays broken.
    if (!IsUnwinding()) RethrowLogged("OzmArchiveBase::PatchSpilled");
    ClearCaught("OzmArchiveBase::PatchSpilled", "the save fails already");
}

void OzmArchiveBase::WriteToFile(const void* pBuffer, std::uint64_t nCount) try {
    if (nCount != 0) m_pzFile->Write(pBuffer, nCount);
} catch (...) {
    MarkBroken();
    throw;
}

// With 100 bytes buffered and 60 of them flushed, 60 go out and the other 40 move to the front.
void OzmArchiveBase::WriteFlushedBytes() {
    if (m_nFlushed == 0) return;
    const std::size_t nRest = Offset() - m_nFlushed;
    WriteToFile(m_pBuffer.get(), m_nFlushed);
    std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nFlushed, nRest);
    m_pCursor = m_pBuffer.get() + nRest;
    m_nFlushed = 0;
}

std::uint64_t OzmArchiveBase::ReadFromFile(unsigned char* pBuffer, std::uint64_t nAtLeast, std::uint64_t nAtMost) {
    m_nLimitPosition = kUnknownPosition;
    std::uint64_t nDone = 0;
    while (nDone < nAtLeast) {
        const std::uint64_t nArrived = m_pzFile->Read(pBuffer + nDone, nAtMost - nDone);
        if (nArrived == 0) break;
        nDone += nArrived;
    }
    return nDone;
}

// nWanted includes the bytes still unread and must not be less, as the subtraction is unsigned.
// With a capacity of 4096, 10 unread and 50 wanted, it reads at least 40 and at most 4086 bytes.
bool OzmArchiveBase::Refill(std::size_t nWanted) {
    const std::size_t nUnread = Available();
    std::memmove(m_pBuffer.get(), m_pCursor, nUnread);
    m_pCursor = m_pBuffer.get();
    m_pLimit = m_pCursor + nUnread;
    m_pLimit += ReadFromFile(m_pLimit, std::min(nWanted, m_nCapacity) - nUnread, m_nCapacity - nUnread);
    return Available() >= nWanted;
}

void OzmArchiveBase::Release() {
    m_pzFile = nullptr;
    m_nLimitPosition = kUnknownPosition;
    m_nFlushed = 0;
    if (IsInFrame() || !m_zParked.empty()) return;  // the open blocks still have to close
    m_pBuffer.reset();
    m_pCursor = m_pLimit = nullptr;
    m_nCapacity = 0;
}

}  // namespace ozn
