#pragma once

// The main window's logic, TForm1: the program-wide state and every handler of the launcher
// shell (start-up, the connection and update check, the update run, exit and game start).
// It includes no toolkit: a face (Qt, Win32, console) implements IForm1View and calls the
// handlers below for its events. It is used on the window's thread alone (the check's network
// operations run on a thread of their own and hand their results back). The check and the
// update run are steps that the face's event loop delivers one at a time (app/check_machine.h,
// app/run_machine.h); what an event does while one of them goes on is decided by its table.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/check_machine.h"
#include "app/form1_view.h"
#include "app/run_machine.h"
#include "net/ftp_listing.h"
#include "net/http_client.h"
#include "net/http_handlers.h"
#include "platform/background.h"
#include "ui/text/messages.h"
#include "update/ftp_config.h"
#include "update/signature.h"
#include "update/update_list.h"
#include "update/update_one_file.h"

namespace orvane::net {
class FtpClient;
class FtpHandlers;
struct thostinfo;
class FetchSink;
}  // namespace orvane::net

namespace orvane::ui {
class IServerDialog;
}

namespace orvane::platform {
class PathLookupCache;
}

namespace orvane::update {
class RunChunkPlans;
}

namespace orvane::app {

// The window's title: a second copy of the program that finds a window of this title yields
// to it (see the entry point).
inline constexpr std::string_view kMainWindowTitle = "OVftpup";
// The application title: task bar and plain message boxes.
inline constexpr std::string_view kApplicationTitle = "Orvane Ftp";
// The window's fixed size.
inline constexpr int kFormWidth = 696;
inline constexpr int kFormHeight = 600;
// Label3's top once the check has shown its result.
inline constexpr int kLabel3ResultTop = 508;
// Label4's top while a transfer shows its progress: Image5's top + 2.
inline constexpr int kLabel4ProgressTop = 527;
// The time-out given to the client that answered: long enough for any file of the run.
inline constexpr int kLongTimeOutMs = 50000000;

// How far the program's work has come: TForm1::Stage.
enum class Stage : int {
    NothingFetched = 0,       // the check has fetched no list (yet)
    ListFetchedOverHttp = 1,  // an HTTP get succeeded while nothing was fetched
    NothingToUpdate = 2,      // the check found nothing to update
    Updating = 3,             // the update run goes on
    Updated = 4,              // the update run has ended
};
// The HTTP handlers of net/ read and move the same value as a number: the success of a get
// moves it from nothing fetched to fetched over HTTP, and the progress shows while updating.
static_assert(static_cast<int>(Stage::NothingFetched) == net::kStageNothingFetched);
static_assert(static_cast<int>(Stage::ListFetchedOverHttp) == net::kStageListFetchedOverHttp);
static_assert(static_cast<int>(Stage::Updating) == net::kStageUpdating);

// TForm1::Stage: the value the HTTP handlers share, read and written as a Stage.
class StageField {
public:
    explicit StageField(int& value) : m_value(value) {}
    StageField(const StageField&) = delete;
    StageField& operator=(const StageField&) = delete;
    operator app::Stage() const { return static_cast<app::Stage>(m_value); }
    StageField& operator=(app::Stage stage) {
        m_value = static_cast<int>(stage);
        return *this;
    }

private:
    int& m_value;
};

// Names in AppDir.
inline constexpr std::string_view kServerListFile = "update3.dat";
inline constexpr std::string_view kLocalListFile = "update2.dat";
inline constexpr std::string_view kNewsFile = "bulletin.htm";

// The placement of the 696 x 600 window on a display: centred across, a third of the free
// height down, both divisions truncating toward zero (negative on a small display).
struct FormPosition {
    int left = 0;
    int top = 0;
};
FormPosition FormPlacement(ScreenSize screen);

// Ends the process at once with the exit code, without returning to the event loop.
using ExitFunction = std::function<void(int code)>;
// The default: flushes the standard streams and ends the process.
void ExitProcessNow(int code);

// How the connection and update check ended (for the console face's exit status).
enum class CheckOutcome {
    NotRun,           // the check has not ended (yet), or a close or the exit stopped it
    FilesPending,     // the count is shown and the update button enabled
    NothingToUpdate,  // the start button is shown
    Failed,           // a message box told why; the window stays open
};

// How the last update run ended.
enum class RunOutcome {
    NotRun,
    Finished,  // every entry was taken; update2.dat saved
    Stopped,   // busy or in-use message, an error, or the window closed during the run
};

class Form1Transfer;
class Form1FtpView;
class Form1FtpAttempts;

class FetchAhead;
struct RunProgress;

// The tests' way to put the form in a state the machines own (tests/app/form1_fixture.h).
struct FormHooks;

class TForm1 : private net::HttpWindowState {
public:
    // `appDir`: native, with its trailing separator. The view must outlive the form.
    TForm1(IForm1View& view, std::string appDir);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- Window events (called by the face) ---------------------------------------------
    // Creation: settings, placement, agreement, language, skin, buffers, in that order.
    void FormCreate();
    void FormShow();
    // The resize event; also the start of the once-only connection and update check.
    void FormResize();
    // Timer1's tick, every 1000 ms from creation on.
    void Timer1Timer();
    // The close event; every close passes here once (a second call does nothing). While a
    // transfer client is connected it ends the process at once (see SetExitFunction).
    void FormClose();
    void FormDestroy();

