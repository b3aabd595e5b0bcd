// Gets sharing connections (persistent mode) and gets that continue a held part of their file:
// against servers that keep connections open, close after each reply, answer HTTP/1.0, send
// more than they announce or chunk their bodies, and servers that answer a Range rightly,
// wrongly or not at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_error.h"
#include "net/http_fetch_pool.h"
#include "net/http_protocol.h"
#include "tests/support/keepalive_http_server.h"

namespace orvane::net {
namespace {

using asio::ip::tcp;
using orvane::test::KeepAliveHttpServer;
using Answer = KeepAliveHttpServer::Answer;
using Request = KeepAliveHttpServer::Request;

// Keeps what arrived across attempts when `keeps`, as a file sink with a partial file does.
class HoldingSink : public FetchSink {
public:
    void Restart() override {
        ++restarts;
        body.clear();
    }
    void Body(std::string_view bytes) override { body.append(bytes); }
    std::uint64_t HeldBytes() const override { return keeps ? body.size() : 0; }
    std::string body;
    int restarts = 0;
    bool keeps = false;
};

std::string BodyOf(const std::string& path) {
    return "body of " + path + std::string(path.size() * 37 % 300, '.');
}

bool AsksHttp10(const Request& request) {
    return request.bytes.find(" HTTP/1.0\r\n") != std::string::npos;
}

std::string ExpectedRequest(const std::string& url, bool persistent, std::uint64_t from = 0) {
    HttpUrl parts;
    EXPECT_FALSE(SplitHttpUrl(url, parts));
    return persistent ? BuildPersistentHttpRequest(parts, from) : BuildHttpRequest(parts, from);
}

// Starts `count` gets of /f0, /f1, ... at once and waits for all.
struct Batch {
    explicit Batch(std::size_t count) : sinks(count) {}
    void Run(HttpFetchPool& pool, const KeepAliveHttpServer& server) {
        for (std::size_t i = 0; i < sinks.size(); ++i)
            ids.push_back(pool.Start(server.Url("/f" + std::to_string(i)), sinks[i]));
        for (const auto id : ids)
            pool.Wait(id);
    }
    void ExpectAllWhole(const HttpFetchPool& pool) const {
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            SCOPED_TRACE("/f" + std::to_string(i));
            EXPECT_TRUE(pool.Result(ids[i]).succeeded) << pool.Result(ids[i]).error.message();
            EXPECT_EQ(sinks[i].body, BodyOf("/f" + std::to_string(i)));
        }
    }
    std::vector<HoldingSink> sinks;
    std::vector<FetchPool::Id> ids;
};

TEST(HttpFetchPoolKeepAlive, ManyGetsShareAFewConnectionsWithHttp11Requests) {
    KeepAliveHttpServer server(
        [](const Request& r) { return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))}; });
    HttpFetchPool pool(5000, 3);
    pool.SetPersistent(true, 4);
    Batch batch(60);
    batch.Run(pool, server);
    batch.ExpectAllWhole(pool);
    EXPECT_TRUE(pool.Persistent());
    EXPECT_EQ(server.Connections(), 4);
    EXPECT_EQ(pool.ConnectionsOpened(), 4u);

    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 60u);
    std::map<int, int> perConnection;
    for (const Request& request : requests) {
        SCOPED_TRACE(request.path);
        ++perConnection[request.connection];
        EXPECT_EQ(request.bytes, ExpectedRequest(server.Url(request.path), true));
    }
    for (const auto& [connection, served] : perConnection) {
        EXPECT_GT(served, 1) << "connection " << connection;
    }

    // Connections left open serve later gets too.
    HoldingSink late;
    const auto id = pool.Start(server.Url("/late"), late);
    pool.Wait(id);
    EXPECT_EQ(late.body, BodyOf("/late"));
    EXPECT_EQ(server.Connections(), 4);
}

