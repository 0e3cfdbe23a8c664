#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ozn::test {

/// A document that this library wrote once, kept in tests/whole/data.
struct StoredFile {
    std::string name;
    std::span<const unsigned char> bytes;
};

/// Those that the program was built with.
const std::vector<StoredFile>& StoredFiles();

}  // namespace ozn::test
