// The run's chunk plans: made before any file is fetched, they tell the bytes to fetch and
// the bytes reused, and the entry's rebuild uses its plan without asking for the index again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/update/chunk_fixture.h"
#include "tests/update/fake_transfer.h"
#include "update/chunk_folder.h"
#include "update/chunk_plans.h"
#include "update/line_list.h"
#include "update/publish_gzip.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

// A 4 MiB file with 300 KiB overwritten in the middle, one whose index the server lacks, and
// one without chunks: the figures of each, before anything else is fetched.
TEST(RunChunkPlans, FiguresBeforeTheRunAndTheirUse) {
    test::TempDir dir;
    test::FakeTransfer transfer;
    transfer.http = true;
    const std::string v1 = test::RandomBytes(4 << 20, 3);
    std::string v2 = v1;
    const std::string patch = test::RandomBytes(300 << 10, 4);
    std::copy(patch.begin(), patch.end(), v2.begin() + (2 << 20));
    dir.Write("game/data/big.dat", v1);
    dir.Write("game/data/lost.dat", v1);
    const std::vector<std::string> todo = {
        test::PublishChunked(dir, transfer, "big.dat", v2),
        test::PublishChunked(dir, transfer, "lost.dat", v2 + "another end"),
        "E small.dat.gz data\\small.dat 1 10",
    };
    for (auto it = transfer.served.begin(); it != transfer.served.end();) {
        // lost.dat's index is gone from the server (its chunks are big.dat's too).
        const bool lostIndex = it->first.size() > 4 && it->first.ends_with(".idx") &&
                               todo[1].find(it->first.substr(14, 64)) != std::string::npos;
        it = lostIndex ? transfer.served.erase(it) : std::next(it);
    }

    const RunChunkPlans plans(todo, dir.Path() + "game/", transfer, [] { return false; });
    ASSERT_EQ(plans.Entries().size(), 3u);
    const PlannedChunks& big = plans.Entries()[0];
    ASSERT_EQ(big.state, PlannedChunks::State::Planned) << big.reason;
    EXPECT_EQ(big.bytesToFetch + big.bytesReused, v2.size());
    // The overwritten bytes and at most a largest chunk on either side.
    EXPECT_GE(big.bytesToFetch, patch.size());
    EXPECT_LE(big.bytesToFetch, patch.size() + 2 * (256 << 10));
    EXPECT_GT(big.indexBytes, 0u);
    EXPECT_EQ(plans.Entries()[1].state, PlannedChunks::State::Failed);
    EXPECT_NE(plans.Entries()[1].reason.find(".idx"), std::string::npos);
    EXPECT_EQ(plans.Entries()[2].state, PlannedChunks::State::NotChunked);
    // Indexes only: no chunk and no whole file before the run.
    EXPECT_EQ(transfer.requests.size(), 2u);
    EXPECT_EQ(test::CountRequests(transfer.requests, "orvane-chunks/"), 2u);
    ASSERT_NE(plans.PlanOf(0), nullptr);
    EXPECT_EQ(plans.PlanOf(1), nullptr);

    // The rebuild takes the plan: its chunks are fetched, its index is not again.
    LineList local{"AVWSEN", "data\\big.dat 1"};
    std::string buffer;
    UpdateTarget target{dir.Path() + "game/", &transfer, &buffer, [&] { return &local; }};
    target.chunkPlan = plans.PlanOf(0);
    transfer.requests.clear();
    const EntryResult rebuilt = UpdateOneFile(todo[0], target);
    EXPECT_EQ(rebuilt.outcome, EntryOutcome::Applied) << rebuilt.reason;
    EXPECT_TRUE(rebuilt.fromChunks);
    EXPECT_EQ(dir.Read("game/data/big.dat"), v2);
    EXPECT_EQ(test::CountRequests(transfer.requests, "orvane-chunks/"), transfer.requests.size());
    EXPECT_TRUE(std::none_of(transfer.requests.begin(), transfer.requests.end(),
                             [](const std::string& r) { return r.ends_with(".idx"); }));

    // The failed plan: the whole file at once, saying why, without asking for the index.
    target.chunkPlan = nullptr;
    target.chunkPlanFailure = &plans.Entries()[1].reason;
    transfer.requests.clear();
    local = LineList{"AVWSEN", "data\\lost.dat 1"};
    const EntryResult whole = UpdateOneFile(todo[1], target);
    EXPECT_EQ(whole.outcome, EntryOutcome::Applied) << whole.reason;
    EXPECT_FALSE(whole.fromChunks);
    EXPECT_NE(whole.chunkFallback.find("data\\lost.dat: "), std::string::npos);
    EXPECT_EQ(transfer.requests, std::vector<std::string>{"lost.dat.gz"});
    EXPECT_EQ(dir.Read("game/data/lost.dat"), v2 + "another end");
}

// Past the bound of kept chunks the figures stay and the plan itself goes (made again at
// its turn); a run stopped while planning plans nothing more.
TEST(RunChunkPlans, BoundAndStop) {
    test::TempDir dir;
    test::FakeTransfer transfer;
    const std::string v1 = test::RandomBytes(2 << 20, 5);
    std::string v2 = v1;
    v2.insert(1 << 20, "inserted");
    dir.Write("game/data/a.dat", v1);
    dir.Write("game/data/b.dat", v1);
    const std::vector<std::string> todo = {test::PublishChunked(dir, transfer, "a.dat", v2),
                                           test::PublishChunked(dir, transfer, "b.dat", v2)};
    const RunChunkPlans bounded(
        todo, dir.Path() + "game/", transfer, [] { return false; }, 1);
    EXPECT_EQ(bounded.Entries()[0].state, PlannedChunks::State::Planned);
    EXPECT_EQ(bounded.Entries()[1].state, PlannedChunks::State::Planned);
    EXPECT_EQ(bounded.PlanOf(0), nullptr);
    EXPECT_EQ(bounded.PlanOf(1), nullptr);
    EXPECT_EQ(bounded.Entries()[0].bytesToFetch, bounded.Entries()[1].bytesToFetch);

    int asked = 0;
    transfer.requests.clear();
    const RunChunkPlans stopped(todo, dir.Path() + "game/", transfer, [&] { return ++asked > 1; });
    EXPECT_EQ(stopped.Entries()[0].state, PlannedChunks::State::Planned);
    EXPECT_EQ(stopped.Entries()[1].state, PlannedChunks::State::NotChunked);
    EXPECT_EQ(transfer.requests.size(), 1u);
}

}  // namespace
}  // namespace orvane::update
