/*
 * Checks that the block helpers, which take the address of the caller's pointer, keep that pointer
 * and the contents right while growing, declining to shrink and freeing.
 */
#include "ozn/utility/core/OzuMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ErrorLog.h"

namespace ozn {
namespace {

TEST(Memory, ReallocKeepsTheContentsZeroesTheRestAndNeverShrinks) {
    void* pBlock = OzaCallocMemory(0, sizeof(int));
    OzaReallocMemory(0, sizeof(int), 0, &pBlock);
    EXPECT_EQ(pBlock, nullptr);

    OzaReallocMemory(0, sizeof(int), 2, &pBlock);
    static_cast<int*>(pBlock)[1] = 7;
    OzaReallocMemory(2, sizeof(int), 4, &pBlock);
    const int* pGrown = static_cast<int*>(pBlock);
    // Asking for 1 element where 4 exist must leave the block alone, so pGrown still points at
    // four ints.
    OzaReallocMemory(4, sizeof(int), 1, &pBlock);
    ASSERT_EQ(pBlock, pGrown);
    EXPECT_THAT(std::vector(pGrown, pGrown + 4), testing::ElementsAre(0, 7, 0, 0));

    OzaFreeMemory(&pBlock);
    EXPECT_EQ(pBlock, nullptr);
    EXPECT_EQ(test::FailureOf([] { OzaReallocMemory(0, 1, 1, nullptr); }), "ppMemory != NULL");
}

TEST(Memory, FreesATableWithMissingRows) {
    auto** ppRows = static_cast<void**>(OzaCallocMemory(3, sizeof(void*)));
    ppRows[0] = OzaCallocMemory(4, 8);
    ppRows[2] = OzaCallocMemory(4, 8);
    OzaFreeDoubleArray(3, &ppRows);
    EXPECT_EQ(ppRows, nullptr);
    // The pointer is null by now, so the row count of 3 must not lead to any access.
    OzaFreeDoubleArray(3, &ppRows);
}

}  // namespace
}  // namespace ozn
