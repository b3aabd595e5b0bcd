// The chunks of a whole run as one stream: every planned file's chunks go out from its plan on,
// not a batch per rebuild; a chunk that comes damaged or not at all costs its own file the
// whole-file fall-back and nothing else; the gets at once and the folder's room stay within
// their bounds; and what the stream brought before the run stopped is kept for the next run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/update/chunk_fixture.h"
#include "tests/update/fake_transfer.h"
#include "update/chunk_plans.h"
#include "update/chunk_store.h"
#include "update/chunk_stream.h"
#include "update/chunked_entry.h"
#include "update/line_list.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;
using test::RandomBytes;

// What the stream was asked, and the most it held at once.
struct StreamLog {
    std::vector<std::string> started;  // indexes, then chunks
    // The chunks among them.
    std::vector<std::string> Chunks() const {
        std::vector<std::string> chunks;
        std::copy_if(started.begin(), started.end(), std::back_inserter(chunks),
                     [](const std::string& name) { return name.ends_with(".gz"); });
        return chunks;
    }
    std::size_t open = 0;  // started, not taken
    std::size_t mostOpen = 0;
    std::uint64_t openLimits = 0;  // of those: the served bytes they may hold
    std::uint64_t mostLimits = 0;
};

// Serves a map as a stream. A get ends when the stream is polled (the oldest one a poll) or
// waited for (all up to it), or at once when `instant` is set.
class FakeStream final : public GetStream {
public:
    FakeStream(StreamLog& log, const std::map<std::string, std::string>& served, bool instant)
        : m_log(log), m_served(served), m_instant(instant) {}

    Ticket Start(const std::string& name, std::uint64_t maxBody) override {
        m_log.started.push_back(name);
        m_gets.push_back({name, maxBody, m_instant, false});
        ++m_log.open;
        m_log.openLimits += maxBody;
        m_log.mostOpen = std::max(m_log.mostOpen, m_log.open);
        m_log.mostLimits = std::max(m_log.mostLimits, m_log.openLimits);
        return m_gets.size() - 1;
    }
    void Poll() override {
        for (Get& get : m_gets) {
            if (!get.ended) {
                get.ended = true;
                return;
            }
        }
    }
    bool Ended(Ticket ticket) const override { return m_gets.at(ticket).ended; }
    void Wait(Ticket ticket) override {
        for (Ticket t = 0; t <= ticket; ++t) {
            m_gets[t].ended = true;
        }
    }
    std::optional<std::string> Take(Ticket ticket) override {
        Get& get = m_gets.at(ticket);
        EXPECT_TRUE(get.ended && !get.taken) << get.name;
        get.taken = true;
        --m_log.open;
        m_log.openLimits -= get.maxBody;
        const auto it = m_served.find(get.name);
        if (it == m_served.end() || it->second.size() > get.maxBody) {
            return std::nullopt;
        }
        return it->second;
    }

private:
    struct Get {
        std::string name;
        std::uint64_t maxBody = 0;
        bool ended = false;
        bool taken = false;
    };
    StreamLog& m_log;
    const std::map<std::string, std::string>& m_served;
    bool m_instant;
    std::vector<Get> m_gets;
};

// The fake transfer of the other chunk tests, over HTTP, whose several gets at once can also
// stream.
class StreamingTransfer final : public Transfer {
public:
    StreamingTransfer() { inner.http = true; }

    test::FakeTransfer inner;
    StreamLog log;
    bool instant = false;

    bool HttpMode() const override { return true; }
    std::int64_t Download(const std::string& remoteName, const std::string& localPath,
                          std::uint64_t sizeLimit) override {
        return inner.Download(remoteName, localPath, sizeLimit);
    }
    HttpGetResult Get(std::string_view name, std::string& buffer,
                      std::uint64_t sizeLimit) override {
        return inner.Get(name, buffer, sizeLimit);
    }
    ParallelGet* Parallel() override { return &m_gets; }
    bool Breathe() override { return inner.Breathe(); }

private:
    struct Gets final : StreamingGet {
        explicit Gets(StreamingTransfer& t) : owner(t) {}
        StreamingTransfer& owner;
        std::vector<std::optional<std::string>> GetAll(const std::vector<std::string>& names,
                                                       std::uint64_t maxBody) override {
            std::vector<std::optional<std::string>> bodies;
            for (const std::string& name : names) {
                owner.inner.requests.push_back(name);
                const auto it = owner.inner.served.find(name);
                bodies.push_back(it == owner.inner.served.end() || it->second.size() > maxBody
                                     ? std::nullopt
                                     : std::optional(it->second));
            }
            return bodies;
        }
        std::unique_ptr<GetStream> OpenStream() override {
            return std::make_unique<FakeStream>(owner.log, owner.inner.served, owner.instant);
        }
    };
    Gets m_gets{*this};
};

