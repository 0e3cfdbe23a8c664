/*
 * Creates, fills and reads user attributes, which keep a type number, a key, a value and an
 * optional subtype in property lines under four fixed keys. Both create functions go through one
 * helper that makes the attribute on an owner and then fills it with OzaSetUserAttributeData. The
 * getters look the lines up by the same keys, and OzaGetUserAttributeData is the same read without
 * the subtype.
 */
#include "ozn/attribute/functions/OzaUserAttribute.h"

#include "ozn/attribute/functions/OzaAttributeProperty.h"
#include "ozn/attribute/functions/OzaCreateAttribute.h"
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_attribute/functions/AttributeAccess.h"
#include "ozn_model/attribute/OzmAttributeText.h"

namespace ozn {
namespace {

using Util = OzmAttributeRyl2PropertyUtil;

constexpr char kTypeKey[] = "USER_VALUE_TYPE";
constexpr char kKeyKey[] = "USER_KEY";
constexpr char kValueKey[] = "USER_VALUE";
constexpr char kSubTypeKey[] = "USER_SUBTYPE";

OzmAttributePtr st_CreateUserAttribute(const OzmElementOwnerPtr& pzOwner, std::int32_t iType, const char* acKey,
                                       const char* acValue) try {
    // Tested before the attribute is made, so a null key leaves no empty attribute on the owner.
    OZN_REQUIRE(acKey, "acKey != NULL");
    OZN_ASSERT(iType >= 0 && iType <= 5);
    OzmAttributePtr pzAttr;
    OzaCreateAttribute(TQ_USER_ATTR, pzOwner, &pzAttr);
    OzaSetUserAttributeData(pzAttr, iType, acKey, acValue, nullptr);
    return pzAttr;
} catch (...) {
    RethrowLogged("st_CreateUserAttribute");
}

// The first line with the key wins if there are several; none at all is a failure.
std::string st_GetRequiredValue(const OzmAttribute& zAttr, const char* acKey) {
    const std::vector<std::string> zValues = GetLineValues(zAttr, acKey);
    OZN_REQUIRE(!zValues.empty(), "Not Found");
    return zValues.front();
}

_tag_TQ_USER_ATTRIBUTE_TYPE st_ParseType(const std::string& strText) {
    char* pcEnd = nullptr;
    const _tag_TQ_USER_ATTRIBUTE_TYPE eType{oza_strtol(strText.c_str(), &pcEnd, 10)};
    // An end pointer still at the start means no number was read, so a text such as "abc" gives
    // TQ_USER_ATTRIBUTE_UNREADABLE instead of passing for type 0.
    return pcEnd == strText.c_str() ? TQ_USER_ATTRIBUTE_UNREADABLE : eType;
}

}  // namespace

void OzaCreateUserAttribute(OzmElementOwnerPtr pzOwner, std::int32_t iType, const char* acKey, const char* acValue,
                            OzmAttributePtr* ppzAttr) try {
    const OzmAttributePtr pzAttr = st_CreateUserAttribute(pzOwner, iType, acKey, acValue);
    if (ppzAttr) *ppzAttr = pzAttr;
} catch (...) {
    RethrowLogged("OzaCreateUserAttribute");
}

// A model component owns its attribute itself. For an OzmCompRep or OzmOccTree the attribute is
// first created on the session's attribute owner and then attached to the element's owner.
void OzaCreateModelUserAttribute(OzmElementPtr pzElement, std::int32_t iType, const char* acKey, const char* acValue,
                                 OzmAttributePtr* ppzAttr) try {
    OzmAttributePtr pzAttr;
    if (const OzmComponentPtr pzComp = pzElement.DynamicCast<OzmComponent>()) {
        OZN_REQUIRE(IsModelComponent(pzComp), "pzComp->GetModelSession()->IsModelComponentForOznInternalUse(pzComp)");
        pzAttr = st_CreateUserAttribute(pzComp, iType, acKey, acValue);
    } else {
        OZN_REQUIRE(pzElement && (pzElement->IsKindOf(&classOzmCompRep) || pzElement->IsKindOf(&classOzmOccTree)),
                    "Illegal element to attach model user attribute");
        pzAttr = st_CreateUserAttribute(RequireSession(*pzElement)->GetAttributeOwner(), iType, acKey, acValue);
        AttachOrFail(pzElement->GetElementOwner(), pzAttr);
    }
    if (ppzAttr) *ppzAttr = pzAttr;
} catch (...) {
    RethrowLogged("OzaCreateModelUserAttribute");
}

void OzaSetUserAttributeData(OzmAttributePtr pzAttr, std::int32_t iType, const char* acKey, const char* acValue,
                             const char* acSubType) try {
    OzaAddAttributeProperty(pzAttr, kTypeKey, FormatIntegerField(iType).c_str(), Util::SPLIT_INTO_CARDS);
    OzaAddAttributeProperty(pzAttr, kKeyKey, acKey, Util::SINGLE_LINE);
    // A null value writes no value line. For a boolean, every text but "0" is stored as "1", so
    // "5", "false" and an empty text all become "1"; other types keep their text.
    if (acValue) {
        const bool bTrue = iType == TQ_USER_ATTRIBUTE_BOOL && std::string_view(acValue) != "0";
        AddTextLines(pzAttr, kValueKey, bTrue ? "1" : acValue);
    }
    if (acSubType) OzaAddAttributeProperty(pzAttr, kSubTypeKey, acSubType, Util::SINGLE_LINE);
} catch (...) {
    RethrowLogged("OzaSetUserAttributeData");
}

// Every output pointer is optional, and a line is looked up only if asked for: a missing key line
// goes unnoticed when ppcKey is null. The texts are set to null before the first read, so after a
// failure those not reached are null. A missing subtype is no failure and leaves null.
void OzaGetUserAttributeData2(OzmAttributePtr pzAttr, _tag_TQ_USER_ATTRIBUTE_TYPE* peType, char** ppcKey,
                              char** ppcValue, char** ppcSubType) try {
    OZN_ASSERT(!pzAttr.IsNull());
    OZN_REQUIRE(pzAttr->GetAttributeType() == TQ_USER_ATTR, "This attribute is not USER_ATTR");
    for (char** ppcText : {ppcKey, ppcValue, ppcSubType}) {
        if (ppcText) *ppcText = nullptr;
    }
    if (peType) *peType = st_ParseType(st_GetRequiredValue(*pzAttr, kTypeKey));
    if (ppcKey) *ppcKey = AllocateText(st_GetRequiredValue(*pzAttr, kKeyKey));
    if (ppcValue) *ppcValue = AllocateJoinedText(GetLineValues(*pzAttr, kValueKey));
    if (ppcSubType) {
        const std::vector<std::string> zSubTypes = GetLineValues(*pzAttr, kSubTypeKey);
        if (!zSubTypes.empty()) *ppcSubType = AllocateText(zSubTypes.front());
    }
} catch (...) {
    RethrowLogged("OzaGetUserAttributeData2");
}

void OzaGetUserAttributeData(OzmAttributePtr pzAttr, std::int32_t* piType, char** ppcKey, char** ppcValue) try {
    _tag_TQ_USER_ATTRIBUTE_TYPE eType = TQ_USER_ATTRIBUTE_UNREADABLE;
    // The address of a local is passed whatever piType is, so a missing type line fails here even
    // for a caller who does not want the type.
    OzaGetUserAttributeData2(pzAttr, &eType, ppcKey, ppcValue, nullptr);
    if (piType) *piType = eType;
} catch (...) {
    RethrowLogged("OzaGetUserAttributeData");
}

}  // namespace ozn