    // --- Buttons ------------------------------------------------------------------------
    void Image2MouseUp();  // update
    void Image1MouseUp();  // forced complete update, after its question
    void Button1Click();   // the update run, begun here and gone on with in steps
    void Button4Click();   // exit, after its question (Image4 and Button4)
    void Image3Click();    // start the game
    void Image6Click();    // home page
    void Image7Click();    // account page

    // --- Seams --------------------------------------------------------------------------
    // How FormClose ends the process at once while a client is still connected.
    void SetExitFunction(ExitFunction exitFunction);

    // --- Program-wide state (read by the faces and by tests) ------------------------------
    std::string AppDir;
    update::RFtpConfigType FtpConfig;
    // [TRUST] KEY read as one or two keys; nothing without the setting (or when it is
    // malformed or a secret key, which the check reports before it tries any server).
    std::optional<update::TrustKeys> TrustKey;
    char LangCode = 0;
    bool AgreementDeclined = false;

private:
    // A confirmed exit or a declined agreement: no further server is tried.
    bool AbortRequested = false;

public:
    bool ProgressEnabled = false;
    // Shared with the HTTP handlers of net/, so both clients' events write one flag.
    bool& Connected;

private:
    // The check's own: the mode of the server in use, set by each attempt.
    bool HttpMode = false;
    // update2.dat holds what LocalList holds: the close need not save it.
    bool LocalListSaved = false;
    // A forced run goes on, from its question's Yes to its end (an error leaves it set).
    bool ForceUpdating = false;
    // The run's own: the entry in hand was applied over HTTP.
    bool EntryApplied = false;
    // Shared with the HTTP handlers of net/ (a successful get moves it on from nothing
    // fetched).
    StageField Stage;
    // The check's own: "http://" + host + "/" of the server in use.
    std::string& HttpBaseUrl;

public:
    // The update lists (ServerList, LocalList, TodoList, PendingNames, ListBuilt): none until
    // the check has built them, none again once the close has freed them.
    std::unique_ptr<update::UpdateLists> Lists;
    // The FTP client in use; replaced at every FTP attempt.
    std::unique_ptr<net::FtpClient> FtpClient;
    // The HTTP client, living as long as the form.
    net::HttpClient NMHTTP1;

private:
    // The names the FTP server listed (ListBox3), held compactly and bounded; the check's
    // own.
    net::FtpListing FtpListing;

public:
    // Created by FormCreate, freed by FormDestroy.
    std::unique_ptr<std::string> HttpBuffer;

private:
    // Button1's enabled state (it gates the update button) and Image3's visibility, as the
    // view was last told them.
    bool Button1Enabled = true;
    bool StartVisible = false;
    // The hidden status line's text, as the view was last told it.
    std::string& StatusText;
    // The window has begun to close: no handler touches the lists any more.
    bool Closing = false;
    // What the last run came to, and the entries of runs so far that were not recorded.
    RunOutcome m_lastRun = RunOutcome::NotRun;
    int m_entriesNotApplied = 0;

public:
    // The server in use is reached over HTTP (any port but 21): HttpMode.
    bool OverHttp() const { return HttpMode; }
    bool AbortIsRequested() const { return AbortRequested; }
    bool LocalListIsSaved() const { return LocalListSaved; }
    bool Forcing() const { return ForceUpdating; }
    app::Stage CurrentStage() const { return Stage; }
    bool UpdateButtonEnabled() const { return Button1Enabled; }
    bool StartShown() const { return StartVisible; }
    bool IsClosing() const { return Closing; }
    // What the last run came to; final once RunGoesOn() is false.
    RunOutcome LastRun() const { return m_lastRun; }
    // The entries of runs so far that were not recorded (over FTP a size mismatch passes on
    // to the next entry without a word), and the removed files that could not be deleted.
    int EntriesNotApplied() const { return m_entriesNotApplied; }

