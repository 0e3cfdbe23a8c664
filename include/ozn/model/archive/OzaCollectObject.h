#pragma once

#include <vector>

#include "ozn/Export.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/utility/core/OzuUnaryFunction.h"

namespace ozn {

/// Replaces `*pzObjects` by the top objects and all that they hold through counted relations, in the order in which a
/// document would store them. With no top objects it is left as it is.
///
/// Stop objects are neither listed nor entered. Objects for which `pzFilter` answers true are entered but not listed.
OZN_API void OzaCollectAllObjectInTopObject(const std::vector<OzmObjectPtr>& zTopObjects,
                                            const std::vector<OzmObjectPtr>& zStopObjects,
                                            OzuUnaryFunction<OzmObjectPtr, bool>* pzFilter,
                                            std::vector<OzmObjectPtr>* pzObjects);

OZN_API void OzaCollectAllObjectInTopObject(const std::vector<OzmObjectPtr>& zTopObjects,
                                            const std::vector<OzmObjectPtr>& zStopObjects,
                                            std::vector<OzmObjectPtr>* pzObjects);

}  // namespace ozn
