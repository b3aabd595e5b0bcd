#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/ftp_session.h"
#include "platform/error.h"
#include "platform/pump.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/temp_dir.h"

namespace orvane::net {
namespace {

using test::FakeFtpServer;

FtpListing ListingOf(const std::vector<std::string>& lines) {
    FtpListing listing;
    for (const std::string& line : lines) {
        // Append reports whether the listing took the line. EXPECT is used because ASSERT cannot
        // return from a function that has a result.
        EXPECT_TRUE(listing.Append(line));
    }
    return listing;
}

TEST(FtpListing, MatchesWholeLinesIgnoringOnlyAsciiCase) {
    const FtpListing listing =
        ListingOf({"data/update3.dat", "update3.dat ", "UPDATE3.DAT", "Bulletin.HTM", "\xC4.dat"});
    struct Row {
        const char* name;
        bool found;
    } rows[] = {
        {"update3.dat", true}, {"bulletin.htm", true}, {"data/UPDATE3.DAT", true},
        {"update3.da", false}, {"\xE4.dat", false},    {"", false},
    };
    // "update3.dat" is found through the upper-case third line only; the first has a path before
    // the name and the second a trailing space. The bytes C4 and E4 differ by 0x20, as ASCII
    // letter pairs do, but lie outside ASCII and so stay different.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindInFtpListing(listing, row.name), row.found);
    }
    EXPECT_FALSE(FindInFtpListing(FtpListing(), "update3.dat"));
    // The same two near misses without the exact line: neither the path prefix nor the trailing
    // space is forgiven.
    EXPECT_FALSE(FindInFtpListing(ListingOf({"data/update3.dat", "update3.dat "}), "update3.dat"));
}

TEST(FtpTexts, FailureTextsProgressAndStatus) {
    EXPECT_EQ(FtpFailureText(8), "Download failure");
    EXPECT_EQ(FtpFailureText(0), "ChangeDir failure");
    EXPECT_EQ(FtpFailureText(13), "NList failure");
    EXPECT_EQ(FtpFailureText(14), "DoCommand failure");
    // Numbers below, between and above the known transaction types give an empty text, not an
    // error.
    for (int none : {-1, 2, 15, 1000}) {
        EXPECT_EQ(FtpFailureText(none), "") << none;
    }
    EXPECT_EQ(FtpProgressText("N", 512, 900), "N 512 of 900");
    // Five thousand million does not fit in 32 bits, so this line would come out wrong if the
    // counts were narrowed on the way.
    EXPECT_EQ(FtpProgressText("big.gz", 5000000000LL, 0), "big.gz 5000000000 of 0");
    EXPECT_EQ(ConnectedServerText(3), "Connected Server3");
    // The left edge plus half the spare width: 10 + (101 - 50) / 2 is 10 + 25 = 35. With the
    // widths swapped, -51 / 2 is -25 and the result -15; rounding down would give -16.
    EXPECT_EQ(CentredLeft(10, 101, 50), 35);
    EXPECT_EQ(CentredLeft(10, 50, 101), -15);  // truncated toward zero, not down
}

TEST(FtpHostInfo, ConvertsDecimalFieldsAndNamesTheBadOne) {
    const thostinfo info = MakeHostInfo("ftp.example", "21", "-5", "anonymous", "-");
    EXPECT_EQ(info.host, "ftp.example");
    EXPECT_EQ(info.port, 21);
    EXPECT_EQ(info.timeOut, -5);
    EXPECT_EQ(info.userId, "anonymous");
    EXPECT_EQ(info.password, "-");
    // Trailing letters, no digits, a sign alone, hexadecimal, one past the largest int, and a
    // leading space: the whole field has to be a decimal int that fits.
    for (const char* bad : {"21x", "", "-", "0x15", "2147483648", " 21"}) {
        SCOPED_TRACE(bad);
        try {
            MakeHostInfo("h", bad, "1000", "u", "");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            // The message quotes the field exactly as it was given, so the user can find it in the
            // server line.
            EXPECT_EQ(error.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
    // Written as a difference because 2147483648 is not an int, so negating that literal would
    // give a wider type.
    EXPECT_EQ(DecimalToInt("-2147483648"), -2147483647 - 1);
}

TEST(FtpMakeClient, FreesTheOldClientPumpsOnceAndWiresTheEvents) {
    int pumps = 0;
    // The pump is shared by the whole process, so the former one is kept and put back at the end;
    // left in place, the lambda would count into a variable that no longer exists.
    const auto previous = platform::SetPump([&] { ++pumps; });
    FtpEvents events;
    std::unique_ptr<FtpClient> current;
    bool connected = true;
    FtpClient& first = MakeFtpClient(current, connected, &events);
    EXPECT_EQ(current.get(), &first);
    EXPECT_TRUE(connected);  // there was no client to free
    EXPECT_EQ(pumps, 1);
    // The client that `first` refers to is gone after this call, so the reference must not be used
    // again. That client never connected, and its events go to a plain FtpEvents, so the flag is
    // cleared by the replacement itself.
    MakeFtpClient(current, connected, &events);
    EXPECT_FALSE(connected);
    EXPECT_EQ(pumps, 2);
    platform::SetPump(previous);
}

// A main window for ConnectNextFtpServer: real clients, its handlers, a log of what shows.
class Window : public FtpAttemptHost, public FtpView {
public:
    FtpClient& MakeClient() override {
        ++made;
        return MakeFtpClient(client, state.connected, &handlers);
    }
    std::optional<thostinfo> HostInfo(const std::string& line,
                                      const std::string& password) override {
        std::vector<std::string> fields;
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            if (end > at) {
                fields.push_back(line.substr(at, end - at));
            }
            at = end + 1;
        }
        fields.resize(5);
        try {
            return MakeHostInfo(fields[1], fields[2], fields[3], fields[4], password);
        } catch (const Error&) {
            log.push_back("skipped " + line);
            return std::nullopt;
        }
    }
    void ShowStatusLabel() override { log.push_back("label shown"); }
    void SetStatusLine(const std::string& text) override { log.push_back(text); }
    bool AbortRequested() const override { return abort; }
    bool Connected() const override { return state.connected; }
    void ShowMessage(const std::string& text) override { log.push_back("box " + text); }
    void StartGauge(std::int64_t maximum) override {
        log.push_back("gauge " + std::to_string(maximum));
    }
    void ShowProgress(std::int64_t received, const std::string& label) override {
        progress = std::to_string(received) + " / " + label;
    }
    std::string FirstPendingName() const override { return "data\\a.gz"; }

    FtpSharedState state;
    std::unique_ptr<FtpClient> client;
    // Declared after the state and the client pointer it is bound to. The pointer is still null
    // here; the handlers follow it to whichever client MakeClient puts there later.
    FtpHandlers handlers{state, *this, client};
    std::vector<std::string> log;
    std::string progress;
    bool abort = false;
    int made = 0;
};

// A reply that opens a data connection carrying `data`, closed with "226 Done.".
FakeFtpServer::Response Transferring(const std::string& reply, std::string data) {
    FakeFtpServer::Response response = FakeFtpServer::Replying(reply);
    response.transfer = FakeFtpServer::Transfer{};
    response.transfer->data = std::move(data);
    response.finalReply = "226 Done.\r\n";
    return response;
}

std::string LineFor(const FakeFtpServer& server, const char* name) {
    // Fields in the order in which Window::HostInfo splits them: name, address, port, time-out,
    // user.
    return std::string(name) + " " + server.Address() + " " + std::to_string(server.Port()) +
           " 5000 anonymous";
}

TEST(FtpConnectNext, TriesTheFollowingServersUntilOneLogsIn) {
    FakeFtpServer refusing;
    refusing.On("USER", FakeFtpServer::Replying("530 Go away.\r\n"));
    refusing.Start();
    FakeFtpServer good;
    good.On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
    good.On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
    good.Start();
    const std::vector<std::string> order = {
        "tried-before 127.0.0.1 21 100 x", "nowhere no-such-host.invalid 21 5000 anonymous",
        LineFor(refusing, "refusing"),     LineFor(good, "good"),
        LineFor(good, "never-reached"),    "end",
    };
    Window window;
    // The position names the server tried last, so the search begins at index 1 and the first line
    // is never contacted.
    int position = 0;
    ConnectNextFtpServer(order, position, "-", window);
    EXPECT_EQ(position, 3);
    // One client for each attempt, at indexes 1, 2 and 3. The server at 4 is not tried, because
    // the login at 3 ends the loop.
    EXPECT_EQ(window.made, 3);
    EXPECT_TRUE(window.state.connected);
    // Only the unknown host brings up a message box. The server that refuses the user is resolved
    // and then reported as disconnected, and the search moves on without asking.
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "label shown", "Connected Server1", "box Invalid Host", "label shown",
                              "Connected Server2", "Host resolved", "Disconnected", "label shown",
                              "Connected Server3", "Host resolved", "Connected"}));
    // Destroying the client ends the session before the record is read. What the server has
    // recorded is the login alone, with no farewell command.
    window.client.reset();
    EXPECT_EQ(good.Recorded(), "USER anonymous\r\nPASS -\r\n");

