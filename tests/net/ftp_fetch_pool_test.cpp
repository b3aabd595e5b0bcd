// The pool of FTP sessions: the commands each session sends, several files over a few
// sessions, a cut data connection fetched again (whole, or the rest after REST), a server that
// refuses REST or further sessions, and the bounds of every download.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/ftp_fetch_pool.h"
#include "net/net_error.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/file_ftp_server.h"
#include "tests/support/random_bytes.h"

namespace orvane::net {
namespace {

using test::FileFtpServer;

// Holds what arrived; with `resumable` it offers what it holds to the next attempt, as a
// sink that keeps a partial file does.
struct HeldSink final : FetchSink {
    std::string bytes;
    bool resumable = false;
    int restarts = 0;
    void Restart() override {
        bytes.clear();
        ++restarts;
    }
    void Body(std::string_view piece) override { bytes.append(piece); }
    std::uint64_t HeldBytes() const override { return resumable ? bytes.size() : 0; }
};

thostinfo ServerOf(const std::string& address, std::uint16_t port, int timeOutMs = 10000) {
    thostinfo info;
    info.host = address;
    info.port = port;
    info.timeOut = timeOutMs;
    info.userId = "player";
    info.password = "x";
    return info;
}

void RunAll(FetchPool& pool) {
    while (pool.Running() > 0) {
        pool.Poll(std::chrono::milliseconds(10));
    }
}

std::string FileBytes(std::size_t size, unsigned seed) {
    return test::RandomBytes(size, seed);
}

// The verbs of a session's commands, PORT's argument left out (a port of the system's choice).
std::vector<std::string> Masked(const std::vector<std::string>& session) {
    std::vector<std::string> lines;
    for (const std::string& line : session) {
        lines.push_back(line.rfind("PORT 127,0,0,1,", 0) == 0 ? "PORT 127,0,0,1,*" : line);
    }
    return lines;
}

TEST(FtpFetchPool, EachSessionLogsInOnceAndSpeaksOnlyPortAndRetrPerFile) {
    FileFtpServer server;
    server.SetAskPassword(true);
    std::map<std::string, std::string> files;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "file" + std::to_string(i) + ".gz";
        files[name] = FileBytes(1000 + 7919 * i, i);
        server.AddFile(name, files[name]);
    }
    server.Start();

    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 2, 3);
    std::map<std::string, HeldSink> sinks;
    std::map<std::string, FetchPool::Id> ids;
    for (const auto& [name, bytes] : files) {
        ids[name] = pool.Start(name, sinks[name], bytes.size());
    }
    RunAll(pool);

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const FetchResult& result = pool.Result(ids[name]);
        EXPECT_TRUE(result.succeeded);
        EXPECT_EQ(result.attempts, 1);
        EXPECT_EQ(result.byteTotal, bytes.size());
        EXPECT_EQ(result.bytesReceived, bytes.size());
        EXPECT_EQ(sinks[name].bytes, bytes);
    }
    const auto sessions = server.Sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(pool.SessionsOpened(), 2u);
    std::multiset<std::string> fetched;
    for (const auto& session : sessions) {
        const std::vector<std::string> lines = Masked(session);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "USER player");
        EXPECT_EQ(lines[1], "PASS x");
        ASSERT_EQ(lines.size() % 2, 0u);
        for (std::size_t i = 2; i < lines.size(); i += 2) {
            EXPECT_EQ(lines[i], "PORT 127,0,0,1,*");
            ASSERT_EQ(lines[i + 1].rfind("RETR ", 0), 0u) << lines[i + 1];
            fetched.insert(lines[i + 1].substr(5));
        }
    }
    std::multiset<std::string> expected;
    for (const auto& [name, bytes] : files) {
        expected.insert(name);
    }
    EXPECT_EQ(fetched, expected);  // each file once, none twice
}

TEST(FtpFetchPool, ManyFilesGoOverNoMoreSessionsThanAllowed) {
    FileFtpServer server;
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        names.push_back("data\\f" + std::to_string(i));
        server.AddFile(names.back(), FileBytes(static_cast<std::size_t>(i * 311 % 5000), i));
    }
    server.AddFile("empty", "");
    names.push_back("empty");
    server.Start();

    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 3, 3);
    std::vector<HeldSink> sinks(names.size());
    std::vector<FetchPool::Id> ids;
    for (std::size_t i = 0; i < names.size(); ++i) {
        ids.push_back(pool.Start(names[i], sinks[i]));
    }
    RunAll(pool);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(pool.Result(ids[i]).succeeded);
        EXPECT_EQ(sinks[i].bytes.size(), pool.Result(ids[i]).bytesReceived);
    }
    EXPECT_EQ(sinks[0].bytes, "");
    EXPECT_EQ(sinks[7].bytes, FileBytes(7 * 311, 7));
    EXPECT_LE(server.MostAtOnce(), 3);
    EXPECT_EQ(server.Sessions().size(), 3u);
}

