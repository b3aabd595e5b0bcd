// TForm1 against scripted HTTP servers on loopback: the check over HTTP, the update run and
// its busy rule, an exit in the middle of a run, and the forced run.

#include <gtest/gtest.h>

#include <asio/error.hpp>

#include "net/net_error.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/fake_http_server.h"
#include "ui/text/messages.h"

namespace orvane::app {
namespace {

using orvane::test::FakeHttpServer;
using test::FormFixture;
using text::MessageId;

// Gives the raw bytes in the language's own encoding, which is also what FakeView records, so no
// conversion is needed to compare them. `number` matters only for messages with a count, such as
// FilesRemaining.
std::string Text(MessageId id, char langCode, std::int64_t number = 0) {
    return text::GetText(id, langCode, number).bytes;
}

FakeHttpServer::Script Ok(const std::string& body) {
    return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                 {"Content-Length: " + std::to_string(body.size())}, body);
}

FakeHttpServer::Script NotFound() {
    return FakeHttpServer::Reply("HTTP/1.0 404 Not Found", {"Content-Length: 0"}, "");
}

// Two "O" files, served uncompressed.
const std::string kFileA = "alpha bytes";
const std::string kFileB = "bravo, a little longer";
// Each line holds the kind, the name on the server, the local path, the version and the size. The
// size of b.txt is a parameter so that a test can announce a wrong one: with the true 22 the last
// line is "O b.txt data\b.txt 7 22".
std::string UpdateList(std::size_t sizeOfB) {
    return "HEADER\r\nO a.txt a.txt 1 " + std::to_string(kFileA.size()) +
           "\r\nO b.txt data\\b.txt 7 " + std::to_string(sizeOfB) + "\r\n";
}

// A game directory whose server list names a server that refuses first, then `live`; the
// refusing one is the remembered choice, so it is tried first.
void WriteServers(FormFixture& f, const FakeHttpServer& refusing, const FakeHttpServer& live) {
    // The port the fake listens on is written into the address after a colon; the separate port
    // field holds 80 or 8080 whatever that port is.
    f.dir.Write("isp0.dat", "Dead 127.0.0.1:" + std::to_string(refusing.Port()) +
                                " 80 3000 u\r\nLive 127.0.0.1:" + std::to_string(live.Port()) +
                                " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
}

// The tests of an update run go over both HTTP paths: one file at a time ([HTTP] PARALLEL=1)
// and fetched ahead (the default, no setting); each leaves what the other does.
class TForm1HttpRunTest : public ::testing::TestWithParam<int> {
protected:
    void UsePath(FormFixture& f) const {
        if (GetParam() != 0) {
            f.dir.Write("FtpConfig.ini",
                        "[HTTP]\r\nPARALLEL=" + std::to_string(GetParam()) + "\r\n");
        }
    }
};
INSTANTIATE_TEST_SUITE_P(Paths, TForm1HttpRunTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "OneAtATime" : "FetchedAhead";
                         });

TEST_P(TForm1HttpRunTest, FirstServerRefusesSecondGivesTheListAndTheRunAppliesIt) {
    for (const char lang : {'n', 't', 's'}) {
        SCOPED_TRACE(lang);
        FakeHttpServer refusing(false);
        FakeHttpServer live;
        live.Push(Ok(UpdateList(kFileB.size())));
        live.Push(Ok(kFileA));
        live.Push(Ok(kFileB));
        FormFixture f;
        WriteServers(f, refusing, live);
        UsePath(f);
        f.CreateAndCheck(lang);

        EXPECT_TRUE(f.prompt.boxes.empty());
        EXPECT_TRUE(f.view.SawLabel3(Text(MessageId::Connecting, lang, 1)));
        EXPECT_TRUE(f.view.SawLabel3(Text(MessageId::Connecting, lang, 2)));
        EXPECT_TRUE(f.view.SawStatus("Connected Server1"));
        EXPECT_EQ(f.view.label3, Text(MessageId::FilesRemaining, lang, 2));
        EXPECT_EQ(f.view.label3Top, kLabel3ResultTop);
        EXPECT_EQ(f.view.label4, "0%");
        EXPECT_TRUE(f.form->OverHttp());
        EXPECT_EQ(f.form->CurrentStage(), Stage::ListFetchedOverHttp);
        EXPECT_TRUE(f.form->UpdateButtonEnabled());
        EXPECT_FALSE(f.view.startVisible);
        EXPECT_EQ(f.view.newsShown.back(), f.dir.Path() + "bulletin.htm");
        // The missing local list was created with its header; the server list stays in memory.
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n");
        EXPECT_FALSE(f.dir.Exists("update3.dat"));
        EXPECT_EQ(f.dir.Read("isp1.dat"), "0\r\n");

        f.form->Image2MouseUp();

        f.RunLoop();
        EXPECT_TRUE(f.prompt.boxes.empty());
        EXPECT_EQ(f.dir.Read("a.txt"), kFileA);
        EXPECT_EQ(f.dir.Read("data/b.txt"), kFileB);
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\na.txt 1\r\ndata\\b.txt 7\r\n");
        EXPECT_TRUE(f.view.SawLabel3(Text(MessageId::FilesRemaining, lang, 1)));
        EXPECT_EQ(f.view.label3, Text(MessageId::FilesUpdated, lang));
        EXPECT_EQ(f.form->CurrentStage(), Stage::Updated);
        EXPECT_TRUE(f.form->LocalListIsSaved());
        EXPECT_TRUE(f.view.startVisible);
        EXPECT_FALSE(f.form->UpdateButtonEnabled());
        EXPECT_EQ(f.form->LastRun(), RunOutcome::Finished);
        ASSERT_EQ(f.view.entries.size(), 2u);
        EXPECT_TRUE(f.view.entries[1].applied);

        const std::vector<std::string> requests = live.Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].rfind("GET /update3.dat HTTP/1.0\r\n", 0), 0u);
        // Fetched ahead over a kept connection; one at a time with the single get's request.
        EXPECT_EQ(requests[2].rfind(
                      GetParam() == 1 ? "GET /b.txt HTTP/1.0\r\n" : "GET /b.txt HTTP/1.1\r\n", 0),
                  0u);
        if (GetParam() == 1) {
            // The whole request is the list's own but for the path.
            std::string expected = requests[0];
            expected.replace(5, std::string("update3.dat").size(), "a.txt");
            EXPECT_EQ(requests[1], expected);
        }
    }
    EXPECT_EQ(Text(MessageId::FilesRemaining, 'n', 1), "1file remain to be updated");
    EXPECT_EQ(Text(MessageId::FilesRemaining, 'n', 2), "2files remain to be updated");
}

