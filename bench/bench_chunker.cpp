// Delta updates: how fast the cutter runs (alone, and with the SHA-256 of every chunk as the
// patcher cuts an installed file), and what the chunk sizes give: for a 256 MiB file with
// 1 MiB changed in the middle and 100 KiB inserted near its start, the bytes a patcher
// fetches (new chunks and the index) for several choices of least/average/largest size.

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/game_like_bytes.h"
#include "update/chunk_index.h"
#include "update/chunker.h"
#include "update/digest.h"

namespace {

using orvane::bench::GameLikeBytes;
using orvane::update::Chunker;
using orvane::update::ChunkSizes;

constexpr std::size_t kFileSize = 256u << 20;

const std::string& OldFile() {
    static const std::string bytes = GameLikeBytes(kFileSize, 1);
    return bytes;
}

const std::string& NewFile() {
    static const std::string bytes = [] {
        std::string edited = OldFile();
        edited.replace(kFileSize / 2, 1 << 20, GameLikeBytes(1 << 20, 2));
        edited.insert(3 << 20, GameLikeBytes(100 << 10, 3));
        return edited;
    }();
    return bytes;
}

void BM_CutterAlone(benchmark::State& state) {
    const std::string& bytes = OldFile();
    std::size_t chunks = 0;
    for (auto _ : state) {
        chunks = orvane::update::ChunkLengths(bytes).size();
        benchmark::DoNotOptimize(chunks);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_CutterAlone)->Unit(benchmark::kMillisecond)->MinTime(2);

// What the patcher does to an installed file: cut it and hash every chunk.
void BM_CutterWithDigests(benchmark::State& state) {
    const std::string& bytes = OldFile();
    for (auto _ : state) {
        std::string_view rest = bytes;
        Chunker chunker;
        orvane::update::Sha256 digest;
        std::size_t chunks = 0;
        while (!rest.empty()) {
            bool ends = false;
            const std::size_t used = chunker.Scan(rest, ends);
            digest.Update(rest.substr(0, used));
            rest.remove_prefix(used);
            chunks += ends ? 1 : 0;
        }
        benchmark::DoNotOptimize(digest.Final());
        benchmark::DoNotOptimize(chunks);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CutterWithDigests)->Unit(benchmark::kMillisecond)->MinTime(2);

// The bytes a patcher with the old file fetches for the new one: the new chunks and the index.
void BM_FetchedForAnEdit(benchmark::State& state) {
    const ChunkSizes sizes{static_cast<std::uint32_t>(state.range(0)),
                           static_cast<std::uint32_t>(state.range(1)),
                           static_cast<std::uint32_t>(state.range(2))};
    std::uint64_t fetched = 0;
    std::size_t chunks = 0;
    for (auto _ : state) {
        std::set<orvane::update::Sha256Digest> have;
        std::size_t at = 0;
        for (const std::uint32_t length : orvane::update::ChunkLengths(OldFile(), sizes)) {
            have.insert(orvane::update::Sha256Of(std::string_view(OldFile()).substr(at, length)));
            at += length;
        }
        const std::vector<std::uint32_t> lengths = orvane::update::ChunkLengths(NewFile(), sizes);
        chunks = lengths.size();
        fetched = orvane::update::kChunkIndexHeaderSize + chunks * orvane::update::kChunkRecordSize;
        at = 0;
        for (const std::uint32_t length : lengths) {
            const auto digest =
                orvane::update::Sha256Of(std::string_view(NewFile()).substr(at, length));
            if (have.insert(digest).second) {
                fetched += length;
            }
            at += length;
        }
    }
    state.counters["fetched_KiB"] = static_cast<double>(fetched) / 1024.0;
    state.counters["changed_KiB"] = 1124.0;
    state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_FetchedForAnEdit)
    ->ArgNames({"min", "avg", "max"})
    ->Args({8 << 10, 32 << 10, 128 << 10})
    ->Args({16 << 10, 64 << 10, 256 << 10})
    ->Args({32 << 10, 64 << 10, 256 << 10})
    ->Args({8 << 10, 64 << 10, 256 << 10})
    ->Args({32 << 10, 128 << 10, 512 << 10})
    ->Args({64 << 10, 256 << 10, 1 << 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
