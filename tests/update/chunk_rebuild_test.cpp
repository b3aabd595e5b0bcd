// A changed file rebuilt from the installed file's chunks and fetched ones, through a fake
// transfer, and every way it falls back to the whole file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/chunk_folder.h"
#include "update/chunk_rebuild.h"
#include "update/publish_gzip.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;
using test::RandomBytes;

// A published new version of one file: its chunk folder served by a fake transfer, and the
// installed old version in a game directory.
// Over FTP, over HTTP one get at a time, and over HTTP with several gets at once.
enum class Mode { Ftp, Http, HttpParallel };

class Rebuild : public ::testing::TestWithParam<Mode> {
public:
    void Publish(const std::string& newBytes) {
        m_new = newBytes;
        ChunkFolderWriter writer(fs::path(m_dir.Path()) / "pub");
        writer.Write(newBytes);
        const CutFile cut = writer.End();
        m_indexDigest = cut.indexDigest;
        m_installedDigest = cut.installedDigest;
        for (const auto& entry : fs::directory_iterator(fs::path(m_dir.Path()) / "pub")) {
            std::ifstream in(entry.path(), std::ios::binary);
            m_transfer.served["orvane-chunks/" + entry.path().filename().string()] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        m_transfer.http = GetParam() != Mode::Ftp;
        m_transfer.parallel = GetParam() == Mode::HttpParallel;
    }

    void Install(const std::string& oldBytes) {
        m_old = oldBytes;
        m_dir.Write("game/data/big.dat", oldBytes);
    }

    std::string LocalPath() const { return m_dir.Path() + "game/data/big.dat"; }

    // The reason it fell back, or "" when the file was rebuilt.
    std::string Attempt() {
        std::string reason;
        const std::optional<ChunkPlan> plan =
            PlanChunkRebuild(m_transfer, m_indexDigest, LocalPath(), reason);
        if (!plan) {
            EXPECT_FALSE(reason.empty());
            return reason;
        }
        m_plan = *plan;
        m_result = RebuildFromChunks(m_transfer, *plan, LocalPath(), m_installedDigest);
        EXPECT_EQ(m_result.rebuilt, m_result.reason.empty()) << m_result.reason;
        return m_result.rebuilt ? "" : m_result.reason;
    }

    // Nothing but the game file is left in its folder.
    void ExpectNoLeftovers() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(m_dir.Path()) / "game" / "data")) {
            names.insert(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::set<std::string>{"big.dat"});
    }

    std::string ServedChunk(std::size_t n) const {
        return ServedChunkPath(
            ReadChunkIndexFile(fs::path(m_dir.Path()) / "pub", m_indexDigest)->chunks.at(n).digest);
    }

    test::TempDir m_dir;
    test::FakeTransfer m_transfer;
    std::string m_old;
    std::string m_new;
    Sha256Digest m_indexDigest{};
    Sha256Digest m_installedDigest{};
    ChunkPlan m_plan;
    ChunkRebuildResult m_result;
};

