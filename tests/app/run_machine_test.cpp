// The update run's machine: what a close, the exit and each button do in every phase of a run,
// delivered between two steps (as the event loop delivers them) and inside an entry's wait (as
// a pump does), over HTTP with a refused entry and a removed file, a forced run (its list
// signed or not), and over FTP.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/run_machine.h"
#include "platform/process.h"
#include "tests/app/form1_events.h"
#include "tests/app/form1_fixture.h"
#include "tests/app/form1_ftp_servers.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_keys.h"
#include "ui/text/messages.h"
#include "update/digest.h"
#include "update/removed_files.h"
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

TEST(RunMachineTable, RunningPhasesStopOnACloseOrExitAndIgnoreTheRunButtons) {
    const RunPhase all[] = {
        RunPhase::Idle, RunPhase::Rebuild, RunPhase::Plan, RunPhase::Entry,  RunPhase::Removals,
        RunPhase::Save, RunPhase::Finish,  RunPhase::Done, RunPhase::Failed, RunPhase::Stopped,
    };
    for (const RunPhase phase : all) {
        SCOPED_TRACE(PhaseName(phase));
        const bool running = phase != RunPhase::Idle && phase != RunPhase::Done &&
                             phase != RunPhase::Failed && phase != RunPhase::Stopped;
        EXPECT_EQ(RunGoesOnIn(phase), running);
        for (const ReactionRow& row : kWhileRunning) {
            SCOPED_TRACE(static_cast<int>(row.event));
            // Before a run and after it, every handler acts as it always has.
            EXPECT_EQ(ReactionTo(phase, row.event), running ? row.running : CheckReaction::Pass);
        }
        EXPECT_NE(PhaseName(phase), "?");
    }
}

// --- Events delivered to a running update -----------------------------------------------------

FakeHttpServer::Script Ok(const std::string& body) {
    return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                 {"Content-Length: " + std::to_string(body.size())}, body);
}

const std::string kFileA = "alpha bytes";
const std::string kFileB = "bravo, a little longer";
const std::string kGone = "a file the game no longer uses";
// The settings of every course: one file at a time, so no get is sent for an entry the run
// has not reached, and a browser for the home-page button.
const std::string kSettings =
    "[HTTP]\r\nPARALLEL=1\r\n[FTP]\r\nPARALLEL=1\r\n[HOMEPAGE]\r\nBROWSER=browser\r\n";

// The request lines the server was sent ("GET /a.txt HTTP/1.0;...").
std::string RequestLines(const FakeHttpServer& server) {
    std::string asked;
    for (const std::string& request : server.Requests()) {
        asked += request.substr(0, request.find('\r')) + ";";
    }
    return asked;
}

// A game directory and the server it names, made afresh for every run; the run's button is
// pressed once the check has ended.
class Scenario {
public:
    virtual ~Scenario() = default;
    // Writes the directory's files; false (and why) when the server cannot be had here.
    virtual bool Prepare(FormFixture& f, std::string& why) = 0;
    // Presses the button that begins the run.
    virtual void Press(FormFixture& f) const { f.form->Image2MouseUp(); }
    // What the server was asked so far.
    virtual std::string Asked() = 0;
    // The entries the run takes, by local name, and the line each leaves in update2.dat
    // once applied (empty for one that is not applied).
    virtual std::vector<std::pair<std::string, std::string>> Recorded() const = 0;
    // The list drops gone.dat, installed with its published bytes.
    virtual bool Removes() const { return false; }
};