// No usable list: the label stays "Disconnected", and the box names every server tried with
// its cause, in the player's language.
TEST(TForm1HttpTest, NoUsableListNamesEachServerAndItsCause) {
    const auto thrice = [](FakeHttpServer& server, const FakeHttpServer::Script& script) {
        for (int i = 0; i < net::kHttpGetAttempts; ++i) {
            server.Push(script);
        }
    };
    for (const char lang : {'n', 't'}) {
        SCOPED_TRACE(lang);
        const auto cause = [lang](MessageId id, std::initializer_list<std::string_view> args = {}) {
            return text::FormatText(id, lang, args).bytes;
        };
        FakeHttpServer refusing(false);
        FakeHttpServer missing;
        thrice(missing, NotFound());
        FakeHttpServer notHttp;
        thrice(notHttp, FakeHttpServer::Reply("SSH-2.0-OpenSSH_9.2", {}, "HEADER\r\n"));
        const std::string refusingHost = "127.0.0.1:" + std::to_string(refusing.Port());
        const std::string missingHost = "127.0.0.1:" + std::to_string(missing.Port());
        const std::string notHttpHost = "127.0.0.1:" + std::to_string(notHttp.Port());
        const struct {
            const char* name;
            std::string first, second;  // server lines; the first is the remembered choice
            std::string causes;
        } cases[] = {
            {"refused, then 404", "A " + refusingHost + " 80 3000 u",
             "B " + missingHost + " 80 3000 u",
             refusingHost + ": " + cause(MessageId::CauseRefused) + "\n" + missingHost + ": " +
                 cause(MessageId::CauseHttpStatus, {"404"})},
            {"not HTTP, then https", "A " + notHttpHost + " 80 3000 u",
             "B https://127.0.0.1 443 3000 u",
             notHttpHost + ": " + cause(MessageId::CauseNotHttp) +
                 "\nhttps://127.0.0.1: " + cause(MessageId::CauseHttps)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            FormFixture f;
            f.dir.Write("isp0.dat", c.first + "\r\n" + c.second + "\r\nend\r\n");
            f.dialogs.serverAnswers = {{0, true}};
            f.CreateAndCheck(lang);
            EXPECT_EQ(f.view.label3, Text(MessageId::Disconnected, lang));
            EXPECT_EQ(f.prompt.Texts("message"),
                      std::vector<std::string>{cause(MessageId::NoUsableList, {c.causes})});
            EXPECT_FALSE(f.form->Lists);
            EXPECT_FALSE(f.dir.Exists("update2.dat"));
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
        }
    }
}

// An update list cut short of its announced size is no list, even when what arrived reads as
// one (here the first line of two): the next server is tried, and with none left the box
// says how much arrived of what.
TEST(TForm1HttpTest, AListShorterThanItsAnnouncedSizeIsNoListAndTheNextServerIsTried) {
    const std::string whole = UpdateList(kFileB.size());
    const std::string cut = "HEADER\r\nO a.txt a.txt 1 " + std::to_string(kFileA.size()) + "\r\n";
    const auto cutReply = [&] {
        return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                     {"Content-Length: " + std::to_string(whole.size())}, cut);
    };
    for (const bool secondServes : {true, false}) {
        SCOPED_TRACE(secondServes ? "the next server has the list" : "no other server");
        FakeHttpServer cutting;
        for (int i = 0; i < net::kHttpGetAttempts; ++i) {
            cutting.Push(cutReply());
        }
        FakeHttpServer live;
        if (secondServes) {
            live.Push(Ok(whole));
        } else {
            for (int i = 0; i < net::kHttpGetAttempts; ++i) {
                live.Push(cutReply());
            }
        }
        FormFixture f;
        WriteServers(f, cutting, live);
        f.CreateAndCheck('n');
        if (secondServes) {
            EXPECT_TRUE(f.prompt.boxes.empty());
            EXPECT_EQ(f.view.label3, Text(MessageId::FilesRemaining, 'n', 2));
            EXPECT_EQ(f.form->CurrentStage(), Stage::ListFetchedOverHttp);
        } else {
            const std::string of = " (" + std::to_string(cut.size()) + " of " +
                                   std::to_string(whole.size()) + " bytes)";
            EXPECT_EQ(f.prompt.Texts("message"),
                      std::vector<std::string>{
                          text::FormatText(MessageId::NoUsableList, 'n',
                                           {"127.0.0.1:" + std::to_string(cutting.Port()) +
                                            ": update3.dat arrived incomplete" + of +
                                            "\n127.0.0.1:" + std::to_string(live.Port()) +
                                            ": update3.dat arrived incomplete" + of})
                              .bytes});
            EXPECT_EQ(f.view.label3, Text(MessageId::Disconnected, 'n'));
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
        }
    }
}

