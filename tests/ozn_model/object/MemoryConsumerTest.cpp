#include <gtest/gtest.h>

#include <cstdlib>

#include "ozn/model/object/OzmObjectHeader.h"
#include "ozn_model/object/OzmMemoryConsumer.h"

namespace ozn::test {
namespace {

// The mode is read once per process, so this needs a process of its own.
TEST(MemoryConsumerDeathTest, EachHeaderOccupiesABlockWhileItLives) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        static char setting[] = "UXA_MEMORY_CONSUME_MODE=1";
        putenv(setting);
        const OzmMemoryConsumer* consumer = OzmMemoryConsumer::GetIfEnabled();
        std::uint64_t total = 0;
        {
            const OzmObjectHeader header;
            total = consumer->GetTotal();
        }
        std::_Exit(total % 32767 == 0 && total <= 4ull * 32767 * 32767 && consumer->GetTotal() == 0 ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ozn::test
