#include "ozn/utility/error/OzuGuard.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "ozn_utility/error/OutOfMemory.h"
#include "support/NurbsResult.h"

namespace ozn {

void RethrowLogged(const char* name, const char* sourceFile, int line) {
    try {
        throw;
    } catch (const OzuException& exception) {
        OzuErrorLog::ErrorPush(name, exception.GetObjectID(), "", sourceFile, line);
        throw;
    } catch (const std::bad_alloc& exception) {
        throw OzuOutOfMemoryError(exception.what(), sourceFile, line);
    } catch (const std::exception& exception) {
        throw OzuRuntimeError(exception.what(), sourceFile, line);
    } catch (...) {
        throw OzuRuntimeError("Unknown exception", sourceFile, line);
    }
}

void PushCaught(const char* name, const char* sourceFile, int line) noexcept {
    try {
        throw;
    } catch (const OzuException& exception) {
        OzuErrorLog::ErrorPush(name, exception.GetObjectID(), "OzuException", sourceFile, line);
    } catch (const std::exception& exception) {
        OzuErrorLog::ErrorPush(name, 0, exception.what(), sourceFile, line);
    } catch (...) {
        OzuErrorLog::ErrorPush(name, 0, "Unknown exception", sourceFile, line);
    }
}

void ClearCaught(const char* name, const char* message, const char* sourceFile, int line) noexcept {
    try {
        throw;
    } catch (const OzuException& exception) {
        OzuErrorLog::ErrorClear(name, exception.GetObjectID(), message, sourceFile, line);
    } catch (...) {
        OzuErrorLog::ErrorClear(name, 0, message, sourceFile, line);
    }
}

void ThrowRuntimeError(const char* text, const char* sourceFile, int line) {
    throw OzuRuntimeError(text, sourceFile, line);
}

OzuOutOfMemoryError::~OzuOutOfMemoryError() = default;

bool IsCaughtOutOfMemory() noexcept {
    try {
        throw;
    } catch (const OzuOutOfMemoryError&) {
        return true;
    } catch (const OzuMemoryException&) {
        return true;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

void RequireNurbs(std::int32_t nResult, const char* pszName, const char* sourceFile, int line) {
    if (nResult == nurbs::kOk) return;
    if (nResult == nurbs::kNoMemory) throw OzuOutOfMemoryError(std::bad_alloc().what(), sourceFile, line);
    throw OzuRuntimeError(pszName, sourceFile, line);
}

void ThrowOutOfRange() { throw std::out_of_range("vector"); }

}  // namespace ozn
