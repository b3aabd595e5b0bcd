// The HTTP client and the fetch pool against a real nginx that the test run starts on loopback
// (tests/support/nginx_start.sh): byte-exact downloads, a missing file, many files over a few
// kept connections (counted in nginx's log) and the rest of a file continued.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "net/http_fetch_pool.h"
#include "net/http_handlers.h"

namespace orvane::net {
namespace {

// Binary mode keeps line ends unchanged, which the byte comparison relies on. A file that cannot
// be opened gives an empty string, and callers have to check for that themselves.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HttpNginxTest : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can rely
    // on a set base URL.
    void SetUp() override {
        const char* dir = std::getenv("ORVANE_NGINX_DIR");
        if (dir == nullptr) {
            GTEST_SKIP() << "ORVANE_NGINX_DIR is not set; ctest starts nginx and sets it";
        }
        m_dir = dir;
        const std::string port = ReadFile(m_dir + "/port");
        ASSERT_FALSE(port.empty()) << "nginx is not running in " << m_dir;
        // Only the first line of the port file is used: "8080\n" gives "8080". Without a line
        // break find returns npos and substr takes the whole text.
        state.httpBaseUrl = MakeHttpBaseUrl("127.0.0.1:" + port.substr(0, port.find('\n')));
        client.SetEvents(&handlers);
        client.SetTimeOut(10000);
    }

    std::string Document(const std::string& name) const { return ReadFile(m_dir + "/www/" + name); }

    struct Logged {
        std::string uri;
        int status = 0;
        std::uint64_t bytes = 0;
        std::uint64_t connection = 0;
    };
    // The logged requests whose URI holds `mark`, once there are `count` of them (nginx logs a
    // request after its last byte went out, which may be a moment after it arrived here).
    std::vector<Logged> LoggedWith(const std::string& mark, std::size_t count) const {
        std::vector<Logged> found;
        for (int tries = 0; tries < 500; ++tries) {
            found.clear();
            std::istringstream log(ReadFile(m_dir + "/access.log"));
            Logged line;
            int onConnection = 0;
            while (log >> line.uri >> line.status >> line.bytes >> line.connection >>
                   onConnection) {
                if (line.uri.find(mark) != std::string::npos)
                    found.push_back(line);
            }
            if (found.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return found;
    }
    std::string Base() const { return state.httpBaseUrl; }

    HttpClient client;
    HttpWindowState state;
    HttpWindowHandlers handlers{state, client};

private:
    std::string m_dir;
};

TEST_F(HttpNginxTest, DownloadsAreByteExact) {
    // One client and one state serve all three downloads, so the counts checked below must start
    // afresh with each get.
    for (const char* name : {"empty.bin", "small.txt", "big.bin"}) {
        SCOPED_TRACE(name);
        const std::string expected = Document(name);
        // An empty result for the other two names would mean that the document could not be read,
        // and the comparison would then have nothing to compare.
        ASSERT_TRUE(std::string(name) == "empty.bin" || !expected.empty());
        std::string buffer = "old";
        HttpGetToStream(client, state, name, buffer);
        ASSERT_TRUE(state.getSucceeded);
        EXPECT_EQ(client.ReplyCode(), 200);
        EXPECT_EQ(client.ByteTotal(), expected.size());
        EXPECT_EQ(client.BytesReceived(), expected.size());
        // EXPECT_TRUE with a size message is used because EXPECT_EQ would print both bodies in
        // full on a mismatch.
        EXPECT_TRUE(buffer == expected) << "body of " << buffer.size() << " bytes differs";
        EXPECT_FALSE(state.connected);
    }
    // The first download advances the stage and the following two leave it there.
    EXPECT_EQ(state.stage, kStageListFetchedOverHttp);
}

TEST_F(HttpNginxTest, MissingFileFailsThreeTimes) {
    std::string buffer = "old";
    HttpGetToStream(client, state, "update3.dat", buffer);
    EXPECT_FALSE(state.getSucceeded);
    EXPECT_EQ(client.ReplyCode(), 404);
    EXPECT_EQ(buffer, "old");
    // nginx's error page is the last body received.
    EXPECT_NE(client.Body().find("404"), std::string::npos);
}

class StringSink : public FetchSink {
public:
    void Restart() override {
        ++restarts;
        body.clear();
    }
    void Body(std::string_view bytes) override { body.append(bytes); }
    std::uint64_t HeldBytes() const override { return body.size(); }
    std::string body;
    int restarts = 0;
};

TEST_F(HttpNginxTest, ManyFilesTravelOverAFewKeptConnections) {
    const std::string mark = "keepalive-" + std::to_string(::getpid());
    const std::vector<std::string> names = {"small.txt", "empty.bin", "big.bin"};
    constexpr std::size_t kGets = 300;
    HttpFetchPool pool(10000, 3);
    pool.SetPersistent(true, 4);
    std::vector<StringSink> sinks(kGets);
    std::vector<FetchPool::Id> ids;
    for (std::size_t i = 0; i < kGets; ++i) {
        // big.bin a few times only: it is 64 MiB.
        const std::string& name = i % 100 == 50 ? names[2] : names[i % 2];
        ids.push_back(pool.Start(Base() + name + "?" + mark + "-" + std::to_string(i), sinks[i],
                                 Document(name).size()));
    }
    for (const auto id : ids)
        pool.Wait(id);
    for (std::size_t i = 0; i < kGets; ++i) {
        SCOPED_TRACE(i);
        const std::string& name = i % 100 == 50 ? names[2] : names[i % 2];
        ASSERT_TRUE(pool.Result(ids[i]).succeeded) << pool.Result(ids[i]).error.message();
        EXPECT_TRUE(sinks[i].body == Document(name));
    }
    EXPECT_TRUE(pool.Persistent());
    EXPECT_EQ(pool.ConnectionsOpened(), 4u);
    const std::vector<Logged> logged = LoggedWith(mark, kGets);
    ASSERT_EQ(logged.size(), kGets);
    std::map<std::uint64_t, int> perConnection;
    for (const Logged& line : logged)
        ++perConnection[line.connection];
    EXPECT_EQ(perConnection.size(), 4u);
}

TEST_F(HttpNginxTest, TheRestOfAFileIsFetchedAfterTheHeldPart) {
    const std::string big = Document("big.bin");
    ASSERT_GT(big.size(), 1000u);
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "one request per connection");
        const std::string mark = "range-" + std::to_string(::getpid()) + (persistent ? "-p" : "-s");
        HttpFetchPool pool(10000, 1);
        pool.SetPersistent(persistent);
        StringSink sink;
        const std::size_t held = big.size() * 9 / 10 + 1;
        sink.body = big.substr(0, held);
        const auto id = pool.Start(Base() + "big.bin?" + mark, sink, big.size());
        pool.Wait(id);
        ASSERT_TRUE(pool.Result(id).succeeded) << pool.Result(id).error.message();
        EXPECT_EQ(pool.Result(id).replyCode, 206);
        EXPECT_EQ(sink.restarts, 0);
        EXPECT_TRUE(sink.body == big);
        const std::vector<Logged> logged = LoggedWith(mark, 1);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].status, 206);
        EXPECT_EQ(logged[0].bytes, big.size() - held);
    }
}

}  // namespace
}  // namespace orvane::net
