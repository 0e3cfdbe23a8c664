#include "ozn_model/object/OzmPrivateFuncs.h"

#include <memory>

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmLibraryClass.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

OzmObject* st_Instantiate(OzmRuntimeClass& zClass, OzmObjectFamily* pzFamily, OzmObjectHeader* pHeader) {
    std::unique_ptr<OzmObjectBase> pzObjectBase(OzmLibraryClass::Instantiate(zClass));
    OZN_REQUIRE(pzObjectBase, "pzObjectBase != NULL");
    auto* pObject = static_cast<OzmObject*>(pzObjectBase.get());
    pObject->SetObjectFamily(pzFamily);
    if (pHeader) {
        pHeader->AlternativeObject(pObject);
    } else {
        pObject->PrepareObjectHeader();
    }
    return static_cast<OzmObject*>(pzObjectBase.release());
}

void st_Announce(OzmObject* pObject) {
    // Held meanwhile, or a listener that takes and drops a counted pointer would delete the object.
    const OzmObjectHeader& zHeader = *pObject->GetObjectHeader();
    zHeader.IncRef();
    try {
        FireModelEvent(OzmModelEvent::EVENT_CREATE, pObject);
    } catch (...) {
        zHeader.DecRefBySmartPtrNoThrow();
        throw;
    }
    OzmObjectAccess::DecRefWithoutTerminate(zHeader);
}

}  // namespace

OzmObjectBase* OzaCreateObjectWithoutThrowPostCreate(OzmObjectFamily* pzFamily, std::uint32_t nClassID,
                                                     OzmObjectHeader* pHeader) try {
    OZN_REQUIRE(pzFamily, "pzFamily != NULL");
    const OzmRuntimeClassTablePtr& pzRuntimeClassTable = pzFamily->GetRuntimeClassTable();
    OZN_ASSERT(!pzRuntimeClassTable.IsNull());
    OzmObject* pObject = st_Instantiate(*pzRuntimeClassTable->GetRuntimeClass(nClassID)->Virtual(), pzFamily, pHeader);
    st_Announce(pObject);
    return pObject;
} catch (...) {
    RethrowLogged("OzaCreateObjectWithoutThrowPostCreate");
}

}  // namespace ozn
