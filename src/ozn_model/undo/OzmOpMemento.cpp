/*
 * Records the changes of one undo step: the state of each object goes as a record into a storage
 * file, and m_zOperations keeps its type, header and offset for OnLoad. The storage is a numbered
 * file in the deque's folder, or a memory file if there is no folder or no file can be made there.
 * Records are appended at m_nStoredSize, which marks the end of the valid data. For a file on disk
 * a running digest covers the same bytes, and OnLoad checks it before playing the step back.
 * Headers stay registered from Include until Clear.
 */
#include "ozn/model/undo/OzmOpMemento.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmArchiveException.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmHeaderManager.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/undo/OzmUndoArchiveMapper.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/file/OzuFilePath.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_model/archive/FlatPointerMap.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_utility/file/SystemPath.h"
#include "platform/Platform.h"

namespace ozn {
namespace {

constexpr std::uint64_t kMemoryBlockSize = 8192;
constexpr std::uint32_t kFileNameAttempts = 100;
constexpr std::uint32_t kFileNumberStride = 1000;

// Raised before use, so the first memento gets 1 and no two share an id that
// OzmOpMementoDeque::Find could confuse.
std::uint64_t s_nLastMementoId = 0;
std::uint32_t s_nStorageFileCounter = 0;

}  // namespace

// Continues the digest with the first nCount bytes of zFile, where nBefore is the number of bytes
// digested earlier. Adding records one by one must give the same result as OnLoad's single pass
// over the whole file, so words are counted from the start of all data, not of each record.
void OzmOpMemento::Digest::Add(OzuFile& zFile, std::uint64_t nCount, std::uint64_t nBefore) {
    // Each step is one-to-one in the word, so a change that stays within one word always shows; the rotation carries
    // the high bits that the product collects down to where the next word meets them.
    const auto mix = [this](std::uint64_t nWord) { nWords = std::rotl((nWords ^ nWord) * 0x9E3779B97F4A7C15, 27); };
    // The byte that comes first in the file is the low byte, whatever the machine, so that the digest does not depend
    // on where the runs that make it up begin.
    const auto wordAt = [](const unsigned char* p) {
        std::uint64_t nWord = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&nWord, p, sizeof nWord);
        } else {
            for (int i = 0; i < 8; ++i) nWord |= std::uint64_t{p[i]} << (8 * i);
        }
        return nWord;
    };
    // Bytes already waiting in nTail. After 13 bytes, one word is mixed and 5 bytes wait, so the
    // next 3 complete the second word.
    unsigned nHeld = static_cast<unsigned>(nBefore % 8);
    alignas(8) unsigned char aChunk[4096];
    zFile.Seek(0, OzuFile::FROM_BEGIN);
    while (nCount != 0) {
        const std::uint64_t nRead = zFile.Read(aChunk, std::min<std::uint64_t>(nCount, sizeof aChunk));
        // The file ended before nCount bytes; without this the loop would never finish.
        if (nRead == 0) OzaThrowArchiveException(OzmArchiveException::endOfFile, zFile.GetFilePath());
        nCount -= nRead;
        const unsigned char* p = aChunk;
        const unsigned char* const pEnd = aChunk + nRead;
        for (; nHeld != 0 && p != pEnd; ++p) {
            nTail |= std::uint64_t{*p} << (8 * nHeld);
            if (++nHeld == 8) {
                mix(nTail);
                nTail = 0;
                nHeld = 0;
            }
        }
        // Either nTail is empty here or the chunk is used up, so whole words are taken only on a
        // word boundary.
        for (; pEnd - p >= 8; p += 8) mix(wordAt(p));
        // At most 7 bytes are left, and they wait in nTail for the next chunk or the next call.
        for (; p != pEnd; ++p) nTail |= std::uint64_t{*p} << (8 * nHeld++);
    }
}

// Without a deque there is neither folder nor manager, so the records stay in memory.
OzmOpMemento::OzmOpMemento() : OzmOpMemento(nullptr) {}

OzmOpMemento::OzmOpMemento(OzmOpMementoDeque* pzDeque)
    : m_pzHeaders(std::make_unique<FlatPointerMap<OzmObjectHeader*>>()), m_pzDeque(pzDeque), m_nId(++s_nLastMementoId) {
    if (const OzuString strFolder = pzDeque ? pzDeque->GetStorageFolderPath() : OzuString(); !strFolder.empty()) {
        m_pzStorageFile.reset(
            OpenStorageFile(ToCurrentPath(strFolder).c_str(), pzDeque->GetHasAvailableSpaceFunc(), &m_strStorageName));
        // Each manager tells its own listeners once: another session's fallback says nothing about this one.
        if (!m_pzStorageFile && GetManager() && !std::exchange(GetManager()->m_bStorageFailureReported, true)) {
            GetManager()->ThrowOnFailToSaveFile();
        }
    }
    // Set for a file on disk only. A memory file has no digest, and OnLoad then skips the
    // comparison.
    if (m_pzStorageFile) m_zStoredDigest = kDigestOfNothing;
    if (!m_pzStorageFile) m_pzStorageFile = std::make_unique<OzuMemFile>(kMemoryBlockSize);
}

