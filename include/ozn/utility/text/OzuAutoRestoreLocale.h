#pragma once

#include <cstddef>
#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// Holds the numeric locale of the process at "C" for a scope. Only the outermost guard switches.
class OZN_API OzuAutoRestoreLocale {
public:
    static constexpr std::size_t kMaxNameLength = 128;

    OzuAutoRestoreLocale();
    OzuAutoRestoreLocale(const OzuAutoRestoreLocale&) = delete;
    OzuAutoRestoreLocale& operator=(const OzuAutoRestoreLocale&) = delete;
    virtual ~OzuAutoRestoreLocale();

    /// The numeric locale that the outermost guard found.
    static const char* GetOrgLocale() { return s_acOrgLocale; }
    static std::int32_t GetNestCount() { return s_iNestCount; }
    static void SetNestCountForInternalUse(std::int32_t count) { s_iNestCount = count; }

    static std::int32_t s_iNestCount;
    static char s_acOrgLocale[kMaxNameLength + 1];

private:
    bool m_bSwitched = false;
};

/// Suspends the open locale guards for a scope, which then runs in the caller's own numeric locale.
class OZN_API OzuTempRollbackLocale {
public:
    OzuTempRollbackLocale();
    OzuTempRollbackLocale(const OzuTempRollbackLocale&) = delete;
    OzuTempRollbackLocale& operator=(const OzuTempRollbackLocale&) = delete;
    virtual ~OzuTempRollbackLocale();

private:
    std::int32_t m_iSavedNestCount;
};

}  // namespace ozn
