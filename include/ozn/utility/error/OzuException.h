#pragma once

#include <cstdint>
#include <string>

#include "ozn/Export.h"

namespace ozn {

/// The root of everything the library throws. It is not a std::exception and carries no text:
/// the text goes to OzuErrorLog, under this exception's number.
class OZN_API OzuException {
public:
    /// Takes the next serial number of the process. A copy keeps the number of its source.
    OzuException() : m_nObjectID(++s_nException) {}
    OzuException(const OzuException&) = default;
    OzuException& operator=(const OzuException&) = default;
    virtual ~OzuException();

    std::int32_t GetObjectID() const { return m_nObjectID; }

    /// The number of the latest exception; 0 before the first.
    static std::int32_t GetCurrentExceptionNumber() { return s_nException; }

    static std::int32_t s_nException;

private:
    std::int32_t m_nObjectID;
};

/// A failed assertion, or a foreign exception that met a guard. Logs its text when it is made.
class OZN_API OzuRuntimeError : public OzuException {
public:
    explicit OzuRuntimeError(const char* text, const char* sourceFile = __builtin_FILE(), int line = __builtin_LINE());
    ~OzuRuntimeError() override;
};

class OZN_API OzuFileException : public OzuException {
public:
    enum Cause : std::int32_t {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit OzuFileException(int cause = none, const char* fileName = nullptr);
    ~OzuFileException() override;

    std::int32_t GetCause() const { return m_nCause; }
    std::string GetFileName() const { return m_strFileName; }

private:
    std::int32_t m_nCause;
    std::string m_strFileName;
};

class OZN_API OzuMemoryException : public OzuException {
public:
    ~OzuMemoryException() override;
};

class OZN_API OzuNotSupportedException : public OzuException {
public:
    ~OzuNotSupportedException() override;
};

class OZN_API OzuMathException : public OzuException {
public:
    explicit OzuMathException(int cause = 0) : m_nCause(cause) {}
    ~OzuMathException() override;

    std::int32_t GetCause() const { return m_nCause; }

private:
    std::int32_t m_nCause;
};

/// Logs the cause's name and the file name, both with the cause as their number, and throws.
[[noreturn]] OZN_API void OzaThrowFileException(int cause, const char* fileName = nullptr);

// These three log nothing.
[[noreturn]] OZN_API void OzaThrowMemoryException();
[[noreturn]] OZN_API void OzaThrowNotSupportedException();
[[noreturn]] OZN_API void OzaThrowMathException(int cause);

}  // namespace ozn
