#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class OzmOpMementoDeque;
class OzuFile;
template <class Value>
class FlatPointerMap;

/// Says whether another undo file may be written in the folder.
using OzmHasAvailableSpaceFunc = bool (*)(const char* pszFolder);

/// One undo step: the states that objects had before it, in a file of its own. It is loaded at most once.
class OZN_API OzmOpMemento {
public:
    /// The file goes to the deque's folder, or stays in memory when there is none or it cannot be used.
    explicit OzmOpMemento(OzmOpMementoDeque* pzDeque);
    OzmOpMemento(const OzmOpMemento&) = delete;
    OzmOpMemento& operator=(const OzmOpMemento&) = delete;
    virtual ~OzmOpMemento();

    /// Each records the object as it is now. A record that fails leaves the others intact.
    bool AddModifyOp(OzmObject* pObject);
    bool AddDeleteOp(OzmObject* pObject, bool bBySmartPtr);
    /// Records nothing, but makes the step count as one.
    bool AddNullOp();
    bool BeginStoring() { return true; }
    bool EndStoring() { return true; }

    /// Restores the recorded states, while the manager records those they replace.
    /// False for a step that began with a deletion by smart pointer, which belongs with the step before.
    bool Load() { return OnLoad(); }
    bool Clear();

    /// Never 0, and never used twice in a process.
    std::uint64_t GetID() const { return m_nId; }
    bool IsEmpty() const { return m_zOperations.empty(); }
    int GetOpCount() const { return static_cast<int>(m_zOperations.size()); }
    bool IsSmartPtrOp() const;
    /// Calls `visit` with the header of each record and whether it is of an object's end, until it answers false.
    template <class Visit>
    bool EachRecord(Visit visit) const {
        for (const Operation& zOperation : m_zOperations) {
            const bool bEnd = zOperation.nType == 0 || zOperation.nType == 1;
            if (!visit(zOperation.pHeader, bEnd)) return false;
        }
        return true;
    }
    /// Whether a record is of this object, or refers to it.
    bool IsIncluded(const OzmObjectHeader* pHeader) const;

    /// A step with this flag is undone together with the one after it.
    bool SetSkipFlg(bool bSkip) {
        m_bSkip = bSkip;
        return true;
    }
    bool IsSkipFlgExist() const { return m_bSkip; }

    OzmUndoManager* GetManager() const;

protected:
    /// Without a deque; its records are kept in memory.
    OzmOpMemento();

    virtual bool OnLoad();
    OzmModelSession* GetModelSession() const;
    /// A new file with a number for its name, which the caller owns; null if none can be made.
    OzuFile* CreateStorageFile(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace) noexcept;

private:
    friend class OzmUndoArchiveMapper;
    class Loader;

    struct Operation {
        std::int32_t nType;  ///< An OzmObject::MementoOperation, or a plug-in's own value.
        OzmObjectHeader* pHeader;
        std::uint64_t nContentsPosition;
        std::optional<std::uint64_t> nRelationsPosition;  ///< Known once the contents have been read.
        std::uint64_t nGenericRelationLists = 0;          ///< Stored in the record, with their entries.
        std::uint64_t nGenericRelationEntries = 0;
        std::uint64_t nDelayedLinks = 0;  ///< The most that one object of the record delays.
    };

    /// As CreateStorageFile, and gives the name that the system knows the file by.
    static OzuFile* OpenStorageFile(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace,
                                    std::string* pstrName) noexcept;
    template <class Write>
    void AddRecord(OzmObject* pObject, Write write);
    void Include(OzmObjectHeader* pHeader);
    /// Of a run of bytes, taken eight at a time: the words mixed in so far, and the bytes of a word begun.
    struct Digest {
        std::uint64_t nWords;
        std::uint64_t nTail;
        bool operator==(const Digest&) const = default;

        /// Carries it on over the first `nCount` bytes of the file, which follow `nBefore` bytes digested already.
        void Add(OzuFile& zFile, std::uint64_t nCount, std::uint64_t nBefore);
    };
    static constexpr Digest kDigestOfNothing{0xCBF29CE484222325, 0};

