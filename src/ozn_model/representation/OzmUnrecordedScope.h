#pragma once

#include "ozn/model/object/OzmObject.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

/// While it lives, the object's session records nothing for undo. It serves to take back, in an edit that failed, what
/// the edit made and recorded already: should the failure have cost the history meanwhile, the taking back would
/// otherwise need new records, and so memory. Nor can a listener that hears of the taking back stop it.
class OzmUnrecordedScope {
public:
    explicit OzmUnrecordedScope(const OzmObject& zObject)
        : m_pzSession(zObject.GetModelSession()), m_zTakingBack(zObject) {
        if (OzmUndoManager* pzUndo = m_pzSession ? m_pzSession->GetUndoManager() : nullptr) {
            m_bMemorize = pzUndo->IsSetMemorize();
            pzUndo->SetMemorize(false);
        }
    }
    OzmUnrecordedScope(const OzmUnrecordedScope&) = delete;
    OzmUnrecordedScope& operator=(const OzmUnrecordedScope&) = delete;
    ~OzmUnrecordedScope() {
        if (OzmUndoManager* pzUndo = m_pzSession ? m_pzSession->GetUndoManager() : nullptr) {
            pzUndo->SetMemorize(m_bMemorize);
        }
    }

private:
    OzmModelSessionPtr m_pzSession;
    bool m_bMemorize = true;
    OzmTakingBack m_zTakingBack;
};

}  // namespace ozn
