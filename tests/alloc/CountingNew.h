#pragma once

#include <cstdint>

namespace ozn::test {

/// The program's global operator new, in all its forms, counts the blocks it hands out and can be told to fail.
/// Allocations are counted only while armed; one thread at a time.
class AllocationCounter {
public:
    /// From now on, the n-th allocation fails (n from 1), and with `andAfter` every one after it too.
    static void FailAt(std::uint64_t n, bool andAfter);
    /// Counts without failing.
    static void Count();
    /// Neither counts nor fails.
    static void Disarm();
    /// Neither counts nor fails until the matching Resume; pauses nest.
    static void Pause();
    static void Resume();
    /// Allocations asked for since the last FailAt or Count.
    static std::uint64_t Asked();
    /// Whether some allocation was refused since the last FailAt.
    static bool Refused();
    /// Blocks handed out and not yet given back, armed or not.
    static std::int64_t Live();
};

}  // namespace ozn::test