// A damaged line of isp0.dat is judged when the order reaches it: said, and passed over for
// the next server, which gives the list.
TEST(TForm1HttpTest, ADamagedServerLineIsSkippedAndTheNextServerTried) {
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    FormFixture f;
    const std::string damaged = "Backup 127.0.0.1 8080 3000x u";
    f.dir.Write("isp0.dat", damaged + "\r\nLive 127.0.0.1:" + std::to_string(live.Port()) +
                                " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    f.CreateAndCheck('n');
    EXPECT_EQ(f.prompt.Texts("message"),
              std::vector<std::string>{
                  text::FormatText(MessageId::ServerLineSkipped, 'n', {damaged}).bytes});
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::FilesPending);
    EXPECT_EQ(f.view.label3, Text(MessageId::FilesRemaining, 'n', 2));
}

TEST_P(TForm1HttpRunTest, ASizeMismatchShowsBusyClosesAndKeepsWhatWasApplied) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size() + 1)));
    live.Push(Ok(kFileA));
    live.Push(Ok(kFileB));
    FormFixture f;
    WriteServers(f, refusing, live);
    UsePath(f);
    f.CreateAndCheck();
    f.form->Image2MouseUp();
    f.RunLoop();
    EXPECT_EQ(f.prompt.Texts("message"),
              std::vector<std::string>{"Web is busy, try later, please"});
    EXPECT_EQ(f.view.closeRequests, 1);
    EXPECT_FALSE(f.form->Lists);
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\na.txt 1\r\n");
    EXPECT_EQ(f.form->CurrentStage(), Stage::Updating);
    EXPECT_EQ(f.form->LastRun(), RunOutcome::Stopped);
    EXPECT_TRUE(f.exits.empty());  // no client connected between gets
}

