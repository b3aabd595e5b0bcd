// The chunk gets as a stream over a server that keeps connections: gets started long before
// they are taken end whole or not each on its own, over no more connections than the stream's
// bound; and while the stream waits, the run's other fetches (the fetch-ahead) go on, and the
// other way round, never one inside another.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/parallel_gets.h"
#include "tests/support/keepalive_http_server.h"

namespace orvane::app {
namespace {

using test::KeepAliveHttpServer;
using Answer = KeepAliveHttpServer::Answer;
using Request = KeepAliveHttpServer::Request;

std::string BodyOf(const std::string& path) {
    return "chunk " + path + std::string(path.size() * 53 % 700, '#');
}

ParallelGetSettings Settings(const KeepAliveHttpServer& server, std::size_t parallel) {
    ParallelGetSettings settings;
    settings.baseUrl = server.Url("/");
    settings.parallel = parallel;
    settings.timeOutMs = 5000;
    settings.attempts = 2;
    return settings;
}

TEST(ParallelGetsStream, GetsEndEachOnItsOwnOverBoundedConnections) {
    KeepAliveHttpServer server([](const Request& request) {
        if (request.path == "/missing") {
            return Answer{
                KeepAliveHttpServer::Reply("HTTP/1.1 404 Not Found", {"Content-Length: 0"}, "")};
        }
        return Answer{KeepAliveHttpServer::Ok(BodyOf(request.path))};
    });
    std::uint64_t arrived = 0;
    ParallelGetSettings settings = Settings(server, 2);
    settings.arrived = [&](std::uint64_t bytes) { arrived += bytes; };
    ParallelGets gets(settings);
    const std::unique_ptr<update::GetStream> stream = gets.OpenStream();

    struct Case {
        std::string name;
        std::uint64_t maxBody;
        bool whole;
    };
    std::vector<Case> cases;
    for (int n = 0; n < 60; ++n) {
        cases.push_back({"c" + std::to_string(n), 4096, true});
    }
    cases.push_back({"missing", 4096, false});
    cases.push_back({"too-long-for-its-bound", 10, false});
    std::vector<update::GetStream::Ticket> tickets;
    for (const Case& c : cases) {
        tickets.push_back(stream->Start(c.name, c.maxBody));
    }
    std::uint64_t expected = 0;
    // Taken in the reverse order: each ends on its own, whatever was taken before it.
    for (std::size_t n = cases.size(); n-- > 0;) {
        SCOPED_TRACE(cases[n].name);
        stream->Wait(tickets[n]);
        EXPECT_TRUE(stream->Ended(tickets[n]));
        const std::optional<std::string> body = stream->Take(tickets[n]);
        EXPECT_EQ(body.has_value(), cases[n].whole);
        if (cases[n].whole) {
            EXPECT_EQ(*body, BodyOf("/" + cases[n].name));
            expected += body->size();
        }
    }
    EXPECT_GE(arrived, expected);
    EXPECT_LE(static_cast<std::size_t>(server.Connections()), StreamConnections(2));
    EXPECT_LT(server.Connections(), static_cast<int>(cases.size()));
}

TEST(ParallelGetsStream, TheBoundOfConnectionsFollowsTheSetting) {
    struct Case {
        std::size_t parallel;
        std::size_t connections;
    };
    for (const Case& c : {Case{1, kStreamConnectionsPerGet}, Case{2, 2 * kStreamConnectionsPerGet},
                          Case{1000, kMostStreamConnections}, Case{0, 1}}) {
        EXPECT_EQ(StreamConnections(c.parallel), c.connections) << c.parallel;
    }
}

TEST(SideFetch, EachWaitRunsTheOthersOnceAndNeverOneInsideAnother) {
    int a = 0;
    int b = 0;
    int c = 0;
    SideFetch first([&] { ++a; });
    std::unique_ptr<SideFetch> third;
    SideFetch second([&] {
        ++b;
        third->PollOthers();  // inside a side poll: nothing runs
    });
    third = std::make_unique<SideFetch>([&] { ++c; });
    first.PollOthers();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    third.reset();
    second.PollOthers();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
}

// A server that takes its time: while the stream waits for it, another side fetch is run.
TEST(SideFetch, TheStreamsWaitRunsTheOtherFetches) {
    KeepAliveHttpServer server([](const Request& request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return Answer{KeepAliveHttpServer::Ok(BodyOf(request.path))};
    });
    int polled = 0;
    const SideFetch other([&] { ++polled; });
    ParallelGets gets(Settings(server, 1));
    const std::unique_ptr<update::GetStream> stream = gets.OpenStream();
    const update::GetStream::Ticket ticket = stream->Start("slow", 4096);
    stream->Wait(ticket);
    EXPECT_EQ(stream->Take(ticket), BodyOf("/slow"));
    EXPECT_GT(polled, 0);
}

}  // namespace
}  // namespace orvane::app