    // At the last server before the end line nothing is tried and the client stays.
    FtpClient* kept = window.client.get();
    window.log.clear();
    position = 4;
    ConnectNextFtpServer(order, position, "-", window);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(window.client.get(), kept);
    EXPECT_TRUE(window.log.empty());
}

TEST(FtpConnectNext, AnAbortLeavesOneNewUnconnectedClientAndABadLineIsPassedOver) {
    const std::vector<std::string> order = {"a 127.0.0.1 21 100 x", "b 127.0.0.1 21 100 x",
                                            "c 127.0.0.1 2l 100 x", "end"};
    Window window;
    window.abort = true;
    int position = 0;
    ConnectNextFtpServer(order, position, "-", window);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(window.made, 1);
    ASSERT_TRUE(window.client);
    EXPECT_FALSE(window.client->Connected());
    EXPECT_EQ(window.client->Host(), "127.0.0.1");
    EXPECT_EQ(window.client->TimeOut(), 100);

    // The damaged line is reported and passed over, and no client is made for it; the end
    // line follows, so nothing more is tried.
    window.abort = false;
    window.log.clear();
    position = 1;
    ConnectNextFtpServer(order, position, "-", window);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(window.made, 1);
    EXPECT_EQ(window.log, std::vector<std::string>{"skipped c 127.0.0.1 2l 100 x"});
}

