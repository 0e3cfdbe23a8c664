#include "ozn/model/object/OzmObjectBase.h"

#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmObjectBase::~OzmObjectBase() = default;

OzmRuntimeClass* OzmObjectBase::GetOzmRuntimeClass() const { return _GetOzmClass(); }

std::uint32_t OzmObjectBase::GetClassID() const { return GetOzmRuntimeClass()->GetClassID(); }

bool OzmObjectBase::IsKindOf(const OzmRuntimeClass* pzClass) const try {
    return GetOzmRuntimeClass()->IsDerivedFrom(pzClass);
} catch (...) {
    RethrowLogged("OzmObjectBase::IsKindOf");
}

bool OzmObjectBase::IsSerializable() const { return GetOzmRuntimeClass()->IsSerializable(); }

}  // namespace ozn
