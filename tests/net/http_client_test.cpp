// The HTTP client against the scripted fake server: request bytes, event order, byte
// totals, reply codes, broken and hostile replies, and every kind of time-out.

#include <gtest/gtest.h>

#include <asio.hpp>

#include <string>
#include <vector>

#include "net/http_client.h"
#include "net/http_error.h"
#include "net/net_error.h"
#include "platform/error.h"
#include "platform/pump.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/stalled_listener.h"

namespace orvane::net {
namespace {

using orvane::test::FakeHttpServer;

// Compared byte for byte with what the server received, so header order and spelling matter. The
// Host line has no port although the URL names one, which lets the text be a constant while the
// server's port varies.
const std::string kRequestForUpdateList =
    "GET /update3.dat HTTP/1.0\r\n"
    "Host: 127.0.0.1\r\n"
    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
    "Content-type: application/x-www-form-urlencoded\r\n"
    "\r\n";

// Writes every event down by name, with the byte counts where they matter.
class EventLog : public HttpEvents {
public:
    // Keeps a reference, not a copy, because the counts are read while a get is running; the
    // client has to outlive the log.
    explicit EventLog(const HttpClient& client) : m_client(client) {}

    void OnConnect() override {
        events.push_back("Connect");
        // The count starts again with each connection. Otherwise a second, shorter body on the
        // same client would seem to shrink.
        lastReceived = 0;
    }
    void OnDisconnect() override { events.push_back("Disconnect"); }
    void OnConnectionFailed() override { events.push_back("ConnectionFailed"); }
    void OnHostResolved() override { events.push_back("HostResolved"); }
    void OnInvalidHost() override { events.push_back("InvalidHost"); }
    void OnPacketRecvd() override {
        // Consecutive blocks collapse into one entry; how the bytes were cut is the
        // network's business. The counts are checked to grow.
        EXPECT_GT(m_client.BytesReceived(), lastReceived);
        lastReceived = m_client.BytesReceived();
        if (events.empty() || events.back() != "Packet") {
            events.push_back("Packet");
        }
    }
    void OnSuccess(int cmd) override { events.push_back("Success" + std::to_string(cmd)); }
    void OnFailure(int cmd) override { events.push_back("Failure" + std::to_string(cmd)); }

    std::vector<std::string> events;
    std::uint64_t lastReceived = 0;

private:
    const HttpClient& m_client;
};

using Events = std::vector<std::string>;

class HttpClientTest : public ::testing::Test {
protected:
    // The log can take the client here because members are built in order of declaration, the
    // client before the log. The time-out is generous, so tests about time-outs set a shorter one
    // of their own.
    HttpClientTest() : log(client) {
        client.SetEvents(&log);
        client.SetTimeOut(5000);
    }

    std::string Url(const std::string& path = "/update3.dat") const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    }