TEST(FtpFetchPool, CutDataConnectionIsFetchedAgain) {
    const std::string bytes = FileBytes(300000, 11);
    constexpr std::uint64_t kCut = 120000;
    struct Case {
        const char* name;
        bool resumable;
        bool refuseRest;
        std::uint64_t sent;         // data bytes the server sends in all
        const char* secondAttempt;  // the command after the second attempt's PORT
    };
    const Case cases[] = {
        {"sink that holds nothing: whole again", false, false, kCut + bytes.size(), "RETR big.gz"},
        {"sink that holds the cut: REST", true, false, bytes.size(), "REST 120000"},
        {"server refusing REST: whole again", true, true, kCut + bytes.size(), "REST 120000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFtpServer server;
        server.AddFile("big.gz", bytes);
        server.CutFile("big.gz", kCut);
        server.SetRefuseRest(c.refuseRest);
        server.Start();
        FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 2, 3);
        HeldSink sink;
        sink.resumable = c.resumable;
        const FetchPool::Id id = pool.Start("big.gz", sink, bytes.size());
        RunAll(pool);
        const FetchResult& result = pool.Result(id);
        EXPECT_TRUE(result.succeeded);
        EXPECT_EQ(result.attempts, 2);
        EXPECT_EQ(result.bytesReceived, bytes.size());
        EXPECT_TRUE(sink.bytes == bytes);
        EXPECT_EQ(server.BytesSent("big.gz"), c.sent);
        // The second attempt goes over the same session: 426 leaves it in step.
        const auto sessions = server.Sessions();
        ASSERT_EQ(sessions.size(), 1u);
        const std::vector<std::string> lines = Masked(sessions[0]);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "USER player");  // answered 230: no PASS
        EXPECT_EQ(lines[1], "PORT 127,0,0,1,*");
        EXPECT_EQ(lines[2], "RETR big.gz");
        EXPECT_EQ(lines[3], "PORT 127,0,0,1,*");
        EXPECT_EQ(lines[4], c.secondAttempt);
        EXPECT_EQ(lines.back(), "RETR big.gz");
    }
}

TEST(FtpFetchPool, ServerRefusingMoreSessionsKeepsTheCountAtWhatItTakes) {
    FileFtpServer server;
    server.SetMaxSessions(2);
    server.SetPace(4096, 2);  // slow enough that the sessions overlap
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("f" + std::to_string(i));
        server.AddFile(names.back(), FileBytes(20000, 100 + i));
    }
    server.Start();

    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 6, 3);
    std::vector<HeldSink> sinks(names.size());
    std::vector<FetchPool::Id> ids;
    for (std::size_t i = 0; i < names.size(); ++i) {
        ids.push_back(pool.Start(names[i], sinks[i], 20000));
    }
    RunAll(pool);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(pool.Result(ids[i]).succeeded);
        EXPECT_EQ(pool.Result(ids[i]).attempts, 1);  // a turned-away session costs no attempt
        EXPECT_TRUE(sinks[i].bytes == FileBytes(20000, 100 + static_cast<unsigned>(i)));
    }
    EXPECT_GE(server.Refused(), 1);
    EXPECT_EQ(pool.SessionLimit(), 2u);
    EXPECT_LE(server.MostAtOnce(), 2);
}

TEST(FtpFetchPool, OnlySessionRefusedEndsTheFetchWithTheServersReply) {
    FileFtpServer server;
    server.SetMaxSessions(1);
    server.AddFile("a", "abc");
    server.Start();
    // One session of another client holds the server's only place.
    asio::io_context context;
    asio::ip::tcp::socket other(context);
    other.connect({asio::ip::make_address(server.Address()), server.Port()});
    char greeting[64];
    other.read_some(asio::buffer(greeting));

    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 4, 2);
    HeldSink sink;
    const FetchPool::Id id = pool.Start("a", sink, 3);
    RunAll(pool);
    const FetchResult& result = pool.Result(id);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.attempts, 2);
    EXPECT_EQ(result.replyCode, 421);
    EXPECT_EQ(result.failure, server.Address() + ":" + std::to_string(server.Port()) +
                                  ": 421 Too many connections from your address.");
    EXPECT_EQ(sink.bytes, "");
}

