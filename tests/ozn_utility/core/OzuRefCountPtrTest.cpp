/*
 * Checks when a counted object dies as pointers to it are copied, moved, converted, reassigned and
 * cleared. Node reports its births and deaths through a shared int, so each test can compare the
 * number alive after a step. Other tests use a pointee that keeps its own count, one that is never
 * defined and one whose destructor throws.
 */
#include "ozn/utility/core/OzuRefCountPtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/PrintedLog.h"

namespace ozn {
namespace {

struct Node : OzuRefCountPointeeBase {
    explicit Node(int* pAlive) : pAlive(pAlive) { ++*pAlive; }
    // pzNext is not in the initializer list, so a copy starts with a null link.
    Node(const Node& other) : OzuRefCountPointeeBase(other), pAlive(other.pAlive) { ++*pAlive; }
    ~Node() override { --*pAlive; }

    int* pAlive;
    OzuRefCountPtr<Node> pzNext;
};

TEST(RefCountPtr, DeletesWithTheLastPointerOfAnyType) {
    int alive = 0;
    OzuRefCountPtr<Node> pzFirst = new Node(&alive);
    pzFirst = pzFirst.Get();
    OzuRefCountPtr<const OzuRefCountPointeeBase> pzBase = pzFirst;
    OzuRefCountPtr<Node> pzMoved = std::move(pzFirst);
    EXPECT_TRUE(pzFirst.IsNull());

    // The first node stays alive through pzBase, hence 2 alive after the copy.
    pzMoved = new Node(*pzMoved);
    EXPECT_EQ(alive, 2);
    pzMoved = nullptr;
    EXPECT_EQ(alive, 1) << "a copy starts with a count of its own";
    pzBase = nullptr;
    EXPECT_EQ(alive, 0);
}

TEST(RefCountPtr, CanBeAssignedFromWithinItsOwnPointee) {
    int alive = 0;
    OzuRefCountPtr<Node> pzNode = new Node(&alive);
    pzNode->pzNext = new Node(&alive);
    // Releasing the first node destroys the pzNext being assigned from, so the second node must be
    // counted before the first goes.
    pzNode = pzNode->pzNext;
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(pzNode->pzNext == nullptr);
}

TEST(RefCountPtr, CountsAClassThatCountsItself) {
    struct Counter {
        void IncRef() { ++count; }
        void DecRef() { --count; }
        int count = 0;
    } counter;
    {
        // The counter lives on the stack, so dropping to 0 must not delete it.
        const OzuRefCountPtr<Counter, OzuRefCountPtrBase<Counter>> pzNamed = &counter;
        const OzuRefCountPtr<Counter> pzPlain = pzNamed;
        EXPECT_EQ(counter.count, 2);
    }
    EXPECT_EQ(counter.count, 0);
}

TEST(RefCountPtr, NeedsNoDefinitionOfThePointee) {
    class NeverDefined;
    OzuRefCountPtr<NeverDefined> pzFirst;
    OzuRefCountPtr<NeverDefined> pzSecond = pzFirst;
    pzFirst = pzSecond;
    EXPECT_TRUE(pzFirst == pzSecond && !pzFirst.Get());
}

TEST(RefCountPtr, LogsAndSurvivesAThrowingDestructor) {
    struct Thrower : OzuRefCountPointeeBase {
        ~Thrower() noexcept(false) override { throw std::runtime_error("cannot let go"); }
    };
    const test::PrintedLog log;
    OzuRefCountPtr<Thrower> pzThrower = new Thrower;
    pzThrower = nullptr;
    EXPECT_THAT(log.Text(), testing::HasSubstr("OzuRefCountPointeeBase::DeleteSelf"));
    EXPECT_THAT(log.Text(), testing::HasSubstr("cannot let go"));
    EXPECT_TRUE(log.Names().empty());
}

}  // namespace
}  // namespace ozn
