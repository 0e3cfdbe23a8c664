#pragma once

#include <cstdint>

namespace ozn {

/// Receives the progress of a comparison, each time it has risen. Any answer but 0 cancels the comparison, which
/// then returns false without calling the assert hook. It must leave the objects being compared alone.
using OzmTgProgressCB = std::int32_t (*)(std::int32_t progress);

/// Passes the rising values of one operation on to a callback, which may be null.
class OzmTgProgress {
public:
    explicit OzmTgProgress(OzmTgProgressCB pfnProgress = nullptr) : m_pfnProgress(pfnProgress) {}

    /// False once the operation is cancelled.
    bool Report(std::int32_t progress) {
        if (m_pfnProgress && progress > m_iLast) m_bCancelled = m_pfnProgress(m_iLast = progress) != 0;
        return !m_bCancelled;
    }
    bool ReportPercentage(std::uint64_t nDone, std::uint64_t nAll) {
        return !m_pfnProgress || Report(static_cast<std::int32_t>(nDone * 100 / nAll));
    }
    bool IsCancelled() const { return m_bCancelled; }

private:
    OzmTgProgressCB m_pfnProgress;
    std::int32_t m_iLast = -1;
    bool m_bCancelled = false;
};

}  // namespace ozn
