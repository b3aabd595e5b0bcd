// The update-list comparison: the indexed comparison on 100,000 server lines against
// 100,000 local lines, beside the plain scan (every server line walks the local lines until
// a name matches) on 10,000 x 10,000, whose cost is then scaled to 100,000 x 100,000.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "update/file_routines.h"
#include "update/list_line.h"
#include "update/update_list.h"

namespace {

using orvane::update::UpdateLists;

// A game-like pair of lists: local names spread over folders, the server's lists in another
// order and another case; 90 % of the server's files installed (a third of those newer on
// the server), 10 % new.
UpdateLists MakeLists(std::size_t count) {
    // Seeded from the count, so repeated runs of one build compare the same lists in the same
    // order.
    std::mt19937 random(static_cast<unsigned>(count));
    UpdateLists lists;
    // The extra place is for the heading line at index 0, which the comparison skips.
    lists.LocalList.reserve(count + 1);
    lists.ServerList.reserve(count + 1);
    lists.LocalList.emplace_back("AVWSEN");
    lists.ServerList.emplace_back("ORVANE UPDATE LIST");
    std::vector<std::string> serverLines;
    serverLines.reserve(count);
    char buffer[160];
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned zone = static_cast<unsigned>(i % 300);
        // The two tests overlap only at multiples of 30. For 10,000 lines that gives 1,000 new
        // files and 3,000 installed ones with a newer server version, so 4,000 entries are
        // expected; for 100,000 lines, 40,000.
        const bool installed = i % 10 != 0;
        const bool newer = i % 3 == 0;
        if (installed) {
            std::snprintf(buffer, sizeof buffer, "data\\zone%03u\\file%06zu.dat 2026.%02u", zone, i,
                          static_cast<unsigned>(i % 50));
            lists.LocalList.emplace_back(buffer);
        }
        // For i = 3 the local line is "data\zone003\file000003.dat 2026.03" and the server line "E
        // gz\file000003.gz Data\Zone003\FILE000003.DAT 2026.04 1021": same name in another case,
        // one version higher.
        std::snprintf(buffer, sizeof buffer,
                      "E gz\\file%06zu.gz Data\\Zone%03u\\FILE%06zu.DAT "
                      "2026.%02u %zu",
                      i, zone, i, static_cast<unsigned>(i % 50 + (newer ? 1 : 0)), 1000 + i * 7);
        serverLines.emplace_back(buffer);
    }
    // Shuffled apart from the list, so the heading stays first.
    std::shuffle(serverLines.begin(), serverLines.end(), random);
    for (const std::string& line : serverLines) {
        lists.ServerList.push_back(line);
    }
    return lists;
}

// The comparison exactly as first written: O(n * m) field reads and name comparisons.
void ScanCompare(UpdateLists& lists) {
    using orvane::update::GetField;
    // With a heading alone there would be no line to walk and no server file would be listed; the
    // empty line gives the inner loop one pass, which ends in the new-file case.
    if (lists.LocalList.size() == 1) {
        lists.LocalList.emplace_back();
    }
    // Empty lines are passed over below, in keeping with the EmptyServerLines::Skip given to the
    // indexed comparison.
    for (std::size_t i = 1; i < lists.ServerList.size(); ++i) {
        const std::string line(lists.ServerList[i]);
        if (line.empty()) {
            continue;
        }
        const std::string v = GetField(4, line);
        const std::string name = GetField(3, line);
        // Signed, so an empty list gives -1 and is caught by the next test instead of wrapping
        // round to a huge count.
        const long m = static_cast<long>(lists.LocalList.size()) - 1;
        if (m < 1) {
            continue;
        }
        for (long n = 1; n <= m; ++n) {
            const std::string_view local = lists.LocalList[static_cast<std::size_t>(n)];
            // Both fields are read again for every pair. That is part of the cost being measured,
            // so moving it out of the loop would change the baseline.
            const std::string nn = GetField(1, local);
            const std::string vn = GetField(2, local);
            if (orvane::update::NamesMatch(name, nn)) {
                if (orvane::update::CompareVersions(v, vn) > 0) {
                    lists.PendingNames.push_back(name);
                    // An update carries the number of the local line it replaces: the i = 3 file
                    // above becomes "U 3 E gz\file000003.gz ...". A new file keeps the server line
                    // unchanged.
                    lists.TodoList.push_back("U " + std::to_string(n) + " " + line);
                }
                // The first match settles the line even when its version is not newer; later
                // duplicates are not looked at. It also keeps a match on the last line from being
                // listed as new below.
                break;
            }
            if (n == m) {
                lists.PendingNames.push_back(name);
                lists.TodoList.push_back(line);
            }
        }
    }
}

