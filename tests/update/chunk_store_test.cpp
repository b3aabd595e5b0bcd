// Chunks kept beside the game between runs: a rebuild cut short (a dropped connection, a
// close) leaves what it fetched, the next run fetches only the rest, a damaged kept chunk is
// fetched again, chunks the list no longer names go, and the folder stays within its bound.
// A close while a large file is cut or rebuilt ends the work and leaves the installed file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/update/chunk_fixture.h"
#include "tests/update/fake_transfer.h"
#include "update/chunk_plans.h"
#include "update/chunk_store.h"
#include "update/chunked_entry.h"
#include "update/line_list.h"
#include "update/publish_gzip.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;
using test::CountRequests;
using test::RandomBytes;

constexpr std::string_view kChunkPrefix = "orvane-chunks/";

enum class Mode { Ftp, Http, HttpParallel };

std::string ModeName(Mode mode) {
    return mode == Mode::Ftp ? "FTP" : mode == Mode::Http ? "HTTP" : "HTTP, several at once";
}

// Chunk gets only (indexes end in .idx).
std::size_t ChunkGets(const std::vector<std::string>& requests) {
    std::size_t n = 0;
    for (const std::string& r : requests) {
        n += r.starts_with(kChunkPrefix) && r.ends_with(".gz") ? 1 : 0;
    }
    return n;
}

// An installed 4 MiB file and its next version with 2 MiB overwritten from 1.5 MiB on,
// published into a fake transfer of the mode of the test.
class KeptChunks : public ::testing::TestWithParam<Mode> {
public:
    KeptChunks() {
        m_transfer.http = GetParam() != Mode::Ftp;
        m_transfer.parallel = GetParam() == Mode::HttpParallel;
        m_old = RandomBytes(4 << 20, 31);
        m_new = m_old;
        const std::string patch = RandomBytes(2 << 20, 32);
        m_new.replace(3 << 19, patch.size(), patch);
        m_dir.Write("game/data/big.dat", m_old);
        m_todo = {test::PublishChunked(m_dir, m_transfer, "big.dat", m_new)};
    }

    std::string Game() const { return m_dir.Path() + "game/"; }
    std::string LocalPath() const { return Game() + "data\\big.dat"; }
    fs::path KeptFolder() const {
        return fs::path(m_dir.Path()) / "game" / std::string(kKeptChunkFolder);
    }
    std::set<std::string> KeptNames() const {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(KeptFolder(), error)) {
            names.insert(item.path().filename().string());
        }
        return names;
    }
    std::set<std::string> DataNames() const {
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator(fs::path(m_dir.Path()) / "game" / "data")) {
            names.insert(item.path().filename().string());
        }
        return names;
    }

    // One run's planning and the rebuild of the file, as the update run makes them.
    ChunkRebuildResult Run() {
        const RunChunkPlans plans(m_todo, Game(), m_transfer, [] { return false; });
        EXPECT_EQ(plans.Entries()[0].state, PlannedChunks::State::Planned)
            << plans.Entries()[0].reason;
        const ChunkPlan* plan = plans.PlanOf(0);
        if (plan == nullptr) {
            ADD_FAILURE() << "no plan";
            return {};
        }
        m_toFetch = ChunksToFetch(*plan).size();
        m_plannedBytes = plans.Entries()[0].bytesToFetch;
        const std::optional<ChunkRebuildResult> result =
            ApplyChunkedEntry(m_todo[0], LocalPath(), m_transfer, plan);
        EXPECT_TRUE(result.has_value());
        m_keptAfter = plans.Store() ? plans.Store()->Count() : 0;
        return result.value_or(ChunkRebuildResult{});
    }

    // The served chunks the file needs, in the order the rebuild fetches them.
    std::vector<std::string> NeededChunks() {
        const RunChunkPlans plans(m_todo, Game(), m_transfer, [] { return false; });
        std::vector<std::string> names;
        for (const ChunkRecord& record : ChunksToFetch(*plans.PlanOf(0))) {
            names.push_back(ServedChunkPath(record.digest));
        }
        m_transfer.requests.clear();
        m_transfer.batches.clear();
        return names;
    }

    test::TempDir m_dir;
    test::FakeTransfer m_transfer;
    std::string m_old;
    std::string m_new;
    std::vector<std::string> m_todo;
    std::size_t m_toFetch = 0;
    std::uint64_t m_plannedBytes = 0;
    std::size_t m_keptAfter = 0;
};

