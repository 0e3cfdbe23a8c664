#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"

/// Opens the body of a persistent class. `_GetOzmClass()` is defined beside the class's OzmRuntimeClass record.
/// `Base` must be the first base class: archives compare object addresses untyped. Leaves the access public.
#define OZM_DECLARE_CLASS(Class, Base)                                \
    OZM_DECLARE_CLASS_GETTERS(Base);                                  \
    static ::ozn::OzmObjectBase* CreateObject() { return new Class; } \
    static_assert(true)

/// The same for a class that has no objects of its own.
#define OZM_DECLARE_ABSTRACT_CLASS(Class, Base) \
    OZM_DECLARE_CLASS_GETTERS(Base);            \
    static ::ozn::OzmObjectBase* CreateObject() = delete

#define OZM_DECLARE_CLASS_GETTERS(Base)                                                    \
public:                                                                                    \
    ::ozn::OzmRuntimeClass* GetOzmRuntimeClass() const override { return _GetOzmClass(); } \
    static ::ozn::OzmRuntimeClass* _GetOzmBaseClass() { return Base::_GetOzmClass(); }     \
    static ::ozn::OzmRuntimeClass* _GetOzmClass()

namespace ozn {

/// The root of the persistent classes: an object that knows its class record.
class OZN_API OzmObjectBase {
public:
    static OzmRuntimeClass* _GetOzmClass();
    static OzmRuntimeClass* _GetOzmBaseClass() { return nullptr; }

    virtual OzmRuntimeClass* GetOzmRuntimeClass() const;
    virtual std::uint32_t GetClassID() const;
    virtual ~OzmObjectBase();

    /// Whether the object's class is `pzClass` or derives from it.
    bool IsKindOf(const OzmRuntimeClass* pzClass) const;
    bool IsSerializable() const;
};

}  // namespace ozn
