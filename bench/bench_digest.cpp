// What the digests cost beside the work they guard: SHA-256 of 256 MiB of game-like served
// bytes, beside decoding the same file with GunzipBuffer. The served digest is taken over the
// compressed bytes and the installed one over the decoded bytes, so both rates are shown; the
// report gives seconds per GiB of each. (A transfer over a typical player's link moves one
// GiB in tens of seconds, which puts both far below it.)

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "bench/game_like_bytes.h"
#include "update/digest.h"
#include "update/gzip_buffer.h"

namespace {

using orvane::bench::GameLikeBytes;

constexpr std::size_t kDecodedSize = 256u << 20;

std::string Gzip(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const std::string& Decoded() {
    static const std::string data = GameLikeBytes(kDecodedSize);
    return data;
}

const std::string& Served() {
    static const std::string data = Gzip(Decoded());
    return data;
}

void Report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Sha256Decoded(benchmark::State& state) {
    Served();  // made before the clock runs
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::update::Sha256Of(Decoded()));
    Report(state, Decoded().size());
}

void BM_Sha256Served(benchmark::State& state) {
    Served();  // made before the clock runs
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::update::Sha256Of(Served()));
    Report(state, Served().size());
}

void BM_GunzipBuffer(benchmark::State& state) {
    Served();  // made before the clock runs
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::update::GunzipBuffer(Served()).size());
    Report(state, Decoded().size());  // rated by the bytes it produces, like the installed hash
}

}  // namespace

BENCHMARK(BM_Sha256Decoded)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sha256Served)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GunzipBuffer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