TEST(HttpFetchPoolKeepAlive, RequestBytesOfBothModes) {
    HttpUrl parts;
    ASSERT_FALSE(SplitHttpUrl("http://patch.example:8080/data/a.gz", parts));
    const std::string accept =
        "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
        "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
        "Content-type: application/x-www-form-urlencoded\r\n";
    EXPECT_EQ(BuildHttpRequest(parts),
              "GET /data/a.gz HTTP/1.0\r\nHost: patch.example\r\n" + accept + "\r\n");
    EXPECT_EQ(BuildHttpRequest(parts, 900), "GET /data/a.gz HTTP/1.0\r\nHost: patch.example\r\n" +
                                                accept + "Range: bytes=900-\r\n\r\n");
    EXPECT_EQ(BuildPersistentHttpRequest(parts),
              "GET /data/a.gz HTTP/1.1\r\nHost: patch.example:8080\r\nConnection: keep-alive\r\n" +
                  accept + "\r\n");
    ASSERT_FALSE(SplitHttpUrl("http://patch.example/a.gz", parts));
    EXPECT_EQ(BuildPersistentHttpRequest(parts, 18446744073709551614u),
              "GET /a.gz HTTP/1.1\r\nHost: patch.example\r\nConnection: keep-alive\r\n" + accept +
                  "Range: bytes=18446744073709551614-\r\n\r\n");
}

// Servers that break keep-alive each in their own way: every file still arrives whole, none
// costs an attempt, and the pool ends up opening one connection per request.
TEST(HttpFetchPoolKeepAlive, AServerThatBreaksKeepAliveCostsConnectionsNotFiles) {
    struct Case {
        const char* name;
        KeepAliveHttpServer::Handler handler;
    };
    const Case cases[] = {
        {"closes after each reply without saying so",
         [](const Request& r) {
             return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path)), true};
         }},
        {"says Connection: close",
         [](const Request& r) {
             const std::string body = BodyOf(r.path);
             return Answer{
                 KeepAliveHttpServer::Reply(
                     "HTTP/1.1 200 OK",
                     {"Connection: close", "Content-Length: " + std::to_string(body.size())}, body),
                 true};
         }},
        {"answers HTTP/1.0",
         [](const Request& r) {
             const std::string body = BodyOf(r.path);
             return Answer{
                 KeepAliveHttpServer::Reply(
                     "HTTP/1.0 200 OK", {"Content-Length: " + std::to_string(body.size())}, body),
                 true};
         }},
        {"sends no length and closes",
         [](const Request& r) {
             return Answer{KeepAliveHttpServer::Reply("HTTP/1.1 200 OK", {}, BodyOf(r.path)), true};
         }},
        {"resets after each reply",
         [](const Request& r) {
             // One request per connection reads to the close, which must then be a clean one.
             return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path)), AsksHttp10(r), !AsksHttp10(r)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepAliveHttpServer server(c.handler);
        HttpFetchPool pool(5000, 1);  // a single attempt each: nothing may be lost to the server
        pool.SetPersistent(true, 3);
        Batch batch(30);
        batch.Run(pool, server);
        batch.ExpectAllWhole(pool);
        EXPECT_FALSE(pool.Persistent());
        // After the fall-back (a few replies in) the requests are those of one request per
        // connection: the last get waited that long for a connection.
        const std::vector<Request> requests = server.Requests();
        const auto last = std::find_if(requests.begin(), requests.end(),
                                       [](const Request& r) { return r.path == "/f29"; });
        ASSERT_NE(last, requests.end());
        EXPECT_EQ(last->bytes, ExpectedRequest(server.Url("/f29"), false));
        for (const Request& request : requests) {
            EXPECT_EQ(request.index, 1) << request.path;
        }
    }
}