OzmOpMemento::~OzmOpMemento() {
    Clear();
    // Closed before it is removed, since Windows does not delete a file that is still open this
    // way.
    m_pzStorageFile.reset();
    // By the name that the file was made under, so that taking it away needs no memory.
    if (!m_strStorageName.empty()) std::remove(m_strStorageName.c_str());
}

OzuFile* OzmOpMemento::CreateStorageFile(const char* pszFolder,
                                         OzmHasAvailableSpaceFunc pfnHasAvailableSpace) noexcept {
    std::string strName;
    return OpenStorageFile(pszFolder, pfnHasAvailableSpace, &strName);
}

// Never throws: a missing folder, a lack of space or an error gives null, and the constructor then
// falls back to memory. The name is handed back only together with a file, so an empty name means
// that there is nothing to remove.
OzuFile* OzmOpMemento::OpenStorageFile(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace,
                                       std::string* pstrName) noexcept try {
    const OzuFilePath zFolder = pszFolder;
    if (!platform::PathExists(zFolder.c_str_acp())) return nullptr;
    if (pfnHasAvailableSpace && !pfnHasAvailableSpace(pszFolder)) return nullptr;

    for (std::uint32_t nAttempt = 0; nAttempt < kFileNameAttempts; ++nAttempt) {
        OzuFilePath zPath = zFolder;
        // The counter rises with each attempt too. From a counter of 41 the names tried are 42,
        // 1043, 2044 and so on, which soon leaves a block of names that are taken.
        zPath.AppendName(std::to_string(nAttempt * kFileNumberStride + ++s_nStorageFileCounter));
        const std::string strPath = zPath;
        std::string strName = zPath.c_str_acp();
        if (std::FILE* pStream = platform::CreateNewStream(strName.c_str())) {
            try {
                auto* pzFile = new OzuStdioFile(pStream, strPath.c_str());
                *pstrName = std::move(strName);
                return pzFile;
            } catch (...) {
                // The stream has no owner yet if the file object could not be made, so it is
                // closed and its file removed here.
                std::fclose(pStream);
                std::remove(strName.c_str());
                throw;
            }
        }
        // If the name is taken, the next one is tried. If nothing has that name, creation failed
        // for another reason, and further names are not worth trying.
        if (!platform::PathExists(zPath.c_str_acp())) OzaThrowFileException(OzuFileException::generic, strPath.c_str());
    }
    return nullptr;
} catch (const OzuFileException&) {
    ClearCaught("OzmOpMemento::OzmOpMemento", "fail to open stdio file");
    return nullptr;
} catch (...) {
    OzuErrorLog::ErrorClear("OzmOpMemento::OzmOpMemento", 0, "unexpected exception");
    return nullptr;
}

OzmUndoManager* OzmOpMemento::GetManager() const { return m_pzDeque ? m_pzDeque->GetParent() : nullptr; }

OzmModelSession* OzmOpMemento::GetModelSession() const { return GetManager() ? GetManager()->m_pzSession : nullptr; }

// The entry is filled only after Register succeeds. If that throws, a null entry remains, which
// IsIncluded reports as absent and Clear does not revoke.
void OzmOpMemento::Include(OzmObjectHeader* pHeader) {
    OzmObjectHeader*& pEntry = (*m_pzHeaders)[pHeader];
    if (pEntry) return;
    s_headerManager.Register(pHeader);
    pEntry = pHeader;
}

bool OzmOpMemento::IsIncluded(const OzmObjectHeader* pHeader) const { return m_pzHeaders->Get(pHeader) != nullptr; }

