#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/utility/core/OzuEventDispatcher.h"

namespace ozn {

/// A notice from the undo manager. Undo and redo raise the same ones.
struct OzmUndoEvent {
    enum EventType : std::uint32_t {
        EVENT_CAN_UNDO = 0,                ///< Set `*m_pbAnswer` to false to veto.
        EVENT_PRE_UNDO = 1,                ///< Nothing is loaded yet.
        EVENT_POST_UNDO = 2,               ///< The step is done.
        EVENT_POST_PROPERTY_MODIFIED = 3,  ///< `m_pObject` has been restored.
        EVENT_LOAD_BEGIN = 4,
        EVENT_LOAD_END = 5,
        EVENT_PRE_EXEC_OPERATION = 6,  ///< Comes `m_nOperationTotal` times in a load, whose objects are half restored.
        /// Steps stay in memory for want of a file, told once by each undo manager; or a step could not be written
        /// where the edit could not be stopped, and the history is gone, told each time.
        EVENT_FAIL_TO_SAVE_FILE = 7,
    };

    EventType m_eType;
    bool* m_pbAnswer = nullptr;
    OzmObject* m_pObject = nullptr;
    std::int32_t m_nOperationTotal = 0;
};

class OZN_API OzmUndoEventDispatcher : public OzuEventDispatcher<OzmUndoEvent> {
public:
    ~OzmUndoEventDispatcher() override;

    /// The answer after every listener has seen it.
    bool ThrowOnCanUndo();
    void ThrowOnPreUndo() { Fire({.m_eType = OzmUndoEvent::EVENT_PRE_UNDO}); }
    void ThrowOnPostUndo() { Fire({.m_eType = OzmUndoEvent::EVENT_POST_UNDO}); }
    void ThrowOnPostPropertyModified(OzmObject* pObject) {
        Fire({.m_eType = OzmUndoEvent::EVENT_POST_PROPERTY_MODIFIED, .m_pObject = pObject});
    }
    void ThrowOnLoadBegin() { Fire({.m_eType = OzmUndoEvent::EVENT_LOAD_BEGIN}); }
    void ThrowOnLoadEnd() { Fire({.m_eType = OzmUndoEvent::EVENT_LOAD_END}); }
    void ThrowOnPreExecOperation(int nTotal) {
        Fire({.m_eType = OzmUndoEvent::EVENT_PRE_EXEC_OPERATION, .m_nOperationTotal = nTotal});
    }
    void ThrowOnFailToSaveFile() { Fire({.m_eType = OzmUndoEvent::EVENT_FAIL_TO_SAVE_FILE}); }

private:
    void Fire(OzmUndoEvent zEvent) { FireEvent(zEvent); }
};

}  // namespace ozn
