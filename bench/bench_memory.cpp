// Memory held by what a server sends: the FTP name list as the window keeps it, and an HTTP
// body with and without Content-Length, each beside the plain way of holding the same bytes
// (a string per line, a string that grows by itself). Every allocation of the process is
// counted, so the figures are the heap the data takes, at its peak and at the end.
// ORVANE_BENCH_BODY_MIB sets the body size (default 512).
#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "net/ftp_client.h"
#include "net/ftp_listing.h"
#include "net/ftp_reply.h"
#include "net/http_client.h"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// Takes a block fresh from malloc, adds its usable size to the live count and raises the peak if
// needed. Null becomes bad_alloc, so the nothrow operators must test for null before calling it.
void* Count(void* block) {
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t live = g_live += malloc_usable_size(block);
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void Uncount(void* block) {
    if (block != nullptr) {
        // The size can be read only while the block is still allocated, so this comes before free.
        g_live -= malloc_usable_size(block);
        std::free(block);
    }
}

// The heap taken since Start(): at its highest, and now.
struct HeapMeter {
    std::size_t base = 0;
    // Resets the peak that all meters share, so only the meter started last gives valid readings.
    void Start() {
        base = g_live.load();
        g_peak = base;
    }
    double PeakMiB() const { return static_cast<double>(g_peak.load() - base) / (1 << 20); }
    // Converted to double before subtracting, so a live count below `base` gives a small negative
    // number rather than wrapping around.
    double NowMiB() const { return (static_cast<double>(g_live.load()) - base) / (1 << 20); }
};

double MiB(double bytes) {
    return bytes / (1 << 20);
}

// ---- FTP name list ----------------------------------------------------------------------

// Lines as a server sends them, until the client's bound ends the name list: each line
// counts its bytes on the wire plus `lineCost`; FtpClient counts kListingLineCost, the
// client before FtpListing counted nothing.
template <typename Hold>
std::int64_t FeedListing(const std::string& wireLine, std::int64_t lineCost, Hold hold) {
    const std::string trimmed = orvane::net::TrimListingLine(wireLine);
    std::int64_t total = 0;
    std::int64_t wire = 0;
    for (;;) {
        total += static_cast<std::int64_t>(wireLine.size()) + lineCost;
        // The bound is tested before the line is held, so the line that would pass it is neither
        // kept nor counted in `wire`. Each turn must add something to `total` or the loop would
        // not end; the callers' lines are at least two bytes long.
        if (total > orvane::net::kMaxListingBytes) {
            return wire;
        }
        wire += static_cast<std::int64_t>(wireLine.size());
        hold(trimmed);
    }
}

struct ListingFigure {
    double wireMiB = 0;
    double compactPeak = 0;
    double compactEnd = 0;
    double perLinePeak = 0;     // a std::string per line, for the same lines
    double oldPerLinePeak = 0;  // a std::string per line, up to 64 MiB on the wire
};
ListingFigure g_shortNames;
ListingFigure g_emptyLines;

// Feeds the same line to three containers in turn. Each is destroyed at the end of its block, so
// two are never held together and the next Start() takes a baseline without the last one.
void MeasureListing(benchmark::State& state, const std::string& wireLine, ListingFigure& figure) {
    for (auto _ : state) {
        HeapMeter meter;
        {
            meter.Start();
            orvane::net::FtpListing listing;
            const std::int64_t wire =
                FeedListing(wireLine, orvane::net::kListingLineCost,
                            [&](const std::string& line) { listing.Append(line); });
            figure.wireMiB = MiB(static_cast<double>(wire));
            // Both readings come while the listing is alive: the peak includes any blocks held
            // briefly during growth, the other is what stays.
            figure.compactPeak = meter.PeakMiB();
            figure.compactEnd = meter.NowMiB();
            benchmark::DoNotOptimize(listing.Contains("update3.dat"));
        }
        {
            meter.Start();
            std::vector<std::string> lines;
            FeedListing(wireLine, orvane::net::kListingLineCost,
                        [&](const std::string& line) { lines.push_back(line); });
            // The peak includes the moment when the vector grows and its old and new arrays exist
            // together.
            figure.perLinePeak = meter.PeakMiB();
        }
        {
            meter.Start();
            std::vector<std::string> lines;
            // With no cost per line only wire bytes count toward the bound, so short lines pile
            // up. One MiB of two-byte lines is 524,288 strings, or 16 MiB of string objects at 32
            // bytes each.
            FeedListing(wireLine, 0, [&](const std::string& line) { lines.push_back(line); });
            figure.oldPerLinePeak = meter.PeakMiB();
        }
    }
    state.counters["wire_MiB"] = figure.wireMiB;
    state.counters["listing_peak_MiB"] = figure.compactPeak;
    state.counters["string_per_line_peak_MiB"] = figure.perLinePeak;
    state.counters["before_MiB"] = figure.oldPerLinePeak;
}

void BM_ListingOfShortNames(benchmark::State& state) {
    MeasureListing(state, "data0001.gz\r\n", g_shortNames);
}
void BM_ListingOfEmptyLines(benchmark::State& state) {
    MeasureListing(state, "\r\n", g_emptyLines);
}

// ---- HTTP body ----------------------------------------------------------------------------

std::uint64_t g_bodyBytes = 512ull << 20;

// One loopback server that answers every connection with a body of g_bodyBytes, with or
// without Content-Length, then closes.
class BodyServer {
public:
    // Port 0 lets the system pick a free port, which Url() reads back from the acceptor. The
    // thread starts in the body, when all the members it uses have been initialized.
    explicit BodyServer(bool announce)
        : m_acceptor(m_context, {asio::ip::make_address_v4("127.0.0.1"), 0}), m_announce(announce) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~BodyServer() {
        // Set before the connection below: Serve is blocked in accept, and that connection wakes
        // it to find the flag. The join then ends the thread before the members it uses are
        // destroyed.
        m_stop = true;
        asio::io_context context;
        asio::ip::tcp::socket wake(context);
        asio::error_code ignored;
        wake.connect(m_acceptor.local_endpoint(), ignored);
        m_thread.join();
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()) + "/b";
    }

private:
    // Handles one connection at a time. It runs in the measured process, so its 1 MiB block and
    // request buffer can show up in the heap figures.
    void Serve() {
        const std::string block(1 << 20, 'b');
        for (;;) {
            asio::ip::tcp::socket socket(m_context);
            asio::error_code error;
            m_acceptor.accept(socket, error);
            if (error || m_stop) {
                return;
            }
            asio::streambuf request;
            // The request is read but not looked at. Closing a socket with unread input can reset
            // the connection and cost the client part of the body.
            asio::read_until(socket, request, "\r\n\r\n", error);
            // Under HTTP/1.0 a body without Content-Length ends when the connection closes, so the
            // client cannot know the size beforehand.
            std::string head = "HTTP/1.0 200 OK\r\n";
            if (m_announce) {
                head += "Content-Length: " + std::to_string(g_bodyBytes) + "\r\n";
            }
            head += "\r\n";
            asio::write(socket, asio::buffer(head), error);
            // A failed write, as when the client has gone, ends the loop; the server then waits
            // for the next connection.
            for (std::uint64_t sent = 0; sent < g_bodyBytes && !error; sent += block.size()) {
                asio::write(socket,
                            asio::buffer(block.data(),
                                         std::min<std::uint64_t>(block.size(), g_bodyBytes - sent)),
                            error);
            }
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, error);
        }
    }

    // Declared before the acceptor, which is built on it and must be destroyed first.
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    bool m_announce;
    // Written by the destroying thread and read by the server thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct BodyFigure {
    double peak = 0;
    // The capacity of the body string, not its length, so spare room left by growth shows.
    double held = 0;
    bool ok = false;
};
BodyFigure g_announced;
BodyFigure g_unannounced;
double g_plainGrowthPeak = 0;

