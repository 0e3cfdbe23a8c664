/*
 * Stores and fetches the text properties of a component, with one constant row and one getter and
 * setter pair per property. A macro at the end makes each pair and forwards it to two shared
 * helpers, handing over the row and the function's own name for the log. Both helpers check the
 * element first and then call the general element property functions with the key of the row. The
 * output type of a getter picks how the text is returned, while a flag in the row picks the
 * setter.
 */
#include "ozn/attribute/functions/OzaPartProperty.h"

#include "ozn/model/component/OzmComponent.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

// A row that names only its key gets both defaults: it is refused on a model component and written
// through OzaSetElementProperty.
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

// Only a component may carry these texts, and a model component only where the row allows it. A
// DESCRIPTION on a model component passes, while a PART_NUMBER there fails.
void st_CheckCarrier(const OzmElementPtr& pzElement, const PartProperty& zProperty) {
    OZN_REQUIRE(
        pzElement.DynamicCast<OzmComponent>() && (zProperty.bModelComponentAllowed || !IsModelComponent(pzElement)),
        "Illegal element to attach part_property");
}

// Chosen by overload when the getter's output is char*. The cut to one less than the buffer size
// leaves room for the terminating null.
void st_Read(const OzmElementPtr& pzElement, const char* acKey, char* acValue, bool* pbExist) {
    OzaGetElementProperty(pzElement, acKey, acValue, pbExist);
    OzaStrRightCut(OZM_ELEMENT_PROPERTY_BUFFER_SIZE - 1, acValue);
}

// Chosen when the output is char**; here the text is not held to the fixed buffer size.
void st_Read(const OzmElementPtr& pzElement, const char* acKey, char** ppcValue, bool* pbExist) {
    OzaGetElementProperty2(pzElement, acKey, ppcValue, pbExist);
}

template <class Output>
void st_GetPartProperty(const OzmElementPtr& pzElement, Output pValue, bool* pbExist, const PartProperty& zProperty,
                        const char* acCaller) try {
    OZN_REQUIRE(pbExist, "pbExist != NULL");
    *pbExist = false;
    // The flag is already false here, so a refused element leaves the caller with a defined
    // answer.
    st_CheckCarrier(pzElement, zProperty);
    st_Read(pzElement, zProperty.acKey, pValue, pbExist);
} catch (...) {
    RethrowLogged(acCaller);
}

void st_SetPartProperty(const OzmElementPtr& pzElement, const char* acValue, bool* pbAlreadySet,
                        OzmAttributePtr* ppzAttr, const PartProperty& zProperty, const char* acCaller) try {
    OZN_REQUIRE(pzElement && pbAlreadySet, "!pzElement.IsNull() && pbAlreadySet != NULL");
    st_CheckCarrier(pzElement, zProperty);
    // One conditional can pick either function only because both have the same signature; a change
    // to one must be made to the other too.
    const auto pfnSet = zProperty.bSeveralLines ? &OzaSetElementProperty2 : &OzaSetElementProperty;
    pfnSet(pzElement, zProperty.acKey, acValue, pbAlreadySet, ppzAttr);
} catch (...) {
    RethrowLogged(acCaller);
}

}  // namespace

// Each text's getter and setter; a failure is logged under the function's own name.
#define OZA_PART_PROPERTY(Get, Set, Output, zProperty)                                                     \
    void Get(OzmElementPtr pzElement, Output pValue, bool* pbExist) {                                      \
        st_GetPartProperty(pzElement, pValue, pbExist, zProperty, #Get);                                   \
    }                                                                                                      \
    void Set(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr) { \
        st_SetPartProperty(pzElement, acValue, pbAlreadySet, ppzAttr, zProperty, #Set);                    \
    }

// The output type must follow bSeveralLines of the row: char** for kDescription and
// kChangeHistory, char* for the rest. st_Read has an overload for both, so the macro itself does
// not catch a mismatch.
OZA_PART_PROPERTY(OzaGetConfigName, OzaSetConfigName, char*, kConfigName)
OZA_PART_PROPERTY(OzaGetDescription, OzaSetDescription, char**, kDescription)
OZA_PART_PROPERTY(OzaGetNativeFileName, OzaSetNativeFileName, char*, kNativeFileName)
OZA_PART_PROPERTY(OzaGetPartComment, OzaSetPartComment, char*, kPartComment)
OZA_PART_PROPERTY(OzaGetPartDefinition, OzaSetPartDefinition, char*, kPartDefinition)
OZA_PART_PROPERTY(OzaGetPartNameProperty, OzaSetPartNameProperty, char*, kPartName)
OZA_PART_PROPERTY(OzaGetPartNumberProperty, OzaSetPartNumberProperty, char*, kPartNumber)
OZA_PART_PROPERTY(OzaGetPartRevisionProperty, OzaSetPartRevisionProperty, char*, kPartRevision)
OZA_PART_PROPERTY(OzaGetPartSource, OzaSetPartSource, char*, kPartSource)
OZA_PART_PROPERTY(OzaGetPartVersionProperty, OzaSetPartVersionProperty, char*, kPartVersion)
OZA_PART_PROPERTY(OzaGetTargetFileName, OzaSetTargetFileName, char*, kTargetFileName)
OZA_PART_PROPERTY(OzaGetPartLayer, OzaSetPartLayer, char*, kPartLayer)
OZA_PART_PROPERTY(OzaGetChangeHistory, OzaSetChangeHistory, char**, kChangeHistory)
OZA_PART_PROPERTY(OzaGetMaterialProperty, OzaSetMaterialProperty, char*, kMaterial)
OZA_PART_PROPERTY(OzaGetBinName, OzaSetBinName, char*, kBinName)

#undef OZA_PART_PROPERTY

}  // namespace ozn
