#pragma once

#include <cstdint>

#include "ozn/utility/error/OzuException.h"

namespace ozn {

/// What a guard makes of std::bad_alloc. Callers see the OzuRuntimeError that every standard exception becomes; inside
/// the library, a loop that logs a failing item and goes on can still tell running out of memory from a refusal, and
/// let it through instead of reporting a copy or a change that it did not make whole.
class OzuOutOfMemoryError final : public OzuRuntimeError {
public:
    using OzuRuntimeError::OzuRuntimeError;
    ~OzuOutOfMemoryError() override;
};

/// For a catch block: whether what it caught is running out of memory: std::bad_alloc, before or after a guard, or an
/// OzuMemoryException.
bool IsCaughtOutOfMemory() noexcept;

/// Checks the result of a NURBS function: running out of memory is thrown as such, any other failure as an
/// OzuRuntimeError with `pszName` for its text.
void RequireNurbs(std::int32_t nResult, const char* pszName, const char* sourceFile = __builtin_FILE(),
                  int line = __builtin_LINE());

}  // namespace ozn
