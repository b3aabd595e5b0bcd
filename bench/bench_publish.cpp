// The publisher: one 256 MiB game-like file and a build of 20,000 small files, each published
// whole (walk, compress, digest, write, rename), beside zlib's own gzip file writer at the same
// level on the same large file. Reports throughput and the process's peak memory, which must
// stay far below the data's size (files are streamed in 1 MiB pieces).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "update/publish.h"

namespace {

namespace fs = std::filesystem;

// Fixtures are built on first request by function-local statics under one temporary directory, and
// each benchmark requests its fixture before its timed loop, so generation is not measured. The
// two publishing cases share one driver that clears the output before every pass, while the gzip
// case reads the same large file directly. Peak memory belongs to the whole process, so a
// benchmark's figure also includes fixture building and whatever ran before it.
constexpr std::size_t kLargeSize = 256u << 20;
constexpr int kSmallFiles = 20000;

// Builds runs of words, zeros or random bytes, so that easily compressed and incompressible
// stretches alternate. The generator is seeded explicitly, so the same size and seed give the same
// bytes on each run.
std::string GameLikeBytes(std::size_t size, unsigned seed) {
    static const char* const kWords[] = {"sword ", "shield ", "potion ", "dragon ", "\r\n",
                                         "level=", "0x00ff ", "quest ",  "npc_"};
    std::mt19937 random(seed);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        // A run is 256 to 65791 bytes long, cut off at the requested size.
        const std::size_t end = std::min(size, out.size() + 256 + random() % 65536);
        const unsigned kind = random() % 3;
        while (out.size() < end) {
            out += kind == 0 ? std::string(kWords[random() % 9])
                             : std::string(1, kind == 1 ? '\0' : static_cast<char>(random()));
        }
    }
    // A word can overshoot the end of the last run by a few bytes, so the excess is trimmed.
    out.resize(size);
    return out;
}

fs::path BenchRoot() {
    static const fs::path root = [] {
        const fs::path dir = fs::temp_directory_path() / "orvane-bench-publish";
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }();
    return root;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const fs::path& LargeBuild() {
    static const fs::path build = [] {
        // Written in pieces, so that making the fixture does not raise the peak memory.
        const fs::path dir = BenchRoot() / "large";
        fs::create_directories(dir / "data");
        std::ofstream out(dir / "data" / "world.dat", std::ios::binary);
        for (std::size_t at = 0; at < kLargeSize; at += 1 << 20) {
            // The piece number is the seed: offset 3 MiB gives seed 3, so the 256 pieces differ
            // from one another.
            const std::string piece = GameLikeBytes(1 << 20, static_cast<unsigned>(at >> 20));
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        return dir;
    }();
    return build;
}

const fs::path& SmallBuild() {
    static const fs::path build = [] {
        const fs::path dir = BenchRoot() / "small";
        for (int i = 0; i < kSmallFiles; ++i) {
            // Sizes cycle from 512 to 4607 bytes. File 5000, for example, goes to folder0 with 512
            // + 904 = 1416 bytes.
            WriteFile(
                dir / ("folder" + std::to_string(i % 50)) / ("file" + std::to_string(i) + ".dat"),
                GameLikeBytes(512 + static_cast<std::size_t>(i % 4096), static_cast<unsigned>(i)));
        }
        return dir;
    }();
    return build;
}

void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, hence the division by 1024. It is a high-water mark and never
    // falls.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Publish(benchmark::State& state, const fs::path& source, std::uintmax_t bytes) {
    orvane::update::PublishOptions options;
    options.source = source;
    options.output = BenchRoot() / "out";
    options.codePageName = "950";
    options.toCodePage = [](std::string_view utf8) { return std::optional<std::string>(utf8); };
    for (auto _ : state) {
        // This is inside the timed loop, so deleting earlier output counts towards the result.
        fs::remove_all(options.output);
        benchmark::DoNotOptimize(orvane::update::Publish(options));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    ReportPeakMemory(state);
}

void BM_PublishLargeFile(benchmark::State& state) {
    Publish(state, LargeBuild(), kLargeSize);
}
BENCHMARK(BM_PublishLargeFile)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: zlib's gzip file writer at level 9 on the same file, without digest or list.
void BM_ZlibGzwriteLargeFile(benchmark::State& state) {
    const fs::path input = LargeBuild() / "data" / "world.dat";
    const fs::path output = BenchRoot() / "world.dat.gz";
    std::string buffer(1 << 20, '\0');
    for (auto _ : state) {
        std::ifstream in(input, std::ios::binary);
        gzFile gz = gzopen(output.c_str(), "wb9");
        // A short last read sets the stream's fail state but still delivers bytes, so gcount
        // decides whether a final piece remains.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
            gzwrite(gz, buffer.data(), static_cast<unsigned>(in.gcount()));
        }
        gzclose(gz);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeSize));
    ReportPeakMemory(state);
}
BENCHMARK(BM_ZlibGzwriteLargeFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PublishManySmallFiles(benchmark::State& state) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SmallBuild())) {
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    }
    Publish(state, SmallBuild(), bytes);
    // The count is per iteration and the library scales it: two iterations in 10 seconds would
    // give 4000 files per second.
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(kSmallFiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PublishManySmallFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
