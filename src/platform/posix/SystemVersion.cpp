/*
 * Returns a constant version, 6.2 build 9200, without asking the system.
 */
#include "platform/Platform.h"

namespace ozn::platform {

std::optional<SystemVersion> GetSystemVersion() { return SystemVersion{6, 2, 9200}; }

}  // namespace ozn::platform
