// Several gets at once: request bytes, bodies, retries, time-outs (and a slow but steady
// reply that must succeed), cancelling.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/http_error.h"
#include "net/http_fetch_pool.h"
#include "net/http_protocol.h"
#include "net/net_error.h"
#include "tests/support/fake_http_server.h"

namespace orvane::net {
namespace {

using orvane::test::FakeHttpServer;

// Gathers what one fetch delivers, so a test can compare it afterwards. Restart drops the body,
// which leaves just the bytes of the latest attempt, and counts the attempts begun; the first
// attempt calls it too.
class RecordingSink : public FetchSink {
public:
    void Restart() override {
        ++restarts;
        body.clear();
    }
    void Body(std::string_view bytes) override { body.append(bytes); }
    std::string body;
    int restarts = 0;
};

// gtest builds a new fixture for each test, so scripts queued with Push and requests recorded by
// the server do not leak from one test into the next.
class HttpFetchPoolTest : public ::testing::Test {
protected:
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + "/" + name;
    }
    // The expected bytes come from the same splitter and builder that the single get uses. The
    // port can be left out here because the request's Host line carries the host alone.
    static std::string Request(const std::string& name) {
        HttpUrl url;
        EXPECT_FALSE(SplitHttpUrl("http://127.0.0.1/" + name, url));
        return BuildHttpRequest(url);
    }
    FakeHttpServer server;
};

TEST_F(HttpFetchPoolTest, FetchesSeveralAtOnceWithTheSingleGetsRequests) {
    const std::vector<std::string> names = {"a.gz", "data/b.gz", "c.txt", "empty"};
    for (const std::string& name : names) {
        const std::string body = name == "empty" ? "" : "body of " + name;
        server.Push(FakeHttpServer::Reply(
            "HTTP/1.1 200 OK", {"Content-Length: " + std::to_string(body.size())}, body));
    }
    HttpFetchPool pool(5000, 3);
    // The sinks are created at full size before the first Start. Growing the vector later would
    // move elements that running fetches still write to.
    std::vector<RecordingSink> sinks(names.size());
    std::vector<HttpFetchPool::Id> ids;
    for (std::size_t i = 0; i < names.size(); ++i)
        ids.push_back(pool.Start(Url(names[i]), sinks[i]));
    // Start does not carry a fetch to its end, so all four still count as running until the waits
    // below drive them.
    EXPECT_EQ(pool.Running(), names.size());
    for (HttpFetchPool::Id id : ids)
        pool.Wait(id);
    EXPECT_EQ(pool.Running(), 0u);

    // The server plays its scripts in the order connections arrive, so pair bodies by name.
    std::vector<std::string> requests = server.Requests();
    // One request per name also shows that no fetch was tried twice.
    ASSERT_EQ(requests.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const FetchResult& result = pool.Result(ids[i]);
        EXPECT_TRUE(result.done);
        EXPECT_TRUE(result.succeeded);
        EXPECT_EQ(result.attempts, 1);
        EXPECT_EQ(result.replyCode, 200);
        // A fetch may have been given another name's script, so the counts are compared with what
        // its own sink received and not with the text made from names[i].
        EXPECT_EQ(result.byteTotal, sinks[i].body.size());
        EXPECT_EQ(result.bytesReceived, sinks[i].body.size());
        EXPECT_NE(std::find(requests.begin(), requests.end(), Request(names[i])), requests.end());
    }
}

TEST_F(HttpFetchPoolTest, RetriesUntilAnAttemptSucceedsAndStopsAfterTheLast) {
    // A header cut short fails the same way everywhere (a reset after some body bytes reads as
    // a clean close under Wine, which would make the first attempt a success).
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\nContent-Le")});
    server.Push(FakeHttpServer::Reply("HTTP/1.1 503 Busy", {}, "busy"));
    server.Push(FakeHttpServer::Reply("HTTP/1.1 200 OK", {"Content-Length: 4"}, "good"));
    HttpFetchPool pool(5000, 3);
    RecordingSink sink;
    const auto id = pool.Start(Url("x"), sink);
    pool.Wait(id);
    EXPECT_TRUE(pool.Result(id).succeeded);
    EXPECT_EQ(pool.Result(id).attempts, 3);
    EXPECT_EQ(sink.restarts, 3);
    EXPECT_EQ(sink.body, "good");  // nothing of the earlier attempts (the 503's body)

    for (int i = 0; i < 3; ++i)
        server.Push(FakeHttpServer::Reply("HTTP/1.1 404 Not Found", {}, "no"));
    RecordingSink missing;
    const auto failed = pool.Start(Url("missing"), missing);
    pool.Wait(failed);
    EXPECT_FALSE(pool.Result(failed).succeeded);
    EXPECT_EQ(pool.Result(failed).attempts, 3);
    EXPECT_EQ(pool.Result(failed).replyCode, 404);
}

TEST_F(HttpFetchPoolTest, EveryWaitEndsByTheTimeOutButSteadyProgressDoesNot) {
    // A single attempt is allowed, so each fetch below uses up exactly one script and its first
    // failure is final.
    HttpFetchPool pool(300, 1);
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\n\r\nstart"), FakeHttpServer::Stall()});
    RecordingSink stalled;
    const auto id = pool.Start(Url("stall"), stalled);
    pool.Wait(id);
    EXPECT_FALSE(pool.Result(id).succeeded);
    EXPECT_EQ(pool.Result(id).error, make_error_code(NetError::TimedOut));

    // A header line sent a byte at a time is bounded as a whole.
    server.Push({FakeHttpServer::SendSlowly("HTTP/1.1 200 OK\r\n\r\n", 40)});
    RecordingSink slowHead;
    const auto head = pool.Start(Url("slow-head"), slowHead);
    pool.Wait(head);
    EXPECT_EQ(pool.Result(head).error, make_error_code(NetError::TimedOut));

    // A body that takes several time-outs in all, each block well within one, succeeds.
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n"),
                 FakeHttpServer::SendSlowly("01234567890123456789", 60)});
    RecordingSink steady;
    const auto slow = pool.Start(Url("steady"), steady);
    pool.Wait(slow);
    EXPECT_TRUE(pool.Result(slow).succeeded) << pool.Result(slow).error.message();
    EXPECT_EQ(steady.body, "01234567890123456789");
}