// A reply longer than it announced must not feed the next get on the same connection: its
// tail, shaped as a reply, is never taken for one.
TEST(HttpFetchPoolKeepAlive, BytesPastTheAnnouncedLengthAreNeverTheNextReply) {
    const std::string forged = KeepAliveHttpServer::Ok("evil");
    KeepAliveHttpServer server([&](const Request& r) {
        if (r.path == "/long")
            return Answer{KeepAliveHttpServer::Ok("hello") + forged};
        return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))};
    });
    HttpFetchPool pool(5000, 3);
    pool.SetPersistent(true, 1);
    HoldingSink first;
    HoldingSink second;
    const auto a = pool.Start(server.Url("/long"), first);
    const auto b = pool.Start(server.Url("/next"), second);
    pool.Wait(a);
    pool.Wait(b);
    EXPECT_TRUE(pool.Result(a).succeeded);
    EXPECT_EQ(first.body, "hello");
    EXPECT_TRUE(pool.Result(b).succeeded);
    EXPECT_EQ(second.body, BodyOf("/next"));
    EXPECT_EQ(pool.Result(b).attempts, 1);
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].connection, requests[1].connection);
}

// A body in chunks cannot be read as it stands: the pool asks HTTP/1.0 from then on, which
// no server answers in chunks, and the file arrives as it is.
TEST(HttpFetchPoolKeepAlive, AChunkedReplyTurnsThePoolToOneRequestPerConnection) {
    KeepAliveHttpServer server([](const Request& r) {
        const std::string body = BodyOf(r.path);
        if (AsksHttp10(r))
            return Answer{KeepAliveHttpServer::Ok(body), true};
        char size[32];
        std::snprintf(size, sizeof size, "%zx", body.size());
        return Answer{
            KeepAliveHttpServer::Reply("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"},
                                       std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n")};
    });
    HttpFetchPool pool(5000, 1);
    pool.SetPersistent(true, 2);
    Batch batch(6);
    batch.Run(pool, server);
    batch.ExpectAllWhole(pool);
    EXPECT_FALSE(pool.Persistent());
}

// Each get on a shared connection keeps its own bounds and outcome: a refusal read by its
// length leaves the connection usable, a body past the size expected fails its get alone.
TEST(HttpFetchPoolKeepAlive, EachGetOnASharedConnectionHasItsOwnBoundsAndOutcome) {
    std::atomic<int> missingAsked{0};
    KeepAliveHttpServer server([&](const Request& r) {
        if (r.path == "/missing") {
            ++missingAsked;
            return Answer{KeepAliveHttpServer::Reply("HTTP/1.1 404 Not Found",
                                                     {"Content-Length: 9"}, "not found")};
        }
        if (r.path == "/big")
            return Answer{KeepAliveHttpServer::Ok(std::string(5000, 'b'))};
        return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))};
    });
    HttpFetchPool pool(5000, 2);
    pool.SetPersistent(true, 1);
    HoldingSink before, missing, big, after;
    const auto a = pool.Start(server.Url("/before"), before);
    const auto m = pool.Start(server.Url("/missing"), missing);
    const auto g = pool.Start(server.Url("/big"), big, 4000);
    const auto z = pool.Start(server.Url("/after"), after);
    for (const auto id : {a, m, g, z})
        pool.Wait(id);
    EXPECT_TRUE(pool.Result(a).succeeded);
    EXPECT_EQ(before.body, BodyOf("/before"));
    EXPECT_FALSE(pool.Result(m).succeeded);
    EXPECT_EQ(pool.Result(m).replyCode, 404);
    EXPECT_EQ(pool.Result(m).attempts, 2);
    EXPECT_EQ(missingAsked, 2);
    EXPECT_FALSE(pool.Result(g).succeeded);
    EXPECT_EQ(pool.Result(g).error, make_error_code(HttpError::BodyOverSize));
    EXPECT_TRUE(pool.Result(z).succeeded);
    EXPECT_EQ(after.body, BodyOf("/after"));
    // The refusals were read to their end and kept the connection; the over-size did not.
    EXPECT_TRUE(pool.Persistent());
    EXPECT_LE(server.Connections(), 3);
}

