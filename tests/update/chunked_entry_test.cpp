// The update run's side of delta updates: a changed file whose line names a chunk index is
// rebuilt from chunks, and recorded as any applied entry; without the chunks it is fetched
// whole as ever.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/chunk_folder.h"
#include "update/line_list.h"
#include "update/publish_gzip.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

struct Served {
    bool http;
    bool chunkFolder;  // the server has the chunk folder
    bool changed;      // the entry is a changed file's ("U <index> ...")
    bool fromChunks;   // expected
};

class ChunkedEntry : public ::testing::TestWithParam<Served> {};

TEST_P(ChunkedEntry, IsRebuiltOrFetchedWholeAndRecorded) {
    const Served served = GetParam();
    test::TempDir dir;
    const std::string v1 = test::RandomBytes(2 << 20, 8);
    std::string v2 = v1;
    v2.insert(1 << 20, "a few new bytes in the middle");
    dir.Write("game/data/big.dat", v1);

    test::FakeTransfer transfer;
    transfer.http = served.http;
    const std::string whole = GzipDeterministic(v2);
    transfer.served["big.dat.gz"] = whole;
    ChunkFolderWriter writer(fs::path(dir.Path()) / "pub");
    writer.Write(v2);
    const CutFile cut = writer.End();
    if (served.chunkFolder) {
        for (const auto& file : fs::directory_iterator(fs::path(dir.Path()) / "pub")) {
            std::ifstream in(file.path(), std::ios::binary);
            transfer.served["orvane-chunks/" + file.path().filename().string()] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    const std::string line = "E big.dat.gz data\\big.dat 2 " + std::to_string(whole.size()) +
                             " sha256=" + ToHex(Sha256Of(whole)) +
                             " installed-sha256=" + ToHex(cut.installedDigest) +
                             " chunks=" + ToHex(cut.indexDigest);
    LineList local{"AVWSEN", "data\\big.dat 1"};
    std::string httpBuffer;
    UpdateTarget target{dir.Path() + "game/", &transfer, &httpBuffer, [&] { return &local; }};
    const EntryResult result = UpdateOneFile(served.changed ? "U 1 " + line : line, target);

    EXPECT_EQ(result.outcome, EntryOutcome::Applied) << result.reason;
    EXPECT_EQ(result.fromChunks, served.fromChunks);
    EXPECT_EQ(dir.Read("game/data/big.dat"), v2);
    const bool fetchedWhole = std::find(transfer.requests.begin(), transfer.requests.end(),
                                        "big.dat.gz") != transfer.requests.end();
    EXPECT_EQ(fetchedWhole, !served.fromChunks);
    // A rebuild fetches the index and the one or two chunks around the insertion.
    if (served.fromChunks) {
        EXPECT_LE(transfer.requests.size(), 4u);
    }
    // A fall-back says why; an entry that named no usable chunks has nothing to say.
    EXPECT_EQ(result.chunkFallback.empty(), served.fromChunks || !served.changed);
    EXPECT_EQ(local.size(), served.changed ? 2u : 3u);
    EXPECT_EQ(local[served.changed ? 1 : 2], "data\\big.dat 2");
    std::vector<std::string> left;
    for (const auto& file : fs::directory_iterator(fs::path(dir.Path()) / "game" / "data")) {
        left.push_back(file.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"big.dat"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkedEntry,
    ::testing::Values(Served{true, true, true, true}, Served{false, true, true, true},
                      Served{true, false, true, false}, Served{false, false, true, false},
                      Served{true, true, false, false}, Served{false, true, false, false}),
    [](const ::testing::TestParamInfo<Served>& info) {
        const Served& s = info.param;
        return std::string(s.http ? "Http" : "Ftp") + (s.chunkFolder ? "" : "WithoutChunkFolder") +
               (s.changed ? "ChangedFile" : "NewFile");
    });

}  // namespace
}  // namespace orvane::update