std::size_t Count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// Three installed files of 2 MiB, each with 200 KiB inserted in its next version.
struct ThreeFiles {
    ThreeFiles() {
        for (unsigned n = 0; n < 3; ++n) {
            const std::string name = "f" + std::to_string(n) + ".dat";
            const std::string v1 = RandomBytes(2 << 20, 160 + n);
            std::string v2 = v1;
            v2.insert(700'000 + 100'000 * n, RandomBytes(200 << 10, 170 + n));
            dir.Write("game/data/" + name, v1);
            olds.push_back(v1);
            todo.push_back(test::PublishChunked(dir, transfer.inner, name, v2));
            news.push_back(v2);
        }
    }
    std::string Game() const { return dir.Path() + "game/"; }
    std::string Installed(std::size_t n) const {
        return dir.Read("game/data/f" + std::to_string(n) + ".dat");
    }

    test::TempDir dir;
    StreamingTransfer transfer;
    std::vector<std::string> todo;
    std::vector<std::string> olds;
    std::vector<std::string> news;
};

TEST(ChunkStream, EveryFileIsStreamedFromItsPlanAndABadChunkCostsOnlyItsFile) {
    enum class Spoil { None, Damage, Remove };
    struct Case {
        const char* name;
        Spoil spoil;  // the second file's third chunk, as the server has it
    };
    const std::vector<Case> cases = {
        {"all sound", Spoil::None},
        {"a damaged chunk", Spoil::Damage},
        {"a chunk the server lacks", Spoil::Remove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFiles game;
        std::string spoilt;
        {
            const RunChunkPlans probe(game.todo, game.Game(), game.transfer.inner,
                                      [] { return false; });
            spoilt = ServedChunkPath(ChunksToFetch(*probe.PlanOf(1)).at(2).digest);
        }
        auto& served = game.transfer.inner.served;
        std::string says;  // in the second file's fall-back
        if (c.spoil == Spoil::Damage) {
            served[spoilt][served[spoilt].size() / 2] ^= 1;
            says = spoilt;
        } else if (c.spoil == Spoil::Remove) {
            served.erase(spoilt);
            says = "did not send " + spoilt;
        }
        const bool spoiled = c.spoil != Spoil::None;

        const RunChunkPlans plans(game.todo, game.Game(), game.transfer, [] { return false; });
        // Before any rebuild, every chunk of every file is on its way, each once.
        std::set<std::string> needed;
        for (std::size_t n = 0; n < 3; ++n) {
            for (const ChunkRecord& record : ChunksToFetch(*plans.PlanOf(n))) {
                needed.insert(ServedChunkPath(record.digest));
            }
        }
        const StreamLog& log = game.transfer.log;
        const std::vector<std::string> chunks = log.Chunks();
        EXPECT_EQ(std::set<std::string>(chunks.begin(), chunks.end()), needed);
        EXPECT_EQ(chunks.size(), needed.size());
        // The indexes came over the same stream, all at once.
        EXPECT_EQ(log.started.size() - chunks.size(), 3u);

        for (std::size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE("file " + std::to_string(n));
            LineList local{"AVWSEN", "data\\f" + std::to_string(n) + ".dat 1"};
            std::string buffer;
            UpdateTarget target{game.Game(), &game.transfer, &buffer, [&] { return &local; }};
            target.chunkPlan = plans.PlanOf(n);
            const EntryResult result = UpdateOneFile(game.todo[n], target);
            EXPECT_EQ(result.outcome, EntryOutcome::Applied) << result.reason;
            EXPECT_TRUE(game.Installed(n) == game.news[n]);
            const bool whole =
                Count(game.transfer.inner.requests, "f" + std::to_string(n) + ".dat.gz") == 1;
            if (n == 1 && spoiled) {
                EXPECT_FALSE(result.fromChunks);
                EXPECT_TRUE(whole);
                EXPECT_NE(result.chunkFallback.find(says), std::string::npos)
                    << result.chunkFallback;
                // Asked once more on its own before the file is given up.
                EXPECT_EQ(Count(log.Chunks(), spoilt), 2u);
            } else {
                EXPECT_TRUE(result.fromChunks) << result.chunkFallback;
                EXPECT_FALSE(whole);
            }
        }
        EXPECT_EQ(log.open, 0u);
        // Nothing but the one chunk asked again.
        EXPECT_EQ(log.Chunks().size(), needed.size() + (spoiled ? 1 : 0));
    }
}

// A 24 MiB file whose every byte changed needs some 380 chunks: no more than the window's
// gets are out at once, within its served bytes, and the file is rebuilt all the same; a
// folder with room for a few chunks bounds what is fetched ahead to that room.
TEST(ChunkStream, StaysWithinItsBounds) {
    test::TempDir dir;
    StreamingTransfer transfer;
    const std::string v1 = RandomBytes(24 << 20, 180);
    const std::string v2 = RandomBytes(24 << 20, 181);
    dir.Write("game/data/big.dat", v1);
    const std::vector<std::string> todo = {
        test::PublishChunked(dir, transfer.inner, "big.dat", v2)};
    const std::string path = dir.Path() + "game/data\\big.dat";
    {
        const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
        const std::size_t chunks = ChunksToFetch(*plans.PlanOf(0)).size();
        ASSERT_GT(chunks, kMaxFetchWindowChunks);
        EXPECT_EQ(transfer.log.mostOpen, kMaxFetchWindowChunks);
        EXPECT_LE(transfer.log.mostLimits, kMaxFetchWindowBytes);
        const auto rebuilt = ApplyChunkedEntry(todo[0], path, transfer, plans.PlanOf(0));
        ASSERT_TRUE(rebuilt && rebuilt->rebuilt) << (rebuilt ? rebuilt->reason : "");
        EXPECT_TRUE(dir.Read("game/data/big.dat") == v2);
        EXPECT_EQ(transfer.log.Chunks().size(), chunks);
        EXPECT_LE(transfer.log.mostOpen, kMaxFetchWindowChunks);
    }

    // The folder's room: a store of 1 MiB streams no more than fits in it, and the rebuild
    // goes on at that pace (the rest asked at its turn) to the same file.
    dir.Write("game/data/big.dat", v1);
    transfer.log = {};
    const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
    ChunkPlan plan = *plans.PlanOf(0);
    const std::string folder = dir.Path() + "game/small-store\\";
    constexpr std::uint64_t kRoom = 1 << 20;
    ChunkStore store(folder, kRoom);
    plan.store = &store;
    store.Plan(plan);
    transfer.log = {};
    store.Stream(transfer);
    std::uint64_t streamed = 0;
    for (const ChunkRecord& record : ChunksToFetch(plan)) {
        if (Count(transfer.log.started, ServedChunkPath(record.digest)) != 0) {
            streamed += record.length;
        }
    }
    EXPECT_GT(transfer.log.started.size(), 0u);
    EXPECT_LE(streamed, kRoom);
    const ChunkRebuildResult result = RebuildFromChunks(transfer, plan, path, Sha256Of(v2));
    EXPECT_TRUE(result.rebuilt) << result.reason;
    EXPECT_TRUE(dir.Read("game/data/big.dat") == v2);
    EXPECT_LE(store.Bytes(), kRoom);
}

// The run stops after planning, before any rebuild: what the stream brought stays in the
// folder, and the next run streams nothing of it again.
TEST(ChunkStream, WhatCameBeforeAStopIsKeptForTheNextRun) {
    ThreeFiles game;
    game.transfer.instant = true;
    std::size_t needed = 0;
    {
        const RunChunkPlans plans(game.todo, game.Game(), game.transfer, [] { return false; });
        for (std::size_t n = 0; n < 3; ++n) {
            needed += ChunksToFetch(*plans.PlanOf(n)).size();
        }
        ASSERT_EQ(game.transfer.log.Chunks().size(), needed);
        // Fetched by this run: counted as to fetch (and as fetched once the run counts).
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(plans.Entries()[n].bytesToFetch, plans.PlanOf(n)->bytesToFetch);
        }
    }
    std::size_t kept = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(
             fs::path(game.dir.Path()) / "game" / std::string(kKeptChunkFolder))) {
        ++kept;
    }
    EXPECT_EQ(kept, needed);

    const RunChunkPlans plans(game.todo, game.Game(), game.transfer, [] { return false; });
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(plans.Entries()[n].bytesToFetch, 0u);  // all here already
    }
    for (std::size_t n = 0; n < 3; ++n) {
        const std::string path = game.Game() + "data\\f" + std::to_string(n) + ".dat";
        const auto rebuilt = ApplyChunkedEntry(game.todo[n], path, game.transfer, plans.PlanOf(n));
        ASSERT_TRUE(rebuilt && rebuilt->rebuilt) << (rebuilt ? rebuilt->reason : "");
        EXPECT_TRUE(game.Installed(n) == game.news[n]);
    }
    EXPECT_EQ(game.transfer.log.Chunks().size(), needed);
    EXPECT_EQ(plans.Store()->Count(), 0u);
}

}  // namespace
}  // namespace orvane::update
