#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ozn/Export.h"

namespace ozn {

struct ErrorStackEntry {
    std::string name;
    std::int32_t number;
    std::string text;
};

/// The error stack, oldest entry first. Exported for the tests.
OZN_API const std::vector<ErrorStackEntry>& ErrorStackEntries() noexcept;

}  // namespace ozn
