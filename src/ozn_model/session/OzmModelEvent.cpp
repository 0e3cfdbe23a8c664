/*
 * Routes a model event by its id to one handler of the listener, passing the object and, for
 * property changes, the code and value.
 */
#include "ozn/model/session/OzmModelEvent.h"

namespace ozn {

// An id without a case calls no handler; what a handler throws passes on to the caller.
void OzmModelEventListener::OnNotify(OzmModelEvent& zEvent) {
    OzmObject* pObject = zEvent.m_pObject;
    switch (zEvent.m_eEventId) {
        case OzmModelEvent::EVENT_CREATE:
            return OnCreate(pObject);
        case OzmModelEvent::EVENT_DELETE:
            return OnDelete(pObject);
        case OzmModelEvent::EVENT_DELETE_BY_SMART_PTR:
            return OnDeleteBySmartPtr(pObject);
        case OzmModelEvent::EVENT_PRE_CHANGE:
            return OnPreChange(pObject);
        case OzmModelEvent::EVENT_PRE_PROPERTY_MODIFIED:
            return OnPrePropertyModified(pObject, zEvent.m_iMeaningCode, zEvent.m_pPropertyValue);
        case OzmModelEvent::EVENT_POST_PROPERTY_MODIFIED:
            return OnPostPropertyModified(pObject, zEvent.m_iMeaningCode, zEvent.m_pPropertyValue);
        // PhaseOf counts this and the two net events as sent after the change, so a throw cannot
        // refuse the edit.
        case OzmModelEvent::EVENT_VIEW_CHANGING:
            return OnNotifyViewChanging(pObject);
        case OzmModelEvent::EVENT_ATTACH_TO_UBR_BACK_NET:
            return OnNotifyAttachToUbrBackNet(pObject);
        case OzmModelEvent::EVENT_DETACH_FROM_UBR_BACK_NET:
            return OnNotifyDetachFromUbrBackNet(pObject);
    }
}

// A session releases its undo manager from its dispatcher before this runs.
OzmModelEventDispatcher::~OzmModelEventDispatcher() = default;

}  // namespace ozn
