#include "ozn/utility/error/OzuException.h"

#include <iterator>

#include "ozn/utility/error/OzuErrorLog.h"

namespace ozn {
namespace {

const char* st_GetCauseName(int cause) {
    static constexpr const char* kNames[] = {
        "none",         "generic",          "fileNotFound",     "badPath",       "tooManyOpenFiles",
        "accessDenied", "invalidFile",      "removeCurrentDir", "directoryFull", "badSeek",
        "hardIO",       "sharingViolation", "lockViolation",    "diskFull",      "endOfFile",
    };
    return cause >= 0 && cause < std::ssize(kNames) ? kNames[cause] : "unknown";
}

}  // namespace

constinit std::int32_t OzuException::s_nException = 0;

// Defined here so that each class has one type record, the library's, for callers to catch by.
OzuException::~OzuException() = default;
OzuRuntimeError::~OzuRuntimeError() = default;
OzuFileException::~OzuFileException() = default;
OzuMemoryException::~OzuMemoryException() = default;
OzuNotSupportedException::~OzuNotSupportedException() = default;
OzuMathException::~OzuMathException() = default;

OzuRuntimeError::OzuRuntimeError(const char* text, const char* sourceFile, int line) {
    OzuErrorLog::ErrorPush("OzuRuntimeError", GetObjectID(), text, sourceFile, line);
}

OzuFileException::OzuFileException(int cause, const char* fileName)
    : m_nCause(cause), m_strFileName(fileName ? fileName : "") {}

void OzaThrowFileException(int cause, const char* fileName) {
    OzuErrorLog::ErrorPush("OzaThrowFileException", cause, st_GetCauseName(cause));
    if (fileName) OzuErrorLog::ErrorPush("OzaThrowFileException", cause, fileName);
    throw OzuFileException(cause, fileName);
}

void OzaThrowMemoryException() { throw OzuMemoryException(); }

void OzaThrowNotSupportedException() { throw OzuNotSupportedException(); }

void OzaThrowMathException(int cause) { throw OzuMathException(cause); }

}  // namespace ozn
