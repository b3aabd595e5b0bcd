// HttpGetToStream and the main window's HTTP handlers: attempts, the buffer rule, the
// stage rule, the status texts and the progress display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_handlers.h"
#include "platform/pump.h"
#include "tests/support/fake_http_server.h"

namespace orvane::net {
namespace {

using orvane::test::FakeHttpServer;

// The window handlers, with every status text they write kept in order.
class RecordingHandlers : public HttpWindowHandlers {
public:
    // The base class takes the same two references, and this class keeps its own so that the
    // overrides can read them. Both objects must outlive the recorder.
    RecordingHandlers(HttpWindowState& state, const HttpClient& client)
        : HttpWindowHandlers(state, client), m_state(state), m_client(client) {}

    // In each override that records state.status, the base handler runs first. Read the other way
    // round, the list would hold the text of the event before.
    void OnConnect() override {
        HttpWindowHandlers::OnConnect();
        statuses.push_back(m_state.status);
    }
    void OnDisconnect() override {
        HttpWindowHandlers::OnDisconnect();
        statuses.push_back(m_state.status);
    }
    void OnHostResolved() override {
        HttpWindowHandlers::OnHostResolved();
        statuses.push_back(m_state.status);
    }
    // Records a fixed marker instead of state.status. The refused-connect test's pump looks for
    // exactly this string as the last entry, so the two must change together.
    void OnConnectionFailed() override {
        HttpWindowHandlers::OnConnectionFailed();
        statuses.push_back("(connection failed)");
    }
    void OnSuccess(int cmd) override {
        // Taken before the base handler runs, while the client still holds the body. Afterwards
        // the address serves only for comparison with the caller's buffer, to tell a move from a
        // copy.
        bodyAtSuccess = m_client.Body().data();
        HttpWindowHandlers::OnSuccess(cmd);
        statuses.push_back(m_state.status);
    }
    void OnFailure(int cmd) override {
        HttpWindowHandlers::OnFailure(cmd);
        statuses.push_back(m_state.status);
    }

    std::vector<std::string> statuses;
    const char* bodyAtSuccess = nullptr;

private:
    HttpWindowState& m_state;
    const HttpClient& m_client;
};

class HttpGetToStreamTest : public ::testing::Test {
protected:
    HttpGetToStreamTest() : handlers(state, client) {
        client.SetEvents(&handlers);
        client.SetTimeOut(5000);
        state.httpBaseUrl = MakeHttpBaseUrl("127.0.0.1:" + std::to_string(server.Port()));
    }

    FakeHttpServer server;
    HttpClient client;
    HttpWindowState state;
    RecordingHandlers handlers;
};

const std::string kNotFound = "HTTP/1.1 404 Not Found";

TEST_F(HttpGetToStreamTest, ThreeFailuresLeaveTheBufferAlone) {
    // One script is used up per connection, so three attempts need three replies.
    for (int i = 0; i < 3; ++i) {
        server.Push(FakeHttpServer::Reply(kNotFound, {"Content-Length: 9"}, "not found"));
    }
    std::string buffer = "old contents";
    HttpGetToStream(client, state, "update3.dat", buffer);

    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_FALSE(state.getSucceeded);
    EXPECT_EQ(buffer, "old contents");
    EXPECT_EQ(state.stage, kStageNothingFetched);
    EXPECT_FALSE(state.connected);
    // The four texts one failed attempt leaves, in order. Three attempts must give exactly twelve
    // entries, which also shows that each one resolves, connects and disconnects anew.
    const std::vector<std::string> oneAttempt = {"Host resolved", "Connected", "Get Failed",
                                                 "Disconnected"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), oneAttempt.begin(), oneAttempt.end());
    }
    EXPECT_EQ(handlers.statuses, expected);
}

TEST_F(HttpGetToStreamTest, SuccessMovesTheBodyAndAdvancesTheStage) {
    // The body has to be long: std::string keeps very short texts inside the object itself, where
    // even a move changes the address of the characters. With 4000 bytes on the heap, a move hands
    // over the same block.
    const std::string body(4000, 'u');
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 4000"}, body));
    std::string buffer = "old";
    HttpGetToStream(client, state, "update3.dat", buffer);

    ASSERT_TRUE(state.getSucceeded);
    EXPECT_EQ(buffer, body);
    // The buffer holds the very bytes the client received: moved, not copied again.
    EXPECT_EQ(buffer.data(), handlers.bodyAtSuccess);
    EXPECT_EQ(state.stage, kStageListFetchedOverHttp);
    EXPECT_EQ(server.Requests().size(), 1u);
    // The prefix is 41 characters long and ends inside the host address, since the port after it
    // differs from run to run.
    EXPECT_EQ(server.Requests()[0].substr(0, 41), "GET /update3.dat HTTP/1.0\r\nHost: 127.0.0.");
    EXPECT_EQ(handlers.statuses, (std::vector<std::string>{"Host resolved", "Connected",
                                                           "Get Succeeded", "Disconnected"}));
}

