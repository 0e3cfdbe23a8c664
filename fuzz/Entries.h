#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ozn::fuzz {

using Input = std::span<const std::uint8_t>;

/// One reader of outside bytes. `run` returns when the input was loaded, walked, saved and released, or refused with
/// the library's exception. Any other outcome (a crash, another exception, a failed self-check) is a finding.
struct Entry {
    std::string_view name;
    void (*run)(Input input);
};

/// Every reader, under the name of its fuzz target and of its folders of seeds and regression inputs.
std::span<const Entry> Entries();

/// Null for an unknown name.
const Entry* FindEntry(std::string_view name);

}  // namespace ozn::fuzz
