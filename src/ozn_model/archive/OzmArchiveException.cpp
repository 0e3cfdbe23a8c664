/*
 * Turns a cause number and an optional file name into log entries and a thrown
 * OzmArchiveException; the entries are pushed before the throw, the file name only when it is
 * known.
 */
#include "ozn/model/archive/OzmArchiveException.h"

#include <array>

#include "ozn/utility/error/OzuErrorLog.h"

namespace ozn {
namespace {

const char* st_GetCauseName(std::int32_t iCause) {
    constexpr std::array names{"none",      "generic",  "readOnly", "endOfFile",
                               "writeOnly", "badIndex", "badClass", "badSchema"};
    // The cause is the index into the table, so 3 gives "endOfFile"; a number outside it, negative
    // or too large, gives "unknown".
    return iCause >= 0 && iCause < std::ssize(names) ? names[iCause] : "unknown";
}

}  // namespace

OzmArchiveException::OzmArchiveException(std::int32_t iCause, const std::string& strFileName,
                                         const std::string& strWhat)
    : m_iCause(iCause), m_strFileName(strFileName), m_strWhat(strWhat) {}

OzmArchiveException::~OzmArchiveException() = default;

void OzaThrowArchiveException(OzmArchiveException::CauseOfException eCause, const std::string& strFileName) {
    OzuErrorLog::ErrorPush("OzaThrowArchiveException", eCause, st_GetCauseName(eCause));
    if (!strFileName.empty()) OzuErrorLog::ErrorPush("OzaThrowArchiveException", eCause, strFileName.c_str());
    throw OzmArchiveException(eCause, strFileName);
}

}  // namespace ozn
