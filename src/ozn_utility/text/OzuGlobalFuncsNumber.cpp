#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"

namespace ozn {
namespace {

std::int64_t st_ParseInteger(const char* text, char** ppEnd, int base) {
    const OzuAutoRestoreLocale locale;
    return std::strtoll(text, ppEnd, base);
}

}  // namespace

int oza_printf(const char* format, ...) {
    const OzuAutoRestoreLocale locale;
    std::va_list arguments;
    va_start(arguments, format);
    const int result = std::vprintf(format, arguments);
    va_end(arguments);
    return result;
}

int oza_fprintf(std::FILE* pFile, const char* format, ...) {
    const OzuAutoRestoreLocale locale;
    std::va_list arguments;
    va_start(arguments, format);
    const int result = std::vfprintf(pFile, format, arguments);
    va_end(arguments);
    return result;
}

int oza_sprintf(char* buffer, const char* format, ...) {
    const OzuAutoRestoreLocale locale;
    std::va_list arguments;
    va_start(arguments, format);
    const int result = std::vsprintf(buffer, format, arguments);
    va_end(arguments);
    return result;
}

double oza_atof(const char* text) { return oza_strtod(text, nullptr); }

int oza_atoi(const char* text) { return oza_strtol(text, nullptr, 10); }

std::int32_t oza_atol(const char* text) { return oza_strtol(text, nullptr, 10); }

std::int64_t oza_atoll(const char* text) { return st_ParseInteger(text, nullptr, 10); }

double oza_strtod(const char* text, char** ppEnd) {
    const OzuAutoRestoreLocale locale;
    return std::strtod(text, ppEnd);
}

std::int32_t oza_strtol(const char* text, char** ppEnd, int base) {
    using Limits = std::numeric_limits<std::int32_t>;
    const std::int64_t value = st_ParseInteger(text, ppEnd, base);
    const std::int64_t clamped = std::clamp<std::int64_t>(value, Limits::min(), Limits::max());
    if (clamped != value) errno = ERANGE;
    return static_cast<std::int32_t>(clamped);
}

std::uint32_t oza_strtoul(const char* text, char** ppEnd, int base) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    const std::int64_t value = st_ParseInteger(text, ppEnd, base);
    if (value < -kLargest || value > kLargest) {
        errno = ERANGE;
        return kLargest;
    }
    return static_cast<std::uint32_t>(value);  // a minus sign wraps, as in strtoul
}

template <>
std::string OzaLexicalCast<std::string, std::uint64_t>(const std::uint64_t& value) try {
    return std::to_string(value);
} catch (...) {
    RethrowLogged("OzaLexicalCast");
}

template <>
std::uint64_t OzaLexicalCast<std::uint64_t, std::string>(const std::string& strValue) try {
    OZN_ASSERT(!strValue.empty());
    std::istringstream iss(strValue);
    iss.imbue(std::locale::classic());
    std::uint64_t value = 0;
    iss >> value;
    // Skipping white space at the end of the input would count as a failure.
    if (iss.good()) iss >> std::ws;
    OZN_ASSERT(!!iss && iss.eof());
    return value;
} catch (...) {
    RethrowLogged("OzaLexicalCast");
}

}  // namespace ozn
