// A large triangle set and a large point cloud, each the one element of a representation: saving the model to a file,
// loading it and cloning the container. Each runs at two sizes, ten times apart, to show that the cost grows linearly.
//
// Saving also reports the most that the heap grows while it runs, as a share of the file's size (`heap`), and its
// speed as a share of that of fwrite writing as many bytes in 64 KB pieces, at its best of three (`fwrite`).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Builders.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "support/TestAssembly.h"

namespace ozn::bench {
namespace {

using test::TestModel;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// A temporary file for one document, written and read through stdio without compression.
class DocumentFile {
public:
    ~DocumentFile() { std::filesystem::remove(m_path); }

    void Save(const TestModel& model) const {
        OzuStdioFile file(m_path.c_str(), "wb");
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family());
        model->Serialize(ar);
        ar.Close();
    }
    void Load(const TestModel& model) const {
        OzuStdioFile file(m_path.c_str(), "rb");
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
        model->Serialize(ar);
    }
    std::uintmax_t Size() const { return std::filesystem::file_size(m_path); }

    /// The seconds that fwrite takes to write `size` bytes to a file of the same folder, closing included.
    double FwriteSeconds(std::uintmax_t size) const {
        const std::string path = m_path + "-raw";
        const std::vector<char> piece(1 << 16, 'x');
        const auto start = Clock::now();
        std::FILE* pFile = std::fopen(path.c_str(), "wb");
        for (std::uintmax_t left = size; left > 0; left -= std::min<std::uintmax_t>(left, piece.size())) {
            std::fwrite(piece.data(), 1, std::min<std::uintmax_t>(left, piece.size()), pFile);
        }
        std::fclose(pFile);
        const double seconds = SecondsSince(start);
        std::filesystem::remove(path);
        return seconds;
    }

private:
    std::string m_path =
        (std::filesystem::temp_directory_path() / ("ozn-bench-container-" + std::to_string(std::random_device()())))
            .string();
};

/// A multiple of 2,000 triangles. The set belongs to the model.
OzmTriangleSet* NewMesh(const TestModel& model, std::int64_t triangles) {
    OzmTriangleSet* set = OzaCreatePolygonVolume(test::AddRep(model))->InitializePolygonSetByTriangleSet();
    Build(Torus(1000, static_cast<std::int32_t>(triangles / 2000)), *set);
    return set;
}

/// The cloud belongs to the model.
OzmPointCloud* NewCloud(const TestModel& model, std::int64_t points) {
    Random random(3);
    Reader reader(static_cast<std::size_t>(points), [&random](std::size_t) { return ScanPoint(random); });
    OzmPointCloud* cloud = OzaCreateMultiPoint(test::AddRep(model))->InitializeMultiPointByPointCloud();
    cloud->CreatePointCloud(&reader);
    return cloud;
}

void AddMesh(const TestModel& model, std::int64_t triangles) { NewMesh(model, triangles); }
void AddCloud(const TestModel& model, std::int64_t points) { NewCloud(model, points); }

using Fill = void (*)(const TestModel&, std::int64_t);

void Save(benchmark::State& state, Fill fill) {
    const TestModel model;
    fill(model, state.range(0));
    const DocumentFile file;
    TrimHeap();
    for (auto _ : state) {
        const auto start = Clock::now();
        file.Save(model);
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        const auto size = static_cast<double>(file.Size());
        state.counters["bytes"] = size;
        const double fwriteSeconds = std::min(
            {file.FwriteSeconds(file.Size()), file.FwriteSeconds(file.Size()), file.FwriteSeconds(file.Size())});
        state.counters["fwrite"] = fwriteSeconds / seconds;
        TrimHeap();
        state.counters["heap"] = PeakHeapOf([&] { file.Save(model); }, std::chrono::milliseconds(1)) / size;
    }
}

void Load(benchmark::State& state, Fill fill) {
    const DocumentFile file;
    {
        const TestModel model;
        fill(model, state.range(0));
        file.Save(model);
    }
    const TestModel loaded;
    TrimHeap();
    for (auto _ : state) {
        const auto start = Clock::now();
        file.Load(loaded);
        state.SetIterationTime(SecondsSince(start));
    }
    state.counters["bytes"] = static_cast<double>(file.Size());
}

void CloneMesh(benchmark::State& state) {
    const TestModel model;
    const OzmTriangleSet* set = NewMesh(model, state.range(0));
    TrimHeap();
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::unique_ptr<OzmTriangleSet> clone(set->CreateClone());
        state.SetIterationTime(SecondsSince(start));
        state.SetLabel(std::to_string(clone->GetValidTriangleCount()));
    }
}

void CloneCloud(benchmark::State& state) {
    const TestModel model;
    OzmPointCloud* cloud = NewCloud(model, state.range(0));
    TrimHeap();
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::unique_ptr<OzmMultiPointImpl> clone(cloud->CreateClone());
        state.SetIterationTime(SecondsSince(start));
        state.SetLabel(std::to_string(static_cast<OzmPointCloud&>(*clone).GetPointNum()));
    }
}

void Manual(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
void MeshSizes(benchmark::internal::Benchmark* pBenchmark) { Manual(pBenchmark->Arg(200'000)->Arg(2'000'000)); }
void CloudSizes(benchmark::internal::Benchmark* pBenchmark) { Manual(pBenchmark->Arg(1'000'000)->Arg(10'000'000)); }

BENCHMARK_CAPTURE(Save, mesh, AddMesh)->Name("growth-mesh-save")->Apply(MeshSizes);
BENCHMARK_CAPTURE(Load, mesh, AddMesh)->Name("growth-mesh-load")->Apply(MeshSizes);
BENCHMARK(CloneMesh)->Name("growth-mesh-clone")->Apply(MeshSizes);
BENCHMARK_CAPTURE(Save, cloud, AddCloud)->Name("growth-cloud-save")->Apply(CloudSizes);
BENCHMARK_CAPTURE(Load, cloud, AddCloud)->Name("growth-cloud-load")->Apply(CloudSizes);
BENCHMARK(CloneCloud)->Name("growth-cloud-clone")->Apply(CloudSizes);

}  // namespace
}  // namespace ozn::bench
