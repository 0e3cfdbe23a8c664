// A camera's clipping plane and layer filter.
#include "ozn/attribute/presentation/OzmCamera.h"
#include "ozn/model/element/OzmElementOwner.h"

namespace ozn {
namespace {

constexpr char kOriginKey[] = "$ClippingPlane/Origin";
constexpr char kUVecKey[] = "$ClippingPlane/UVec";
constexpr char kVVecKey[] = "$ClippingPlane/VVec";
constexpr char kLayerFilterKey[] = "$LayerFilter";

/// The output may be null.
bool st_GetTriple(const OzmAttribute& zCamera, const char* acKey, double* adValue) {
    double adUnwanted[3];
    return zCamera.GetFloatingPoint3Property(acKey, adValue ? adValue : adUnwanted);
}

}  // namespace

void OzmCamera::SetClippingPlane(const double adOrigin[3], const double adUVec[3], const double adVVec[3]) try {
    OzmAttribute& zCamera = GetAttribute();
    OZN_REQUIRE(adOrigin, "adOrigin != NULL");
    OZN_REQUIRE(adUVec, "adUVec != NULL");
    OZN_REQUIRE(adVVec, "adVVec != NULL");
    zCamera.SetFloatingPoint3Property(kOriginKey, adOrigin, OZM_PROPTYPE_POINT);
    zCamera.SetFloatingPoint3Property(kUVecKey, adUVec, OZM_PROPTYPE_DIRECTION);
    zCamera.SetFloatingPoint3Property(kVVecKey, adVVec, OZM_PROPTYPE_DIRECTION);
} catch (...) {
    RethrowLogged("OzmCamera::SetClippingPlane");
}

void OzmCamera::RemoveClippingPlane() try {
    for (const char* acKey : {kOriginKey, kUVecKey, kVVecKey}) GetAttribute().RemoveProperty(acKey);
} catch (...) {
    RethrowLogged("OzmCamera::RemoveClippingPlane");
}

bool OzmCamera::GetClippingPlane(double adOrigin[3], double adUVec[3], double adVVec[3]) const try {
    const OzmAttribute& zCamera = GetAttribute();
    if (!st_GetTriple(zCamera, kOriginKey, adOrigin)) return false;
    const bool bFound = st_GetTriple(zCamera, kUVecKey, adUVec) && st_GetTriple(zCamera, kVVecKey, adVVec);
    OZN_ASSERT(bFound);
    return true;
} catch (...) {
    RethrowLogged("OzmCamera::GetClippingPlane");
}

void OzmCamera::SetLayerFilter(OzmAttributePtr pzFilter) try {
    OzmAttribute& zCamera = GetAttribute();
    if (pzFilter) OZN_ASSERT(m_pzAttribute->GetElementOwner() == pzFilter->GetElementOwner());
    if (GetLayerFilter(nullptr)) zCamera.RemoveProperty(kLayerFilterKey);
    if (pzFilter) zCamera.AddElementProperty(kLayerFilterKey, pzFilter);
} catch (...) {
    RethrowLogged("OzmCamera::SetLayerFilter");
}

bool OzmCamera::GetLayerFilter(OzmAttributePtr* ppzFilter) const try {
    std::int32_t nFilter = 0;
    std::vector<OzmElementPtr> zFilters;
    GetAttribute().GetElementPropertyAsElement(kLayerFilterKey, &nFilter, &zFilters);
    if (nFilter == 0) {
        if (ppzFilter) ppzFilter->Reset();
        return false;
    }
    OZN_ASSERT(nFilter == 1);
    if (ppzFilter) {
        const OzmAttributePtr pzAttr = zFilters.front().DynamicCast<OzmAttribute>();
        OZN_ASSERT(!pzAttr.IsNull());
        *ppzFilter = pzAttr;
    }
    return true;
} catch (...) {
    RethrowLogged("OzmCamera::GetLayerFilter");
}

}  // namespace ozn
