#include <algorithm>
#include <array>
#include <string_view>

#include "ozn/model/stored_file/OzmFileStorage.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "ozn/utility/file/OzuWinFile.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {

namespace {

using namespace std::string_view_literals;

/// Ids come from archives, so one must never lead out of the folder.
bool st_IsPlainName(const std::string& strId) {
    return !strId.empty() && strId != "." && strId != ".." && strId.find_first_of("/\\\0"sv) == std::string::npos;
}

/// Windows takes these names for devices in every folder, in any case and with any extension.
bool st_IsDeviceName(const std::string& strId) {
    std::string strStem = strId.substr(0, strId.find('.'));
    strStem.erase(strStem.find_last_not_of(' ') + 1);
    for (char& c : strStem) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    constexpr std::array kDevices{"CON"sv, "PRN"sv, "AUX"sv, "NUL"sv, "CONIN$"sv, "CONOUT$"sv};
    const bool bPort = (strStem.starts_with("COM") || strStem.starts_with("LPT")) && strStem.size() == 4 &&
                       strStem[3] >= '0' && strStem[3] <= '9';
    return bPort || std::find(kDevices.begin(), kDevices.end(), strStem) != kDevices.end();
}

/// The id, with "%XX" for each character that Windows would refuse, drop or give a meaning.
/// No two ids share a name, and every id that is stored on one system can be loaded on the other.
std::string st_ToFileName(const std::string& strId) {
    constexpr std::string_view kReserved = "%:*?\"<>|";
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string strName;
    for (std::size_t i = 0; i < strId.size(); ++i) {
        const char c = strId[i];
        const bool bDroppedAtEnd = i + 1 == strId.size() && (c == '.' || c == ' ');
        if (kReserved.find(c) != std::string_view::npos || bDroppedAtEnd || (i == 0 && st_IsDeviceName(strId))) {
            strName += {'%', kHexDigits[c / 16], kHexDigits[c % 16]};
        } else {
            strName += c;
        }
    }
    return strName;
}

}  // namespace

OzmTempFileController::OzmTempFileController() = default;

OzmTempFileController::~OzmTempFileController() = default;

/// Empty until the first file is written: every representation has a storage, and few have files.
std::string OzmTempFileController::GetDirectoryPath() const try {
    return m_zTemporaryDirectory.GetDirectoryPath();
} catch (...) {
    RethrowLogged("OzmTempFileController::GetDirectoryPath");
}

/// Empty when the id cannot have a file.
std::string OzmTempFileController::GetFilePath(const std::string& strFileId) const {
    const std::string strFolder = GetDirectoryPath();
    if (strFolder.empty() || !st_IsPlainName(strFileId)) return {};
    return strFolder + platform::kSeparator + st_ToFileName(strFileId);
}

OzuFile* OzmTempFileController::OpenFile(const std::string& strFileId, const char* acMode) const {
    const std::string strPath = GetFilePath(strFileId);
    if (strPath.empty()) OzaThrowFileException(OzuFileException::generic, strFileId.c_str());
    return new OzuStdioFile(strPath.c_str(), acMode);
}

bool OzmTempFileController::OnIsFileExist(const std::string& strFileId) const try {
    const std::string strPath = GetFilePath(strFileId);
    return !strPath.empty() && platform::PathExists(ToSystemPath(strPath).c_str());
} catch (...) {
    RethrowLogged("OzmTempFileController::OnIsFileExist");
}

/// Leaves no cut file behind when `add` fails.
template <class Add>
void OzmTempFileController::AddNew(const std::string& strFileId, Add add) try {
    add();
} catch (...) {
    RemoveFile(strFileId);
    throw;
}

/// Has `copyTo` deliver all the new bytes before the old ones go: it may fail, or be reading those.
template <class CopyTo>
void OzmTempFileController::Replace(const std::string& strFileId, std::int32_t nOption, CopyTo copyTo) {
    // No id is escaped to this name.
    OzuWinFile zStaged(ToSystemPath(GetDirectoryPath() + platform::kSeparator + "%staged").c_str());
    copyTo(&zStaged);
    zStaged.Seek(0, OzuFile::FROM_BEGIN);
    OzmFileStorage::OnAddFile(strFileId, &zStaged, nOption);
}

void OzmTempFileController::OnAddAbstractStoredFile(const std::string& strFileId,
                                                    OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile,
                                                    std::int32_t nOption) {
    if (!IsFileExist(strFileId)) {
        return AddNew(strFileId, [&] { OzmFileStorage::OnAddAbstractStoredFile(strFileId, pzStoredFile, nOption); });
    }
    OZN_ASSERT(!pzStoredFile.IsNull());
    const auto* pzOnDisk = dynamic_cast<const OzmFullPathStoredFile*>(pzStoredFile.Get());
    if (pzOnDisk && pzOnDisk->IsAt(GetFilePath(strFileId))) return;
    Replace(strFileId, nOption, [&](OzuFile* pzStaged) { pzStoredFile->CopyTo(pzStaged); });
}

void OzmTempFileController::OnAddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t nOption) {
    if (!IsFileExist(strFileId)) {
        return AddNew(strFileId, [&] { OzmFileStorage::OnAddFile(strFileId, pzSource, nOption); });
    }
    Replace(strFileId, nOption, [&](OzuFile* pzStaged) { OzaCopyFile(pzSource, pzStaged); });
}

OzuRefCountPtr<OzmAbstractStoredFile> OzmTempFileController::OnGetAbstractStoredFile(const std::string& strFileId) const
    try {
    OZN_ASSERT(IsFileExist(strFileId));
    return OzmFullPathStoredFile::Create(GetFilePath(strFileId));
} catch (...) {
    RethrowLogged("OzmTempFileController::OnGetAbstractStoredFile");
}

OzuFile* OzmTempFileController::OnOpenFileToRead(const std::string& strFileId) try {
    return OpenFile(strFileId, "rb");
} catch (...) {
    RethrowLogged("OzmTempFileController::OnOpenFileToRead");
}

OzuFile* OzmTempFileController::OnOpenFileToWrite(const std::string& strFileId) try {
    m_zTemporaryDirectory.Open();
    return OpenFile(strFileId, "wb");
} catch (...) {
    RethrowLogged("OzmTempFileController::OnOpenFileToWrite");
}

OzuFile* OzmTempFileController::OnOpenFileToReadWrite(const std::string& strFileId) try {
    return OpenFile(strFileId, "rb+");
} catch (...) {
    RethrowLogged("OzmTempFileController::OnOpenFileToReadWrite");
}

void OzmTempFileController::OnRemoveFile(const std::string& strFileId) try {
    const std::string strPath = GetFilePath(strFileId);
    if (!strPath.empty()) oza_remove(strPath.c_str());
} catch (...) {
    RethrowLogged("OzmTempFileController::OnRemoveFile");
}

}  // namespace ozn
