#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/utility/core/OzuEventDispatcher.h"

namespace ozn {

/// A notice that all attributes of an element owner were copied or transformed.
struct OZN_API OzmNoxElementOwnerEvent {
    enum EventId : std::int32_t {
        EVENT_POST_COPY_ALL_ATTRIBUTE = 0,
        EVENT_POST_TRANSFORM_ALL_ATTRIBUTE = 1,
    };

    OzmNoxElementOwnerEvent(EventId eId, const OzmElementOwnerPtr& pzOwner) : m_eEventId(eId), m_pzOwner(pzOwner) {}

    static OzmNoxElementOwnerEvent PostCopyAllAttribute(OzmElementOwnerPtr pzSource, OzmElementOwnerPtr pzTarget,
                                                        OzmElementMap* pzElementMap);
    static OzmNoxElementOwnerEvent PostTransformAllAttribute(const OzmElementOwnerPtr& pzOwner, double dTolerance,
                                                             const double adMatrix[16]);

    EventId m_eEventId;
    OzmElementOwnerPtr m_pzOwner;  ///< the source of the copies, or the transformed owner
    double m_dTolerance = 0;
    double m_adMatrix[16] = {};
    OzmElementOwnerPtr m_pzSecondOwner;       ///< the owner that received the copies
    OzmElementMap* m_pzElementMap = nullptr;  ///< from the source's elements to their copies; not owned
};

/// Turns element-owner events into calls of its hooks, under the same rules as OzmModelEventListener.
class OZN_API OzmNoxElementOwnerEventListener : public OzuEventListener<OzmNoxElementOwnerEvent> {
public:
    OzmNoxElementOwnerEventListener() = default;
    OzmNoxElementOwnerEventListener(const OzmNoxElementOwnerEventListener&) = default;
    OzmNoxElementOwnerEventListener& operator=(const OzmNoxElementOwnerEventListener&) = default;
    virtual ~OzmNoxElementOwnerEventListener() = default;

    void OnNotify(OzmNoxElementOwnerEvent& zEvent) override;

protected:
    virtual void OnPostCopyAllAttribute(const OzmElementOwnerPtr& /*pzSource*/, const OzmElementOwnerPtr& /*pzTarget*/,
                                        OzmElementMap*) {}
    virtual void OnPostTransformAllAttribute(const OzmElementOwnerPtr& /*pzOwner*/, double /*dTolerance*/,
                                             const double /*adMatrix*/[16]) {}
};

class OZN_API OzmNoxElementOwnerEventDispatcher : public OzuEventDispatcher<OzmNoxElementOwnerEvent> {
public:
    ~OzmNoxElementOwnerEventDispatcher() override;
};

}  // namespace ozn
