// Downloads and listings against a real vsftpd, which the test run starts on loopback
// (tests/support/vsftpd_start.sh) and names in ORVANE_VSFTPD_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace orvane::net {
namespace {

// Binary mode keeps line ends as they are on disk. A missing file and an empty one both read as an
// empty string, so a test that must tell them apart asks the directory instead.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ASSERT_TRUE can only be used in a function returning void, hence no result here. When it fails
// it leaves this function alone; the calling test goes on, with the failure recorded.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Bytes that no line-end conversion or truncation could leave unchanged.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < size; ++i) {
        // One step of a linear congruential generator. Unsigned overflow wraps modulo 2^64, which
        // the arithmetic relies on, and a fixed start makes equal sizes give equal bytes on each
        // run.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top eight bits are taken because the low bits of such a generator repeat after very
        // few steps.
        bytes[i] = static_cast<char>(state >> 56);
    }
    return bytes;
}

// Keeps listing lines apart from events, so a test can search the one and compare the other
// exactly. The client pointer is filled in after construction, and must be set before a transfer
// starts, since OnTransactionStart reads through it.
class Recorder : public FtpEvents {
public:
    FtpClient* client = nullptr;
    std::vector<std::string> listing;
    std::vector<std::string> events;
    void OnConnect() override { events.push_back("Connect"); }
    void OnTransactionStart() override {
        // The total is read at the moment of the event, so the entry proves that the size was
        // already known when the transfer began, not merely after it ended.
        events.push_back("TransactionStart " + std::to_string(client->BytesTotal()));
    }
    void OnListItem(const std::string& line) override { listing.push_back(line); }
    void OnFailure(bool&, int transType) override {
        events.push_back("Failure " + std::to_string(transType));
    }
};

class FtpVsftpd : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ORVANE_VSFTPD_DIR");
        if (!dir) {
            // A skip in SetUp also keeps the test body from running, so a run by hand without the
            // server reports skipped tests and not failed ones.
            GTEST_SKIP() << "ORVANE_VSFTPD_DIR is not set (vsftpd is started by ctest)";
        }
        m_root = std::string(dir) + "/root/";
        std::ifstream address(std::string(dir) + "/address");
        std::string host;
        int port = 0;
        // The address file holds the host and the port separated by white space. A missing or
        // half-written file makes the extraction false and stops the test before it tries to
        // connect.
        ASSERT_TRUE(address >> host >> port) << "vsftpd did not start";
        events.client = &client;
        client.SetHost(host);
        client.SetPort(port);
        client.SetTimeOut(10000);
        client.SetUserID("anonymous");
        client.SetPassword("-");
        client.Connect();
        ASSERT_TRUE(client.Connected());
        // Drops what connecting and logging in recorded, so that tests compare only the events of
        // their own commands.
        events.events.clear();
    }

    // A file in the login directory; each test uses names of its own, since the tests run
    // in parallel against the one server.
    std::string Publish(const std::string& name, const std::string& bytes) {
        WriteAll(m_root + name, bytes);
        return name;
    }

    test::TempDir dir;
    // Declared before the client, which is built with its address, and so also destroyed after it.
    Recorder events;
    FtpClient client{&events};

private:
    std::string m_root;
};

TEST_F(FtpVsftpd, DownloadsAreByteExactAndTheAnnouncedSizeIsTheFileSize) {
    // Size 0 checks that an empty transfer still succeeds and announces itself. Both sizes go over
    // one login, so the second download also shows that the session survives the first.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        const std::string name = Publish("exact-" + std::to_string(size) + ".bin", bytes);
        events.events.clear();
        client.Download(name, dir.Path() + name);
        EXPECT_EQ(ReadAll(dir.Path() + name), bytes);
        EXPECT_EQ(client.BytesTotal(), static_cast<std::int64_t>(size));
        EXPECT_EQ(events.events,
                  std::vector<std::string>{"TransactionStart " + std::to_string(size)});
    }
}

TEST_F(FtpVsftpd, A64MiBDownloadArrivesWhole) {
    const std::size_t size = 64u << 20;
    const std::string bytes = Pattern(size);
    const std::string name = Publish("large.bin", bytes);
    client.Download(name, dir.Path() + "big.bin");
    EXPECT_EQ(client.BytesTotal(), static_cast<std::int64_t>(size));
    EXPECT_EQ(client.BytesRecvd(), static_cast<std::int64_t>(size));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 64 MiB strings on a mismatch.
    EXPECT_TRUE(ReadAll(dir.Path() + "big.bin") == bytes);
}

TEST_F(FtpVsftpd, TheListingNamesTheLoginDirectory) {
    const std::string name = Publish("listed.dat", "x");
    client.NameList();
    // Searches for the name and does not compare the whole list, because tests running in parallel
    // put files of their own in the same directory. An exact match also shows that the line end
    // was taken off.
    EXPECT_NE(std::find(events.listing.begin(), events.listing.end(), name), events.listing.end());
    EXPECT_EQ(client.BytesTotal(), 0);
    EXPECT_TRUE(client.Connected());
}

TEST_F(FtpVsftpd, AMissingFileFailsWithTheServersReply) {
    try {
        client.Download("no-such-file.dat", dir.Path() + "missing");
        ADD_FAILURE() << "downloaded";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "550 Failed to open file.");
    }
    // The failure is the sole event: a refused file never reaches the start of a transaction.
    EXPECT_EQ(events.events, std::vector<std::string>{"Failure 8"});
    EXPECT_EQ(client.BytesTotal(), 0);
    // A refused download must not leave an empty local file behind, which could pass for a
    // finished one.
    EXPECT_FALSE(dir.Exists("missing"));
    EXPECT_TRUE(client.Connected());
}

}  // namespace
}  // namespace orvane::net
