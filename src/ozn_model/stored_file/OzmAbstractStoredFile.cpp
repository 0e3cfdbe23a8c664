#include "ozn/model/stored_file/OzmAbstractStoredFile.h"

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {

OzmAbstractStoredFile::~OzmAbstractStoredFile() = default;

OzmMemoryStoredFile::OzmMemoryStoredFile() : m_pzMemFile(std::make_shared<OzuMemFile>()) {}

OzmMemoryStoredFile::OzmMemoryStoredFile(OzuFile* pzSource) : OzmMemoryStoredFile() {
    OzaCopyFile(pzSource, m_pzMemFile.get());
}

OzmMemoryStoredFile::OzmMemoryStoredFile(OzuRefCountPtr<OzmAbstractStoredFile> pzSource) : OzmMemoryStoredFile() {
    OZN_ASSERT(!pzSource.IsNull());
    pzSource->CopyTo(m_pzMemFile.get());
}

OzmMemoryStoredFile::~OzmMemoryStoredFile() = default;

OzuRefCountPtr<OzmMemoryStoredFile> OzmMemoryStoredFile::Create(OzuFile* pzSource) try {
    return new OzmMemoryStoredFile(pzSource);
} catch (...) {
    RethrowLogged("OzmMemoryStoredFile::Create");
}

OzuRefCountPtr<OzmMemoryStoredFile> OzmMemoryStoredFile::Create(OzuRefCountPtr<OzmAbstractStoredFile> pzSource) try {
    return new OzmMemoryStoredFile(pzSource);
} catch (...) {
    RethrowLogged("OzmMemoryStoredFile::Create");
}

bool OzmMemoryStoredFile::IsAvailable() const { return m_pzMemFile != nullptr; }

void OzmMemoryStoredFile::CopyTo(OzuFile* pzDestinationFile) const try {
    OZN_ASSERT(IsAvailable());
    OZN_REQUIRE(pzDestinationFile, "pzDestinationFile != NULL");
    m_pzMemFile->WriteContentTo(*pzDestinationFile);
} catch (...) {
    RethrowLogged("OzmMemoryStoredFile::CopyTo");
}

void OzmMemoryStoredFile::CopyTo(const std::string& strDestinationPath) const try {
    OZN_ASSERT(IsAvailable());
    OZN_ASSERT(!strDestinationPath.empty());
    OzuStdioFile zDstFile(strDestinationPath.c_str(), "wb");
    m_pzMemFile->WriteContentTo(zDstFile);
    zDstFile.Close();
} catch (...) {
    RethrowLogged("OzmMemoryStoredFile::CopyTo");
}

OzmFullPathStoredFile::OzmFullPathStoredFile(const std::string& strFullPath) : m_strFullPath(strFullPath) {}

OzmFullPathStoredFile::~OzmFullPathStoredFile() = default;

OzuRefCountPtr<OzmAbstractStoredFile> OzmFullPathStoredFile::Create(const std::string& strFullPath) {
    return new OzmFullPathStoredFile(strFullPath);
}

bool OzmFullPathStoredFile::IsAvailable() const { return !m_strFullPath.empty(); }

bool OzmFullPathStoredFile::IsAt(const std::string& strPath) const {
    return ToCurrentPath(m_strFullPath) == strPath ||
           platform::IsSameFile(ToSystemPath(m_strFullPath).c_str(), ToSystemPath(strPath).c_str());
}

void OzmFullPathStoredFile::CopyTo(OzuFile* pzDestinationFile) const try {
    OZN_ASSERT(IsAvailable());
    OZN_REQUIRE(pzDestinationFile, "pzDestinationFile != NULL");
    OzuStdioFile zSrcFile(ToCurrentPath(m_strFullPath).c_str(), "rb");
    OzaCopyFile(&zSrcFile, pzDestinationFile);
} catch (...) {
    RethrowLogged("OzmFullPathStoredFile::CopyTo");
}

void OzmFullPathStoredFile::CopyTo(const std::string& strDestinationPath) const try {
    OZN_ASSERT(IsAvailable());
    OZN_ASSERT(!strDestinationPath.empty());
    if (IsAt(strDestinationPath)) return;
    OzuStdioFile zSrcFile(ToCurrentPath(m_strFullPath).c_str(), "rb");
    OzuStdioFile zDstFile(strDestinationPath.c_str(), "wb");
    OzaCopyFile(&zSrcFile, &zDstFile);
    zDstFile.Close();
} catch (...) {
    RethrowLogged("OzmFullPathStoredFile::CopyTo");
}

}  // namespace ozn