// Builds the record in memory and appends it when complete, so a `write` that throws leaves the
// storage file untouched. The function passed in returns the type under which the Loader will
// treat the record.
template <class Write>
void OzmOpMemento::AddRecord(OzmObject* pObject, Write write) {
    // The archive takes counted pointers, which must not be the end of an object that nothing counts yet.
    OzmObjectHeader* pHeader = pObject->PrepareObjectHeader();
    pHeader->IncRef();
    const OzuScopeExit zRelease([pHeader] { OzmObjectAccess::DecRefWithoutTerminate(*pHeader); });
    Include(pHeader);

    // Writing one object can make another change, whose record must not land inside this one.
    unsigned char aFirstBlock[4096];
    OzuMemFile zRecord(sizeof aFirstBlock, aFirstBlock);
    OzmUndoArchiveMapper zMapper(this);
    OzmArchive ar(&zRecord, OzmArchive::STORE | OzmArchive::UNDO | OzmArchive::NO_CLOSE_ON_DELETE, &zMapper,
                  pObject->GetObjectFamily(), OzmArchive::DERIVED_CLASS_MODE);
    ar.SetKeepAliveList(&m_zKeptAlive);
    const std::int32_t nType = write(ar);
    // Brings what the archive still buffers into zRecord before its contents are copied.
    ar.Close();

    // A failed write may have left the file anywhere.
    m_pzStorageFile->Seek(static_cast<std::int64_t>(m_nStoredSize), OzuFile::FROM_BEGIN);
    zRecord.WriteContentTo(*m_pzStorageFile);
    m_pzStorageFile->Flush();
    // Worked out on a copy, since reading the record or listing the operation can still throw, and
    // the old digest must then go on matching the old size.
    std::optional<Digest> zDigest = m_zStoredDigest;
    if (zDigest) zDigest->Add(zRecord, zRecord.GetLength(), m_nStoredSize);
    const OzmArchive::GenericRelationCount zRelations = ar.GetStoredGenericRelations();
    m_zOperations.push_back(
        {nType, pHeader, m_nStoredSize, {}, zRelations.nLists, zRelations.nEntries, ar.GetMostDelayedInRecord()});
    // Moves on only once the operation is listed. Until then a failed record lies beyond the valid
    // data, and the next one overwrites it.
    m_nStoredSize += zRecord.GetLength();
    m_zStoredDigest = zDigest;
}

bool OzmOpMemento::AddModifyOp(OzmObject* pObject) {
    AddRecord(pObject, [pObject](OzmArchive& ar) -> std::int32_t {
        std::int32_t nType = OzmObject::MEMENTO_MODIFY;
        // A plug-in that writes the record itself can also choose its type; otherwise the record
        // is written below.
        if (pObject->GetObjectPlugin()->OnSerializeObjectForUndo(ar, pObject, &nType)) return nType;

        if (!pObject->IsKindOf(OzmModel::_GetOzmClass())) {
            ar.WriteXmObject(pObject);
            return OzmObject::MEMENTO_MODIFY;
        }
        // A model is restored in place, so its record names no class.
        pObject->SerializeContents(ar);
        pObject->SerializeContentsForDerivedProject(ar);
        // The order is that of the Loader: ReadInPlace takes the two kinds of contents, and
        // ReadRelations later takes relations and then smart pointers from where that stopped.
        ar.SerializeRelationsAtOnce(pObject);
        ar.SerializeSmartPtrsAtOnce(pObject);
        return OzmObject::MEMENTO_MODIFY_MODEL;
    });
    return true;
}

bool OzmOpMemento::AddDeleteOp(OzmObject* pObject, bool bBySmartPtr) {
    AddRecord(pObject, [=](OzmArchive& ar) -> std::int32_t {
        ar.WriteXmObject(pObject);
        return bBySmartPtr ? OzmObject::MEMENTO_DELETE_BY_SMART_PTR : OzmObject::MEMENTO_DELETE;
    });
    return true;
}

// Has no header and no stored bytes, but keeps the memento from being empty, which
// EndCurrentMemento would discard. OnLoad erases such operations before anything uses their
// header.
bool OzmOpMemento::AddNullOp() {
    m_zOperations.push_back({OzmObject::MEMENTO_NULL, nullptr, 0, {}, 0, 0, 0});
    return true;
}

// The first operation decides for the whole memento. The deque then counts it as part of the step
// before it.
bool OzmOpMemento::IsSmartPtrOp() const {
    return !IsEmpty() && m_zOperations.front().nType == OzmObject::MEMENTO_DELETE_BY_SMART_PTR;
}

bool OzmOpMemento::Clear() {
    m_zOperations.clear();
    m_zKeptAlive.clear();
    // The map is emptied before the headers are revoked, so that nothing Revoke sets off finds
    // them still included here.
    std::exchange(*m_pzHeaders, {}).ForEachValue([](OzmObjectHeader* pHeader) {
        if (pHeader) s_headerManager.Revoke(pHeader);
    });
    return true;
}

}  // namespace ozn