TEST_F(HttpFetchPoolTest, RefusedCutAndUnusableFetchesFail) {
    HttpFetchPool pool(2000, 2);
    // The connection ends in the middle of a header name. The script is queued twice because the
    // pool makes two attempts.
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\nContent-")});
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\nContent-")});
    RecordingSink cut;
    const auto id = pool.Start(Url("cut"), cut);
    pool.Wait(id);
    EXPECT_EQ(pool.Result(id).error, make_error_code(HttpError::HeaderCut));
    EXPECT_EQ(pool.Result(id).attempts, 2);

    RecordingSink https;
    // The URL is refused inside Start, which still hands out an id with a finished result, so no
    // Wait is needed before reading it.
    const auto bad = pool.Start("https://127.0.0.1/x", https);
    EXPECT_TRUE(pool.Result(bad).done);
    EXPECT_EQ(pool.Result(bad).error, make_error_code(HttpError::HttpsNotSupported));

    // A port nobody listens on (the fake server's, once it is gone).
    std::uint16_t port = 0;
    {
        // The inner scope destroys the server and so frees its port, while the number is kept for
        // the fetch.
        FakeHttpServer gone;
        port = gone.Port();
    }
    RecordingSink refused;
    const auto none = pool.Start("http://127.0.0.1:" + std::to_string(port) + "/x", refused);
    pool.Wait(none);
    EXPECT_FALSE(pool.Result(none).succeeded);
    EXPECT_TRUE(pool.Result(none).error);
}

TEST_F(HttpFetchPoolTest, CancelStopsAFetchAtOnce) {
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\n\r\nfirst"), FakeHttpServer::Stall()});
    HttpFetchPool pool(0, 3);  // no time-out: only the cancel ends it
    RecordingSink sink;
    const auto id = pool.Start(Url("x"), sink);
    // Polling until the first body bytes arrive makes the cancel hit a fetch in mid-body, not one
    // that is still connecting.
    while (sink.body.empty())
        pool.Poll(std::chrono::milliseconds(5));
    pool.Cancel(id);
    EXPECT_TRUE(pool.Result(id).done);
    EXPECT_FALSE(pool.Result(id).succeeded);
    EXPECT_EQ(pool.Result(id).error, asio::error::operation_aborted);
    // One more poll gives leftover completions a chance to run. The sink must not change, and
    // restarts staying at 1 shows that a cancel is not retried although three attempts are
    // allowed.
    pool.Poll(std::chrono::milliseconds(20));
    EXPECT_EQ(sink.body, "first");
    EXPECT_EQ(sink.restarts, 1);
}

}  // namespace
}  // namespace orvane::net

