// One fuzz target: the entry whose name the build gives in OZN_FUZZ_ENTRY.

#include <cstdio>
#include <cstdlib>

#include "Entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ozn::fuzz::Entry* const entry = [] {
        const ozn::fuzz::Entry* found = ozn::fuzz::FindEntry(OZN_FUZZ_ENTRY);
        if (!found) {
            std::fprintf(stderr, "no entry named %s\n", OZN_FUZZ_ENTRY);
            std::abort();
        }
        return found;
    }();
    entry->run({data, size});
    return 0;
}
