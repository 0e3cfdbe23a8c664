/*
 * Writes the files of a map into an archive and loads them back. After one count for the map, the
 * stream holds for each entry the id, a signed 64-bit length and that many raw bytes, with no
 * separator. Loading therefore has to take exactly what storing wrote, or it would read the next
 * id from the wrong place.
 */
#include <algorithm>
#include <memory>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/stored_file/OzmAttachedFileMap.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

void st_ReadInto(OzmArchive& ar, OzuFile& zFile, std::uint64_t nLength) {
    unsigned char acChunk[256];
    while (nLength > 0) {
        const std::uint64_t nChunk = std::min<std::uint64_t>(nLength, sizeof acChunk);
        ar.ReadExactly(acChunk, nChunk);
        zFile.Write(acChunk, nChunk);
        nLength -= nChunk;
    }
    zFile.Flush();
}

}  // namespace

OzmArchive& operator<<(OzmArchive& ar, const OzmAttachedFileMap& zMap) {
    ar.WriteSerializeSize_t(zMap.m_zEntries.size());
    for (const auto& [strFileId, pzStoredFile] : zMap.m_zEntries) {
        ar << strFileId;
        const OzuRefCountPtr<OzmFileStorage> pzFileStorage = zMap.GetFileStorage();
        OZN_ASSERT(!pzFileStorage.IsNull());
        const std::unique_ptr<OzuFile> pzFile(pzFileStorage->OpenFileToRead(strFileId));
        OZN_REQUIRE(pzFile, "pzFile != NULL");
        const std::uint64_t nLength = pzFile->GetLength();
        ar << static_cast<std::int64_t>(nLength);
        // The copy below writes to the file directly, so what the archive still buffers must go
        // out first, or the bytes would land ahead of their own id and length.
        ar.Flush();
        OzmArchive::CopyFileBytes(ar.GetFile(), pzFile.get(), nLength);
    }
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, OzmAttachedFileMap& zMap) {
    std::size_t nCount = 0;
    ar.ReadSerializeSize_t(nCount);
    for (; nCount > 0; --nCount) {
        OzuString strFileId;
        std::int64_t nLength = 0;
        ar >> strFileId >> nLength;
        OzmAttachedFileMap::CheckId(strFileId);
        // st_ReadInto takes an unsigned length, so -1 would become 2^64 - 1 bytes to read.
        if (nLength < 0) ar.Fail(OzmArchiveException::endOfFile);

        const OzuRefCountPtr<OzmFileStorage> pzFileStorage = zMap.GetFileStorage();
        OZN_ASSERT(!pzFileStorage.IsNull());
        const std::unique_ptr<OzuFile> pzFile(pzFileStorage->OpenFileToWrite(strFileId));
        OZN_REQUIRE(pzFile, "pzFile != NULL");
        st_ReadInto(ar, *pzFile, nLength);
        // Comes after the bytes, so that a read that fails adds no entry for a partly written
        // file.
        zMap.AddEntry(strFileId);
    }
    return ar;
}

}  // namespace ozn
