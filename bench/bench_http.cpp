// HTTP download throughput against a real nginx on loopback, side by side with curl on the
// same server and file, and the longest time the window went without a pump call during
// the client's get. Starts and stops its own nginx (tests/support/nginx_start.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/nginx_peer.h"
#include "net/http_handlers.h"
#include "net/pump_gap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kFileMiB = 1024;
constexpr std::uint64_t kFileSize = kFileMiB << 20;

orvane::bench::NginxPeer g_peer;

double g_clientCold = 0;
double g_clientBest = 0;
double g_curlBest = 0;
std::chrono::microseconds g_longestGap{0};

// The patcher's own path: one client and one buffer that live as long as the window,
// HttpGetToStream into the buffer, the body moved, not copied. The first get fills memory
// the process has never touched (a page fault every 4 KiB); later gets reuse it, as a
// patcher's run of downloads does.
void BM_HttpGetToStream1GiB(benchmark::State& state) {
    static orvane::net::HttpClient client;
    static orvane::net::HttpWindowState window;
    static orvane::net::HttpWindowHandlers handlers(window, client);
    static std::string buffer;
    static int gets = 0;
    client.SetEvents(&handlers);
    client.SetTimeOut(10000);
    window.httpBaseUrl = orvane::net::MakeHttpBaseUrl("127.0.0.1:" + g_peer.Port());
    for (auto _ : state) {
        orvane::net::PumpGapMeter meter;
        const auto begin = Clock::now();
        orvane::net::HttpGetToStream(client, window, "big.bin", buffer);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (!window.getSucceeded || buffer.size() != kFileSize) {
            state.SkipWithError("get failed or short");
            return;
        }
        g_longestGap = std::max(g_longestGap, meter.Longest());
        // Two buffers take turns (the client's and the window's), so two gets are cold.
        if (++gets <= 2) {
            g_clientCold = std::max(g_clientCold, kFileSize / seconds);
        } else {
            g_clientBest = std::max(g_clientBest, kFileSize / seconds);
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_CurlDownload1GiB(benchmark::State& state) {
    const std::string command =
        "curl -s -S -f -o /dev/null 'http://127.0.0.1:" + g_peer.Port() + "/big.bin'";
    for (auto _ : state) {
        const auto begin = Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        g_curlBest = std::max(g_curlBest, kFileSize / seconds);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// Alternate the two, so neither gets the warmer cache on every round.
BENCHMARK(BM_CurlDownload1GiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpGetToStream1GiB)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlDownload1GiB)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpGetToStream1GiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlDownload1GiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!g_peer.Start("http", kFileMiB)) {
        std::fprintf(stderr, "bench_http: nginx did not start\n");
        g_peer.Stop();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_peer.Stop();
    const double ratio = g_curlBest > 0 ? g_clientBest / g_curlBest : 0;
    std::printf("http: client %.0f MiB/s, curl %.0f MiB/s, ratio %.2f (target >= 0.90)\n",
                g_clientBest / (1 << 20), g_curlBest / (1 << 20), ratio);
    std::printf("http: first gets into untouched memory %.0f MiB/s, ratio %.2f\n",
                g_clientCold / (1 << 20), g_curlBest > 0 ? g_clientCold / g_curlBest : 0);
    std::printf("http: longest pump gap during the get %.1f ms (target <= 20 ms)\n",
                static_cast<double>(g_longestGap.count()) / 1000.0);
    return 0;
}