// The time-out bounds the wait for each reply on a reused connection as on a new one: a reply
// that does not come ends its attempt (which counts), and the get is asked again.
TEST(HttpFetchPoolKeepAlive, AReplyThatDoesNotComeOnAReusedConnectionTimesOut) {
    std::atomic<int> stallAsked{0};
    KeepAliveHttpServer server([&](const Request& r) {
        if (r.path == "/stall" && stallAsked++ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))};
    });
    HttpFetchPool pool(400, 2);
    pool.SetPersistent(true, 1);
    HoldingSink first, stall, after;
    const auto a = pool.Start(server.Url("/first"), first);
    const auto s = pool.Start(server.Url("/stall"), stall);
    const auto z = pool.Start(server.Url("/after"), after);
    for (const auto id : {a, s, z})
        pool.Wait(id);
    EXPECT_EQ(first.body, BodyOf("/first"));
    EXPECT_TRUE(pool.Result(s).succeeded);
    EXPECT_EQ(pool.Result(s).attempts, 2);
    EXPECT_EQ(stall.body, BodyOf("/stall"));
    EXPECT_EQ(after.body, BodyOf("/after"));
    const std::vector<Request> requests = server.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/stall");
    EXPECT_EQ(requests[1].index, 2);  // it was the connection's second request
}

// A kept connection whose server stays silent after a request (a relay that carries one
// request a connection) costs a few seconds, not the run's long time-out and not an attempt:
// the request is asked again on a new connection. A reply that is slow to start but comes
// within those seconds is taken on the kept connection.
TEST(HttpFetchPoolKeepAlive, ASilentKeptConnectionIsLeftForANewOne) {
    for (const int delayMs : {7000, 2000}) {
        SCOPED_TRACE("second reply after " + std::to_string(delayMs) + " ms");
        const bool silent = delayMs > 5000;
        KeepAliveHttpServer server([&](const Request& r) {
            if (r.path == "/second" && r.connection == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))};
        });
        HttpFetchPool pool(600000, 1);  // the run's time-out once a server has answered is long
        pool.SetPersistent(true, 1);
        HoldingSink first, second;
        const auto a = pool.Start(server.Url("/first"), first);
        const auto b = pool.Start(server.Url("/second"), second);
        pool.Wait(a);
        pool.Wait(b);
        EXPECT_TRUE(pool.Result(b).succeeded) << pool.Result(b).error.message();
        EXPECT_EQ(second.body, BodyOf("/second"));
        const std::vector<Request> requests = server.Requests();
        std::vector<std::pair<int, int>> asked;  // (connection, index) of each /second
        for (const Request& r : requests)
            if (r.path == "/second")
                asked.emplace_back(r.connection, r.index);
        if (silent) {
            ASSERT_EQ(asked.size(), 2u);
            EXPECT_EQ(asked[0], std::make_pair(1, 2));
            EXPECT_EQ(asked[1].second, 1);  // the first request of a new connection
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], std::make_pair(1, 2));
        }
    }
}

// A get waiting for a connection has no clock running: the last of four, behind three replies
// that each take well within the time-out but together longer, still succeeds.
TEST(HttpFetchPoolKeepAlive, WaitingForAConnectionIsNoWaitOfTheGet) {
    KeepAliveHttpServer server([](const Request& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))};
    });
    HttpFetchPool pool(2000, 1);
    pool.SetPersistent(true, 1);
    Batch batch(4);
    batch.Run(pool, server);
    batch.ExpectAllWhole(pool);
    EXPECT_EQ(server.Connections(), 1);
}

