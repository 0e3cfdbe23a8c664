#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Inputs and measurements that several benchmarks share. The inputs are fixed: checksums depend on every bit.
namespace ozn::bench {

/// splitmix64.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = m_state += 0x9E3779B97F4A7C15;
        z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9;
        z = (z ^ z >> 27) * 0x94D049BB133111EB;
        return z ^ z >> 31;
    }
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    /// In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

private:
    std::uint64_t m_state;
};

using Point = std::array<float, 3>;

inline constexpr double kTwoPi = 2 * std::numbers::pi;

/// A point of a rippled torus, `swell` away from its surface.
inline Point SurfacePoint(double u, double v, double swell = 0) {
    const double r = 0.35 + 0.02 * std::sin(12 * u) * std::cos(8 * v) + swell;
    const double fromAxis = 1 + r * std::cos(v);
    return {static_cast<float>(fromAxis * std::cos(u)), static_cast<float>(fromAxis * std::sin(u)),
            static_cast<float>(r * std::sin(v))};
}

/// That surface as a closed grid of nu x nv points, with two triangles for each.
struct Torus {
    Torus(std::int32_t nu, std::int32_t nv) {
        const auto id = [&](std::int32_t i, std::int32_t j) { return i % nu * nv + j % nv; };
        for (std::int32_t i = 0; i < nu; ++i) {
            for (std::int32_t j = 0; j < nv; ++j) {
                points.push_back(SurfacePoint(kTwoPi * i / nu, kTwoPi * j / nv));
                triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
                triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
            }
        }
    }

    std::vector<Point> points;
    std::vector<std::array<std::int32_t, 3>> triangles;
};

/// The next point of a noisy scan of that surface, in no spatial order.
inline Point ScanPoint(Random& random) {
    const double u = kTwoPi * random.Unit();
    const double v = kTwoPi * random.Unit();
    return SurfacePoint(u, v, 0.001 * (random.Unit() - 0.5));
}

/// The bytes that malloc has handed out; 0 where the C library does not tell.
inline double HeapInUse() {
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

/// Gives free memory back to the system, so that every repetition pays for its own pages.
inline void TrimHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

/// The most that the heap grows during `work`, sampled every `interval`: each look holds up malloc.
inline double PeakHeapOf(const std::function<void()>& work,
                         std::chrono::milliseconds interval = std::chrono::milliseconds(100)) {
    const double before = HeapInUse();
    double peak = before;
    std::atomic<bool> done = false;
    std::thread sampler([&] {
        for (; !done; std::this_thread::sleep_for(interval)) peak = std::max(peak, HeapInUse());
    });
    work();
    done = true;
    sampler.join();
    return std::max(peak, HeapInUse()) - before;
}

/// The checksum form of a sum of distances.
inline std::string FormatSum(double sum) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", sum);
    return text;
}

/// For `->Apply`: three repetitions of a single run, by the wall clock.
inline void ThreeFreshRuns(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace ozn::bench
