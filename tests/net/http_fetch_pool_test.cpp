// Several gets at once: request bytes, bodies, retries, time-outs (and a slow but steady
// reply that must succeed), cancelling.

#include <gtest/gtest.h>

#include <string>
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
    // Without a Content-Length the end of the connection ends the body, so it takes the reset to
    // make this attempt fail after "part" was already delivered.
    server.Push({FakeHttpServer::Send("HTTP/1.1 200 OK\r\n\r\npart"), FakeHttpServer::Reset()});
    server.Push(FakeHttpServer::Reply("HTTP/1.1 503 Busy", {}, "busy"));
    server.Push(FakeHttpServer::Reply("HTTP/1.1 200 OK", {"Content-Length: 4"}, "good"));
    HttpFetchPool pool(5000, 3);
    RecordingSink sink;
    const auto id = pool.Start(Url("x"), sink);
    pool.Wait(id);
    EXPECT_TRUE(pool.Result(id).succeeded);
    EXPECT_EQ(pool.Result(id).attempts, 3);
    // One Restart for the reset, one for the 503 and one for the good reply.
    EXPECT_EQ(sink.restarts, 3);
    EXPECT_EQ(sink.body, "good");  // nothing of the earlier attempts

    // A 404 is retried like other failures, so it needs a script for each of the three attempts;
    // the code of the last reply is kept in the result.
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
