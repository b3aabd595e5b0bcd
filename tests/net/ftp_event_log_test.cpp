// The events of an FTP operation kept aside and handed on later: the same events in the same
// order, with the byte totals of their moment, as a handler bound to the client directly sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "net/ftp_event_log.h"
#include "platform/error.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/temp_dir.h"

namespace orvane::net {
namespace {

using test::FakeFtpServer;

// Records every event with the totals a handler reads: those set for the replay, or the
// client's. Consecutive blocks are one entry with the totals of the last, which is what a
// log keeps of them (their number depends on how the bytes arrive).
class Recorder : public FtpEvents {
public:
    const FtpClient* client = nullptr;
    const FtpTotals* replayed = nullptr;
    std::vector<std::string> events;

    void OnConnect() override { Note("Connect"); }
    void OnDisconnect() override { Note("Disconnect"); }
    void OnConnectionFailed() override { Note("ConnectionFailed"); }
    void OnHostResolved() override { Note("HostResolved"); }
    void OnInvalidHost(bool& handled) override { Note(handled ? "InvalidHost!" : "InvalidHost"); }
    void OnTransactionStart() override { Note("TransactionStart"); }
    void OnTransactionStop() override { Note("TransactionStop"); }
    void OnPacketRecvd() override {
        if (!events.empty() && events.back().rfind("Packet", 0) == 0) {
            events.pop_back();
        }
        Note("Packet");
    }
    void OnListItem(const std::string& line) override { Note("ListItem " + line); }
    void OnFailure(bool& handled, int transType) override {
        Note((handled ? "Failure! " : "Failure ") + std::to_string(transType));
    }

private:
    void Note(const std::string& what) {
        const FtpTotals totals =
            replayed ? *replayed : FtpTotals{client->BytesTotal(), client->BytesRecvd()};
        events.push_back(what + " " + std::to_string(totals.total) + "/" +
                         std::to_string(totals.received));
    }
};

void Script(FakeFtpServer& server, const std::string& file) {
    server.On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
    server.On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
    FakeFtpServer::Response list;
    list.reply = "150 Here.\r\n";
    list.transfer = FakeFtpServer::Transfer{};
    list.transfer->data = "update3.dat\r\nbulletin.htm\r\n\r\nlast\r\n";
    list.finalReply = "226 Done.\r\n";
    server.On("NLST", list);
    FakeFtpServer::Response retr;
    retr.reply = "150 Opening (" + std::to_string(file.size()) + " bytes).\r\n";
    retr.transfer = FakeFtpServer::Transfer{};
    retr.transfer->data = file;
    retr.transfer->blockSize = 64 * 1024;
    retr.finalReply = "226 Done.\r\n";
    server.On("RETR", retr);
    server.On("RETR", FakeFtpServer::Replying("550 No such file.\r\n"));
    server.Start();
}

// A login, a name list, a download in blocks and a refused one, on `events`.
void Operate(FtpClient& client, const std::string& folder) {
    client.SetUserID("u");
    client.SetTimeOut(20000);
    client.Connect();
    client.NameList();
    client.Download("a.dat", folder + "/a.dat");
    EXPECT_THROW(client.Download("missing.dat", folder + "/missing.dat"), Error);
}

TEST(FtpEventLogTest, ReplayedEventsAreThoseOfTheClientInOrderWithTheirTotals) {
    const std::string file(600 * 1024, 'f');
    orvane::test::TempDir dir;

    FakeFtpServer directServer;
    Script(directServer, file);
    FtpClient direct;
    Recorder seen;
    seen.client = &direct;
    direct.SetEvents(&seen);
    direct.SetHost(directServer.Address());
    direct.SetPort(directServer.Port());
    Operate(direct, dir.Path());

    FakeFtpServer loggedServer;
    Script(loggedServer, file);
    FtpClient logged;
    FtpEventLog log(logged);
    logged.SetEvents(&log);
    logged.SetHost(loggedServer.Address());
    logged.SetPort(loggedServer.Port());
    Operate(logged, dir.Path());
    Recorder replayed;
    FtpTotals totals;
    replayed.replayed = &totals;
    log.Replay(replayed, totals);

    ASSERT_GT(seen.events.size(), 8u);
    EXPECT_EQ(replayed.events, seen.events);
    // The download's progress ends at the whole file.
    const std::string whole = std::to_string(file.size()) + "/" + std::to_string(file.size());
    EXPECT_NE(std::find(replayed.events.begin(), replayed.events.end(), "Packet " + whole),
              replayed.events.end());
}

// Lines the window's listing would refuse (one longer than a listing line may be) are handed
// on as they came, in their place among the others, to be refused and counted there.
TEST(FtpEventLogTest, ALineTheListingRefusesIsHandedOnInItsPlace) {
    FtpClient client;
    FtpEventLog log(client);
    const std::string longLine(kMaxListingLine + 1, 'x');
    for (const std::string& line :
         {std::string("a"), longLine, std::string("b"), std::string("c")}) {
        log.OnListItem(line);
    }
    Recorder replayed;
    FtpTotals totals;
    replayed.replayed = &totals;
    log.Replay(replayed, totals);
    EXPECT_EQ(replayed.events,
              (std::vector<std::string>{"ListItem a 0/0", "ListItem " + longLine + " 0/0",
                                        "ListItem b 0/0", "ListItem c 0/0"}));
}

}  // namespace
}  // namespace orvane::net
