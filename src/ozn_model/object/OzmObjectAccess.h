#pragma once

#include <utility>
#include "ozn/model/object/OzmObject.h"

#include "ozn/model/session/OzmModelSession.h"

namespace ozn {

/// The state of the edits under way in the session; objects of no session share one.
using OzmEditState = OzmModelSession::EditStateForOznInternalUse;
OzmEditState& SessionlessEditState() noexcept;
inline OzmEditState& EditStateOf(OzmModelSession* pzSession) noexcept {
    return pzSession ? pzSession->GetEditStateForOznInternalUse() : SessionlessEditState();
}

/// The private side of objects and headers, for undo, the session and the creation of objects.
struct OzmObjectAccess {
    static void SetDirtyFlag(OzmObject& zObject, bool bDirty) noexcept { zObject.SetDirtyFlag(bDirty); }

    /// The session of the object's family, or null.
    static OzmModelSession* GetSession(const OzmObject& zObject) noexcept {
        return zObject.GetModelSessionRawPointer();
    }

    /// Lets an instance that undo replaces pass on the members that no archive holds.
    static void HandOver(OzmObject& zReplaced, OzmObject& zSuccessor) { zReplaced.OnHandOverTo(zSuccessor); }

    /// Destroys a replaced instance. Its header is not touched.
    static void DeleteThisWithoutThrowEvent(OzmObject* pObject) { pObject->DeleteThisWithoutThrowEvent(); }

    /// Whether the hooks or the destructor of a dying object of the session are running.
    static bool IsDeletionInProgress(OzmModelSession* pzSession) noexcept;

    /// Spans the deletion of an element of the object's session. Once it has announced a change, it cannot stop: a
    /// record that it then fails to make costs the history instead.
    class ElementDeletionScope {
    public:
        explicit ElementDeletionScope(const OzmObject& zObject) noexcept;
        ElementDeletionScope(const ElementDeletionScope&) = delete;
        ElementDeletionScope& operator=(const ElementDeletionScope&) = delete;
        ~ElementDeletionScope();

    private:
        OzmModelSession::EditStateForOznInternalUse& m_zState;
    };
    static bool IsElementDeletionInProgress(OzmModelSession* pzSession) noexcept;
    /// For a change about to be announced: true when an element's deletion may have changed something before it.
    static bool NoteChangeInElementDeletion(OzmModelSession* pzSession) noexcept {
        OzmEditState& zState = EditStateOf(pzSession);
        return zState.nElementDeletions != 0 && std::exchange(zState.bElementDeletionChanged, true);
    }
    static bool NoteChangeInElementDeletion(const OzmObject& zObject) noexcept {
        return NoteChangeInElementDeletion(GetSession(zObject));
    }

    /// Takes back an IncRef and leaves the object alive, even if that was its only reference.
    static void DecRefWithoutTerminate(const OzmObjectHeader& zHeader) noexcept { zHeader.DropReference(); }
};

inline OzmEditState& EditStateOf(const OzmObject& zObject) noexcept {
    return EditStateOf(OzmObjectAccess::GetSession(zObject));
}

}  // namespace ozn
