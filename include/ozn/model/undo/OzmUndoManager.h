#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/session/OzmModelEvent.h"
#include "ozn/model/undo/OzmOpMemento.h"
#include "ozn/model/undo/OzmUndoEvent.h"

namespace ozn {

/// Records edits in steps and plays them back. Off until Enable(true).
///
/// Undo and Redo replace the objects they restore. Smart pointers follow; raw pointers, list views and iterators
/// do not. A step opens with the first change or deletion of an object that existed before it; creating objects
/// opens none. Any open step ends redo, even one that only holds the release of the last pointer to an object.
/// What a getter builds on first use (an owner's scope, an occurrence's children) is not a step of its own and ends
/// no redo: it joins the next edit's step, and Undo or Redo first takes it back when no edit followed it.
///
/// When a record cannot be written, PreChange throws before the edit is made. A deletion cannot be stopped
/// halfway: there the failure is logged, the history dropped, and the listeners hear FailToSaveFile.
class OZN_API OzmUndoManager : public OzmUndoEventDispatcher, public OzmModelEventListener {
public:
    explicit OzmUndoManager(int nUndoCount);
    ~OzmUndoManager() override;

    void SetModelSession(OzmModelSession* pzSession) { m_pzSession = pzSession; }

    /// Disabling drops the history.
    void Enable(bool bEnable);
    bool IsEnable() const { return m_bEnabled; }
    /// While masked, Check does nothing.
    void Mask(bool bMask) { m_bMasked = bMask; }
    bool IsMask() const { return m_bMasked; }
    /// While off, edits are not recorded. Undo and Redo switch it on. What getters built before an edit made while it
    /// is off then stays with that edit, no longer waiting to join the next step.
    void SetMemorize(bool bMemorize) { m_bMemorize = bMemorize; }
    bool IsSetMemorize() const { return m_bMemorize; }
    bool IsUndoing() const { return m_bUndoing; }

    /// How many steps are kept; 0 switches recording off. Setting it closes the open step.
    int GetUndoCount() const { return m_nUndoCount; }
    void SetUndoCount(int nCount);
    /// Has later steps kept in files, one each, while `pfnHasAvailableSpace` (which may be null) agrees.
    void SetStorageFolderPath(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace = nullptr);

    /// Whether a step is open.
    bool IsChangeOccured() const { return !m_bHistoryLost && m_zUndoMem.IsStoring() && !IsOpenStepDerived(); }
    bool IsEnableCheckForce() const { return IsActive() && IsChangeOccured(); }
    bool IsEnableCheck() const { return !m_bMasked && IsEnableCheckForce(); }
    /// Closes the open step; false when there is none. `pId` receives a handle for RemoveCheckPoint.
    bool CheckForce(std::uint64_t* pId = nullptr);
    /// The same, unless masked.
    bool Check(std::uint64_t* pId = nullptr) { return !m_bMasked && CheckForce(pId); }
    /// Merges a closed step into the one after it, which must at least be open.
    bool RemoveCheckPoint(std::uint64_t nId);
    /// Opens a step without changing anything.
    void AddNullOperation();

    bool IsEnableUndo() const {
        return IsActive() && (m_zUndoMem.Back() || (!IsOpenStepDerived() && !m_zUndoMem.IsEmpty()));
    }
    bool IsEnableRedo() const { return IsActive() && !IsChangeOccured() && !m_zRedoMem.IsEmpty(); }
    /// Closes the open step first. False when there is nothing to do or a listener vetoes.
    /// A failure while a step is loaded drops the history; recording goes on.
    bool Undo();
    bool Redo();

    void Clear();
    void ClearUndo();
    void ClearRedo();

protected:
    OzmUndoManager() : OzmUndoManager(0) {}

    void OnCreate(OzmObject* pObject) override;
    void OnDelete(OzmObject* pObject) override { RecordDeletion(pObject, false); }
    void OnDeleteBySmartPtr(OzmObject* pObject) override { RecordDeletion(pObject, true); }
    void OnPreChange(OzmObject* pObject) override;

    /// The deque that receives new records.
    OzmOpMementoDeque* GetCurrentMem() { return m_bUseUndoMem ? &m_zUndoMem : &m_zRedoMem; }
    void ChangeTargetMem() { m_bUseUndoMem = !m_bUseUndoMem; }
    void UseUndoMem() { m_bUseUndoMem = true; }
    void UseRedoMem() { m_bUseUndoMem = false; }
    bool IsIncluded(const OzmObjectHeader* pHeader) const;

    /// Ends the open step for the objects: their next change is recorded again.
    void ResetRegisteredElemSet();

    /// Keeps restored objects alive until it is known whether anything else wants them.
    void HoldObject(std::list<OzmObjectPtr>& zObjects);
    /// Makes room, so that holding that many more cannot fail.
    void PrepareToHold(std::size_t nObjects);
    /// Keeps only those that nothing else holds and the history still names.
    void ReleaseObject_HoldByOther();
    void ReleaseObject();

private:
    friend class OzmObject;
    friend class OzmCompRep;
    friend class OzmOpMemento;
    friend class OzmDerivedStateScope;
    friend void TakeBackRefusedNotice(OzmUndoManager& zUndo, const OzmModelEvent& zEvent) noexcept;

    /// Makes room to note this many further objects as changed or created, so that an edit that calls it first
    /// needs no memory for noting them.
    void PrepareToNote(std::size_t nObjects);