TEST(FtpFetchPool, NoDownloadRunsPastItsBound) {
    const std::string bytes = FileBytes(200000, 5);
    struct Case {
        const char* name;
        bool announce;
        std::uint64_t sizeLimit;
        std::uint64_t maxBody;
        std::uint64_t mostKept;  // the sink never gets more than this
    };
    const Case cases[] = {
        {"announced above the entry's size: not read", true, 1000, kNoSizeLimit, 0},
        {"unannounced past the entry's size: stopped", false, 1000, kNoSizeLimit, 1000},
        {"no size, past the body limit: stopped", false, kNoSizeLimit, 5000, 5000},
        {"no size, announced past the body limit: not read", true, kNoSizeLimit, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFtpServer server;
        server.AddFile("big", bytes);
        server.SetAnnounceSize(c.announce);
        server.Start();
        FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 1, 1);
        pool.SetMaxBody(c.maxBody);
        HeldSink sink;
        const FetchPool::Id id = pool.Start("big", sink, c.sizeLimit);
        RunAll(pool);
        const FetchResult& result = pool.Result(id);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.error, NetError::DataOverLimit);
        EXPECT_LE(sink.bytes.size(), c.mostKept);
        EXPECT_NE(result.failure.find("the server sent more than the"), std::string::npos)
            << result.failure;
        EXPECT_NE(result.failure.find(" bytes expected of big."), std::string::npos);
    }
}

TEST(FtpFetchPool, RefusedFileFailsWithTheReplyLineAndOthersStillArrive) {
    FileFtpServer server;
    server.AddFile("there", "here it is");
    server.Start();
    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 2, 3);
    HeldSink missing;
    HeldSink there;
    const FetchPool::Id a = pool.Start("missing", missing, 10);
    const FetchPool::Id b = pool.Start("there", there, 10);
    RunAll(pool);
    EXPECT_FALSE(pool.Result(a).succeeded);
    EXPECT_EQ(pool.Result(a).replyCode, 550);
    EXPECT_EQ(pool.Result(a).failure, server.Address() + ":" + std::to_string(server.Port()) +
                                          ": 550 Failed to open file.");
    EXPECT_TRUE(pool.Result(b).succeeded);
    EXPECT_EQ(there.bytes, "here it is");
}

TEST(FtpFetchPool, NameWithLineBreakIsNeverSent) {
    FileFtpServer server;
    server.Start();
    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 2, 3);
    HeldSink sink;
    const FetchPool::Id id = pool.Start("a\r\nDELE b", sink);
    EXPECT_TRUE(pool.Result(id).done);
    EXPECT_EQ(pool.Result(id).error, NetError::LineBreakInCommand);
    EXPECT_TRUE(server.Sessions().empty());
}

TEST(FtpFetchPool, SilentServerFailsByTheTimeOut) {
    test::FakeFtpServer server;
    server.Greeting(test::FakeFtpServer::Replying(""));  // connects, then says nothing
    server.Start();
    FtpFetchPool pool(ServerOf(server.Address(), server.Port(), 200), 1, 1);
    HeldSink sink;
    const FetchPool::Id id = pool.Start("a", sink, 10);
    RunAll(pool);
    EXPECT_FALSE(pool.Result(id).succeeded);
    EXPECT_EQ(pool.Result(id).error, NetError::TimedOut);
    EXPECT_NE(pool.Result(id).failure.find("did not answer in time"), std::string::npos)
        << pool.Result(id).failure;
}

TEST(FtpFetchPool, CancelStopsTheSinkAndTheOtherFilesGoOn) {
    FileFtpServer server;
    server.SetPace(1024, 5);
    server.AddFile("slow", FileBytes(200000, 1));
    server.AddFile("next", "next file");
    server.Start();
    FtpFetchPool pool(ServerOf(server.Address(), server.Port()), 1, 3);
    HeldSink slow;
    HeldSink next;
    const FetchPool::Id a = pool.Start("slow", slow);
    const FetchPool::Id b = pool.Start("next", next);
    while (slow.bytes.empty()) {
        pool.Poll(std::chrono::milliseconds(10));
    }
    pool.Cancel(a);
    const std::size_t held = slow.bytes.size();
    RunAll(pool);
    EXPECT_EQ(pool.Result(a).error, asio::error::operation_aborted);
    EXPECT_EQ(slow.bytes.size(), held);
    EXPECT_TRUE(pool.Result(b).succeeded);
    EXPECT_EQ(next.bytes, "next file");
    EXPECT_EQ(server.Sessions().size(), 2u);  // the cancelled transfer's session was closed
}

}  // namespace
}  // namespace orvane::net
