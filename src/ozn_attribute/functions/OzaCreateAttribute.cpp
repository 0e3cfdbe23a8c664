#include "ozn/attribute/functions/OzaCreateAttribute.h"

#include "ozn/attribute/functions/OzaRelatedAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

constexpr std::int32_t kReservedDataLines = 5;

enum class Place { First, Last };

OzmAttributePtr st_CreateRyl3Attribute(_tag_TQ_ATTR_TYPE eType, const OzmElementOwnerPtr& pzOwner) try {
    OZN_ASSERT(!pzOwner.IsNull());
    OzmAttributePtr pzAttribute = CreateAttributeOfType(*pzOwner, eType);
    pzAttribute->ReserveRyl2Data(kReservedDataLines);
    return pzAttribute;
} catch (...) {
    RethrowLogged("st_CreateRyl3Attribute");
}

bool st_IsModelLevel(const OzmElementPtr& pzElement) {
    return pzElement->IsKindOf(&classOzmComponent) ||
           pzElement->GetRyl2ElementTypeForOznInternalUse() == TQ_ELMTYP_ASSEMBLY_INSTANCE;
}

bool st_TakesAnyAttribute(const OzmElementPtr& pzElement) {
    switch (pzElement->GetRyl2ElementTypeForOznInternalUse()) {
        case TQ_ELMTYP_VERTEX:
        case TQ_ELMTYP_EDGE:
        case TQ_ELMTYP_TSURFACE:
        case TQ_ELMTYP_FACE:
        case TQ_ELMTYP_VOLUME:
        case TQ_ELMTYP_ATTRIBUTE:
            return true;
        default:
            return st_IsModelLevel(pzElement) || pzElement->IsLinkToAttrUseDirectly();
    }
}

/// Null when there is none.
OzmElementPtr st_FindTarget(const OzmElementPtr& pzElement, const OzmAttributePtr& pzAttribute) {
    std::int32_t bIsDependent = 0;
    OzaIsElmDependentAttr(pzAttribute, &bIsDependent);
    if (bIsDependent || !pzElement) return pzElement;
    OzmElementPtr pzTarget = GetAttributeCarrier(pzElement);
    OZN_REQUIRE(!pzTarget || st_TakesAnyAttribute(pzTarget), "invalid type");
    return pzTarget;
}

void st_MoveToFront(OzmGenericRUHListRelation* pzRelation) {
    OzmGenericRUHListRelationHook* pzHook = pzRelation->GetMasterRelationHook();
    OzmGenericRUHListRelation* pzFirst = pzHook->GetFirstMasterRelation();
    if (pzFirst == pzRelation) return;
    pzHook->DetachMasterRelation(pzRelation);
    pzHook->InsertMasterRelation(pzFirst, pzRelation);
}

void st_SetFlag(std::int32_t* pbFlag, std::int32_t bValue) {
    if (pbFlag) *pbFlag = bValue;
}

void st_AttachAttribute(const OzmElementPtr& pzElement, const OzmAttributePtr& pzAttribute, std::int32_t bCheckLink,
                        Place ePlace, std::int32_t* pbAttachedElemNotExist, std::int32_t* pbAttrIsLinked) try {
    OZN_ASSERT(!pzAttribute.IsNull());
    st_SetFlag(pbAttachedElemNotExist, 0);
    st_SetFlag(pbAttrIsLinked, 0);

    const OzmElementPtr pzTarget = st_FindTarget(pzElement, pzAttribute);
    if (!pzTarget) return st_SetFlag(pbAttachedElemNotExist, 1);
    OZN_REQUIRE(!IsModelComponent(pzTarget), "TQ_MODEL_TYPE was originally not supported.");

    const std::int32_t iCode = pzAttribute->PrepareGruhMeaningCode(kRelatedElementKey);
    if (bCheckLink && pzAttribute->FindConnectingRelation(iCode, pzTarget)) return st_SetFlag(pbAttrIsLinked, 1);

    OzmGenericRUHListRelation* pzRelation = pzAttribute->AddGruhPair(pzTarget, iCode, false, false);
    if (!pzRelation) return st_SetFlag(pbAttachedElemNotExist, 1);  // The plug-in refused.
    if (ePlace == Place::First) st_MoveToFront(pzRelation);
} catch (...) {
    RethrowLogged("st_AttachAttribute");
}

