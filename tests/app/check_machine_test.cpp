// The check's machine: what a close, the exit and each button do in every phase, delivered
// between two steps (as the event loop delivers them) and inside a step's wait (as a pump
// does), over HTTP and FTP with a signed list, and in a check that finds no server.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "app/check_machine.h"
#include "platform/process.h"
#include "tests/app/form1_events.h"
#include "tests/app/form1_fixture.h"
#include "tests/app/form1_ftp_servers.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_keys.h"
#include "ui/text/messages.h"
#include "update/digest.h"
#include "update/file_routines.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace orvane::app {
namespace {

using orvane::test::FakeFtpServer;
using orvane::test::FakeHttpServer;
using test::AllBoxes;
using test::Deliver;
using test::Delivered;
using test::FormFixture;
using test::kEveryEvent;
using test::kWhileRunning;
using test::NameOf;
using test::ReactionRow;
using test::StartLog;
using test::Stops;
using test::Trace;

// --- The table itself -------------------------------------------------------------------------

TEST(CheckMachineTable, RunningPhasesStopOnACloseOrExitAndIgnoreTheButtons) {
    const CheckPhase all[] = {
        CheckPhase::Idle,         CheckPhase::Settings,      CheckPhase::ServerDialog,
        CheckPhase::ServerOrder,  CheckPhase::TryServer,     CheckPhase::HttpSignature,
        CheckPhase::FtpListing,   CheckPhase::FtpNextServer, CheckPhase::FtpList,
        CheckPhase::FtpSignature, CheckPhase::VerifyList,    CheckPhase::FtpNews,
        CheckPhase::Compare,      CheckPhase::Compared,      CheckPhase::Result,
        CheckPhase::NoUsableList, CheckPhase::Ready,         CheckPhase::Failed,
        CheckPhase::Stopped,
    };
    for (const CheckPhase phase : all) {
        SCOPED_TRACE(PhaseName(phase));
        const bool running = phase != CheckPhase::Idle && phase != CheckPhase::Ready &&
                             phase != CheckPhase::Failed && phase != CheckPhase::Stopped;
        EXPECT_EQ(CheckRunningIn(phase), running);
        for (const ReactionRow& row : kWhileRunning) {
            SCOPED_TRACE(static_cast<int>(row.event));
            // Before the check and after it, every handler acts as it always has.
            EXPECT_EQ(ReactionTo(phase, row.event), running ? row.running : CheckReaction::Pass);
        }
        EXPECT_NE(PhaseName(phase), "?");
    }
}

// --- Events delivered to a running check ------------------------------------------------------

// One game directory and the servers it names, made afresh for every run.
class Scenario {
public:
    virtual ~Scenario() = default;
    // Writes the directory's files; false (and why) when the servers cannot be had here.
    virtual bool Prepare(FormFixture& f, std::string& why) = 0;
    // What the servers were asked so far.
    virtual std::string Asked() = 0;
    // How the check ends undisturbed.
    virtual CheckOutcome Outcome() const = 0;
};

const update::Ed25519SecretKey& Key() {
    static const update::Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    return key;
}

std::string TrustSetting() {
    return "[TRUST]\r\nKEY=" + update::ToHex(Key().publicKey.data(), Key().publicKey.size()) +
           "\r\n[HOMEPAGE]\r\nBROWSER=browser\r\n";
}

const std::string kFile = "file bytes\r\n";

std::string SignedList() {
    return update::FormatSignedListHeader(
               {1, static_cast<std::int64_t>(std::time(nullptr)) + 86400}) +
           " AVWSEN\r\nO a.txt a.txt 4 " + std::to_string(kFile.size()) +
           " sha256=" + update::ToHex(update::Sha256Of(kFile)) + "\r\n";
}

// A server that refuses, then one that serves a signed list over HTTP.
class HttpScenario final : public Scenario {
public:
    bool Prepare(FormFixture& f, std::string&) override {
        const std::string list = SignedList();
        m_live.PushFor("/update3.dat", FakeHttpServer::Ok(list));
        m_live.PushFor(
            "/update3.sig",
            FakeHttpServer::Ok(update::FormatSignatureFile(update::SignList(Key(), list))));
        f.dir.Write("isp0.dat", "Dead 127.0.0.1:" + std::to_string(m_refusing.Port()) +
                                    " 80 3000 u\r\nLive 127.0.0.1:" +
                                    std::to_string(m_live.Port()) + " 8080 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", TrustSetting());
        f.dialogs.serverAnswers = {{0, true}};
        return true;
    }
    std::string Asked() override {
        std::string asked = std::to_string(m_refusing.Connections()) + " refused;";
        for (const std::string& request : m_live.Requests()) {
            asked += request.substr(0, request.find('\r')) + ";";
        }
        return asked;
    }
    CheckOutcome Outcome() const override { return CheckOutcome::FilesPending; }

private:
    FakeHttpServer m_refusing{false};
    FakeHttpServer m_live;
};

// An FTP server whose listing lacks update3.dat, then one with a signed list, its signature
// and a news page: the hand-over, the signature and the news each take their step.
class FtpScenario final : public Scenario {
public:
    bool Prepare(FormFixture& f, std::string& why) override {
        m_first = test::ServerOnPort21(m_firstAddress, why);
        m_second = test::ServerOnPort21(m_secondAddress, why);
        if (!m_first || !m_second) {
            return false;
        }
        for (FakeFtpServer* server : {m_first.get(), m_second.get()}) {
            server->On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
            server->On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
        }
        m_first->On("NLST", test::Sending("other.dat\r\n"));
        const std::string list = SignedList();
        m_second->On("NLST", test::Sending("update3.dat\r\nupdate3.sig\r\nbulletin.htm\r\n"));
        m_second->On("RETR", test::Sending(list));
        m_second->On("RETR",
                     test::Sending(update::FormatSignatureFile(update::SignList(Key(), list))));
        m_second->On("RETR", test::Sending("<p>news</p>"));
        m_first->Start();
        m_second->Start();
        f.dir.Write("isp0.dat", "First " + m_firstAddress + " 21 3000 u\r\nSecond " +
                                    m_secondAddress + " 21 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", TrustSetting());
        f.dialogs.serverAnswers = {{0, true}};
        return true;
    }
    std::string Asked() override {
        return m_first->ReceivedSoFar() + "|" + m_second->ReceivedSoFar();
    }
    CheckOutcome Outcome() const override { return CheckOutcome::FilesPending; }

private:
    std::string m_firstAddress, m_secondAddress;
    std::unique_ptr<FakeFtpServer> m_first, m_second;
};

// A check whose only server refuses: it ends with the box that says so.
class DeadScenario final : public Scenario {
public:
    bool Prepare(FormFixture& f, std::string&) override {
        f.dir.Write("isp0.dat", "Dead 127.0.0.1:" + std::to_string(m_refusing.Port()) +
                                    " 80 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", "[HOMEPAGE]\r\nBROWSER=browser\r\n");
        f.dialogs.serverAnswers = {{0, true}};
        return true;
    }
    std::string Asked() override { return std::to_string(m_refusing.Connections()); }
    CheckOutcome Outcome() const override { return CheckOutcome::Failed; }

private:
    FakeHttpServer m_refusing{false};
};

using ScenarioMaker = std::unique_ptr<Scenario> (*)();

struct Course {
    std::vector<CheckPhase> phases;  // each phase entered, in order
    std::vector<std::string> boxes;  // every box, in order
    std::string labelAtEnd;
    CheckOutcome outcome = CheckOutcome::NotRun;
};

// Steps the check one posted call at a time, recording the phases; `at` is called once, when
// the check enters the phase at `index` of its course, before that phase's step runs. A step
// that waits for the network is recorded once more when it has started its operation; `at`
// comes there once the operation has ended and its arrival waits to be handed over, so the
// servers have seen all they will of it.
Course Drive(FormFixture& f, std::size_t index, const std::function<void()>& at) {
    Course run;
    f.Create();
    f.form->FormShow();
    f.form->Timer1Timer();
    run.phases.push_back(f.form->Phase());
    bool delivered = false;
    for (;;) {
        platform::WaitForPostedCall();
        if (!delivered && run.phases.size() - 1 == index) {
            delivered = true;
            at();
        }
        if (!platform::RunOnePostedCall()) {
            break;
        }
        if (run.phases.back() != f.form->Phase() || f.form->CheckRunning()) {
            run.phases.push_back(f.form->Phase());
        }
    }
    run.boxes = AllBoxes(f);
    run.labelAtEnd = f.view.label3;
    run.outcome = f.form->LastCheck();
    return run;
}

class CheckEvents : public ::testing::TestWithParam<std::pair<const char*, ScenarioMaker>> {};

TEST_P(CheckEvents, EveryEventInEveryPhase) {
    const ScenarioMaker make = GetParam().second;
    // The course of the check undisturbed.
    Course course;
    {
        std::unique_ptr<Scenario> scenario = make();
        FormFixture f;
        std::string why;
        if (!scenario->Prepare(f, why)) {
            GTEST_SKIP() << why;
        }
        course = Drive(f, static_cast<std::size_t>(-1), [] {});
        ASSERT_EQ(course.outcome, scenario->Outcome()) << Trace(course.phases);
        ASSERT_FALSE(f.form->CheckRunning());
    }
    ASSERT_GE(course.phases.size(), 4u) << Trace(course.phases);
    RecordProperty("course", Trace(course.phases));
    // Every phase of the course in which the check runs, and each event in it.
    for (std::size_t index = 0; index + 1 < course.phases.size(); ++index) {
        const CheckPhase phase = course.phases[index];
        ASSERT_TRUE(CheckRunningIn(phase)) << Trace(course.phases);
        for (const Delivered event : kEveryEvent) {
            SCOPED_TRACE(std::string(PhaseName(phase)) + " (step " + std::to_string(index) + "), " +
                         NameOf(event));
            std::unique_ptr<Scenario> scenario = make();
            FormFixture f;
            std::string why;
            ASSERT_TRUE(scenario->Prepare(f, why)) << why;
            StartLog starts;
            std::string askedAtEvent;
            std::size_t boxesAtEvent = 0;
            std::size_t statusAtEvent = 0;
            std::size_t labelsAtEvent = 0;
            std::size_t questionsBefore = 0;
            bool stageBefore = false;
            const Course run = Drive(f, index, [&] {
                askedAtEvent = scenario->Asked();
                questionsBefore = f.prompt.Texts("question").size();
                stageBefore = f.form->CurrentStage() != Stage::Updating;
                Deliver(f, event);
                boxesAtEvent = f.prompt.boxes.size();
                statusAtEvent = f.view.statusHistory.size();
                labelsAtEvent = f.view.label3History.size();
            });
            EXPECT_TRUE(stageBefore);
            EXPECT_FALSE(f.form->CheckRunning());
            EXPECT_NE(f.form->CurrentStage(), Stage::Updating);
            EXPECT_FALSE(f.dir.Exists("a.txt"));  // no run started
            EXPECT_FALSE(f.dir.Exists("update3.dat.part"));
            EXPECT_FALSE(f.dir.Exists("update3.sig.part"));
            EXPECT_FALSE(f.dir.Exists("bulletin.htm.part"));
            if (Stops(event)) {
                // Ended where it was: no further step, no further request, no further box.
                EXPECT_EQ(f.form->Phase(), CheckPhase::Stopped);
                EXPECT_EQ(run.outcome, CheckOutcome::NotRun);
                EXPECT_EQ(Trace(run.phases),
                          Trace(std::vector<CheckPhase>{
                              course.phases.begin(),
                              course.phases.begin() + static_cast<std::ptrdiff_t>(index) + 1}) +
                              "Stopped ");
                EXPECT_EQ(scenario->Asked(), askedAtEvent);
                EXPECT_EQ(f.prompt.boxes.size(), boxesAtEvent);
                // An operation that had ended but not arrived is dropped: nothing of it shows.
                EXPECT_EQ(f.view.statusHistory.size(), statusAtEvent);
                EXPECT_EQ(f.view.label3History.size(), labelsAtEvent);
                EXPECT_FALSE(f.form->Lists);
                EXPECT_TRUE(f.form->IsClosing());
                EXPECT_EQ(f.form->AbortIsRequested(), event == Delivered::ExitYes);
                EXPECT_TRUE(starts.started.empty());
                continue;
            }
            // Went on as if nothing had come: the same course, boxes and result.
            EXPECT_EQ(Trace(run.phases), Trace(course.phases));
            EXPECT_EQ(run.outcome, course.outcome);
            EXPECT_EQ(run.labelAtEnd, course.labelAtEnd);
            EXPECT_FALSE(f.form->IsClosing());
            EXPECT_FALSE(f.form->AbortIsRequested());
            EXPECT_FALSE(f.view.hidden);
            std::vector<std::string> boxes = AllBoxes(f);
            if (event == Delivered::ExitNo) {
                ASSERT_EQ(f.prompt.Texts("question").size(), questionsBefore + 1);
                // The question came where the event was delivered; take it out to compare.
                const auto question = std::find(boxes.begin(), boxes.end(), "question");
                ASSERT_NE(question, boxes.end());
                boxes.erase(question);
            } else {
                // The force button asks nothing while the check runs.
                EXPECT_EQ(f.prompt.Texts("question").size(), questionsBefore);
            }
            EXPECT_EQ(boxes, course.boxes);
            EXPECT_EQ(starts.started.size(), event == Delivered::WebPage ? 1u : 0u);
            if (course.outcome == CheckOutcome::FilesPending) {
                EXPECT_TRUE(f.form->UpdateButtonEnabled());
                EXPECT_TRUE(f.form->Lists);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Courses, CheckEvents,
    ::testing::Values(
        std::make_pair(
            "http",
            +[]() -> std::unique_ptr<Scenario> { return std::make_unique<HttpScenario>(); }),
        std::make_pair(
            "ftp", +[]() -> std::unique_ptr<Scenario> { return std::make_unique<FtpScenario>(); }),
        std::make_pair(
            "no server",
            +[]() -> std::unique_ptr<Scenario> { return std::make_unique<DeadScenario>(); })),
    [](const auto& info) {
        std::string name = info.param.first;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// --- Inside a step, and a question that holds the steps ---------------------------------------

// The exit question holds the check: a step that comes due while it is open (a modal box's
// loop delivers posted calls) waits for the answer; No lets the check go on from where it
// was, Yes ends it there.
TEST(CheckMachineHold, TheExitQuestionHoldsTheStepsUntilItIsAnswered) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        HttpScenario scenario;
        FormFixture f;
        std::string why;
        ASSERT_TRUE(scenario.Prepare(f, why));
        f.Create();
        f.form->FormShow();
        f.form->Timer1Timer();
        ASSERT_EQ(f.form->Phase(), CheckPhase::Settings);
        CheckPhase during = CheckPhase::Idle;
        std::size_t ranDuring = 0;
        f.prompt.onQuestion = [&] {
            ranDuring = platform::RunPostedCalls();
            during = f.form->Phase();
        };
        f.prompt.answers = {yes};
        f.form->Button4Click();
        // The call came and did nothing: no step ran inside the question.
        EXPECT_EQ(ranDuring, 1u);
        EXPECT_EQ(during, CheckPhase::Settings);
        EXPECT_EQ(f.dialogs.serverDialogsCreated, 0);
        f.RunSteps();
        EXPECT_EQ(f.form->LastCheck(), yes ? CheckOutcome::NotRun : CheckOutcome::FilesPending);
        EXPECT_EQ(f.form->Phase(), yes ? CheckPhase::Stopped : CheckPhase::Ready);
        EXPECT_EQ(f.dialogs.serverDialogsCreated, yes ? 0 : 1);
    }
}

// --- update2.dat read with its retries, as posted calls -------------------------------------

// The HTTP course with update2.dat a folder, so that every attempt to read it fails until
// MakeReadable puts the file in its place, and a pump that counts its calls in Compare.
struct HeldLocalList {
    HttpScenario scenario;
    FormFixture f;
    std::filesystem::path local = std::filesystem::path(f.dir.Path()) / "update2.dat";
    std::size_t pumpedInCompare = 0;
    test::ScopedPump pump{[this] {
        if (f.form->Phase() == CheckPhase::Compare) {
            ++pumpedInCompare;
        }
    }};

    void Prepare() {
        std::string why;
        ASSERT_TRUE(scenario.Prepare(f, why)) << why;
        ASSERT_TRUE(std::filesystem::create_directory(local));
    }
    void MakeReadable() {
        std::filesystem::remove(local);
        f.dir.Write("update2.dat", "AVWSEN\r\n");
    }
    // Runs the check until the read has made `failed` attempts and waits for its next one.
    void WaitInTheRead(int failed) {
        f.Create();
        f.form->FormShow();
        f.form->Timer1Timer();
        while (f.form->Phase() != CheckPhase::Compare) {
            ASSERT_TRUE(f.form->CheckRunning()) << PhaseName(f.form->Phase());
            ASSERT_TRUE(platform::RunOnePostedCall());
        }
        ASSERT_TRUE(platform::RunOnePostedCall());  // the step: the read starts
        for (int attempt = 0; attempt < failed; ++attempt) {
            ASSERT_TRUE(platform::RunOnePostedCall());
            ASSERT_EQ(f.form->Phase(), CheckPhase::Compare);
        }
        ASSERT_TRUE(f.form->CheckRunning());
    }
};

// Each event that comes while update2.dat's read waits between two failed attempts: a close
// or a confirmed exit ends the check at once and the attempts still to come take nothing;
// anything else leaves the read to go on, and once update2.dat can be read the check ends
// with the files to update. The window's loop runs throughout: nothing pumps in the wait.
TEST(CheckMachineFileWait, EveryEventWhileUpdate2DatIsRetried) {
    for (const Delivered event : kEveryEvent) {
        SCOPED_TRACE(NameOf(event));
        HeldLocalList held;
        ASSERT_NO_FATAL_FAILURE(held.Prepare());
        FormFixture& f = held.f;
        StartLog starts;
        ASSERT_NO_FATAL_FAILURE(held.WaitInTheRead(2));
        const std::string askedAtEvent = held.scenario.Asked();
        Deliver(f, event);
        const std::size_t boxesAtEvent = f.prompt.boxes.size();
        held.MakeReadable();
        f.RunSteps();
        EXPECT_EQ(held.pumpedInCompare, 0u);
        EXPECT_FALSE(f.form->CheckRunning());
        EXPECT_EQ(held.scenario.Asked(), askedAtEvent);
        if (Stops(event)) {
            EXPECT_EQ(f.form->Phase(), CheckPhase::Stopped);
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NotRun);
            EXPECT_FALSE(f.form->Lists);
            EXPECT_EQ(f.prompt.boxes.size(), boxesAtEvent);
            EXPECT_FALSE(
                f.view.SawLabel3(text::GetText(text::MessageId::FilesRemaining, 'n', 1).bytes));
            EXPECT_TRUE(f.form->IsClosing());
            continue;
        }
        EXPECT_EQ(f.form->Phase(), CheckPhase::Ready);
        EXPECT_EQ(f.form->LastCheck(), CheckOutcome::FilesPending);
        ASSERT_TRUE(f.form->Lists);
        EXPECT_EQ(f.form->Lists->TodoList.size(), 1u);
        EXPECT_TRUE(f.view.SawLabel3(text::GetText(text::MessageId::FilesRemaining, 'n', 1).bytes));
        EXPECT_FALSE(f.form->IsClosing());
        // Only the exit's own question, when it was asked.
        EXPECT_EQ(f.prompt.boxes.size(), event == Delivered::ExitNo ? 1u : 0u);
        EXPECT_EQ(starts.started.size(), event == Delivered::WebPage ? 1u : 0u);
    }
}

// When no attempt can read update2.dat the check says it could not start, after all of them
// and without a pump in the wait; when it is readable from the last attempt on, it goes on.
TEST(CheckMachineFileWait, TheLastAttemptDecides) {
    for (const bool readableAtLast : {false, true}) {
        SCOPED_TRACE(readableAtLast ? "readable at the last attempt" : "never readable");
        HeldLocalList held;
        ASSERT_NO_FATAL_FAILURE(held.Prepare());
        FormFixture& f = held.f;
        ASSERT_NO_FATAL_FAILURE(held.WaitInTheRead(update::kLoadAttempts - 1));
        if (readableAtLast) {
            held.MakeReadable();
        }
        f.RunSteps();
        EXPECT_EQ(held.pumpedInCompare, 0u);
        if (readableAtLast) {
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::FilesPending);
            EXPECT_TRUE(f.prompt.boxes.empty());
        } else {
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
            EXPECT_FALSE(f.form->Lists);
            EXPECT_EQ(f.prompt.Texts("message"),
                      std::vector<std::string>{
                          text::GetText(text::MessageId::FailedToInitialize, 'n').bytes});
        }
    }
}

// --- The network steps and the file read wait without pumping -----------------------------

bool IsWaitingPhase(CheckPhase phase) {
    switch (phase) {
        case CheckPhase::Compare:  // update2.dat's read with its retries
        case CheckPhase::TryServer:
        case CheckPhase::HttpSignature:
        case CheckPhase::FtpListing:
        case CheckPhase::FtpNextServer:
        case CheckPhase::FtpList:
        case CheckPhase::FtpSignature:
        case CheckPhase::FtpNews:
            return true;
        default:
            return false;
    }
}

// Every network step of the check, over HTTP and over FTP (the hand-over, the signature and
// the news included), and update2.dat's read, run while a pump is installed that records each
// call: none comes in those steps, and none from another thread than the window's. The phases the
// check went through show that the network steps ran.
TEST(CheckMachineNoPump, TheNetworkStepsNeverPump) {
    const std::pair<const char*, ScenarioMaker> scenarios[] = {
        {"http", +[]() -> std::unique_ptr<Scenario> { return std::make_unique<HttpScenario>(); }},
        {"ftp", +[]() -> std::unique_ptr<Scenario> { return std::make_unique<FtpScenario>(); }},
    };
    for (const auto& [name, make] : scenarios) {
        SCOPED_TRACE(name);
        std::unique_ptr<Scenario> scenario = make();
        FormFixture f;
        std::string why;
        if (!scenario->Prepare(f, why)) {
            GTEST_SKIP() << why;
        }
        std::mutex mutex;
        std::vector<std::string> pumpedIn;
        std::size_t otherThread = 0;
        const std::thread::id window = std::this_thread::get_id();
        test::ScopedPump pump([&] {
            std::lock_guard<std::mutex> lock(mutex);
            if (std::this_thread::get_id() != window) {
                ++otherThread;
                return;
            }
            if (IsWaitingPhase(f.form->Phase())) {
                pumpedIn.emplace_back(PhaseName(f.form->Phase()));
            }
        });
        const Course course = Drive(f, static_cast<std::size_t>(-1), [] {});
        EXPECT_EQ(course.outcome, scenario->Outcome()) << Trace(course.phases);
        std::size_t networkSteps = 0;
        for (const CheckPhase phase : course.phases) {
            networkSteps += IsWaitingPhase(phase) ? 1 : 0;
        }
        EXPECT_GE(networkSteps, 2u) << Trace(course.phases);
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(pumpedIn.empty()) << pumpedIn.front();
        EXPECT_EQ(otherThread, 0u);
    }
}

// Runs the check's posted calls until the step of `phase` has started its network operation
// (the call after the one that entered the phase), then waits until `seen` holds for what the
// server has received, so the operation is known to be waiting for the server.
void StartTheStepOf(FormFixture& f, CheckPhase phase, const std::function<bool()>& seen) {
    f.Create();
    f.form->FormShow();
    f.form->Timer1Timer();
    while (f.form->Phase() != phase) {
        ASSERT_TRUE(f.form->CheckRunning()) << PhaseName(f.form->Phase());
        ASSERT_TRUE(platform::RunOnePostedCall());
    }
    ASSERT_TRUE(platform::RunOnePostedCall());  // the step: its operation starts
    ASSERT_EQ(f.form->Phase(), phase);
    // A bound for a machine that is very slow, not a measure: the server answers nothing
    // until the test has closed.
    for (int i = 0; i < 3000 && !seen(); ++i) {
        platform::SleepMilliseconds(10);
    }
    ASSERT_TRUE(seen());
}

// What a close during an operation that waits on a server leaves: the check stopped at once
// in that phase, nothing of the operation arriving after, no box, no result.
void ExpectStoppedWithNothingAfter(FormFixture& f, CheckPhase phase) {
    const std::size_t status = f.view.statusHistory.size();
    const std::size_t labels = f.view.label3History.size();
    f.view.CloseWindow();
    EXPECT_EQ(f.form->Phase(), CheckPhase::Stopped);
    EXPECT_FALSE(f.form->CheckRunning());
    EXPECT_TRUE(f.form->IsClosing());
    platform::RunPostedCalls();  // what the cancelled operation still posted is dropped
    EXPECT_EQ(f.form->Phase(), CheckPhase::Stopped);
    EXPECT_EQ(f.view.statusHistory.size(), status) << PhaseName(phase);
    EXPECT_EQ(f.view.label3History.size(), labels);
    EXPECT_TRUE(f.prompt.boxes.empty());
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NotRun);
    EXPECT_FALSE(f.form->Lists);
    EXPECT_FALSE(f.dir.Exists("update3.dat.part"));
}

// The server takes USER and answers nothing: the close ends the check while the login
// waits; the client says only its goodbye after it, and no other server is tried.
TEST(CheckMachineNetworkWait, ACloseDuringASlowLoginStopsTheCheckAtOnce) {
    std::string address, why;
    std::unique_ptr<FakeFtpServer> slow = test::ServerOnPort21(address, why);
    std::string otherAddress;
    std::unique_ptr<FakeFtpServer> other = test::ServerOnPort21(otherAddress, why);
    if (!slow || !other) {
        GTEST_SKIP() << why;
    }
    slow->On("USER", FakeFtpServer::Replying(""));
    slow->Start();
    other->Start();
    FormFixture f;
    f.dir.Write("isp0.dat", "Slow " + address + " 21 60000 u\r\nOther " + otherAddress +
                                " 21 60000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    StartTheStepOf(f, CheckPhase::TryServer,
                   [&] { return slow->ReceivedSoFar().find("USER u\r\n") != std::string::npos; });
    ExpectStoppedWithNothingAfter(f, CheckPhase::TryServer);
    EXPECT_FALSE(f.form->Connected);
    EXPECT_TRUE(f.exits.empty());  // no client was logged in: the window closes normally
    const std::string said = slow->ReceivedSoFar();
    EXPECT_TRUE(said == "USER u\r\n" || said == "USER u\r\nQUIT\r\n") << said;
    EXPECT_EQ(other->Sessions(), 0);
}

// The server sends part of update3.dat and then nothing: the close ends the check while the
// download waits. A client is logged in, so the close ends the process (here: recorded).
TEST(CheckMachineNetworkWait, ACloseDuringASlowListDownloadStopsTheCheckAtOnce) {
    std::string address, why;
    std::unique_ptr<FakeFtpServer> server = test::ServerOnPort21(address, why);
    if (!server) {
        GTEST_SKIP() << why;
    }
    server->On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
    server->On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
    server->On("NLST", test::Sending("update3.dat\r\n"));
    FakeFtpServer::Response retr = test::Sending(SignedList());
    retr.transfer->sendOnly = 10;
    retr.transfer->end = FakeFtpServer::Transfer::End::Stall;
    server->On("RETR", retr);
    server->Start();
    FormFixture f;
    f.dir.Write("isp0.dat", "Server " + address + " 21 60000 u\r\nend\r\n");
    f.dir.Write("FtpConfig.ini", TrustSetting());
    f.dialogs.serverAnswers = {{0, true}};
    StartTheStepOf(f, CheckPhase::FtpList, [&] {
        return server->ReceivedSoFar().find("RETR update3.dat\r\n") != std::string::npos;
    });
    ASSERT_TRUE(f.form->Connected);
    ExpectStoppedWithNothingAfter(f, CheckPhase::FtpList);
    EXPECT_EQ(f.exits, std::vector<int>{0});
    EXPECT_FALSE(f.dir.Exists("update3.dat"));
}

// The HTTP server sends its header and then nothing: the close ends the check while the get
// waits, and the next server is never asked.
TEST(CheckMachineNetworkWait, ACloseDuringASlowHttpGetStopsTheCheckAtOnce) {
    FakeHttpServer slow;
    FakeHttpServer next;
    slow.Push({FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\nAVW"),
               FakeHttpServer::Stall()});
    FormFixture f;
    f.dir.Write("isp0.dat", "Slow 127.0.0.1:" + std::to_string(slow.Port()) +
                                " 80 60000 u\r\nNext 127.0.0.1:" + std::to_string(next.Port()) +
                                " 80 60000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    StartTheStepOf(f, CheckPhase::TryServer, [&] { return !slow.Requests().empty(); });
    ExpectStoppedWithNothingAfter(f, CheckPhase::TryServer);
    EXPECT_TRUE(f.exits.empty());
    EXPECT_EQ(next.Connections(), 0);
    EXPECT_EQ(f.form->CurrentStage(), Stage::NothingFetched);
}

// The exit question holds an operation's arrival as it holds a step: delivered while the
// question is open (a modal box's loop runs posted calls), it changes nothing until the
// answer; No lets the check go on from there to its usual end.
TEST(CheckMachineNetworkWait, TheExitQuestionHoldsAnArrivalUntilItIsAnswered) {
    HttpScenario scenario;
    FormFixture f;
    std::string why;
    ASSERT_TRUE(scenario.Prepare(f, why));
    StartTheStepOf(f, CheckPhase::TryServer, [] { return true; });
    std::size_t ranDuring = 0;
    CheckPhase during = CheckPhase::Idle;
    std::size_t statusBefore = 0;
    std::size_t statusDuring = 0;
    f.prompt.onQuestion = [&] {
        statusBefore = f.view.statusHistory.size();
        ranDuring = platform::RunPostedCalls();  // the arrival comes, and waits
        during = f.form->Phase();
        statusDuring = f.view.statusHistory.size();
    };
    f.prompt.answers = {false};
    f.form->Button4Click();
    EXPECT_GE(ranDuring, 1u);
    EXPECT_EQ(during, CheckPhase::TryServer);
    EXPECT_EQ(statusDuring, statusBefore);
    f.RunSteps();
    EXPECT_EQ(f.form->Phase(), CheckPhase::Ready);
    EXPECT_EQ(f.form->LastCheck(), scenario.Outcome());
}

// A form destroyed while a network step waits: the operation is stopped with it, and
// nothing of it arrives for the form that is gone.
TEST(CheckMachineNetworkWait, AFormDestroyedDuringAWaitStopsItsOperation) {
    platform::RunPostedCalls();
    FakeHttpServer slow;
    slow.Push({FakeHttpServer::Stall()});
    auto f = std::make_unique<FormFixture>();
    f->dir.Write("isp0.dat",
                 "Slow 127.0.0.1:" + std::to_string(slow.Port()) + " 80 60000 u\r\nend\r\n");
    f->dialogs.serverAnswers = {{0, true}};
    StartTheStepOf(*f, CheckPhase::TryServer, [&] { return !slow.Requests().empty(); });
    ASSERT_TRUE(f->form->CheckRunning());
    f.reset();
    // Its end is dropped (the sanitizers see any touch of the form that is gone).
    platform::RunPostedCalls();
    EXPECT_EQ(slow.Requests().size(), 1u);
}

// A form destroyed with a step still posted: the step, delivered later, does nothing.
TEST(CheckMachineInsideAStep, AStepPostedForAFormThatIsGoneDoesNothing) {
    platform::RunPostedCalls();
    HttpScenario scenario;
    auto f = std::make_unique<FormFixture>();
    std::string why;
    ASSERT_TRUE(scenario.Prepare(*f, why));
    f->Create();
    f->form->FormShow();
    f->form->Timer1Timer();
    ASSERT_TRUE(f->form->CheckRunning());
    f.reset();
    EXPECT_EQ(platform::RunPostedCalls(), 1u);
    EXPECT_EQ(scenario.Asked(), "0 refused;");
}

}  // namespace
}  // namespace orvane::app
