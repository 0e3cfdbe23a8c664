/*
 * Asks the listeners whether an undo or redo may run.
 */
#include "ozn/model/undo/OzmUndoEvent.h"

namespace ozn {

OzmUndoEventDispatcher::~OzmUndoEventDispatcher() = default;

bool OzmUndoEventDispatcher::ThrowOnCanUndo() {
    // Starts true, so listeners that leave it alone consent.
    bool bAnswer = true;
    Fire({.m_eType = OzmUndoEvent::EVENT_CAN_UNDO, .m_pbAnswer = &bAnswer});
    return bAnswer;
}

}  // namespace ozn
