#include <gtest/gtest.h>

#include <asio.hpp>

#include <atomic>
#include <string>
#include <thread>

#include "net/pump_gap.h"
#include "net/socket_io.h"

namespace orvane::net {
namespace {

// A loopback connection: `client` is driven by the SocketIo under test, `server` is written
// to directly by the test.
class NetCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so Connect has to be given the endpoint read
        // back from the acceptor.
        tcp::acceptor acceptor(m_serverContext, {asio::ip::make_address_v4("127.0.0.1"), 0});
        std::vector<tcp::endpoint> endpoints{acceptor.local_endpoint()};
        // accept() blocks until the client arrives, so it waits in a thread of its own while this
        // one connects.
        std::thread accepting([&] { acceptor.accept(m_server); });
        ASSERT_FALSE(m_io.Connect(m_client, endpoints));
        accepting.join();
    }

    void Send(const std::string& bytes) { asio::write(m_server, asio::buffer(bytes)); }

    // Each context is declared before the socket built on it: members are destroyed in reverse
    // order, and a socket must not outlive its context.
    asio::io_context m_serverContext;
    tcp::socket m_server{m_serverContext};
    SocketIo m_io;
    tcp::socket m_client{m_io.Context()};
};

TEST_F(NetCoreTest, ReadsLinesWithTheirEndsAndTheRestAfterThem) {
    Send("one\r\ntwo\nthree");
    // Ending the sending side lets the reader hand out "three" without a line end; the call after
    // it reports eof.
    m_server.shutdown(tcp::socket::shutdown_send);
    LineReader reader(m_io, m_client);
    std::string line;
    ASSERT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "one\r\n");
    ASSERT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "two\n");
    ASSERT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, "three");
    EXPECT_EQ(reader.ReadLine(line), asio::error::eof);
    EXPECT_EQ(StripLineEnd("a\r\n"), "a");
    EXPECT_EQ(StripLineEnd("a\n"), "a");
    EXPECT_EQ(StripLineEnd("a\r"), "a\r");
}

TEST_F(NetCoreTest, LineLimitHoldsWhateverThePeerSends) {
    // The limit counts the line end: kMaxLineLength - 1 letters and '\n' make a line of exactly
    // kMaxLineLength bytes, which is still accepted.
    const std::string exact(kMaxLineLength - 1, 'x');
    Send(exact + "\n");
    LineReader reader(m_io, m_client);
    std::string line;
    ASSERT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line.size(), kMaxLineLength);
    // One byte more than the limit.
    std::thread sender([&] {
        asio::error_code ignored;
        asio::write(m_server, asio::buffer(std::string(kMaxLineLength, 'y') + "\n"), ignored);
    });
    EXPECT_EQ(reader.ReadLine(line), NetError::LineTooLong);
    sender.join();
}

TEST_F(NetCoreTest, AMebibyteWithoutLineEndFailsWithinTheLimit) {
    LineReader reader(m_io, m_client);
    std::string line;
    std::thread flood([&] {
        asio::error_code ignored;
        asio::write(m_server, asio::buffer(std::string(1 << 20, 'z')), ignored);
    });
    EXPECT_EQ(reader.ReadLine(line), NetError::LineTooLong);
    // The writer is unblocked from this end: the server's socket is the writer's alone.
    m_client.close();
    flood.join();
}

TEST_F(NetCoreTest, AWaitEndsWithTheTimeOutAndPumpsMeanwhile) {
    PumpGapMeter meter;
    m_io.SetTimeOut(200);
    char byte = 0;
    std::size_t received = 0;
    EXPECT_EQ(m_io.ReadSome(m_client, &byte, 1, received), NetError::TimedOut);
    EXPECT_EQ(received, 0u);
    EXPECT_GT(meter.Calls(), 0);
    // The socket stays usable after a time-out.
    Send("k");
    m_io.SetTimeOut(0);
    ASSERT_FALSE(m_io.ReadSome(m_client, &byte, 1, received));
    EXPECT_EQ(byte, 'k');
}

// The stop flag ends a wait from another thread: set before the read or while it waits, the
// read ends with operation_aborted, not by its (long) time-out, and the socket stays usable.
TEST_F(NetCoreTest, TheStopFlagEndsAWaitFromAnotherThread) {
    m_io.SetTimeOut(60000);
    std::atomic<bool> stop{false};
    m_io.SetStopFlag(&stop);
    char byte = 0;
    std::size_t received = 0;
    std::thread stopper([&stop] { stop = true; });
    EXPECT_EQ(m_io.ReadSome(m_client, &byte, 1, received), asio::error::operation_aborted);
    stopper.join();
    EXPECT_EQ(received, 0u);
    // Still set: the next wait ends at once too, also one that would have data.
    Send("k");
    EXPECT_EQ(m_io.ReadSome(m_client, &byte, 1, received), asio::error::operation_aborted);
    EXPECT_EQ(m_io.WriteAll(m_client, "x"), asio::error::operation_aborted);
    m_io.SetStopFlag(nullptr);
    ASSERT_FALSE(m_io.ReadSome(m_client, &byte, 1, received));
    EXPECT_EQ(byte, 'k');
}

TEST(NetCoreResolve, DottedAddressIsUsedDirectlyAndAnUnknownNameFails) {
    SocketIo io;
    std::vector<tcp::endpoint> endpoints;
    ASSERT_FALSE(io.Resolve("127.0.0.9", 21, endpoints));
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_EQ(endpoints[0], tcp::endpoint(asio::ip::make_address_v4("127.0.0.9"), 21));
    io.SetTimeOut(5000);
    // The vector still holds the address found above, so its being empty afterwards shows that a
    // failed Resolve drops old results.
    EXPECT_TRUE(io.Resolve("no-such-host.invalid", 21, endpoints));
    EXPECT_TRUE(endpoints.empty());
}

}  // namespace
}  // namespace orvane::net