// Cancelling a get that waits for a connection, or all of them, ends them at once; their
// sinks are not called and no connection is opened for them.
TEST(HttpFetchPoolKeepAlive, CancelledWaitingGetsNeverStart) {
    std::atomic<bool> release{false};
    KeepAliveHttpServer server([&](const Request& r) {
        while (r.path == "/slow" && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Answer{KeepAliveHttpServer::Ok(BodyOf(r.path))};
    });
    HttpFetchPool pool(0, 3);
    pool.SetPersistent(true, 1);
    HoldingSink slow;
    std::vector<HoldingSink> queued(5);
    const auto first = pool.Start(server.Url("/slow"), slow);
    std::vector<FetchPool::Id> ids;
    for (std::size_t i = 0; i < queued.size(); ++i)
        ids.push_back(pool.Start(server.Url("/q" + std::to_string(i)), queued[i]));
    while (server.Requests().empty())
        pool.Poll(std::chrono::milliseconds(5));
    pool.Cancel(ids[0]);
    EXPECT_TRUE(pool.Result(ids[0]).done);
    EXPECT_EQ(pool.Result(ids[0]).error, asio::error::operation_aborted);
    pool.CancelAll();
    release = true;
    pool.Poll(std::chrono::milliseconds(50));
    EXPECT_EQ(pool.Running(), 0u);
    EXPECT_EQ(pool.Result(first).error, asio::error::operation_aborted);
    for (const HoldingSink& sink : queued) {
        EXPECT_EQ(sink.restarts, 1);  // at its start; never called after
        EXPECT_TRUE(sink.body.empty());
    }
    EXPECT_EQ(pool.ConnectionsOpened(), 1u);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// --- Continuing a held part ---------------------------------------------------------------

const std::string& File() {
    static const std::string file = [] {
        std::string bytes(100000, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>('a' + (i * 7919 % 26));
        return bytes;
    }();
    return file;
}

// The value of a request's Range line ("" when none).
std::string RangeOf(const Request& request) {
    const std::size_t at = request.bytes.find("\r\nRange: ");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + 9;
    return request.bytes.substr(start, request.bytes.find("\r\n", start) - start);
}

// Serves File(), the first request cut at `cutAt` unless that is npos; a Range is answered by
// `partial` (from the asked start). Body bytes are counted as sent.
struct RangeServer {
    using Partial = std::function<std::string(std::uint64_t from)>;
    RangeServer(std::size_t cutAt, Partial partial)
        : server([this, cutAt, partial](const Request& r) {
              const bool close = AsksHttp10(r);
              const std::string range = RangeOf(r);
              const std::string head =
                  "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(File().size()) +
                  "\r\n\r\n";
              if (served++ == 0 && cutAt != std::string::npos) {
                  sent += cutAt;
                  return Answer{head + File().substr(0, cutAt), true};
              }
              if (range.empty()) {
                  sent += File().size();
                  return Answer{head + File(), close};
              }
              std::string reply = partial(std::stoull(range.substr(6)));
              sent += reply.size() - (reply.find("\r\n\r\n") + 4);
              return Answer{std::move(reply), close};
          }) {}
    std::atomic<int> served{0};
    std::atomic<std::size_t> sent{0};
    KeepAliveHttpServer server;
};

std::string RightPart(std::uint64_t from) {
    const std::string rest = File().substr(static_cast<std::size_t>(from));
    return KeepAliveHttpServer::Reply(
        "HTTP/1.1 206 Partial Content",
        {"Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(File().size() - 1) +
             "/" + std::to_string(File().size()),
         "Content-Length: " + std::to_string(rest.size())},
        rest);
}

TEST(HttpFetchPoolRange, AGetCutOffContinuesWhereItStopped) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "one request per connection");
        const std::size_t cutAt = File().size() * 9 / 10;
        RangeServer range(cutAt, RightPart);
        HttpFetchPool pool(5000, 3);
        pool.SetPersistent(persistent);
        HoldingSink sink;
        sink.keeps = true;
        const auto id = pool.Start(range.server.Url("/big.bin"), sink, File().size());
        pool.Wait(id);
        const FetchResult& result = pool.Result(id);
        EXPECT_TRUE(result.succeeded) << result.error.message();
        EXPECT_TRUE(sink.body == File());
        EXPECT_EQ(sink.restarts, 1);  // the first attempt's, never after
        EXPECT_EQ(result.attempts, 2);
        EXPECT_EQ(result.byteTotal, File().size());
        EXPECT_EQ(result.bytesReceived, File().size());
        // The file came once, not once and nine tenths.
        EXPECT_EQ(range.sent, File().size());
        const std::vector<Request> requests = range.server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        const std::string url = range.server.Url("/big.bin");
        EXPECT_EQ(requests[0].bytes, ExpectedRequest(url, persistent));
        EXPECT_EQ(requests[1].bytes, ExpectedRequest(url, persistent, cutAt));
    }
}

