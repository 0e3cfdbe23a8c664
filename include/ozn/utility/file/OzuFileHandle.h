#pragma once

#include <cstdint>

namespace ozn {

/// A file that the system holds open: the value of a HANDLE on Windows, a descriptor elsewhere.
enum class OzuFileHandle : std::intptr_t { INVALID = -1 };

}  // namespace ozn
