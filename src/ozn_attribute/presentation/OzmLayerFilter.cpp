#include "ozn/attribute/presentation/OzmLayerFilter.h"

#include <optional>

#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

constexpr char kActiveKey[] = "$ActiveFlag";
constexpr char kNameKey[] = "$Name";
constexpr char kNumberPrefix[] = "$LayerNum/";
constexpr char kTextPrefix[] = "$LayerText/";
constexpr char kSuffix[] = "/Visible";

OzmPropertyKey st_MakeLayerNumberKey(std::int32_t iNumber) { return kNumberPrefix + std::to_string(iNumber) + kSuffix; }

OzmPropertyKey st_MakeLayerTextKey(const std::string& strLayerText) try {
    OZN_ASSERT(!strLayerText.empty());
    return kTextPrefix + strLayerText + kSuffix;
} catch (...) {
    RethrowLogged("st_MakeLayerTextKey");
}

std::optional<std::int32_t> st_GetKeyLayerNumber(const std::string& strKey) {
    if (!strKey.starts_with(kNumberPrefix)) return std::nullopt;
    const char* pcNumber = strKey.c_str() + std::string_view(kNumberPrefix).size();
    char* pcEnd = nullptr;
    const std::int32_t iNumber = oza_strtol(pcNumber, &pcEnd, 10);
    if (pcEnd == pcNumber || std::string_view(pcEnd) != kSuffix) return std::nullopt;
    return iNumber;
}

bool st_GetFlag(const OzmAttribute& zFilter, const OzmPropertyKey& zKey, std::int32_t* pbFlag) {
    bool bValue = false;
    if (!zFilter.GetBoolProperty(zKey, &bValue)) return false;
    *pbFlag = bValue;
    return true;
}

}  // namespace

OzmLayerFilter::OzmLayerFilter(OzmAttributePtr pzAttribute)
    : OzmAttributeFacade(std::move(pzAttribute), OZL_LAYER_FILTER, "OZL_LAYER_FILTER") {}

OzmAttributePtr OzmLayerFilter::CreateLayerFilterInModel(OzmModelSessionPtr pzModel, const std::string& strName,
                                                         std::int32_t bActive) try {
    OZN_ASSERT(!pzModel.IsNull());
    OzmLayerFilter zFilter(CreateAttributeOfType(*pzModel->GetAttributeOwner(), OZL_LAYER_FILTER));
    zFilter.SetActiveFlag(bActive);
    if (!strName.empty()) zFilter.SetName(strName);
    return zFilter;
} catch (...) {
    RethrowLogged("OzmLayerFilter::CreateLayerFilterInModel");
}

void OzmLayerFilter::GetAllLayerFilterInModel(OzmModelSessionPtr pzModel,
                                              std::vector<OzmAttributePtr>* pzAllLayerFilter) try {
    OZN_ASSERT(!pzModel.IsNull());
    OZN_REQUIRE(pzAllLayerFilter, "pzAllLayerFilter != NULL");
    pzModel->GetAttributeOwner()->GetAllAttributeOfType(OZL_LAYER_FILTER, pzAllLayerFilter);
} catch (...) {
    RethrowLogged("OzmLayerFilter::GetAllLayerFilterInModel");
}

void OzmLayerFilter::SetLayerNumberVisibility(std::int32_t iLayerNumber, std::int32_t bVisible) try {
    GetAttribute().SetBoolProperty(st_MakeLayerNumberKey(iLayerNumber), bVisible != 0);
} catch (...) {
    RethrowLogged("OzmLayerFilter::SetLayerNumberVisibility");
}

void OzmLayerFilter::RemoveLayerNumberVisibility(std::int32_t iLayerNumber) try {
    GetAttribute().RemoveProperty(st_MakeLayerNumberKey(iLayerNumber));
} catch (...) {
    RethrowLogged("OzmLayerFilter::RemoveLayerNumberVisibility");
}

bool OzmLayerFilter::GetLayerNumberVisibility(std::int32_t iLayerNumber, std::int32_t* pbVisible) const try {
    OZN_REQUIRE(pbVisible, "pbVisible != NULL");
    return st_GetFlag(GetAttribute(), st_MakeLayerNumberKey(iLayerNumber), pbVisible);
} catch (...) {
    RethrowLogged("OzmLayerFilter::GetLayerNumberVisibility");
}

void OzmLayerFilter::CollectAllLayerNumber(std::set<std::int32_t>* pzAllLayerNumber) const try {
    OZN_REQUIRE(pzAllLayerNumber, "pzAllLayerNumber != NULL");
    std::set<OzmPropertyKey> zKeys;
    GetAttribute().GetPropertyContainer()->CollectAllPropertyKey(&zKeys);
    GetAttribute().CollectAllMasterListKey(&zKeys);
    for (const OzmPropertyKey& zKey : zKeys) {
        if (const auto iNumber = st_GetKeyLayerNumber(zKey.GetString())) pzAllLayerNumber->insert(*iNumber);
    }
} catch (...) {
    RethrowLogged("OzmLayerFilter::CollectAllLayerNumber");
}

void OzmLayerFilter::SetLayerTextVisibility(const std::string& strLayerText, std::int32_t bVisible) try {
    GetAttribute().SetBoolProperty(st_MakeLayerTextKey(strLayerText), bVisible != 0);
} catch (...) {
    RethrowLogged("OzmLayerFilter::SetLayerTextVisibility");
}

bool OzmLayerFilter::GetLayerTextVisibility(const std::string& strLayerText, std::int32_t* pbVisible) const try {
    OZN_REQUIRE(pbVisible, "pbVisible != NULL");
    return st_GetFlag(GetAttribute(), st_MakeLayerTextKey(strLayerText), pbVisible);
} catch (...) {
    RethrowLogged("OzmLayerFilter::GetLayerTextVisibility");
}

void OzmLayerFilter::SetActiveFlag(std::int32_t bActive) try {
    GetAttribute().SetBoolProperty(kActiveKey, bActive != 0);
} catch (...) {
    RethrowLogged("OzmLayerFilter::SetActiveFlag");
}

bool OzmLayerFilter::GetActiveFlag(std::int32_t* pbActive) const try {
    OZN_REQUIRE(pbActive, "pbActive != NULL");
    return st_GetFlag(GetAttribute(), kActiveKey, pbActive);
} catch (...) {
    RethrowLogged("OzmLayerFilter::GetActiveFlag");
}

void OzmLayerFilter::SetName(const std::string& strName) try {
    GetAttribute().SetTextProperty(kNameKey, strName);
} catch (...) {
    RethrowLogged("OzmLayerFilter::SetName");
}

bool OzmLayerFilter::GetName(std::string* pstrName) const try {
    return GetAttribute().GetTextProperty(kNameKey, pstrName);
} catch (...) {
    RethrowLogged("OzmLayerFilter::GetName");
}

}  // namespace ozn
