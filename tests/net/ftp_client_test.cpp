#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "platform/error.h"
#include "platform/pump.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/stalled_listener.h"
#include "tests/support/temp_dir.h"

namespace orvane::net {
namespace {

using test::FakeFtpServer;
using Response = FakeFtpServer::Response;
using Transfer = FakeFtpServer::Transfer;

// Records the events in order, with the byte total where a handler would read it.
class Recorder : public FtpEvents {
public:
    FtpClient* client = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> listing;
    int packets = 0;

    void OnConnect() override { events.push_back("Connect"); }
    void OnDisconnect() override { events.push_back("Disconnect"); }
    void OnConnectionFailed() override { events.push_back("ConnectionFailed"); }
    void OnHostResolved() override { events.push_back("HostResolved"); }
    void OnInvalidHost(bool& handled) override {
        events.push_back(handled ? "InvalidHost handled" : "InvalidHost");
    }
    void OnTransactionStart() override {
        events.push_back("TransactionStart " + std::to_string(client->BytesTotal()));
    }
    void OnTransactionStop() override {
        events.push_back("TransactionStop " + std::to_string(client->BytesTotal()));
    }
    void OnPacketRecvd() override {
        // Blocks are counted, not listed: their number depends on the system.
        if (packets++ == 0) {
            events.push_back("PacketRecvd");
        }
    }
    void OnListItem(const std::string& line) override {
        events.push_back("ListItem");
        listing.push_back(line);
    }
    void OnFailure(bool& handled, int transType) override {
        events.push_back((handled ? "Failure handled " : "Failure ") + std::to_string(transType));
    }
};

// The PORT argument carries a port of the system's choice; everything else is exact.
std::string MaskPort(std::string dialogue) {
    for (std::size_t at = dialogue.find("PORT "); at != std::string::npos;
         at = dialogue.find("PORT ", at + 1)) {
        const std::size_t end = dialogue.find("\r\n", at);
        const std::size_t last = end == std::string::npos ? end : dialogue.rfind(',', end);
        const std::size_t high = last == std::string::npos || last <= at
                                     ? std::string::npos
                                     : dialogue.rfind(',', last - 1);
        if (high != std::string::npos && high > at) {
            dialogue.replace(high + 1, end - high - 1, "p,p");
        }
    }
    return dialogue;
}

Response Reply(std::string text) {
    Response response;
    response.reply = std::move(text);
    return response;
}

Response Sends(std::string reply, std::string data, std::string finalReply) {
    Response response = Reply(std::move(reply));
    response.transfer = Transfer{};
    response.transfer->data = std::move(data);
    response.finalReply = std::move(finalReply);
    return response;
}

// Runs an operation that must fail and returns its error text.
template <typename Operation>
std::string FailureOf(Operation operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.what();
    }
    ADD_FAILURE() << "the operation did not fail";
    return {};
}

// A client of its own with its events recorded, aimed at `host`:`port`.
struct RecordedClient {
    RecordedClient(const std::string& host, int port, int timeOut) {
        recorder.client = &ftp;
        ftp.SetHost(host);
        ftp.SetPort(port);
        ftp.SetTimeOut(timeOut);
    }
    Recorder recorder;
    FtpClient ftp{&recorder};
};

class FtpClientTest : public ::testing::Test {
protected:
    FtpClientTest() { events.client = &client; }

    // A server that logs in anonymous users with 331 and the password "-".
    void LogIn(int timeOut = 5000) {
        server.On("USER", Reply("331 Please specify the password.\r\n"));
        server.On("PASS", Reply("230 Login successful.\r\n"));
        server.Start();
        Aim(timeOut);
        client.Connect();
        events.events.clear();
    }

    void Aim(int timeOut) {
        client.SetHost(server.Address());
        client.SetPort(server.Port());
        client.SetTimeOut(timeOut);
        client.SetUserID("anonymous");
        client.SetPassword("-");
    }

    // What the client sent, once it has gone (so the last thing a test asks).
    std::string Dialogue() {
        m_owned.reset();
        return MaskPort(server.Recorded());
    }

    static constexpr const char* kLogin = "USER anonymous\r\nPASS -\r\n";

