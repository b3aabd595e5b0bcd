// GunzipBuffer beside zlib's own gzread, both decoding the same 256 MiB of game-like data
// (text-like tables, zero runs and incompressible pictures and sounds), and their ratio; and
// a fetched file's way, the bytes handed to an EntryFileSink in 64 KiB pieces as a fetch
// delivers them, decoded on its worker into a file, beside `gzip -dc` writing a file.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/game_like_bytes.h"
#include "update/entry_file_sink.h"
#include "update/gzip_buffer.h"

namespace {

using orvane::bench::GameLikeBytes;

// At 256 MiB the data stays far below 4 GiB, which the casts to zlib's 32-bit uInt for avail_in,
// avail_out and the crc32 lengths depend on.
constexpr std::size_t kDecodedSize = 256u << 20;
constexpr unsigned kChunk = 16384;

// The decoded data is not kept; Check needs only its size and this CRC.
struct Fixture {
    std::string compressed;
    std::string path;  // the same bytes on disk, for gzread
    uLong crc = 0;
};

// Built once, on the first call. Both benchmarks call it before their timed loops, so generating,
// compressing and writing stay out of the measurements.
const Fixture& TheFixture() {
    static const Fixture fixture = [] {
        Fixture f;
        const std::string data = GameLikeBytes(kDecodedSize);
        f.crc =
            crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        z_stream stream{};
        // Adding 16 to the window bits makes zlib write a gzip wrapper rather than its own.
        deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        // deflateBound needs the initialized stream. Its bound leaves room for the whole output,
        // so one deflate call with Z_FINISH can reach Z_STREAM_END.
        f.compressed.resize(deflateBound(&stream, data.size()));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(f.compressed.data());
        stream.avail_out = static_cast<uInt>(f.compressed.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
            throw std::runtime_error("deflate failed");
        }
        f.compressed.resize(stream.total_out);
        deflateEnd(&stream);
        f.path = (std::filesystem::temp_directory_path() / "orvane-bench-gunzip.gz").string();
        std::FILE* out = std::fopen(f.path.c_str(), "wb");
        // fclose is part of the test because buffered bytes may fail to reach the disk only then.
        if (out == nullptr ||
            std::fwrite(f.compressed.data(), 1, f.compressed.size(), out) != f.compressed.size() ||
            std::fclose(out) != 0) {
            throw std::runtime_error("cannot write " + f.path);
        }
        return f;
    }();
    return fixture;
}

// Looks at the last iteration's output, after the clock has stopped. The size is compared first,
// so the CRC runs only over a length that fits uInt.
void Check(const std::string& decoded, benchmark::State& state) {
    if (decoded.size() != kDecodedSize ||
        crc32(0L, reinterpret_cast<const Bytef*>(decoded.data()),
              static_cast<uInt>(decoded.size())) != TheFixture().crc) {
        state.SkipWithError("decoded bytes differ");
    }
}

void BM_GunzipBuffer(benchmark::State& state) {
    const Fixture& f = TheFixture();
    std::string decoded;
    for (auto _ : state) {
        decoded = orvane::update::GunzipBuffer(f.compressed);
        benchmark::DoNotOptimize(decoded.data());
    }
    Check(decoded, state);
    state.counters["compressed_MiB"] = static_cast<double>(f.compressed.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecodedSize));
}

// zlib's gzip file reader into a memory block, read in the same 16 KiB chunks, the block
// growing from the compressed size as GunzipBuffer's does.
void BM_Gzread(benchmark::State& state) {
    const Fixture& f = TheFixture();
    std::string decoded;
    for (auto _ : state) {
        gzFile in = gzopen(f.path.c_str(), "rb");
        gzbuffer(in, 128 * 1024);
        // Gives the last iteration's block back, so each iteration pays for the growth again.
        decoded.clear();
        decoded.shrink_to_fit();
        decoded.reserve(f.compressed.size());
        char chunk[kChunk];
        int n;
        // gzread returns 0 at the end and -1 on an error. Both end the loop, and Check then
        // catches a short result.
        while ((n = gzread(in, chunk, kChunk)) > 0) {
            decoded.append(chunk, static_cast<std::size_t>(n));
        }
        gzclose(in);
        benchmark::DoNotOptimize(decoded.data());
    }
    Check(decoded, state);
    state.counters["compressed_MiB"] = static_cast<double>(f.compressed.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecodedSize));
}

std::string DecodedPath() {
    return (std::filesystem::temp_directory_path() / "orvane-bench-gunzip.out").string();
}

void CheckFile(const std::string& path, benchmark::State& state) {
    std::string decoded;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char chunk[kChunk];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
            decoded.append(chunk, n);
        }
        std::fclose(in);
    }
    Check(decoded, state);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The thread that feeds the sink never decodes: its time is the worker's, to the file's close.
void BM_EntryFileSink(benchmark::State& state) {
    const Fixture& f = TheFixture();
    constexpr std::size_t kPiece = 64 * 1024;
    for (auto _ : state) {
        orvane::update::EntryFileSink sink(orvane::update::EntryFileSink::Kind::Decode,
                                           DecodedPath());
        sink.SetDecodeLimit(kDecodedSize, "bench.dat");
        for (std::size_t at = 0; at < f.compressed.size(); at += kPiece) {
            sink.Body(std::string_view(f.compressed).substr(at, kPiece));
        }
        if (sink.Finish().decodeError || !sink.ReplaceTarget()) {
            state.SkipWithError("the sink did not decode");
        }
    }
    CheckFile(DecodedPath(), state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecodedSize));
}

// gzip itself, as a player or a script would decode a download: the same file to a file.
void BM_GzipDc(benchmark::State& state) {
    const Fixture& f = TheFixture();
    const std::string command = "gzip -dc '" + f.path + "' > '" + DecodedPath() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("gzip -dc failed");
        }
    }
    CheckFile(DecodedPath(), state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecodedSize));
}

// Repeated, and compared by their medians: the machine may be busy with other work.
BENCHMARK(BM_GunzipBuffer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(5);
BENCHMARK(BM_Gzread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);
BENCHMARK(BM_EntryFileSink)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(5);
BENCHMARK(BM_GzipDc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);

// Keeps each benchmark's time per iteration for the closing ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only the median of the repetitions, keyed by the bare function name without the
    // iteration and repeat suffixes, which is what main looks up. The value is in the benchmark's
    // own unit, milliseconds here; both share it, so it cancels in the ratio.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred) {
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.seconds.find("BM_GunzipBuffer");
    const auto theirs = reporter.seconds.find("BM_Gzread");
    if (ours != reporter.seconds.end() && theirs != reporter.seconds.end() && ours->second > 0) {
        std::printf("GunzipBuffer throughput / gzread throughput (medians): %.2f\n",
                    theirs->second / ours->second);
    }
    const auto sink = reporter.seconds.find("BM_EntryFileSink");
    const auto gzip = reporter.seconds.find("BM_GzipDc");
    if (sink != reporter.seconds.end() && gzip != reporter.seconds.end() && sink->second > 0) {
        std::printf("EntryFileSink throughput / gzip -dc throughput (medians): %.2f\n",
                    gzip->second / sink->second);
    }
    std::error_code ignored;
    std::filesystem::remove(TheFixture().path, ignored);
    benchmark::Shutdown();
    return 0;
}
