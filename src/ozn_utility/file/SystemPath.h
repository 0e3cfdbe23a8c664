#pragma once

#include <string>

#include "ozn/utility/text/OzuString.h"
#include "platform/Platform.h"

// Where file names have no code page, converting one would name another file. These functions
// convert only on the systems where they do have one.

namespace ozn {

/// The form of a path that the system's file functions take.
inline std::string ToSystemPath(const OzuString& strPath) {
    const bool bKeepUTF8 = !platform::kFileNamesHaveCodePage && strPath.GetCharSet() == OZU_CHARSET_UTF8;
    return bKeepUTF8 ? strPath.GetUTF8String() : strPath.GetAcpString();
}

/// The form of a path that callers and oza_fopen take in the current mode.
inline std::string ToCurrentPath(const OzuString& strPath) {
    return platform::kFileNamesHaveCodePage ? strPath.GetString() : ToSystemPath(strPath);
}

inline std::string FromSystemPath(const std::string& strSystemPath) {
    return ToCurrentPath(OzuString(strSystemPath, OZU_CHARSET_ACP));
}

}  // namespace ozn