    // --- The check (its state is the machine's own) -------------------------------------
    // The check has yet to start: FormCreate sets it, the first resize or armed tick clears it.
    bool CheckPending() const { return m_checkPending; }
    // The next tick of Timer1 starts the check (set by FormShow).
    bool TimerArmed() const { return m_timerArmed; }
    CheckPhase Phase() const { return m_phase; }
    // True from the check's first step until it has ended, the last box of a failure
    // included; LastCheck is final only once this is false.
    bool CheckRunning() const { return CheckRunningIn(m_phase); }
    // How the check ended; NotRun until then.
    CheckOutcome LastCheck() const { return m_lastCheck; }
    // Tells the check of an event from outside and returns what it makes of it; the
    // handlers call it first (a close, the exit question and its answer, the buttons).
    CheckReaction OnCheckEvent(CheckEvent event);

    // --- The update run (its state is the machine's own) --------------------------------
    RunPhase PhaseOfRun() const { return m_runPhase; }
    // True from the run's first step until it has ended, its last box included; LastRun is
    // final only once this is false.
    bool RunGoesOn() const { return RunGoesOnIn(m_runPhase); }
    // Tells the run of an event from outside and returns what it makes of it.
    CheckReaction OnRunEvent(CheckEvent event);
    // Tells both machines; at most one of them goes on at a time, so its reaction is the one
    // returned (Pass when neither does). The handlers call it first.
    CheckReaction OnEvent(CheckEvent event);

    // --- Pieces the handlers share (public for the faces' and tests' use) ----------------
    // FindInFtpListing: a line of FtpListing equal to `name` under ASCII case folding.
    bool FindInFtpListing(std::string_view name) const;
    // Tries the servers of `order` after `position` until a client connects or
    // AbortRequested is set; `position` ends at the server tried last.
    void ConnectNextFtpServer(const std::vector<std::string>& order, int& position);

private:
    friend class Form1FtpView;
    friend struct FormHooks;
    friend class Form1FtpAttempts;
    friend class Form1Transfer;

