/*
 * Drives FtpClient against scripted FTP servers on loopback addresses and checks the events fired,
 * the error texts, the commands the server received and the files left on disk. A test queues
 * replies per command, starts the server, connects and then runs transfers; several replies queued
 * for one command are used in the order they were added. The fixture holds one server and one
 * client for tests that need a single session, while many table tests build a fresh pair per row
 * so that a broken session cannot spill into the next. Events fire from inside the client's calls,
 * which the tests of the pump and of nested operations depend on. Time-outs are short where
 * running out is the point and a minute or more where a prompt end is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "net/net_error.h"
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
    // Has to be set before a transfer runs: the transaction events read the byte total through it
    // without a null check.
    FtpClient* client = nullptr;
    std::vector<std::string> events;
    // The lines themselves, kept apart from the "ListItem" entries in events, so that the order of
    // events and the text of the lines can be compared separately.
    std::vector<std::string> listing;
    // Clearing events does not reset this. A test that expects "PacketRecvd" again from a later
    // transfer has to set it back to 0 itself.
    int packets = 0;

    void OnConnect() override { events.push_back("Connect"); }
    void OnDisconnect() override { events.push_back("Disconnect"); }
    void OnConnectionFailed() override { events.push_back("ConnectionFailed"); }
    void OnHostResolved() override { events.push_back("HostResolved"); }
    // Writes down the flag as it came in and leaves it unchanged. An expected "InvalidHost"
    // without "handled" therefore also checks that the client passes false; OnFailure works the
    // same way.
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
    // The search goes on from at + 1, so a masked command is not found twice. The replacement lies
    // behind `at`, so the position stays valid although the text changes length.
    for (std::size_t at = dialogue.find("PORT "); at != std::string::npos;
         at = dialogue.find("PORT ", at + 1)) {
        // For "PORT 127,0,0,1,195,80" the last comma stands before 80 and the one before it ahead
        // of 195; the six characters "195,80" between that comma and the line end become "p,p".
        const std::size_t end = dialogue.find("\r\n", at);
        // A command without its line end yet gives npos here, which carries through to `high` and
        // leaves the text as it is.
        const std::size_t last = end == std::string::npos ? end : dialogue.rfind(',', end);
        const std::size_t high = last == std::string::npos || last <= at
                                     ? std::string::npos
                                     : dialogue.rfind(',', last - 1);
        // A comma at or before `at` would belong to an earlier command, so a PORT with too few
        // commas is left unmasked and shows up in the comparison.
        if (high != std::string::npos && high > at) {
            dialogue.replace(high + 1, end - high - 1, "p,p");
        }
    }
    return dialogue;
}

// With no transfer set, the server opens no data connection. An empty text makes a server that
// stays silent, which the time-out tests use.
Response Reply(std::string text) {
    Response response;
    response.reply = std::move(text);
    return response;
}

// The script of a whole transfer: the preliminary reply on the control connection, the data on its
// own connection, then the final reply. An empty finalReply means that none follows the data.
Response Sends(std::string reply, std::string data, std::string finalReply) {
    Response response = Reply(std::move(reply));
    // The transfer has to exist before its data can be set through the arrow in the next step.
    response.transfer = Transfer{};
    response.transfer->data = std::move(data);
    response.finalReply = std::move(finalReply);
    return response;
}

// The cause in one of the client's own error texts ("host:port: cause. what to do").
std::string Cause(const std::string& text) {
    const std::size_t from = text.find(": ");
    const std::size_t to = text.find(". ", from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) {
        // A text of another shape comes back with a prefix, so the caller's comparison fails and
        // prints what was really thrown.
        return "not a server error text: " + text;
    }
    return text.substr(from + 2, to - from - 2);
}

// Runs an operation that must fail and returns its error text.
template <typename Operation>
std::string FailureOf(Operation operation) {
    // Catches Error and what derives from it; another exception leaves the helper and fails the
    // test by itself. An operation that succeeds is reported here, and the empty string returned
    // lets the test run on to its other checks.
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
    // Sets neither user id nor password, so the login goes out as "USER " with an empty name.
    // Scripts for this client mostly answer 230 at once, so that no PASS follows.
    RecordedClient(const std::string& host, int port, int timeOut) {
        recorder.client = &ftp;
        ftp.SetHost(host);
        ftp.SetPort(port);
        ftp.SetTimeOut(timeOut);
    }
    // Declared before ftp because ftp is built with its address and members are destroyed in
    // reverse order: the recorder outlives the client that calls it. The recorder in turn points
    // at ftp, so a copy of the struct would point into the original.
    Recorder recorder;
    FtpClient ftp{&recorder};
};

// The members are ordered for their destruction: the client goes first, then the recorder it
// reports to, then the server and the directory.
class FtpClientTest : public ::testing::Test {
protected:
    FtpClientTest() { events.client = &client; }

    // A server that logs in anonymous users with 331 and the password "-".
    void LogIn(int timeOut = 5000) {
        // Starts the server, so a test has to queue its own scripts before calling this. The 331
        // is what makes the client send the password, and so what makes kLogin match.
        server.On("USER", Reply("331 Please specify the password.\r\n"));
        server.On("PASS", Reply("230 Login successful.\r\n"));
        server.Start();
        Aim(timeOut);
        client.Connect();
        // Drops the login's own events, so that a test's expected list begins with its first
        // transfer.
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
        // Destroys the client, so the session is over before the record is read. The reference
        // `client` dangles from here on, which is why checks such as Connected() stand before the
        // call.
        m_owned.reset();
        return MaskPort(server.Recorded());
    }

    // What LogIn leaves at the head of the record; expected dialogues are built by appending the
    // commands of the test.
    static constexpr const char* kLogin = "USER anonymous\r\nPASS -\r\n";

    test::TempDir dir;
    FakeFtpServer server;
    Recorder events;

private:
    // Held by pointer so that Dialogue can end the client's life before the fixture's.
    std::unique_ptr<FtpClient> m_owned = std::make_unique<FtpClient>(&events);

protected:
    FtpClient& client = *m_owned;
};

using Events = std::vector<std::string>;

// The rows pin down how a login reply is read. Of the replies to USER, 331 brings the password,
// while 332 and even 400 count as a finished login. The refusals 421, 530 and 599 fire
// ConnectionFailed and send QUIT. A reply without a code also sends QUIT but fires Disconnect
// alone.
TEST_F(FtpClientTest, LogsInAndSendsThePasswordOnlyAfter331) {
    struct Row {
        const char* name;
        Response greeting;
        std::vector<Response> user;
        // Left empty in the rows where the client must not send PASS; a PASS sent all the same
        // would show in `sent`.
        std::vector<Response> pass;
        const char* password;
        // The exact bytes expected on the control connection, including QUIT where the client
        // gives up on a server that is still listening.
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
             // No reply text is set, so the server closes instead of answering. The client has
             // nobody left to send QUIT to, which is why this row's `sent` ends after USER.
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
            // The inner block ends the client before the events and the record are compared. The
            // successful rows thereby also show that destroying a logged-in client sends no QUIT
            // and fires no Disconnect.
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
            // Refusals are the server's reply line; our own failures name the server.
            const bool replyLine = row.error[0] >= '0' && row.error[0] <= '9';
            EXPECT_EQ(replyLine ? error : Cause(error), row.error);
        }
    }
}

TEST_F(FtpClientTest, AnUnknownHostFiresInvalidHostAndARefusedConnectFiresConnectionFailed) {
    // The top-level domain .invalid is reserved for names that do not exist, so the lookup fails.
    // InvalidHost then comes alone, with neither HostResolved nor ConnectionFailed.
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
        // Port 0 lets the system pick a free port. Leaving the block closes the acceptor, so
        // nothing listens there when the client connects.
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
    // The data mixes line ends, holds an empty line and a one-letter name, and ends without a line
    // end, so one listing covers the borders of the trimming. The 77 is not its real length, which
    // shows where the byte total comes from.
    server.On("NLST", Sends("150 Here comes the directory listing (77 bytes).\r\n",
                            "update3.dat\r\n\r\nA\nab\nbulletin.htm\nUPDATE3.DAT\r\nlast",
                            "226 Directory send OK.\r\n"));
    LogIn();
    client.NameList();
    // A raw line of two characters, here "\r\n" and "A\n", is handed on with its line end, while
    // "ab\n" with three loses it. The unfinished "last" is delivered when the data ends.
    EXPECT_EQ(events.listing, (std::vector<std::string>{"update3.dat", "\r\n", "A\n", "ab",
                                                        "bulletin.htm", "UPDATE3.DAT", "last"}));
    EXPECT_EQ(events.events,
              (Events{"TransactionStart 77", "ListItem", "ListItem", "ListItem", "ListItem",
                      "ListItem", "ListItem", "ListItem", "TransactionStop 77"}));
    // A name list puts the total back to 0 after its last event, whereas a download leaves the
    // received size there.
    EXPECT_EQ(client.BytesTotal(), 0);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(Dialogue(), std::string(kLogin) + "PORT 127,0,0,1,p,p\r\nNLST\r\n");
}

// A name list reports a refusal by its exception alone; the Failure event belongs to downloads.
// The refusal is a complete reply, so the connection stays usable.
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
        // The factor 7 runs through all 256 byte values in each 256 bytes, including NUL and line
        // ends, and i / 256 shifts the pattern by one from one such stretch to the next. Text
        // conversion, a lost block or two swapped blocks would all change the file.
        body += static_cast<char>(i * 7 + i / 256);
    }
    // Announces 123 bytes but sends 300000, so the announced and the received size cannot be
    // mistaken for one another in the events.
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
        // The total the handlers see until the data has ended. It is 0 where no size is found or
        // where the number does not fit, and the transfer goes on regardless.
        std::int64_t announced;
    } rows[] = {
        {"second line", "150-Opening data connection\r\n150-for x (1234 bytes)\r\n150 go\r\n",
         1234},
        {"first line wins", "150-x (5 BYTES)\r\n 7 bytes\r\n150 go\r\n", 5},
        {"no size", "150 Opening data connection.\r\n", 0},
        {"size too large", "150 x (99999999999999999999 bytes)\r\n", 0},
    };
    for (const Row& row : rows) {
        // Queued for all the rows before the login, because one session serves the four downloads.
        // The second loop has to run in the same order to meet the right reply.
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
        // Without this the next row would miss its "PacketRecvd", since the recorder lists the
        // first block alone.
        events.packets = 0;
        EXPECT_EQ(client.BytesTotal(), 5);
    }
}

TEST_F(FtpClientTest, ARefusedDownloadLeavesTheFileAloneAndTheByteTotalZero) {
    // Three downloads follow. The first succeeds, the second is refused at RETR and the third
    // already at PORT, so RETR needs two replies and PORT three.
    server.On("RETR", Sends("150 x (5 bytes)\r\n", "hello", "226 OK\r\n"));
    server.On("RETR", Reply("550 Failed to open file.\r\n"));
    server.On("PORT", Reply("200 OK\r\n"));
    server.On("PORT", Reply("200 OK\r\n"));
    server.On("PORT", Reply("500 Illegal PORT command.\r\n"));
    LogIn();
    // The target of the refused download exists beforehand. A client that opened the file before
    // the server had agreed would empty it.
    dir.Write("keep.dat", "old bytes");
    // Brings the byte total to 5, so the 0 checked further down proves that the refused download
    // reset it.
    client.Download("x", dir.Path() + "x");
    events.events.clear();
    EXPECT_EQ(FailureOf([&] { client.Download("missing", dir.Path() + "keep.dat"); }),
              "550 Failed to open file.");
    // 8 is the transType that arrives with the failed downloads throughout these tests.
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_EQ(client.BytesTotal(), 0);
    EXPECT_EQ(dir.Read("keep.dat"), "old bytes");
    EXPECT_TRUE(client.Connected());

    events.events.clear();
    EXPECT_EQ(FailureOf([&] { client.Download("y", dir.Path() + "y"); }),
              "500 Illegal PORT command.");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_FALSE(dir.Exists("y"));
    // After the refused PORT there is no "RETR y": the client stops at the first refusal and does
    // not ask for data it could not receive.
    EXPECT_EQ(Dialogue(), std::string(kLogin) +
                              "PORT 127,0,0,1,p,p\r\nRETR x\r\n"
                              "PORT 127,0,0,1,p,p\r\nRETR missing\r\n"
                              "PORT 127,0,0,1,p,p\r\n");
}

TEST_F(FtpClientTest, WithoutAConnectionADownloadFailsWithAnEventAndANameListWithout) {
    // Neither LogIn nor Connect has run. The download fires Failure besides throwing, the name
    // list just throws, and no file is created.
    EXPECT_EQ(Cause(FailureOf([&] { client.Download("x", dir.Path() + "x"); })), "Not connected");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_FALSE(dir.Exists("x"));
    events.events.clear();
    EXPECT_EQ(Cause(FailureOf([&] { client.NameList(); })), "Not connected");
    EXPECT_TRUE(events.events.empty());
}

// What a transfer raised, as a ServerError.
ServerError ServerFailureOf(const std::function<void()>& operation) {
    // Hands back a copy, so the caller can look at the cause, the server and the details after the
    // catch. Other kinds of Error pass through and fail the test; a success is reported and gives
    // an empty ServerError.
    try {
        operation();
    } catch (const ServerError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation did not fail with a ServerError";
    return ServerError({}, {}, {});
}

TEST_F(FtpClientTest, ADataConnectionFromAnotherAddressEndsTheTransferAtOnce) {
    // The run's own time-out: a client that turned the stranger away and went on waiting
    // would hang here instead of failing.
    constexpr int kRunTimeOut = 50000000;
    struct Row {
        // The rows differ in whether a client that ignored the stranger could still succeed: in
        // the first and the last the server's own connection would follow, in the second nobody
        // else comes.
        const char* name;
        bool download;
        bool serverConnects;    // the server's own connection would follow the stranger's
        bool straysKeepComing;  // strangers keep knocking until the listener is gone
    } rows[] = {
        {"download, the server would follow", true, true, false},
        {"download, only strangers connect", true, false, true},
        {"name list", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFtpServer fake;
        fake.On("USER", Reply("230 In.\r\n"));
        Response transfer = row.download ? Sends("150 x (4 bytes)\r\n", "real", "226 OK\r\n")
                                         : Sends("150 list\r\n", "x\r\n", "226 OK\r\n");
        transfer.transfer->strayAddress = "127.0.0.2";
        transfer.transfer->serverConnects = row.serverConnects;
        transfer.transfer->straysKeepComing = row.straysKeepComing;
        fake.On(row.download ? "RETR" : "NLST", transfer);
        fake.Start();
        test::TempDir here;
        RecordedClient recorded("127.0.0.1", fake.Port(), kRunTimeOut);
        recorded.ftp.Connect();
        recorded.recorder.events.clear();
        const ServerError error = ServerFailureOf([&] {
            if (row.download) {
                recorded.ftp.Download("x", here.Path() + "x");
            } else {
                recorded.ftp.NameList();
            }
        });
        const std::string server = "127.0.0.1:" + std::to_string(fake.Port());
        EXPECT_EQ(std::string(error.what()),
                  server +
                      ": The data connection came from 127.0.0.2, not from the server's "
                      "address 127.0.0.1, and was refused. Tell the server's operator: data "
                      "connections must come from the address the patcher connects to. Or try "
                      "another server.");
        EXPECT_EQ(error.Cause(), NetError::DataFromOtherAddress);
        EXPECT_EQ(error.Server(), server);
        // The stranger's address comes first, then the one the client expected.
        EXPECT_EQ(error.Details(), (std::vector<std::string>{"127.0.0.2", "127.0.0.1"}));
        EXPECT_FALSE(here.Exists("x"));
        EXPECT_TRUE(recorded.recorder.listing.empty());
        // The server's reply to the transfer is still due: the control connection is out of
        // step and closed.
        EXPECT_FALSE(recorded.ftp.Connected());
        // No TransactionStart comes before these: the transfer had not begun when it was given up.
        // The connection is dropped first and the failure reported after it.
        const Events expected =
            row.download ? Events{"Disconnect", "Failure 8"} : Events{"Disconnect"};
        EXPECT_EQ(recorded.recorder.events, expected);
        (void)fake.Recorded();
        // Where strangers keep knocking, one of them must in the end be turned away by the system,
        // which shows that the listener was closed. The other rows send no such stream, so nothing
        // is asked of them.
        EXPECT_TRUE(fake.StraysRefused() || !row.straysKeepComing);
        EXPECT_GE(fake.StrayConnections(), 1);
    }
}

TEST_F(FtpClientTest, ADataListenerLivesForItsOneTransfer) {
    server.On("RETR", Sends("150 x (4 bytes)\r\n", "real", "226 OK\r\n"));
    LogIn();
    client.Download("x", dir.Path() + "x");
    EXPECT_EQ(dir.Read("x"), "real");

    // Its port takes no connection now.
    asio::io_context context;
    tcp::socket late(context);
    asio::error_code error;
    // This overload returns the refusal in `error` instead of throwing. The target is the endpoint
    // the client last named in PORT.
    late.connect(server.LastDataTarget(), error);
    EXPECT_EQ(error, asio::error::connection_refused);
}

TEST_F(FtpClientTest, ACutTransferIsAFailureAndKeepsWhatArrived) {
    struct Row {
        const char* name;
        // How the server ends the data connection after the four bytes. The two ways look
        // different to the client, so they get different checks below.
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
        // Four of the ten bytes go out, so "0123" is the most that can be in the file.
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
        // An orderly close looks like the normal end of the data. Both stops therefore fire, with
        // the announced 10 and the received 4, and the 426 read afterwards is what turns the
        // transfer into a failure.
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
            // An ASSERT, because back() on an empty vector is undefined.
            ASSERT_FALSE(recorder.events.empty());
            EXPECT_EQ(recorder.events.back(), "Failure 8");
            if (dir.Exists("x")) {
                const std::string kept = dir.Read("x");
                // Accepts any beginning of "0123", for example "01" when two bytes arrived. substr
                // stops at four characters, so a longer file would not match.
                EXPECT_EQ(kept, std::string("0123").substr(0, kept.size()));
            }
        }
    }
}

TEST_F(FtpClientTest, EveryKindOfWaitEndsWithTheTimeOut) {
    const std::string timedOut = "The server did not answer in time";
    struct Row {
        const char* name;
        // The greeting is sent outside the reply queue for commands, so a silent one is asked for
        // by this flag.
        bool stallGreeting;
        Response user;
        Response retr;
        Events expected;
    };
    Response stalledData = Sends("150 x (10 bytes)\r\n", "0123456789", "226 OK\r\n");
    stalledData.transfer->sendOnly = 3;
    stalledData.transfer->end = Transfer::End::Stall;
    // The server says 150 but has no transfer to carry out, so the client is left waiting for a
    // connection.
    Response noData = Reply("150 x (10 bytes)\r\n");
    Response noFinalReply = Sends("150 x (10 bytes)\r\n", "0123456789", "");
    Response dripped = Reply("230 Logged in after a very long time.\r\n");
    // The 39 bytes of this reply take more than a second at 30 ms apiece, although each gap is far
    // below the time-out of 200 ms. The row fails if the wait starts afresh with each byte: the
    // limit holds for the reply as a whole.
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
        // One block covers both steps because the rows fail at either. Where Connect throws, the
        // download does not start, which is why those rows expect no "Failure 8".
        try {
            ftp.Connect();
            ftp.Download("x", dir.Path() + "x");
        } catch (const Error& e) {
            error = e.what();
        }
        // If nothing was thrown, the error is empty and Cause returns its own notice, so a missing
        // time-out fails here too.
        EXPECT_EQ(Cause(error), timedOut);
        EXPECT_EQ(recorder.events, row.expected);
        EXPECT_FALSE(ftp.Connected());
    }
}

TEST_F(FtpClientTest, AConnectThatNeverCompletesTimesOut) {
    const test::StalledListener full;
    RecordedClient client("127.0.0.1", full.Port(), 300);
    Recorder& recorder = client.recorder;
    FtpClient& ftp = client.ftp;
    EXPECT_EQ(FailureOf([&] { ftp.Connect(); }),
              "127.0.0.1:" + std::to_string(full.Port()) +
                  ": The server did not answer in time. Check the network connection, or try "
                  "again later.");
    // No connection was established, so the event is ConnectionFailed. A greeting that does not
    // come, by contrast, ends a standing connection and fires Disconnect.
    EXPECT_EQ(recorder.events, (Events{"HostResolved", "ConnectionFailed"}));
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpClientTest, TheWindowIsPumpedWhileADownloadWaits) {
    Response retr = Sends("150 x (10 bytes)\r\n", "0123456789", "226 OK\r\n");
    // Three bytes and then silence: the client has data to count and after that nothing to do but
    // wait and pump.
    retr.transfer->sendOnly = 3;
    retr.transfer->end = Transfer::End::Stall;
    server.On("RETR", retr);
    // The time-out ends the stalled download; it is long enough that the three bytes are in
    // well before it, however loaded the machine.
    LogIn(2000);
    // A click handled in the middle of the download sees the bytes so far.
    std::vector<std::int64_t> seen;
    // SetPump returns the pump that was installed. The new one refers to `seen` and the fixture's
    // client, so it must not stay installed beyond this test.
    const auto previous = platform::SetPump([&] { seen.push_back(client.BytesRecvd()); });
    EXPECT_FALSE(FailureOf([&] { client.Download("x", dir.Path() + "x"); }).empty());
    // Restored before the ASSERT below, which may leave the test early. FailureOf has caught the
    // expected Error, so this step is reached.
    platform::SetPump(previous);
    ASSERT_FALSE(seen.empty());
    // The count is already up to date during the transfer, not just after it; the last call of the
    // pump saw the three bytes.
    EXPECT_EQ(seen.back(), 3);
}

TEST_F(FtpClientTest, RepliesWithoutBoundsFailInsteadOfGrowing) {
    struct Row {
        const char* name;
        // A std::string because the garbage row begins with a NUL byte, where a plain C string
        // would end. Its length is therefore given explicitly as 9.
        std::string reply;
        const char* error;
    } rows[] = {
        {"a 1 MiB line", "230 " + std::string(1 << 20, 'x') + "\r\n",
         "The server sent a line longer than 65536 bytes"},
        {"a multi-line reply that never ends",
         [] {
             std::string lines;
             for (int i = 0; i < 5000; ++i) {
                 // 5000 lines of ten bytes make 50000 bytes, with no line near the limit of the
                 // row above. What ends the reading is thus a bound on the reply as a whole.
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
        // Built without a receiver for events, so these failures also show that the client works
        // when there is none.
        FtpClient ftp;
        ftp.SetHost(fake.Address());
        ftp.SetPort(fake.Port());
        ftp.SetTimeOut(5000);
        EXPECT_EQ(Cause(FailureOf([&] { ftp.Connect(); })), row.error);
    }
}

TEST_F(FtpClientTest, ANameWithALineBreakIsNeverSent) {
    LogIn();
    // Sent as it stands, this name would end the RETR line early and make the rest a command of
    // its own. The client refuses it even though it is connected and the server would listen.
    EXPECT_EQ(Cause(FailureOf([&] { client.Download("x\r\nDELE update2.dat", dir.Path() + "x"); })),
              "A name or user id contains a line break");
    EXPECT_EQ(events.events, Events{"Failure 8"});
    EXPECT_EQ(Dialogue().find("DELE"), std::string::npos);
}

}  // namespace
}  // namespace orvane::net

namespace orvane::net {
namespace {

// Ways a server gives up on the data connection and says so on the control connection.
// The wait ends at once with its reply, the control connection stays in step, and the next
// transfer on it works. The time-out is a minute, so a wait that ran it out would fail here
// with the time-out's text (after that minute), not with the reply.
TEST_F(FtpClientTest, AServerThatCannotReachUsSaysSoAndTheWaitEndsAtOnce) {
    // A reply in the 100s does not end the wait, as the row with 125 and then 550 shows. From 400
    // upwards the reply is a failure; this differs from the login, where 400 is let through.
    struct Row {
        const char* name;
        const char* reply;
        const char* finalReply;
        const char* error;
    } rows[] = {
        {"425 after 150", "150 Opening BINARY mode data connection.\r\n",
         "425 Can't open data connection.\r\n", "425 Can't open data connection."},
        {"425 in the same packet as 150",
         "150 Opening data connection.\r\n425 Failed to establish connection.\r\n", "",
         "425 Failed to establish connection."},
        {"a multi-line 150, then 451", "150-Opening\r\n 150 more\r\n150 go\r\n",
         "451 Requested action aborted: local error.\r\n",
         "451 Requested action aborted: local error."},
        {"another preliminary reply, then 550", "150 Opening.\r\n",
         "125 Still trying.\r\n550 Permission denied.\r\n", "550 Permission denied."},
        {"400", "150 Opening.\r\n", "400 No.\r\n", "400 No."},
    };
    // The runs share one directory, so each gets a file name of its own; otherwise a file from an
    // earlier run would spoil the check that a refused download creates none.
    int run = 0;
    for (const Row& row : rows) {
        for (const bool download : {true, false}) {
            const std::string name = "x" + std::to_string(run++);
            const std::string path = dir.Path() + name;
            SCOPED_TRACE(std::string(row.name) + (download ? ", download" : ", name list"));
            FakeFtpServer fake;
            fake.On("USER", Reply("230 In.\r\n"));
            Response refused = Reply(row.reply);
            // Sent without a data connection having been opened. It is empty in the row whose
            // first text already contains the 425.
            refused.finalReply = row.finalReply;
            // The pause lets the client settle into its wait for the data connection before the
            // refusal arrives.
            refused.finalDelayMs = 50;
            fake.On(download ? "RETR" : "NLST", refused);
            // The second script for the same command. It can be matched with its own replies only
            // if the refusal before it was read completely and no further.
            fake.On(download ? "RETR" : "NLST", Sends("150 ok\r\n", "fine\r\n", "226 OK\r\n"));
            fake.Start();
            RecordedClient client(fake.Address(), fake.Port(), 60000);
            client.ftp.Connect();
            client.recorder.events.clear();
            const std::string error = FailureOf(
                [&] { download ? client.ftp.Download("x", path) : client.ftp.NameList(); });
            EXPECT_EQ(error, row.error);
            EXPECT_EQ(client.recorder.events, download ? Events{"Failure 8"} : Events{});
            EXPECT_TRUE(client.ftp.Connected());
            EXPECT_FALSE(dir.Exists(name));
            // Still in step: the next transfer gets its own replies.
            download ? client.ftp.Download("x", path) : client.ftp.NameList();
            if (download) {
                EXPECT_EQ(dir.Read(name), "fine\r\n");
            } else {
                // Holds the second list alone, so the refused one delivered no line.
                EXPECT_EQ(client.recorder.listing, std::vector<std::string>{"fine"});
            }
        }
    }
}

TEST_F(FtpClientTest, AServerThatHangsUpOrBabblesWhileWeWaitForDataFailsAtOnce) {
    struct Row {
        const char* name;
        Response retr;
        const char* cause;
    };
    // The 150 still arrives, so the client is already waiting for the data connection when the
    // control connection closes.
    Response hangUp = Reply("150 Opening data connection.\r\n");
    hangUp.hangUp = true;
    Response garbage = Reply("150 Opening data connection.\r\n");
    garbage.finalReply = "Connection refused by peer\r\n";
    const Row rows[] = {
        {"control connection closed", hangUp, "The server closed the connection"},
        {"a line without a reply code", garbage, "The server sent a reply without a reply code"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFtpServer fake;
        fake.On("USER", Reply("230 In.\r\n"));
        fake.On("RETR", row.retr);
        fake.Start();
        RecordedClient client(fake.Address(), fake.Port(), 60000);
        client.ftp.Connect();
        client.recorder.events.clear();
        EXPECT_EQ(Cause(FailureOf([&] { client.ftp.Download("x", dir.Path() + "x"); })), row.cause);
        // After a 425 the client could go on with the next command. Here there is no valid reply
        // to stay in step with, so it drops the connection first and then reports the failure.
        EXPECT_EQ(client.recorder.events, (Events{"Disconnect", "Failure 8"}));
        EXPECT_FALSE(client.ftp.Connected());
        EXPECT_FALSE(dir.Exists("x"));
    }
}

TEST_F(FtpClientTest, AFinalReplyBeforeTheDataConnectionIsTakenAsTheFinalReply) {
    // A fast server's 226 can be read before its data connection is accepted; it is the
    // final reply, and the data still arrives whole.
    server.On("RETR", Sends("150 x (4 bytes)\r\n226 Transfer complete.\r\n", "data", ""));
    // Its 226 comes in the usual place. If the early 226 of the first download had been left
    // unread, this one would start out of step.
    server.On("RETR", Sends("150 x (5 bytes)\r\n", "more!", "226 Transfer complete.\r\n"));
    LogIn();
    client.Download("x", dir.Path() + "x");
    EXPECT_EQ(dir.Read("x"), "data");
    client.Download("y", dir.Path() + "y");
    EXPECT_EQ(dir.Read("y"), "more!");
    EXPECT_TRUE(client.Connected());
}

// A server that fails the transfer on the control connection while its data connection
// stays open: the transfer ends at once with the reply, what arrived is kept, and the
// control connection stays in step. With a minute's time-out, waiting for the data
// connection to end would fail here with the time-out's text.
TEST_F(FtpClientTest, AFailureReplyDuringTheTransferEndsItAtOnce) {
    struct Row {
        const char* name;
        // "part" and its line end are six of the ten bytes announced. As a name list they make one
        // whole line, so the same data serves both kinds of transfer.
        std::string data;
        const char* reply;
        Events events;  // of the download
    };
    const Row rows[] = {
        {"426 after part of the data",
         "part\r\n",
         "426 Connection closed; transfer aborted.\r\n",
         {"TransactionStart 10", "PacketRecvd", "Failure 8"}},
        {"451 before any data",
         "",
         "451 Local error in processing.\r\n",
         {"TransactionStart 10", "Failure 8"}},
    };
    int run = 0;
    for (const Row& row : rows) {
        for (const bool download : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (download ? ", download" : ", name list"));
            const std::string name = "f" + std::to_string(run++);
            FakeFtpServer fake;
            fake.On("USER", Reply("230 In.\r\n"));
            Response stalled = Sends("150 x (10 bytes)\r\n", row.data, "");
            // Goes out on the control connection while the stalled data connection is still open,
            // so the client has to watch both at once.
            stalled.transfer->controlReplyWhileOpen = row.reply;
            stalled.transfer->end = Transfer::End::Stall;
            fake.On(download ? "RETR" : "NLST", stalled);
            fake.On(download ? "RETR" : "NLST", Sends("150 ok\r\n", "fine\r\n", "226 OK\r\n"));
            fake.Start();
            RecordedClient client(fake.Address(), fake.Port(), 60000);
            client.ftp.Connect();
            client.recorder.events.clear();
            const std::string error = FailureOf([&] {
                download ? client.ftp.Download("x", dir.Path() + name) : client.ftp.NameList();
            });
            // The client reports the reply line without its line end, hence the two characters cut
            // off.
            EXPECT_EQ(error, std::string(row.reply).substr(0, std::string(row.reply).size() - 2));
            EXPECT_TRUE(client.ftp.Connected());
            if (download) {
                // The end by a reply fires no TransactionStop, unlike a data connection that
                // closes early, and no Disconnect, since the control connection is kept.
                EXPECT_EQ(client.recorder.events, row.events);
                EXPECT_EQ(dir.Read(name), row.data);
                client.ftp.Download("x", dir.Path() + name);
                // Exactly the new content: the second download replaces the part kept from the
                // first and does not append to it.
                EXPECT_EQ(dir.Read(name), "fine\r\n");
            } else {
                // Lines that were complete before the failure have been delivered and are not
                // taken back.
                EXPECT_EQ(client.recorder.listing, row.data.empty()
                                                       ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"part"});
                // Needed so that the next comparison sees the second list alone.
                client.recorder.listing.clear();
                client.ftp.NameList();
                EXPECT_EQ(client.recorder.listing, std::vector<std::string>{"fine"});
            }
        }
    }
}

TEST_F(FtpClientTest, A226BeforeTheDataEndsIsTheFinalReplyAndTheDataIsReadWhole) {
    std::string body(300000, 'z');
    Response retr = Sends("150 x (300000 bytes)\r\n", body, "");
    retr.transfer->controlReplyWhileOpen = "226 Transfer complete.\r\n";
    // Three blocks of 100000 bytes with pauses between them keep the data flowing after the 226
    // has been sent. A client that stopped at the reply would leave a short file.
    retr.transfer->blockSize = 100000;
    retr.transfer->blockGapMs = 20;
    server.On("RETR", retr);
    // Shows that the early 226 was used up by the first download: had it been left over or awaited
    // a second time, this transfer would not get its own replies.
    server.On("RETR", Sends("150 x (2 bytes)\r\n", "ok", "226 OK\r\n"));
    LogIn();
    client.Download("x", dir.Path() + "x");
    EXPECT_EQ(dir.Read("x"), body);
    EXPECT_EQ(client.BytesTotal(), 300000);
    client.Download("y", dir.Path() + "y");
    EXPECT_EQ(dir.Read("y"), "ok");
}

TEST_F(FtpClientTest, ADownloadSlowerThanOneTimeOutSucceedsWhileEachBlockComesInTime) {
    // Eight blocks 100 ms apart take 700 ms in all; the time-out is half a second and bounds
    // each gap, not the whole download.
    std::string body;
    for (int i = 0; i < 8 * 1000; ++i) {
        // 1000 leaves a remainder of 12 when divided by 26, so the eight blocks begin with
        // different letters and a lost or repeated block changes the file.
        body += static_cast<char>('a' + i % 26);
    }
    Response retr = Sends("150 x (8000 bytes)\r\n", body, "226 OK\r\n");
    retr.transfer->blockSize = 1000;
    retr.transfer->blockGapMs = 100;
    server.On("RETR", retr);
    LogIn(500);
    client.Download("x", dir.Path() + "x");
    EXPECT_EQ(dir.Read("x"), body);
    EXPECT_EQ(client.BytesTotal(), 8000);
}

TEST(FtpClientElsewhere, AServerOnAnotherAddressGetsOurOwnAddressInPort) {
    // The server listens on 127.0.0.2 while our end of the control connection has an
    // address of its own (127.0.0.1 on Linux and Wine): PORT names ours, the data
    // connection is taken from the server's address, and one from ours ends the transfer.
    FakeFtpServer fake("127.0.0.2");
    fake.On("USER", Reply("230 In.\r\n"));
    fake.On("RETR", Sends("150 x (4 bytes)\r\n", "real", "226 OK\r\n"));
    Response nlst = Sends("150 list\r\n", "update3.dat\r\n", "226 OK\r\n");
    // The stranger here is the client's own address, which a check against loopback in general, or
    // against our own end, would let through.
    nlst.transfer->strayAddress = "127.0.0.1";
    fake.On("NLST", nlst);
    fake.Start();
    test::TempDir dir;
    RecordedClient client("127.0.0.2", fake.Port(), 5000);
    client.ftp.Connect();
    client.ftp.Download("x", dir.Path() + "x");
    EXPECT_EQ(dir.Read("x"), "real");
    const ServerError error = ServerFailureOf([&] { client.ftp.NameList(); });
    EXPECT_EQ(error.Details(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    EXPECT_TRUE(client.recorder.listing.empty());
    (void)fake.Recorded();  // the session is over: the stray has been counted
    EXPECT_EQ(fake.StrayConnections(), 1);

    const asio::ip::address ours = fake.ControlPeer().address();
    // The address in PORT must be the one the server sees at the far end of the control
    // connection, whatever the system chose for it.
    EXPECT_EQ(fake.LastDataTarget().address(), ours);
    const auto bytes = ours.to_v4().to_bytes();
    const std::string port = "PORT " + std::to_string(bytes[0]) + ',' + std::to_string(bytes[1]) +
                             ',' + std::to_string(bytes[2]) + ',' + std::to_string(bytes[3]) +
                             ",p,p\r\n";
    client.ftp.SetEvents(nullptr);
    EXPECT_EQ(MaskPort(fake.ReceivedSoFar()),
              "USER \r\n" + port + "RETR x\r\n" + port + "NLST\r\n");
}

// Starts a second operation from inside the first one's events, as a click handled by the
// pump would.
class Reentering : public Recorder {
public:
    // One entry per attempt, in the order Download, NameList, Connect. An attempt that went
    // through leaves "not refused", so the count stays at three and the position tells which it
    // was.
    std::vector<std::string> refusals;
    // Joined directly with a file name, so it has to end with a separator; it must be set before
    // the transfer starts.
    std::string path;

    // Runs in the middle of the outer download. The event is recorded first, so the list would
    // show whether a nested operation fired something after it.
    void OnTransactionStart() override {
        Recorder::OnTransactionStart();
        Try([&] { client->Download("other", path + "other"); });
        Try([&] { client->NameList(); });
        Try([&] { client->Connect(); });
        // Checked after the three attempts: a refused operation must not clear the busy state that
        // belongs to the running one.
        EXPECT_TRUE(client->Busy());
    }

private:
    template <typename Operation>
    void Try(Operation operation) {
        // The refusal is caught here and turned into text. If it escaped, it would pass through
        // the client's event call and break off the very download that is meant to go on.
        try {
            operation();
            refusals.push_back("not refused");
        } catch (const Error& error) {
            refusals.push_back(Cause(error.what()));
        }
    }
};

TEST(FtpClientBusy, ASecondOperationFromAnEventIsRefusedAndTheFirstGoesOn) {
    FakeFtpServer fake;
    fake.On("USER", Reply("230 In.\r\n"));
    fake.On("RETR", Sends("150 x (5 bytes)\r\n", "hello", "226 OK\r\n"));
    fake.Start();
    test::TempDir dir;
    Reentering events;
    events.path = dir.Path();
    FtpClient ftp(&events);
    // The handler starts operations through this pointer, so it has to be set before the download
    // below.
    events.client = &ftp;
    ftp.SetHost(fake.Address());
    ftp.SetPort(fake.Port());
    ftp.SetTimeOut(5000);
    ftp.Connect();
    events.events.clear();
    ftp.Download("x", dir.Path() + "x");
    const std::string busy = "Another FTP command is still running on this connection";
    EXPECT_EQ(events.refusals, (std::vector<std::string>{busy, busy, busy}));
    // The refused ones sent nothing, fired nothing and left the running one's totals alone.
    EXPECT_EQ(events.events, (Events{"TransactionStart 5", "PacketRecvd", "TransactionStop 5",
                                     "TransactionStop 5"}));
    EXPECT_EQ(dir.Read("x"), "hello");
    EXPECT_FALSE(dir.Exists("other"));
    EXPECT_TRUE(ftp.Connected());
    EXPECT_FALSE(ftp.Busy());
    // The client is still alive here, so the record is read as it stands. It holds one PORT and
    // one RETR, those of the first operation.
    EXPECT_EQ(MaskPort(fake.ReceivedSoFar()), "USER \r\nPORT 127,0,0,1,p,p\r\nRETR x\r\n");
}

}  // namespace
}  // namespace orvane::net

namespace orvane::net {
namespace {

// A download is stopped at the size expected of the file: announced larger it is not read at
// all, sent larger it ends at the first block past the size; the file never holds more than
// the size, and after the server's reply to the closed data connection the control
// connection serves the next download.
TEST_F(FtpClientTest, ADownloadStopsAtTheSizeExpectedOfTheFile) {
    const std::string big(1024 * 1024, 'b');
    // Announces far more than the 4096 bytes allowed, so the download can be refused from the
    // reply alone; the zero count of received bytes below shows that no data was read.
    server.On("RETR", Sends("150 Opening data connection for s.gz (1048576 bytes).\r\n", big,
                            "426 Failure writing network stream.\r\n"));
    // Gives no size, so the excess shows only once the data is coming in.
    server.On("RETR", Sends("150 Opening data connection for t.gz.\r\n", big,
                            "426 Failure writing network stream.\r\n"));
    // Exactly as long as the size passed with it: the limit itself is allowed, and just what goes
    // beyond it fails.
    server.On("RETR", Sends("150 Opening data connection for u.gz (6 bytes).\r\n", "upload",
                            "226 Transfer complete.\r\n"));
    LogIn();
    const std::string port = std::to_string(server.Port());
    EXPECT_EQ(FailureOf([&] { client.Download("s.gz", dir.Path() + "s.gz", 4096); }),
              "127.0.0.1:" + port +
                  ": the server sent more than the 4096 bytes expected of s.gz. Tell the "
                  "server's operator.");
    EXPECT_EQ(client.BytesRecvd(), 0);
    EXPECT_EQ(client.BytesAnnounced(), 1048576);
    EXPECT_EQ(dir.Read("s.gz"), "");

    EXPECT_EQ(FailureOf([&] { client.Download("t.gz", dir.Path() + "t.gz", 4096); }),
              "127.0.0.1:" + port +
                  ": the server sent more than the 4096 bytes expected of t.gz. Tell the "
                  "server's operator.");
    // The count includes the block that crossed the limit, while the file does not grow past it.
    // The two numbers may therefore differ after this failure.
    EXPECT_GT(client.BytesRecvd(), 4096);
    EXPECT_LE(dir.Read("t.gz").size(), 4096u);

    // The two 426 replies must have been read by now; otherwise the next download would take one
    // of them for its own.
    ASSERT_TRUE(client.Connected());
    client.Download("u.gz", dir.Path() + "u.gz", 6);
    EXPECT_EQ(dir.Read("u.gz"), "upload");
}

// A data connection below the least rate ends the download; a slow but steady one succeeds.
TEST_F(FtpClientTest, ADownloadBelowTheLeastRateEndsAndASlowSteadyOneSucceeds) {
    // The two scripts lie well on either side of this floor: one byte every 50 ms is 20 bytes a
    // second, and 400 bytes every 100 ms are 4000.
    client.SetMinRate(RateFloor(1000, std::chrono::milliseconds(500)));
    Response trickle = Sends("150 x (200 bytes)\r\n", std::string(200, 't'), "226 OK\r\n");
    trickle.transfer->blockSize = 1;
    trickle.transfer->blockGapMs = 50;
    server.On("RETR", trickle);
    std::string body;
    for (int i = 0; i < 15; ++i) {
        // Fifteen blocks of 400 bytes, each of a letter of its own, make the 6000 announced. With
        // 100 ms between them they take about 1.4 seconds, well beyond the 500 ms given to the
        // floor, so the steady transfer is really measured against it.
        body += std::string(400, static_cast<char>('a' + i));
    }
    Response steady = Sends("150 y (6000 bytes)\r\n", body, "226 OK\r\n");
    steady.transfer->blockSize = 400;
    steady.transfer->blockGapMs = 100;
    server.On("RETR", steady);
    LogIn(0);  // no time-out: only the rate ends the trickle
    EXPECT_EQ(Cause(FailureOf([&] { client.Download("x", dir.Path() + "x"); })),
              "The server sent the data slower than the least rate the patcher waits for");
    // Opens a new session for the second download. The queue of scripts carries over, so the next
    // RETR gets the steady one.
    client.Connect();
    client.Download("y", dir.Path() + "y");
    EXPECT_EQ(dir.Read("y"), body);
}

}  // namespace
}  // namespace orvane::net
