#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ozn/Export.h"

/// All that the library asks of the operating system. Implemented once in posix/ and once in windows/.
namespace ozn::platform {

// Code pages

enum class Encoding { CodePage, UTF8 };

/// Whether the system's file functions take names in the code page. If not, a name is just bytes.
#ifdef _WIN32
inline constexpr bool kFileNamesHaveCodePage = true;
#else
inline constexpr bool kFileNamesHaveCodePage = false;
#endif

// Both conversions read a zero-terminated text and return the number of units written, the zero
// included, or 0 for failure. With a capacity of 0 they only count.

/// Malformed input is replaced, not refused.
int ToWide(Encoding from, const char* text, char16_t* pOut, int capacity);

/// A unit that the code page lacks becomes "_".
int FromWide(Encoding to, const char16_t* text, char* pOut, int capacity);

/// The bytes of the code-page character at `text`: at least 1, and never reaching over the terminator.
std::size_t CharacterLength(const char* text);

inline constexpr unsigned kDefaultCodePage = 0;
inline constexpr unsigned kWesternCodePage = 1252;
inline constexpr unsigned kDoubleByteCodePage = 932;

/// Lets a test stand in one of the pages above for the process's own. False if the system lacks it.
OZN_API bool SelectCodePage(unsigned codePage);

// The system record

struct SystemVersion {
    std::int32_t major;
    std::int32_t minor;
    std::int32_t build;
};

/// The version of Windows NT; empty on other kinds of Windows. Elsewhere a fixed one, so that
/// archive headers look alike on every system.
std::optional<SystemVersion> GetSystemVersion();

}  // namespace ozn::platform
