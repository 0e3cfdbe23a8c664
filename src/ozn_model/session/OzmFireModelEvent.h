#pragma once

#include <exception>

#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn_model/object/OzmObjectAccess.h"

namespace ozn {

/// For a caller's listener that threw while the library told it something: an active error log names the cause
/// under the given name, and the failure stops nothing. Call it only from a handler.
void NoteListenerFailure(const char* pszLogName) noexcept;

/// Tells every listener; none of them can stop a sender that is past its first change. Such a notice comes after a
/// link was made, while moved objects join a session, or from within a deletion or a playback of undo, each of which
/// goes to its end.
template <class Event>
void FireShielded(OzuEventDispatcher<Event>& zDispatcher, Event& zEvent, const char* pszLogName) {
    zDispatcher.FireEventShielded(zEvent, nullptr, [pszLogName] { NoteListenerFailure(pszLogName); });
}

/// Spans the part of an edit that, once begun, goes to its end. A caller's listener or plug-in that fails in it stops
/// nothing: the first failure is kept, and Finish, at the end of the outermost such span, throws it, so that the
/// caller hears of it once the edit is whole; within a deletion that has begun it is logged instead. A span left by an
/// exception logs what it kept.
class OzmChangeUnderWay {
public:
    OzmChangeUnderWay() noexcept;
    OzmChangeUnderWay(const OzmChangeUnderWay&) = delete;
    OzmChangeUnderWay& operator=(const OzmChangeUnderWay&) = delete;
    ~OzmChangeUnderWay();

    void Finish();

    static bool IsUnderWay() noexcept;
    /// Keeps the exception being handled, unless one is kept already.
    static void Keep() noexcept;

private:
    bool m_bFinished = false;
};

/// Spans the rest of an edit that has told of all it changes, or has made its first change. Without undo nothing marks
/// an object as told, so its later changes tell of it again; a caller's listener that fails at such a notice, or at
/// any other in the span, stops nothing: the failure is logged and the edit goes to its end. Before the span, a
/// listener may still refuse the edit by throwing.
class OzmEditUnderWay {
public:
    OzmEditUnderWay() noexcept { ++s_nDepth; }
    OzmEditUnderWay(const OzmEditUnderWay&) = delete;
    OzmEditUnderWay& operator=(const OzmEditUnderWay&) = delete;
    ~OzmEditUnderWay() { --s_nDepth; }

    static bool IsUnderWay() noexcept { return s_nDepth != 0; }

private:
    // Process-wide as the library's other state, since one thread at a time uses it; a counter per thread would
    // cost each span a lookup.
    static constinit inline int s_nDepth = 0;
};

/// Whether a caller's listener hears the object's session beside the undo manager. Only such a listener can refuse an
/// edit, so only then need an edit tell of what it changes ahead of the changes that tell of it anyway.
inline bool IsHeardByCallersListener(const OzmObject& zObject) noexcept {
    const OzmObjectFamily* pzFamily = zObject.GetObjectFamily();
    OzmModelSession* pzSession = pzFamily ? pzFamily->GetModelSession() : nullptr;
    return pzSession && pzSession->GetModelEventDispatcher()->CountListener() > (pzSession->GetUndoManager() ? 1 : 0);
}

/// Calls a hook of a caller's plug-in. Before the call that it serves has changed anything, what the hook throws
/// passes on and refuses that call; in a change under way it is kept for the change's end, and in a deletion that has
/// begun it is logged.
template <class Hook>
void CallPluginHook(Hook&& hook, const char* pszLogName) {
    try {
        hook();
    } catch (...) {
        if (OzmObjectAccess::IsDeletionInProgress() || OzmObjectAccess::IsElementDeletionInProgress()) {
            return NoteListenerFailure(pszLogName);
        }
        if (!OzmChangeUnderWay::IsUnderWay()) throw;
        OzmChangeUnderWay::Keep();
    }
}

/// Whether a listener's failure at this event must not stop the library. Before the first change of an edit, of a
/// deletion or of a creation, a listener may refuse it by throwing.
bool MustGoOnAfterListenerFailure(const OzmModelSession& zSession, const OzmModelEvent& zEvent) noexcept;

/// For a notice that a listener refused after the undo manager heard it: what the manager did at it is taken back.
void TakeBackRefusedNotice(OzmUndoManager& zUndo, const OzmModelEvent& zEvent) noexcept;

/// Tells the session's listeners of a model event. The undo manager's own failures pass on, as each place that sends
/// an event is ready for them.
inline void FireModelEvent(OzmModelSession& zSession, OzmModelEvent& zEvent) {
    zSession.GetModelEventDispatcher()->FireEventShielded(zEvent, zSession.GetUndoManager(), [&] {
        if (OzmChangeUnderWay::IsUnderWay()) return OzmChangeUnderWay::Keep();
        if (!OzmEditUnderWay::IsUnderWay() && !MustGoOnAfterListenerFailure(zSession, zEvent)) {
            if (OzmUndoManager* pzUndo = zSession.GetUndoManager()) TakeBackRefusedNotice(*pzUndo, zEvent);
            throw;
        }
        NoteListenerFailure("OzmModelEventListener::OnNotify");
    });
}

/// Tells the listeners of the object's session, if it has one.
inline void FireModelEvent(OzmModelEvent::EventId eId, OzmObject* pObject) {
    const OzmObjectFamily* pzFamily = pObject->GetObjectFamily();
    if (!pzFamily || !pzFamily->GetModelSession()) return;
    OzmModelEvent zEvent(eId, pObject);
    FireModelEvent(*pzFamily->GetModelSession(), zEvent);
}

}  // namespace ozn
