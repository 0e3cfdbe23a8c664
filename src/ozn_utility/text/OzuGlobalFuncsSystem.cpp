#include <cerrno>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn/utility/text/OzuString.h"
#include "ozn/utility/text/OzuUnicodeUtil.h"
#include "ozn_utility/error/OutOfMemory.h"
#include "platform/Platform.h"

namespace ozn {
namespace {

std::string st_GetSystemFileName(const char* acFileName) {
    OZN_REQUIRE(acFileName, "acFileName != NULL");
    if (!platform::kFileNamesHaveCodePage || OzuString::GetCharSetMode() != OZU_CHARSET_UTF8) return acFileName;
    std::string name = OzuUnicodeUtil::ConvertStringUTF8IntoAcp(acFileName);
    // With "_" in place of a character it would be the name of another file.
    OZN_REQUIRE(OzuUnicodeUtil::ConvertStringAcpIntoUTF8(name) == acFileName,
                "the file name has characters outside the code page");
    return name;
}

}  // namespace

std::FILE* oza_fopen(const char* acFileName, const char* acMode) try {
    const std::string name = st_GetSystemFileName(acFileName);
    OZN_REQUIRE(acMode, "acMode != NULL");
    return std::fopen(name.c_str(), acMode);
} catch (...) {
    const bool bOutOfMemory = IsCaughtOutOfMemory();
    PushCaught("oza_fopen");
    // As the runtime says it, so that a caller can tell running out of memory from a file that cannot be opened.
    if (bOutOfMemory) errno = ENOMEM;
    return nullptr;
}

int oza_remove(const char* acFileName) try {
    return std::remove(st_GetSystemFileName(acFileName).c_str());
} catch (...) {
    PushCaught("oza_remove");
    return -1;
}

int oza_fclose(std::FILE* pFile) { return std::fclose(pFile); }

std::int32_t oza_uname(char* name, std::int32_t* pMajor, std::int32_t* pMinor, std::int32_t* pBuild) {
    const auto version = platform::GetSystemVersion();
    if (!version) {
        constexpr std::int32_t kUnknownSystem = 3;
        OzuErrorLog::ErrorPush("oza_uname", kUnknownSystem, "Invalid Windows machine");
        return kUnknownSystem;
    }
    oza_sprintf(name, "WINNT");
    *pMajor = version->major;
    *pMinor = version->minor;
    *pBuild = version->build;
    return 0;
}

}  // namespace ozn
