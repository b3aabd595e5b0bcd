// Memory of the update check's lists: the peak of heap bytes in use while BuildUpdateList
// reads a server list from memory and update2.dat from disk and compares them, for ten
// million empty lines (each side) and for a game-like list of 100,000 files. Counted by
// this program's own operator new and delete, so the figure is the lists' own, exactly.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "update/file_routines.h"
#include "update/update_list.h"

namespace {

// Counts the usable size malloc gives each block, not the size asked for, so rounding up is part
// of the figure.
std::atomic<std::size_t> g_inUse{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a real pointer.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t now = g_inUse += malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    // A failed exchange reloads `peak`, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Free(void* p) {
    if (p != nullptr) {
        // The size must be read before the block is freed; it matches what Allocate added.
        g_inUse -= malloc_usable_size(p);
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
// The sized forms ignore the size passed in, as the count goes by malloc_usable_size.
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}

namespace {

struct Fixture {
    std::string serverText;
    std::filesystem::path dir;
    std::string localPath;
};

// Each call makes its own directory, which Measure removes after its loop, so a fixture serves one
// Measure call.
Fixture MakeFixture(const std::string& serverText, const std::string& localText) {
    Fixture f;
    f.serverText = serverText;
    f.dir = std::filesystem::temp_directory_path() /
            ("orvane-bench-lists-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(f.dir);
    f.localPath = (f.dir / "update2.dat").string();
    std::FILE* out = std::fopen(f.localPath.c_str(), "wb");
    std::fwrite(localText.data(), 1, localText.size(), out);
    std::fclose(out);
    return f;
}

// Runs the check and reports the peak of heap bytes it added to what was in use before.
void Measure(benchmark::State& state, const char* name, const Fixture& f) {
    std::size_t peak = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = g_inUse.load();
        // Pulling the peak down to the current level makes it cover this iteration alone. The
        // fixture's text is already in `before` and so drops out of both figures.
        g_peak = before;
        {
            orvane::update::UpdateLists lists;
            orvane::update::BuildUpdateList(lists, orvane::update::ServerListBuffer(f.serverText),
                                            f.localPath);
            // Read while `lists` is still alive, so it shows what remains after the working memory
            // of the build is gone.
            held = g_inUse.load() - before;
            benchmark::DoNotOptimize(lists.TodoList.size());
        }
        // Freeing never lowers g_peak, so it can be read after the lists are destroyed.
        peak = g_peak.load() - before;
    }
    std::filesystem::remove_all(f.dir);
    const double bytes = static_cast<double>(f.serverText.size());
    state.counters["list_MB"] = bytes / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    std::printf("%s: list %.1f MB each side, peak %.1f MB, held after %.1f MB\n", name, bytes / 1e6,
                static_cast<double>(peak) / 1e6, static_cast<double>(held) / 1e6);
}

void BM_EmptyLines_10M(benchmark::State& state) {
    std::string text = "ORVANE\r\n";
    std::string local = "AVWSEN\r\n";
    // Each side comes to 8 + 10,000,000 * 2 bytes, about 20 MB.
    for (int i = 0; i < 10000000; ++i) {
        text += "\r\n";
        local += "\r\n";
    }
    Measure(state, "10M empty lines", MakeFixture(text, local));
}
BENCHMARK(BM_EmptyLines_10M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GameList_100k(benchmark::State& state) {
    std::string text = "ORVANE\r\n";
    std::string local = "AVWSEN\r\n";
    char buffer[160];
    // The server's version is one higher for every third file, and every tenth file is absent
    // locally. File 3 is 2026.04 on the server and 2026.03 locally; file 10 has no local line.
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(buffer, sizeof buffer,
                      "E gz\\file%06d.gz data\\zone%03d\\file%06d.dat 2026.%02d %d\r\n", i, i % 300,
                      i, i % 50 + (i % 3 == 0), 1000 + i * 7);
        text += buffer;
        if (i % 10 != 0) {
            std::snprintf(buffer, sizeof buffer, "data\\zone%03d\\file%06d.dat 2026.%02d\r\n",
                          i % 300, i, i % 50);
            local += buffer;
        }
    }
    Measure(state, "100k game files", MakeFixture(text, local));
}
BENCHMARK(BM_GameList_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