    std::vector<Operation> m_zOperations;
    /// By their own addresses. Each is registered once with the header manager.
    std::unique_ptr<FlatPointerMap<OzmObjectHeader*>> m_pzHeaders;
    std::vector<std::shared_ptr<const void>> m_zKeptAlive;
    OzmOpMementoDeque* m_pzDeque = nullptr;
    std::unique_ptr<OzuFile> m_pzStorageFile;
    /// The system's name of the storage file when it is on disk, else empty.
    std::string m_strStorageName;
    std::uint64_t m_nStoredSize = 0;
    /// Of the bytes stored, when they are in a file on disk, which others can change meanwhile.
    std::optional<Digest> m_zStoredDigest;
    std::uint64_t m_nId;
    bool m_bSkip = false;
};

/// The closed steps of one direction, oldest first, and the open step.
class OZN_API OzmOpMementoDeque {
public:
    OzmOpMementoDeque();
    OzmOpMementoDeque(const OzmOpMementoDeque&) = delete;
    OzmOpMementoDeque& operator=(const OzmOpMementoDeque&) = delete;
    virtual ~OzmOpMementoDeque();

    /// `bSkipJoinsLater` for the undo side, where a skipped record goes back together with the one after it; on the
    /// redo side it goes forward together with the one before it.
    void Initialize(OzmUndoManager* pzParent, bool bSkipJoinsLater = false) {
        m_pzParent = pzParent;
        m_bSkipJoinsLater = bSkipJoinsLater;
    }
    OzmUndoManager* GetParent() const { return m_pzParent; }

    /// For steps opened from now on. With a null or empty folder they stay in memory.
    void SetStorageFolderPath(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace);
    OzuString GetStorageFolderPath() const { return m_strStorageFolder; }
    OzmHasAvailableSpaceFunc GetHasAvailableSpaceFunc() const { return m_pfnHasAvailableSpace; }

    /// The open step, which is opened if need be.
    OzmOpMemento* GetCurrentMemento();
    bool AddModifyOp(OzmObject* pObject) { return GetCurrentMemento()->AddModifyOp(pObject); }
    bool AddDeleteOp(OzmObject* pObject, bool bBySmartPtr) {
        return GetCurrentMemento()->AddDeleteOp(pObject, bBySmartPtr);
    }
    bool AddNullOp() { return GetCurrentMemento()->AddNullOp(); }
    bool IsStoring() const { return m_pzCurrent != nullptr; }
    /// The open step, taken out of the deque; null when none is open.
    std::unique_ptr<OzmOpMemento> TakeCurrent() { return std::move(m_pzCurrent); }
    /// Puts back what TakeCurrent took, while no step is open.
    void RestoreCurrent(std::unique_ptr<OzmOpMemento> pzCurrent) {
        if (!m_pzCurrent) m_pzCurrent = std::move(pzCurrent);
    }
    /// False when no step is open, or it is empty and so discarded.
    bool EndCurrentMemento();

    bool IsEmpty() const { return m_zClosed.empty() && (!m_pzCurrent || m_pzCurrent->IsEmpty()); }
    /// The number of steps that Undo or Redo take, the open one included. Past the oldest, a record that begins with a
    /// deletion by smart pointer begins none, nor with `bExcludeSkipped` one that a skip flag ties to its neighbour.
    int GetCount(bool bExcludeSkipped) const;
    /// Drops the oldest closed steps while GetCount(true) is above `nCount`, each step whole.
    void SetCount(int nCount);

    /// The newest closed step, or null.
    OzmOpMemento* Back() const { return m_zClosed.empty() ? nullptr : m_zClosed.back().get(); }
    std::unique_ptr<OzmOpMemento> TakeBack();
    void PopBack() { TakeBack(); }
    void PopFront();
    /// The closed step of that id, or null.
    OzmOpMemento* Find(std::uint64_t nId) const;
    /// False unless it is one of the closed steps.
    bool SetSkipFlg(OzmOpMemento* pzMemento, bool bSkip);

    bool IsIncluded(const OzmObjectHeader* pHeader) const;
    bool Clear();

protected:
    /// The deque owns the result.
    virtual OzmOpMemento* OnCreateMemento();

private:
    std::unique_ptr<OzmOpMemento> m_pzCurrent;
    std::deque<std::unique_ptr<OzmOpMemento>> m_zClosed;
    OzmUndoManager* m_pzParent = nullptr;
    OzuString m_strStorageFolder;
    OzmHasAvailableSpaceFunc m_pfnHasAvailableSpace = nullptr;
    bool m_bSkipJoinsLater = false;
};

}  // namespace ozn