TEST_P(Rebuild, FetchesOnlyTheChunksTheInstalledFileLacks) {
    const std::string v1 = RandomBytes(6 << 20, 1);
    std::string v2 = v1;
    v2.replace(3 << 20, 256 << 10, RandomBytes(256 << 10, 2));  // overwritten in the middle
    v2.insert(20'000, RandomBytes(100 << 10, 3));               // inserted near the start
    v2.erase(5 << 20, 50'000);                                  // deleted near the end
    Publish(v2);
    Install(v1);
    ASSERT_EQ(Attempt(), "");
    EXPECT_EQ(m_dir.Read("game/data/big.dat"), v2);
    ExpectNoLeftovers();
    // Told before the run: what is reused and what is fetched make up the file.
    EXPECT_EQ(m_plan.bytesReused + m_plan.bytesToFetch, v2.size());
    EXPECT_EQ(m_result.bytesReused, m_plan.bytesReused);
    // The edits (406 KiB) and the chunks they touch, nowhere near the 6 MiB file.
    EXPECT_LE(m_plan.bytesToFetch, 406u * 1024 + 6 * kDefaultChunkSizes.max);
    EXPECT_GE(m_plan.bytesReused, v2.size() - m_plan.bytesToFetch);
    // The index and exactly the chunks to fetch were asked for, each once.
    EXPECT_EQ(m_transfer.requests.size(), 1 + m_plan.chunksToFetch);
    EXPECT_EQ(std::set<std::string>(m_transfer.requests.begin(), m_transfer.requests.end()).size(),
              m_transfer.requests.size());
}

TEST_P(Rebuild, WithoutAnInstalledFileEveryChunkIsFetchedAndRepeatsOnce) {
    // 2 MiB of zeros: eight chunks of the largest size with one digest.
    const std::string v2 = std::string(2 << 20, '\0') + RandomBytes(500'000, 4);
    Publish(v2);
    m_dir.Write("game/data/other.dat", "keeps the folder");
    fs::remove(fs::path(m_dir.Path()) / "game" / "data" / "other.dat");
    ASSERT_EQ(Attempt(), "");
    EXPECT_EQ(m_dir.Read("game/data/big.dat"), v2);
    EXPECT_EQ(m_plan.bytesReused, 0u);
    EXPECT_EQ(m_plan.bytesToFetch, v2.size() - 7 * kDefaultChunkSizes.max);
    EXPECT_EQ(m_transfer.requests.size(), 1 + m_plan.chunksToFetch);
    ExpectNoLeftovers();
}

TEST_P(Rebuild, AnythingMissingOrWrongLeavesTheInstalledFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Rebuild&)> damage;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no chunk folder on the server", [](Rebuild& r) { r.m_transfer.served.clear(); },
         "did not send orvane-chunks/"},
        {"an index whose bytes are not its name's",
         [](Rebuild& r) { r.m_transfer.served[ServedChunkIndexPath(r.m_indexDigest)].back() ^= 1; },
         "does not hold the bytes its name says"},
        {"an index of its name that breaks its bounds",
         [](Rebuild& r) {
             const std::string junk = "ORVIDX1\n" + std::string(30, '\x7f');
             r.m_indexDigest = Sha256Of(junk);
             r.m_transfer.served[ServedChunkIndexPath(r.m_indexDigest)] = junk;
         },
         "damaged chunk index"},
        {"an index past its bound",
         [](Rebuild& r) {
             r.m_transfer.served[ServedChunkIndexPath(r.m_indexDigest)] =
                 std::string(kMaxChunkIndexSize + 1, 'x');
         },
         "has more than the 33554432 bytes"},
        {"a chunk missing", [](Rebuild& r) { r.m_transfer.served.erase(r.ServedChunk(1)); },
         "did not send"},
        {"a chunk with a damaged byte",
         [](Rebuild& r) { r.m_transfer.served[r.ServedChunk(2)][500] ^= 0x40; }, ".gz"},
        {"a chunk that is no gzip member",
         [](Rebuild& r) { r.m_transfer.served[r.ServedChunk(0)] = "plain bytes"; },
         "is no gzip member"},
        {"another chunk's bytes under a chunk's name",
         [](Rebuild& r) {
             r.m_transfer.served[r.ServedChunk(0)] = r.m_transfer.served[r.ServedChunk(1)];
         },
         "does not hold the bytes its name says"},
        {"a chunk that decodes past its length",
         [](Rebuild& r) {
             r.m_transfer.served[r.ServedChunk(0)] = GzipDeterministic(std::string(1 << 20, 'z'));
         },
         "decodes to more than its"},
        {"a chunk past the size a served chunk may have",
         [](Rebuild& r) { r.m_transfer.served[r.ServedChunk(0)] = std::string(400 << 10, '\x1f'); },
         "bytes it may have"},
        {"a list whose installed digest is not the rebuilt file's",
         [](Rebuild& r) { r.m_installedDigest = Sha256Of("another file"); },
         "is not the one the list names"},
    };
    const std::string v1 = RandomBytes(1 << 20, 5);
    const std::string v2 = RandomBytes(700'000, 6) + v1.substr(300'000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_transfer.served.clear();
        m_transfer.requests.clear();
        Publish(v2);
        Install(v1);
        c.damage(*this);
        const std::string reason = Attempt();
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        EXPECT_EQ(m_dir.Read("game/data/big.dat"), v1);
        ExpectNoLeftovers();
    }
}

// Several gets at once come in windows of at most 32 chunks, in the file's order, each chunk
// asked for once, and a file of many new chunks takes several windows.
TEST_P(Rebuild, ChunksToFetchComeInBoundedWindows) {
    const std::string v1 = RandomBytes(3 << 20, 7);
    const std::string v2 = RandomBytes(5 << 20, 8) + v1;  // some 80 new chunks before the old
    Publish(v2);
    Install(v1);
    ASSERT_EQ(Attempt(), "");
    EXPECT_EQ(m_dir.Read("game/data/big.dat"), v2);
    EXPECT_GT(m_plan.chunksToFetch, 64u);
    EXPECT_EQ(m_transfer.requests.size(), 1 + m_plan.chunksToFetch);
    if (GetParam() != Mode::HttpParallel) {
        EXPECT_TRUE(m_transfer.batches.empty());
        return;
    }
    std::size_t fetched = 0;
    for (const std::size_t batch : m_transfer.batches) {
        EXPECT_GE(batch, 1u);
        EXPECT_LE(batch, 32u);
        fetched += batch;
    }
    EXPECT_EQ(fetched, m_plan.chunksToFetch);
    EXPECT_GE(m_transfer.batches.size(), 3u);
    ExpectNoLeftovers();
}

INSTANTIATE_TEST_SUITE_P(Modes, Rebuild,
                         ::testing::Values(Mode::Ftp, Mode::Http, Mode::HttpParallel),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return info.param == Mode::Ftp    ? "Ftp"
                                    : info.param == Mode::Http ? "Http"
                                                               : "HttpParallel";
                         });

}  // namespace
}  // namespace orvane::update
