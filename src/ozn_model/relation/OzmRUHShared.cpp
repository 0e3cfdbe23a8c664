#include "ozn_model/relation/OzmRUHShared.h"

#include "ozn/model/archive/OzmArchive.h"

namespace ozn {

void OzmDefaultRUHObserver::OnPreChange(OzmObject* pObject) { pObject->PreChange(); }

OzmSmartPtr<OzmObject, 1> OzaGetOzmObjectForRUHInternalUse(OzmObject* pObject) { return pObject; }

namespace ruh {

void TakeReferences(const OzmRUHRelation& zRelation, const OzmObject* pFirst, const OzmObject* pSecond) {
    const OzmObjectHeader* pFirstHeader = zRelation.zFirst.bCounted ? pFirst->PrepareObjectHeader() : nullptr;
    if (zRelation.zSecond.bCounted) pSecond->PrepareObjectHeader()->IncRef();
    if (pFirstHeader) pFirstHeader->IncRef();
}

void PreChangeWithoutFailing(const OzmRUHRelation::Side& zSide, OzmObject* pObject) noexcept try {
    zSide.pfnOnPreChange(pObject);
} catch (...) {
    ClearCaught("OzmRUHObserver::OnPreChange", "ignore unexpected exception");
}

void WriteLinkTag(OzmArchive& ar, bool bLinked) { ar << bLinked; }

bool ReadLinkTag(OzmArchive& ar) {
    const auto nTag = ar.ReadValue<std::uint8_t>();
    OZN_REQUIRE(nTag <= 1, "invalid tag");
    return nTag == 1;
}

void WriteHeldObject(OzmArchive& ar, OzmObject* pObject) {
    ar.WriteXmObject(OzaGetOzmObjectForRUHInternalUse(pObject));
}

void WriteHandleForUndo(OzmArchive& ar, OzmObject* pObject, const void* pHandle) {
    ar.WriteXmObject(OzaGetOzmObjectForRUHInternalUse(pObject));
    ar.WriteSerializeSize_t(GetDistance(pObject, pHandle));
}

void* ReadHandleForUndo(OzmArchive& ar) {
    const OzmObjectPtr pzObject = ar.ReadXmObject(OzmObject::_GetOzmClass(), nullptr);
    std::size_t nDistance = 0;
    ar.ReadSerializeSize_t(nDistance);
    return pzObject ? GetHandleAt(pzObject.Get(), nDistance) : nullptr;
}

}  // namespace ruh
}  // namespace ozn