// Whatever the server makes of the Range, the file ends whole, never a mix of two replies,
// and a single attempt is enough where a get without the held part would have succeeded.
TEST(HttpFetchPoolRange, AServerThatIgnoresOrMisanswersARangeGivesTheWholeFile) {
    const std::uint64_t size = File().size();
    auto partial = [](std::uint64_t first, std::uint64_t last, std::uint64_t total,
                      const std::string& body) {
        return KeepAliveHttpServer::Reply("HTTP/1.1 206 Partial Content",
                                          {"Content-Range: bytes " + std::to_string(first) + "-" +
                                               std::to_string(last) + "/" + std::to_string(total),
                                           "Content-Length: " + std::to_string(body.size())},
                                          body);
    };
    struct Case {
        const char* name;
        RangeServer::Partial answer;
        bool asksWholeAgain;  // a second request without Range
    };
    const Case cases[] = {
        {"ignores it: 200 and the whole file",
         [](std::uint64_t) { return KeepAliveHttpServer::Ok(File()); }, false},
        {"another start",
         [&](std::uint64_t from) {
             return partial(from - 1, size - 1, size, File().substr(from - 1));
         },
         true},
        {"another total",
         [&](std::uint64_t from) { return partial(from, size - 1, size + 1, File().substr(from)); },
         true},
        {"not to the end",
         [&](std::uint64_t from) {
             return partial(from, size - 2, size, File().substr(from, size - from - 1));
         },
         true},
        {"unreadable Content-Range",
         [](std::uint64_t from) {
             return KeepAliveHttpServer::Reply(
                 "HTTP/1.1 206 Partial Content",
                 {"Content-Range: bytes */" + std::to_string(File().size()),
                  "Content-Length: " + std::to_string(File().size() - from)},
                 File().substr(from));
         },
         true},
        {"none at all",
         [](std::uint64_t from) {
             return KeepAliveHttpServer::Reply(
                 "HTTP/1.1 206 Partial Content",
                 {"Content-Length: " + std::to_string(File().size() - from)}, File().substr(from));
         },
         true},
        {"416",
         [](std::uint64_t) {
             return KeepAliveHttpServer::Reply("HTTP/1.1 416 Range Not Satisfiable",
                                               {"Content-Length: 0"}, "");
         },
         true},
    };
    for (const bool persistent : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (persistent ? ", persistent" : ""));
            RangeServer range(std::string::npos, c.answer);
            HttpFetchPool pool(5000, 1);
            pool.SetPersistent(persistent);
            HoldingSink sink;
            sink.keeps = true;
            sink.body = File().substr(0, File().size() / 2);  // from an earlier run
            const auto id = pool.Start(range.server.Url("/big.bin"), sink, File().size());
            pool.Wait(id);
            const FetchResult& result = pool.Result(id);
            EXPECT_TRUE(result.succeeded) << result.error.message();
            EXPECT_TRUE(sink.body == File()) << sink.body.size() << " bytes";
            EXPECT_EQ(sink.restarts, 1);
            EXPECT_EQ(result.bytesReceived, File().size());
            const std::vector<Request> requests = range.server.Requests();
            ASSERT_EQ(requests.size(), c.asksWholeAgain ? 2u : 1u);
            EXPECT_EQ(RangeOf(requests[0]), "bytes=" + std::to_string(File().size() / 2) + "-");
            if (c.asksWholeAgain) {
                EXPECT_EQ(RangeOf(requests[1]), "");
            }
        }
    }
}

