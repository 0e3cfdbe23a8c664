#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "../fuzz/Entries.h"

namespace ozn::fuzz {
namespace {

/// Each committed finding: its path below the folder of regressions, whose first part names the entry, and its bytes.
const std::vector<std::pair<std::string_view, std::string_view>> kRegressions = {
#include "FuzzRegressions.inc"
};

Input BytesOf(std::string_view bytes) { return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}; }

TEST(FuzzRegressions, EachFindingIsNowLoadedOrRefused) {
    for (const auto& [path, bytes] : kRegressions) {
        SCOPED_TRACE(path);
#ifdef _WIN32
        // That entry cuts swap files under their mappings, which the system does not let happen here.
        if (path.starts_with("swap_files/")) continue;
#endif
        const Entry* entry = FindEntry(path.substr(0, path.find('/')));
        ASSERT_NE(entry, nullptr);
        EXPECT_NO_THROW(entry->run(BytesOf(bytes)));
    }
}

TEST(FuzzRegressions, EveryEntryTakesInputsWithoutContent) {
    for (const Entry& entry : Entries()) {
        SCOPED_TRACE(entry.name);
        for (const std::string_view bytes : {std::string_view(), std::string_view("\0", 1), std::string_view("\xFF")})
            EXPECT_NO_THROW(entry.run(BytesOf(bytes)));
    }
}

}  // namespace
}  // namespace ozn::fuzz