// A damaged line between two servers: the one after it is still tried.
TEST(FtpConnectNext, TheServerAfterADamagedLineIsTried) {
    FakeFtpServer good;
    good.On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
    good.On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
    good.Start();
    const std::vector<std::string> order = {"first 127.0.0.1 21 100 x",
                                            "backup 127.0.0.1 21 3000x anonymous",
                                            LineFor(good, "good"), "end"};
    Window window;
    int position = 0;
    ConnectNextFtpServer(order, position, "-", window);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(window.made, 1);
    EXPECT_TRUE(window.state.connected);
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log.front(), "skipped backup 127.0.0.1 21 3000x anonymous");
}

TEST(FtpHandlersProgress, ASizeLessDownloadShowsNOfZeroAndEndsWithTheTrueSize) {
    FakeFtpServer server;
    server.On("USER", FakeFtpServer::Replying("230 In.\r\n"));
    // Two replies for RETR are used in turn: the first download gets the data, the second the
    // refusal.
    server.On("RETR", Transferring("150 Opening data connection.\r\n", "12345"));
    server.On("RETR", FakeFtpServer::Replying("550 No such file.\r\n"));
    server.Start();
    Window window;
    FtpClient& client = window.MakeClient();
    ApplyHostInfo(client, MakeHostInfo(server.Address(), std::to_string(server.Port()), "5000",
                                       "anonymous", ""));
    client.Connect();
    // Switched on only after the login; the log is then emptied so that it holds the download
    // alone.
    window.state.progressEnabled = true;
    window.log.clear();
    test::TempDir dir;
    client.Download("a.gz", dir.Path() + "a.gz");
    // The reply gives no size, so progress counts towards 0 while the data comes in. Once the
    // transfer has ended, the total becomes the 5 bytes received.
    EXPECT_EQ(window.progress, "5 / data\\a.gz 5 of 0");
    EXPECT_EQ(client.BytesTotal(), 5);
    // A download reports completion twice, once for the transfer and once for the command. A name
    // list, as the next test shows, reports it once.
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"gauge 0", "Beginning Data Transfer",
                                        "Data Transfer Complete", "Data Transfer Complete"}));
    window.log.clear();
    // The refusal comes before any data connection, so neither the gauge nor the beginning of a
    // transfer is logged.
    EXPECT_THROW(client.Download("gone", dir.Path() + "gone"), Error);
    EXPECT_EQ(window.log, std::vector<std::string>{"Download failure"});

    // While progress is off (the list and the news page) nothing is shown.
    window.progress.clear();
    window.state.progressEnabled = false;
    // Called directly, without traffic, so the switch is the only thing that can hold the output
    // back.
    window.handlers.OnPacketRecvd();
    EXPECT_EQ(window.progress, "");
}