INSTANTIATE_TEST_SUITE_P(Modes, KeptChunks,
                         ::testing::Values(Mode::Ftp, Mode::Http, Mode::HttpParallel),
                         [](const auto& info) {
                             return std::string(info.param == Mode::Ftp    ? "Ftp"
                                                : info.param == Mode::Http ? "Http"
                                                                           : "HttpParallel");
                         });

// The server stops sending after some chunks (a connection that dropped): what arrived is
// kept, the installed file is untouched, and the next run fetches only the rest.
TEST_P(KeptChunks, ARunCutByADroppedConnectionLeavesWhatItFetched) {
    SCOPED_TRACE(ModeName(GetParam()));
    const std::vector<std::string> needed = NeededChunks();
    ASSERT_GE(needed.size(), 10u);
    const std::string gone = m_transfer.served.at(needed[6]);
    m_transfer.served.erase(needed[6]);

    const ChunkRebuildResult cut = Run();
    const std::uint64_t plannedFirst = m_plannedBytes;
    EXPECT_FALSE(cut.rebuilt);
    EXPECT_FALSE(cut.stopped);
    EXPECT_NE(cut.reason.find(needed[6]), std::string::npos) << cut.reason;
    EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_old);
    EXPECT_EQ(DataNames(), std::set<std::string>{"big.dat"});
    // One at a time the six before it arrived; several at once every one the server has.
    const std::size_t kept = GetParam() == Mode::HttpParallel ? needed.size() - 1 : 6;
    EXPECT_EQ(m_keptAfter, kept);
    EXPECT_EQ(KeptNames().size(), kept);

    m_transfer.served[needed[6]] = gone;
    m_transfer.requests.clear();
    const ChunkRebuildResult next = Run();
    ASSERT_TRUE(next.rebuilt) << next.reason;
    EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_new);
    EXPECT_EQ(ChunkGets(m_transfer.requests), needed.size() - kept);
    // The progress was told only what was left to fetch.
    EXPECT_LT(m_plannedBytes, plannedFirst);
    // The file is rebuilt: its kept chunks, and the emptied folder, are gone.
    EXPECT_EQ(m_keptAfter, 0u);
    EXPECT_FALSE(fs::exists(KeptFolder()));
}

// A kept chunk damaged on disk (a changed byte, a short file) is fetched again; the others are
// read back.
TEST_P(KeptChunks, ADamagedKeptChunkIsFetchedAgain) {
    SCOPED_TRACE(ModeName(GetParam()));
    const std::vector<std::string> needed = NeededChunks();
    const std::string last = needed.back();
    const std::string gone = m_transfer.served.at(last);
    m_transfer.served.erase(last);
    ASSERT_FALSE(Run().rebuilt);
    m_transfer.served[last] = gone;
    const std::set<std::string> kept = KeptNames();
    ASSERT_EQ(kept.size(), needed.size() - 1);

    const fs::path first = KeptFolder() / *kept.begin();
    const fs::path second = KeptFolder() / *std::next(kept.begin());
    std::string bytes = m_dir.Read(fs::relative(first, m_dir.Path()).generic_string());
    bytes[bytes.size() / 2] ^= 0x40;
    m_dir.Write(fs::relative(first, m_dir.Path()).generic_string(), bytes);
    fs::resize_file(second, fs::file_size(second) / 2);

    m_transfer.requests.clear();
    const ChunkRebuildResult next = Run();
    ASSERT_TRUE(next.rebuilt) << next.reason;
    EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_new);
    const std::set<std::string> asked(m_transfer.requests.begin(), m_transfer.requests.end());
    EXPECT_EQ(ChunkGets(m_transfer.requests), 3u);  // the two damaged ones and the last
    EXPECT_EQ(asked.count(std::string(kChunkPrefix) + first.filename().string() + ".gz"), 1u);
    EXPECT_EQ(asked.count(std::string(kChunkPrefix) + second.filename().string() + ".gz"), 1u);
    EXPECT_EQ(asked.count(last), 1u);
}