    test::TempDir dir;
    FakeFtpServer server;
    Recorder events;

private:
    std::unique_ptr<FtpClient> m_owned = std::make_unique<FtpClient>(&events);

protected:
    FtpClient& client = *m_owned;
};

using Events = std::vector<std::string>;

TEST_F(FtpClientTest, LogsInAndSendsThePasswordOnlyAfter331) {
    struct Row {
        const char* name;
        Response greeting;
        std::vector<Response> user;
        std::vector<Response> pass;
        const char* password;
        const char* sent;
        Events expected;
        const char* error;  // nullptr: the connect succeeds
    };
    const Response ready = Reply("220 ready\r\n");
    // clang-format off
    const Row rows[] = {
        {"331 then 230", ready, {Reply("331 Password?\r\n")}, {Reply("230 In.\r\n")}, "-",
         "USER anonymous\r\nPASS -\r\n", {"HostResolved", "Connect"}, nullptr},
        {"230 right away", ready, {Reply("230 In.\r\n")}, {}, "-", "USER anonymous\r\n",
         {"HostResolved", "Connect"}, nullptr},
        {"empty password", ready, {Reply("331 Password?\r\n")}, {Reply("230 In.\r\n")}, "",
         "USER anonymous\r\nPASS \r\n", {"HostResolved", "Connect"}, nullptr},
        {"multi-line greeting",
         Reply("220-Welcome\r\n   to the server\r\n220-rules\r\n220 ready\r\n"),
         {Reply("230 In.\r\n")}, {}, "-", "USER anonymous\r\n", {"HostResolved", "Connect"},
         nullptr},
        {"3xx other than 331 sends no PASS", ready, {Reply("332 Need account.\r\n")}, {}, "-",
         "USER anonymous\r\n", {"HostResolved", "Connect"}, nullptr},
        {"USER 530", ready, {Reply("530 This FTP server is anonymous only.\r\n")}, {}, "-",
         "USER anonymous\r\nQUIT\r\n", {"HostResolved", "ConnectionFailed", "Disconnect"},
         "530 This FTP server is anonymous only."},
        {"USER 421", ready, {Reply("421 Too many users.\r\n")}, {}, "-",
         "USER anonymous\r\nQUIT\r\n", {"HostResolved", "ConnectionFailed", "Disconnect"},
         "421 Too many users."},
        {"USER 400 is no rejection", ready, {Reply("400 Odd.\r\n")}, {}, "-",
         "USER anonymous\r\n", {"HostResolved", "Connect"}, nullptr},
        {"PASS 530", ready, {Reply("331 Password?\r\n")}, {Reply("530 Login incorrect.\r\n")},
         "-", "USER anonymous\r\nPASS -\r\nQUIT\r\n",
         {"HostResolved", "ConnectionFailed", "Disconnect"}, "530 Login incorrect."},
        {"PASS 599", ready, {Reply("331 Password?\r\n")}, {Reply("599 No.\r\n")}, "-",
         "USER anonymous\r\nPASS -\r\nQUIT\r\n",
         {"HostResolved", "ConnectionFailed", "Disconnect"}, "599 No."},
        {"garbage answer to USER", ready, {Reply("\x01\xff\x7f garbage\r\n")}, {}, "-",
         "USER anonymous\r\nQUIT\r\n", {"HostResolved", "Disconnect"},
         "The server sent a reply without a reply code"},
        {"server hangs up instead of answering USER", ready, {[] {
             Response r;
             r.hangUp = true;
             return r;
         }()},
         {}, "-", "USER anonymous\r\n", {"HostResolved", "Disconnect"},
         "The server closed the connection"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFtpServer fake;
        fake.Greeting(row.greeting);
        for (const Response& r : row.user) {
            fake.On("USER", r);
        }
        for (const Response& r : row.pass) {
            fake.On("PASS", r);
        }
        fake.Start();
        Recorder recorder;
        std::string error;
        {
            FtpClient ftp(&recorder);
            recorder.client = &ftp;
            ftp.SetHost(fake.Address());
            ftp.SetPort(fake.Port());
            ftp.SetTimeOut(5000);
            ftp.SetUserID("anonymous");
            ftp.SetPassword(row.password);
            if (row.error) {
                error = FailureOf([&] { ftp.Connect(); });
                EXPECT_FALSE(ftp.Connected());
            } else {
                ftp.Connect();
                EXPECT_TRUE(ftp.Connected());
            }
        }
        EXPECT_EQ(recorder.events, row.expected);
        EXPECT_EQ(fake.Recorded(), row.sent);
        if (row.error) {
            EXPECT_EQ(error, row.error);
        }
    }
}

TEST_F(FtpClientTest, AnUnknownHostFiresInvalidHostAndARefusedConnectFiresConnectionFailed) {
    client.SetHost("no-such-host.invalid");
    client.SetPort(21);
    client.SetTimeOut(5000);
    EXPECT_FALSE(FailureOf([&] { client.Connect(); }).empty());
    EXPECT_EQ(events.events, Events{"InvalidHost"});

    // A port that was just free refuses the connection.
    events.events.clear();
    std::uint16_t closedPort = 0;
    {
        asio::io_context context;
        tcp::acceptor probe(context, {asio::ip::make_address_v4("127.0.0.1"), 0});
        closedPort = probe.local_endpoint().port();
    }
    client.SetHost("127.0.0.1");
    client.SetPort(closedPort);
    EXPECT_FALSE(FailureOf([&] { client.Connect(); }).empty());
    EXPECT_EQ(events.events, (Events{"HostResolved", "ConnectionFailed"}));
    EXPECT_FALSE(client.Connected());
}

TEST_F(FtpClientTest, NameListTrimsLineEndsAndSetsTheByteTotalFromTheReply) {
    server.On("NLST", Sends("150 Here comes the directory listing (77 bytes).\r\n",
                            "update3.dat\r\n\r\nA\nab\nbulletin.htm\nUPDATE3.DAT\r\nlast",
                            "226 Directory send OK.\r\n"));
    LogIn();
    client.NameList();
    EXPECT_EQ(events.listing, (std::vector<std::string>{"update3.dat", "\r\n", "A\n", "ab",
                                                        "bulletin.htm", "UPDATE3.DAT", "last"}));
    EXPECT_EQ(events.events,
              (Events{"TransactionStart 77", "ListItem", "ListItem", "ListItem", "ListItem",
                      "ListItem", "ListItem", "ListItem", "TransactionStop 77"}));
    EXPECT_EQ(client.BytesTotal(), 0);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(Dialogue(), std::string(kLogin) + "PORT 127,0,0,1,p,p\r\nNLST\r\n");
}

TEST_F(FtpClientTest, ARefusedNameListFailsWithTheReplyAndNoEvent) {
    server.On("NLST", Reply("550 No files found.\r\n"));
    LogIn();
    EXPECT_EQ(FailureOf([&] { client.NameList(); }), "550 No files found.");
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(Dialogue(), std::string(kLogin) + "PORT 127,0,0,1,p,p\r\nNLST\r\n");
}

TEST_F(FtpClientTest, DownloadWritesTheFileAndReportsTheSizeAroundTheTransfer) {
    std::string body;
    for (int i = 0; i < 300000; ++i) {
        body += static_cast<char>(i * 7 + i / 256);
    }
    server.On("RETR", Sends("150 Opening BINARY mode data connection for a.gz (123 bytes).\r\n",
                            body, "226 Transfer complete.\r\n"));
    LogIn();
    const std::string path = dir.Path() + "a.gz";
    client.Download("a.gz", path);
    EXPECT_EQ(dir.Read("a.gz"), body);
    const std::string size = std::to_string(body.size());
    // The first stop still sees the announced size; then the size is what arrived.
    EXPECT_EQ(events.events, (Events{"TransactionStart 123", "PacketRecvd", "TransactionStop 123",
                                     "TransactionStop " + size}));
    EXPECT_EQ(client.BytesTotal(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(client.BytesRecvd(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(Dialogue(), std::string(kLogin) + "PORT 127,0,0,1,p,p\r\nRETR a.gz\r\n");
}

TEST_F(FtpClientTest, TheSizeMayComeOnAnyLineOfAMultiLineReplyOrNotAtAll) {
    struct Row {
        const char* name;
        const char* reply;
        std::int64_t announced;
    } rows[] = {
        {"second line", "150-Opening data connection\r\n150-for x (1234 bytes)\r\n150 go\r\n",
         1234},
        {"first line wins", "150-x (5 BYTES)\r\n 7 bytes\r\n150 go\r\n", 5},
        {"no size", "150 Opening data connection.\r\n", 0},
        {"size too large", "150 x (99999999999999999999 bytes)\r\n", 0},
    };
    for (const Row& row : rows) {
        server.On("RETR", Sends(row.reply, "hello", "226 OK\r\n"));
    }
    LogIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        events.events.clear();
        client.Download("x", dir.Path() + "x");
        const std::string announced = std::to_string(row.announced);
        EXPECT_EQ(events.events, (Events{"TransactionStart " + announced, "PacketRecvd",
                                         "TransactionStop " + announced, "TransactionStop 5"}));
        events.packets = 0;
        EXPECT_EQ(client.BytesTotal(), 5);
    }
}

TEST_F(FtpClientTest, ARefusedDownloadLeavesTheFileAloneAndTheByteTotalZero) {
    server.On("RETR", Sends("150 x (5 bytes)\r\n", "hello", "226 OK\r\n"));
    server.On("RETR", Reply("550 Failed to open file.\r\n"));
    server.On("PORT", Reply("200 OK\r\n"));
    server.On("PORT", Reply("200 OK\r\n"));
    server.On("PORT", Reply("500 Illegal PORT command.\r\n"));
    LogIn();
    dir.Write("keep.dat", "old bytes");
    client.Download("x", dir.Path() + "x");
    events.events.clear();
    EXPECT_EQ(FailureOf([&] { client.Download("missing", dir.Path() + "keep.dat"); }),
              "550 Failed to open file.");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_EQ(client.BytesTotal(), 0);
    EXPECT_EQ(dir.Read("keep.dat"), "old bytes");
    EXPECT_TRUE(client.Connected());

    events.events.clear();
    EXPECT_EQ(FailureOf([&] { client.Download("y", dir.Path() + "y"); }),
              "500 Illegal PORT command.");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_FALSE(dir.Exists("y"));
    EXPECT_EQ(Dialogue(), std::string(kLogin) +
                              "PORT 127,0,0,1,p,p\r\nRETR x\r\n"
                              "PORT 127,0,0,1,p,p\r\nRETR missing\r\n"
                              "PORT 127,0,0,1,p,p\r\n");
}

TEST_F(FtpClientTest, WithoutAConnectionADownloadFailsWithAnEventAndANameListWithout) {
    EXPECT_EQ(FailureOf([&] { client.Download("x", dir.Path() + "x"); }), "Not connected");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_FALSE(dir.Exists("x"));
    events.events.clear();
    EXPECT_EQ(FailureOf([&] { client.NameList(); }), "Not connected");
    EXPECT_TRUE(events.events.empty());
}

TEST_F(FtpClientTest, OnlyTheServerMayOpenTheDataConnection) {
    Response retr = Sends("150 x (4 bytes)\r\n", "real", "226 OK\r\n");
    retr.transfer->strayAddress = "127.0.0.2";
    server.On("RETR", retr);
    Response nlst = Sends("150 list\r\n", "update3.dat\r\n", "226 OK\r\n");
    nlst.transfer->strayAddress = "127.0.0.2";
    server.On("NLST", nlst);
    LogIn();
    client.Download("x", dir.Path() + "x");
    EXPECT_EQ(dir.Read("x"), "real");
    client.NameList();
    EXPECT_EQ(events.listing, std::vector<std::string>{"update3.dat"});

    // The listener lived for that one transfer: its port takes no connection now.
    asio::io_context context;
    tcp::socket late(context);
    asio::error_code error;
    late.connect(server.LastDataTarget(), error);
    EXPECT_EQ(error, asio::error::connection_refused);
}

TEST_F(FtpClientTest, ACutTransferIsAFailureAndKeepsWhatArrived) {
    struct Row {
        const char* name;
        Transfer::End end;
        const char* finalReply;
    } rows[] = {
        {"data connection reset", Transfer::End::Reset, "426 Failure writing network stream.\r\n"},
        {"closed early, then 426", Transfer::End::Close, "426 Failure writing network stream.\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFtpServer fake;
        fake.On("USER", Reply("230 In.\r\n"));
        Response retr = Sends("150 x (10 bytes)\r\n", "0123456789", row.finalReply);
        retr.transfer->sendOnly = 4;
        retr.transfer->end = row.end;
        fake.On("RETR", retr);
        fake.Start();
        RecordedClient client(fake.Address(), fake.Port(), 5000);
        Recorder& recorder = client.recorder;
        FtpClient& ftp = client.ftp;
        ftp.Connect();
        recorder.events.clear();
        const std::string error = FailureOf([&] { ftp.Download("x", dir.Path() + "x"); });
        if (row.end == Transfer::End::Close) {
            EXPECT_EQ(error, "426 Failure writing network stream.");
            EXPECT_EQ(recorder.events,
                      (Events{"TransactionStart 10", "PacketRecvd", "TransactionStop 10",
                              "TransactionStop 4", "Failure 8"}));
            EXPECT_EQ(dir.Read("x"), "0123");
        } else {
            // A reset may overtake the bytes before it, and some systems report it as a
            // plain end (then the 426 fails the download): only the failure is certain.
            EXPECT_FALSE(error.empty());
            ASSERT_FALSE(recorder.events.empty());
            EXPECT_EQ(recorder.events.back(), "Failure 8");
            if (dir.Exists("x")) {
                const std::string kept = dir.Read("x");
                EXPECT_EQ(kept, std::string("0123").substr(0, kept.size()));
            }
        }
    }
}

TEST_F(FtpClientTest, EveryKindOfWaitEndsWithTheTimeOut) {
    const std::string timedOut = "The server did not answer in time";
    struct Row {
        const char* name;
        bool stallGreeting;
        Response user;
        Response retr;
        Events expected;
    };
    Response stalledData = Sends("150 x (10 bytes)\r\n", "0123456789", "226 OK\r\n");
    stalledData.transfer->sendOnly = 3;
    stalledData.transfer->end = Transfer::End::Stall;
    Response noData = Reply("150 x (10 bytes)\r\n");
    Response noFinalReply = Sends("150 x (10 bytes)\r\n", "0123456789", "");
    Response dripped = Reply("230 Logged in after a very long time.\r\n");
    dripped.dripMs = 30;
    const Response in = Reply("230 In.\r\n");
    // clang-format off
    const Row rows[] = {
        {"greeting", true, in, {}, {"HostResolved", "Disconnect"}},
        {"reply to USER", false, Reply(""), {}, {"HostResolved", "Disconnect"}},
        {"reply line sent a byte at a time", false, dripped, {}, {"HostResolved", "Disconnect"}},
        {"data connection never opened", false, in, noData,
         {"HostResolved", "Connect", "Disconnect", "Failure 8"}},
        {"gap between two blocks", false, in, stalledData,
         {"HostResolved", "Connect", "TransactionStart 10", "PacketRecvd", "Disconnect",
          "Failure 8"}},
        {"final reply", false, in, noFinalReply,
         {"HostResolved", "Connect", "TransactionStart 10", "PacketRecvd", "TransactionStop 10",
          "Disconnect", "Failure 8"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFtpServer fake;
        if (row.stallGreeting) {
            fake.Greeting(Reply(""));
        }
        fake.On("USER", row.user);
        fake.On("RETR", row.retr);
        fake.Start();
        RecordedClient client(fake.Address(), fake.Port(), 200);
        Recorder& recorder = client.recorder;
        FtpClient& ftp = client.ftp;
        std::string error;
        try {
            ftp.Connect();
            ftp.Download("x", dir.Path() + "x");
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, timedOut);
        EXPECT_EQ(recorder.events, row.expected);
        EXPECT_FALSE(ftp.Connected());
    }
}

TEST_F(FtpClientTest, AConnectThatNeverCompletesTimesOut) {
    const test::StalledListener full;
    RecordedClient client("127.0.0.1", full.Port(), 300);
    Recorder& recorder = client.recorder;
    FtpClient& ftp = client.ftp;
    EXPECT_EQ(FailureOf([&] { ftp.Connect(); }), "The server did not answer in time");
    EXPECT_EQ(recorder.events, (Events{"HostResolved", "ConnectionFailed"}));
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpClientTest, TheWindowIsPumpedWhileADownloadWaits) {
    Response retr = Sends("150 x (10 bytes)\r\n", "0123456789", "226 OK\r\n");
    retr.transfer->sendOnly = 3;
    retr.transfer->end = Transfer::End::Stall;
    server.On("RETR", retr);
    LogIn(200);
    // A click handled in the middle of the download sees the bytes so far.
    std::vector<std::int64_t> seen;
    const auto previous = platform::SetPump([&] { seen.push_back(client.BytesRecvd()); });
    EXPECT_FALSE(FailureOf([&] { client.Download("x", dir.Path() + "x"); }).empty());
    platform::SetPump(previous);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 3);
}

TEST_F(FtpClientTest, RepliesWithoutBoundsFailInsteadOfGrowing) {
    struct Row {
        const char* name;
        std::string reply;
        const char* error;
    } rows[] = {
        {"a 1 MiB line", "230 " + std::string(1 << 20, 'x') + "\r\n",
         "The server sent a line longer than 65536 bytes"},
        {"a multi-line reply that never ends",
         [] {
             std::string lines;
             for (int i = 0; i < 5000; ++i) {
                 lines += "230-more\r\n";
             }
             return lines;
         }(),
         "The server sent a reply that does not end"},
        {"binary garbage", std::string("\0\x80\xff\r\x1b[2J\n", 9),
         "The server sent a reply without a reply code"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFtpServer fake;
        fake.On("USER", Reply(row.reply));
        fake.Start();
        FtpClient ftp;
        ftp.SetHost(fake.Address());
        ftp.SetPort(fake.Port());
        ftp.SetTimeOut(5000);
        EXPECT_EQ(FailureOf([&] { ftp.Connect(); }), row.error);
    }
}

TEST_F(FtpClientTest, ANameWithALineBreakIsNeverSent) {
    LogIn();
    EXPECT_EQ(FailureOf([&] { client.Download("x\r\nDELE update2.dat", dir.Path() + "x"); }),
              "A name or user id contains a line break");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_EQ(Dialogue().find("DELE"), std::string::npos);
}

}  // namespace
}  // namespace orvane::net
