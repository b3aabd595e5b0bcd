// The update run's HTTP path fetching ahead, against a real nginx on loopback: 128 "E" entries
// of 8 MiB each (1 GiB decoded) fetched 32 at once and applied in order as the run applies
// them (PlaceFetchedFile: sizes, digest, decoding's verdict, rename), with the longest time the
// window went without a pump call over the whole run. Starts and stops its own nginx
// (tests/support/nginx_start.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/fetch_ahead.h"
#include "bench/game_like_bytes.h"
#include "bench/nginx_peer.h"
#include "net/http_handlers.h"
#include "net/pump_gap.h"
#include "platform/pump.h"
#include "update/fetched_file.h"
#include "update/update_list.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEntries = 128;
constexpr std::size_t kFileBytes = std::size_t{8} << 20;

// Shared by main and the benchmark: main starts it before the benchmarks run and stops it after
// them.
orvane::bench::NginxPeer g_peer;
// Size of the compressed file as decimal text, set by StartPeer. It goes into every entry's line
// and, turned back into a number, to PlaceFetchedFile.
std::string g_servedSize;
// The worst gap of all iterations, while g_bestSeconds keeps the quickest run, with 0 standing for
// no run yet.
std::chrono::microseconds g_longestGap{0};
double g_bestSeconds = 0;

bool StartPeer() {
    if (!g_peer.Start("ahead", 1)) {
        return false;
    }
    // One gzip file, named by every entry: the server's work is the same for each.
    const std::filesystem::path plain = g_peer.Dir() / "www" / "game.bin";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before gzip reads it.
    std::ofstream(plain, std::ios::binary) << orvane::bench::GameLikeBytes(kFileBytes);
    // gzip puts game.bin.gz in place of game.bin; -f lets it overwrite one left there and -n keeps
    // name and time out of the header.
    const std::string gzip = "gzip -6 -n -f '" + plain.string() + "'";
    if (std::system(gzip.c_str()) != 0) {
        return false;
    }
    // Adds read permission for other accounts and keeps the existing bits, so a server worker
    // under another user can open the file.
    std::filesystem::permissions(g_peer.Dir() / "www" / "game.bin.gz",
                                 std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    g_servedSize = std::to_string(std::filesystem::file_size(g_peer.Dir() / "www" / "game.bin.gz"));
    return true;
}

void BM_FetchAheadRun1GiB(benchmark::State& state) {
    const std::filesystem::path game = g_peer.Dir() / "game";
    std::vector<std::string> todo;
    for (int i = 0; i < kEntries; ++i) {
        // For i = 5 the local name is data\f5.bin, with one backslash. The remote name is the same
        // in every entry; only the local name differs.
        todo.push_back("E game.bin.gz data\\f" + std::to_string(i) + ".bin 1 " + g_servedSize);
    }
    for (auto _ : state) {
        // Each iteration starts from an empty game directory, and this clearing stays outside the
        // measured time.
        std::filesystem::remove_all(game);
        std::filesystem::create_directories(game / "data");
        orvane::app::FetchAheadSettings settings;
        settings.baseUrl = orvane::net::MakeHttpBaseUrl("127.0.0.1:" + g_peer.Port());
        // The closing slash is needed because target paths are made by plain joining of appDir and
        // the local name.
        settings.appDir = game.string() + "/";
        settings.parallel = 32;
        settings.timeOutMs = 10000;
        settings.attempts = orvane::net::kHttpGetAttempts;
        settings.decodeLimit = std::uint64_t{1} << 30;
        orvane::update::LineList local;
        orvane::update::UpdateTarget target;
        // The target takes its values from settings here, before settings is moved into
        // FetchAhead.
        target.appDir = settings.appDir;
        target.localList = [&] { return &local; };
        target.gunzipLimitBytes = settings.decodeLimit;

        orvane::net::PumpGapMeter meter;
        const auto begin = Clock::now();
        orvane::app::FetchAhead ahead(todo, std::move(settings), [] { return false; });
        for (int i = 0; i < kEntries; ++i) {
            // One pump call per entry, so the time spent placing an entry counts towards the gap.
            orvane::platform::Pump();
            ahead.Advance(static_cast<std::size_t>(i));
            const orvane::update::TodoEntry entry = orvane::update::ParseTodoEntry(todo[i]);
            orvane::update::FetchedFile* file = ahead.Take(entry.remoteName);
            // Both a null file and a true result from PlaceFetchedFile end the benchmark; the null
            // test comes first because the call dereferences the pointer.
            if (file == nullptr ||
                orvane::update::PlaceFetchedFile({todo[i], &entry, std::stoll(g_servedSize), false,
                                                  target.appDir + entry.localName},
                                                 *file, target)) {
                state.SkipWithError("an entry was not applied");
                return;
            }
        }
        // Read while ahead still exists, so its construction is timed but its destruction is not.
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        g_longestGap = std::max(g_longestGap, meter.Longest());
        g_bestSeconds = g_bestSeconds == 0 ? seconds : std::min(g_bestSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    // Counts decoded bytes, not those transferred: 128 entries of 8 MiB make 1 GiB per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries *
                            static_cast<std::int64_t>(kFileBytes));
}

BENCHMARK(BM_FetchAheadRun1GiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!StartPeer()) {
        std::fprintf(stderr, "bench_fetch_ahead: nginx did not start\n");
        // StartPeer can also fail after nginx is up, when gzip fails, so the peer is stopped here
        // too.
        g_peer.Stop();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_peer.Stop();
    std::printf("fetch-ahead run: %d entries, %.0f MiB decoded, best %.2f s\n", kEntries,
                static_cast<double>(kEntries * kFileBytes) / (1 << 20), g_bestSeconds);
    // The gap is held in microseconds: a count of 12500 prints as 12.5 ms.
    std::printf("fetch-ahead run: longest pump gap %.1f ms (target <= 20 ms)\n",
                static_cast<double>(g_longestGap.count()) / 1000.0);
    return 0;
}
