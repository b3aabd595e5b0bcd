// Delta updates of one large file: how long the window goes without a pump while the installed
// copy is cut and the new file is rebuilt from it (the work runs in slices, the transfer lets
// the window breathe between them). A 2 GiB archive (ORVANE_REBUILD_BENCH_MIB changes it;
// mostly zeros with 16 random bytes in every 64 KiB, so every chunk is distinct) with 1 MiB
// overwritten in the middle, published into a chunk folder and served from it by a transfer
// that reads the folder; the pump is the one the meter installs. Also shown: how much of the
// longest gap is the end of the rebuild, after its last slice.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "net/pump_gap.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "update/chunk_folder.h"
#include "update/chunk_rebuild.h"
#include "update/transfer.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

// Serves the chunk folder over "HTTP", one get at a time, from the disk.
class FolderTransfer final : public update::Transfer {
public:
    explicit FolderTransfer(fs::path folder) : m_folder(std::move(folder)) {}
    bool HttpMode() const override { return true; }
    std::int64_t Download(const std::string&, const std::string&, std::uint64_t) override {
        return -1;
    }
    update::HttpGetResult Get(std::string_view name, std::string& buffer, std::uint64_t) override {
        const std::string file(name.substr(name.find('/') + 1));
        std::ifstream in(m_folder / file, std::ios::binary);
        buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return {static_cast<bool>(in) || in.eof(), buffer.size(), buffer.size(), {}};
    }
    bool Breathe() override {
        lastBreath = std::chrono::steady_clock::now();
        platform::Pump();
        return false;
    }
    std::chrono::steady_clock::time_point lastBreath{};

private:
    fs::path m_folder;
};

// Mostly zeros with 16 random bytes in every 64 KiB, `mib` MiB of it; `edit` overwrites
// 1 MiB in the middle with other random bytes.
void ArchiveBytes(std::size_t mib, bool edit, const std::function<void(std::string_view)>& out) {
    std::mt19937_64 random(2027);
    std::mt19937_64 other(7);
    std::string block(1 << 20, '\0');
    for (std::size_t m = 0; m < mib; ++m) {
        std::fill(block.begin(), block.end(), '\0');
        const bool middle = edit && m == mib / 2;
        for (std::size_t at = 0; at < block.size(); at += 65536) {
            const std::size_t off = at + random() % (65536 - 16);
            for (int i = 0; i < 16; ++i) {
                block[off + i] = static_cast<char>(random());
            }
            if (middle) {
                for (std::size_t i = at; i < at + 65536; i += 4096) {
                    block[i] = static_cast<char>(other() | 1);
                }
            }
        }
        out(block);
    }
}

void BM_RebuildPumpGap(benchmark::State& state) {
    const char* sizeSetting = std::getenv("ORVANE_REBUILD_BENCH_MIB");
    const std::size_t mib = sizeSetting ? std::strtoul(sizeSetting, nullptr, 10) : 2048;
    const fs::path work =
        fs::temp_directory_path() / ("orvane-bench-rebuild-" + std::to_string(getpid()));
    fs::create_directories(work / "game");
    const std::string installed = (work / "game" / "archive.dat").string();
    {
        std::ofstream out(installed, std::ios::binary);
        ArchiveBytes(mib, false, [&](std::string_view b) { out.write(b.data(), b.size()); });
    }
    update::ChunkFolderWriter writer(work / "pub");
    ArchiveBytes(mib, true, [&](std::string_view b) { writer.Write(b); });
    const update::CutFile cut = writer.End();
    FolderTransfer transfer(work / "pub");
    net::PumpGapMeter meter;
    double longestMs = 0;
    double tailMs = 0;
    long long calls = 0;
    std::uint64_t fetched = 0;
    for (auto _ : state) {
        meter.Reset();
        std::string reason;
        const auto plan = update::PlanChunkRebuild(transfer, cut.indexDigest, installed, reason);
        if (!plan) {
            state.SkipWithError(reason.c_str());
            break;
        }
        const update::ChunkRebuildResult result =
            update::RebuildFromChunks(transfer, *plan, installed, cut.installedDigest);
        // The part after the last slice: the sync before the rename, the rename (which frees
        // the old copy) and the folder's sync.
        tailMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           transfer.lastBreath)
                     .count();
        if (!result.rebuilt) {
            state.SkipWithError(result.reason.c_str());
            break;
        }
        longestMs = std::max(longestMs, meter.Longest().count() / 1000.0);
        calls = meter.Calls();
        fetched = result.bytesFetched;
        // Back to the old version for the next iteration.
        state.PauseTiming();
        {
            std::ofstream out(installed, std::ios::binary | std::ios::trunc);
            ArchiveBytes(mib, false, [&](std::string_view b) { out.write(b.data(), b.size()); });
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (mib << 20)));
    state.counters["longest_gap_ms"] = longestMs;
    state.counters["pumps"] = static_cast<double>(calls);
    state.counters["tail_ms"] = tailMs;
    state.counters["fetched_bytes"] = static_cast<double>(fetched);
    std::error_code error;
    fs::remove_all(work, error);
}
BENCHMARK(BM_RebuildPumpGap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
