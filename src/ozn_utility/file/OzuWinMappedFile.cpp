#include "ozn/utility/file/OzuWinMappedFile.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/FileRange.h"
#include "platform/Platform.h"

namespace ozn {

namespace {

constexpr std::uint64_t kMaxViewSize = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void OzuWinMappedFile::ViewData::Unmap() {
    if (pAddress) platform::UnmapView(pAddress, nEnd - nBegin);
    *this = {};
}

OzuWinMappedFile::~OzuWinMappedFile() { CloseFileMapping(); }

bool OzuWinMappedFile::PrepareFileMapping(std::uint64_t nSize, bool bReadOnly) try {
    if (!IsOpened()) return false;
    OnFlush();
    CloseFileMapping();
    m_nPosition = SeekForWinFile(GetHandle(), 0, FROM_CURRENT);

    nSize = nSize == 0 ? OnGetLength() : std::max(nSize, platform::GetViewGranularity());
    if (nSize > 0) m_hMapping = platform::CreateMapping(GetHandle(), nSize, bReadOnly);
    if (!IsMapped()) return false;
    m_nMappingSize = nSize;
    m_bReadOnly = bReadOnly;
    return true;
} catch (...) {
    RethrowLogged("OzuWinMappedFile::PrepareFileMapping");
}

void OzuWinMappedFile::CloseFileMapping() {
    m_zReadView.Unmap();
    m_zWriteView.Unmap();
    if (!IsMapped()) return;
    platform::ReleaseHandle(std::exchange(m_hMapping, OzuFileHandle::INVALID));
    m_nMappingSize = 0;
    m_bReadOnly = true;
    SeekForWinFile(GetHandle(), static_cast<std::int64_t>(m_nPosition), FROM_BEGIN);
}

bool OzuWinMappedFile::CanServe(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) const {
    return IsMapped() && (bForReadOnly || !m_bReadOnly) && RangeEndsBy(nPosition, nSize, m_nMappingSize) &&
           !m_bDirectBufferOut;
}

void* OzuWinMappedFile::GetMappedPointer(std::uint64_t nPosition, std::uint64_t nSize, ViewData& zView,
                                         bool bForReadOnly) {
    if (!CanServe(bForReadOnly, nPosition, nSize)) return nullptr;
    if (!zView.pAddress || nPosition < zView.nBegin || nPosition + nSize > zView.nEnd) {
        zView.Unmap();
        // Another hand may have cut the file under the mapping, and touching a page past its present end would end the
        // process. A view therefore covers only what the file holds when it is made.
        const std::uint64_t nLength = OzuWinFile::OnGetLength();
        if (nPosition + nSize > nLength) return nullptr;
        // One granule makes up for starting early, the other for rounding the size down.
        const std::uint64_t nGranule = platform::GetViewGranularity();
        const std::uint64_t nBegin = nPosition - nPosition % nGranule;
        const std::uint64_t nViewSize =
            std::min({(nSize / nGranule + 2) * nGranule, m_nMappingSize - nBegin, nLength - nBegin});
        if (nViewSize == 0 || nViewSize > kMaxViewSize) return nullptr;
        void* pAddress = platform::MapView(m_hMapping, nBegin, nViewSize, bForReadOnly);
        if (!pAddress) return nullptr;
        zView = {static_cast<unsigned char*>(pAddress), nBegin, nBegin + nViewSize};
    }
    m_bDirectBufferOut = true;
    return zView.pAddress + (nPosition - zView.nBegin);
}

void* OzuWinMappedFile::OnGetDirectBuffer(bool bForReadOnly, std::uint64_t nPosition, std::uint64_t nSize) {
    // The holder of a buffer touches it without the guard of this file's own copies. A view made before another hand
    // cut the file may reach past its present end, and so none is handed out for bytes that the file no longer holds.
    if (IsMapped() && !RangeEndsBy(nPosition, nSize, OzuWinFile::OnGetLength())) return nullptr;
    return GetMappedPointer(nPosition, nSize, bForReadOnly ? m_zReadView : m_zWriteView, bForReadOnly);
}

/// Moving a view and faulting its pages in costs many times a plain transfer. Where the system shows both the same
/// bytes, a file too large for one view is therefore read and written past the views.
bool OzuWinMappedFile::SeekToBypassView(bool bForReadOnly, std::uint64_t nCount) {
    return platform::kTransfersMatchViews && m_nMappingSize > 2 * platform::GetViewGranularity() &&
           CanServe(bForReadOnly, m_nPosition, nCount) &&
           SeekForWinFile(GetHandle(), static_cast<std::int64_t>(m_nPosition), FROM_BEGIN) == m_nPosition;
}

/// Calls `copy` with the address of the next `nCount` bytes and moves the position past them.
template <class Copy>
void OzuWinMappedFile::TransferMapped(bool bForReadOnly, std::uint64_t nCount, Copy copy) {
    if (nCount == 0 && CanServe(bForReadOnly, m_nPosition, 0)) return;
    Handled([&] {
        // The copy is guarded against a file cut under its view, and needs no look at the file's length.
        void* pView = GetMappedPointer(m_nPosition, nCount, bForReadOnly ? m_zReadView : m_zWriteView, bForReadOnly);
        OZN_REQUIRE(pView, "fail to get view.");
        const bool bCopied = copy(pView);
        OnReleaseDirectBuffer();
        // The file was cut under the view after it was made.
        OZN_REQUIRE(bCopied, "fail to get view.");
        m_nPosition += nCount;
    });
}

std::uint64_t OzuWinMappedFile::OnRead(void* pBuffer, std::uint64_t nCount) try {
    if (!IsMapped()) return OzuWinFile::OnRead(pBuffer, nCount);
    if (SeekToBypassView(true, nCount)) {
        OZN_REQUIRE(OzuWinFile::OnRead(pBuffer, nCount) == nCount, "fail to get view.");
        m_nPosition += nCount;
        return nCount;
    }
    TransferMapped(true, nCount, [&](const void* pView) { return platform::CopyWithView(pBuffer, pView, nCount); });
    return nCount;
} catch (...) {
    RethrowLogged("OzuWinMappedFile::OnRead");
}

void OzuWinMappedFile::OnWrite(const void* pBuffer, std::uint64_t nCount) try {
    if (!IsMapped()) return OzuWinFile::OnWrite(pBuffer, nCount);
    if (SeekToBypassView(false, nCount)) {
        OzuWinFile::OnWrite(pBuffer, nCount);
        m_nPosition += nCount;
        return;
    }
    TransferMapped(false, nCount, [&](void* pView) { return platform::CopyWithView(pView, pBuffer, nCount); });
} catch (...) {
    RethrowLogged("OzuWinMappedFile::OnWrite");
}

std::uint64_t OzuWinMappedFile::OnSeek(std::int64_t nOffset, SeekPosition eFrom) try {
    if (!IsMapped()) return OzuWinFile::OnSeek(nOffset, eFrom);
    return Handled([&] {
        const auto nStep = static_cast<std::uint64_t>(nOffset);
        switch (eFrom) {
            case FROM_BEGIN:
                return m_nPosition = nStep;
            case FROM_CURRENT:
                return m_nPosition += nStep;
            case FROM_END:
                return m_nPosition = OnGetLength() + nStep;
        }
        ThrowRuntimeError("unknown nFrom value.");
    });
} catch (...) {
    RethrowLogged("OzuWinMappedFile::OnSeek");
}

std::uint64_t OzuWinMappedFile::OnGetPosition() const { return IsMapped() ? m_nPosition : OzuWinFile::OnGetPosition(); }

void OzuWinMappedFile::OnFlush() {
    if (IsMapped()) {
        m_zWriteView.Unmap();
    } else {
        OzuWinFile::OnFlush();
    }
}

void OzuWinMappedFile::OnClose() { CloseFileMapping(); }

}  // namespace ozn
