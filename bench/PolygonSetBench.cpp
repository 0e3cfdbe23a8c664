/*
 * Times a round trip of triangle strips through an archive in memory. The source set is built
 * once, outside the timing; each iteration then stores it in a new file, rewinds and loads it into
 * an empty set, so nothing carries over. The output archive must be closed before the file is
 * rewound and read.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/utility/file/OzuMemFile.h"

namespace ozn {
namespace {

/// Saves and loads a set of strips of ten triangles. Ten times the strips may take at most 15 times as long.
void PolygonSetSaveAndLoad(benchmark::State& state) {
    constexpr int kTriangles = 10;
    OzmDefaultPolygonSet set;
    for (std::int64_t strip = 0; strip < state.range(0); ++strip) {
        // A strip of n triangles needs n + 2 vertices, here 12 for 10.
        std::int64_t vertices[kTriangles + 2];
        for (int i = 0; i < kTriangles + 2; ++i) {
            // Zigzags between two rows: i = 0, 1, 2, 3 gives (0, strip), (0, strip + 1), (1,
            // strip), (1, strip + 1).
            vertices[i] = set.AddVertex({static_cast<double>(i / 2), static_cast<double>(strip + i % 2), 0});
        }
        set.AddTriStrip(kTriangles, vertices, nullptr);
    }

    for ([[maybe_unused]] auto _ : state) {
        OzuMemFile file(/*nBlockSize=*/1 << 16);
        OzmArchive out(&file, OzmArchive::STORE);
        (out << set).Close();
        file.Seek(0, OzuFile::FROM_BEGIN);
        OzmArchive in(&file, OzmArchive::LOAD);
        OzmDefaultPolygonSet loaded;
        in >> loaded;
        if (loaded.GetAllTriStripIndex(0, nullptr) != set.GetAllTriStripIndex(0, nullptr))
            state.SkipWithError("strips were lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kTriangles);
}
BENCHMARK(PolygonSetSaveAndLoad)
    ->Name("polygon-set-save-load")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ozn