// A close while the file is rebuilt: the rebuild stops at its next slice, the run falls back
// to nothing, the installed file and its folder are as they were, and the chunks fetched so
// far wait for the next run.
TEST_P(KeptChunks, ACloseDuringTheRebuildStopsItAndKeepsTheFetchedChunks) {
    SCOPED_TRACE(ModeName(GetParam()));
    const std::vector<std::string> needed = NeededChunks();
    bool closed = false;
    m_transfer.breathe = [&] { return closed; };
    const RunChunkPlans plans(m_todo, Game(), m_transfer, [&] { return closed; });
    ASSERT_NE(plans.PlanOf(0), nullptr);
    m_transfer.whileWaiting = [&] { closed = true; };  // the first chunk's fetch
    LineList local{"AVWSEN", "data\\big.dat 1"};
    std::string buffer;
    UpdateTarget target{Game(), &m_transfer, &buffer, [&] { return closed ? nullptr : &local; }};
    target.chunkPlan = plans.PlanOf(0);
    m_transfer.requests.clear();
    const EntryResult result = UpdateOneFile(m_todo[0], target);
    EXPECT_EQ(result.outcome, EntryOutcome::ListGone) << result.reason;
    EXPECT_NE(result.reason.find("run ended"), std::string::npos) << result.reason;
    // No whole file was asked for.
    EXPECT_EQ(CountRequests(m_transfer.requests, "big.dat"), 0u);
    EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_old);
    EXPECT_EQ(DataNames(), std::set<std::string>{"big.dat"});
    EXPECT_EQ(local.size(), 2u);  // nothing recorded
    const std::size_t kept = KeptNames().size();
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, GetParam() == Mode::HttpParallel ? needed.size() + 1 : needed.size());

    m_transfer.whileWaiting = nullptr;
    m_transfer.breathe = nullptr;
    m_transfer.requests.clear();
    ASSERT_TRUE(Run().rebuilt);
    EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_new);
    EXPECT_EQ(ChunkGets(m_transfer.requests), needed.size() - kept);
}

// A close while the installed file is cut: the cut stops at its next slice, nothing is
// planned and nothing kept is removed (the list was not seen whole).
TEST_P(KeptChunks, ACloseDuringTheCutStopsPlanning) {
    SCOPED_TRACE(ModeName(GetParam()));
    m_dir.Write("game/orvane-kept-chunks/" + std::string(64, 'a'), "of an earlier list");
    std::size_t breaths = 0;
    m_transfer.breathe = [&] { return ++breaths == 1; };
    std::string reason;
    bool stopped = false;
    const std::optional<ChunkPlan> plan =
        PlanChunkRebuild(m_transfer, *ChunkIndexOfLine(m_todo[0]), LocalPath(), reason, &stopped);
    EXPECT_FALSE(plan.has_value());
    EXPECT_TRUE(stopped);
    EXPECT_NE(reason.find("data\\big.dat"), std::string::npos) << reason;

    breaths = 0;
    const RunChunkPlans plans(m_todo, Game(), m_transfer, [&] { return breaths > 0; });
    EXPECT_EQ(plans.Entries()[0].state, PlannedChunks::State::NotChunked);
    EXPECT_EQ(plans.PlanOf(0), nullptr);
    EXPECT_EQ(plans.Store(), nullptr);
    EXPECT_EQ(KeptNames(), std::set<std::string>{std::string(64, 'a')});
    EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_old);
    EXPECT_EQ(DataNames(), std::set<std::string>{"big.dat"});
}

// The cut and the rebuild of a file let the window breathe every slice, not once per file.
TEST_P(KeptChunks, TheWindowBreathesThroughoutTheWork) {
    SCOPED_TRACE(ModeName(GetParam()));
    ASSERT_TRUE(Run().rebuilt);
    // 4 MiB cut and 4 MiB written in slices of kBreathSliceBytes.
    EXPECT_GE(m_transfer.breaths, 2 * (m_new.size() / kBreathSliceBytes) - 2);
}

