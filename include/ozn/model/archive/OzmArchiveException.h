#pragma once

#include <cstdint>
#include <string>

#include "ozn/Export.h"
#include "ozn/utility/error/OzuException.h"

namespace ozn {

/// A failure that lies with the archive's file rather than with the program.
class OZN_API OzmArchiveException : public OzuException {
public:
    enum CauseOfException : std::int32_t {
        none = 0,
        generic = 1,  ///< Data that its reader cannot take.
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,  ///< A reference to nothing, or to a thing of the wrong kind.
        badClass = 6,
        badSchema = 7,
    };

    explicit OzmArchiveException(std::int32_t iCause = none, const std::string& strFileName = {},
                                 const std::string& strWhat = {});
    OzmArchiveException(const OzmArchiveException&) = default;
    OzmArchiveException& operator=(const OzmArchiveException&) = default;
    ~OzmArchiveException() override;

    std::int32_t GetCause() const { return m_iCause; }
    std::string GetFileName() const { return m_strFileName; }
    std::string GetWhat() const { return m_strWhat; }

private:
    std::int32_t m_iCause;
    std::string m_strFileName;
    std::string m_strWhat;
};

/// Logs the cause and the file name, then throws OzmArchiveException.
[[noreturn]] OZN_API void OzaThrowArchiveException(OzmArchiveException::CauseOfException eCause,
                                                   const std::string& strFileName = {});

}  // namespace ozn