// An empty body is still a success, so the old contents must go. This is the opposite of a failed
// get, which leaves the buffer as it was.
TEST_F(HttpGetToStreamTest, EmptyBodyEmptiesTheBuffer) {
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 0"}, ""));
    std::string buffer = "old";
    HttpGetToStream(client, state, "x.gz", buffer);
    EXPECT_TRUE(state.getSucceeded);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(HttpGetToStreamTest, StageMovesOnlyFromNothingFetched) {
    for (const int stage : {2, 3, 4}) {
        SCOPED_TRACE(stage);
        // Set anew on each round, as the fixture's state is shared by all three gets. A successful
        // get must leave these later stages as they are.
        state.stage = stage;
        server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {}, "x"));
        std::string buffer;
        HttpGetToStream(client, state, "x.gz", buffer);
        EXPECT_TRUE(state.getSucceeded);
        EXPECT_EQ(state.stage, stage);
    }
}

TEST_F(HttpGetToStreamTest, SecondAttemptAfterAFailedOne) {
    // The failed reply has a body of its own, so the check on the buffer also shows that "first"
    // does not leak into the result.
    server.Push(FakeHttpServer::Reply(kNotFound, {}, "first"));
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {}, "second"));
    std::string buffer = "old";
    HttpGetToStream(client, state, "update3.dat", buffer);
    EXPECT_TRUE(state.getSucceeded);
    EXPECT_EQ(buffer, "second");
    EXPECT_EQ(server.Requests().size(), 2u);
}

// Does without the fixture because the server must be constructed with an argument here.
TEST(HttpGetToStreamRefusedTest, SecondAttemptAfterARefusedOne) {
    // The server's port is bound but not listening, so the first connect is refused; the
    // pump before the second attempt brings the server up.
    FakeHttpServer server(false);
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 6"}, "second"));
    HttpClient client;
    client.SetTimeOut(5000);
    HttpWindowState state;
    RecordingHandlers handlers(state, client);
    client.SetEvents(&handlers);
    state.httpBaseUrl = MakeHttpBaseUrl("127.0.0.1:" + std::to_string(server.Port()));
    bool sawFailure = false;
    const platform::PumpFunction previous = platform::SetPump([&] {
        // The flag makes StartListening run once, however often the pump is called. The empty
        // check has to come before back(), which is undefined on an empty vector.
        if (!sawFailure && !handlers.statuses.empty() &&
            handlers.statuses.back() == "(connection failed)") {
            sawFailure = true;
            server.StartListening();
        }
    });
    std::string buffer = "old";
    HttpGetToStream(client, state, "update3.dat", buffer);
    // The lambda refers to locals of this test, so the earlier pump must be back in place before
    // they are destroyed.
    platform::SetPump(previous);

    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(state.getSucceeded);
    EXPECT_EQ(buffer, "second");
    // The refused connect never got as far as sending a request, so two attempts leave one
    // request.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpGetToStreamTest, ProgressIsShownOnlyWhileUpdating) {
    std::vector<HttpProgress> shown;
    // The first callable supplies the name in the label, the second receives each update. The
    // label therefore shows a backslash while the request below uses a forward slash.
    handlers.SetProgressDisplay([] { return std::string("data\\a.gz"); },
                                [&shown](const HttpProgress& p) { shown.push_back(p); });
    // Shorter than the 900 bytes announced, so that the last update has a received count that
    // differs from the total.
    const std::string half(512, 'h');
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 900"}, half));
    std::string buffer;
    HttpGetToStream(client, state, "update3.dat", buffer);
    EXPECT_TRUE(shown.empty());  // Stage 0: the update list itself

    state.stage = kStageUpdating;
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 900"}, half));
    HttpGetToStream(client, state, "data/a.gz", buffer);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "data\\a.gz 512 of 900 ");
    EXPECT_EQ(shown.back().maximum, 900u);
    EXPECT_EQ(shown.back().position, 512u);

    // More than announced: the gauge stops at its maximum, the label tells the truth.
    shown.clear();
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 3"}, "12345"));
    HttpGetToStream(client, state, "data/a.gz", buffer);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().position, 3u);
    EXPECT_EQ(shown.back().text, "data\\a.gz 5 of 3 ");
}

TEST(HttpTextsTest, RequestKindsHaveTheirTexts) {
    // The position in this array is the command number: 0 is "Get" and 12 is "Wrapped".
    const char* kinds[] = {"Get",  "Options", "Head", "Post",   "Put",   "Patch",  "Copy",
                           "Move", "Delete",  "Link", "UnLink", "Trace", "Wrapped"};
    for (int cmd = 0; cmd < 13; ++cmd) {
        SCOPED_TRACE(cmd);
        EXPECT_EQ(HttpSuccessText(cmd), std::string(kinds[cmd]) + " Succeeded");
        EXPECT_EQ(HttpFailureText(cmd), std::string(kinds[cmd]) + " Failed");
    }
    // -1 and 13 lie just outside the table on either side; numbers without a text give an empty
    // string.
    for (const int other : {-1, 13, 1000}) {
        EXPECT_EQ(HttpSuccessText(other), "");
        EXPECT_EQ(HttpFailureText(other), "");
    }
    EXPECT_EQ(HttpProgressText("N", 512, 900), "N 512 of 900 ");
    // Both numbers exceed 4294967295, the largest 32-bit value. A 32-bit count would wrap
    // 5000000000 to 705032704.
    EXPECT_EQ(HttpProgressText("big", 5000000000u, 6000000000u), "big 5000000000 of 6000000000 ");
    EXPECT_EQ(MakeHttpBaseUrl("patch.example.test:8080"), "http://patch.example.test:8080/");
}

