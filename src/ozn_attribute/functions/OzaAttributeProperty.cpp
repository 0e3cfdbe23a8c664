#include "ozn/attribute/functions/OzaAttributeProperty.h"

#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn_attribute/functions/AttributeAccess.h"
#include "ozn_model/attribute/OzmAttributeText.h"

namespace ozn {

void OzaGetAttributeAllProperty(OzmAttributePtr pzAttr, std::int32_t* pnCount, char*** pppKey, char*** pppValue) try {
    OZN_ASSERT(!pzAttr.IsNull());
    pzAttr->GetAllRyl2Property(IsKeep1LineLength(*pzAttr), pnCount, pppKey, pppValue);
} catch (...) {
    RethrowLogged("OzaGetAttributeAllProperty");
}

void OzaGetAttributeOneProperty(OzmAttributePtr pzAttr, const char* acKey, std::int32_t* pnCount,
                                char*** pppValue) try {
    OZN_REQUIRE(pzAttr, "NULL input");
    OzaGetAttributeOneProperty2(pzAttr, acKey, IsKeep1LineLength(*pzAttr), pnCount, pppValue);
} catch (...) {
    RethrowLogged("OzaGetAttributeOneProperty");
}

void OzaGetAttributeOneProperty2(OzmAttributePtr pzAttr, const char* acKey, std::int32_t bKeepLineLength,
                                 std::int32_t* pnCount, char*** pppValue) try {
    OZN_REQUIRE(pzAttr && acKey && pnCount, "NULL input");
    *pnCount = 0;
    const std::vector<std::string> zValues = GetLineValues(*pzAttr, acKey, bKeepLineLength != 0);
    if (pppValue) {
        OzmAttributeTextArray zCopies(zValues.size());
        for (const std::string& strValue : zValues) zCopies.Add(strValue);
        zCopies.HandTo(pppValue);
    }
    *pnCount = static_cast<std::int32_t>(zValues.size());
} catch (...) {
    RethrowLogged("OzaGetAttributeOneProperty2");
}

void OzaGetAttributeOnePropertyValue(OzmAttributePtr pzAttr, const char* acKey, std::int32_t nBufferSize,
                                     std::int32_t* pbFound, char* acBuffer) try {
    OZN_REQUIRE(nBufferSize >= 0 && pbFound, "NULL input");
    *pbFound = 0;
    const bool bHasBuffer = acBuffer && nBufferSize > 0;
    if (bHasBuffer) acBuffer[0] = '\0';
    OZN_REQUIRE(pzAttr && acKey, "NULL input");

    const std::vector<std::string> zValues = GetLineValues(*pzAttr, acKey);
    if (zValues.empty()) return;
    if (bHasBuffer) std::fill(acBuffer + zValues.front().copy(acBuffer, nBufferSize - 1), acBuffer + nBufferSize, '\0');
    *pbFound = 1;
} catch (...) {
    RethrowLogged("OzaGetAttributeOnePropertyValue");
}

void OzaAddAttributeProperty(OzmAttributePtr pzAttr, const char* acKey, const char* acValue, std::int32_t iMode) try {
    OZN_ASSERT(!pzAttr.IsNull());
    pzAttr->AddRyl2Property(acKey, acValue, iMode);
} catch (...) {
    RethrowLogged("OzaAddAttributeProperty");
}

void OzaAddNoteProperty(OzmAttributePtr pzAttr, const char* acKey, const char* acValue) try {
    OZN_ASSERT(!pzAttr.IsNull());
    OZN_ASSERT(pzAttr->GetAttributeType() == TQ_NOTE);
    OzaAddAttributeProperty(pzAttr, acKey, acValue, OzmAttributeRyl2PropertyUtil::SINGLE_LINE);
} catch (...) {
    RethrowLogged("OzaAddNoteProperty");
}

std::int32_t OzaGetAttributeElementProperty(OzmAttribute* pzAttribute, const OzmPropertyKey& zKey,
                                            std::int32_t* pnElement, OzmElement*** pppzElement) try {
    OZN_REQUIRE(pzAttribute, "pzAttribute != NULL");
    OZN_REQUIRE(pnElement, "pnElement != NULL");
    if (!pppzElement) return pzAttribute->GetElementProperty(zKey, pnElement, nullptr) ? 0 : -1;

    *pnElement = 0;
    *pppzElement = nullptr;
    const OzmReadableGruhList zSlaves =
        pzAttribute->GetGruhMasterList(pzAttribute->PrepareGruhMeaningCode(zKey.GetString()));
    if (zSlaves.empty()) return -1;
    std::vector<OzmElement*> zElements;
    for (const OzmElementPtr& pzSlave : zSlaves) {
        if (pzSlave) zElements.push_back(pzSlave.Get());
    }
    *pppzElement = AllocatePointerArray(zElements);
    *pnElement = static_cast<std::int32_t>(zElements.size());
    return 0;
} catch (...) {
    RethrowLogged("OzaGetAttributeElementProperty");
}

}  // namespace ozn
