#include "ozn_attribute/functions/AttributeAccess.h"

#include "ozn/attribute/functions/OzaAttributeProperty.h"
#include "ozn/attribute/functions/OzaCreateAttribute.h"
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/attribute/OzmAttributeText.h"

namespace ozn {

OzmModelSessionPtr RequireSession(const OzmElement& zElement) {
    OzmModelSessionPtr pzModel = zElement.GetModelSession();
    OZN_ASSERT(!pzModel.IsNull());
    return pzModel;
}

bool IsModelComponent(const OzmElementPtr& pzElement) {
    const OzmComponentPtr pzComponent = pzElement.DynamicCast<OzmComponent>();
    return pzComponent && RequireSession(*pzComponent)->IsModelComponentForOznInternalUse(pzComponent);
}

OzmAttributePtr CreateAttributeOfType(OzmElementOwner& zOwner, _tag_TQ_ATTR_TYPE eType) {
    OzmAttributePtr pzAttribute = zOwner.CreateAttribute();
    pzAttribute->SetAttributeType(eType);
    return pzAttribute;
}

OzmElementPtr GetAttributeCarrier(const OzmElementPtr& pzElement) {
    switch (pzElement->GetRyl2ElementTypeForOznInternalUse()) {
        case TQ_ELMTYP_TEDGE:
            return pzElement.StaticCast<OzmBrepTEdge>()->GetEdge();
        case TQ_ELMTYP_LOOP:
            return pzElement.StaticCast<OzmBrepLoop>()->GetFace();
        case TQ_ELMTYP_TFACE:
            return pzElement.StaticCast<OzmBrepTFace>()->GetFace();
        case TQ_ELMTYP_SHELL:
            return pzElement.StaticCast<OzmBrepShell>()->GetVolume();
        default:
            return pzElement;
    }
}

void AttachOrFail(const OzmElementPtr& pzElement, const OzmAttributePtr& pzAttribute) {
    std::int32_t bAttachedElemNotExist = 0;
    std::int32_t bAttrIsLinked = 0;
    OzaAttachAttribute(pzElement, pzAttribute, &bAttachedElemNotExist, &bAttrIsLinked);
    OZN_ASSERT(!bAttachedElemNotExist && !bAttrIsLinked);
}

bool IsKeep1LineLength(const OzmAttribute& zAttribute) {
    return OzmEnumAttributeType(zAttribute.GetAttributeType()).IsKeep1LineLengthOfAttributeProperty();
}

// Keys and values end at a zero byte, as they do for callers who get them as C strings.

std::string GetLineKey(const OzmAttribute& zAttribute, std::int32_t iLine) {
    OzuString strKey;
    zAttribute.GetRyl2PropertyAt(iLine, false, &strKey, nullptr);
    return strKey.c_str();
}

std::vector<std::string> GetLineValues(const OzmAttribute& zAttribute, std::string_view strKey, bool bPad) {
    std::vector<std::string> zValues;
    for (std::int32_t i = 0; i < zAttribute.GetRyl2PropertyLength(); ++i) {
        if (GetLineKey(zAttribute, i) != strKey) continue;
        OzuString strValue;
        zAttribute.GetRyl2PropertyAt(i, bPad, nullptr, &strValue);
        zValues.emplace_back(strValue.c_str());
    }
    return zValues;
}

void AddTextLines(const OzmAttributePtr& pzAttribute, const char* acKey, std::string_view strText) {
    for (std::size_t nBegin = 0; nBegin <= strText.size();) {
        const std::string strLine(strText.substr(nBegin, strText.find('\n', nBegin) - nBegin));
        OzaAddAttributeProperty(pzAttribute, acKey, strLine.c_str(), OzmAttributeRyl2PropertyUtil::SINGLE_LINE);
        nBegin += strLine.size() + 1;
    }
}

char* AllocateJoinedText(const std::vector<std::string>& zLines) {
    if (zLines.empty()) return nullptr;
    std::string strText;
    for (const std::string& strLine : zLines) strText.append(strLine).push_back('\n');
    strText.pop_back();
    return AllocateText(strText);
}

}  // namespace ozn
