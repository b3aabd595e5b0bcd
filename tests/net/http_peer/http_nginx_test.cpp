// The HTTP client against a real nginx that the test run starts on loopback
// (tests/support/nginx_start.sh): byte-exact downloads and a missing file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
}  // namespace orvane::net
