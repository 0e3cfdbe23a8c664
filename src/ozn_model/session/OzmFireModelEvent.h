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

/// Where an edit of a session stands when a caller's listener or plug-in throws at one of its notices. One policy
/// answers it, in OnCallerFailure:
/// - Refusable: nothing has changed yet. What is thrown refuses the edit and passes on, and what the undo manager
///   heard of the notice is taken back.
/// - GoingToEnd: the edit has changed something and goes to its end. What is thrown is kept for the end of the
///   outermost keeping span, which throws it once the edit is whole, or else logged.
/// - TakingBack: an undo or redo plays back, or a failed edit is taken back. What is thrown is logged.
enum class OzmEditPhase { Refusable, GoingToEnd, TakingBack };

/// What the caller heard: a model event, the notice that an object has come over from another session, or a hook
/// of a plug-in.
enum class OzmCallerNotice { Event, Joined, Hook };

OzmEditPhase PhaseOf(OzmModelSession* pzSession, OzmCallerNotice eNotice, const OzmModelEvent* pzEvent) noexcept;

/// In the handler of what a caller's listener or plug-in threw: passes it on, keeps it or logs it, as the phase says.
void OnCallerFailure(OzmModelSession* pzSession, OzmCallerNotice eNotice, const OzmModelEvent* pzEvent,
                     const char* pszLogName);

/// Spans the part of an edit that, once begun, goes to its end, and keeps the first failure of a caller's listener or
/// plug-in meanwhile: Finish, at the end of the outermost such span of the session, throws it, so that the caller
/// hears of it once the edit is whole; within a deletion that has begun it is logged instead. A span left by an
/// exception logs what it kept.
class OzmChangeUnderWay {
public:
    explicit OzmChangeUnderWay(OzmModelSession* pzSession) noexcept : m_zState(EditStateOf(pzSession)) {
        ++m_zState.nKeeping;
    }
    explicit OzmChangeUnderWay(const OzmObject& zObject) noexcept
        : OzmChangeUnderWay(OzmObjectAccess::GetSession(zObject)) {}
    OzmChangeUnderWay(const OzmChangeUnderWay&) = delete;
    OzmChangeUnderWay& operator=(const OzmChangeUnderWay&) = delete;
    ~OzmChangeUnderWay();

    void Finish();

private:
    OzmEditState& m_zState;
    bool m_bFinished = false;
};

/// Spans the rest of an edit that has told of all it changes, or has made its first change: the edit goes to its end.
/// Without undo nothing marks an object as told, so its later changes tell of it again; a caller's listener that fails
/// at such a notice, or at any other in the span, stops nothing. Before the span, a listener may still refuse the edit
/// by throwing.
class OzmEditUnderWay {
public:
    explicit OzmEditUnderWay(OzmModelSession* pzSession) noexcept : m_zState(EditStateOf(pzSession)) {
        ++m_zState.nGoingToEnd;
    }
    explicit OzmEditUnderWay(const OzmObject& zObject) noexcept : m_zState(EditStateOf(zObject)) {
        ++m_zState.nGoingToEnd;
    }
    OzmEditUnderWay(const OzmEditUnderWay&) = delete;
    OzmEditUnderWay& operator=(const OzmEditUnderWay&) = delete;
    ~OzmEditUnderWay() { --m_zState.nGoingToEnd; }

private:
    OzmEditState& m_zState;
};

/// Spans the taking back of an edit that failed: a caller's listener that fails meanwhile stops nothing.
class OzmTakingBack {
public:
    explicit OzmTakingBack(const OzmObject& zObject) noexcept : m_zState(EditStateOf(zObject)) {
        ++m_zState.nTakingBack;
    }
    OzmTakingBack(const OzmTakingBack&) = delete;
    OzmTakingBack& operator=(const OzmTakingBack&) = delete;
    ~OzmTakingBack() { --m_zState.nTakingBack; }

private:
    OzmEditState& m_zState;
};

/// Spans a call that deletes objects on its own, which the caller never asked to delete: a listener that refuses
/// such an end, or a notice from within it, stops nothing, and the object goes all the same. The call's other
/// notices can still refuse it as before.
class OzmOwnDeletions {
public:
    explicit OzmOwnDeletions(const OzmObject& zObject) noexcept : m_zState(EditStateOf(zObject)) {
        ++m_zState.nOwnDeletions;
    }
    OzmOwnDeletions(const OzmOwnDeletions&) = delete;
    OzmOwnDeletions& operator=(const OzmOwnDeletions&) = delete;
    ~OzmOwnDeletions() { --m_zState.nOwnDeletions; }

private:
    OzmEditState& m_zState;
};

/// Whether a caller's listener hears the object's session beside the undo manager. Only such a listener can refuse an
/// edit, so only then need an edit tell of what it changes ahead of the changes that tell of it anyway.
inline bool IsHeardByCallersListener(const OzmObject& zObject) noexcept {
    const OzmObjectFamily* pzFamily = zObject.GetObjectFamily();
    OzmModelSession* pzSession = pzFamily ? pzFamily->GetModelSession() : nullptr;
    return pzSession && pzSession->GetModelEventDispatcher()->CountListener() > (pzSession->GetUndoManager() ? 1 : 0);
}

/// Calls a hook of a caller's plug-in on behalf of the object. Before the call that it serves has changed anything,
/// what the hook throws passes on and refuses that call; in a change under way it is kept for the change's end, and
/// in a deletion that has begun it is logged.
template <class Hook>
void CallPluginHook(const OzmObject& zObject, Hook&& hook, const char* pszLogName) {
    try {
        hook();
    } catch (...) {
        OnCallerFailure(OzmObjectAccess::GetSession(zObject), OzmCallerNotice::Hook, nullptr, pszLogName);
    }
}

/// For a notice that a listener refused after the undo manager heard it: what the manager did at it is taken back.
void TakeBackRefusedNotice(OzmUndoManager& zUndo, const OzmModelEvent& zEvent) noexcept;

/// Tells the session's listeners of a model event. The undo manager's own failures pass on, as each place that sends
/// an event is ready for them.
inline void FireModelEvent(OzmModelSession& zSession, OzmModelEvent& zEvent) {
    zSession.GetModelEventDispatcher()->FireEventShielded(zEvent, zSession.GetUndoManager(), [&] {
        OnCallerFailure(&zSession, OzmCallerNotice::Event, &zEvent, "OzmModelEventListener::OnNotify");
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