    // The check's steps: BeginCheck enters the first phase; each posted call runs the step of
    // the phase it finds (RunStep), whose result is the next phase (Enter).
    void BeginCheck();
    void PostStep();
    void RunStep();
    CheckPhase Step(CheckPhase phase);
    void Enter(CheckPhase next);
    void EndCheck(CheckPhase last);
    CheckPhase StepSettings();
    CheckPhase StepServerDialog();
    CheckPhase StepServerOrder();
    CheckPhase StepTryServer();
    // The HTTP get of update3.dat from the server at `position`, and why it gave no list.
    void TryHttpServer(const net::thostinfo& info, int position);
    CheckPhase StepHttpSignature();
    CheckPhase StepFtpListing();
    CheckPhase FtpListingArrived();
    CheckPhase StepFtpNextServer();
    CheckPhase StepFtpList();
    CheckPhase StepFtpSignature();
    CheckPhase FtpSignatureArrived(std::exception_ptr failure);
    CheckPhase StepVerifyList();
    CheckPhase StepFtpNews();
    CheckPhase FtpNewsArrived(std::exception_ptr failure);
    CheckPhase StepCompare();
    CheckPhase LocalListArrived(std::optional<std::string> bytes);
    CheckPhase StepCompared();
    CheckPhase StepResult();
    CheckPhase StepNoUsableList();
    // After the server at the current place: the next one, or on with the mode of the last.
    CheckPhase NextServerOrOn();
    CheckPhase AfterAttempts();
    // The FTP list was refused: the following servers, when there are any.
    CheckPhase FtpListRefused();
    // After update3.dat is in place over FTP: the news page when listed, else the comparison.
    CheckPhase AfterFtpList();
    bool NextLineIsServer() const;
    // With TrustKey: false (and the reason, naming `server`, in m_listRefusal) unless the
    // signed list is accepted; an accepted serial is recorded in the game directory.
    bool AcceptServerList(std::string_view listBytes, std::optional<std::string_view> signature,
                          std::string_view server);
    // Over FTP with TrustKey: where update3.dat and update3.sig wait until the list is
    // accepted.
    std::string ListPartPath() const;
    std::string SignaturePartPath() const;
    // With TrustKey, over HTTP: update3.sig of the server in use made of the get that has
    // ended with `body`, nothing when it failed.
    std::optional<std::string> HttpSignature(std::string& body) const;
    // The check's network operations: started by a step on m_net, and the step goes on with
    // `then` once it has arrived (Then, given at once when none was started). A close or an
    // exit meanwhile cancels it (StopNetWait) and nothing of it arrives.
    using NetThen = std::function<CheckPhase(std::exception_ptr failure)>;
    void AwaitFtp(std::function<void(net::FtpClient&)> operation);
    void AwaitHttpGet(std::string name, std::uint64_t sizeLimit, std::string* into);
    // update3.sig, bounded as a signature file is (HttpSignature reads what it got).
    void AwaitHttpSignature(std::string* into);
    void AwaitFtpDownload(std::string remoteName, std::string localPath, std::uint64_t sizeLimit);
    CheckPhase Then(NetThen then);
    void StopNetWait();
    // An operation has ended: the step of the check or of the run that waits for it goes on.
    void NetArrived(std::exception_ptr failure);
    // A file read with its retries (update::LoadFileRetrying) that a step waits for: its
    // attempts and waits are posted calls, so the window's loop runs meanwhile and nothing
    // pumps. The step stays in its phase; `then` is given the bytes (nothing when every
    // attempt failed) and returns the next phase. A close or an exit meanwhile drops the read
    // (StopNetWait), as it drops a network operation.
    using FileThen = std::function<CheckPhase(std::optional<std::string> bytes)>;
    CheckPhase AwaitFile(const std::string& path, FileThen then);
    void FileArrived(std::uint64_t read, std::optional<std::string> bytes);
    // After an HTTP get of update3.dat from `host`: why it gave no list, when it gave none.
    void HttpListEnded(const std::string& host);
    // The news page fetched over FTP waits under this name until the list's header vouches
    // for it; PlaceFetchedNews puts it in place then, or refuses it (the view stays empty).
    std::string NewsPartPath() const;
    void PlaceFetchedNews();
    // The news view: AppDir + bulletin.htm, or nothing when the fetched page was refused.
    void ShowNewsPage();
    // No server had a usable list: Disconnected, and for each server tried why not.
    void ShowNoUsableList();
    // Notes why `server` gave no usable list, for ShowNoUsableList.
    void NoteAttemptCause(std::string_view server, const text::LocalText& cause);
    // Why the last HttpGet failed: its status code or its connection's error.
    text::LocalText HttpFailureCause() const;
    // Notes a failed FTP connect among the causes of the check.
    void NoteFailure(const net::ServerError& error);
    // A server line of isp0.dat that cannot be tried: said, noted, and passed over.
    void SkipServerLine(const std::string& line);
    // A new FtpClient with its events wired; the old one is put aside, never freed while one
    // of its own operations is still on the stack.
    void MakeFtpClient();
    void FreeRetiredFtpClients();
    // The FTP operations of the check and the run, counted so that a replaced client is freed
    // only once no operation of it is running. A connect swallows every error (the client's
    // events have told what happened); from a step of the check it only starts the login
    // (AwaitFtp), and the step takes its failure when it arrives.
    void FtpConnect(net::FtpClient& client);
    // `sizeLimit`: the most the file may be (see FtpClient::Download, HttpClient::Get). With
    // `sink` the bytes go there instead of the file at `localPath`.
    std::int64_t FtpDownload(const std::string& remoteName, const std::string& localPath,
                             std::uint64_t sizeLimit = net::kNoSizeLimit,
                             net::FetchSink* sink = nullptr);
    void HttpGet(std::string_view name, std::string& buffer,
                 std::uint64_t sizeLimit = net::kNoSizeLimit);

