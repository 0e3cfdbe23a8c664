#pragma once

#include "ozn/model/element/OzmElement.h"

namespace ozn {

/// Whether the element is an annotation, or a reference that leads to one. Where the way ends at a reference that waits
/// for its element to be loaded, the answer is `bIfUnloaded`.
bool IsAllowedAsPmi(OzmElementPtr pzElement, bool bIfUnloaded);

}  // namespace ozn
