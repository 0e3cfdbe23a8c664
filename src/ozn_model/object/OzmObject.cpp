#include "ozn/model/object/OzmObject.h"

#include <utility>

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/relation/OzmRelationHoldWatch.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

/// Counts the object's deletion in its session's edit state while it runs.
auto st_CountDeletion(const OzmObject& zObject) {
    OzmEditState& zState = EditStateOf(zObject);
    ++zState.nDeletions;
    return OzuScopeExit([&zState] { --zState.nDeletions; });
}

OzmUndoManager* st_UndoOf(const OzmObject& zObject) noexcept {
    const OzmObjectFamily* pzFamily = zObject.GetObjectFamily();
    const OzmModelSession* pzSession = pzFamily ? pzFamily->GetModelSession() : nullptr;
    return pzSession ? pzSession->GetUndoManager() : nullptr;
}

}  // namespace

bool OzmObjectAccess::IsDeletionInProgress(OzmModelSession* pzSession) noexcept {
    return EditStateOf(pzSession).nDeletions != 0;
}

OzmObjectAccess::ElementDeletionScope::ElementDeletionScope(const OzmObject& zObject) noexcept
    : m_zState(EditStateOf(zObject)) {
    if (m_zState.nElementDeletions++ == 0) m_zState.bElementDeletionChanged = false;
}

OzmObjectAccess::ElementDeletionScope::~ElementDeletionScope() { --m_zState.nElementDeletions; }

bool OzmObjectAccess::IsElementDeletionInProgress(OzmModelSession* pzSession) noexcept {
    return EditStateOf(pzSession).nElementDeletions != 0;
}

// The header may by now belong to another instance, so it is left alone.
OzmObject::~OzmObject() { SetObjectFamily(nullptr); }

void OzmObject::SetObjectFamily(OzmObjectFamily* pzFamily) {
    // The session that the object leaves will not hear of its end.
    if (const OzmModelSession* pzSession =
            m_bDirty && pzFamily != m_pzObjectFamily ? GetModelSessionRawPointer() : nullptr) {
        if (pzSession->GetUndoManager() && HasValidHeader()) pzSession->GetUndoManager()->Forget(this);
    }
    if (pzFamily) pzFamily->IncRef();
    // Relations that hold the object, or that it holds, come along. Only a dying object leaves its family for none,
    // and an element has dropped its relations by then.
    const bool bFollowHolds =
        pzFamily && m_pzObjectFamily && m_pzObjectFamily->m_bHadRelationHolds && pzFamily != m_pzObjectFamily;
    if (bFollowHolds) pzFamily->m_bHadRelationHolds = true;
    OzmObjectFamily* pzOld = std::exchange(m_pzObjectFamily, pzFamily);
    if (OzmElement* pElement = bFollowHolds ? dynamic_cast<OzmElement*>(this) : nullptr)
        OzmRelationHoldWatch::Follow(*pElement);
    if (pzOld) pzOld->DecRef();
}

OzmObjectPlugin* OzmObject::GetObjectPlugin() const {
    OZN_REQUIRE(m_pzObjectFamily, "pzObjectFamily != NULL");
    return m_pzObjectFamily->GetObjectPlugin(GetOzmRuntimeClass());
}

OzmModelSession* OzmObject::GetModelSessionRawPointer() const noexcept {
    return m_pzObjectFamily ? m_pzObjectFamily->GetModelSession() : nullptr;
}

OzmModelSessionPtr OzmObject::GetModelSession() const { return GetModelSessionRawPointer(); }

OzmObjectHeader* OzmObject::CreateObjectHeader() const { return new OzmObjectHeader(const_cast<OzmObject*>(this)); }

void OzmObject::OnPreChange() { FireModelEvent(OzmModelEvent::EVENT_PRE_CHANGE, this); }
void OzmObject::OnPreDelete() { FireModelEvent(OzmModelEvent::EVENT_DELETE, this); }
void OzmObject::OnPreDeleteBySmartPtr() { FireModelEvent(OzmModelEvent::EVENT_DELETE_BY_SMART_PTR, this); }
void OzmObject::NotifyViewChanging() { FireModelEvent(OzmModelEvent::EVENT_VIEW_CHANGING, this); }
void OzmObject::NotifyAttachToUbrBackNet() { FireModelEvent(OzmModelEvent::EVENT_ATTACH_TO_UBR_BACK_NET, this); }
void OzmObject::NotifyDetachFromUbrBackNet() { FireModelEvent(OzmModelEvent::EVENT_DETACH_FROM_UBR_BACK_NET, this); }