// An update list with a refused name between two files over HTTP, and a file it removes:
// every phase of a plain run, the closing box among them.
class HttpScenario final : public Scenario {
public:
    bool Prepare(FormFixture& f, std::string&) override {
        m_live.PushFor(
            "/update3.dat",
            Ok("HEADER " + update::FormatRemovedFileField("gone.dat", update::Sha256Of(kGone)) +
               "\r\nO a.txt a.txt 1 " + std::to_string(kFileA.size()) +
               "\r\nO up.txt ..\\up.txt 1 5\r\nO b.txt data\\b.txt 7 " +
               std::to_string(kFileB.size()) + "\r\n"));
        m_live.PushFor("/a.txt", Ok(kFileA));
        m_live.PushFor("/b.txt", Ok(kFileB));
        f.dir.Write("isp0.dat",
                    "Live 127.0.0.1:" + std::to_string(m_live.Port()) + " 8080 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", kSettings);
        f.dir.Write("gone.dat", kGone);
        f.dialogs.serverAnswers = {{0, true}};
        return true;
    }
    std::string Asked() override { return RequestLines(m_live); }
    std::vector<std::pair<std::string, std::string>> Recorded() const override {
        return {{"a.txt", "a.txt 1"}, {"..\\up.txt", ""}, {"data\\b.txt", "data\\b.txt 7"}};
    }
    bool Removes() const override { return true; }

private:
    FakeHttpServer m_live;
};

// A forced run over an install the check found up to date, with one file damaged: the list
// is fetched again (its own step; with a key, its signature too, and checked again), every file
// fetched again, the start button shown.
class ForcedScenario final : public Scenario {
public:
    // `slow`: the rebuild's copy of the list comes a byte at a time, steadily.
    explicit ForcedScenario(bool trusted, bool slow = false) : m_trusted(trusted), m_slow(slow) {}
    bool Prepare(FormFixture& f, std::string&) override {
        std::string list = "HEADER\r\nO a.txt a.txt 1 " + std::to_string(kFileA.size()) +
                           "\r\nO b.txt data\\b.txt 7 " + std::to_string(kFileB.size()) + "\r\n";
        std::string settings = kSettings;
        if (m_trusted) {
            static const update::Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
            // A signed list names each file's digest.
            list = update::FormatSignedListHeader(
                       {1, static_cast<std::int64_t>(std::time(nullptr)) + 86400}) +
                   " AVWSEN\r\nO a.txt a.txt 1 " + std::to_string(kFileA.size()) +
                   " sha256=" + update::ToHex(update::Sha256Of(kFileA)) +
                   "\r\nO b.txt data\\b.txt 7 " + std::to_string(kFileB.size()) +
                   " sha256=" + update::ToHex(update::Sha256Of(kFileB)) + "\r\n";
            settings +=
                "[TRUST]\r\nKEY=" + update::ToHex(key.publicKey.data(), key.publicKey.size()) +
                "\r\n";
            const std::string signature = update::FormatSignatureFile(update::SignList(key, list));
            m_live.PushFor("/update3.sig", Ok(signature));
            m_live.PushFor("/update3.sig", Ok(signature));
        }
        m_live.PushFor("/update3.dat", Ok(list));
        if (m_slow) {
            m_live.PushFor("/update3.dat",
                           {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: " +
                                                 std::to_string(list.size()) + "\r\n\r\n"),
                            FakeHttpServer::SendSlowly(list, 3)});
        } else {
            m_live.PushFor("/update3.dat", Ok(list));
        }
        m_live.PushFor("/a.txt", Ok(kFileA));
        m_live.PushFor("/b.txt", Ok(kFileB));
        f.dir.Write("isp0.dat",
                    "Live 127.0.0.1:" + std::to_string(m_live.Port()) + " 8080 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", settings);
        f.dir.Write("update2.dat", "AVWSEN\r\na.txt 1\r\ndata\\b.txt 7\r\n");
        f.dir.Write("a.txt", kFileA);
        f.dir.Write("data/b.txt", std::string(kFileB.size(), 'x'));
        f.dialogs.serverAnswers = {{0, true}};
        return true;
    }
    void Press(FormFixture& f) const override {
        f.prompt.answers = {true};
        f.form->Image1MouseUp();
    }
    std::string Asked() override { return RequestLines(m_live); }
    std::vector<std::pair<std::string, std::string>> Recorded() const override {
        return {{"a.txt", "a.txt 1"}, {"data\\b.txt", "data\\b.txt 7"}};
    }

private:
    bool m_trusted;
    bool m_slow;
    FakeHttpServer m_live;
};

