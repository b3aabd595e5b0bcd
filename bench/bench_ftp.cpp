// FTP download throughput against a real vsftpd on loopback, side by side with curl on the
// same server and file, and the longest time the window went without a pump call during
// the client's download. Starts and stops its own vsftpd (tests/support/vsftpd_start.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/ftp_client.h"
#include "net/pump_gap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kFileSize = 1LL << 30;
const char* const kFileName = "bench-1g.bin";

struct Peer {
    std::filesystem::path dir;
    std::string host;
    int port = 0;
};
Peer g_peer;

// Median throughput of each side, in bytes per second, and the client's longest pump gap.
double g_clientMedian = 0;
double g_curlMedian = 0;
std::chrono::microseconds g_longestGap{0};

std::filesystem::path SourceDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path();
}

bool StartPeer() {
    g_peer.dir =
        std::filesystem::temp_directory_path() / ("orvane-bench-ftp-" + std::to_string(::getpid()));
    const std::string start = "bash '" + (SourceDir() / "tests/support/vsftpd_start.sh").string() +
                              "' '" + g_peer.dir.string() + "' >/dev/null";
    if (std::system(start.c_str()) != 0) {
        return false;
    }
    std::ifstream address(g_peer.dir / "address");
    if (!(address >> g_peer.host >> g_peer.port)) {
        return false;
    }
    // 1 GiB of varied bytes, written in 1 MiB blocks.
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    std::ofstream file(g_peer.dir / "root" / kFileName, std::ios::binary | std::ios::trunc);
    for (std::int64_t written = 0; written < kFileSize; written += block.size()) {
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return file.good();
}

void StopPeer() {
    const std::string stop = "bash '" + (SourceDir() / "tests/support/vsftpd_stop.sh").string() +
                             "' '" + g_peer.dir.string() + "'";
    std::system(stop.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(g_peer.dir, ignored);
}

// One round: the client downloads the file (connect and login included, as in curl's run),
// then curl does. Returns false with `error` set when a side failed.
double ClientRound(std::chrono::microseconds& longestGap, std::string& error) {
    const auto begin = Clock::now();
    orvane::net::FtpClient client;
    client.SetHost(g_peer.host);
    client.SetPort(g_peer.port);
    client.SetTimeOut(10000);
    client.SetUserID("anonymous");
    client.SetPassword("-");
    client.Connect();
    orvane::net::PumpGapMeter meter;
    client.Download(kFileName, "/dev/null");
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    longestGap = std::max(longestGap, meter.Longest());
    if (client.BytesRecvd() != kFileSize) {
        error = "short download";
    }
    return seconds;
}

double CurlRound(std::string& error) {
    const std::string url =
        "ftp://" + g_peer.host + ":" + std::to_string(g_peer.port) + "/" + kFileName;
    const std::string command = "curl -s -S -o /dev/null --ftp-port - '" + url + "'";
    const auto begin = Clock::now();
    if (std::system(command.c_str()) != 0) {
        error = "curl failed";
    }
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Client and curl take turns, so load from elsewhere on the machine falls on both alike;
// the ratio compares their median throughputs.
void BM_FtpDownload1GiBBesideCurl(benchmark::State& state) {
    std::vector<double> client;
    std::vector<double> curl;
    for (auto _ : state) {
        std::string error;
        const double ours = ClientRound(g_longestGap, error);
        const double theirs = CurlRound(error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        client.push_back(kFileSize / ours);
        curl.push_back(kFileSize / theirs);
        state.SetIterationTime(ours);
    }
    g_clientMedian = Median(client);
    g_curlMedian = Median(curl);
    state.SetBytesProcessed(state.iterations() * kFileSize);
    state.counters["curl_MiB/s"] = g_curlMedian / (1 << 20);
    state.counters["client_MiB/s"] = g_clientMedian / (1 << 20);
    state.counters["ratio"] = g_clientMedian / g_curlMedian;
    state.counters["pump_gap_ms"] = g_longestGap.count() / 1000.0;
}

BENCHMARK(BM_FtpDownload1GiBBesideCurl)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!StartPeer()) {
        std::fprintf(stderr, "bench_ftp: vsftpd did not start\n");
        StopPeer();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopPeer();
    if (g_clientMedian > 0 && g_curlMedian > 0) {
        std::printf(
            "FTP 1 GiB from vsftpd, median of 7 rounds: client %.0f MiB/s, curl %.0f "
            "MiB/s, ratio %.2f (target >= 0.90)\n",
            g_clientMedian / (1 << 20), g_curlMedian / (1 << 20), g_clientMedian / g_curlMedian);
        std::printf("FTP longest pump gap during the download: %.2f ms (target <= 20 ms)\n",
                    g_longestGap.count() / 1000.0);
    }
    return 0;
}
