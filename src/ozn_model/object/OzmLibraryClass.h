#pragma once

#include <cstdint>
#include <type_traits>

#include "ozn/model/object/OzmObjectBase.h"
#include "ozn/model/object/OzmRuntimeClass.h"

/// Defines the record of a library class and registers it.
#define OZM_LIBRARY_CLASS(id, Class)                                               \
    namespace ozn {                                                                \
    OzmRuntimeClass class##Class = OzmLibraryClass::MakeRecord<Class>(id, #Class); \
    OzmRuntimeClass* Class::_GetOzmClass() { return &class##Class; }               \
    static const OzmLibraryClass s_z##Class##Registration(&class##Class);          \
    }

namespace ozn {

/// The registration of one of the library's own classes, which have fixed ids.
struct OzmLibraryClass : OZM_CLASSINIT {
    /// Below this id are the root class and the assembly graph, which a table gets only from its caller.
    static constexpr std::uint32_t kFirstDefaultId = 5;
    static constexpr std::uint32_t kElementWrapperId = 9;
    static constexpr std::uint32_t kAnnotationWrapperId = 20;
    static constexpr std::uint32_t kObjectWrapperId = 22;
    static constexpr std::uint32_t kLastId = 49;

    explicit OzmLibraryClass(OzmRuntimeClass* pzClass) : OZM_CLASSINIT(pzClass) {
        s_apzById[pzClass->GetClassID()] = pzClass;
    }

    template <class T>
    static OzmRuntimeClass MakeRecord(std::uint32_t nId, const char* pszName) {
        OzmRuntimeClass::CreateFunction pfnCreate = nullptr;
        if constexpr (requires { T::CreateObject(); }) pfnCreate = &T::CreateObject;
        const std::uint32_t nSchema =
            std::is_same_v<T, OzmObjectBase> ? OZM_SCHEMA_NOT_SERIALIZABLE : OZM_SCHEMA_CURRENT;
        return OzmRuntimeClass(nId, pszName, sizeof(T), nSchema, OzaGetLibName(), OzaGetLibVersion(),
                               &OzaGetSchemaFromLibInfoTable, pfnCreate, &T::_GetOzmBaseClass, &T::_GetOzmClass);
    }

    /// A bare object, as OzmRuntimeClass::CreateObject makes it, except that running out of memory is thrown on
    /// rather than answered with null.
    static OzmObjectBase* Instantiate(const OzmRuntimeClass& zClass);

    static inline OzmRuntimeClass* s_apzById[kLastId + 1] = {};
};

}  // namespace ozn
