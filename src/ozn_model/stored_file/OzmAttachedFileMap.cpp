#include "ozn/model/stored_file/OzmAttachedFileMap.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmAttachedFileMap::OzmAttachedFileMap() = default;

OzmAttachedFileMap::OzmAttachedFileMap(const OzuRefCountPtr<OzmFileStorage>& pzFileStorage)
    : m_pzFileStorage(pzFileStorage) {}

OzmAttachedFileMap::~OzmAttachedFileMap() = default;

void OzmAttachedFileMap::CheckId(const OzuString& strFileId) {
    OZN_REQUIRE(strFileId.IsPrintableCharactersString(), "OzuString(strFileId).IsPrintableCharactersString()");
}

OzmFileStorage& OzmAttachedFileMap::GetStorageFor(const std::string& strFileId) const {
    OZN_ASSERT(!m_pzFileStorage.IsNull());
    CheckId(strFileId);
    return *m_pzFileStorage;
}

void OzmAttachedFileMap::AddEntry(const OzuString& strFileId) {
    m_zEntries.try_emplace(strFileId, m_pzFileStorage->GetAbstractStoredFile(strFileId));
}

void OzmAttachedFileMap::AddAttachedFile(const std::string& strFileId,
                                         OzuRefCountPtr<OzmAbstractStoredFile> pzFile) try {
    GetStorageFor(strFileId).AddAbstractStoredFile(strFileId, pzFile, 0);
    AddEntry(strFileId);
} catch (...) {
    RethrowLogged("OzmAttachedFileMap::AddAttachedFile");
}

void OzmAttachedFileMap::AddAttachedFile(const std::string& strFileId, OzuFile* pzFile) try {
    GetStorageFor(strFileId).AddFile(strFileId, pzFile, 0);
    AddEntry(strFileId);
} catch (...) {
    RethrowLogged("OzmAttachedFileMap::AddAttachedFile");
}

OzuRefCountPtr<OzmAbstractStoredFile> OzmAttachedFileMap::GetAttachedFile(const std::string& strFileId) const try {
    CheckId(strFileId);
    const auto it = m_zEntries.find(strFileId);
    return it == m_zEntries.end() ? nullptr : it->second;
} catch (...) {
    RethrowLogged("OzmAttachedFileMap::GetAttachedFile");
}

bool OzmAttachedFileMap::IsAttachedFileIdExist(const std::string& strFileId) const try {
    CheckId(strFileId);
    return m_zEntries.contains(strFileId);
} catch (...) {
    RethrowLogged("OzmAttachedFileMap::IsAttachedFileIdExist");
}

void OzmAttachedFileMap::RemoveAttachedFile(const std::string& strFileId) try {
    GetStorageFor(strFileId).RemoveFile(strFileId);
    m_zEntries.erase(strFileId);
} catch (...) {
    RethrowLogged("OzmAttachedFileMap::RemoveAttachedFile");
}

void OzmAttachedFileMap::CollectAllAttachedFileId(std::vector<OzuString>* pzIds) const try {
    OZN_REQUIRE(pzIds, "pzIds != NULL");
    for (const auto& [strFileId, pzFile] : m_zEntries) pzIds->push_back(strFileId);
} catch (...) {
    RethrowLogged("OzmAttachedFileMap::CollectAllAttachedFileId");
}

}  // namespace ozn
