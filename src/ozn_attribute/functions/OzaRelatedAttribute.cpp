/*
 * Tells whether an attribute depends on an element, which attributes of a type belong to an
 * element, and which OzmCompRep holds an element. Dependence follows from the attribute type,
 * except for notes, where the property keys decide. Attributes of a model component are found by
 * ownership, those of other elements by their relation under kRelatedElementKey. The common body
 * of several elements is found by asking for the body of each in turn and stopping at the first
 * that differs.
 */
#include "ozn/attribute/functions/OzaRelatedAttribute.h"

#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

constexpr std::string_view kDependentNoteKeys[] = {
    "NFNAME",           "SPATH",       "TFNAME",       "DESCRIPTION",       "MATERIAL",
    "PART_NAME",        "PART_NUMBER", "PART_VERSION", "PART_REVISION",     "PART_COMMENT",
    "PART_USAGE",       "POINT_USAGE", "AXIS_USAGE",   "ASSEMBLY_ORG_UNIT", "CONFIG_NAME",
    "INST_CHILD_SEQ_ID"};

// One matching key is enough; keys are compared whole and the values play no part. A note without
// property lines is not dependent.
bool st_IsElmDependentNote(const OzmAttribute& zNote) try {
    for (std::int32_t i = 0; i < zNote.GetRyl2PropertyLength(); ++i) {
        if (std::count(std::begin(kDependentNoteKeys), std::end(kDependentNoteKeys), GetLineKey(zNote, i))) return true;
    }
    return false;
} catch (...) {
    RethrowLogged("st_IsElmDependentNote");
}

bool st_IsBrepType(std::int32_t iType) {
    // The format has two more kinds of body element, for which the library has no class.
    return (iType >= TQ_ELMTYP_VERTEX && iType <= TQ_ELMTYP_VOLUME) || iType == 12 || iType == 13;
}

/// The element by which a B-rep element finds its representation; null while that is not set.
OzmElementPtr st_GetHeldElement(const OzmElementPtr& pzElement) {
    // The type code makes the static casts valid. A TVERTEX or TEDGE goes through its edge and a
    // TFACE through its shell; other elements are asked for their owner directly.
    switch (pzElement->GetRyl2ElementTypeForOznInternalUse()) {
        case TQ_ELMTYP_TVERTEX:
            return pzElement.StaticCast<OzmBrepTVertex>()->GetEdge();
        case TQ_ELMTYP_TEDGE:
            return pzElement.StaticCast<OzmBrepTEdge>()->GetEdge();
        case TQ_ELMTYP_TFACE:
            return pzElement.StaticCast<OzmBrepTFace>()->GetShell();
        default:
            return pzElement;
    }
}

OzmCompRepPtr st_GetOwnerCompRep(const OzmElementPtr& pzElement) {
    return pzElement ? pzElement->GetElementOwner().DynamicCast<OzmCompRep>() : nullptr;
}

}  // namespace

void OzaIsElmDependentAttr(OzmAttributePtr pzAttribute, std::int32_t* pbIsDependent) {
    OzaIsElmDependentAttr2(pzAttribute, pbIsDependent, nullptr);
}

void OzaIsElmDependentAttr2(OzmAttributePtr pzAttribute, std::int32_t* pbIsDependent, std::int32_t* pbFlag) try {
    OZN_ASSERT(!pzAttribute.IsNull());
    OZN_REQUIRE(pbIsDependent, "NULL != pbIsDependent");
    const _tag_TQ_ATTR_TYPE eType = pzAttribute->GetAttributeType();
    // Stays false for a note, since only the type lookup can set it.
    bool bFlag = false;
    *pbIsDependent = eType == TQ_NOTE ? st_IsElmDependentNote(*pzAttribute)
                                      : OzmEnumAttributeType(eType).IsDependentOnElement(&bFlag);
    if (pbFlag) *pbFlag = bFlag;
} catch (...) {
    RethrowLogged("OzaIsElmDependentAttr2");
}

