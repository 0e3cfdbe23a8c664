#include "ozn/model/session/OzmNoxElementOwnerEvent.h"

#include <utility>

#include "ozn/support/Vector.h"

namespace ozn {

OzmNoxElementOwnerEvent OzmNoxElementOwnerEvent::PostCopyAllAttribute(OzmElementOwnerPtr pzSource,
                                                                      OzmElementOwnerPtr pzTarget,
                                                                      OzmElementMap* pzElementMap) {
    OzmNoxElementOwnerEvent zEvent(EVENT_POST_COPY_ALL_ATTRIBUTE, pzSource);
    zEvent.m_pzSecondOwner = std::move(pzTarget);
    zEvent.m_pzElementMap = pzElementMap;
    return zEvent;
}

OzmNoxElementOwnerEvent OzmNoxElementOwnerEvent::PostTransformAllAttribute(const OzmElementOwnerPtr& pzOwner,
                                                                           double dTolerance,
                                                                           const double adMatrix[16]) {
    OzmNoxElementOwnerEvent zEvent(EVENT_POST_TRANSFORM_ALL_ATTRIBUTE, pzOwner);
    zEvent.m_dTolerance = dTolerance;
    zqMtxCpy(4, 4, adMatrix, zEvent.m_adMatrix);
    return zEvent;
}

void OzmNoxElementOwnerEventListener::OnNotify(OzmNoxElementOwnerEvent& zEvent) {
    switch (zEvent.m_eEventId) {
        case OzmNoxElementOwnerEvent::EVENT_POST_COPY_ALL_ATTRIBUTE:
            return OnPostCopyAllAttribute(zEvent.m_pzOwner, zEvent.m_pzSecondOwner, zEvent.m_pzElementMap);
        case OzmNoxElementOwnerEvent::EVENT_POST_TRANSFORM_ALL_ATTRIBUTE:
            return OnPostTransformAllAttribute(zEvent.m_pzOwner, zEvent.m_dTolerance, zEvent.m_adMatrix);
    }
}

OzmNoxElementOwnerEventDispatcher::~OzmNoxElementOwnerEventDispatcher() = default;

}  // namespace ozn
