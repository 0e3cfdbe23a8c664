#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/utility/core/OzuEventDispatcher.h"

namespace ozn {

/// A notice about one persistent object of a session.
struct OzmModelEvent {
    enum EventId : std::int32_t {
        EVENT_CREATE = 0,
        EVENT_DELETE = 1,
        EVENT_DELETE_BY_SMART_PTR = 2,
        EVENT_PRE_CHANGE = 3,
        EVENT_PRE_PROPERTY_MODIFIED = 4,   ///< never raised by the library
        EVENT_POST_PROPERTY_MODIFIED = 5,  ///< never raised by the library
        EVENT_VIEW_CHANGING = 6,
        EVENT_ATTACH_TO_UBR_BACK_NET = 7,
        EVENT_DETACH_FROM_UBR_BACK_NET = 8,
    };

    OzmModelEvent(EventId eId, OzmObject* pObject, int iMeaningCode = 0, const OzmPropertyValue* pValue = nullptr)
        : m_eEventId(eId), m_pObject(pObject), m_iMeaningCode(iMeaningCode), m_pPropertyValue(pValue) {}

    EventId m_eEventId;
    OzmObject* m_pObject;
    int m_iMeaningCode;                        ///< property events only
    const OzmPropertyValue* m_pPropertyValue;  ///< property events only
};

/// Turns model events into calls of its hooks. Listeners are called in the order of their addresses.
/// A copy starts unregistered, and assignment keeps the target's registration.
class OZN_API OzmModelEventListener : public OzuEventListener<OzmModelEvent> {
protected:
    /// The object has its family and header, and nothing else yet.
    virtual void OnCreate(OzmObject*) {}
    /// The object is about to be deleted.
    virtual void OnDelete(OzmObject*) {}
    virtual void OnDeleteBySmartPtr(OzmObject* pObject) { OnDelete(pObject); }
    /// Not called again for an object that the open undo step has recorded.
    virtual void OnPreChange(OzmObject*) {}
    virtual void OnPrePropertyModified(OzmObject*, int /*iMeaningCode*/, const OzmPropertyValue*) {}
    virtual void OnPostPropertyModified(OzmObject*, int /*iMeaningCode*/, const OzmPropertyValue*) {}
    virtual void OnNotifyViewChanging(OzmObject*) {}
    virtual void OnNotifyAttachToUbrBackNet(OzmObject*) {}
    virtual void OnNotifyDetachFromUbrBackNet(OzmObject*) {}

private:
    void OnNotify(OzmModelEvent& zEvent) override;
};

class OZN_API OzmModelEventDispatcher : public OzuEventDispatcher<OzmModelEvent> {
public:
    ~OzmModelEventDispatcher() override;
};

}  // namespace ozn