// A refusal while the sink holds a part leaves the part alone, and the next attempt continues
// it; a part as large as the file, or a get without a size, asks for the whole file.
// A server whose backlog takes one connection: the pool's second connection loses its
// handshake (the kernel drops its SYN), as a connection over a busy link may. Once the first
// connection has carried a reply, the get bound to the second goes on the first instead of
// waiting for the late handshake or its time-out; every get ends on its first attempt.
TEST(HttpFetchPoolKeepAlive, AGetWhoseConnectionHasNotOpenedMovesToAFreeOne) {
    asio::io_context context;
    tcp::acceptor acceptor(context);
    const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
    acceptor.open(loopback.protocol());
    acceptor.bind(loopback);
    acceptor.listen(0);
    const std::uint16_t port = acceptor.local_endpoint().port();
    std::vector<std::string> paths;
    std::thread serving;
    {
        HttpFetchPool pool(30000, 2);
        pool.SetPersistent(true, 2);
        std::vector<HoldingSink> sinks(6);
        std::vector<FetchPool::Id> ids;
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            ids.push_back(pool.Start(base + "/f" + std::to_string(i), sinks[i]));
        }
        // Both connects go out; the backlog takes the first and drops the second's SYN.
        pool.Poll(std::chrono::milliseconds(20));
        tcp::socket socket(context);
        acceptor.accept(socket);
        // The backlog is filled again at once, so the second keeps being dropped: a connect
        // that is started and never waited for.
        tcp::socket filler(context);
        filler.async_connect(acceptor.local_endpoint(), [](const asio::error_code&) {});
        serving = std::thread([&paths, socket = std::move(socket)]() mutable {
            asio::error_code error;
            std::string pending;
            char block[4096];
            while (!error) {
                const std::size_t got = socket.read_some(asio::buffer(block), error);
                pending.append(block, got);
                std::size_t end;
                while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
                    const std::size_t from = pending.find(' ') + 1;
                    const std::string path = pending.substr(from, pending.find(' ', from) - from);
                    pending.erase(0, end + 4);
                    paths.push_back(path);
                    const std::string reply = KeepAliveHttpServer::Ok(BodyOf(path));
                    asio::write(socket, asio::buffer(reply), error);
                }
            }
        });
        for (const auto id : ids) {
            pool.Wait(id);
        }
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(pool.Result(ids[i]).succeeded) << pool.Result(ids[i]).error.message();
            EXPECT_EQ(pool.Result(ids[i]).attempts, 1);
            EXPECT_EQ(sinks[i].body, BodyOf("/f" + std::to_string(i)));
        }
        EXPECT_EQ(pool.ConnectionsOpened(), 2u);
    }  // its connection closes, which ends the server's
    serving.join();
    EXPECT_EQ(paths.size(), 6u);
}

