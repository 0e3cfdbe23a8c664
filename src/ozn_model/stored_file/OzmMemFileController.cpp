/*
 * Keeps stored files in memory, in a map from id to a counted stored file, which in turn shares an
 * OzuMemFile with the windows open on it. Adding a file or opening one for writing puts another
 * memory file under the stored file, while opening for reading and writing goes on with the
 * present one. Windows on one memory file also share its position, so each remembers its own and
 * restores it before it reads, writes or seeks.
 */
#include <memory>
#include <utility>

#include "ozn/model/stored_file/OzmFileStorage.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn/utility/file/OzuPartialFile.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn {

namespace {

/// A window that keeps its memory file alive and has a position of its own, so that several can be open.
class MemoryWindow final : public OzuPartialFile {
public:
    // The base is built before m_pzFile, so it takes the raw pointer from the parameter, whose
    // owner holds the file meanwhile.
    MemoryWindow(OpenMode eMode, const std::shared_ptr<OzuMemFile>& pzFile)
        : OzuPartialFile(eMode, pzFile.get(), 0, pzFile->GetLength(), UNLIMITED_END), m_pzFile(pzFile) {}

private:
    std::uint64_t OnRead(void* pBuffer, std::uint64_t nCount) override {
        // Another window may have moved the file since the last call. With windows at 100 and 0,
        // reading 50 bytes through each leaves them at 150 and 50, in whichever order they read.
        SeekTo(*m_pzFile, m_nPosition);
        const std::uint64_t nRead = OzuPartialFile::OnRead(pBuffer, nCount);
        // Counts what was read, which can be less than what was asked for.
        m_nPosition += nRead;
        return nRead;
    }

    void OnWrite(const void* pBuffer, std::uint64_t nCount) override {
        SeekTo(*m_pzFile, m_nPosition);
        OzuPartialFile::OnWrite(pBuffer, nCount);
        // Skipped when the base throws, so a failed write leaves the window's position where it
        // was.
        m_nPosition += nCount;
    }

    std::uint64_t OnSeek(std::int64_t nOffset, SeekPosition eFrom) override {
        // A seek may be relative to the current position, which has to be this window's and not
        // that of the last one used.
        SeekTo(*m_pzFile, m_nPosition);
        return m_nPosition = OzuPartialFile::OnSeek(nOffset, eFrom);
    }

    std::uint64_t OnGetPosition() const override { return m_nPosition; }

    std::shared_ptr<OzuMemFile> m_pzFile;
    std::uint64_t m_nPosition = 0;
};

// Insertions and lookups share this conversion; a key made in another way could miss an entry that
// exists.
std::string st_ToKey(const std::string& strFileId) { return OzuString(strFileId).GetUTF8String(); }

}  // namespace

OzmMemFileController::OzmMemFileController() = default;

OzmMemFileController::~OzmMemFileController() = default;

// Returns the stored file itself, not a copy, so that a caller can exchange its memory file and
// other holders see that. The map owns it, so the reference must not be kept past a removal of the
// id.
OzmMemoryStoredFile& OzmMemFileController::FindOrAdd(const std::string& strFileId) {
    std::string strKey = st_ToKey(strFileId);
    auto it = m_zMemFileMap.find(strKey);
    if (it == m_zMemFileMap.end()) {
        // Counted before the insertion, so that it is released if that throws.
        const OzuRefCountPtr<OzmMemoryStoredFile> pzEmpty = new OzmMemoryStoredFile;
        it = m_zMemFileMap.emplace(std::move(strKey), pzEmpty).first;
    }
    return *it->second;
}

bool OzmMemFileController::OnIsFileExist(const std::string& strFileId) const try {
    return m_zMemFileMap.contains(st_ToKey(strFileId));
} catch (...) {
    RethrowLogged("OzmMemFileController::OnIsFileExist");
}

// The id keeps its stored file, so that whoever holds that sees the new bytes. They are copied first:
// the source may be that very file, or may fail.

void OzmMemFileController::OnAddAbstractStoredFile(const std::string& strFileId,
                                                   OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile,
                                                   std::int32_t) try {
    const auto pzCopy = OzmMemoryStoredFile::Create(pzStoredFile);
    // Only the memory file passes over; the stored file that Create made goes away at the end of
    // the function.
    FindOrAdd(strFileId).m_pzMemFile = pzCopy->m_pzMemFile;
} catch (...) {
    RethrowLogged("OzmMemFileController::OnAddAbstractStoredFile");
}

void OzmMemFileController::OnAddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t) try {
    const auto pzCopy = OzmMemoryStoredFile::Create(pzSource);
    FindOrAdd(strFileId).m_pzMemFile = pzCopy->m_pzMemFile;
} catch (...) {
    RethrowLogged("OzmMemFileController::OnAddFile");
}

OzuRefCountPtr<OzmAbstractStoredFile> OzmMemFileController::OnGetAbstractStoredFile(const std::string& strFileId) const
    try {
    const auto it = m_zMemFileMap.find(st_ToKey(strFileId));
    // An unknown id gives null here, whereas OnOpenFileToRead asserts that the id is known.
    if (it == m_zMemFileMap.end()) return nullptr;
    return it->second;
} catch (...) {
    RethrowLogged("OzmMemFileController::OnGetAbstractStoredFile");
}

OzuFile* OzmMemFileController::OnOpenFileToRead(const std::string& strFileId) try {
    const auto it = m_zMemFileMap.find(st_ToKey(strFileId));
    OZN_ASSERT(it != m_zMemFileMap.end());
    return new MemoryWindow(OzuPartialFile::MODE_READ, it->second->m_pzMemFile);
} catch (...) {
    RethrowLogged("OzmMemFileController::OnOpenFileToRead");
}

OzuFile* OzmMemFileController::OnOpenFileToWrite(const std::string& strFileId) try {
    // A fresh memory file under the id's stored file: whoever holds that one reads what is written now, as with a
    // file on disk, while the windows open already keep the earlier bytes.
    OzmMemoryStoredFile& zStoredFile = FindOrAdd(strFileId);
    zStoredFile.m_pzMemFile = std::make_shared<OzuMemFile>();
    return new MemoryWindow(OzuPartialFile::MODE_WRITE, zStoredFile.m_pzMemFile);
} catch (...) {
    RethrowLogged("OzmMemFileController::OnOpenFileToWrite");
}

OzuFile* OzmMemFileController::OnOpenFileToReadWrite(const std::string& strFileId) try {
    // The present memory file stays, so its bytes are kept and other windows on it see what is
    // written. An unknown id gets an empty stored file first.
    return new MemoryWindow(OzuPartialFile::MODE_READ_WRITE, FindOrAdd(strFileId).m_pzMemFile);
} catch (...) {
    RethrowLogged("OzmMemFileController::OnOpenFileToReadWrite");
}

void OzmMemFileController::OnRemoveFile(const std::string& strFileId) try {
    // Gives up the map's reference only: a stored file that was handed out, or a window still
    // open, keeps its bytes. An unknown id changes nothing.
    m_zMemFileMap.erase(st_ToKey(strFileId));
} catch (...) {
    RethrowLogged("OzmMemFileController::OnRemoveFile");
}

}  // namespace ozn