    // Label3 / Label4 texts from the catalogue, by LangCode.
    void SetLabel(Form1Label label, text::MessageId id, std::int64_t number = 0);
    void SetLabelBytes(Form1Label label, std::string_view bytes, platform::Charset charset);
    void ShowMessage(text::MessageId id, std::int64_t number = 0);
    // A message box with one of our own texts naming a file, server or line, by LangCode.
    void ShowText(text::MessageId id, std::initializer_list<std::string_view> args = {});
    bool Ask(text::MessageId id);
    void SetStatus(std::string_view text);
    void SetButton1(bool enabled);
    void ShowStart();
    void Close();

    // The handlers' bodies; errors escape them to the boundary of the handler the face
    // called, which shows the text in an error box.
    void Guarded(const std::function<void()>& body);
    // The run's steps: BeginRun makes what the run keeps and enters its first phase (false,
    // nothing begun, without lists or while closing or updating); each posted call runs the
    // step of the phase it finds (DeliverRunStep), whose result is the next phase (Enter).
    bool BeginRun();
    void PostRunStep();
    void DeliverRunStep();
    RunPhase Step(RunPhase phase);
    void Enter(RunPhase next);
    void EndRun(RunPhase last);
    // The forced run's rebuild: update3.dat had again over HTTP (and checked under TrustKey)
    // or read from the game directory, the full to-do list built from it (RebuildFrom).
    RunPhase StepRebuild();
    RunPhase RebuildListArrived();
    RunPhase RebuildFrom();
    // A step of the run waits for the operation it started on m_net (as the check's do, see
    // Then); a close or an exit meanwhile cancels it (StopRunWait, by EndRun).
    using RunThenStep = std::function<RunPhase(std::exception_ptr failure)>;
    RunPhase RunThen(RunThenStep then);
    void StopRunWait();
    RunPhase StepPlan();
    RunPhase StepEntry();
    // What the entry at `i` came to: shown, counted, its name taken off PendingNames; a box
    // that closes the window for a file in use or a busy server.
    RunPhase RecordEntry(std::size_t i, const std::string& localName,
                         const update::EntryResult& result);
    RunPhase StepRemovals();
    RunPhase StepSave();
    RunPhase StepFinish();
    // A close or a confirmed exit came while a step of the run was on the stack: after its
    // wait the step touches nothing the close has freed.
    bool RunStopCame() const;
    // The run's fetch-ahead over HTTP with [HTTP] PARALLEL above 1; nullptr otherwise.
    std::unique_ptr<FetchAhead> MakeFetchAhead();
    // Over FTP with [FTP] PARALLEL above 1: sessions of their own to the server in use.
    std::unique_ptr<FetchAhead> MakeFtpFetchAhead();
    // The server the logged-in client is connected to, for further sessions.
    net::thostinfo FtpServerInUse() const;
    // The overall progress: begun with the run, moved on by each entry and each body block,
    // shown at most a few times a second unless `now`; ended with the run.
    void BeginRunProgress();
    void EntryDoneForProgress(std::size_t filesDone);
    void ShowRunProgress(bool now, std::uint64_t currentBytes = 0);
    // A transfer of the current entry has ended with `bytes` (a chunk, an index, a file).
    void CountTransferred(std::uint64_t bytes);
    void EndRunProgress();
    // The end of a run with entries not applied: which and why (`reasons`, the first of
    // `notApplied`), out of `entries`.
    void ShowNotApplied(const std::vector<std::string>& reasons, std::size_t notApplied,
                        std::size_t entries);
    // The files the list drops that are installed with their published bytes, into
    // Lists->Removals; the check and the forced rebuild call it.
    void FindRemovals();
    // The run's end: deletes each of Lists->Removals that still holds those bytes, says so,
    // drops its update2.dat line; the reason of each one that stays goes to `notApplied`.
    // How many could not be deleted.
    std::size_t RemoveDroppedFiles(std::vector<std::string>& notApplied);
    std::string FirstPendingName() const;
    // LocalList while the lists exist and the window is not closing, else nullptr.
    update::LineList* LiveLocalList();
    // A refused waiting launcher is no longer installed: its line leaves LocalList, and the
    // close saves update2.dat without it.
    void ForgetWaitingLauncher();