TEST(TForm1HttpTest, AnExitConfirmedDuringTheRunStopsItAndRecordsWhatWasApplied) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    live.Push(Ok(kFileA));
    live.Push(Ok(kFileB));
    FormFixture f;
    WriteServers(f, refusing, live);
    // One file at a time: no get is sent for the entry the run never reaches.
    f.dir.Write("FtpConfig.ini", "[HTTP]\r\nPARALLEL=1\r\n");
    f.CreateAndCheck();
    // The player presses exit while the first file is being written; the click arrives at the
    // run's next pump, and the question is answered Yes.
    bool clicked = false;
    f.view.onEntryDone = [&](const EntryProgress&) { clicked = true; };
    bool handled = false;
    test::ScopedPump pump([&] {
        if (clicked && !handled) {
            handled = true;
            f.prompt.answers = {true};
            f.form->Button4Click();
        }
    });
    f.form->Image2MouseUp();
    f.RunLoop();
    EXPECT_TRUE(handled);
    EXPECT_TRUE(f.form->AbortIsRequested());
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\na.txt 1\r\n");
    EXPECT_FALSE(f.dir.Exists("data/b.txt"));
    EXPECT_EQ(live.Requests().size(), 2u);
    EXPECT_EQ(f.view.entries.size(), 1u);
    EXPECT_NE(f.form->CurrentStage(), Stage::Updated);
}

TEST(TForm1HttpTest, AnExitConfirmedDuringTheCheckStopsItBeforeTheNextServer) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    FormFixture f;
    WriteServers(f, refusing, live);
    f.Create();
    f.form->FormShow();
    f.form->Timer1Timer();
    // The exit button is pressed while the first server is being tried: its step has started
    // the get, which goes on on a thread of its own.
    while (f.form->Phase() != CheckPhase::TryServer) {
        ASSERT_TRUE(platform::RunOnePostedCall());
    }
    ASSERT_TRUE(platform::RunOnePostedCall());
    ASSERT_EQ(f.form->Phase(), CheckPhase::TryServer);
    f.prompt.answers = {true};
    f.form->Button4Click();
    f.RunSteps();
    EXPECT_EQ(f.form->Phase(), CheckPhase::Stopped);
    EXPECT_TRUE(f.form->AbortIsRequested());
    EXPECT_EQ(f.view.closeRequests, 1);
    EXPECT_EQ(live.Connections(), 0);
    EXPECT_TRUE(f.prompt.Texts("message").empty());
    EXPECT_FALSE(f.form->Lists);
    EXPECT_FALSE(f.dir.Exists("update2.dat"));
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NotRun);
}

// A game directory that is up to date with the server's list.
void MakeUpToDate(FormFixture& f) {
    // The versions 1 and 7 equal those of UpdateList. The files themselves are not created: the
    // check goes by the versions in the list, not by what is on disk.
    f.dir.Write("update2.dat", "AVWSEN\r\n\r\na.txt 1\r\ndata\\b.txt 7\r\n");
}

TEST(TForm1HttpTest, NothingToUpdateShowsStartAndTheCloseLeavesTheListAlone) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    FormFixture f;
    WriteServers(f, refusing, live);
    f.dir.Write("update2.dat", "AVWSEN\r\na.txt 1\r\ndata\\b.txt 7\r\n");
    f.CreateAndCheck();
    EXPECT_EQ(f.view.label3, "No files updateing needed");
    EXPECT_TRUE(f.view.startVisible);
    EXPECT_FALSE(f.form->UpdateButtonEnabled());
    EXPECT_EQ(f.form->CurrentStage(), Stage::NothingToUpdate);
    EXPECT_TRUE(f.form->LocalListIsSaved());
    f.prompt.answers = {true};
    f.form->Button4Click();
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\na.txt 1\r\ndata\\b.txt 7\r\n");
}

