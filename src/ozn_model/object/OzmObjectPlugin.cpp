#include "ozn/model/object/OzmObjectPlugin.h"

#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

bool OzmObjectPlugin::OnIsSerializeModel(const OzmRuntimeClass* pzRuntimeClass) {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    return pzRuntimeClass->IsDerivedFrom(&classOzmModel);
}

}  // namespace ozn