/// Whether the elements are model-level ones. Fails when only some are.
bool st_CheckBodyAndModel(std::int32_t nElement, const OzmElementPtr* apzElement) try {
    OZN_REQUIRE(apzElement, "NULL pointer");
    for (std::int32_t i = 0; i < nElement; ++i) {
        OZN_ASSERT(!apzElement[i].IsNull());
        OZN_REQUIRE(st_IsModelLevel(apzElement[i]) == st_IsModelLevel(apzElement[0]), "Illegal mixture of element");
    }
    return st_IsModelLevel(apzElement[0]);
} catch (...) {
    RethrowLogged("st_CheckBodyAndModel");
}

OzmElementOwnerPtr st_ChooseOwner(std::int32_t nElement, const OzmElementPtr* apzElement, OzmModelSession& zModel) {
    if (nElement > 0 && !st_CheckBodyAndModel(nElement, apzElement)) {
        OzmCompRepPtr pzCompRep;
        bool bCommonParentBodyExist = false;
        bool bIsBrepElement = false;
        OzaGetElementCommonBody(nElement, apzElement, &pzCompRep, &bCommonParentBodyExist, &bIsBrepElement);
        if (pzCompRep) return pzCompRep;
    }
    return zModel.GetAttributeOwner();
}

}  // namespace

void OzaCreateAttribute(_tag_TQ_ATTR_TYPE eType, OzmElementOwnerPtr pzOwner, OzmAttributePtr* ppzAttr) try {
    OZN_REQUIRE(ppzAttr, "ppzAttr != NULL");
    ppzAttr->Reset();
    OZN_REQUIRE(!OzmEnumAttributeType(eType).IsLogAttribute(), "invalid attr type");
    *ppzAttr = st_CreateRyl3Attribute(eType, pzOwner);
} catch (...) {
    RethrowLogged("OzaCreateAttribute");
}

void OzaAttachAttribute2(OzmElementPtr pzElement, OzmAttributePtr pzAttribute, std::int32_t bCheckLink,
                         std::int32_t* pbAttachedElemNotExist, std::int32_t* pbAttrIsLinked) try {
    st_AttachAttribute(pzElement, pzAttribute, bCheckLink, Place::Last, pbAttachedElemNotExist, pbAttrIsLinked);
} catch (...) {
    RethrowLogged("OzaAttachAttribute2");
}

void OzaAttachAttribute(OzmElementPtr pzElement, OzmAttributePtr pzAttribute, std::int32_t* pbAttachedElemNotExist,
                        std::int32_t* pbAttrIsLinked) try {
    OzaAttachAttribute2(pzElement, pzAttribute, 1, pbAttachedElemNotExist, pbAttrIsLinked);
} catch (...) {
    RethrowLogged("OzaAttachAttribute");
}

void OzaAttachFirstAttribute(OzmElementPtr pzElement, OzmAttributePtr pzAttribute, std::int32_t bCheckLink,
                             std::int32_t* pbAttachedElemNotExist, std::int32_t* pbAttrIsLinked) try {
    st_AttachAttribute(pzElement, pzAttribute, bCheckLink, Place::First, pbAttachedElemNotExist, pbAttrIsLinked);
} catch (...) {
    RethrowLogged("OzaAttachFirstAttribute");
}

void OzaCreateAttributeWithRelElm2(_tag_TQ_ATTR_TYPE eType, OzmElementOwnerPtr pzOwner, std::int32_t nElement,
                                   const OzmElementPtr* apzElement, OzmAttributePtr* ppzAttr) try {
    OZN_REQUIRE(apzElement || nElement <= 0, "NULL pointer");
    OzmAttributePtr pzAttribute;
    OzaCreateAttribute(eType, pzOwner, &pzAttribute);
    for (std::int32_t i = 0; i < nElement; ++i) AttachOrFail(apzElement[i], pzAttribute);
    if (ppzAttr) *ppzAttr = pzAttribute;
} catch (...) {
    RethrowLogged("OzaCreateAttributeWithRelElm2");
}

void OzaCreateAttributeWithRelElm(_tag_TQ_ATTR_TYPE eType, std::int32_t nElement, const OzmElementPtr* apzElement,
                                  OzmModelSessionPtr pzModel, OzmAttributePtr* ppzAttr) try {
    OZN_ASSERT(!pzModel.IsNull());
    const OzmElementOwnerPtr pzOwner = st_ChooseOwner(nElement, apzElement, *pzModel);
    if (nElement == 1 && IsModelComponent(apzElement[0])) nElement = 0;
    OzaCreateAttributeWithRelElm2(eType, pzOwner, nElement, apzElement, ppzAttr);
} catch (...) {
    RethrowLogged("OzaCreateAttributeWithRelElm");
}

}  // namespace ozn
