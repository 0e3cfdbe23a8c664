#pragma once

#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/session/OzmModelSession.h"

namespace ozn {

/// Tells the listeners of the object's session, if it has one.
inline void FireModelEvent(OzmModelEvent::EventId eId, OzmObject* pObject) {
    const OzmObjectFamily* pzFamily = pObject->GetObjectFamily();
    if (!pzFamily || !pzFamily->GetModelSession()) return;
    OzmModelEvent zEvent(eId, pObject);
    pzFamily->GetModelSession()->GetModelEventDispatcher()->FireEvent(zEvent);
}

}  // namespace ozn
