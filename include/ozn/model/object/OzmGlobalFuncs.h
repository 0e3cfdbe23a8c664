#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

/// Creates an object of the class, or of its override, which the family's table holds under the id of `pzRuntimeClass`.
/// The session's listeners hear of the object before its OnPostCreate runs.
OZN_API OzmObjectPtr OzaCreateObjectByRuntimeClass(OzmObjectFamily* pzFamily, OzmRuntimeClass* pzRuntimeClass);

template <class T>
OzmSmartPtr<T, 1> OzaCreateObject(OzmObjectFamily* pzFamily) try {
    return OzaCreateObjectByRuntimeClass(pzFamily, T::_GetOzmClass()).template StaticCast<T>();
} catch (...) {
    RethrowLogged("OzaCreateObject");
}

/// The second argument only selects T.
template <class T>
T* OzaDynamicCastImpl(OzmObjectBase* pObject, T*) try {
    return pObject && pObject->IsKindOf(T::_GetOzmClass()) ? static_cast<T*>(pObject) : nullptr;
} catch (...) {
    RethrowLogged("OzaDynamicCastImpl");
}

/// The object if it is a T, else null. Null gives null.
template <class T>
T* OzaDynamicCast(OzmObjectBase* pObject) {
    return OzaDynamicCastImpl(pObject, static_cast<T*>(nullptr));
}

template <class T>
const T* OzaDynamicCast(const OzmObjectBase* pObject) {
    return OzaDynamicCast<T>(const_cast<OzmObjectBase*>(pObject));
}

}  // namespace ozn