TEST(FtpHandlersBound, HandlersOfOneClientReadItsTotalsAndWriteTheFieldsTheyWereGiven) {
    FakeFtpServer server;
    server.On("USER", FakeFtpServer::Replying("230 In.\r\n"));
    server.On("NLST", Transferring("150 Here comes the list.\r\n", "update3.dat\r\n"));
    server.On("RETR", Transferring("150 a.gz (3 bytes).\r\n", "abc"));
    server.Start();

    // The window's current client is another one, with nothing transferred: the handlers
    // must not read it.
    Window window;
    window.MakeClient();
    bool connected = false;
    const bool progressEnabled = true;
    FtpListing listing;
    FtpClient client;
    // These handlers get local variables for what Window normally keeps in its state, and the
    // window serves only as the view. The client has to exist first, so its events are set
    // afterwards.
    FtpHandlers handlers(connected, progressEnabled, listing, window, client);
    client.SetEvents(&handlers);
    ApplyHostInfo(client, MakeHostInfo(server.Address(), std::to_string(server.Port()), "5000",
                                       "anonymous", ""));
    client.Connect();
    client.NameList();
    test::TempDir dir;
    client.Download("a.gz", dir.Path() + "a.gz");

    EXPECT_TRUE(connected);
    EXPECT_TRUE(FindInFtpListing(listing, "update3.dat"));
    // The window's own state stays untouched although its log and progress are used, which shows
    // that writing goes to the fields given here and not to the view's.
    EXPECT_FALSE(window.state.connected);
    EXPECT_EQ(window.state.listing.size(), 0u);
    EXPECT_EQ(window.progress, "3 / data\\a.gz 3 of 3");
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "Host resolved", "Connected", "gauge 0", "Beginning Data Transfer",
                              "Data Transfer Complete", "gauge 3", "Beginning Data Transfer",
                              "Data Transfer Complete", "Data Transfer Complete"}));
}

TEST(FtpHandlersListing, ANameListPastItsBoundFailsAndKeepsTheLinesBeforeIt) {
    // 1024 lines of 64 KiB are 64 MiB on the wire, within the bound if only the bytes
    // counted; with four more per line, what holding each costs, the last one passes it.
    const std::string line = std::string(kMaxLineLength - 2, 'n') + "\r\n";
    // The line end is part of the length, so a line fills the allowed maximum exactly. Even
    // counted without it, a line costs 65534 + 4 = 65538, and 1024 of them make 67110912, past the
    // bound of 67108864, while 1023 stay below it.
    std::string lines;
    for (int i = 0; i < 1024; ++i) {
        lines += line;
    }
    // Guards the arithmetic: if either constant changes, the test stops here instead of testing
    // another boundary. It has to come before the string is moved into the server's reply.
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), kMaxListingBytes);
    FakeFtpServer server;
    server.On("USER", FakeFtpServer::Replying("230 In.\r\n"));
    server.On("NLST", Transferring("150 Here comes the list.\r\n", std::move(lines)));
    server.Start();
    Window window;
    FtpClient& client = window.MakeClient();
    ApplyHostInfo(client, MakeHostInfo(server.Address(), std::to_string(server.Port()), "5000",
                                       "anonymous", ""));
    client.Connect();
    try {
        client.NameList();
        ADD_FAILURE() << "the name list did not fail";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("name list is longer than the 64 MiB"),
                  std::string::npos)
            << error.what();
    }
    // The last line is refused as a whole and raises the error; it is not counted as dropped, and
    // the 1023 before it remain usable.
    EXPECT_EQ(window.state.listing.size(), 1023u);
    EXPECT_EQ(window.state.listing.Dropped(), 0u);
    // Index 1022 is the last line kept, stored without its two line-end bytes.
    EXPECT_EQ(std::string_view(window.state.listing[1022]), line.substr(0, line.size() - 2));
    EXPECT_LE(window.state.listing.Cost(), kMaxListingBytes);
}

}  // namespace
}  // namespace orvane::net