void OzaGetElmRelatedAttribute2(OzmElementPtr pzElement, _tag_TQ_ATTR_TYPE eType,
                                std::vector<OzmAttributePtr>* pzAttributeArray) {
    OZN_ASSERT(!pzElement.IsNull());
    OZN_REQUIRE(pzAttributeArray, "pzAttributeArray != NULL");
    if (!IsModelComponent(pzElement)) {
        const std::int32_t iCode = pzElement->PrepareGruhMeaningCode(kRelatedElementKey);
        return pzElement->CollectAllGruhPairMasterAttributeOfType(iCode, eType, pzAttributeArray);
    }
    // Ownership alone is not enough here: an attribute held by the model component but related to
    // some element is left out. With 0, 2 and 0 related elements, the first and third attributes
    // are added. This branch extends the caller's vector and does not clear it.
    std::vector<OzmAttributePtr> zHeld;
    pzElement.StaticCast<OzmElementOwner>()->GetAllAttributeOfType(eType, &zHeld);
    for (const OzmAttributePtr& pzAttribute : zHeld) {
        std::int32_t nRelated = 0;
        pzAttribute->GetElementPropertyAsElement(kRelatedElementKey, &nRelated, nullptr);
        if (nRelated == 0) pzAttributeArray->push_back(pzAttribute);
    }
}

void OzaGetElementUserAttribute(OzmElementPtr pzElement, std::vector<OzmAttributePtr>* pzAttributeArray) {
    OzaGetElmRelatedAttribute2(pzElement, TQ_USER_ATTR, pzAttributeArray);
}

// An attribute yields its owning body, or null and pbIsModelAttribute when its owner is no
// OzmCompRep. A B-rep element must have a body, or the call fails. An OzmCompRep is its own body,
// and other elements clear pbIsBrepElement; for an attribute that flag stays true.
void OzaGetElementBody(OzmElementPtr pzElement, OzmCompRepPtr* ppzCompRep, bool* pbIsModelAttribute,
                       bool* pbIsBrepElement) try {
    OZN_REQUIRE(pbIsModelAttribute && pbIsBrepElement, "pbIsModelAttribute != NULL && pbIsBrepElement != NULL");
    OZN_REQUIRE(ppzCompRep, "NULL pointer");
    *pbIsModelAttribute = false;
    *pbIsBrepElement = true;
    ppzCompRep->Reset();
    OZN_ASSERT(!pzElement.IsNull());

    // Filled first and handed over at the end, so a failure leaves the caller's pointer null.
    OzmCompRepPtr pzCompRep;
    const _tag_TQ_ELMTYP eType = pzElement->GetRyl2ElementTypeForOznInternalUse();
    if (eType == TQ_ELMTYP_ATTRIBUTE) {
        pzCompRep = st_GetOwnerCompRep(pzElement);
        *pbIsModelAttribute = pzCompRep.IsNull();
    } else if (st_IsBrepType(eType)) {
        pzCompRep = st_GetOwnerCompRep(st_GetHeldElement(pzElement));
        OZN_ASSERT(!pzCompRep.IsNull());
    } else {
        *pbIsBrepElement = pzElement.DynamicCast(pzCompRep);
    }
    *ppzCompRep = pzCompRep;
} catch (...) {
    RethrowLogged("OzaGetElementBody");
}

// An empty list reports a common body with a null pointer. Bodies A, A, B stop at the third with
// no common body. Model attributes have a null body, so several of them agree with each other but
// not with an element in a body.
void OzaGetElementCommonBody(std::int32_t nElement, const OzmElementPtr* apzElement, OzmCompRepPtr* ppzCompRep,
                             bool* pbCommonParentBodyExist, bool* pbIsBrepElement) try {
    OZN_REQUIRE(ppzCompRep && pbCommonParentBodyExist && pbIsBrepElement,
                "ppzCompRep != NULL && pbCommonParentBodyExist != NULL && pbIsBrepElement != NULL");
    OZN_REQUIRE(apzElement || nElement <= 0, "NULL pointer");
    *pbCommonParentBodyExist = *pbIsBrepElement = true;
    ppzCompRep->Reset();

    OzmCompRepPtr pzCommon;
    for (std::int32_t i = 0; i < nElement; ++i) {
        OzmCompRepPtr pzCompRep;
        bool bIsModelAttribute = false;
        OzaGetElementBody(apzElement[i], &pzCompRep, &bIsModelAttribute, pbIsBrepElement);
        // pbCommonParentBodyExist is still true on this exit, so it means something only while
        // pbIsBrepElement is true.
        if (!*pbIsBrepElement) return;
        if (i == 0) pzCommon = pzCompRep;
        if (pzCompRep != pzCommon) {
            *pbCommonParentBodyExist = false;
            return;
        }
    }
    *ppzCompRep = pzCommon;
} catch (...) {
    RethrowLogged("OzaGetElementCommonBody");
}

}  // namespace ozn
