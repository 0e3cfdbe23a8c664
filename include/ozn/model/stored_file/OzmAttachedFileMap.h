#pragma once

#include <map>
#include <string>
#include <vector>

#include "ozn/model/stored_file/OzmFileStorage.h"

namespace ozn {

class OzmArchive;

/// Names the files attached to a model or a representation; their bytes live in a file storage.
///
/// An id is printable ASCII and not empty. Every operation that takes one throws for any other.
class OZN_API OzmAttachedFileMap {
public:
    OzmAttachedFileMap();
    explicit OzmAttachedFileMap(const OzuRefCountPtr<OzmFileStorage>& pzFileStorage);
    virtual ~OzmAttachedFileMap();

    OzuRefCountPtr<OzmFileStorage> GetFileStorage() const { return m_pzFileStorage; }
    /// Moves no files: the entries go on referring to the stored files of the old storage.
    void SetFileStorage(const OzuRefCountPtr<OzmFileStorage>& pzFileStorage) { m_pzFileStorage = pzFileStorage; }

    bool IsEmpty() const { return m_zEntries.empty(); }

    /// Copies the bytes into the storage, in place of any that the id had.
    void AddAttachedFile(const std::string& strFileId, OzuRefCountPtr<OzmAbstractStoredFile> pzFile);
    /// The same, from the file's position to its end.
    void AddAttachedFile(const std::string& strFileId, OzuFile* pzFile);
    /// Null when there is none.
    OzuRefCountPtr<OzmAbstractStoredFile> GetAttachedFile(const std::string& strFileId) const;
    bool IsAttachedFileIdExist(const std::string& strFileId) const;
    void RemoveAttachedFile(const std::string& strFileId);
    /// Appends the ids in ascending order.
    void CollectAllAttachedFileId(std::vector<OzuString>* pzIds) const;

    /// Writes each id with the bytes that the map's storage holds for it.
    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmAttachedFileMap& zMap);
    /// Adds the archive's files to those the map has. Unless there are none, the map needs a storage.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmAttachedFileMap& zMap);

private:
    static void CheckId(const OzuString& strFileId);
    OzmFileStorage& GetStorageFor(const std::string& strFileId) const;
    void AddEntry(const OzuString& strFileId);

    std::map<OzuString, OzuRefCountPtr<OzmAbstractStoredFile>> m_zEntries;
    OzuRefCountPtr<OzmFileStorage> m_pzFileStorage;
};

}  // namespace ozn
