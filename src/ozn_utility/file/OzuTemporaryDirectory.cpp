#include "ozn/utility/file/OzuTemporaryDirectory.h"

#include <cstdlib>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuFilePath.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {

namespace {

constexpr int kAttempts = 10;
constexpr std::size_t kMaxPathLength = 256;

std::string st_ChooseBase(const OzuString& strVariableName) {
    if (!strVariableName.empty()) {
        const char* acValue = std::getenv(ToCurrentPath(strVariableName).c_str());
        if (acValue && platform::IsWritableFolder(acValue)) return acValue;
    }
    std::string strBase = platform::GetTemporaryFolder();
    OZN_REQUIRE(!strBase.empty(), "GetTempPath");
    return strBase;
}

}  // namespace

constinit volatile std::int32_t OzuTemporaryDirectory::s_nId = 0;

OzuTemporaryDirectory::OzuTemporaryDirectory(const OzuString& strVariableName) : m_strVariableName(strVariableName) {}

OzuTemporaryDirectory::~OzuTemporaryDirectory() {
    try {
        Close();
    } catch (...) {
        ClearCaught("OzuTemporaryDirectory::~OzuTemporaryDirectory", "ignore unexpected exception");
    }
}

bool OzuTemporaryDirectory::IsOpened() const {
    return !m_strSystemPath.empty() && platform::IsWritableFolder(m_strSystemPath.c_str());
}

void OzuTemporaryDirectory::Open() try {
    if (IsOpened()) return;
    OZN_REQUIRE(MakeSubDirectory(st_ChooseBase(m_strVariableName)), "MakeSubDirectory");
} catch (...) {
    RethrowLogged("OzuTemporaryDirectory::Open");
}

std::string OzuTemporaryDirectory::GetDirectoryPath() const { return FromSystemPath(m_strSystemPath); }

void OzuTemporaryDirectory::Close() try {
    if (!IsOpened()) return;
    platform::RemoveTree(m_strSystemPath);
    m_strSystemPath.clear();
} catch (...) {
    RethrowLogged("OzuTemporaryDirectory::Close");
}

bool OzuTemporaryDirectory::MakeSubDirectory(const std::string& strSystemBase) try {
    constexpr const char* acName = "OzuTemporaryDirectory::MakeSubDirectory";
    for (int i = 0; i < kAttempts; ++i) {
        const std::int32_t nId = s_nId;
        s_nId = nId + 1;
        OzuFilePath zCandidate(OzuString(strSystemBase, OZU_CHARSET_ACP));
        zCandidate.AppendName(std::to_string(platform::GetProcessNumber()) + '_' + std::to_string(nId));
        if (zCandidate.size() > kMaxPathLength) {
            OzuErrorLog::ErrorPush(acName, 0, "Temporary Directory Path Too Long");
        } else if (!platform::MakePrivateFolder(zCandidate.c_str_acp())) {
            OzuErrorLog::ErrorPush(acName, 0, "Failed to Create Temporary Directory");
        } else {
            // Only now: Close must never be left holding the name of someone else's folder.
            m_strSystemPath = zCandidate.stream_path_str();
            return true;
        }
    }
    return false;
} catch (...) {
    RethrowLogged("OzuTemporaryDirectory::MakeSubDirectory");
}

}  // namespace ozn