    FakeHttpServer server;
    HttpClient client;
    EventLog log;
};

TEST_F(HttpClientTest, GetSendsTheRequestAndReadsTheReply) {
    // The reply is queued before the get, which does not return until the exchange is over.
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 11"}, "hello world"));
    client.Get(Url());

    ASSERT_EQ(server.Requests(), std::vector<std::string>{kRequestForUpdateList});
    EXPECT_EQ(log.events, (Events{"HostResolved", "Connect", "Packet", "Success0", "Disconnect"}));
    EXPECT_EQ(client.Body(), "hello world");
    EXPECT_EQ(client.ByteTotal(), 11u);
    EXPECT_EQ(client.BytesReceived(), 11u);
    EXPECT_EQ(client.ReplyCode(), 200);
    // The header keeps the line end of each line but not the blank line that closes the block.
    EXPECT_EQ(client.Header(), "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n");
    EXPECT_FALSE(client.Connected());
}

TEST_F(HttpClientTest, ReplyCodesDecideTheEvent) {
    struct Case {
        const char* name;
        FakeHttpServer::Script script;
        const char* outcome;  // the event between the body and the disconnect, "" for none
        std::uint64_t byteTotal;
        std::string body;
    };
    const std::string page = "<html>not here</html>";
    const Case cases[] = {
        {"200 with an empty body",
         FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 0"}, ""), "Success0", 0, ""},
        {"200 without Content-Length", FakeHttpServer::Reply("HTTP/1.0 200 OK", {}, "abc"),
         "Success0", 0, "abc"},
        {"body cut short",
         FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 100"}, "0123456789"),
         "Success0", 100, "0123456789"},
        {"body longer than announced",
         FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 2"}, "0123"), "Success0", 2,
         "0123"},
        {"298", FakeHttpServer::Reply("HTTP/1.0 298 X", {}, "b"), "Success0", 0, "b"},
        {"299", FakeHttpServer::Reply("HTTP/1.0 299 X", {}, "b"), "", 0, "b"},
        {"302", FakeHttpServer::Reply("HTTP/1.0 302 Found", {"Location: /x"}, ""), "", 0, ""},
        {"399", FakeHttpServer::Reply("HTTP/1.0 399 X", {}, "b"), "", 0, "b"},
        {"400", FakeHttpServer::Reply("HTTP/1.0 400 Bad", {}, "b"), "Failure0", 0, "b"},
        {"404 with a page",
         FakeHttpServer::Reply("HTTP/1.1 404 Not Found", {"content-length: 21"}, page), "Failure0",
         21, page},
        {"a reply sent one byte at a time",
         {FakeHttpServer::SendSlowly("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nxyz", 1)},
         "Success0",
         3,
         "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        log.lastReceived = 0;
        server.Push(c.script);
        ASSERT_FALSE(client.TryGet(Url()));
        Events expected{"HostResolved", "Connect"};
        if (!c.body.empty()) {
            expected.push_back("Packet");
        }
        if (*c.outcome) {
            expected.push_back(c.outcome);
        }
        expected.push_back("Disconnect");
        EXPECT_EQ(log.events, expected);
        EXPECT_EQ(client.Body(), c.body);
        EXPECT_EQ(client.ByteTotal(), c.byteTotal);
        EXPECT_EQ(client.BytesReceived(), c.body.size());
    }
}

// A reply without a status code is no HTTP success, whatever follows it: its bytes must never
// be taken for the update list.
TEST_F(HttpClientTest, RepliesWithoutAStatusCodeFail) {
    for (const char* statusLine :
         {"garbage", "HTTP/1.0 OK", "SSH-2.0-OpenSSH_9.2 200", "HTTP/1.1 42 Short", "200 OK"}) {
        SCOPED_TRACE(statusLine);
        log.events.clear();
        log.lastReceived = 0;
        server.Push(FakeHttpServer::Reply(statusLine, {"Content-Length: 4"}, "list"));
        EXPECT_EQ(client.TryGet(Url()), make_error_code(HttpError::NotHttpReply));
        EXPECT_EQ(log.events,
                  (Events{"HostResolved", "Connect", "Packet", "Failure0", "Disconnect"}));
        EXPECT_EQ(client.ReplyCode(), 0);
    }
}

TEST_F(HttpClientTest, ByteTotalStartsAtZeroForEveryReply) {
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 5"}, "12345"));
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {}, "12"));
    client.Get(Url());
    EXPECT_EQ(client.ByteTotal(), 5u);
    client.Get(Url());
    // The second reply announces no size; a 5 here would be left over from the first one.
    EXPECT_EQ(client.ByteTotal(), 0u);
    EXPECT_EQ(client.BytesReceived(), 2u);
}

TEST_F(HttpClientTest, UnusableUrlsFailBeforeAnyEvent) {
    for (const char* url : {"", "https://127.0.0.1/update3.dat"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(client.Get(url), orvane::Error);
    }
    // TryGet returns the code where Get throws. The scheme is refused before the host is looked
    // up, so there are no events and the server sees no connection.
    EXPECT_EQ(client.TryGet("https://127.0.0.1/x"), make_error_code(HttpError::HttpsNotSupported));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(HttpClientTest, RefusedConnectFiresConnectionFailed) {
    std::uint16_t closedPort = 0;
    {
        // A port that was just free and is closed again: nothing listens there.
        asio::io_context context;
        // Port 0 lets the system choose a free port. The acceptor closes when the block ends,
        // which is why the number is copied out first.
        asio::ip::tcp::acceptor acceptor(
            context, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        closedPort = acceptor.local_endpoint().port();
    }
    const std::error_code error =
        client.TryGet("http://127.0.0.1:" + std::to_string(closedPort) + "/update3.dat");
    EXPECT_EQ(error, asio::error::connection_refused);
    // A numeric address also fires HostResolved. There is no Disconnect, because no connection was
    // ever made.
    EXPECT_EQ(log.events, (Events{"HostResolved", "ConnectionFailed"}));
    EXPECT_FALSE(client.Connected());
}

TEST_F(HttpClientTest, UnknownHostFiresInvalidHost) {
    // Room for a resolver that asks an unreachable name server before it gives up.
    client.SetTimeOut(60000);
    // The top-level domain "invalid" is reserved and never resolves. Which error comes back
    // depends on the resolver, so the test asks only that there is one.
    EXPECT_TRUE(client.TryGet("http://no-such-host.invalid/update3.dat"));
    EXPECT_EQ(log.events, (Events{"InvalidHost"}));
}

TEST_F(HttpClientTest, BrokenRepliesFailAfterClosing) {
    struct Case {
        const char* name;
        FakeHttpServer::Script script;
        std::error_code error;
    };
    // A line of 1048576 letters, sixteen times the 65536 bytes that a header line may have.
    const std::string longLine =
        "HTTP/1.0 200 OK\r\nX-Long: " + std::string(1 << 20, 'a') + "\r\n\r\n";
    // The garbage string is given its length, since the zero byte inside would otherwise end it.
    // The pause before the reset gives the client time to read the first body bytes, so that the
    // break falls inside the body.
    const Case cases[] = {
        {"closed without a reply", {}, HttpError::HeaderCut},
        {"closed inside the header",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Le")},
         HttpError::HeaderCut},
        {"a header line of 1 MiB", {FakeHttpServer::Send(longLine)}, HttpError::HeaderLineTooLong},
        {"a header block without end",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n"),
          FakeHttpServer::SendForever("X-Filler: abc\r\n")},
         HttpError::HeaderTooLong},
        {"binary garbage without line ends",
         {FakeHttpServer::SendForever(std::string("\x01\xff\0\r", 4))},
         HttpError::HeaderLineTooLong},
        {"reset in the body",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234"),
          FakeHttpServer::Pause(20), FakeHttpServer::Reset()},
         asio::error::connection_reset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        server.Push(c.script);
        EXPECT_EQ(client.TryGet(Url()), c.error);
        // Resolving, connecting and disconnecting are the least that can happen; the check also
        // guards the index used next.
        ASSERT_GE(log.events.size(), 3u);
        EXPECT_EQ(log.events[1], "Connect");
        EXPECT_EQ(log.events.back(), "Disconnect");
        // A broken reply is reported through the error alone. The success and failure events
        // belong to replies that were read to their end, even where the status line said 200.
        for (const std::string& event : log.events) {
            EXPECT_NE(event, "Success0");
            EXPECT_NE(event, "Failure0");
        }
        EXPECT_FALSE(client.Connected());
    }
    // The error raised is the text the user sees: the server, the cause, what to do.
    server.Push({FakeHttpServer::Send(longLine)});
    try {
        client.Get(Url());
        ADD_FAILURE() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_EQ(e.what(), "127.0.0.1:" + std::to_string(server.Port()) +
                                ": The server sent a header line longer than 65536 bytes. It "
                                "does not behave as an update server; try another server, or "
                                "tell its operator.");
    }
}

TEST_F(HttpClientTest, EveryWaitEndsByTheTimeOut) {
    struct Case {
        const char* name;
        FakeHttpServer::Script script;
        std::uint64_t received;
    };
    const Case cases[] = {
        {"no reply", {FakeHttpServer::Stall()}, 0},
        // Each byte comes well within the time-out, the line as a whole does not.
        {"a header line one byte at a time",
         {FakeHttpServer::SendSlowly("HTTP/1.0 200 OK\r\nX-Slow: 0123456789abcdef\r\n", 40)},
         0},
        {"a gap in the body",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabc"),
          FakeHttpServer::Stall()},
         3},
    };
    // The slow header sends a byte every 40 ms, so the 17 bytes of its status line alone take
    // about 680 ms. Each gap is short, but the line as a whole passes the 300 allowed, and a
    // trickle cannot hold the client for ever.
    client.SetTimeOut(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        server.Push(c.script);
        EXPECT_EQ(client.TryGet(Url()), make_error_code(NetError::TimedOut));
        EXPECT_EQ(log.events.back(), "Disconnect");
        // Only body bytes count, so header bytes that did arrive leave the count at 0. In the last
        // case the three bytes before the gap are counted although the get failed.
        EXPECT_EQ(client.BytesReceived(), c.received);
    }
}

TEST_F(HttpClientTest, ConnectThatNeverCompletesTimesOut) {
    const test::StalledListener full;
    client.SetTimeOut(300);
    const std::error_code error =
        client.TryGet("http://127.0.0.1:" + std::to_string(full.Port()) + "/update3.dat");
    EXPECT_EQ(error, make_error_code(NetError::TimedOut));
    // A connect that runs out of time gives the same events as a refused one; only the error code
    // tells them apart.
    EXPECT_EQ(log.events, (Events{"HostResolved", "ConnectionFailed"}));
}

TEST_F(HttpClientTest, NoTimeOutMeansNoLimit) {
    // Zero switches the limit off. Taken as a wait of no length, it would fail before the delayed
    // reply comes. The reply has no Content-Length, so its body ends when the server closes.
    client.SetTimeOut(0);
    server.Push({FakeHttpServer::Pause(400), FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\nlate")});
    ASSERT_FALSE(client.TryGet(Url()));
    EXPECT_EQ(client.Body(), "late");
}

TEST_F(HttpClientTest, WaitsPumpAndRefuseANestedGet) {
    int pumps = 0;
    const platform::PumpFunction previous = platform::SetPump([&pumps] { ++pumps; });
    // Starts a second get from inside an event of the first, as a handler in a window might while
    // the client is waiting.
    class Nesting : public EventLog {
    public:
        // The base class holds the client as const, and TryGet changes it, so this class keeps a
        // second reference that is not const.
        Nesting(HttpClient& client, std::string url)
            : EventLog(client), m_me(client), m_url(std::move(url)) {}
        void OnPacketRecvd() override { nested = m_me.TryGet(m_url); }
        std::error_code nested;

    private:
        HttpClient& m_me;
        std::string m_url;
    } nesting(client, Url());
    client.SetEvents(&nesting);
    // One script is enough, because the nested get is refused before it reaches the server.
    server.Push({FakeHttpServer::Pause(100), FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\nx")});
    EXPECT_FALSE(client.TryGet(Url()));
    platform::SetPump(previous);
    // The server is silent for 100 ms, and several pumps in that time show that the wait is cut
    // into short slices that keep a window responsive.
    EXPECT_GT(pumps, 5);
    EXPECT_EQ(nesting.nested, make_error_code(HttpError::Busy));
    // The refused inner call must leave the outer one's buffers alone; had it started, it would
    // have cleared or replaced this body.
    EXPECT_EQ(client.Body(), "x");
}

TEST_F(HttpClientTest, AReplySlowerThanOneTimeOutSucceedsWhileEachPartComesInTime) {
    // The time-out is half a second; six header lines, then six body blocks, 100 ms apart
    // take longer than that each. It bounds every line and every gap, not the whole get.
    client.SetTimeOut(500);
    FakeHttpServer::Script script = {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n")};
    for (int i = 0; i < 6; ++i) {
        script.push_back(FakeHttpServer::Pause(100));
        script.push_back(FakeHttpServer::Send("X-Line-" + std::to_string(i) + ": slow\r\n"));
    }
    // Ends the header block and announces the six blocks of 1000 bytes. By now the header has
    // taken about 600 ms, already more than one time-out.
    script.push_back(FakeHttpServer::Send("Content-Length: 6000\r\n\r\n"));
    std::string body;
    for (int i = 0; i < 6; ++i) {
        // Each block has a letter of its own, so a lost, repeated or misplaced block shows up in
        // the comparison.
        const std::string block(1000, static_cast<char>('a' + i));
        body += block;
        script.push_back(FakeHttpServer::Pause(100));
        script.push_back(FakeHttpServer::Send(block));
    }
    server.Push(script);
    ASSERT_FALSE(client.TryGet(Url()));
    EXPECT_EQ(client.Body(), body);
    EXPECT_EQ(client.ByteTotal(), 6000u);
    EXPECT_EQ(log.events.back(), "Disconnect");
    // Success comes just before the disconnect, so a handler of it runs before the end of the
    // connection is announced.
    EXPECT_EQ(log.events[log.events.size() - 2], "Success0");
}

TEST_F(HttpClientTest, TheBodyIsBoundedByItsAnnouncedSizeOrTheLimit) {
    constexpr std::uint64_t kLimit = 200000;
    client.SetMaxBody(kLimit);
    const std::string margin(kHttpBodyMargin, 'm');
    // Each line in `head` brings its own line end, and the one added here is the blank line that
    // ends the header. An empty head gives a reply without an announced size.
    auto reply = [](const std::string& head, const std::string& body) {
        return FakeHttpServer::Script{
            FakeHttpServer::Send("HTTP/1.0 200 OK\r\n" + head + "\r\n" + body)};
    };
    struct Case {
        const char* name;
        FakeHttpServer::Script script;
        std::error_code error;  // none: the get succeeds with the whole body
    };
    // An announced size allows that many bytes plus the margin, so with 10 announced, 10 +
    // kHttpBodyMargin passes and one more fails. Without one, the limit itself is the bound, with
    // no margin: 200000 bytes pass and 200001 do not. An announced size above the limit is refused
    // at once.
    const Case cases[] = {
        {"announced and sent", reply("Content-Length: 10\r\n", "0123456789"), {}},
        {"the margin past the announced size",
         reply("Content-Length: 10\r\n", "0123456789" + margin),
         {}},
        {"one byte past the margin", reply("Content-Length: 10\r\n", "0123456789" + margin + "!"),
         HttpError::BodyOverAnnounced},
        {"announced 0, then a flood", reply("Content-Length: 0\r\n", margin + "!"),
         HttpError::BodyOverAnnounced},
        {"nothing announced, the limit reached", reply("", std::string(kLimit, 'x')), {}},
        {"nothing announced, one byte past the limit", reply("", std::string(kLimit + 1, 'x')),
         HttpError::BodyOverLimit},
        {"a size that is no number counts as none",
         reply("Content-Length: lots\r\n", std::string(kLimit + 1, 'x')), HttpError::BodyOverLimit},
        {"nothing announced, no end",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n"), FakeHttpServer::SendForever("flood")},
         HttpError::BodyOverLimit},
        // Refused before any of the body is read, so the flood does not matter.
        {"more announced than the limit",
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 200001\r\n\r\n"),
          FakeHttpServer::SendForever("flood")},
         HttpError::BodyOverLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        server.Push(c.script);
        EXPECT_EQ(client.TryGet(Url()), c.error);
        // The connection is closed whether the body was accepted or refused; with an endless
        // sender, the client is the side that has to end it.
        EXPECT_EQ(log.events.back(), "Disconnect");
        EXPECT_FALSE(client.Connected());
        if (c.error) {
            // The broken body is not kept, nor its memory; no success or failure event.
            EXPECT_EQ(client.Body(), "");
            // A string that holds its text inside the object has a capacity of 15 in libstdc++, so
            // this shows that the heap block was given back. Merely clearing the string would keep
            // it.
            EXPECT_LE(client.Body().capacity(), 15u);
            for (const std::string& event : log.events) {
                EXPECT_NE(event, "Success0");
            }
        } else {
            EXPECT_EQ(client.BytesReceived(), client.Body().size());
            // A buffer that doubles as it grows could end far above the limit while its contents
            // stay within it, so the capacity is checked as well as the size.
            EXPECT_LE(client.Body().capacity(), kLimit + kHttpBodyMargin);
        }
    }
    // The error raised says what to do.
    server.Push(reply("", std::string(kLimit + 1, 'x')));
    try {
        client.Get(Url());
        ADD_FAILURE() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_EQ(e.what(), "127.0.0.1:" + std::to_string(server.Port()) +
                                ": The file is larger than the patcher's size limit. If the file "
                                "is genuine, raise the limit (MAXFILEMB in the [LIMITS] section "
                                "of FtpConfig.ini); otherwise tell the server's operator.");
    }
}

}  // namespace
}  // namespace orvane::net

namespace orvane::net {
namespace {

// The size the caller expects of the file (an entry's size, the bound of a signature) stops
// the body there, whatever the server announces; a reply announcing more is not read at all.
TEST_F(HttpClientTest, TheBodyStopsAtTheSizeExpectedOfTheFile) {
    constexpr std::uint64_t kSize = 6000;
    auto reply = [](const std::string& head, const std::string& body) {
        return FakeHttpServer::Script{
            FakeHttpServer::Send("HTTP/1.0 200 OK\r\n" + head + "\r\n" + body)};
    };
    const std::string file(kSize, 'f');
    struct Case {
        const char* name;
        std::uint64_t sizeLimit;
        FakeHttpServer::Script script;
        std::error_code error;  // none: the whole body is taken
    };
    const Case cases[] = {
        {"the size exactly", kSize, reply("Content-Length: 6000\r\n", file), {}},
        {"announced right, one byte more sent", kSize,
         reply("Content-Length: 6000\r\n", file + "!"), HttpError::BodyOverSize},
        {"announced right, 512 KiB sent", kSize,
         reply("Content-Length: 6000\r\n", std::string(512 * 1024, 'b')), HttpError::BodyOverSize},
        {"nothing announced, no end",
         kSize,
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n"), FakeHttpServer::SendForever(file)},
         HttpError::BodyOverSize},
        {"512 MiB announced",
         kSize,
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 536870912\r\n\r\n"),
          FakeHttpServer::SendForever(file)},
         HttpError::BodyOverSize},
        {"an empty file, empty", 0, reply("Content-Length: 0\r\n", ""), {}},
        {"an empty file, one byte", 0, reply("", "x"), HttpError::BodyOverSize},
        // A signature file is a few hundred bytes; a 256 MiB one streams until it is stopped.
        {"a 256 MiB signature file announced",
         4096,
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 268435456\r\n\r\n"),
          FakeHttpServer::SendForever(std::string(65536, 's'))},
         HttpError::BodyOverSize},
        {"a 256 MiB signature file without a size",
         4096,
         {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n"),
          FakeHttpServer::SendForever(std::string(65536, 's'))},
         HttpError::BodyOverSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Push(c.script);
        EXPECT_EQ(client.TryGet(Url(), c.sizeLimit), c.error);
        if (c.error) {
            EXPECT_EQ(client.Body(), "");
            // Stopped at the first block past the size (or before the body when announced):
            // what arrived is counted, and is past the size only when it was read.
            EXPECT_LE(client.BytesReceived(), c.sizeLimit + 1024 * 1024);
            EXPECT_TRUE(client.BytesReceived() > c.sizeLimit || client.ByteTotal() > c.sizeLimit);
        } else {
            EXPECT_EQ(client.BytesReceived(), c.sizeLimit);
            EXPECT_EQ(client.Body().size(), c.sizeLimit);
        }
    }
    // The next get without a size limit is bounded only as before.
    server.Push(reply("", file + file));
    EXPECT_FALSE(client.TryGet(Url()));
    EXPECT_EQ(client.Body().size(), 2 * kSize);

    server.Push(reply("Content-Length: 6001\r\n", file + "!"));
    try {
        client.Get(Url(), kSize);
        ADD_FAILURE() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_EQ(e.what(), "127.0.0.1:" + std::to_string(server.Port()) +
                                ": The server sent more than the size expected of the file. Tell "
                                "the server's operator.");
    }
}

// A reply that trickles ends once a window passes below the least rate, in its header as in
// its body, and so does one that stalls with no time-out set; a slow reply above the rate
// is taken whole, however long it lasts.
TEST_F(HttpClientTest, AReplyBelowTheLeastRateEndsAndASlowSteadyOneSucceeds) {
    client.SetMinRate(RateFloor(1000, std::chrono::milliseconds(500)));  // 500 bytes a window
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
    FakeHttpServer::Script steady = {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n")};
    std::string steadyBody;
    for (int i = 0; i < 15; ++i) {  // 1.5 s at 4000 bytes a second, three windows
        const std::string block(400, static_cast<char>('a' + i));
        steadyBody += block;
        steady.push_back(FakeHttpServer::Pause(100));
        steady.push_back(FakeHttpServer::Send(block));
    }
    struct Case {
        const char* name;
        int timeOutMs;
        FakeHttpServer::Script script;
        std::error_code error;
    };
    const Case cases[] = {
        {"a body at 20 bytes a second",
         5000,
         {FakeHttpServer::Send(head), FakeHttpServer::SendSlowly(std::string(200, 't'), 50)},
         NetError::TooSlow},
        {"a header at 20 bytes a second",
         5000,
         {FakeHttpServer::SendSlowly("HTTP/1.0 200 OK\r\nX-Slow: " + std::string(200, 'h'), 50)},
         NetError::TooSlow},
        {"a stall without a time-out",
         0,
         {FakeHttpServer::Send(head + "some"), FakeHttpServer::Stall()},
         NetError::TooSlow},
        {"slow but steady", 5000, steady, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.SetTimeOut(c.timeOutMs);
        server.Push(c.script);
        EXPECT_EQ(client.TryGet(Url()), c.error);
        EXPECT_FALSE(client.Connected());
    }
    EXPECT_EQ(client.Body(), steadyBody);

    server.Push(
        {FakeHttpServer::Send(head), FakeHttpServer::SendSlowly(std::string(200, 't'), 50)});
    try {
        client.Get(Url());
        ADD_FAILURE() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_EQ(e.what(), "127.0.0.1:" + std::to_string(server.Port()) +
                                ": The server sent the data slower than the least rate the "
                                "patcher waits for. Try again later; on a network connection "
                                "this slow, lower MINRATE in the [LIMITS] section of "
                                "FtpConfig.ini (0 waits for any rate).");
    }
}

}  // namespace
}  // namespace orvane::net