// Starts the server before the meter and puts the client in an inner block, so its whole life
// falls within the measured span.
void MeasureBody(benchmark::State& state, bool announce, BodyFigure& figure) {
    BodyServer server(announce);
    for (auto _ : state) {
        HeapMeter meter;
        meter.Start();
        {
            orvane::net::HttpClient client;
            client.SetTimeOut(10000);
            client.SetMaxBody(g_bodyBytes);
            // TryGet's result is false on success. The size is tested too, because without
            // Content-Length a connection that breaks early looks like a normal end.
            figure.ok = !client.TryGet(server.Url()) && client.Body().size() == g_bodyBytes;
            figure.held = MiB(static_cast<double>(client.Body().capacity()));
        }
        // The client is gone by now, but freeing does not lower the peak.
        figure.peak = meter.PeakMiB();
        if (!figure.ok) {
            state.SkipWithError("the get failed");
            return;
        }
    }
    state.counters["body_MiB"] = MiB(static_cast<double>(g_bodyBytes));
    state.counters["heap_peak_MiB"] = figure.peak;
}

void BM_HttpBodyWithContentLength(benchmark::State& state) {
    MeasureBody(state, true, g_announced);
}
void BM_HttpBodyWithoutContentLength(benchmark::State& state) {
    MeasureBody(state, false, g_unannounced);
}