// Zero means not measured, as when a filter leaves a benchmark out; main then prints no summary.
double g_indexedSeconds = 0;  // best time of the indexed comparison, 100,000 x 100,000
double g_scanSeconds = 0;     // best time of the scan, 10,000 x 10,000
std::size_t g_indexedEntries = 0;
std::size_t g_scanEntries = 0;

// Times compare on a fresh copy of the same lists in each pass, since it fills them. It keeps its
// own clock beside the library's because the summary in main wants the best single pass.
template <typename Compare>
void Run(benchmark::State& state, std::size_t count, Compare compare, double& best,
         std::size_t& entries) {
    const UpdateLists input = MakeLists(count);
    for (auto _ : state) {
        // Copying the input is kept out of the library's time, and the timer must be running again
        // before the pass ends.
        state.PauseTiming();
        UpdateLists lists = input;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        compare(lists);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Zero stands for no time yet, so the first pass is taken as it is.
        best = best == 0 ? seconds : std::min(best, seconds);
        entries = lists.TodoList.size();
        benchmark::DoNotOptimize(lists.TodoList.data());
        state.PauseTiming();
        lists = {};  // freeing 200,000 strings is not the comparison's cost
        state.ResumeTiming();
    }
    state.counters["server_lines"] = static_cast<double>(count);
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_IndexedCompare_100k(benchmark::State& state) {
    Run(
        state, 100000,
        [](UpdateLists& lists) {
            orvane::update::CompareLists(lists, orvane::update::EmptyServerLines::Skip);
        },
        g_indexedSeconds, g_indexedEntries);
}
BENCHMARK(BM_IndexedCompare_100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IndexedCompare_10k(benchmark::State& state) {
    // Kept local, so this size does not overwrite the 100,000-line figures of the summary.
    double best = 0;
    std::size_t entries = 0;
    Run(
        state, 10000,
        [](UpdateLists& lists) {
            orvane::update::CompareLists(lists, orvane::update::EmptyServerLines::Skip);
        },
        best, entries);
}
BENCHMARK(BM_IndexedCompare_10k)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ScanCompare_10k(benchmark::State& state) {
    Run(state, 10000, ScanCompare, g_scanSeconds, g_scanEntries);
}
// Two passes are enough for so slow a scan: the 1,000 new files walk all 9,000 installed lines and
// the rest about half of them, near 50 million name comparisons a pass.
BENCHMARK(BM_ScanCompare_10k)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole update check over HTTP: split the fetched list, read update2.dat from disk,
// compare, at 100,000 x 100,000.
void BM_BuildUpdateList_100k(benchmark::State& state) {
    const UpdateLists input = MakeLists(100000);
    std::string serverText;
    for (const std::string_view line : input.ServerList) {
        // Joined with CR LF, heading included, to make the single buffer that a fetched list would
        // be.
        serverText += line;
        serverText += "\r\n";
    }
    // The clock's tick count in the name keeps runs from sharing a folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("orvane-bench-compare-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    const std::string localPath = (dir / "update2.dat").string();
    orvane::update::SaveList(input.LocalList, localPath);
    std::size_t entries = 0;
    for (auto _ : state) {
        // Built and freed inside the timed pass, unlike in Run, so this figure includes releasing
        // the lists.
        UpdateLists lists;
        orvane::update::BuildUpdateList(lists, orvane::update::ServerListBuffer(serverText),
                                        localPath);
        entries = lists.TodoList.size();
        benchmark::DoNotOptimize(lists.TodoList.data());
    }
    std::filesystem::remove_all(dir);
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["bytes"] = static_cast<double>(serverText.size());
}
BENCHMARK(BM_BuildUpdateList_100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own options out of argv first, so what is left over can be reported as
    // unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks must have run by now, as they fill these figures. A scan of 0.5 s is scaled
    // to 50 s; against 0.05 s indexed that prints a speed-up of 1000.
    if (g_indexedSeconds > 0 && g_scanSeconds > 0) {
        // The scan's work grows with the product of the two lengths: 100 times 10,000^2.
        const double scanExtrapolated = g_scanSeconds * 100.0;
        std::printf("\ncomparison, 100,000 x 100,000 lines:\n");
        std::printf("  indexed:                %10.3f s  (%zu entries)\n", g_indexedSeconds,
                    g_indexedEntries);
        std::printf("  scan (10,000 x 10,000): %10.3f s  (%zu entries)\n", g_scanSeconds,
                    g_scanEntries);
        std::printf("  scan, extrapolated:     %10.1f s\n", scanExtrapolated);
        std::printf("  speed-up:               %10.0f x\n", scanExtrapolated / g_indexedSeconds);
    }
    return 0;
}
