#include "ozn/utility/error/OzuErrorLog.h"

#include <string>

#include "ozn/support/ErrorStack.h"

namespace ozn {

constinit bool OzuErrorLog::m_bActivated = false;

void OzuErrorLog::ErrorPush(const char* name, std::int32_t number, const char* message, const char* sourceFile,
                            int line) noexcept {
    if (!m_bActivated) return;
    try {
        std::string text = message ? message : "";
        text.append(",[").append(sourceFile ? sourceFile : "").append("],[").append(std::to_string(line)).append("]");
        erPush(name, number, text.c_str());
    } catch (...) {
        // Losing an entry is better than hiding the failure that it was to report.
    }
}

void OzuErrorLog::ErrorClear(const char* name, std::int32_t number, const char* message, const char* sourceFile,
                             int line) noexcept {
    if (m_bActivated) {
        ErrorPush(name, number, message, sourceFile, line);
        erPrint("./erutil.stat");
    }
    erClear();
}

}  // namespace ozn
