#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

using OzmTgAssertCB = std::int32_t (*)();

/// Called whenever the mesh, point-cloud or comparison code refuses a call or meets an inconsistency. Null at
/// start. Its result is ignored: the failing operation goes on to report the failure as it would without a hook.
extern OZN_API OzmTgAssertCB g_pfnOznTgAssertCB;

/// Installs the hook (null for none) and returns the previous one.
OZN_API OzmTgAssertCB OzaTguSetOznTgAssertCB(OzmTgAssertCB pfnAssert);

/// Calls the hook when one is set.
[[gnu::cold]] OZN_API void CallAssertHook();

/// `return Refuse();` calls the hook and answers false.
inline bool Refuse() {
    CallAssertHook();
    return false;
}

/// The same for operations whose failure is another value: `return Refuse(nullptr);`, `return Refuse(-1);`.
template <class T>
T Refuse(T failure) {
    CallAssertHook();
    return failure;
}

}  // namespace ozn
