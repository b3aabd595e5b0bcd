// The update run fetching ahead against servers that take only a few connections at once:
// the run lowers its number of connections and tries the refused files again, so it installs
// whatever a run one file at a time installs, and the player sees the same.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/fetch_ahead.h"
#include "net/http_error.h"
#include "net/net_error.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/busy_http_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/gzip_writer.h"

namespace orvane::app {
namespace {

using orvane::test::BusyHttpServer;
using orvane::test::FakeHttpServer;
using test::FormFixture;

constexpr int kFiles = 40;

std::string FileName(int i, const char* ending) {
    char name[32];
    std::snprintf(name, sizeof name, "f%02d.%s", i, ending);
    return name;
}

std::string Content(int i) {
    return orvane::test::GameLikeBytes(2000 + 97 * i, static_cast<unsigned>(i));
}

// The served files of a game of kFiles gzip files, its list included.
std::map<std::string, std::string> Game() {
    std::map<std::string, std::string> files;
    std::string list = "HEADER\r\n";
    for (int i = 0; i < kFiles; ++i) {
        const std::string gzip = orvane::test::ZlibGzip(Content(i));
        files["/" + FileName(i, "gz")] = gzip;
        list += "E " + FileName(i, "gz") + " " + FileName(i, "bin") + " 2 " +
                std::to_string(gzip.size()) + "\r\n";
    }
    files["/update3.dat"] = list;
    return files;
}

struct Outcome {
    std::string update2;
    std::vector<std::string> boxes;
    std::size_t entries = 0;
    std::size_t installed = 0;  // files whose bytes are right
};

Outcome RunGame(std::uint16_t port, int parallel) {
    FormFixture f;
    f.dir.Write("isp0.dat", "Live 127.0.0.1:" + std::to_string(port) + " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    f.dir.Write("FtpConfig.ini", "[HTTP]\r\nPARALLEL=" + std::to_string(parallel) + "\r\n");
    f.CreateAndCheck();
    f.form->Image2MouseUp();
    f.RunLoop();
    Outcome out;
    out.update2 = f.dir.Read("update2.dat");
    for (const auto& box : f.prompt.boxes) {
        out.boxes.push_back(box.kind + ": " + box.text);
    }
    out.entries = f.view.entries.size();
    for (int i = 0; i < kFiles; ++i) {
        out.installed +=
            f.dir.Exists(FileName(i, "bin")) && f.dir.Read(FileName(i, "bin")) == Content(i);
    }
    return out;
}

// A server that takes `capacity` connections at once (0: any number) and holds its replies
// until `holdUntil` are open; the list is answered at once.
BusyHttpServer::Options Limits(int capacity, BusyHttpServer::Refusal refusal, int holdUntil) {
    BusyHttpServer::Options options;
    options.capacity = capacity;
    options.refusal = refusal;
    options.holdUntil = holdUntil;
    options.unheld = {"/update3.dat"};
    return options;
}

Outcome OneAtATime() {
    BusyHttpServer plain(Game(), Limits(0, BusyHttpServer::Refusal::Unavailable, 0));
    return RunGame(plain.Port(), 1);
}

TEST(FetchBackOffTest, AServerThatTakesFourConnectionsGetsTheWholeGame) {
    const Outcome serial = OneAtATime();
    ASSERT_EQ(serial.installed, static_cast<std::size_t>(kFiles));
    struct Row {
        const char* name;
        BusyHttpServer::Refusal refusal;
    };
    for (const Row& row : {Row{"503", BusyHttpServer::Refusal::Unavailable},
                           Row{"429", BusyHttpServer::Refusal::TooManyRequests},
                           Row{"reset", BusyHttpServer::Refusal::Reset}}) {
        SCOPED_TRACE(row.name);
        // Replies wait until a fifth connection came, so the refusals really happen.
        BusyHttpServer busy(Game(), Limits(4, row.refusal, 5));
        const Outcome ahead = RunGame(busy.Port(), 32);
        EXPECT_GT(busy.Refused(), 0);
        EXPECT_EQ(ahead.installed, static_cast<std::size_t>(kFiles));
        EXPECT_EQ(ahead.update2, serial.update2);
        EXPECT_EQ(ahead.entries, serial.entries);
        EXPECT_EQ(ahead.boxes, serial.boxes);  // nothing told of the refusals
    }
}

TEST(FetchBackOffTest, FetchesInFlightNeverPassTheSetting) {
    for (const int parallel : {2, 3, 8}) {
        SCOPED_TRACE(parallel);
        // Each reply waits until `parallel` connections are open, so the count is reached.
        BusyHttpServer open(Game(), Limits(0, BusyHttpServer::Refusal::Unavailable, parallel));
        const Outcome out = RunGame(open.Port(), parallel);
        EXPECT_EQ(out.installed, static_cast<std::size_t>(kFiles));
        EXPECT_EQ(open.PeakOpen(), parallel);
    }
}

// A file the server refuses even alone fails as it does one at a time, with the same texts.
TEST(FetchBackOffTest, ARefusalOfTheFileAloneEndsTheRunAsOneAtATime) {
    auto outcome = [](int parallel) {
        FakeHttpServer server;
        const auto game = Game();
        server.PushFor("/update3.dat",
                       FakeHttpServer::Reply("HTTP/1.0 200 OK", {}, game.at("/update3.dat")));
        for (int i = 0; i < 64; ++i) {
            server.PushFor("/f03.gz",
                           FakeHttpServer::Reply("HTTP/1.0 503 Service Unavailable", {}, "busy"));
        }
        for (const auto& [path, bytes] : game) {
            server.PushFor(path, FakeHttpServer::Reply(
                                     "HTTP/1.0 200 OK",
                                     {"Content-Length: " + std::to_string(bytes.size())}, bytes));
        }
        Outcome out = RunGame(server.Port(), parallel);
        return out;
    };
    const Outcome serial = outcome(1);
    const Outcome ahead = outcome(32);
    EXPECT_EQ(serial.entries, 4u);  // the fourth entry is the refused one
    EXPECT_FALSE(serial.boxes.empty());
    EXPECT_EQ(ahead.update2, serial.update2);
    EXPECT_EQ(ahead.entries, serial.entries);
    EXPECT_EQ(ahead.boxes, serial.boxes);
}

TEST(FetchBackOffTest, OnlyABusyServersAnswersCountAsBusy) {
    struct Row {
        const char* name;
        int replyCode;
        std::error_code error;
        bool busy;
    };
    const std::vector<Row> rows = {
        {"503", 503, {}, true},
        {"429", 429, {}, true},
        {"refused", 0, asio::error::connection_refused, true},
        {"reset", 200, asio::error::connection_reset, true},
        {"aborted", 0, asio::error::connection_aborted, true},
        {"404", 404, {}, false},
        {"500", 500, {}, false},
        {"time-out after a 503", 503, make_error_code(net::NetError::TimedOut), false},
        {"closed before a status line", 0, make_error_code(net::HttpError::HeaderCut), true},
        {"closed after the status line", 200, make_error_code(net::HttpError::HeaderCut), false},
        {"refused the file itself", 0, make_error_code(net::HttpError::BodyOverLimit), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        net::FetchResult result;
        result.done = true;
        result.replyCode = row.replyCode;
        result.error = row.error;
        EXPECT_EQ(ServerWasBusy(result), row.busy);
        result.done = false;
        EXPECT_FALSE(ServerWasBusy(result));  // still running
    }
    net::FetchResult succeeded;
    succeeded.done = succeeded.succeeded = true;
    EXPECT_FALSE(ServerWasBusy(succeeded));
}

}  // namespace
}  // namespace orvane::app