TEST(TForm1HttpTest, AForcedRunWhoseListFetchFailsShowsBusyAndChangesNothing) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    for (int i = 0; i < 3; ++i) {
        live.Push(NotFound());
    }
    FormFixture f;
    WriteServers(f, refusing, live);
    MakeUpToDate(f);
    f.CreateAndCheck();
    ASSERT_EQ(f.form->CurrentStage(), Stage::NothingToUpdate);
    const update::LineList serverList = f.form->Lists->ServerList;
    f.prompt.answers = {true};
    f.form->Image1MouseUp();
    f.RunLoop();
    EXPECT_EQ(f.prompt.Texts("message"),
              std::vector<std::string>{"Web is busy, try later, please"});
    EXPECT_EQ(live.Requests().size(), 4u);
    ASSERT_TRUE(f.form->Lists);
    EXPECT_EQ(f.form->Lists->ServerList, serverList);
    EXPECT_TRUE(f.form->Lists->TodoList.empty());
    EXPECT_EQ(f.form->CurrentStage(), Stage::NothingToUpdate);
    EXPECT_FALSE(f.form->Forcing());
    EXPECT_EQ(f.view.closeRequests, 0);
}

TEST_P(TForm1HttpRunTest, AnExitDuringAForcedRunSavesWhatTheRunAppliedSoFar) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    live.Push(Ok(UpdateList(kFileB.size())));
    live.Push(Ok(kFileA));
    live.Push(Ok(kFileB));
    FormFixture f;
    WriteServers(f, refusing, live);
    UsePath(f);
    // Installed versions newer than the server's: the forced run puts the server's back.
    f.dir.Write("update2.dat", "AVWSEN\r\na.txt 9\r\ndata\\b.txt 9\r\n");
    f.CreateAndCheck();
    ASSERT_EQ(f.form->CurrentStage(), Stage::NothingToUpdate);
    ASSERT_TRUE(f.form->LocalListIsSaved());
    bool firstDone = false;
    f.view.onEntryDone = [&](const EntryProgress&) { firstDone = true; };
    bool handled = false;
    test::ScopedPump pump([&] {
        if (firstDone && !handled) {
            handled = true;
            f.prompt.answers = {true};
            f.form->Button4Click();
        }
    });
    f.prompt.answers = {true};
    f.form->Image1MouseUp();
    f.RunLoop();
    ASSERT_TRUE(handled);
    // a.txt now holds version 1 and b.txt was not fetched again: the list says exactly that.
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\na.txt 1\r\n");
}

TEST_P(TForm1HttpRunTest, AForcedRunFetchesEverythingAgainAndRewritesTheLocalList) {
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.Push(Ok(UpdateList(kFileB.size())));
    live.Push(Ok(UpdateList(kFileB.size())));
    live.Push(Ok(kFileA));
    live.Push(Ok(kFileB));
    FormFixture f;
    WriteServers(f, refusing, live);
    UsePath(f);
    f.dir.Write("update2.dat", "AVWSEN\r\nold.dat 3\r\na.txt 1\r\ndata\\b.txt 7\r\n");
    f.CreateAndCheck();
    ASSERT_EQ(f.form->CurrentStage(), Stage::NothingToUpdate);
    f.prompt.answers = {true};
    f.form->Image1MouseUp();
    f.RunLoop();
    EXPECT_EQ(f.prompt.Texts("question").size(), 1u);
    EXPECT_EQ(f.prompt.Texts("message").size(), 0u);
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\na.txt 1\r\ndata\\b.txt 7\r\n");
    EXPECT_EQ(f.dir.Read("data/b.txt"), kFileB);
    EXPECT_EQ(f.form->CurrentStage(), Stage::Updated);
    EXPECT_FALSE(f.form->Forcing());
}

}  // namespace
}  // namespace orvane::app
