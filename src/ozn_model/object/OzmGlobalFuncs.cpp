#include "ozn/model/object/OzmGlobalFuncs.h"

#include <string>

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmPrivateFuncs.h"

namespace ozn {

namespace {

/// The table's own refusal knows the class only by its number. A caller who forgot to add a class learns its name.
void st_LogMissingClass(const OzmObjectFamily* pzFamily, const OzmRuntimeClass* pzRuntimeClass) noexcept {
    try {
        throw;
    } catch (const OzuException& e) {
        try {
            if (pzFamily && pzRuntimeClass && pzFamily->GetRuntimeClassTable() &&
                !pzFamily->GetRegisteredRuntimeClass(pzRuntimeClass)) {
                const std::string strMessage = "the class table lacks " + pzRuntimeClass->GetClassName();
                OzuErrorLog::ErrorPush("OzaCreateObjectByRuntimeClass", e.GetObjectID(), strMessage.c_str());
            }
        } catch (...) {
        }
    } catch (...) {
    }
}

}  // namespace

OzmObjectPtr OzaCreateObjectByRuntimeClass(OzmObjectFamily* pzFamily, OzmRuntimeClass* pzRuntimeClass) try {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    OzmObjectPtr pzObject =
        static_cast<OzmObject*>(OzaCreateObjectWithoutThrowPostCreate(pzFamily, pzRuntimeClass->GetClassID(), nullptr));
    pzObject->PostCreate();
    return pzObject;
} catch (...) {
    st_LogMissingClass(pzFamily, pzRuntimeClass);
    RethrowLogged("OzaCreateObjectByRuntimeClass");
}

}  // namespace ozn
