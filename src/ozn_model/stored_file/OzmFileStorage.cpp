/*
 * Gives storages a default way to add a file, from a stored file or an open one: the storage's own
 * OnOpenFileToWrite supplies the target, and the source's bytes are copied into it.
 */
#include "ozn/model/stored_file/OzmFileStorage.h"

#include <memory>

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmFileStorage::~OzmFileStorage() = default;

// Both test the source before opening, which empties the id's file, and flush, since deleting reports nothing.

void OzmFileStorage::OnAddAbstractStoredFile(const std::string& strFileId,
                                             OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile, std::int32_t) try {
    OZN_ASSERT(!pzStoredFile.IsNull());
    const std::unique_ptr<OzuFile> pzFile(OnOpenFileToWrite(strFileId));
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    pzStoredFile->CopyTo(pzFile.get());
    pzFile->Flush();
} catch (...) {
    // The locals of a function try block are gone before its handler runs, so the target file is
    // already deleted as an object here, and a caller may remove it from disk.
    RethrowLogged("OzmFileStorage::OnAddAbstractStoredFile");
}

void OzmFileStorage::OnAddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t) try {
    OZN_REQUIRE(pzSource, "pzSource != NULL");
    const std::unique_ptr<OzuFile> pzFile(OnOpenFileToWrite(strFileId));
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    OzaCopyFile(pzSource, pzFile.get());
    pzFile->Flush();
} catch (...) {
    RethrowLogged("OzmFileStorage::OnAddFile");
}

}  // namespace ozn
