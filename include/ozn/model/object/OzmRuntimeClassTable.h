#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"

namespace ozn {

/// The classes that a session may create, store and load, by class id. Sessions share the table they were made from.
class OZN_API OzmRuntimeClassTable : public OzuRefCountPointeeBase {
public:
    /// Replaces a class of the same id.
    void AddRuntimeClass(OzmRuntimeClass* pzRuntimeClass);
    /// Null when there is none.
    OzmRuntimeClass* FindRuntimeClass(std::uint32_t nClassID) const noexcept {
        return nClassID < m_zRuntimeClassArray.size() ? m_zRuntimeClassArray[nClassID] : nullptr;
    }
    /// Fails when there is none.
    OzmRuntimeClass* GetRuntimeClass(std::uint32_t nClassID) const;
    /// Returns the number of classes. `pzClasses`, if given, is set to them in id order.
    std::uint64_t GetAllRuntimeClass(std::vector<OzmRuntimeClass*>* pzClasses) const;

private:
    std::vector<OzmRuntimeClass*> m_zRuntimeClassArray;
};

/// Adds the library's classes, except OzmAsmInst, OzmAssembly and OzmBody: a caller who uses those adds them.
OZN_API void OzaRegisterRuntimeClassForOzn(OzmRuntimeClassTablePtr pzTable);

}  // namespace ozn
