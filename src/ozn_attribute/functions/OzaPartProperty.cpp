#include "ozn/attribute/functions/OzaPartProperty.h"

#include "ozn/model/component/OzmComponent.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

struct PartProperty {
    const char* acKey;
    bool bModelComponentAllowed = false;
    bool bSeveralLines = false;
};

constexpr PartProperty kConfigName{.acKey = "CONFIG_NAME"};
constexpr PartProperty kDescription{.acKey = "DESCRIPTION", .bModelComponentAllowed = true, .bSeveralLines = true};
constexpr PartProperty kNativeFileName{.acKey = "NFNAME", .bModelComponentAllowed = true};
constexpr PartProperty kPartComment{.acKey = "PART_COMMENT"};
constexpr PartProperty kPartDefinition{.acKey = "PART_DEFINITION"};
constexpr PartProperty kPartName{.acKey = "PART_NAME"};
constexpr PartProperty kPartNumber{.acKey = "PART_NUMBER"};
constexpr PartProperty kPartRevision{.acKey = "PART_REVISION"};
constexpr PartProperty kPartSource{.acKey = "PART_SOURCE"};
constexpr PartProperty kPartVersion{.acKey = "PART_VERSION"};
constexpr PartProperty kTargetFileName{.acKey = "TFNAME", .bModelComponentAllowed = true};
constexpr PartProperty kPartLayer{.acKey = "PART_LAYER"};
constexpr PartProperty kChangeHistory{.acKey = "CHANGE_HISTORY", .bSeveralLines = true};
constexpr PartProperty kMaterial{.acKey = "MATERIAL"};
constexpr PartProperty kBinName{.acKey = "BIN_NAME"};

void st_CheckCarrier(const OzmElementPtr& pzElement, const PartProperty& zProperty) {
    OZN_REQUIRE(
        pzElement.DynamicCast<OzmComponent>() && (zProperty.bModelComponentAllowed || !IsModelComponent(pzElement)),
        "Illegal element to attach part_property");
}

void st_Read(const OzmElementPtr& pzElement, const char* acKey, char* acValue, bool* pbExist) {
    OzaGetElementProperty(pzElement, acKey, acValue, pbExist);
    OzaStrRightCut(OZM_ELEMENT_PROPERTY_BUFFER_SIZE - 1, acValue);
}

void st_Read(const OzmElementPtr& pzElement, const char* acKey, char** ppcValue, bool* pbExist) {
    OzaGetElementProperty2(pzElement, acKey, ppcValue, pbExist);
}

template <class Output>
void st_GetPartProperty(const OzmElementPtr& pzElement, Output pValue, bool* pbExist, const PartProperty& zProperty,
                        const char* acCaller) try {
    OZN_REQUIRE(pbExist, "pbExist != NULL");
    *pbExist = false;
    st_CheckCarrier(pzElement, zProperty);
    st_Read(pzElement, zProperty.acKey, pValue, pbExist);
} catch (...) {
    RethrowLogged(acCaller);
}

void st_SetPartProperty(const OzmElementPtr& pzElement, const char* acValue, bool* pbAlreadySet,
                        OzmAttributePtr* ppzAttr, const PartProperty& zProperty, const char* acCaller) try {
    OZN_REQUIRE(pzElement && pbAlreadySet, "!pzElement.IsNull() && pbAlreadySet != NULL");
    st_CheckCarrier(pzElement, zProperty);
    const auto pfnSet = zProperty.bSeveralLines ? &OzaSetElementProperty2 : &OzaSetElementProperty;
    pfnSet(pzElement, zProperty.acKey, acValue, pbAlreadySet, ppzAttr);
} catch (...) {
    RethrowLogged(acCaller);
}

}  // namespace

void OzaGetConfigName(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kConfigName, __func__);
}

void OzaSetConfigName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kConfigName, __func__);
}

void OzaGetDescription(OzmElementPtr pzElement, char** ppcValue, bool* pbExist) {
    st_GetPartProperty(pzElement, ppcValue, pbExist, kDescription, __func__);
}

void OzaSetDescription(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kDescription, __func__);
}

void OzaGetNativeFileName(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kNativeFileName, __func__);
}

void OzaSetNativeFileName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kNativeFileName, __func__);
}

void OzaGetPartComment(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartComment, __func__);
}

void OzaSetPartComment(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartComment, __func__);
}

void OzaGetPartDefinition(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartDefinition, __func__);
}

void OzaSetPartDefinition(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartDefinition, __func__);
}

void OzaGetPartNameProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartName, __func__);
}

void OzaSetPartNameProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                            OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartName, __func__);
}

void OzaGetPartNumberProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartNumber, __func__);
}

void OzaSetPartNumberProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                              OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartNumber, __func__);
}

void OzaGetPartRevisionProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartRevision, __func__);
}

void OzaSetPartRevisionProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartRevision, __func__);
}

void OzaGetPartSource(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartSource, __func__);
}

void OzaSetPartSource(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartSource, __func__);
}

void OzaGetPartVersionProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartVersion, __func__);
}

void OzaSetPartVersionProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                               OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartVersion, __func__);
}

void OzaGetTargetFileName(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kTargetFileName, __func__);
}

void OzaSetTargetFileName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kTargetFileName, __func__);
}

void OzaGetPartLayer(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kPartLayer, __func__);
}

void OzaSetPartLayer(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kPartLayer, __func__);
}

void OzaGetChangeHistory(OzmElementPtr pzElement, char** ppcValue, bool* pbExist) {
    st_GetPartProperty(pzElement, ppcValue, pbExist, kChangeHistory, __func__);
}

void OzaSetChangeHistory(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kChangeHistory, __func__);
}

void OzaGetMaterialProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kMaterial, __func__);
}

void OzaSetMaterialProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                            OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kMaterial, __func__);
}

void OzaGetBinName(OzmElementPtr pzElement, char* acValue, bool* pbExist) {
    st_GetPartProperty(pzElement, acValue, pbExist, kBinName, __func__);
}

void OzaSetBinName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) {
    st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, kBinName, __func__);
}

}  // namespace ozn