// A string that grows by itself, in blocks as they come off the socket.
void BM_PlainStringGrowth(benchmark::State& state) {
    // Made before Start(), so it is part of the baseline and not of the string's cost.
    const std::string block(256 * 1024, 'b');
    for (auto _ : state) {
        HeapMeter meter;
        meter.Start();
        {
            std::string body;
            for (std::uint64_t size = 0; size < g_bodyBytes; size += block.size()) {
                // Where the library doubles the capacity, the last growth to 512 MiB holds the old
                // 256 MiB and the new 512 MiB together, a peak of 768 MiB or 1.5 times the body.
                body.append(block);
            }
            benchmark::DoNotOptimize(body.data());
        }
        g_plainGrowthPeak = meter.PeakMiB();
    }
    state.counters["heap_peak_MiB"] = g_plainGrowthPeak;
}

// One iteration is enough, since what matters is the heap figure and each iteration overwrites the
// one before.
BENCHMARK(BM_ListingOfShortNames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingOfEmptyLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpBodyWithContentLength)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpBodyWithoutContentLength)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStringGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintListing(const char* what, const ListingFigure& f) {
    std::printf(
        "ftp listing of %s: %.0f MiB on the wire; held in FtpListing %.1f MiB (peak %.1f MiB); "
        "a string per line would take %.0f MiB, and %.0f MiB with 64 MiB on the wire as "
        "before\n",
        what, f.wireMiB, f.compactEnd, f.compactPeak, f.perLinePeak, f.oldPerLinePeak);
}

}  // namespace

void* operator new(std::size_t size) {
    // Zero bytes are asked for as one, because malloc(0) may return null and Count would take that
    // for a failure.
    return Count(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size) {
    return Count(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    // Passing null on to Count would throw out of a noexcept function and end the program.
    return block == nullptr ? nullptr : Count(block);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    return block == nullptr ? nullptr : Count(block);
}
void operator delete(void* block) noexcept {
    Uncount(block);
}
void operator delete[](void* block) noexcept {
    Uncount(block);
}
// The size argument is unused: the count goes by what malloc reports for the block, in step with
// Count.
void operator delete(void* block, std::size_t) noexcept {
    Uncount(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Uncount(block);
}

int main(int argc, char** argv) {
    // Read before any benchmark runs, as the server and the measurements all use g_bodyBytes. A
    // value of 128 gives 134,217,728 bytes.
    if (const char* mib = std::getenv("ORVANE_BENCH_BODY_MIB")) {
        g_bodyBytes = std::strtoull(mib, nullptr, 10) << 20;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The figures were left in globals by the benchmarks; those of a benchmark that a filter left
    // out are still zero.
    PrintListing("short names", g_shortNames);
    PrintListing("empty lines", g_emptyLines);
    const double body = MiB(static_cast<double>(g_bodyBytes));
    std::printf("http body of %.0f MiB with Content-Length: heap peak %.0f MiB (%.2fx)\n", body,
                g_announced.peak, g_announced.peak / body);
    std::printf(
        "http body of %.0f MiB without Content-Length: heap peak %.0f MiB (%.2fx), "
        "held after %.0f MiB\n",
        body, g_unannounced.peak, g_unannounced.peak / body, g_unannounced.held);
    std::printf("a string growing by itself to %.0f MiB: heap peak %.0f MiB (%.2fx)\n", body,
                g_plainGrowthPeak, g_plainGrowthPeak / body);
    return 0;
}