// A served chunk that is damaged, another's, no gzip member or past its bound never reaches
// the game folder nor the kept ones: the rebuild fails naming it, the installed file stays,
// and the entry falls back to the whole file, which arrives right.
TEST_P(KeptChunks, ABadChunkIsNeverKeptAndTheWholeFileIsFetched) {
    SCOPED_TRACE(ModeName(GetParam()));
    const std::vector<std::string> needed = NeededChunks();
    const std::map<std::string, std::string> served = m_transfer.served;
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> bad;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a damaged byte",
         [](const std::string& member) {
             std::string bytes = member;
             bytes[bytes.size() / 2] ^= 0x40;
             return bytes;
         },
         needed[3].c_str()},
        {"no gzip member", [](const std::string&) { return std::string("plain bytes"); },
         "is no gzip member"},
        // Refused as too long or as not its name's bytes, whichever is found first.
        {"another chunk's bytes", [&](const std::string&) { return served.at(needed[4]); },
         needed[3].c_str()},
        {"past the bound of a served chunk",
         [](const std::string&) { return std::string(400 << 10, '\x1f'); }, "bytes it may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_transfer.served = served;
        m_transfer.served[needed[3]] = c.bad(served.at(needed[3]));
        m_dir.Write("game/data/big.dat", m_old);
        fs::remove_all(KeptFolder());
        const RunChunkPlans plans(m_todo, Game(), m_transfer, [] { return false; });
        LineList local{"AVWSEN", "data\\big.dat 1"};
        std::string buffer;
        UpdateTarget target{Game(), &m_transfer, &buffer, [&] { return &local; }};
        target.chunkPlan = plans.PlanOf(0);
        const EntryResult result = UpdateOneFile(m_todo[0], target);
        EXPECT_EQ(result.outcome, EntryOutcome::Applied) << result.reason;
        EXPECT_FALSE(result.fromChunks);
        EXPECT_NE(result.chunkFallback.find(c.says), std::string::npos) << result.chunkFallback;
        EXPECT_TRUE(m_dir.Read("game/data/big.dat") == m_new);
        EXPECT_EQ(DataNames(), std::set<std::string>{"big.dat"});
        const std::string badName = needed[3].substr(kChunkPrefix.size(), 64);
        EXPECT_EQ(KeptNames().count(badName), 0u);
    }
}

// An index longer than its file's installed size allows (a record for every least-sized
// chunk) is refused before it is read, whether fetched alone or with others at once.
TEST(KeptChunkFolder, AnIndexPastWhatItsFileAllowsIsRefused) {
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "several at once" : "one at a time");
        test::TempDir dir;
        test::FakeTransfer transfer;
        transfer.http = true;
        transfer.parallel = parallel;
        const std::string v1 = RandomBytes(2 << 20, 81);
        dir.Write("game/data/a.dat", v1);
        dir.Write("game/data/b.dat", v1);
        std::vector<std::string> todo = {test::PublishChunked(dir, transfer, "a.dat", v1 + "a"),
                                         test::PublishChunked(dir, transfer, "b.dat", v1 + "b")};
        // b.dat's line says 1,000 bytes: its index may have 32 + 36 x 4 bytes.
        const std::size_t at = todo[1].find("installed-size=");
        const std::size_t end = todo[1].find(' ', at);
        todo[1].replace(at, end - at, "installed-size=1000");
        EXPECT_EQ(ChunkIndexBound(todo[1]), 32u + 36u * 4u);
        EXPECT_EQ(ChunkIndexBound("E a.gz a 1 5"), kMaxChunkIndexSize);
        const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
        EXPECT_EQ(plans.Entries()[0].state, PlannedChunks::State::Planned);
        EXPECT_EQ(plans.Entries()[1].state, PlannedChunks::State::Failed);
        EXPECT_NE(plans.Entries()[1].reason.find("more than the 176 bytes"), std::string::npos)
            << plans.Entries()[1].reason;
    }
}