TEST(HttpHandlersTest, DisconnectLeavesAVanishedStatusLineAlone) {
    HttpClient client;
    HttpWindowState state;
    HttpWindowHandlers handlers(state, client);
    handlers.OnConnect();
    EXPECT_TRUE(state.connected);
    // With the status line gone, the disconnect still clears the connected flag but writes no
    // text, so "Connected" stays.
    state.statusLineExists = false;
    handlers.OnDisconnect();
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.status, "Connected");
}

// What a sink was given, attempt by attempt.
struct RecordingSink : FetchSink {
    std::vector<std::string> attempts;  // each attempt's bytes, a new one at every Restart
    // Counts Body calls over all attempts; Restart does not reset it.
    std::size_t pieces = 0;
    void Restart() override { attempts.emplace_back(); }
    void Body(std::string_view bytes) override {
        // Relies on Restart having come before the first Body, as back() needs an entry to append
        // to.
        attempts.back().append(bytes);
        ++pieces;
    }
};

// Streamed into a sink, a get keeps the attempts, the request bytes, the texts and the
// progress of a get into memory, and holds nothing: the body arrives in pieces, a failed
// attempt's bytes are restarted over, and a body past the size limit stops there.
TEST_F(HttpGetToStreamTest, ASinkGetsEachAttemptsBodyAsItArrives) {
    // 300 * 1024 is 307200, the length written out in the second reply's header; the two must
    // agree.
    const std::string body(300 * 1024, 's');
    server.Push(FakeHttpServer::Reply("HTTP/1.0 503 Busy", {"Content-Length: 4"}, "busy"));
    server.Push({FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 307200\r\n\r\n" +
                                      body.substr(0, 1000)),
                 FakeHttpServer::Pause(50), FakeHttpServer::Send(body.substr(1000))});
    std::vector<std::uint64_t> progress;
    state.stage = kStageUpdating;
    handlers.SetProgressDisplay([] { return std::string("s.bin"); },
                                [&](const HttpProgress& p) { progress.push_back(p.position); });
    // MaxBody is no bound of a body streamed to disk with a size limit: the limit is.
    client.SetMaxBody(1024);
    RecordingSink sink;
    // The limit equals the body's size, so a body that just reaches it must still pass.
    HttpGetToSink(client, state, "s.bin", sink, body.size());

    ASSERT_TRUE(state.getSucceeded);
    ASSERT_EQ(sink.attempts.size(), 2u);
    EXPECT_EQ(sink.attempts[0], "busy");
    EXPECT_EQ(sink.attempts[1], body);
    // At least one piece comes from the "busy" reply, and the pause splits the good body into at
    // least two more.
    EXPECT_GE(sink.pieces, 3u);
    EXPECT_TRUE(client.Body().empty());
    // Counts the last attempt alone: 307200, without the 4 bytes of "busy".
    EXPECT_EQ(client.BytesReceived(), body.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), body.size());
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, 35), "GET /s.bin HTTP/1.0\r\nHost: 127.0.0.");
    EXPECT_EQ(
        handlers.statuses,
        (std::vector<std::string>{"Host resolved", "Connected", "Get Failed", "Disconnected",
                                  "Host resolved", "Connected", "Get Succeeded", "Disconnected"}));

    // Past the size limit the sink is given nothing more, attempt after attempt.
    for (int i = 0; i < 3; ++i) {
        // No length is announced, so the excess can only be noticed from the bytes as they arrive.
        server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {}, body));
    }
    RecordingSink over;
    HttpGetToSink(client, state, "s.bin", over, 5000);
    EXPECT_FALSE(state.getSucceeded);
    EXPECT_EQ(state.lastError, make_error_code(HttpError::BodyOverSize));
    ASSERT_EQ(over.attempts.size(), 3u);
    for (const std::string& attempt : over.attempts) {
        EXPECT_LE(attempt.size(), 5000u);
    }
    // Bytes read past the limit are counted although the sink is not given them.
    EXPECT_GT(client.BytesReceived(), 5000u);

    // The sink is for those gets only: the next get holds its body again.
    server.Push(FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 3"}, "abc"));
    std::string buffer;
    HttpGetToStream(client, state, "list", buffer);
    EXPECT_EQ(buffer, "abc");
    // Had the sink stayed attached, this get would have called Restart and made a fourth entry.
    EXPECT_EQ(over.attempts.size(), 3u);
}

}  // namespace
}  // namespace orvane::net
