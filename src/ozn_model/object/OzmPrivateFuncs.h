#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"

namespace ozn {

/// Creates an object in the family and announces it to the session's listeners. It is bound to `pHeader`, whose count
/// stays as it is, or else to a new header without a reference. Never null. OnPostCreate has not run.
OZN_API OzmObjectBase* OzaCreateObjectWithoutThrowPostCreate(OzmObjectFamily* pzFamily, std::uint32_t nClassID,
                                                             OzmObjectHeader* pHeader);

}  // namespace ozn
