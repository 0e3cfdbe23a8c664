#pragma once

#include <cstddef>

#include "ozn/Export.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn/utility/error/OzuException.h"

namespace ozn {

/// The guard of an operation. Call it from a catch block:
///
///     void OzmThing::Change() try {
///         ...
///     } catch (...) {
///         RethrowLogged("OzmThing::Change");
///     }
///
/// An OzuException is logged under `name` and thrown on. Anything else becomes an OzuRuntimeError.
[[noreturn]] OZN_API void RethrowLogged(const char* name, const char* sourceFile = __builtin_FILE(),
                                        int line = __builtin_LINE());

/// For a catch block that goes on: pushes what was caught. That is "OzuException" with its number,
/// a standard exception's text, or "Unknown exception".
OZN_API void PushCaught(const char* name, const char* sourceFile = __builtin_FILE(),
                        int line = __builtin_LINE()) noexcept;

/// For a catch block that goes on: OzuErrorLog::ErrorClear with a fixed message, and the number of
/// the caught OzuException or else 0.
OZN_API void ClearCaught(const char* name, const char* message, const char* sourceFile = __builtin_FILE(),
                         int line = __builtin_LINE()) noexcept;

/// Throws OzuRuntimeError. Out of line, so that an assertion costs its caller one branch and one call.
[[noreturn]] OZN_API void ThrowRuntimeError(const char* text, const char* sourceFile = __builtin_FILE(),
                                            int line = __builtin_LINE());

/// Throws std::out_of_range("vector").
[[noreturn]] OZN_API void ThrowOutOfRange();

/// `items[index]`, or std::out_of_range("vector") for an index that is negative or too large.
template <class Items, class Index>
decltype(auto) CheckedAt(Items& items, Index index) {
    const auto position = static_cast<std::size_t>(index);
    if (position >= items.size()) ThrowOutOfRange();
    return items[position];
}

}  // namespace ozn

/// Throws OzuRuntimeError with `text` unless the condition holds. On in every build.
#define OZN_REQUIRE(condition, text) ((condition) ? static_cast<void>(0) : ::ozn::ThrowRuntimeError(text))

/// OZN_REQUIRE with the condition, as written, for its text.
#define OZN_ASSERT(...) ((__VA_ARGS__) ? static_cast<void>(0) : ::ozn::ThrowRuntimeError(#__VA_ARGS__))
