#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// The process-wide error log, off until the caller activates it. A failure leaves one entry
/// on the error stack for each operation it passed through.
class OZN_API OzuErrorLog {
public:
    OzuErrorLog() = delete;

    static bool IsActivated() { return m_bActivated; }
    static void SetActivatedForNoxInternalUse(bool activated) { m_bActivated = activated; }

    /// Adds an entry with the text "message,[sourceFile],[line]", if the log is active.
    static void ErrorPush(const char* name, std::int32_t number, const char* message,
                          const char* sourceFile = __builtin_FILE(), int line = __builtin_LINE()) noexcept;

    /// Ends a chain of entries, or records a warning. An active log adds the entry and prints the
    /// stack to "./erutil.stat". Active or not, the stack is empty afterwards.
    static void ErrorClear(const char* name, std::int32_t number, const char* message,
                           const char* sourceFile = __builtin_FILE(), int line = __builtin_LINE()) noexcept;

    static bool m_bActivated;
};

}  // namespace ozn
