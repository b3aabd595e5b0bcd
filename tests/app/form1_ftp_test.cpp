// TForm1's FTP side against scripted FTP servers: the hand-over to the next server with the
// configured password, and the run's progress label over FTP.

#include <gtest/gtest.h>

#include <memory>

#include "app/entry_reasons.h"
#include "app/headless.h"
#include "net/ftp_client.h"
#include "tests/app/form1_fixture.h"
#include "tests/app/form1_ftp_servers.h"
#include "tests/support/fake_ftp_server.h"
#include "ui/text/messages.h"
#include "update/digest.h"
#include "update/fetched_file.h"

namespace orvane::app {
namespace {

using orvane::test::FakeFtpServer;
using test::FormFixture;
using Response = FakeFtpServer::Response;

// A server that asks for a password and takes any.
void AskPassword(FakeFtpServer& server) {
    server.On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
    server.On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
}

// A server that logs in anyone and sends "hello" for every RETR.
void ServeHelloForEveryFile(FakeFtpServer& server) {
    AskPassword(server);
    Response retr;
    retr.reply = "150 Opening BINARY mode data connection (5 bytes).\r\n";
    retr.transfer = FakeFtpServer::Transfer{};
    retr.transfer->data = "hello";
    retr.finalReply = "226 Transfer complete.\r\n";
    server.On("RETR", retr);
    server.Start();
}

std::string Line(const std::string& name, const FakeFtpServer& server, const char* user) {
    return name + " " + server.Address() + " " + std::to_string(server.Port()) + " 3000 " + user;
}

TEST(TForm1FtpTest, TheNextServerGetsTheConfiguredPasswordAndStopsAtTheFirstThatConnects) {
    FakeFtpServer refusing;  // rejects the login
    refusing.On("USER", FakeFtpServer::Replying("530 Not here.\r\n"));
    refusing.Start();
    FakeFtpServer good;
    AskPassword(good);
    good.Start();
    FakeFtpServer never;  // after the one that connects: not tried
    never.Start();

    FormFixture f;
    f.dir.Write("FtpConfig.ini", "[FTP]\r\nPASSWORD=s3cret\r\n");
    f.Create();
    ASSERT_EQ(f.form->FtpConfig.FtpPassword, "s3cret");
    const std::vector<std::string> order = {
        "Tried h 21 1000 u",          "Nowhere no-such-host.invalid 21 3000 u",
        Line("R", refusing, "first"), Line("G", good, "second"),
        Line("N", never, "third"),    "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(f.form->Connected);
    ASSERT_TRUE(f.form->FtpClient);
    EXPECT_TRUE(f.form->FtpClient->Connected());
    // A name that cannot be looked up is told in a box; the refused login ends with the
    // client closing the connection; the server after the one that logged in is never named.
    EXPECT_EQ(f.prompt.Texts("message"), std::vector<std::string>{"Invalid Host"});
    EXPECT_EQ(f.view.statusHistory,
              (std::vector<std::string>{"Connected Server1", "Connected Server2", "Host resolved",
                                        "Disconnected", "Connected Server3", "Host resolved",
                                        "Connected"}));
    EXPECT_TRUE(f.view.label3Visible);
    EXPECT_EQ(never.Sessions(), 0);
    f.form->FtpClient.reset();
    EXPECT_EQ(good.Recorded(), "USER second\r\nPASS s3cret\r\n");
}

TEST(TForm1FtpTest, NothingIsTriedAtTheLastServerAndAnAbortStopsBeforeConnecting) {
    FakeFtpServer server;
    AskPassword(server);
    server.Start();
    FormFixture f;
    f.Create();

    // Entered at the last server before the end line: the client in place stays.
    const std::vector<std::string> order = {Line("A", server, "u"), "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(f.form->FtpClient);

    // With the exit confirmed: one new client, not connected.
    const std::vector<std::string> two = {"Tried h 21 1000 u", Line("A", server, "u"), "end"};
    FormHooks::RequestAbort(*f.form);
    position = 0;
    f.form->ConnectNextFtpServer(two, position);
    EXPECT_EQ(position, 1);
    ASSERT_TRUE(f.form->FtpClient);
    EXPECT_FALSE(f.form->FtpClient->Connected());
    EXPECT_EQ(server.Sessions(), 0);
}

// A window that has begun to close logs in nowhere else, as after a confirmed exit.
TEST(TForm1FtpTest, AClosingWindowStopsBeforeConnecting) {
    FakeFtpServer server;
    AskPassword(server);
    server.Start();
    FormFixture f;
    f.Create();
    f.form->FormClose();
    const std::vector<std::string> order = {"Tried h 21 1000 u", Line("A", server, "u"), "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    EXPECT_EQ(position, 1);
    ASSERT_TRUE(f.form->FtpClient);
    EXPECT_FALSE(f.form->FtpClient->Connected());
    EXPECT_FALSE(f.form->Connected);
    EXPECT_EQ(server.Sessions(), 0);
}

TEST(TForm1FtpTest, AClientReplacedInsideItsOwnOperationIsFreedOnlyAfterIt) {
    FakeFtpServer slow;  // its greeting takes a while, so the connect pumps
    Response greeting = FakeFtpServer::Replying("220 Slow but steady.\r\n");
    greeting.dripMs = 5;
    slow.Greeting(greeting);
    AskPassword(slow);
    slow.Start();
    FakeFtpServer other;
    AskPassword(other);
    other.Start();

    FormFixture f;
    f.Create();
    const net::FtpClient* firstClient = nullptr;
    const net::FtpClient* secondClient = nullptr;
    bool replaced = false;
    // A handler run by the pump in the middle of the first client's connect makes a new
    // client: the first one must live on until its connect has returned.
    test::ScopedPump pump([&] {
        if (replaced || !f.form->FtpClient) {
            return;
        }
        replaced = true;
        firstClient = f.form->FtpClient.get();
        const std::vector<std::string> next = {"Tried h 21 1000 u", Line("O", other, "u"), "end"};
        int position = 0;
        f.form->ConnectNextFtpServer(next, position);
        secondClient = f.form->FtpClient.get();
    });
    const std::vector<std::string> order = {"Tried h 21 1000 u", Line("S", slow, "u"), "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    ASSERT_TRUE(replaced);
    EXPECT_NE(firstClient, secondClient);
    EXPECT_EQ(f.form->FtpClient.get(), secondClient);
    EXPECT_TRUE(f.form->FtpClient->Connected());
    // The first client finished its login, then was freed: its server saw the whole dialogue
    // and the connection close.
    EXPECT_EQ(slow.Recorded(), "USER u\r\nPASS -\r\n");
}

// These runs are the check's one session downloading each file at its turn: the fake scripts
// that session's dialogue alone.
void OneSession(FormFixture& f) {
    f.dir.Write("FtpConfig.ini", "[FTP]\r\nPARALLEL=1\r\n");
}

TEST(TForm1FtpTest, TheRunOverFtpShowsNameAndBytesAndRecordsTheFile) {
    FakeFtpServer server;
    ServeHelloForEveryFile(server);

    FormFixture f;
    OneSession(f);
    f.Create();
    const std::vector<std::string> order = {"Tried h 21 1000 u", Line("A", server, "u"), "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    ASSERT_TRUE(f.form->Connected);
    f.form->ProgressEnabled = true;
    f.form->Lists = std::make_unique<update::UpdateLists>();
    f.form->Lists->LocalList = {"AVWSEN", ""};
    f.form->Lists->TodoList = {"O a.txt data\\a.txt 4 5"};
    f.form->Lists->PendingNames = {"data\\a.txt"};
    f.form->Button1Click();
    f.RunLoop();

    EXPECT_TRUE(f.prompt.boxes.empty());
    EXPECT_EQ(f.view.label4, "data\\a.txt 5 of 5");
    EXPECT_EQ(f.view.label4Top, kLabel4ProgressTop);
    EXPECT_EQ(f.view.gaugeMax, 5);
    EXPECT_EQ(f.dir.Read("data/a.txt"), "hello");
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\ndata\\a.txt 4\r\n");
    EXPECT_EQ(f.view.label3, "files updated");
    EXPECT_TRUE(f.view.SawLabel3("0files remain to be updated"));
    EXPECT_TRUE(f.view.SawStatus("Data Transfer Complete"));
    // Closing now, with the client still logged in, ends the process at once.
    f.form->FormClose();
    EXPECT_EQ(f.exits, std::vector<int>{0});
}

// The form in `lang`, connected to `server` as the check leaves it, with lists of a game that
// has nothing installed, for a run to be started; false when the connection failed.
bool ConnectForRun(FormFixture& f, const FakeFtpServer& server, char lang) {
    OneSession(f);
    f.Create();
    f.form->LangCode = lang;
    const std::vector<std::string> order = {"Tried h 21 1000 u", Line("A", server, "u"), "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    f.form->Lists = std::make_unique<update::UpdateLists>();
    f.form->Lists->LocalList = {"AVWSEN", ""};
    return f.form->Connected;
}

// Over FTP an entry not applied passes on to the next one; the end of the run names each entry
// not applied and why in the player's language (names keep their bytes, a Big5 one in a GB box
// too), the label says how many, and no start button claims all is done.
TEST(TForm1FtpTest, EntriesNotAppliedAreNamedAndTheRunIsNotUpToDate) {
    FakeFtpServer server;
    ServeHelloForEveryFile(server);                       // every file is the 5 bytes "hello"
    const std::string big5Name = "\xB4\xFA\xB8\xD5.txt";  // 測試.txt
    const std::string otherDigest = std::string(64, 'a');
    struct NotApplied {
        std::string entry;
        std::string localName;
        update::EntryReason why;
        std::string english;  // the line of the English box
    };
    const std::vector<NotApplied> cases = {
        {"O " + big5Name + " " + big5Name + " 2 9",
         big5Name,
         {update::Reason::SizeMismatch, {"5", "9"}},
         big5Name + ": the server sent 5 bytes where the update list gives 9"},
        {"E c.gz c.dat 1 7",
         "c.dat",
         {update::Reason::SizeMismatch, {"5", "7"}},
         "c.dat: the server sent 5 bytes where the update list gives 7"},
        {"Q q.gz q.dat 1 5",
         "q.dat",
         {update::Reason::UnknownType, {"Q"}},
         "q.dat: the type letter 'Q' is not E, O or C"},
        {"O d.txt d.txt 1 5 sha256=" + otherDigest,
         "d.txt",
         {update::Reason::DigestDiffers, {"d.txt"}},
         "d.txt: the bytes the server sent for d.txt are not the ones the update list names "
         "(their SHA-256 differs)"},
        {"E e.gz e.dat 1 5 sha256=" + update::ToHex(update::Sha256Of("hello")) +
             " installed-size=3",
         "e.dat",
         {update::Reason::PastInstalledSize, {"e.dat", "3"}},
         "e.dat: The file e.dat decodes to more than the 3 bytes the update list gives for it "
         "(installed-size=): the download is not the published file. Tell the server's "
         "operator"},
        {"O ..\\up.txt ..\\up.txt 1 5",
         "..\\up.txt",
         {update::Reason::NameRefused, {}},
         "..\\up.txt: the entry names a file outside the game folder or one Windows cannot "
         "make"},
    };

    for (const char lang : {'n', 't', 's'}) {
        SCOPED_TRACE(lang);
        FormFixture f;
        ASSERT_TRUE(ConnectForRun(f, server, lang));
        f.form->ProgressEnabled = true;
        f.form->Lists->TodoList = {"O a.txt data\\a.txt 4 5"};
        f.form->Lists->PendingNames = {"data\\a.txt"};
        for (const NotApplied& c : cases) {
            f.form->Lists->TodoList.push_back(c.entry);
            f.form->Lists->PendingNames.push_back(c.localName);
        }
        f.form->Button1Click();
        f.RunLoop();

        std::string reasons;
        for (const NotApplied& c : cases) {
            reasons += reasons.empty() ? "" : "\n";
            if (lang == 'n') {
                reasons += c.english;
            } else {
                // The name as it came, the reason in the box's own encoding.
                const text::LocalText why = ReasonText(c.why, lang);
                EXPECT_EQ(why.encoding, lang);
                EXPECT_EQ(why.bytes.find("the "), std::string::npos);
                reasons += c.localName + (lang == 't' ? "\xA1\x47" : "\xA3\xBA") + why.bytes;
            }
        }
        const std::string count = std::to_string(cases.size());
        const std::string entries = std::to_string(cases.size() + 1);
        EXPECT_EQ(f.prompt.Texts("message"),
                  std::vector<std::string>{text::FormatText(text::MessageId::EntriesNotApplied,
                                                            lang, {count, entries, reasons})
                                               .bytes});
        EXPECT_EQ(f.view.label3,
                  text::FormatText(text::MessageId::FilesNotUpdated, lang, {count}).bytes);
        EXPECT_FALSE(f.view.startVisible);
        EXPECT_EQ(f.form->LastRun(), RunOutcome::Finished);
        EXPECT_EQ(HeadlessStatus(*f.form, false), kExitNotUpToDate);
        // Only what was installed is recorded, and no download of the wrong bytes stays.
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\ndata\\a.txt 4\r\n");
        for (const char* gone : {"c.gz", "c.dat", "b.txt", "d.txt", "e.gz", "e.dat", "q.dat"}) {
            EXPECT_FALSE(f.dir.Exists(gone)) << gone;
        }
        f.form->FtpClient.reset();
    }
}

// A file that cannot be replaced over FTP (a folder holds its name) stops the run with the
// in-use message, and the window closes then: what was applied before is recorded, the entry
// and those after it are not, and the still connected client ends the process.
TEST(TForm1FtpTest, TheWindowClosesAfterTheInUseMessage) {
    FakeFtpServer server;
    ServeHelloForEveryFile(server);
    for (const char lang : {'n', 't'}) {
        SCOPED_TRACE(lang);
        FormFixture f;
        f.dir.Write("held/inside.txt", "kept");
        ASSERT_TRUE(ConnectForRun(f, server, lang));
        f.form->Lists->TodoList = {"O a.txt a.txt 1 5", "O held held 1 5", "O b.txt b.txt 1 5"};
        f.form->Lists->PendingNames = {"a.txt", "held", "b.txt"};
        f.form->Button1Click();
        f.RunLoop();

        EXPECT_EQ(f.prompt.Texts("message"),
                  std::vector<std::string>{text::GetText(text::MessageId::FileInUse, lang).bytes});
        EXPECT_EQ(f.view.closeRequests, 1);
        EXPECT_TRUE(f.form->IsClosing());
        EXPECT_EQ(f.exits, std::vector<int>{0});
        EXPECT_FALSE(f.view.startVisible);
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\na.txt 1\r\n");
        EXPECT_EQ(f.dir.Read("a.txt"), "hello");
        EXPECT_EQ(f.dir.Read("held/inside.txt"), "kept");
        EXPECT_FALSE(f.dir.Exists("b.txt"));
        f.form->FtpClient.reset();
    }
}

// A package that cannot be read ends the run with a box in the player's language that names
// the package file; the error texts of the gzip data itself stay as they are in every language.
TEST(TForm1FtpTest, AnUnreadablePackageEndsTheRunInThePlayersLanguage) {
    FakeFtpServer server;
    ServeHelloForEveryFile(server);  // "hello" is no gzip data: it is copied, 5 bytes
    for (const char lang : {'n', 't', 's'}) {
        SCOPED_TRACE(lang);
        FormFixture f;
        ASSERT_TRUE(ConnectForRun(f, server, lang));
        f.form->Lists->TodoList = {"C p.gz p.pak 1 5", "O a.txt a.txt 1 5"};
        f.form->Lists->PendingNames = {"p.pak", "a.txt"};
        f.form->Button1Click();
        f.RunLoop();

        const std::string package = f.dir.Path() + "p.pak";
        ASSERT_EQ(f.prompt.boxes.size(), 1u);
        EXPECT_EQ(f.prompt.boxes[0].kind, "error");
        if (lang == 'n') {
            EXPECT_EQ(f.prompt.boxes[0].text,
                      "Broken package (shorter than its 8989-byte directory): " + package);
        } else {
            EXPECT_EQ(
                f.prompt.boxes[0].text,
                text::FormatText(text::MessageId::ReasonPackageShortFile, lang, {"8989", package})
                    .bytes);
        }
        // The run ended there: nothing after it, nothing recorded, the package file removed.
        EXPECT_FALSE(f.dir.Exists("a.txt"));
        EXPECT_FALSE(f.dir.Exists("p.pak"));
        EXPECT_EQ(f.form->Lists->LocalList.size(), 2u);
        f.form->FtpClient.reset();
    }
}

using test::Sending;
using test::ServerOnPort21;

// The news page fetched over FTP is put in place and shown only when the list's header
// vouches for it (or, without a key, says nothing of it); any other page is dropped, and
// the view stays empty rather than show the page before it.
TEST(TForm1FtpTest, TheNewsPageIsShownOnlyWhenTheListVouchesForIt) {
    const std::string served = "<p>served news</p>";
    const std::string digestOf = update::ToHex(update::Sha256Of(served));
    const std::string other = update::ToHex(update::Sha256Of("<p>the publisher's news</p>"));
    // The page is bounded like the list ([LIMITS] LISTMB, 1 MiB here): one past it is not
    // read on, and the check goes on without it.
    const std::string oversized((1 << 20) + 1, 'x');
    struct Case {
        const char* name;
        std::string header;
        bool shown;
        std::string page;
        const char* says;
    };
    const char* const differs = "does not match the update list";
    const Case cases[] = {
        {"its digest", "orvane-publish highest=1 bulletin-sha256=" + digestOf, true, served, ""},
        {"no digest", "orvane-publish highest=1", true, served, ""},
        {"another digest", "orvane-publish highest=1 bulletin-sha256=" + other, false, served,
         differs},
        {"a malformed digest", "orvane-publish bulletin-sha256=" + digestOf.substr(1), false,
         served, differs},
        {"a page past LISTMB", "orvane-publish highest=1", false, oversized,
         "is larger than the 1 MiB that [LIMITS] LISTMB in FtpConfig.ini allows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string address;
        std::string failure;
        const std::unique_ptr<FakeFtpServer> made = ServerOnPort21(address, failure);
        if (!made) {
            GTEST_SKIP() << failure;
        }
        FakeFtpServer& server = *made;
        AskPassword(server);
        server.On("NLST", Sending("update3.dat\r\nbulletin.htm\r\n"));
        server.On("RETR", Sending(c.header + "\r\nO a.txt a.txt 1 1\r\n"));
        server.On("RETR", Sending(c.page));
        server.Start();

        FormFixture f;
        f.dir.Write("isp0.dat", "A " + address + " 21 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", "[LIMITS]\r\nLISTMB=1\r\n");
        f.dir.Write("bulletin.htm", "<p>last week's news</p>");
        f.dialogs.serverAnswers = {{0, true}};
        f.CreateAndCheck('n');

        EXPECT_EQ(f.prompt.Texts("message"), std::vector<std::string>{});
        EXPECT_EQ(f.prompt.Texts("error"), std::vector<std::string>{});
        EXPECT_EQ(f.form->LastCheck(), CheckOutcome::FilesPending);
        ASSERT_FALSE(f.view.newsShown.empty());
        EXPECT_EQ(f.view.newsShown.back(), c.shown ? f.dir.Path() + "bulletin.htm" : "");
        EXPECT_EQ(f.dir.Read("bulletin.htm"), c.shown ? served : "<p>last week's news</p>");
        EXPECT_FALSE(f.dir.Exists("bulletin.htm.part"));
        if (!c.shown) {
            EXPECT_NE(f.view.statusHistory.back().find(c.says), std::string::npos);
        }
        f.form->FtpClient.reset();
    }
}

// Over FTP a list whose data connection ends before the size its 150 reply announced is no
// list: the check stops with a box naming the server and both sizes, and nothing is compared
// (a short list would call an install up to date that is not). The whole list passes.
TEST(TForm1FtpTest, AListShorterThanItsAnnouncedSizeIsNoList) {
    const std::string whole = "HEADER\r\nO a.txt a.txt 1 1\r\nO b.txt b.txt 1 1\r\n";
    const std::string cut = whole.substr(0, whole.find("O b.txt"));
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "whole" : "cut short");
        std::string address;
        std::string failure;
        const std::unique_ptr<FakeFtpServer> made = ServerOnPort21(address, failure);
        if (!made) {
            GTEST_SKIP() << failure;
        }
        FakeFtpServer& server = *made;
        AskPassword(server);
        server.On("NLST", Sending("update3.dat\r\n"));
        Response list = Sending(complete ? whole : cut);
        list.reply = "150 Opening BINARY mode data connection for update3.dat (" +
                     std::to_string(whole.size()) + " bytes).\r\n";
        server.On("RETR", list);
        server.Start();

        FormFixture f;
        f.dir.Write("isp0.dat", "A " + address + " 21 3000 u\r\nend\r\n");
        f.dir.Write("update2.dat", "AVWSEN\r\na.txt 1\r\nb.txt 0\r\n");
        f.dialogs.serverAnswers = {{0, true}};
        f.CreateAndCheck('n');

        if (complete) {
            EXPECT_TRUE(f.prompt.boxes.empty());
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::FilesPending);
            EXPECT_EQ(f.view.label3, "1file remain to be updated");
        } else {
            EXPECT_EQ(f.prompt.Texts("error"),
                      std::vector<std::string>{address + ": update3.dat arrived incomplete (" +
                                               std::to_string(cut.size()) + " of " +
                                               std::to_string(whole.size()) +
                                               " bytes). Try again later."});
            EXPECT_NE(f.form->LastCheck(), CheckOutcome::NothingToUpdate);
            EXPECT_NE(f.form->LastCheck(), CheckOutcome::FilesPending);
            EXPECT_FALSE(f.view.SawLabel3("No files updateing needed"));
            EXPECT_FALSE(f.view.startVisible);
        }
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\na.txt 1\r\nb.txt 0\r\n");
        f.form->FtpClient.reset();
    }
}

// Over FTP without [TRUST] KEY a list past [LIMITS] LISTMB ends the check with a box in the
// player's language naming the server, the bound and its setting; what arrived of it is not
// left as update3.dat.
TEST(TForm1FtpTest, AListPastListMBEndsTheCheckInThePlayersLanguage) {
    const std::string oversized = "HEADER\r\n" + std::string(1 << 20, '#');
    for (const char lang : {'n', 't', 's'}) {
        SCOPED_TRACE(lang);
        std::string address;
        std::string failure;
        const std::unique_ptr<FakeFtpServer> made = ServerOnPort21(address, failure);
        if (!made) {
            GTEST_SKIP() << failure;
        }
        FakeFtpServer& server = *made;
        AskPassword(server);
        server.On("NLST", Sending("update3.dat\r\n"));
        server.On("RETR", Sending(oversized));
        server.Start();

        FormFixture f;
        f.dir.Write("isp0.dat", "A " + address + " 21 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", "[LIMITS]\r\nLISTMB=1\r\n");
        f.dialogs.serverAnswers = {{0, true}};
        f.CreateAndCheck(lang);

        const std::string expected =
            lang == 'n'
                ? address +
                      ": update3.dat is larger than the 1 MiB a check takes, the limit that "
                      "[LIMITS] LISTMB in FtpConfig.ini sets; raise it there if the list is "
                      "genuine, otherwise tell the server's operator."
                : text::FormatText(
                      text::MessageId::ListTooLarge, lang,
                      {address,
                       text::FormatText(text::MessageId::CauseListTooLarge, lang, {"1"}).bytes})
                      .bytes;
        EXPECT_EQ(f.prompt.Texts("error"), std::vector<std::string>{expected});
        if (lang != 'n') {
            EXPECT_EQ(expected.find("a check takes"), std::string::npos);
        }
        EXPECT_FALSE(f.dir.Exists("update3.dat"));
        EXPECT_NE(f.form->LastCheck(), CheckOutcome::FilesPending);
        f.form->FtpClient.reset();
    }
}

// A data connection from another address than the server's ends the run's download at once
// (the run's time-out is 50,000,000 ms: a wait would hang here), and the box says so in the
// player's language, naming the server and both addresses.
TEST(TForm1FtpTest, ADataConnectionFromAnotherAddressEndsTheRunAtOnceInThePlayersLanguage) {
    FakeFtpServer server;
    AskPassword(server);
    Response retr;
    retr.reply = "150 Opening BINARY mode data connection (5 bytes).\r\n";
    retr.transfer = FakeFtpServer::Transfer{};
    retr.transfer->data = "hello";
    retr.transfer->strayAddress = "127.0.0.2";
    retr.transfer->serverConnects = false;
    retr.finalReply = "226 Transfer complete.\r\n";
    server.On("RETR", retr);
    server.Start();
    const std::string name = "127.0.0.1:" + std::to_string(server.Port());
    const struct {
        char lang;
        std::string box;
    } cases[] = {
        {'n', name + ": the data connection came from 127.0.0.2, not from the server's address "
                     "127.0.0.1, and was refused. Check the network connection and the server "
                     "list isp0.dat, or try again later; if this goes on, tell the game's "
                     "operator."},
        // 資料連線來自 127.0.0.2，而不是伺服器的位址 127.0.0.1，已拒絕 in the box's frame
        {'t', text::FormatText(text::MessageId::ServerFailed, 't',
                               {name,
                                "\xB8\xEA\xAE\xC6\xB3\x73\xBD\x75\xA8\xD3\xA6\xDB "
                                "127.0.0.2\xA1\x41\xA6\xD3\xA4\xA3\xAC\x4F\xA6\xF8\xAA\x41"
                                "\xBE\xB9\xAA\xBA\xA6\xEC\xA7\x7D 127.0.0.1\xA1\x41\xA4\x77"
                                "\xA9\xDA\xB5\xB4"})
                  .bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        FormFixture f;
        OneSession(f);
        f.Create();
        f.form->LangCode = c.lang;
        const std::vector<std::string> order = {"Tried h 21 1000 u", Line("A", server, "u"), "end"};
        int position = 0;
        f.form->ConnectNextFtpServer(order, position);
        ASSERT_TRUE(f.form->Connected);
        f.form->FtpClient->SetTimeOut(50000000);
        f.form->ProgressEnabled = true;
        f.form->Lists = std::make_unique<update::UpdateLists>();
        f.form->Lists->LocalList = {"AVWSEN", ""};
        f.form->Lists->TodoList = {"O a.txt data\\a.txt 4 5"};
        f.form->Lists->PendingNames = {"data\\a.txt"};
        f.form->Button1Click();
        f.RunLoop();

        EXPECT_EQ(f.prompt.Texts("error"), std::vector<std::string>{c.box});
        EXPECT_EQ(f.prompt.boxes.size(), 1u);
        EXPECT_FALSE(f.view.startVisible);
        EXPECT_FALSE(f.dir.Exists("data/a.txt"));
        f.form->FtpClient.reset();
    }
}

}  // namespace
}  // namespace orvane::app
