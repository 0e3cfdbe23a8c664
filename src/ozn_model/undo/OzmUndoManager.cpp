#include "ozn/model/undo/OzmUndoManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ozn/model/object/OzmHeaderManager.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/archive/FlatPointerMap.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/undo/OzmDerivedStateScope.h"

namespace ozn {
namespace {

/// Gives a variable a value until the result is destroyed.
template <class T>
auto st_Override(T& variable, T value) {
    return OzuScopeExit([&variable, old = std::exchange(variable, value)] { variable = old; });
}

}  // namespace

OzmUndoManager::OzmUndoManager(int nUndoCount)
    : m_pzRegisteredHeaders(std::make_unique<FlatPointerMap<OzmObjectHeader*>>()),
      m_nUndoCount(std::max(nUndoCount, 0)) {
    m_zUndoMem.Initialize(this, true);
    m_zRedoMem.Initialize(this);
}

OzmUndoManager::~OzmUndoManager() {
    ReleaseObject();
    m_pzDerivedStep.reset();
    m_zUndoMem.Clear();
    m_zRedoMem.Clear();
}

void OzmUndoManager::Enable(bool bEnable) {
    m_bEnabled = bEnable;
    if (!bEnable) Clear();
}

void OzmUndoManager::SetUndoCount(int nCount) {
    nCount = std::max(nCount, 0);
    CheckForce();
    // What reads built waits apart, so no count meets it; with no history left it is part of the model as it is.
    m_zUndoMem.SetCount(nCount);
    m_zRedoMem.SetCount(nCount);
    if (nCount == 0) DropDerivedStep();
    ReleaseObject_HoldByOther();
    m_nUndoCount = nCount;
}

void OzmUndoManager::SetStorageFolderPath(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace) {
    m_zUndoMem.SetStorageFolderPath(pszFolder, pfnHasAvailableSpace);
    m_zRedoMem.SetStorageFolderPath(pszFolder, pfnHasAvailableSpace);
}

// ---- Recording ----

void OzmUndoManager::RejoinDerivedStep() noexcept {
    // What reads built joins the first record that follows it, as the start of the step.
    if (m_bUseUndoMem && !m_bLoading && !m_zUndoMem.IsStoring()) {
        m_zUndoMem.RestoreCurrent(std::move(m_pzDerivedStep));
        m_bOpenStepIsDerived = true;
    }
}

bool OzmUndoManager::PrepareToRecord() {
    DropLostHistory();
    return IsActive() && m_bMemorize && !m_bReleasing;
}

void OzmUndoManager::MarkRecorded(OzmObject* pObject) {
    OzmObjectHeader* pHeader = pObject->PrepareObjectHeader();
    (*m_pzRegisteredHeaders)[pHeader] = pHeader;
    OzmObjectAccess::SetDirtyFlag(*pObject, true);
    if (m_nDerivedBuilds != 0 && m_bUseUndoMem && !m_bLoading) m_zBuiltByReads.push_back(pHeader);
}

void OzmUndoManager::Forget(OzmObject* pObject) noexcept {
    m_pzRegisteredHeaders->Erase(pObject->GetObjectHeader());
    OzmObjectAccess::SetDirtyFlag(*pObject, false);
    if (m_pToldDeletion == pObject) m_pToldDeletion = nullptr;
}

void OzmUndoManager::ResetRegisteredElemSet() {
    m_zBuiltByReads.clear();
    m_nSettledBuilds = 0;
    std::exchange(*m_pzRegisteredHeaders, {}).ForEachValue([](const OzmObjectHeader* pHeader) {
        if (OzmObject* pObject = pHeader->GetObject()) OzmObjectAccess::SetDirtyFlag(*pObject, false);
    });
}

void OzmUndoManager::OnCreate(OzmObject* pObject) {
    if (!PrepareToRecord()) return;
    try {
        MarkRecorded(pObject);
    } catch (...) {
        // The object goes again with the failed creation. It was never part of the model, so its end is no change to
        // record: a record of it would bring it back on undo, with nothing to hold it.
        m_pzRegisteredHeaders->Erase(pObject->GetObjectHeader());
        OzmObjectAccess::SetDirtyFlag(*pObject, true);
        throw;
    }
}

void OzmUndoManager::OnPreChange(OzmObject* pObject) {
    const bool bDeletionUnderWay = OzmObjectAccess::NoteChangeInElementDeletion(m_pzSession);
    if (m_zToldChange.pObject) m_zToldChange = {};
    if (m_bReleasing) return Rescue(pObject);
    if (!PrepareToRecord()) {
        if (!m_bMemorize) [[unlikely]]
            NoteUnrecordedEdit();
        return;
    }
    if (pObject->IsDirty()) return;
    if (IsKnownToDerivedStep(*pObject)) {
        // Recorded or made in this step already: once is enough, but an edit makes the step one of the caller's.
        if (m_nDerivedBuilds == 0) {
            MakeOpenStepReal();
            NoteToldChange(pObject, ToldChange::MadeReal);
        }
        return;
    }
    try {
        MarkRecorded(pObject);
        const auto zInProgress = st_Override(m_nRecordsInProgress, m_nRecordsInProgress + 1);
        OzmOpMementoDeque* pzTarget = RecordTarget();
        const bool bOpens = !pzTarget->IsStoring();
        const bool bJoins = m_bOpenStepIsDerived;
        pzTarget->AddModifyOp(pObject);
        NoteRecord(bOpens);
        if ((bOpens || bJoins) && m_nDerivedBuilds == 0 && m_bUseUndoMem && !m_bLoading) {
            NoteToldChange(pObject, bOpens ? ToldChange::Opened : ToldChange::MadeReal);
        }
    } catch (...) {
        Forget(pObject);
        if (OzmObjectAccess::IsDeletionInProgress(m_pzSession) || bDeletionUnderWay) {
            return LoseHistory("OzmUndoManager::OnPreChange");
        }
        // A load goes on with the edit if something swallows the failure.
        m_bHistoryLost |= m_bUndoing;
        RethrowLogged("OzmUndoManager::OnPreChange");
    }
}

void OzmUndoManager::NoteToldChange(const OzmObject* pObject, ToldChange eWhat) noexcept {
    m_zToldChange = {pObject, m_zUndoMem.IsStoring() ? m_zUndoMem.GetCurrentMemento()->GetID() : 0, eWhat};
}

void OzmUndoManager::TakeBackChange(const OzmObject* pObject) noexcept {
    const auto [pTold, nStep, eWhat] = std::exchange(m_zToldChange, {});
    if (!pObject || pTold != pObject || !m_zUndoMem.IsStoring() || m_zUndoMem.GetCurrentMemento()->GetID() != nStep) {
        return;
    }
    if (eWhat == ToldChange::Opened) {
        // The step holds this record alone, of an object that stays as it was.
        m_zUndoMem.TakeCurrent();
        Forget(const_cast<OzmObject*>(pObject));
        return;
    }
    // What reads built goes apart again, its objects' flags clear as between reads, while what the caller made in
    // between stays marked as new. The record of the object, if it joined, brings back the state that it keeps.
    m_pzDerivedStep = m_zUndoMem.TakeCurrent();
    for (const OzmObjectHeader* pHeader : m_zBuiltByReads) {
        if (m_pzRegisteredHeaders->Get(pHeader) == nullptr) continue;
        if (OzmObject* pBuilt = pHeader->GetObject()) OzmObjectAccess::SetDirtyFlag(*pBuilt, false);
    }
    OzmObjectAccess::SetDirtyFlag(*const_cast<OzmObject*>(pObject), false);
}

void TakeBackRefusedNotice(OzmUndoManager& zUndo, const OzmModelEvent& zEvent) noexcept {
    if (zEvent.m_eEventId == OzmModelEvent::EVENT_PRE_CHANGE) zUndo.TakeBackChange(zEvent.m_pObject);
}

void OzmUndoManager::RecordDeletion(OzmObject* pObject, bool bBySmartPtr) {
    const bool bKnown = IsKnownToDerivedStep(*pObject);
    // Between reads only what the caller made in this step is dirty. Never linked, it ends as it began, outside the
    // model: letting it go is no edit, and must not turn what the reads built into a step of the caller's.
    if (bKnown && !pObject->IsDirty() && m_nDerivedBuilds == 0 && PrepareToRecord()) MakeOpenStepReal();
    const bool bWasDirty = pObject->IsDirty();
    const bool bWasRegistered = m_pzRegisteredHeaders->Erase(pObject->GetObjectHeader());
    const bool bRecord = !pObject->IsDirty() && !bKnown && PrepareToRecord();
    if (!m_bMemorize && !pObject->IsDirty()) [[unlikely]]
        NoteUnrecordedEdit();
    // From here on the object is falling apart, and must be neither recorded nor rescued.
    if (bRecord || m_bReleasing) OzmObjectAccess::SetDirtyFlag(*pObject, true);
    // A listener after this one may still refuse the deletion. A dirty object tells Forget of its end, which ends
    // the note, so that no later object at its address is taken for it.
    m_pToldDeletion = pObject->IsDirty() ? pObject : nullptr;
    m_bToldDeletionWasDirty = bWasDirty;
    m_bToldDeletionWasRegistered = bWasRegistered;
    m_bToldDeletionRecorded = false;
    if (!bRecord) return;
    try {
        const auto zInProgress = st_Override(m_nRecordsInProgress, m_nRecordsInProgress + 1);
        OzmOpMementoDeque* pzTarget = RecordTarget();
        const bool bOpens = !pzTarget->IsStoring();
        pzTarget->AddDeleteOp(pObject, bBySmartPtr);
        NoteRecord(bOpens);
        m_bToldDeletionRecorded = true;
        // A letting go that opens a step may turn out to have ended only what nothing in the history knows.
        if (bBySmartPtr && bOpens && m_bUseUndoMem && !m_bLoading && !m_bUndoing && m_nLetGoStep == 0) {
            m_nLetGoStep = m_zUndoMem.GetCurrentMemento()->GetID();
        }
    } catch (...) {
        LoseHistory("OzmUndoManager::OnDelete");
    }
}

void OzmUndoManager::EndLetGo() noexcept {
    const std::uint64_t nStep = std::exchange(m_nLetGoStep, 0);
    if (!m_zUndoMem.IsStoring() || m_zUndoMem.GetCurrentMemento()->GetID() != nStep) return;
    std::unique_ptr<OzmOpMemento> pzStep = m_zUndoMem.TakeCurrent();
    // Nothing but ends, of objects that no other step names: what went was outside the model, never linked, and
    // its end leaves no trace. Anything else that the end changed keeps the step.
    const bool bNoTrace = pzStep->EachRecord([this](const OzmObjectHeader* pHeader, bool bEnd) {
        return bEnd && !m_zUndoMem.IsIncluded(pHeader) && !m_zRedoMem.IsIncluded(pHeader);
    });
    if (!bNoTrace) m_zUndoMem.RestoreCurrent(std::move(pzStep));
}

void OzmUndoManager::TakeBackDeletion(OzmObject* pObject) noexcept {
    if (!pObject || std::exchange(m_pToldDeletion, nullptr) != pObject) return;
    OzmObjectAccess::SetDirtyFlag(*pObject, m_bToldDeletionWasDirty);
    if (m_bToldDeletionRecorded) {
        // The open step would bring the object back on undo and end it again on redo, while it lives on meanwhile.
        LoseHistory("OzmUndoManager::TakeBackDeletion");
        OzmObjectAccess::SetDirtyFlag(*pObject, false);
        return;
    }
    if (!m_bToldDeletionWasRegistered) return;
    // Recorded in this step before its deletion was told: the step's end clears its flag as before.
    try {
        OzmObjectHeader* pHeader = pObject->GetObjectHeader();
        (*m_pzRegisteredHeaders)[pHeader] = pHeader;
    } catch (...) {
        LoseHistory("OzmUndoManager::TakeBackDeletion");
        OzmObjectAccess::SetDirtyFlag(*pObject, false);
    }
}

void OzmUndoManager::AddNullOperation() {
    if (!PrepareToRecord()) return;
    OzmOpMementoDeque* pzTarget = RecordTarget();
    const bool bOpens = !pzTarget->IsStoring();
    pzTarget->AddNullOp();
    NoteRecord(bOpens);
}

void OzmUndoManager::NoteRecord(bool bOpenedStep) {
    if (!m_bUseUndoMem) return;
    if (m_bLoading) {
        // What a playback records belongs to the step that it makes.
        if (bOpenedStep) m_bOpenStepIsDerived = false;
        return;
    }
    if (m_nDerivedBuilds == 0) {
        MakeOpenStepReal();
    } else if (bOpenedStep) {
        m_bOpenStepIsDerived = true;
    }
}

bool OzmUndoManager::IsRegistered(const OzmObject& zObject) const {
    return m_pzRegisteredHeaders->Get(zObject.GetObjectHeader()) != nullptr;
}

void OzmUndoManager::MakeOpenStepReal() noexcept {
    if (m_pzDerivedStep && !m_zUndoMem.IsStoring()) {
        m_zUndoMem.RestoreCurrent(std::move(m_pzDerivedStep));
        m_bOpenStepIsDerived = true;
    }
    if (!std::exchange(m_bOpenStepIsDerived, false)) return;
    m_pzRegisteredHeaders->ForEachValue([](const OzmObjectHeader* pHeader) {
        if (OzmObject* pObject = pHeader->GetObject()) OzmObjectAccess::SetDirtyFlag(*pObject, true);
    });
}

void OzmUndoManager::SettleDerivedStep() noexcept {
    if (m_nDerivedBuilds != 0) return;
    // Only what this read touched, so that many reads in a row cost no more than one. The list keeps what reads
    // built while the step is theirs, so that a refused edit can tell it from what the caller made between them.
    if (IsOpenStepDerived()) {
        for (std::size_t n = m_nSettledBuilds; n != m_zBuiltByReads.size(); ++n) {
            const OzmObjectHeader* pHeader = m_zBuiltByReads[n];
            if (m_pzRegisteredHeaders->Get(pHeader) == nullptr) continue;
            if (OzmObject* pObject = pHeader->GetObject()) OzmObjectAccess::SetDirtyFlag(*pObject, false);
            m_zBuiltByReads[m_nSettledBuilds++] = pHeader;
        }
    }
    m_zBuiltByReads.resize(m_nSettledBuilds);
    // Out of the deque until an edit follows, so that counting, trimming and closing steps never meet it.
    if (IsOpenStepDerived() && !m_pzDerivedStep) {
        m_pzDerivedStep = m_zUndoMem.TakeCurrent();
        m_bOpenStepIsDerived = false;
    }
}

void OzmUndoManager::NoteUnrecordedEdit() noexcept {
    // Recording is off at the caller's wish, not for a playback or for taking back a failed edit, and the model
    // changes as it is, with what reads built: undoing that later would take the edit along.
    if (!HasDerivedStep() || m_bMemorize || !IsActive() || m_bLoading || m_bUndoing || m_bReleasing) return;
    if (EditStateOf(m_pzSession).nTakingBack == 0) DropDerivedStep();
}

void OzmUndoManager::DropDerivedStep() noexcept {
    if (!HasDerivedStep()) return;
    if (IsOpenStepDerived()) m_zUndoMem.TakeCurrent();
    m_pzDerivedStep.reset();
    m_bOpenStepIsDerived = false;
    ResetRegisteredElemSet();
}

void OzmUndoManager::LoseHistory(const char* pszLogName) noexcept {
    ClearCaught(pszLogName, "ignore unexpected exception");
    m_bHistoryLost = true;
    ResetRegisteredElemSet();
}

void OzmUndoManager::DropLostHistory() {
    if (m_bHistoryLost && !m_bUndoing && m_nRecordsInProgress == 0 &&
        !OzmObjectAccess::IsDeletionInProgress(m_pzSession) &&
        !OzmObjectAccess::IsElementDeletionInProgress(m_pzSession)) {
        DropSteps();
        // Nothing was thrown at the caller, whose edit went through; the listeners are the only ones to tell.
        ThrowOnFailToSaveFile();
    }
}

// ---- Steps ----

bool OzmUndoManager::CheckForce(std::uint64_t* pId) {
    DropLostHistory();
    if (!IsEnableCheckForce()) return false;
    if (!m_zUndoMem.EndCurrentMemento()) return true;
    if (pId) *pId = m_zUndoMem.Back()->GetID();

    s_headerManager.DeleteAllKeptHaederForUbrInternalUse();
    ResetRegisteredElemSet();
    m_zRedoMem.Clear();
    m_zUndoMem.SetCount(m_nUndoCount);
    ReleaseObject_HoldByOther();
    return true;
}

bool OzmUndoManager::RemoveCheckPoint(std::uint64_t nId) {
    if (!IsEnableUndo()) return false;
    OzmOpMemento* pzMemento = m_zUndoMem.Find(nId);
    if (!IsChangeOccured() && pzMemento == m_zUndoMem.Back()) return false;
    return m_zUndoMem.SetSkipFlg(pzMemento, true);
}

void OzmUndoManager::DropSteps() {
    m_zUndoMem.Clear();
    m_zRedoMem.Clear();
    m_pzDerivedStep.reset();
    ResetRegisteredElemSet();
    m_bHistoryLost = false;
    m_bOpenStepIsDerived = false;
}

void OzmUndoManager::Clear() {
    DropSteps();
    ReleaseObject();
}

void OzmUndoManager::ClearUndo() {
    CheckForce();
    m_zUndoMem.Clear();
    // What reads built stays apart, to be taken back before a redo, which expects the model as the last undo left
    // it; without a redo it is part of the model as it is.
    if (m_zRedoMem.IsEmpty()) DropDerivedStep();
    ReleaseObject_HoldByOther();
}

void OzmUndoManager::ClearRedo() {
    DropLostHistory();
    m_zRedoMem.Clear();
    ReleaseObject_HoldByOther();
}

// ---- Playing back ----

bool OzmUndoManager::LoadBack(OzmOpMementoDeque& zSource) try {
    // Out of the deque first, where no listener can reach it.
    const std::unique_ptr<OzmOpMemento> pzMemento = zSource.TakeBack();
    const auto zLoading = st_Override(m_bLoading, true);
    return !pzMemento || pzMemento->Load();
} catch (...) {
    m_bMemorize = true;
    Clear();
    throw;
}

void OzmUndoManager::RevertDerivedStep() try {
    const std::unique_ptr<OzmOpMemento> pzDerived = m_pzDerivedStep       ? std::move(m_pzDerivedStep)
                                                    : IsOpenStepDerived() ? m_zUndoMem.TakeCurrent()
                                                                          : nullptr;
    if (!pzDerived) return;
    m_bOpenStepIsDerived = false;
    ResetRegisteredElemSet();
    {
        const auto zLoading = st_Override(m_bLoading, true);
        const auto zTarget = st_Override(m_bUseUndoMem, true);
        pzDerived->Load();
    }
    // The way back to what the reads built is not kept: the next read builds it again.
    m_zUndoMem.TakeCurrent();
    ResetRegisteredElemSet();
    ReleaseObject_HoldByOther();
} catch (...) {
    m_bMemorize = true;
    Clear();
    throw;
}

bool OzmUndoManager::EndOppositeStep(bool bSkip) {
    const bool bLost = m_bHistoryLost;
    if (bLost) {
        Clear();
        ThrowOnFailToSaveFile();
    }
    OzmOpMementoDeque* pzTarget = GetCurrentMem();
    // Every step played leaves one to play it again, even one that changed nothing; but when the history went, what
    // was played has no way back, and an empty step in its place would claim one.
    if (OzmOpMemento* pzOpen = IsActive() && !bLost ? pzTarget->GetCurrentMemento() : nullptr;
        pzOpen && pzOpen->IsEmpty()) {
        pzOpen->AddNullOp();
    }
    const bool bClosed = pzTarget->EndCurrentMemento();
    if (bClosed) pzTarget->Back()->SetSkipFlg(bSkip);
    ResetRegisteredElemSet();
    ReleaseObject_HoldByOther();
    return bClosed;
}

bool OzmUndoManager::Undo() try {
    // A history that a deletion cost goes now, and is told, even though there is then nothing to undo.
    DropLostHistory();
    if (!IsEnableUndo() || !ThrowOnCanUndo()) return false;
    const auto zUndoing = st_Override(m_bUndoing, true);
    const auto isBackSkipped = [this] { return m_zUndoMem.Back() && m_zUndoMem.Back()->IsSkipFlgExist(); };

    // The flag ties a redo step to the next one, so it is dropped while the later steps of a chain have left none.
    for (bool bFirst = true, bChainRecorded = false;; bFirst = false) {
        ThrowOnPreUndo();
        RevertDerivedStep();
        CheckForce();
        {
            const auto zTarget = st_Override(m_bUseUndoMem, false);
            const bool bSkip = isBackSkipped() && (bFirst || bChainRecorded);
            // Deletions by smart pointer are undone together with the step before them.
            while (!LoadBack(m_zUndoMem) && !m_bHistoryLost) continue;
            bChainRecorded |= EndOppositeStep(bSkip);
        }
        ThrowOnPostUndo();

        if (!isBackSkipped()) return true;
        if (!IsEnableUndo() || !ThrowOnCanUndo()) return false;
    }
} catch (...) {
    RethrowLogged("OzmUndoManager::Undo");
}

bool OzmUndoManager::Redo() try {
    DropLostHistory();
    if (!IsEnableRedo() || !ThrowOnCanUndo()) return false;
    const auto zUndoing = st_Override(m_bUndoing, true);

    for (std::uint64_t nLastClosed = 0;;) {
        const bool bSkip = m_zRedoMem.Back() && m_zRedoMem.Back()->IsSkipFlgExist();
        ThrowOnPreUndo();
        RevertDerivedStep();
        ResetRegisteredElemSet();
        LoadBack(m_zRedoMem);
        if (EndOppositeStep(bSkip) && m_zUndoMem.Back()) nLastClosed = m_zUndoMem.Back()->GetID();
        ThrowOnPostUndo();

        if (!bSkip || m_zRedoMem.IsEmpty()) {
            // The chain ends with the last step that it left, which must not be tied to a later edit.
            OzmOpMemento* pzLast = m_zUndoMem.Back();
            if (pzLast && pzLast->GetID() == nLastClosed) pzLast->SetSkipFlg(false);
            return true;
        }
        if (!IsEnableRedo() || !ThrowOnCanUndo()) return false;
    }
} catch (...) {
    RethrowLogged("OzmUndoManager::Redo");
}

// ---- State built by reads ----

OzmDerivedStateScope::OzmDerivedStateScope(const OzmObject& zBuilder) {
    if (const OzmModelSession* pzSession = OzmObjectAccess::GetSession(zBuilder))
        m_pzUndo = pzSession->GetUndoManager();
    if (m_pzUndo) ++m_pzUndo->m_nDerivedBuilds;
}

OzmDerivedStateScope::~OzmDerivedStateScope() {
    if (m_pzUndo && --m_pzUndo->m_nDerivedBuilds == 0) m_pzUndo->SettleDerivedStep();
}

// ---- Restored objects ----

bool OzmUndoManager::IsIncluded(const OzmObjectHeader* pHeader) const {
    return m_zUndoMem.IsIncluded(pHeader) || m_zRedoMem.IsIncluded(pHeader) ||
           (m_pzDerivedStep && m_pzDerivedStep->IsIncluded(pHeader));
}

void OzmUndoManager::HoldObject(std::list<OzmObjectPtr>& zObjects) {
    // An object that is held twice loses its first hold in the next ReleaseObject_HoldByOther.
    m_zHeldObjects.insert(m_zHeldObjects.end(), zObjects.begin(), zObjects.end());
}

void OzmUndoManager::PrepareToHold(std::size_t nObjects) { m_zHeldObjects.reserve(m_zHeldObjects.size() + nObjects); }

void OzmUndoManager::PrepareToNote(std::size_t nObjects) { m_pzRegisteredHeaders->Reserve(nObjects); }

void OzmUndoManager::Rescue(OzmObject* pObject) {
    const OzmObjectHeader* pHeader = pObject->GetObjectHeader();
    if (pHeader && pHeader->GetRefCount() != 0 && IsIncluded(pHeader)) m_zHeldObjects.emplace_back(pObject);
}

void OzmUndoManager::ReleaseObject_HoldByOther() {
    const auto zReleasing = st_Override(m_bReleasing, true);
    const auto sweep = [this] {
        for (OzmObjectPtr& pzObject : std::exchange(m_zHeldObjects, {})) {
            const OzmObjectHeader* pHeader = pzObject.GetObjectHeader();
            if (pzObject && pHeader->GetRefCount() == 1 && IsIncluded(pHeader)) m_zHeldObjects.push_back(pzObject);
            pzObject.Reset();
        }
    };
    sweep();
    sweep();  // Most of what the first sweep rescued has other holders.
}

void OzmUndoManager::ReleaseObject() {
    const auto zSilence = st_Override(m_bMemorize, false);
    for (OzmObjectPtr& pzObject : std::exchange(m_zHeldObjects, {})) pzObject.Reset();
}

}  // namespace ozn