    bool IsActive() const { return m_bEnabled && m_nUndoCount != 0 && !m_bHistoryLost; }
    bool PrepareToRecord();
    void MarkRecorded(OzmObject* pObject);
    /// For an object that leaves the session, or whose record failed.
    void Forget(OzmObject* pObject) noexcept;
    void RecordDeletion(OzmObject* pObject, bool bBySmartPtr);
    /// For a deletion whose notice was refused after this manager heard it: the object lives on, so what the notice
    /// did to it here is taken back, and a record of its end, which did not come, costs the history.
    void TakeBackDeletion(OzmObject* pObject) noexcept;
    /// After the deletion by smart pointer that opened a step: drops the step if it holds nothing that matters.
    void EndLetGo() noexcept;
    bool IsLetGoUnderWay() const noexcept { return m_nLetGoStep != 0; }
    /// What hearing the last pre-change notice did to the steps: it opened one, or made what reads built one of the
    /// caller's. A listener after this one that refuses the edit takes it back.
    enum class ToldChange { None, Opened, MadeReal };
    void NoteToldChange(const OzmObject* pObject, ToldChange eWhat) noexcept;
    /// For an edit refused at the pre-change notice of the object, after this manager heard it: the history is as
    /// before the notice.
    void TakeBackChange(const OzmObject* pObject) noexcept;
    /// An object that we release may take others with it, unrecorded. Holds one of those if the history needs it.
    void Rescue(OzmObject* pObject);
    void LoseHistory(const char* pszLogName) noexcept;
    void DropLostHistory();
    void DropSteps();

    /// The open step holds nothing but what reads have built since the last step or playback, while a read builds.
    bool IsOpenStepDerived() const { return m_bOpenStepIsDerived && m_zUndoMem.IsStoring(); }
    /// What reads have built since the last step or playback, open or waiting apart.
    bool HasDerivedStep() const { return m_pzDerivedStep || IsOpenStepDerived(); }
    /// The deque for the next record, which first takes back what reads built, waiting apart, as its open step.
    OzmOpMementoDeque* RecordTarget() {
        if (m_pzDerivedStep) [[unlikely]]
            RejoinDerivedStep();
        return GetCurrentMem();
    }
    void RejoinDerivedStep() noexcept;
    /// Where no history is left: what reads built becomes part of the model as it is, recorded nowhere.
    void DropDerivedStep() noexcept;
    /// For a change that goes unrecorded: one that the caller makes with recording off leaves what reads built
    /// before it as plain state too, so that no later undo takes the change back with it.
    void NoteUnrecordedEdit() noexcept;
    /// Tells a derived record from an edit, after a record went to the current deque.
    void NoteRecord(bool bOpenedStep);
    /// An object that the open derived step already recorded or made.
    /// Between reads the objects of a derived step keep their dirty flags clear, so that an edit of one reaches us.
    bool IsKnownToDerivedStep(const OzmObject& zObject) const {
        return HasDerivedStep() && !m_bLoading && m_bUseUndoMem && IsRegistered(zObject);
    }
    bool IsRegistered(const OzmObject& zObject) const;
    /// An edit joins the derived step, which becomes an ordinary one.
    void MakeOpenStepReal() noexcept;
    /// After the outermost read: lets the next edit of what it touched reach the manager.
    void SettleDerivedStep() noexcept;
    /// Plays back what reads have built, unrecorded, so that the model is as the last step or playback left it.
    void RevertDerivedStep();
    bool LoadBack(OzmOpMementoDeque& zSource);
    bool EndOppositeStep(bool bSkip);

    /// Of the objects marked dirty in the open step, by their own addresses.
    std::unique_ptr<FlatPointerMap<OzmObjectHeader*>> m_pzRegisteredHeaders;
    OzmOpMementoDeque m_zUndoMem;
    OzmOpMementoDeque m_zRedoMem;
    /// What reads built, out of the deque between reads and until the next record.
    std::unique_ptr<OzmOpMemento> m_pzDerivedStep;
    std::vector<OzmObjectPtr> m_zHeldObjects;
    /// Registered by reads while the open step is theirs; those before the settled count by reads that have ended.
    std::vector<const OzmObjectHeader*> m_zBuiltByReads;
    std::size_t m_nSettledBuilds = 0;
    OzmModelSession* m_pzSession = nullptr;
    int m_nUndoCount;
    int m_nRecordsInProgress = 0;
    int m_nDerivedBuilds = 0;  ///< Nested reads that build state on first use.
    bool m_bUseUndoMem = true;
    bool m_bEnabled = false;
    bool m_bMasked = false;
    bool m_bMemorize = true;
    bool m_bUndoing = false;
    bool m_bReleasing = false;
    bool m_bLoading = false;
    bool m_bOpenStepIsDerived = false;
    bool m_bStorageFailureReported = false;  ///< Steps fell back to memory for want of a file, and that was told.
    bool m_bHistoryLost = false;             ///< A record is missing. The steps go as soon as nothing is using them.
    /// The object whose deletion notice was heard last while it lives, and what hearing it did here.
    const OzmObject* m_pToldDeletion = nullptr;
    bool m_bToldDeletionWasDirty = false;
    bool m_bToldDeletionWasRegistered = false;
    bool m_bToldDeletionRecorded = false;
    std::uint64_t m_nLetGoStep = 0;  ///< The step that the letting go under way opened.
    struct {
        const OzmObject* pObject = nullptr;
        std::uint64_t nStep = 0;
        ToldChange eWhat = ToldChange::None;
    } m_zToldChange;
};

}  // namespace ozn