TEST(HttpFetchPoolRange, WhatTheSinkHoldsIsKeptOrAskedAgainAsItShould) {
    std::atomic<int> asked{0};
    KeepAliveHttpServer server([&](const Request& r) {
        if (r.path == "/busy" && asked++ == 0)
            return Answer{
                KeepAliveHttpServer::Reply("HTTP/1.1 503 Busy", {"Content-Length: 4"}, "busy"),
                AsksHttp10(r)};
        if (!RangeOf(r).empty())
            return Answer{RightPart(std::stoull(RangeOf(r).substr(6))), AsksHttp10(r)};
        return Answer{KeepAliveHttpServer::Ok(File()), AsksHttp10(r)};
    });
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "one request per connection");
        asked = 0;
        HttpFetchPool pool(5000, 2);
        pool.SetPersistent(persistent);
        const std::size_t before = server.Requests().size();

        HoldingSink busy;
        busy.keeps = true;
        busy.body = File().substr(0, 1234);
        const auto b = pool.Start(server.Url("/busy"), busy, File().size());
        pool.Wait(b);
        EXPECT_TRUE(pool.Result(b).succeeded);
        EXPECT_TRUE(busy.body == File());
        EXPECT_EQ(busy.restarts, 0);

        HoldingSink whole;
        whole.keeps = true;
        whole.body = File();
        const auto w = pool.Start(server.Url("/whole"), whole, File().size());
        pool.Wait(w);
        EXPECT_TRUE(whole.body == File());
        EXPECT_EQ(whole.restarts, 1);

        HoldingSink unsized;
        unsized.keeps = true;
        unsized.body = File().substr(0, 10);
        const auto u = pool.Start(server.Url("/unsized"), unsized);
        pool.Wait(u);
        EXPECT_TRUE(unsized.body == File());

        const std::vector<Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 4);
        EXPECT_EQ(RangeOf(requests[before]), "bytes=1234-");
        EXPECT_EQ(RangeOf(requests[before + 1]), "bytes=1234-");
        EXPECT_EQ(RangeOf(requests[before + 2]), "");
        EXPECT_EQ(RangeOf(requests[before + 3]), "");
    }
}

TEST(HttpContentRange, ReadsOnlyAWholeByteRange) {
    HttpContentRange range;
    ASSERT_TRUE(ParseContentRange("bytes 100-199/200", range));
    EXPECT_EQ(range.first, 100u);
    EXPECT_EQ(range.last, 199u);
    EXPECT_EQ(range.total, 200u);
    EXPECT_TRUE(ParseContentRange("  BYTES 0-0/1 ", range));
    EXPECT_EQ(range.total, 1u);
    for (const char* bad :
         {"", "bytes", "bytes ", "bytes */200", "bytes 100-199/*", "items 1-2/3", "bytes 5-4/10",
          "bytes 0-10/10", "bytes=0-9/10", "bytes 0-9", "bytes 0-9/10x",
          "bytes 99999999999999999999-1/2", "bytes -1/2", "bytes 1-/2", "bytes 1/2-3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseContentRange(bad, range));
    }
}

TEST(HttpReplyHeadParserKeepAlive, TellsVersionCloseChunksAndRange) {
    struct Case {
        const char* head;
        bool http11, close, chunked;
        const char* range;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", true, false, false, ""},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\n", false, false, false, ""},
        {"HTTP/1.1 200 OK\r\nconnection: Keep-Alive, CLOSE\r\n\r\n", true, true, false, ""},
        {"HTTP/1.1 200 OK\r\nConnection: closed\r\n\r\n", true, false, false, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", true, false, true, ""},
        {"HTTP/1.1 206 P\r\nContent-Range:  bytes 1-2/3 \r\n\r\n", true, false, false,
         "bytes 1-2/3"},
        {"HTTP/2 200 OK\r\n\r\n", false, false, false, ""},
        {"HTTX/1.1 200 OK\r\n\r\n", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        HttpReplyHeadParser parser;
        std::size_t consumed = 0;
        ASSERT_EQ(parser.Parse(c.head, consumed), HttpReplyHeadParser::Result::Good);
        EXPECT_EQ(parser.Http11(), c.http11);
        EXPECT_EQ(parser.ConnectionClose(), c.close);
        EXPECT_EQ(parser.HasTransferEncoding(), c.chunked);
        EXPECT_EQ(parser.ContentRange(), c.range);
        parser.Reset();
        EXPECT_FALSE(parser.Http11() || parser.ConnectionClose() || parser.HasTransferEncoding());
    }
}

}  // namespace
}  // namespace orvane::net
