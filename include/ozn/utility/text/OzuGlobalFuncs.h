#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ozn/Export.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn/utility/text/OzuAutoRestoreLocale.h"

namespace ozn {

// The runtime's number input and output, always in the "C" numeric locale.

OZN_API int oza_printf(const char* format, ...);
OZN_API int oza_fprintf(std::FILE* pFile, const char* format, ...);

/// The caller sizes the buffer.
OZN_API int oza_sprintf(char* buffer, const char* format, ...);

template <std::convertible_to<void*>... Outputs>
int oza_sscanf(const char* text, const char* format, void* pFirst, Outputs... pOthers) {
    const OzuAutoRestoreLocale locale;
    return std::sscanf(text, format, pFirst, static_cast<void*>(pOthers)...);
}

OZN_API double oza_atof(const char* text);
OZN_API int oza_atoi(const char* text);
OZN_API std::int32_t oza_atol(const char* text);
OZN_API std::int64_t oza_atoll(const char* text);
OZN_API double oza_strtod(const char* text, char** ppEnd);

// On every system these two saturate at 32 bits, and then set errno to ERANGE.
OZN_API std::int32_t oza_strtol(const char* text, char** ppEnd, int base);
OZN_API std::uint32_t oza_strtoul(const char* text, char** ppEnd, int base);

// Files, by a path in the current character-set mode. On Windows a path that the code page cannot
// express fails; on Linux its bytes are used as they are. Failure gives null or -1, never an exception.

OZN_API std::FILE* oza_fopen(const char* acFileName, const char* acMode);
OZN_API int oza_remove(const char* acFileName);
OZN_API int oza_fclose(std::FILE* pFile);

// Characters in the current mode. None of these finds, changes or cuts a part of a multibyte
// character. In UTF-8 only ASCII can be searched for.

OZN_API char* oza_strchr(const char* text, int c);
OZN_API char* oza_strrchr(const char* text, int c);

/// The next character. Never throws: a null pointer is logged and returned.
OZN_API char* oza_strinc(const char* pcCurrent);

/// Overwrites every byte of each character of `text` that occurs in `invalid` with the ASCII `replacement`.
OZN_API void OzaStrValidate(const char* invalid, int replacement, char* text);

/// Drops trailing blanks and control characters, then all that does not fit into `limit` bytes.
OZN_API void OzaStrRightCut(std::size_t limit, char* text);

/// The system's name, for which `name` needs 6 bytes, and its version. Returns 0, or 3 on an unknown system.
OZN_API std::int32_t oza_uname(char* name, std::int32_t* pMajor, std::int32_t* pMinor, std::int32_t* pBuild);

/// Converts between std::uint64_t and decimal text. White space may surround the number; anything
/// else throws OzuRuntimeError.
template <class To, class From>
To OzaLexicalCast(const From& value) = delete;

template <>
OZN_API std::string OzaLexicalCast<std::string, std::uint64_t>(const std::uint64_t& value);
template <>
OZN_API std::uint64_t OzaLexicalCast<std::uint64_t, std::string>(const std::string& strValue);

}  // namespace ozn
