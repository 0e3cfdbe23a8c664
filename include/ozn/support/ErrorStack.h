#pragma once

#include <cstdint>

#include "ozn/Export.h"

// The process-wide stack behind the error log. It works during static initialisation and exit, and never throws.
namespace ozn {

/// Appends an entry. Both texts are copied; null counts as empty.
OZN_API void erPush(const char* name, std::int32_t number, const char* text) noexcept;

/// Appends the entries to the file at `path`, oldest first, one a line. A failure is ignored.
OZN_API void erPrint(const char* path) noexcept;

OZN_API void erClear() noexcept;

}  // namespace ozn