    IForm1View& m_view;
    ExitFunction m_exit;
    // The check's machine: its phase, its outcome, and what a step leaves for the next one.
    bool m_checkPending = false;
    bool m_timerArmed = false;
    CheckPhase m_phase = CheckPhase::Idle;
    CheckOutcome m_lastCheck = CheckOutcome::NotRun;
    bool m_stepRunning = false;
    bool m_stepPosted = false;
    // A close or a confirmed exit came while a step was on the stack: it ends the check there.
    bool m_stopRequested = false;
    // Questions open that hold the steps, and whether a step came due meanwhile.
    int m_holds = 0;
    bool m_stepDue = false;
    // Posted steps hold this weakly: a step delivered after the form is gone does nothing.
    std::shared_ptr<char> m_life = std::make_shared<char>();
    struct CheckSteps {
        std::unique_ptr<ui::IServerDialog> dialog;
        std::vector<std::string> order;
        int position = 0;
        // The name list after a hand-over for a missing update3.dat: missing again, it fails.
        bool listingAfterHandOver = false;
        // The hand-over is for a refused list (not for a missing one).
        bool handOverForRefusal = false;
        // The list being checked and the server it came from, and its signature.
        std::string host;
        std::string listBytes;
        std::optional<std::string> signature;
        std::unique_ptr<update::UpdateLists> lists;
    };
    CheckSteps m_check;
    // What the FTP handlers show, and the handlers of the current client (net/'s, bound to
    // that client).
    std::unique_ptr<Form1FtpView> m_ftpView;
    std::unique_ptr<net::FtpHandlers> m_ftpEvents;
    std::unique_ptr<Form1Transfer> m_transfer;
    net::HttpWindowHandlers m_httpHandlers;
    // Replaced FTP clients waiting to be freed, and how many FTP operations are running.
    std::vector<std::unique_ptr<net::FtpClient>> m_retiredFtpClients;
    std::vector<std::unique_ptr<net::FtpHandlers>> m_retiredFtpEvents;
    int m_ftpOperations = 0;
    // Why the last update list fetched under TrustKey was refused, in the player's language;
    // nothing when none was.
    std::optional<text::LocalText> m_listRefusal;
    // One line for each server the check tried in vain, "server: cause", in the player's
    // language; bounded by the lines of isp0.dat.
    std::vector<std::string> m_attemptCauses;
    // This check fetched a news page / refused it.
    bool m_newsFetched = false;
    bool m_newsRefused = false;
    // The running update's fetch-ahead, stopped (its temporaries removed) by a close.
    FetchAhead* m_fetchAhead = nullptr;
    // The running update's overall progress, shown as the gauge's tool tip.
    std::unique_ptr<RunProgress> m_runProgress;
    // The check's network operation and what its step does with it; the destructor stops it
    // before anything it uses goes.
    CheckWait m_wait;
    platform::BackgroundWork m_net;
    // The file read the check waits for, by number (0: none), and the bytes it gave.
    std::uint64_t m_fileWait = 0;
    std::uint64_t m_fileReads = 0;
    std::optional<std::string> m_fileBytes;
    // The run's machine: its phase, and what a step leaves for the next one.
    RunPhase m_runPhase = RunPhase::Idle;
    // What one run keeps from its beginning to its end.
    struct RunWork {
        // Each folder's names read once for the run, not probed for every component of every
        // path.
        std::unique_ptr<platform::PathLookupCache> lookups;
        update::UpdateTarget target;
        std::unique_ptr<FetchAhead> fetchAhead;
        std::unique_ptr<update::RunChunkPlans> plans;
        // The entry the next Entry step takes, of `count`.
        std::size_t next = 0;
        std::size_t count = 0;
        // Why entries of this run were not applied, each naming its file, for the closing box.
        std::vector<std::string> notApplied;
        std::size_t notAppliedCount = 0;
        // The files to remove the Removals step found, counted in the closing box.
        std::size_t removals = 0;
    };
    struct RunSteps {
        bool stepRunning = false;
        bool stepPosted = false;
        // A close or a confirmed exit came while a step was on the stack.
        bool stopRequested = false;
        // Questions open that hold the steps, and whether a step came due meanwhile.
        int holds = 0;
        bool stepDue = false;
        // The rest of the step whose network operation runs on m_net.
        RunThenStep then;
        RunWork work;
    };
    // Last, so it goes first: its fetch-ahead still asks the form for the lists.
    RunSteps m_run;
};

}  // namespace orvane::app