// Over FTP: a file, then one the server sends short (passed over without a word, named in the
// closing box), then another; the client stays connected through the run.
class FtpScenario final : public Scenario {
public:
    bool Prepare(FormFixture& f, std::string& why) override {
        m_server = test::ServerOnPort21(m_address, why);
        if (!m_server) {
            return false;
        }
        m_server->On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
        m_server->On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
        m_server->On("NLST", test::Sending("update3.dat\r\n"));
        m_server->On("RETR", test::Sending("HEADER\r\nO a.txt a.txt 1 5\r\nO s.txt s.txt 1 "
                                           "9\r\nO b.txt data\\b.txt 7 5\r\n"));
        m_server->On("RETR", test::Sending("hello"));
        m_server->On("RETR", test::Sending("short"));
        m_server->On("RETR", test::Sending("bravo"));
        m_server->Start();
        f.dir.Write("isp0.dat", "Ftp " + m_address + " 21 3000 u\r\nend\r\n");
        f.dir.Write("FtpConfig.ini", kSettings);
        f.dialogs.serverAnswers = {{0, true}};
        return true;
    }
    std::string Asked() override { return m_server->ReceivedSoFar(); }
    std::vector<std::pair<std::string, std::string>> Recorded() const override {
        return {{"a.txt", "a.txt 1"}, {"s.txt", ""}, {"data\\b.txt", "data\\b.txt 7"}};
    }

private:
    std::string m_address;
    std::unique_ptr<FakeFtpServer> m_server;
};

using ScenarioMaker = std::unique_ptr<Scenario> (*)();

struct Course {
    std::vector<RunPhase> phases;    // each phase entered, in order
    std::vector<std::string> boxes;  // every box of the run, in order
    std::string labelAtEnd;
    std::string update2;
    bool startShown = false;
    RunOutcome outcome = RunOutcome::NotRun;
    // As the check left them, before the run's first step.
    std::string update2Before;
    bool startShownBefore = false;
};

// Checks, presses the run's button and steps the run one posted call at a time, recording its
// phases; `at` is called once, when the run enters the phase at `index` of its course, before
// that phase's step runs. A step that waits for the network is recorded once more when it has
// started its operation; `at` comes there once the operation has ended and its arrival waits
// to be handed over, so the server has seen all it will of it.
Course Drive(FormFixture& f, const Scenario& scenario, std::size_t index,
             const std::function<void()>& at) {
    Course run;
    f.CreateAndCheck();
    run.update2Before = f.dir.Exists("update2.dat") ? f.dir.Read("update2.dat") : "";
    run.startShownBefore = f.view.startVisible;
    scenario.Press(f);
    run.phases.push_back(f.form->PhaseOfRun());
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
        if (run.phases.back() != f.form->PhaseOfRun() || f.form->RunGoesOn()) {
            run.phases.push_back(f.form->PhaseOfRun());
        }
    }
    run.boxes = AllBoxes(f);
    run.labelAtEnd = f.view.label3;
    run.update2 = f.dir.Exists("update2.dat") ? f.dir.Read("update2.dat") : "";
    run.startShown = f.view.startVisible;
    run.outcome = f.form->LastRun();
    return run;
}

class RunEvents : public ::testing::TestWithParam<std::pair<const char*, ScenarioMaker>> {};

