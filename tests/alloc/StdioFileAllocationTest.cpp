// Running out of memory while a disk file is opened. Apart from the sweep of scenarios, since a file's constructor
// has no work to check afterwards: what matters is only how it fails.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "CountingNew.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

using Counter = AllocationCounter;

enum class Outcome { opened, fileError, outOfMemory, other };

Outcome Open(const std::string& path, const char* mode) {
    try {
        OzuStdioFile file(path.c_str(), mode);
        return Outcome::opened;
    } catch (const OzuFileException&) {
        return Outcome::fileError;
    } catch (const OzuRuntimeError&) {
        // What running out of memory becomes for callers.
        return Outcome::outOfMemory;
    } catch (...) {
        return Outcome::other;
    }
}

// A refused allocation is reported as running out of memory, whether the file would open or not; without one the
// file opens or reports itself. The names are long enough to need memory of their own.
TEST(StdioFileAllocation, AFailedAllocationIsReportedAsSuch) {
    const ScratchFolder folder;
    const std::string name(40, 'n');
    for (const auto& [path, mode, expected] : {std::tuple{folder.Path(name), "wb", Outcome::opened},
                                               {folder.Path(name + "/missing"), "rb", Outcome::fileError}}) {
        SCOPED_TRACE(path);
        bool refusedAny = true;
        for (std::uint64_t n = 1; refusedAny; ++n) {
            Counter::FailAt(n, false);
            const Outcome outcome = Open(path, mode);
            refusedAny = Counter::Refused();
            Counter::Disarm();
            EXPECT_EQ(outcome, refusedAny ? Outcome::outOfMemory : expected) << "allocation " << n;
        }
    }
}

}  // namespace
}  // namespace ozn::test
