#pragma once

#include <cstdint>

namespace ozn::nurbs {

// The results of the NURBS functions.
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kFailed = 1;
/// Failed for want of memory, which a caller may need to tell from a refusal.
inline constexpr std::int32_t kNoMemory = 2;

}  // namespace ozn::nurbs
