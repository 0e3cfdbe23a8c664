#include "ozn/support/ErrorStack.h"

#include <fstream>

#include "support/ErrorStackEntries.h"

namespace ozn {
namespace {

/// Never destroyed: the destructors of a caller's statics may still log.
union Stack {
    constexpr Stack() : entries() {}
    ~Stack() {}
    std::vector<ErrorStackEntry> entries;
};
constinit Stack s_zStack;

}  // namespace

const std::vector<ErrorStackEntry>& ErrorStackEntries() noexcept { return s_zStack.entries; }

void erPush(const char* name, std::int32_t number, const char* text) noexcept try {
    s_zStack.entries.push_back({name ? name : "", number, text ? text : ""});
} catch (const std::exception&) {
    // Out of memory while reporting a failure: that failure matters more than its entry.
}

void erPrint(const char* path) noexcept try {
    if (!path) return;
    std::ofstream file(path, std::ios::app);
    for (const ErrorStackEntry& entry : s_zStack.entries) {
        file << entry.name << '\t' << std::to_string(entry.number) << '\t' << entry.text << '\n';
    }
} catch (const std::exception&) {
    // There is nowhere left to report it.
}

void erClear() noexcept { s_zStack.entries.clear(); }

}  // namespace ozn