// At the start of a run the kept chunks no chunked entry names go, and so does anything else
// in the folder (a temporary of a killed run); a chunk still named stays and is used. When an
// index cannot be had, the chunks it would name are unknown, and nothing named-or-not goes.
TEST(KeptChunkFolder, ChunksNoLongerNamedGoAtTheStartOfARun) {
    test::TempDir dir;
    test::FakeTransfer transfer;
    const std::string v1 = RandomBytes(2 << 20, 41);
    std::string v2 = v1;
    v2.replace(1 << 20, 100 << 10, RandomBytes(100 << 10, 42));
    dir.Write("game/data/a.dat", v1);
    const std::vector<std::string> todo = {test::PublishChunked(dir, transfer, "a.dat", v2)};
    const RunChunkPlans first(todo, dir.Path() + "game/", transfer, [] { return false; });
    const std::vector<ChunkRecord> toFetch = ChunksToFetch(*first.PlanOf(0));
    ASSERT_FALSE(toFetch.empty());
    const std::string named = ToHex(toFetch[0].digest);
    std::string why;
    const std::string chunk =
        DecodeServedChunk(transfer.served.at(ServedChunkPath(toFetch[0].digest)), toFetch[0],
                          "chunk", why)
            .value();
    const std::string folder = "game/" + std::string(kKeptChunkFolder) + "/";
    const std::string unnamed(64, 'b');
    const auto fill = [&] {
        dir.Write(folder + ToHex(toFetch[0].digest), chunk);
        dir.Write(folder + unnamed, "a chunk of a list gone");
        dir.Write(folder + unnamed + ".orvane-new", "half written");
    };

    fill();
    {
        // Another chunked entry whose index the server lacks: nothing but temporaries goes.
        std::vector<std::string> withLost = todo;
        withLost.push_back("U 1 E lost.dat.gz data\\lost.dat 2 10 sha256=" + std::string(64, '0') +
                           " installed-sha256=" + std::string(64, '1') +
                           " chunks=" + std::string(64, '2'));
        const RunChunkPlans plans(withLost, dir.Path() + "game/", transfer, [] { return false; });
        EXPECT_EQ(plans.Entries()[1].state, PlannedChunks::State::Failed);
        EXPECT_TRUE(dir.Exists(folder + unnamed));
        EXPECT_FALSE(dir.Exists(folder + unnamed + ".orvane-new"));
        EXPECT_TRUE(dir.Exists(folder + named));
    }
    fill();
    {
        const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
        EXPECT_FALSE(dir.Exists(folder + unnamed));
        EXPECT_FALSE(dir.Exists(folder + unnamed + ".orvane-new"));
        ASSERT_TRUE(dir.Exists(folder + named));
        EXPECT_EQ(plans.Entries()[0].bytesToFetch + toFetch[0].length,
                  first.Entries()[0].bytesToFetch);
        transfer.requests.clear();
        const auto rebuilt =
            ApplyChunkedEntry(todo[0], dir.Path() + "game/data\\a.dat", transfer, plans.PlanOf(0));
        ASSERT_TRUE(rebuilt && rebuilt->rebuilt) << (rebuilt ? rebuilt->reason : "");
        EXPECT_EQ(ChunkGets(transfer.requests), toFetch.size() - 1);
        EXPECT_EQ(CountRequests(transfer.requests, ServedChunkPath(toFetch[0].digest)), 0u);
    }
    EXPECT_TRUE(dir.Read("game/data/a.dat") == v2);
    // A run with no chunked entry at all empties the folder, and it goes.
    fill();
    {
        const RunChunkPlans plans({"E small.dat.gz data\\small.dat 1 10"}, dir.Path() + "game/",
                                  transfer, [] { return false; });
    }
    EXPECT_FALSE(dir.Exists(folder + named));
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "game" / std::string(kKeptChunkFolder)));
}

