#pragma once

#include <string>
#include <vector>

#include "ozn/support/ErrorStack.h"
#include "ozn/utility/error/OzuGuard.h"
#include "support/ErrorStackEntries.h"

namespace ozn::test {

/// Keeps the error log on, and empty at first, while it lives.
class ErrorLog {
public:
    ErrorLog() {
        erClear();
        OzuErrorLog::SetActivatedForNoxInternalUse(true);
    }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    ~ErrorLog() {
        OzuErrorLog::SetActivatedForNoxInternalUse(m_bWasActive);
        erClear();
    }

    /// The operations logged so far, innermost first.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const ErrorStackEntry& entry : ErrorStackEntries()) names.push_back(entry.name);
        return names;
    }

    /// Every entry's message with its source position, innermost first.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ErrorStackEntry& entry : ErrorStackEntries()) texts.push_back(entry.text);
        return texts;
    }

    /// The first message that is not empty, without its source position.
    std::string Message() const {
        for (const ErrorStackEntry& entry : ErrorStackEntries()) {
            const std::string message = entry.text.substr(0, entry.text.rfind(",[", entry.text.rfind("],[")));
            if (!message.empty()) return message;
        }
        return {};
    }

private:
    bool m_bWasActive = OzuErrorLog::IsActivated();
};

/// The message with which `action` fails: EXPECT_EQ(FailureOf([&] { ... }), "pzFile != NULL").
template <class Action>
std::string FailureOf(Action&& action) {
    const ErrorLog log;
    try {
        action();
    } catch (const OzuException&) {
        return log.Message();
    }
    return "(did not fail)";
}

}  // namespace ozn::test
