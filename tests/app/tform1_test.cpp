// TForm1 without a network: start-up, the once-only check, the server list checks, the
// guards of the buttons and the close.

#include <gtest/gtest.h>

#include <cctype>

#include "platform/process.h"
#include "tests/app/form1_fixture.h"
#include "ui/text/messages.h"
#include "update/agreement_file.h"
#include "update/digest.h"

namespace orvane::app {
namespace {

using test::FormFixture;
using text::MessageId;

// Takes the expected wording from the message table itself, so a test checks which message was
// shown, in which language and with which number, and does not break when the wording is edited.
std::string Text(MessageId id, char langCode, std::int64_t number = 0) {
    return text::GetText(id, langCode, number).bytes;
}

TEST(TForm1StartTest, CreationPlacesTheWindowAndPreparesTheCheck) {
    FormFixture f;
    f.view.screen = {800, 600};
    f.Create();
    EXPECT_EQ(f.view.moved.left, 52);
    EXPECT_EQ(f.view.moved.top, 0);
    EXPECT_TRUE(f.view.skinLoaded);
    EXPECT_TRUE(f.form->CheckPending());
    EXPECT_FALSE(f.form->TimerArmed());
    EXPECT_FALSE(f.form->Forcing());
    // The buffer must exist and be empty. After a declined agreement it is not created at all, so
    // the two cases can be told apart.
    ASSERT_TRUE(f.form->HttpBuffer);
    EXPECT_TRUE(f.form->HttpBuffer->empty());
}

TEST(TForm1StartTest, TheCheckStartsOnceOnTheFirstTickAfterTheShow) {
    FormFixture f;
    // A resize before creation has finished starts nothing.
    f.form->FormResize();
    // Runs whatever the event loop holds. Without this, a check started too early would only sit
    // in the queue and the zero count below would prove nothing.
    f.RunSteps();
    EXPECT_EQ(f.dialogs.serverDialogsCreated, 0);
    f.Create();
    // A tick before the show starts nothing either.
    f.form->Timer1Timer();
    f.RunSteps();
    EXPECT_EQ(f.dialogs.serverDialogsCreated, 0);
    f.form->FormShow();
    EXPECT_TRUE(f.form->TimerArmed());
    f.form->Timer1Timer();
    // The tick starts it; its steps come from the event loop, the dialog among the first.
    EXPECT_EQ(f.dialogs.serverDialogsCreated, 0);
    // The check counts as running from the tick itself, before any of its steps has run, so a
    // second tick in between can see it.
    EXPECT_TRUE(f.form->CheckRunning());
    f.RunSteps();
    EXPECT_EQ(f.dialogs.serverDialogsCreated, 1);
    EXPECT_FALSE(f.form->TimerArmed());
    EXPECT_FALSE(f.form->CheckPending());
    // Later ticks and resizes only place the news view.
    const int placed = f.view.newsPlaced;
    // The tick and the resize together may add exactly one placement to the count taken above, and
    // neither may bring up a second server dialog.
    f.form->Timer1Timer();
    f.form->FormResize();
    f.RunSteps();
    EXPECT_EQ(f.dialogs.serverDialogsCreated, 1);
    EXPECT_EQ(f.view.newsPlaced, placed + 1);
}

TEST(TForm1StartTest, ADeclinedAgreementClosesWithoutTheServerDialogOrAnyFile) {
    FormFixture f;
    std::string scrambled = "Terms";
    // Scrambles in place, and it has to come before the write: the file on disk holds scrambled
    // bytes, not the plain text.
    update::ScrambleBytes(scrambled, 0x5A);
    f.dir.Write("data/agree.dat", scrambled);
    // Must be set before Create, because the question is put during creation: AgreementDeclined is
    // already true when Create returns.
    f.dialogs.agreementAnswers = {ui::ScriptedDialogs::AgreementAnswer::Disagree};
    f.Create();
    EXPECT_TRUE(f.form->AgreementDeclined);
    EXPECT_TRUE(f.form->AbortIsRequested());
    // Creation stops at the refusal, so neither the skin nor the buffer behind it is made.
    EXPECT_FALSE(f.view.skinLoaded);
    EXPECT_FALSE(f.form->HttpBuffer);
    // The close is requested once the form is shown. The tick after it must then find the form
    // closing and start no check.
    f.form->FormShow();
    EXPECT_EQ(f.view.closeRequests, 1);
    EXPECT_TRUE(f.form->IsClosing());
    f.form->Timer1Timer();
    f.RunSteps();
    EXPECT_EQ(f.dialogs.serverDialogsCreated, 0);
    EXPECT_FALSE(f.dir.Exists("update2.dat"));
    EXPECT_TRUE(f.exits.empty());
}

TEST(TForm1CheckTest, AMissingServerListIsNamedInEachLanguage) {
    for (const char lang : {'n', 't', 's'}) {
        SCOPED_TRACE(lang);
        FormFixture f;  // no isp0.dat
        // The box comes while the check still runs: its outcome is final only once
        // CheckRunning is false (the demo's hands wait for that).
        std::vector<bool> runningAtTheBox;
        // Records the flag at the moment the box opens. Once CreateAndCheck has returned the check
        // is over, and the flag could no longer show what the player's box overlapped with.
        f.prompt.onMessage = [&f, &runningAtTheBox] {
            runningAtTheBox.push_back(f.form->CheckRunning());
        };
        f.CreateAndCheck(lang);
        // One element, true: the box came exactly once, and it came before the check had ended.
        EXPECT_EQ(runningAtTheBox, std::vector<bool>{true});
        EXPECT_FALSE(f.form->CheckRunning());
        ASSERT_EQ(f.prompt.Texts("message").size(), 1u);
        // The box names isp0.dat and what to do, and the update button is not left alive.
        EXPECT_EQ(f.prompt.Texts("message")[0],
                  text::FormatText(MessageId::ServerListMissing, lang, {f.dir.Path() + "isp0.dat"})
                      .bytes);
        EXPECT_FALSE(f.form->UpdateButtonEnabled());
        // The missing list is noticed before the player is asked to choose a server, so no dialog
        // is shown.
        EXPECT_EQ(f.dialogs.serverDialogsShown, 0);
        EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
    }
}

// Two ways to end up with nothing to try: a list whose first line is already the end line, and a
// remembered choice of 7 where the list has a single server, so only 0 would fit. Each must name
// the file at fault, isp0.dat in the first case and isp1.dat in the second.
TEST(TForm1CheckTest, AServerListWithNoServerToTryIsReportedAndNothingIsTried) {
    struct Row {
        const char* name;
        std::string isp0;
        std::string isp1;  // empty: none
        std::string named;
    };
    const Row rows[] = {
        {"no server before end", "end\r\n", "0\r\n", "isp0.dat"},
        {"a remembered choice past the list", "A 127.0.0.1 21 1000 u\r\nend\r\n", "7\r\n",
         "isp1.dat"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormFixture f;
        f.dir.Write("isp0.dat", row.isp0);
        f.dir.Write("isp1.dat", row.isp1);
        // No new selection and no cancel, so the choice stored in isp1.dat stands and is the one
        // that gets judged.
        f.dialogs.serverAnswers = {{std::nullopt, false}};  // closed as remembered
        f.CreateAndCheck();
        const std::vector<std::string> messages = f.prompt.Texts("message");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(row.named), std::string::npos) << messages[0];
        EXPECT_FALSE(f.view.SawLabel3(Text(MessageId::Connecting, 'n')));
        EXPECT_TRUE(f.view.statusHistory.empty());
        // Neither the client nor the lists may have been made, which shows that the check ended
        // before any connection was prepared.
        EXPECT_FALSE(f.form->FtpClient);
        EXPECT_FALSE(f.form->Lists);
        EXPECT_FALSE(f.dir.Exists("update2.dat"));
        EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
    }
}

TEST(TForm1CheckTest, ACancelledServerDialogClosesWithNothingTriedOrStored) {
    FormFixture f;
    f.dir.Write("isp0.dat", "A 127.0.0.1 21 1000 u\r\nB 127.0.0.1 80 1000 -\r\nend\r\n");
    f.dir.Write("isp1.dat", "1\r\n");
    ui::ScriptedDialogs::ServerAnswer cancel;
    cancel.select = 0;  // moved, then cancelled: the move is not stored
    cancel.cancel = true;
    f.dialogs.serverAnswers = {cancel};
    f.CreateAndCheck();
    EXPECT_EQ(f.dialogs.serverDialogsShown, 1);
    EXPECT_EQ(f.view.closeRequests, 1);
    EXPECT_TRUE(f.form->IsClosing());
    // A cancel is not a failure: the outcome stays NotRun and no message box appears, unlike the
    // checks that end as Failed.
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NotRun);
    EXPECT_TRUE(f.prompt.Texts("message").empty());
    EXPECT_FALSE(f.view.SawLabel3(Text(MessageId::Connecting, 'n', 1)));
    EXPECT_FALSE(f.form->FtpClient);
    EXPECT_FALSE(f.form->Lists);
    // The dialog had moved to 0 before the cancel, so a stored move would read 0 here instead of
    // 1.
    EXPECT_EQ(f.dir.Read("isp1.dat"), "1\r\n");
    EXPECT_FALSE(f.dir.Exists("update2.dat"));
}

TEST(TForm1GuardTest, TheForceButtonDoesNothingWhileTheListsDoNotExist) {
    FormFixture f;  // the check fails: no lists, Button1 still enabled as created
    f.dir.Write("isp0.dat", "end\r\n");
    f.CreateAndCheck();
    // Both preconditions matter: with the button enabled and the lists absent, only the missing
    // lists can be what holds the force button back.
    ASSERT_TRUE(f.form->UpdateButtonEnabled());
    ASSERT_FALSE(f.form->Lists);
    // A yes lies ready, so if the question were put after all, the forced run would begin and the
    // checks below would fail.
    f.prompt.answers = {true};
    f.form->Image1MouseUp();
    EXPECT_TRUE(f.prompt.Texts("question").empty());
    EXPECT_FALSE(f.form->Forcing());
    EXPECT_EQ(f.form->CurrentStage(), Stage::NothingFetched);
    // The update button finds no to-do list: nothing starts, the run only disables itself.
    f.form->Image2MouseUp();
    EXPECT_EQ(f.form->CurrentStage(), Stage::NothingFetched);
    EXPECT_FALSE(f.form->UpdateButtonEnabled());
}

TEST(TForm1GuardTest, ButtonsRefuseWhileARunOrAForcedRunGoesOn) {
    FormFixture f;
    f.Create();
    // The lists are made by hand with one entry to do, so a refusal below comes from the run state
    // and not from missing lists.
    f.form->Lists = std::make_unique<update::UpdateLists>();
    f.form->Lists->TodoList = {"O a a 1 1"};
    FormHooks::ShowStart(*f.form);
    struct Row {
        const char* name;
        Stage stage;
        bool forcing;
    };
    for (const Row row :
         {Row{"running", Stage::Updating, false}, Row{"forced run", Stage::Updated, true}}) {
        SCOPED_TRACE(row.name);
        FormHooks::SetRunState(*f.form, row.stage, row.forcing);
        f.prompt.answers = {true};
        f.form->Image1MouseUp();
        EXPECT_TRUE(f.prompt.Texts("question").empty());
        f.form->Image3Click();
        // A refused start button leaves no trace: the window is neither hidden nor asked to close.
        EXPECT_FALSE(f.view.hidden);
        EXPECT_EQ(f.view.closeRequests, 0);
        // Enabled anew for each row, so that its state afterwards tells how far the click got.
        FormHooks::EnableUpdateButton(*f.form);
        f.form->Image2MouseUp();
        // Image2 passes on only when no forced run goes on; Button1Click then refuses Stage 3.
        EXPECT_EQ(f.form->CurrentStage(), row.stage);
        // In the running row the click reaches Button1Click, which disables the button even though
        // it refuses, so false is expected. In the forced row Image2MouseUp stops first and the
        // button stays enabled, so true is expected. Both values equal row.forcing.
        EXPECT_EQ(f.form->UpdateButtonEnabled(), row.forcing);
    }
}

TEST(TForm1GuardTest, TheForceQuestionAnsweredNoChangesNothing) {
    FormFixture f;
    f.Create('t');
    f.form->Lists = std::make_unique<update::UpdateLists>();
    f.form->Lists->TodoList = {"O a a 1 1"};
    f.form->Lists->LocalList = {"AVWSEN", "a 1"};
    FormHooks::ShowStart(*f.form);
    f.prompt.answers = {false};
    f.form->Image1MouseUp();
    ASSERT_EQ(f.prompt.Texts("question").size(), 1u);
    EXPECT_EQ(f.prompt.Texts("question")[0], Text(MessageId::ForceUpdateQuestion, 't'));
    // Both lists are compared in full, since a no must leave the to-do entries and the recorded
    // local versions as they were.
    EXPECT_EQ(f.form->Lists->TodoList, std::vector<std::string>{"O a a 1 1"});
    EXPECT_EQ(f.form->Lists->LocalList, (std::vector<std::string>{"AVWSEN", "a 1"}));
    EXPECT_FALSE(f.form->Forcing());
}

TEST(TForm1CloseTest, ExitAskedAndDeclinedChangesNothing) {
    FormFixture f;
    f.Create('s');
    f.prompt.answers = {false};
    f.form->Button4Click();
    ASSERT_EQ(f.prompt.Texts("question").size(), 1u);
    EXPECT_EQ(f.prompt.Texts("question")[0], Text(MessageId::ExitQuestion, 's'));
    EXPECT_FALSE(f.form->AbortIsRequested());
    EXPECT_EQ(f.view.closeRequests, 0);
}

// The save depends on two things only: the lists exist and are not marked as saved. The connected
// rows show that a live client changes how the process ends, not whether the file is written.
TEST(TForm1CloseTest, CloseSavesTheLocalListOnlyWhenItExistsAndIsNotSaved) {
    struct Row {
        const char* name;
        bool lists;
        bool saved;
        bool connected;
        bool written;
    };
    const Row rows[] = {
        {"no lists", false, false, false, false},
        {"no lists, connected", false, false, true, false},
        {"saved already", true, true, false, false},
        {"unsaved", true, false, false, true},
        {"unsaved, connected", true, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormFixture f;
        f.Create();
        // Known content from before the close: reading it back unchanged proves that nothing was
        // written, which a missing file could not tell apart from a failed save.
        f.dir.Write("update2.dat", "old");
        if (row.lists) {
            f.form->Lists = std::make_unique<update::UpdateLists>();
            // The empty entry in the middle must survive the save as an empty line, hence the
            // doubled line break in the expected text.
            f.form->Lists->LocalList = {"AVWSEN", "", "a.dat 2"};
        }
        FormHooks::SetLocalListSaved(*f.form, row.saved);
        f.form->Connected = row.connected;
        f.prompt.answers = {true};
        f.form->Button4Click();
        EXPECT_TRUE(f.form->AbortIsRequested());
        EXPECT_EQ(f.view.label3, Text(MessageId::PleaseWait, 'n'));
        EXPECT_EQ(f.dir.Read("update2.dat"), row.written ? "AVWSEN\r\n\r\na.dat 2\r\n" : "old");
        EXPECT_FALSE(f.form->Lists);
        // While a client is connected the process ends at once, after the save.
        EXPECT_EQ(f.exits, row.connected ? std::vector<int>{0} : std::vector<int>{});
        // Every close passes FormClose once.
        f.form->FormClose();
        // FormClose must not end the process a second time: the connected rows stay at the one
        // exit already recorded, the others at none.
        EXPECT_EQ(f.exits.size(), row.connected ? 1u : 0u);
    }
}

// Clicks the start button with program starts recorded, not made.
std::vector<platform::StartRequest> ClickStart(FormFixture& f) {
    // The recorder holds a reference to this local vector, so it has to be removed again before
    // the function returns.
    std::vector<platform::StartRequest> started;
    platform::SetStartRecorder([&started](const platform::StartRequest& request) {
        started.push_back(request);
        // Reports the start as successful, so the form goes on as it would after a real one.
        return true;
    });
    f.form->Image3Click();
    platform::SetStartRecorder({});
    return started;
}

TEST(TForm1StartTest, TheStartButtonReplacesTheLauncherStartsTheGameAndCloses) {
    FormFixture f;
    f.Create();
    f.dir.Write("PlayGate.exe", "old");
    f.dir.Write("PlayGate.exe.tmp", "new");
    f.dir.Write("FtpConfig.ini", "[EXECUTE]\r\nEXEFILE=PlayGate.exe -fast\r\n");
    // Set by hand because no check has run in this test; it matches the command line in the file
    // written above.
    f.form->FtpConfig.ExeFile = "PlayGate.exe -fast";
    const std::vector<platform::StartRequest> started = ClickStart(f);
    EXPECT_TRUE(f.view.hidden);
    EXPECT_EQ(f.dir.Read("PlayGate.exe"), "new");
    EXPECT_FALSE(f.dir.Exists("PlayGate.exe.tmp"));
    ASSERT_EQ(started.size(), 1u);
    const std::vector<std::string> words = platform::SplitCommandLine(started[0].commandLine);
    ASSERT_EQ(words.size(), 2u) << started[0].commandLine;
    // Only the file name is looked for, as the program word may carry a directory in front of it.
    EXPECT_NE(words[0].find("PlayGate.exe"), std::string::npos);
    EXPECT_EQ(words[1], "-fast");
    EXPECT_EQ(f.view.closeRequests, 1);
}

// A waiting launcher that is not the one the list names is never put in place or started:
// the player is told, the file goes, and update2.dat forgets it so the next check fetches it
// again; the launcher already installed is started instead.
TEST(TForm1StartTest, AWaitingLauncherThatDiffersFromTheListIsRefused) {
    FormFixture f;
    f.Create();
    f.form->LangCode = 'n';
    f.dir.Write("PlayGate.exe", "old");
    f.dir.Write("PlayGate.exe.tmp", "tampered");
    f.form->Lists = std::make_unique<update::UpdateLists>();
    update::UpdateLists& lists = *f.form->Lists;
    lists.ServerList.push_back("orvane-publish highest=2");
    // The entry carries two digests, one for the packed file and one for the installed file. The
    // installed one is that of "genuine" while the waiting file holds "tampered", so the
    // comparison fails.
    lists.ServerList.push_back("E PlayGate.exe.tmp.gz PlayGate.exe.tmp 2 10 sha256=" +
                               update::ToHex(update::Sha256Of("gz")) +
                               " installed-sha256=" + update::ToHex(update::Sha256Of("genuine")));
    lists.LocalList.push_back("AVWSEN");
    lists.LocalList.push_back("data\\a.dat 1");
    // Spelled in another letter case than the list entry on purpose: the line must still be found
    // and forgotten.
    lists.LocalList.push_back("playgate.exe.TMP 2");
    // Marked as saved, so FormClose would skip the write unless the refusal itself marks the list
    // as changed.
    FormHooks::SetLocalListSaved(*f.form, true);
    const std::vector<platform::StartRequest> started = ClickStart(f);

    EXPECT_EQ(f.dir.Read("PlayGate.exe"), "old");
    EXPECT_FALSE(f.dir.Exists("PlayGate.exe.tmp"));
    // The refused file must be gone, not merely moved aside under this other name.
    EXPECT_FALSE(f.dir.Exists("PlayGate.tmp"));
    EXPECT_EQ(f.prompt.Texts("message"),
              std::vector<std::string>{text::FormatText(text::MessageId::LauncherRefused, 'n',
                                                        {f.form->AppDir + "PlayGate.exe.tmp"})
                                           .bytes});
    ASSERT_EQ(started.size(), 1u);
    const std::vector<std::string> words = platform::SplitCommandLine(started[0].commandLine);
    ASSERT_FALSE(words.empty()) << started[0].commandLine;
    // Lowered before the search, so the letter case in which the program is named does not matter.
    std::string program = words[0];
    for (char& c : program) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_NE(program.find("playgate.exe"), std::string::npos);
    f.form->FormClose();
    // The forgotten entry is emptied, not removed: three entries are still written, the last as an
    // empty line, which gives the two line breaks at the end. The entry for data\a.dat is
    // untouched.
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\ndata\\a.dat 1\r\n\r\n");
}

}  // namespace
}  // namespace orvane::app