TEST_P(RunEvents, EveryEventInEveryPhase) {
    const ScenarioMaker make = GetParam().second;
    // The course of the run undisturbed.
    Course course;
    {
        std::unique_ptr<Scenario> scenario = make();
        FormFixture f;
        std::string why;
        if (!scenario->Prepare(f, why)) {
            GTEST_SKIP() << why;
        }
        course = Drive(f, *scenario, static_cast<std::size_t>(-1), [] {});
        ASSERT_EQ(course.outcome, RunOutcome::Finished) << Trace(course.phases);
        ASSERT_EQ(f.form->PhaseOfRun(), RunPhase::Done) << Trace(course.phases);
        for (const auto& [name, line] : scenario->Recorded()) {
            EXPECT_EQ(
                course.update2.find((line.empty() ? name : line + "\r\n")) != std::string::npos,
                !line.empty())
                << name << " in " << course.update2;
        }
    }
    ASSERT_GE(course.phases.size(), 6u) << Trace(course.phases);
    RecordProperty("course", Trace(course.phases));
    for (std::size_t index = 0; index + 1 < course.phases.size(); ++index) {
        const RunPhase phase = course.phases[index];
        ASSERT_TRUE(RunGoesOnIn(phase)) << Trace(course.phases);
        for (const Delivered event : kEveryEvent) {
            SCOPED_TRACE(std::string(PhaseName(phase)) + " (step " + std::to_string(index) + "), " +
                         NameOf(event));
            std::unique_ptr<Scenario> scenario = make();
            FormFixture f;
            std::string why;
            ASSERT_TRUE(scenario->Prepare(f, why)) << why;
            StartLog starts;
            std::string askedAtEvent;
            std::size_t boxesBefore = 0;
            std::size_t boxesAtEvent = 0;
            std::size_t entriesAtEvent = 0;
            const Course run = Drive(f, *scenario, index, [&] {
                askedAtEvent = scenario->Asked();
                boxesBefore = f.prompt.boxes.size();
                entriesAtEvent = f.view.entries.size();
                Deliver(f, event);
                boxesAtEvent = f.prompt.boxes.size();
            });
            EXPECT_FALSE(f.form->RunGoesOn());
            EXPECT_FALSE(f.form->Forcing());
            // The steps that ran before the event, whose work the close keeps.
            const auto ran = [&](RunPhase p) {
                return std::find(course.phases.begin(),
                                 course.phases.begin() + static_cast<std::ptrdiff_t>(index),
                                 p) != course.phases.begin() + static_cast<std::ptrdiff_t>(index);
            };
            if (Stops(event)) {
                // Ended where it was: no further step, request, box or entry.
                EXPECT_EQ(f.form->PhaseOfRun(), RunPhase::Stopped);
                EXPECT_EQ(Trace(run.phases),
                          Trace(std::vector<RunPhase>{
                              course.phases.begin(),
                              course.phases.begin() + static_cast<std::ptrdiff_t>(index) + 1}) +
                              "Stopped ");
                EXPECT_EQ(scenario->Asked(), askedAtEvent);
                EXPECT_EQ(f.prompt.boxes.size(), boxesAtEvent);
                EXPECT_EQ(f.view.entries.size(), entriesAtEvent);
                EXPECT_NE(run.outcome, RunOutcome::Finished);
                EXPECT_EQ(run.startShown, run.startShownBefore);
                EXPECT_FALSE(f.form->Lists);
                EXPECT_TRUE(f.form->IsClosing());
                EXPECT_EQ(f.form->AbortIsRequested(), event == Delivered::ExitYes);
                EXPECT_TRUE(starts.started.empty());
                EXPECT_EQ(f.dir.Exists("gone.dat"),
                          scenario->Removes() && !ran(RunPhase::Removals));
                if (phase == RunPhase::Rebuild) {
                    // Before the list's get or while it waits, nothing changed yet:
                    // update2.dat stays as the check found it.
                    EXPECT_EQ(run.update2, run.update2Before);
                    continue;
                }
                // What was applied before the event is recorded, nothing after it.
                const std::vector<std::pair<std::string, std::string>> recorded =
                    scenario->Recorded();
                for (std::size_t i = 0; i < recorded.size(); ++i) {
                    const auto& [name, line] = recorded[i];
                    if (line.empty()) {
                        continue;
                    }
                    const bool taken = i < entriesAtEvent;
                    EXPECT_EQ(run.update2.find(line + "\r\n") != std::string::npos, taken)
                        << name << " in " << run.update2;
                }
                continue;
            }
            // Went on as if nothing had come: the same course, boxes and result.
            EXPECT_EQ(Trace(run.phases), Trace(course.phases));
            EXPECT_EQ(run.outcome, RunOutcome::Finished);
            EXPECT_EQ(run.labelAtEnd, course.labelAtEnd);
            EXPECT_EQ(run.update2, course.update2);
            EXPECT_EQ(run.startShown, course.startShown);
            EXPECT_FALSE(f.form->IsClosing());
            EXPECT_FALSE(f.form->AbortIsRequested());
            EXPECT_FALSE(f.view.hidden);
            EXPECT_FALSE(f.dir.Exists("gone.dat"));
            std::vector<std::string> boxes = AllBoxes(f);
            if (event == Delivered::ExitNo) {
                // The question came where the event was delivered; take it out to compare.
                ASSERT_GT(boxes.size(), boxesBefore);
                EXPECT_EQ(boxes[boxesBefore], "question");
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
            }
            // Neither a second run nor the force question while one goes on.
            EXPECT_EQ(boxes, course.boxes);
            EXPECT_EQ(starts.started.size(), event == Delivered::WebPage ? 1u : 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Courses, RunEvents,
    ::testing::Values(
        std::make_pair(
            "http",
            +[]() -> std::unique_ptr<Scenario> { return std::make_unique<HttpScenario>(); }),
        std::make_pair(
            "forced",
            +[]() -> std::unique_ptr<Scenario> { return std::make_unique<ForcedScenario>(false); }),
        std::make_pair(
            "forced_signed",
            +[]() -> std::unique_ptr<Scenario> { return std::make_unique<ForcedScenario>(true); }),
        std::make_pair(
            "ftp", +[]() -> std::unique_ptr<Scenario> { return std::make_unique<FtpScenario>(); })),
    [](const auto& info) { return std::string(info.param.first); });

// --- The forced run's gets wait without pumping ----------------------------------------------

// The forced run's Rebuild step gets update3.dat again (and update3.sig with a key) while a
// pump is installed that records each call: none comes while the run is in that phase, none
// from another thread than the window's, and the step was delivered again on each arrival. A
// list that comes slowly but steadily (a byte every few milliseconds) is had all the same.
TEST(RunMachineNoPump, TheRebuildsGetsNeverPump) {
    struct Row {
        const char* name;
        bool trusted;
        bool slow;
    };
    const Row rows[] = {{"unsigned", false, false}, {"signed", true, false}, {"slow", false, true}};
    for (const auto& [name, trusted, slow] : rows) {
        SCOPED_TRACE(name);
        ForcedScenario scenario(trusted, slow);
        FormFixture f;
        std::string why;
        ASSERT_TRUE(scenario.Prepare(f, why)) << why;
        std::mutex mutex;
        std::size_t inRebuild = 0;
        std::size_t otherThread = 0;
        bool watching = false;
        const std::thread::id window = std::this_thread::get_id();
        test::ScopedPump pump([&] {
            std::lock_guard<std::mutex> lock(mutex);
            if (std::this_thread::get_id() != window) {
                ++otherThread;
            } else if (watching && f.form->PhaseOfRun() == RunPhase::Rebuild) {
                ++inRebuild;
            }
        });
        f.CreateAndCheck();
        watching = true;
        scenario.Press(f);
        std::size_t rebuildCalls = 0;
        while (platform::RunOnePostedCall()) {
            rebuildCalls += f.form->PhaseOfRun() == RunPhase::Rebuild ? 1 : 0;
        }
        EXPECT_EQ(f.form->LastRun(), RunOutcome::Finished);
        EXPECT_EQ(f.dir.Read("data/b.txt"), kFileB);
        const std::string asked = scenario.Asked();
        EXPECT_EQ(asked.find("GET /update3.sig") != std::string::npos, trusted) << asked;
        // The list's get, then the signature's: the step is delivered once after each start.
        EXPECT_EQ(rebuildCalls, trusted ? 2u : 1u);
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(inRebuild, 0u);
        EXPECT_EQ(otherThread, 0u);
    }
}

// --- Inside a step, and a question that holds the steps ---------------------------------------

// The exit question holds the run: a step that comes due while it is open (a modal box's loop
// delivers posted calls) waits for the answer; No lets the run go on from where it was, Yes
// ends it there.
TEST(RunMachineHold, TheExitQuestionHoldsTheStepsUntilItIsAnswered) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        HttpScenario scenario;
        FormFixture f;
        std::string why;
        ASSERT_TRUE(scenario.Prepare(f, why));
        f.CreateAndCheck();
        f.form->Image2MouseUp();
        ASSERT_EQ(f.form->PhaseOfRun(), RunPhase::Plan);
        RunPhase during = RunPhase::Idle;
        std::size_t ranDuring = 0;
        f.prompt.onQuestion = [&] {
            ranDuring = platform::RunPostedCalls();
            during = f.form->PhaseOfRun();
        };
        f.prompt.answers = {yes};
        f.form->Button4Click();
        f.prompt.onQuestion = nullptr;
        // The call came and did nothing: no step ran inside the question.
        EXPECT_EQ(ranDuring, 1u);
        EXPECT_EQ(during, RunPhase::Plan);
        EXPECT_EQ(scenario.Asked(), "GET /update3.dat HTTP/1.0;");
        f.RunSteps();
        EXPECT_EQ(f.form->PhaseOfRun(), yes ? RunPhase::Stopped : RunPhase::Done);
        EXPECT_EQ(f.form->LastRun(), yes ? RunOutcome::Stopped : RunOutcome::Finished);
        EXPECT_EQ(f.dir.Exists("data/b.txt"), !yes);
    }
}

// An event that comes inside an entry's wait for the network (a pump runs it): a close or a
// confirmed exit lets that wait end, then ends the run without recording the entry or taking
// another; a declined exit lets the run go on to its end.
TEST(RunMachineInsideAStep, AnEventDuringAnEntrysWaitActsOnceTheWaitIsOver) {
    for (const Delivered event : {Delivered::Close, Delivered::ExitYes, Delivered::ExitNo}) {
        SCOPED_TRACE(NameOf(event));
        HttpScenario scenario;
        FormFixture f;
        std::string why;
        ASSERT_TRUE(scenario.Prepare(f, why));
        f.CreateAndCheck();
        bool delivered = false;
        bool runningInside = false;
        test::ScopedPump pump([&] {
            // The last entry's get is under way: a.txt and the refused name are done.
            if (!delivered && f.view.entries.size() == 2) {
                delivered = true;
                Deliver(f, event);
                runningInside = f.form->RunGoesOn();
            }
        });
        f.form->Image2MouseUp();
        f.RunSteps();
        ASSERT_TRUE(delivered);
        // Still on the stack: the step finishes its wait first.
        EXPECT_TRUE(runningInside);
        if (Stops(event)) {
            EXPECT_EQ(f.form->PhaseOfRun(), RunPhase::Stopped);
            EXPECT_EQ(f.form->LastRun(), RunOutcome::Stopped);
            EXPECT_EQ(f.view.entries.size(), 2u);
            EXPECT_EQ(f.dir.Read("update2.dat").find("data\\b.txt"), std::string::npos);
            EXPECT_FALSE(f.dir.Exists("data/b.txt"));
            EXPECT_TRUE(f.dir.Exists("gone.dat"));
            EXPECT_FALSE(f.view.startVisible);
            EXPECT_EQ(f.prompt.Texts("message").size(), 0u);
        } else {
            EXPECT_EQ(f.form->PhaseOfRun(), RunPhase::Done);
            EXPECT_EQ(f.form->LastRun(), RunOutcome::Finished);
            EXPECT_EQ(f.dir.Read("data/b.txt"), kFileB);
            EXPECT_FALSE(f.dir.Exists("gone.dat"));
            // The closing box names the refused entry.
            EXPECT_EQ(f.prompt.Texts("message").size(), 1u);
        }
    }
}

// A form destroyed with a step of its run still posted: the step, delivered later, does
// nothing.
TEST(RunMachineInsideAStep, AStepPostedForAFormThatIsGoneDoesNothing) {
    platform::RunPostedCalls();
    HttpScenario scenario;
    auto f = std::make_unique<FormFixture>();
    std::string why;
    ASSERT_TRUE(scenario.Prepare(*f, why));
    f->CreateAndCheck();
    f->form->Image2MouseUp();
    ASSERT_TRUE(f->form->RunGoesOn());
    f.reset();
    EXPECT_EQ(platform::RunPostedCalls(), 1u);
    EXPECT_EQ(scenario.Asked(), "GET /update3.dat HTTP/1.0;");
}

}  // namespace
}  // namespace orvane::app