// The folder never holds more than its bound: past it a fetched chunk is used, not kept.
TEST(KeptChunkFolder, StaysWithinItsBound) {
    test::TempDir dir;
    test::FakeTransfer transfer;
    transfer.http = true;
    std::vector<ChunkRecord> records;
    for (unsigned n = 0; n < 4; ++n) {
        const std::string bytes = RandomBytes(40'000, 50 + n);
        records.push_back({static_cast<std::uint32_t>(bytes.size()), Sha256Of(bytes)});
        transfer.served[ServedChunkPath(records.back().digest)] = GzipDeterministic(bytes);
    }
    ChunkStore store(dir.Path() + "kept\\", 100'000);
    for (const ChunkRecord& record : records) {
        std::string reason;
        std::uint64_t fetched = 0;
        const std::optional<std::string> bytes =
            store.Get(transfer, record, 1 << 20, dir.Path() + "x", reason, fetched);
        ASSERT_TRUE(bytes) << reason;
        EXPECT_EQ(Sha256Of(*bytes), record.digest);
        EXPECT_GT(fetched, 0u);
        EXPECT_LE(store.Bytes(), 100'000u);
    }
    EXPECT_EQ(store.Count(), 2u);
    EXPECT_TRUE(store.Holds(records[0].digest));
    EXPECT_FALSE(store.Holds(records[3].digest));
    // Read back without a fetch.
    transfer.requests.clear();
    std::string reason;
    std::uint64_t fetched = 0;
    EXPECT_TRUE(store.Get(transfer, records[1], 1 << 20, dir.Path() + "x", reason, fetched));
    EXPECT_TRUE(transfer.requests.empty());
    EXPECT_EQ(fetched, 0u);
}

// With several gets at once the run fetches every index in one batch, and the first file's
// rebuild brings the next file's chunks with its own: the second rebuild asks for nothing.
TEST(KeptChunkFolder, SeveralFilesFetchTheirIndexesAndChunksTogether) {
    test::TempDir dir;
    test::FakeTransfer transfer;
    transfer.http = true;
    transfer.parallel = true;
    std::vector<std::string> todo;
    std::vector<std::string> news;
    for (unsigned n = 0; n < 3; ++n) {
        const std::string name = "f" + std::to_string(n) + ".dat";
        const std::string v1 = RandomBytes(2 << 20, 60 + n);
        std::string v2 = v1;
        v2.insert(700'000, RandomBytes(200 << 10, 70 + n));
        dir.Write("game/data/" + name, v1);
        todo.push_back(test::PublishChunked(dir, transfer, name, v2));
        news.push_back(v2);
    }
    const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
    EXPECT_EQ(transfer.batches, std::vector<std::size_t>{3});
    std::size_t chunks = 0;
    for (std::size_t n = 0; n < 3; ++n) {
        chunks += ChunksToFetch(*plans.PlanOf(n)).size();
    }
    for (std::size_t n = 0; n < 3; ++n) {
        transfer.requests.clear();
        const std::string path = dir.Path() + "game/data\\f" + std::to_string(n) + ".dat";
        const auto rebuilt = ApplyChunkedEntry(todo[n], path, transfer, plans.PlanOf(n));
        ASSERT_TRUE(rebuilt && rebuilt->rebuilt) << (rebuilt ? rebuilt->reason : "");
        EXPECT_TRUE(dir.Read("game/data/f" + std::to_string(n) + ".dat") == news[n]);
        EXPECT_EQ(transfer.requests.size(), n == 0 ? chunks : 0u);
    }
    EXPECT_EQ(transfer.batches, (std::vector<std::size_t>{3, chunks}));
    EXPECT_EQ(plans.Store()->Count(), 0u);
    // What the batches may hold in memory at their bound: the indexes' within what their
    // files' sizes allow, the chunks' within the largest chunk's served bound, each batch
    // within its bound in all.
    ASSERT_EQ(transfer.batchLimits.size(), 2u);
    EXPECT_EQ(transfer.batchLimits[0], ChunkIndexBound(todo[0]));
    EXPECT_LE(transfer.batchLimits[0] * 3, kMaxIndexBatchBytes);
    EXPECT_LE(transfer.batchLimits[1], MaxServedChunkSize(kDefaultChunkSizes));
    EXPECT_LE(transfer.batchLimits[1] * chunks, kMaxFetchWindowBytes);
}

// Lines without an installed size give their indexes the largest bound (32 MiB): they are
// fetched two at a time, so that a batch never holds more than 64 MiB.
TEST(KeptChunkFolder, IndexBatchesStayWithinTheirBound) {
    test::TempDir dir;
    test::FakeTransfer transfer;
    transfer.http = true;
    transfer.parallel = true;
    std::vector<std::string> todo;
    for (unsigned n = 0; n < 5; ++n) {
        const std::string name = "f" + std::to_string(n) + ".dat";
        const std::string v1 = RandomBytes(1 << 20, 90 + n);
        dir.Write("game/data/" + name, v1);
        std::string line = test::PublishChunked(dir, transfer, name, v1 + "x");
        const std::size_t at = line.find(" installed-size=");
        line.erase(at, line.find(' ', at + 1) - at);
        todo.push_back(line);
    }
    const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
    for (std::size_t n = 0; n < todo.size(); ++n) {
        EXPECT_EQ(plans.Entries()[n].state, PlannedChunks::State::Planned) << n;
    }
    EXPECT_EQ(transfer.batches, (std::vector<std::size_t>{2, 2, 1}));
    for (const std::uint64_t limit : transfer.batchLimits) {
        EXPECT_EQ(limit, kMaxChunkIndexSize);
    }
}

}  // namespace
}  // namespace orvane::update
