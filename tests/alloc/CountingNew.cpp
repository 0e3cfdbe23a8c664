// The replacement forms of the global operator new and delete for the allocation-failure tests. They live in a program
// of their own, so that no other test runs against them.
#include "alloc/CountingNew.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace ozn::test {
namespace {

// Routes the global new and delete operators through one allocate and one free function, so that a
// test can count heap requests and refuse chosen ones. Each request first asks the shared state
// whether it must fail, and reaches the C heap only if not. The AllocationCounter methods set and
// read that same state, whose plain fields have no locking. Nothing on these paths may itself use
// operator new, or it would recurse.
struct State {
    bool bCounting = false;
    bool bFailAfter = false;
    bool bRefused = false;
    int nPaused = 0;
    std::uint64_t nAsked = 0;
    std::uint64_t nFailAt = 0;  ///< 0 for never.
    // Changes with each block handed out or given back, even while disarmed or paused, so the
    // difference of two readings tells what was kept between them.
    std::int64_t nLive = 0;
};

// Constant-initialised, so it is ready before any static constructor allocates.
constinit State st_zState;

// Numbers the request and decides its fate. With nFailAt 3, requests 1 and 2 pass and 3 fails; 4
// passes again unless bFailAfter is set. Paused or disarmed requests take no number, so they don't
// shift the later ones.
bool st_ShouldFail() {
    State& z = st_zState;
    if (!z.bCounting || z.nPaused > 0) return false;
    const std::uint64_t n = ++z.nAsked;
    const bool bFail = z.nFailAt != 0 && (n == z.nFailAt || (z.bFailAfter && n > z.nFailAt));
    z.bRefused |= bFail;
    return bFail;
}

void* st_Allocate(std::size_t nSize, std::size_t nAlign) noexcept {
    if (st_ShouldFail()) return nullptr;
    // malloc(0) may return null, which the callers would take for a failure.
    if (nSize == 0) nSize = 1;
    void* p = nullptr;
    if (nAlign <= alignof(std::max_align_t)) {
        p = std::malloc(nSize);
    } else {
#ifdef _WIN32
        p = _aligned_malloc(nSize, nAlign);
#else
        // The size is rounded up to a multiple of the alignment, as aligned_alloc may require: 40
        // bytes at alignment 32 become 64.
        p = std::aligned_alloc(nAlign, (nSize + nAlign - 1) / nAlign * nAlign);
#endif
    }
    if (p) ++st_zState.nLive;
    return p;
}

void st_Free(void* p, std::size_t nAlign) noexcept {
    if (!p) return;
    --st_zState.nLive;
#ifdef _WIN32
    // The same threshold as in st_Allocate, since memory from _aligned_malloc must not go to free.
    if (nAlign > alignof(std::max_align_t)) return _aligned_free(p);
#else
    static_cast<void>(nAlign);
#endif
    std::free(p);
}

void* st_AllocateOrThrow(std::size_t nSize, std::size_t nAlign) {
    void* p = st_Allocate(nSize, nAlign);
    if (!p) throw std::bad_alloc();
    return p;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

// Leaves nLive and nPaused alone, so arming inside a pause takes effect only after the matching
// Resume.
void AllocationCounter::FailAt(std::uint64_t n, bool andAfter) {
    st_zState.nAsked = 0;
    st_zState.nFailAt = n;
    st_zState.bFailAfter = andAfter;
    st_zState.bRefused = false;
    st_zState.bCounting = true;
}

void AllocationCounter::Count() { FailAt(0, false); }

// Keeps nAsked and bRefused, so both can still be read after the work has ended.
void AllocationCounter::Disarm() {
    st_zState.bCounting = false;
    st_zState.nFailAt = 0;
}

void AllocationCounter::Pause() { ++st_zState.nPaused; }

void AllocationCounter::Resume() { --st_zState.nPaused; }

std::uint64_t AllocationCounter::Asked() { return st_zState.nAsked; }

bool AllocationCounter::Refused() { return st_zState.bRefused; }

std::int64_t AllocationCounter::Live() { return st_zState.nLive; }

}  // namespace ozn::test

using ozn::test::kPlain;
using ozn::test::st_Allocate;
using ozn::test::st_AllocateOrThrow;
using ozn::test::st_Free;
using Align = std::align_val_t;

void* operator new(std::size_t n) { return st_AllocateOrThrow(n, kPlain); }
void* operator new[](std::size_t n) { return st_AllocateOrThrow(n, kPlain); }
// The nothrow forms report a refusal as null instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return st_Allocate(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return st_Allocate(n, kPlain); }
void* operator new(std::size_t n, Align a) { return st_AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, Align a) { return st_AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, Align a, const std::nothrow_t&) noexcept {
    return st_Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, Align a, const std::nothrow_t&) noexcept {
    return st_Allocate(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { st_Free(p, kPlain); }
void operator delete[](void* p) noexcept { st_Free(p, kPlain); }
void operator delete(void* p, const std::nothrow_t&) noexcept { st_Free(p, kPlain); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { st_Free(p, kPlain); }
void operator delete(void* p, std::size_t) noexcept { st_Free(p, kPlain); }
void operator delete[](void* p, std::size_t) noexcept { st_Free(p, kPlain); }
// The alignment must reach st_Free, which picks the matching release function by it; the sizes in
// other forms are not needed.
void operator delete(void* p, Align a) noexcept { st_Free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, Align a) noexcept { st_Free(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, Align a) noexcept { st_Free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::size_t, Align a) noexcept { st_Free(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, Align a, const std::nothrow_t&) noexcept { st_Free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, Align a, const std::nothrow_t&) noexcept { st_Free(p, static_cast<std::size_t>(a)); }
