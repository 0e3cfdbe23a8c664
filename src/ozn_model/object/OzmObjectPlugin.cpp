#include "ozn/model/object/OzmObjectPlugin.h"

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

bool OzmObjectPlugin::OnCanLinkToGenericRUHList(const OzmElementPtr& pzMasterElement,
                                                const OzmElementPtr& pzSlaveElement) try {
    OZN_ASSERT(!pzMasterElement.IsNull());
    OZN_ASSERT(!pzSlaveElement.IsNull());
    if (pzMasterElement->IsKindOf(&classOzmAttribute) && pzSlaveElement->IsLinkToAttrUseDirectly()) return true;
    return pzMasterElement->GetElementOwner() == pzSlaveElement->GetElementOwner();
} catch (...) {
    RethrowLogged("OzmObjectPlugin::OnCanLinkToGenericRUHList");
}

bool OzmObjectPlugin::OnUseElementReference(const OzmElementPtr& pzMasterElement,
                                            const OzmElementPtr& pzSlaveElement) try {
    OZN_ASSERT(!pzMasterElement.IsNull());
    OZN_ASSERT(!pzSlaveElement.IsNull());
    return pzMasterElement->GetElementOwner() != pzSlaveElement->GetElementOwner() &&
           !pzSlaveElement->IsLinkToAttrUseDirectly();
} catch (...) {
    RethrowLogged("OzmObjectPlugin::OnUseElementReference");
}

bool OzmObjectPlugin::OnIsSerializeModel(const OzmRuntimeClass* pzRuntimeClass) {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    return pzRuntimeClass->IsDerivedFrom(&classOzmModel);
}

}  // namespace ozn
