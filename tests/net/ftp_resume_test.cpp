// One download at a time into a sink: a file cut at a known offset continues with REST at the
// next download, fetching only the rest; a server that refuses REST sends the whole file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "platform/error.h"
#include "tests/support/file_ftp_server.h"
#include "tests/support/random_bytes.h"

namespace orvane::net {
namespace {

using test::FileFtpServer;

// Keeps what arrived and offers it to the next download, as a sink of a kept partial does.
struct PartialSink final : FetchSink {
    std::string bytes;
    int restarts = 0;
    void Restart() override {
        bytes.clear();
        ++restarts;
    }
    void Body(std::string_view piece) override { bytes.append(piece); }
    std::uint64_t HeldBytes() const override { return bytes.size(); }
};

void LogIn(FtpClient& client, const FileFtpServer& server) {
    client.SetHost(server.Address());
    client.SetPort(server.Port());
    client.SetTimeOut(10000);
    client.SetUserID("player");
    client.Connect();
}

TEST(FtpResume, ACutFileContinuesWithRestAndFetchesOnlyTheRest) {
    const std::string bytes = test::RandomBytes(1 << 20, 3);
    constexpr std::uint64_t kCut = 900 * 1024;  // cut at about 90%
    struct Case {
        const char* name;
        bool refuseRest;
        std::uint64_t sentInAll;
        int restartsAfter;  // of the second download
    };
    const Case cases[] = {
        {"REST taken: the rest only", false, bytes.size(), 1},
        {"REST refused: the whole file again", true, kCut + bytes.size(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFtpServer server;
        server.AddFile("big.gz", bytes);
        server.CutFile("big.gz", kCut);
        server.SetRefuseRest(c.refuseRest);
        server.Start();
        FtpClient client;
        LogIn(client, server);
        PartialSink sink;
        EXPECT_THROW(client.Download("big.gz", sink, bytes.size()), Error);  // the 426 cut
        EXPECT_EQ(sink.bytes.size(), kCut);
        EXPECT_EQ(sink.restarts, 1);  // nothing held yet: a fresh file

        client.Download("big.gz", sink, bytes.size());
        EXPECT_TRUE(sink.bytes == bytes);
        EXPECT_EQ(client.BytesTotal(), static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(sink.restarts, c.restartsAfter);
        EXPECT_EQ(server.BytesSent("big.gz"), c.sentInAll);
        const std::vector<std::string> lines = server.Sessions().at(0);
        ASSERT_EQ(lines.size(), 6u);  // nothing else was asked
        EXPECT_EQ(lines[0], "USER player");
        EXPECT_EQ(lines[1].rfind("PORT ", 0), 0u);
        EXPECT_EQ(lines[2], "RETR big.gz");
        EXPECT_EQ(lines[3].rfind("PORT ", 0), 0u);
        EXPECT_EQ(lines[4], "REST " + std::to_string(kCut));
        EXPECT_EQ(lines[5], "RETR big.gz");
    }
}

TEST(FtpResume, NothingHeldSendsNoRestAndAFileHeldWholeIsFetchedAgain) {
    const std::string bytes = test::RandomBytes(5000, 8);
    FileFtpServer server;
    server.AddFile("a", bytes);
    server.Start();
    FtpClient client;
    LogIn(client, server);
    PartialSink empty;
    client.Download("a", empty, bytes.size());
    EXPECT_TRUE(empty.bytes == bytes);
    // A sink that holds as much as the file may be asks for nothing past it: fetched whole.
    PartialSink full;
    full.bytes = bytes;
    client.Download("a", full, bytes.size());
    EXPECT_TRUE(full.bytes == bytes);
    EXPECT_EQ(full.restarts, 1);
    const std::vector<std::string> lines = server.Sessions().at(0);
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("REST", 0), 0u) << line;
    }
}

}  // namespace
}  // namespace orvane::net