void OzmObject::TellOfEnd(void (OzmObject::*pfnPreDelete)()) {
    try {
        (this->*pfnPreDelete)();
    } catch (...) {
        if (OzmUndoManager* pzUndo = st_UndoOf(*this)) pzUndo->TakeBackDeletion(this);
        throw;
    }
}

void OzmObject::DeleteThis() try {
    const auto zInProgress = st_CountDeletion(*this);
    TellOfEnd(&OzmObject::PreDelete);
    OnFinalize();
    delete this;
} catch (...) {
    RethrowLogged("OzmObject::DeleteThis");
}

void OzmObject::DeleteThisBySmartPtr() try {
    // The outermost letting go that opened a step looks at it once the object and what it took along are gone.
    OzmUndoManager* pzUndo = st_UndoOf(*this);
    const OzuScopeExit zEnd([pzUndo, bOutermost = pzUndo && !pzUndo->IsLetGoUnderWay()] {
        if (bOutermost && pzUndo->IsLetGoUnderWay()) pzUndo->EndLetGo();
    });
    const auto zInProgress = st_CountDeletion(*this);
    TellOfEnd(&OzmObject::PreDeleteBySmartPtr);
    OnFinalize();
    delete this;
} catch (...) {
    RethrowLogged("OzmObject::DeleteThisBySmartPtr");
}

void OzmObject::DeleteThisWithoutThrowEvent() try {
    const auto zInProgress = st_CountDeletion(*this);
    OnFinalizeWithoutThrowEvent();
    delete this;
} catch (...) {
    RethrowLogged("OzmObject::DeleteThisWithoutThrowEvent");
}

void OzmObject::OnPreDeleteThisWithoutThrowEvent() try {
    OnFinalizeWithoutThrowEvent();
    NotifyViewChanging();
} catch (...) {
    RethrowLogged("OzmObject::OnPreDeleteThisWithoutThrowEvent");
}

void OzmObject::OnPostLoadMemento(std::uint32_t nOperation, const OzmArchive& ar, OzmUndoManager* pzUndoManager) try {
    switch (nOperation) {
        case MEMENTO_MODIFY:
            NotifyViewChanging();
            [[fallthrough]];
        case MEMENTO_DELETE:
        case MEMENTO_DELETE_BY_SMART_PTR:
            if (pzUndoManager) pzUndoManager->ThrowOnPostPropertyModified(this);
            [[fallthrough]];
        case MEMENTO_MODIFY_MODEL:
            OnPostSerialize(ar);
            break;
        default:
            break;
    }
} catch (...) {
    RethrowLogged("OzmObject::OnPostLoadMemento");
}

bool OzmObject::IsDeletedObject() const { return true; }
void* OzmObject::OnGetUbmObjectForUbrInternalUse() const { return nullptr; }
_tag_TQ_ELMTYP OzmObject::GetRyl2ElementType() { return TQ_ELMTYP_NONE; }

void OzmObject::OnNotifyChangeEveryTime() {}
void OzmObject::OnPostCreate() {}
void OzmObject::OnFinalize() {}
void OzmObject::OnFinalizeWithoutThrowEvent() {}
void OzmObject::OnHandOverTo(OzmObject&) {}

void OzmObject::SerializeContents(OzmArchive&) {}
void OzmObject::SerializeRelations(OzmArchive&) {}
void OzmObject::SerializeGenericRelations(OzmArchive&) {}
void OzmObject::SerializeSmartPtrs(OzmArchive&) {}
void OzmObject::SerializeContentsForDerivedProject(OzmArchive&) {}
void OzmObject::SerializeRelationsForDerivedProject(OzmArchive&) {}
void OzmObject::SerializeGenericRelationsForDerivedProject(OzmArchive&) {}
void OzmObject::SerializeSmartPtrsForDerivedProject(OzmArchive&) {}
void OzmObject::OnPostSerializeContents(OzmArchive&) {}
void OzmObject::OnPostSerializeRelations(OzmArchive&) {}
void OzmObject::OnPostSerialize(const OzmArchive&) {}

}  // namespace ozn
