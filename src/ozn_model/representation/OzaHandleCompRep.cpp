#include "ozn/model/representation/OzaHandleCompRep.h"

#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn_model/component/OzmAssemblyAccess.h"

namespace ozn {
namespace {

template <class T>
OzmSmartPtr<T, 1> st_CreateChildElement(const OzmCompRepPtr& pzOwner) {
    OZN_ASSERT(!pzOwner.IsNull());
    OzmSmartPtr<T, 1> pzElement = OzaCreateObject<T>(pzOwner->GetObjectFamily());
    OzmAssemblyAccess::AddChildElement(*pzOwner, pzElement);
    return pzElement;
}

template <class T>
std::int32_t st_GetCompRepAllElementOfType(const OzmCompRepPtr& pzOwner,
                                           std::vector<OzmSmartPtr<T, 1>>* pzElements) try {
    OZN_ASSERT(!pzOwner.IsNull());
    if (pzElements) pzElements->clear();
    std::int32_t nCount = 0;
    for (const OzmCompRepChildElementPtr& pzChild : pzOwner->GetChildElementList()) {
        if (const OzmSmartPtr<T, 1> pzElement = pzChild.DynamicCast<T>()) {
            ++nCount;
            if (pzElements) pzElements->push_back(pzElement);
        }
    }
    return nCount;
} catch (...) {
    RethrowLogged("st_GetCompRepAllElementOfType");
}

}  // namespace

OzmPolygonVolumePtr OzaCreatePolygonVolume(const OzmCompRepPtr& pzOwner) try {
    return st_CreateChildElement<OzmPolygonVolume>(pzOwner);
} catch (...) {
    RethrowLogged("OzaCreatePolygonVolume");
}

OzmMultiPolylinePtr OzaCreateMultiPolyline(const OzmCompRepPtr& pzOwner, OzmPolylineSetType eType) try {
    OzmMultiPolylinePtr pzElement = st_CreateChildElement<OzmMultiPolyline>(pzOwner);
    pzElement->InitializePolylineSet(eType);
    return pzElement;
} catch (...) {
    RethrowLogged("OzaCreateMultiPolyline");
}

OzmMultiPointPtr OzaCreateMultiPoint(const OzmCompRepPtr& pzOwner) try {
    return st_CreateChildElement<OzmMultiPoint>(pzOwner);
} catch (...) {
    RethrowLogged("OzaCreateMultiPoint");
}

std::int32_t OzaGetCompRepAllPolygonVolume(const OzmCompRepPtr& pzOwner,
                                           std::vector<OzmPolygonVolumePtr>* pzVolumes) try {
    return st_GetCompRepAllElementOfType(pzOwner, pzVolumes);
} catch (...) {
    RethrowLogged("OzaGetCompRepAllPolygonVolume");
}

std::int32_t OzaGetCompRepAllMultiPolyline(const OzmCompRepPtr& pzOwner,
                                           std::vector<OzmMultiPolylinePtr>* pzMultiPolylines) try {
    return st_GetCompRepAllElementOfType(pzOwner, pzMultiPolylines);
} catch (...) {
    RethrowLogged("OzaGetCompRepAllMultiPolyline");
}

std::int32_t OzaGetCompRepAllMultiPoint(const OzmCompRepPtr& pzOwner,
                                        std::vector<OzmMultiPointPtr>* pzMultiPoints) try {
    return st_GetCompRepAllElementOfType(pzOwner, pzMultiPoints);
} catch (...) {
    RethrowLogged("OzaGetCompRepAllMultiPoint");
}

}  // namespace ozn