namespace orvane::net {
namespace {

// A fetch streams to its sink, so the size expected of the file bounds it, not the body limit
// of what may be held: a file larger than that limit is fetched whole, a body past its size
// is stopped there (each attempt), and a size announced past it is not read at all.
TEST_F(HttpFetchPoolTest, TheSizeExpectedOfTheFileBoundsEachAttempt) {
    HttpFetchPool pool(5000, 2);
    pool.SetMaxBody(1000);  // held in memory; a fetch with a size is not bound by it
    const std::string file(6000, 'f');
    struct Case {
        const char* name;
        FakeHttpServer::Script script;
        bool succeeds;
    };
    const Case cases[] = {
        {"the size exactly, past the body limit",
         FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 6000"}, file), true},
        {"one byte more",
         FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 6000"}, file + "!"), false},
        {"no size, no end",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n"), FakeHttpServer::SendForever(file)},
         false},
        {"512 MiB announced",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 536870912\r\n\r\n"),
          FakeHttpServer::SendForever(file)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Push(c.script);
        if (!c.succeeds) {
            server.Push(c.script);  // the second attempt
        }
        RecordingSink sink;
        const auto id = pool.Start(Url("file.gz"), sink, file.size());
        pool.Wait(id);
        const FetchResult& result = pool.Result(id);
        EXPECT_EQ(result.succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(sink.body, file);
        } else {
            EXPECT_EQ(result.attempts, 2);
            EXPECT_EQ(result.error, make_error_code(HttpError::BodyOverSize));
            EXPECT_LE(sink.body.size(), file.size());
            EXPECT_TRUE(result.bytesReceived > file.size() || result.byteTotal > file.size());
            EXPECT_LE(result.bytesReceived, file.size() + 64 * 1024);
        }
    }
}

// A fetch below the least rate ends, a stall too where no time-out would end it; a slow but
// steady one succeeds; and time in which the caller did not run the pool at all is not held
// against the server.
TEST_F(HttpFetchPoolTest, AFetchBelowTheLeastRateEndsAndASlowSteadyOneSucceeds) {
    HttpFetchPool pool(0, 1);
    pool.SetMinRate(RateFloor(1000, std::chrono::milliseconds(500)));
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n";

    server.Push(
        {FakeHttpServer::Send(head), FakeHttpServer::SendSlowly(std::string(200, 't'), 50)});
    RecordingSink trickle;
    const auto slow = pool.Start(Url("trickle"), trickle);
    pool.Wait(slow);
    EXPECT_EQ(pool.Result(slow).error, make_error_code(NetError::TooSlow));

    server.Push({FakeHttpServer::Send(head + "some"), FakeHttpServer::Stall()});
    RecordingSink stalled;
    const auto stall = pool.Start(Url("stall"), stalled);
    pool.Wait(stall);
    EXPECT_EQ(pool.Result(stall).error, make_error_code(NetError::TooSlow));

    FakeHttpServer::Script steady = {FakeHttpServer::Send(head)};
    std::string steadyBody;
    for (int i = 0; i < 15; ++i) {  // 4000 bytes a second over three windows
        const std::string block(400, static_cast<char>('a' + i));
        steadyBody += block;
        steady.push_back(FakeHttpServer::Pause(100));
        steady.push_back(FakeHttpServer::Send(block));
    }
    server.Push(steady);
    RecordingSink steadySink;
    const auto good = pool.Start(Url("steady"), steadySink);
    pool.Wait(good);
    EXPECT_TRUE(pool.Result(good).succeeded) << pool.Result(good).error.message();
    EXPECT_EQ(steadySink.body, steadyBody);

    // The pool is not run for three windows after the header came (the run applies a file):
    // the rate is judged on what it reads once it runs again.
    server.Push({FakeHttpServer::Send(head), FakeHttpServer::Pause(50),
                 FakeHttpServer::Send(std::string(3000, 'p'))});
    RecordingSink paused;
    const auto late = pool.Start(Url("paused"), paused);
    while (pool.Result(late).replyCode == 0) {
        pool.PollFor(late, std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    pool.Wait(late);
    EXPECT_TRUE(pool.Result(late).succeeded) << pool.Result(late).error.message();
    EXPECT_EQ(paused.body.size(), 3000u);
}

}  // namespace
}  // namespace orvane::net
