#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

/// Creates an object in the family and announces it to the session's listeners. It is bound to `pHeader`, whose count
/// stays as it is, or else to a new header without a reference. Never null. OnPostCreate has not run.
OZN_API OzmObjectBase* OzaCreateObjectWithoutThrowPostCreate(OzmObjectFamily* pzFamily, std::uint32_t nClassID,
                                                             OzmObjectHeader* pHeader);

/// The id after `iLast`. A counter that a damaged file set may have no room left, and would otherwise overflow into
/// ids that the next load refuses.
inline std::int32_t OzaNextId(std::int32_t iLast) {
    OZN_REQUIRE(iLast < INT32_MAX, "iLast < INT32_MAX");
    return iLast + 1;
}

}  // namespace ozn
