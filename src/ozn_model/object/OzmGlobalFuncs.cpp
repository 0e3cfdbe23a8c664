#include "ozn/model/object/OzmGlobalFuncs.h"

#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn_model/object/OzmPrivateFuncs.h"

namespace ozn {

OzmObjectPtr OzaCreateObjectByRuntimeClass(OzmObjectFamily* pzFamily, OzmRuntimeClass* pzRuntimeClass) try {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    OzmObjectPtr pzObject =
        static_cast<OzmObject*>(OzaCreateObjectWithoutThrowPostCreate(pzFamily, pzRuntimeClass->GetClassID(), nullptr));
    pzObject->PostCreate();
    return pzObject;
} catch (...) {
    RethrowLogged("OzaCreateObjectByRuntimeClass");
}

}  // namespace ozn
