// TForm1's connection and update check: the server dialog, the order of the servers, the
// attempts over FTP and HTTP, the update list and the comparison with the local list.

#include <ctime>

#include "app/connection_causes.h"
#include "app/fetch_ahead.h"
#include "app/form1_parts.h"
#include "app/parallel_gets.h"
#include "app/player_error.h"
#include "app/server_order.h"
#include "app/tform1.h"
#include "net/ftp_client.h"
#include "net/ftp_fetch_pool.h"
#include "net/ftp_session.h"
#include "net/http_error.h"
#include "net/net_error.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "platform/user_prompt.h"
#include "ui/dialogs.h"
#include "ui/dialogs_charset.h"
#include "ui/server_dialog_model.h"
#include "update/entry_digests.h"
#include "update/entry_file_sink.h"
#include "update/file_routines.h"
#include "update/list_line.h"
#include "update/signed_list.h"

namespace orvane::app {

namespace {

using text::MessageId;

// The local list a missing update2.dat starts as: its header line alone.
constexpr std::string_view kNewLocalList = "AVWSEN\r\n";

// update3.dat and update3.sig are downloaded under these names and checked there.
constexpr std::string_view kPartSuffix = ".part";
// An update3.sig is 130 bytes; a larger one is refused unread, over HTTP and FTP alike.
constexpr std::size_t kMaxSignatureFileBytes = 4096;
// What stands for a signature file that was refused for its size: it is checked, and
// refused, as a file that holds no signature.
constexpr std::string_view kOversizedSignature = "(larger than a signature)";

// Why a list past [LIMITS] LISTMB is not taken, naming the bound and its setting.
text::LocalText ListTooLargeReason(std::uint64_t limitBytes, char langCode) {
    return text::FormatText(text::MessageId::CauseListTooLarge, langCode,
                            {std::to_string(limitBytes >> 20)});
}

// That reason with the server and what to do, in English for the status line.
std::string ListTooLargeText(std::string_view server, std::uint64_t limitBytes) {
    return text::FormatText(text::MessageId::ListTooLarge, text::kEnglish,
                            {server, ListTooLargeReason(limitBytes, text::kEnglish).bytes})
        .bytes;
}

PlayerError ListTooLargeError(std::string_view server, std::uint64_t limitBytes, char langCode) {
    return PlayerError(ListTooLargeText(server, limitBytes),
                       text::FormatText(text::MessageId::ListTooLarge, langCode,
                                        {server, ListTooLargeReason(limitBytes, langCode).bytes}));
}

// Whether the FTP download that just failed was stopped at `limit` bytes.
bool StoppedAtLimit(const net::FtpClient* client, std::uint64_t limit) {
    return client != nullptr && ((client->BytesRecvd() > 0 &&
                                  static_cast<std::uint64_t>(client->BytesRecvd()) > limit) ||
                                 (client->BytesAnnounced() > 0 &&
                                  static_cast<std::uint64_t>(client->BytesAnnounced()) > limit));
}

// The setting's value as the box shows it: a long one cut.
std::string ShownKeyText(const std::string& keyText) {
    return keyText.size() > 100 ? keyText.substr(0, 100) + "..." : keyText;
}

// Why update3.serial cannot be trusted, as the text that says so.
MessageId SerialProblem(const update::AcceptedSerial& serial) {
    return serial.state == update::AcceptedSerial::State::Unreadable ? MessageId::SerialUnreadable
                                                                     : MessageId::SerialDamaged;
}

}  // namespace

text::LocalText RefusalReason(const update::ListCheck& check,
                              std::optional<std::uint64_t> lastAccepted, char langCode) {
    switch (check.verdict) {
        case update::ListVerdict::NoSignature:
            return text::FormatText(MessageId::RefusedNoSignature, langCode);
        case update::ListVerdict::BadSignatureFile:
            return text::FormatText(MessageId::RefusedBadSignatureFile, langCode);
        case update::ListVerdict::BadSignature:
            return text::FormatText(MessageId::RefusedBadSignature, langCode);
        case update::ListVerdict::BadHeader:
            return text::FormatText(MessageId::RefusedBadHeader, langCode);
        case update::ListVerdict::MissingDigest:
            return text::FormatText(MessageId::RefusedMissingDigest, langCode,
                                    {std::to_string(check.line)});
        case update::ListVerdict::Rollback:
            return text::FormatText(
                MessageId::RefusedRollback, langCode,
                {std::to_string(check.header.serial), std::to_string(lastAccepted.value_or(0))});
        case update::ListVerdict::Expired:
            return text::FormatText(MessageId::RefusedExpired, langCode,
                                    {update::FormatUtcTime(check.header.expires)});
        case update::ListVerdict::Accepted:
            break;
    }
    return {std::string(), text::IsLangCode(langCode) ? langCode : text::kEnglish};  // accepted
}

bool TForm1::FindInFtpListing(std::string_view name) const {
    return net::FindInFtpListing(FtpListing, name);
}

// --- The FTP client and its operations -------------------------------------------------------

void TForm1::MakeFtpClient() {
    if (FtpClient) {
        m_retiredFtpClients.push_back(std::move(FtpClient));
        m_retiredFtpEvents.push_back(std::move(m_ftpEvents));
        Connected = false;
    }
    FreeRetiredFtpClients();
    FtpClient = std::make_unique<net::FtpClient>();
    m_ftpEvents = std::make_unique<net::FtpHandlers>(Connected, ProgressEnabled, FtpListing,
                                                     *m_ftpView, *FtpClient);
    FtpClient->SetEvents(m_ftpEvents.get());
    FtpClient->SetMinRate(net::RateFloor(FtpConfig.MinRate, FtpConfig.RateWindow()));
}

void TForm1::FreeRetiredFtpClients() {
    // A client whose operation is still on the stack (a handler pumped from inside it made a
    // new one) waits until every operation has returned.
    if (m_ftpOperations == 0) {
        m_retiredFtpClients.clear();
        m_retiredFtpEvents.clear();
    }
}

namespace {

// Counts a running FTP operation for the lifetime of the object.
class FtpOperation {
public:
    explicit FtpOperation(int& count) : m_count(count) { ++m_count; }
    ~FtpOperation() { --m_count; }
    FtpOperation(const FtpOperation&) = delete;
    FtpOperation& operator=(const FtpOperation&) = delete;

private:
    int& m_count;
};

}  // namespace

void TForm1::FtpConnect(net::FtpClient& client) {
    if (m_stepRunning && CheckRunning() && &client == FtpClient.get()) {
        // A step of the check waits for no login in place: the step goes on with its result
        // (and notes its failure) once it has arrived.
        AwaitFtp([](net::FtpClient& c) { c.Connect(); });
        return;
    }
    {
        FtpOperation operation(m_ftpOperations);
        try {
            client.Connect();
        } catch (const net::ServerError& error) {
            // The client's events have told the status line; the text names the server, the
            // cause and what to do, for the box that ends a check without a list.
            if (CheckRunning()) {
                NoteFailure(error);
            }
        }
    }
    FreeRetiredFtpClients();
}

std::int64_t TForm1::FtpDownload(const std::string& remoteName, const std::string& localPath,
                                 std::uint64_t sizeLimit, net::FetchSink* sink) {
    if (!FtpClient) {
        throw PlayerError(MessageId::NoFtpConnection, LangCode, {remoteName});
    }
    net::FtpClient* client = FtpClient.get();
    std::int64_t total = 0;
    {
        FtpOperation operation(m_ftpOperations);
        if (sink != nullptr) {
            client->Download(remoteName, *sink, sizeLimit);
        } else {
            client->Download(remoteName, localPath, sizeLimit);
        }
        total = client->BytesTotal();
    }
    FreeRetiredFtpClients();
    return total;
}

void TForm1::HttpGet(std::string_view name, std::string& buffer, std::uint64_t sizeLimit) {
    net::HttpGetToStream(NMHTTP1, *this, name, buffer, sizeLimit);
    m_view.SetStatusText(StatusText);
}

void TForm1::ConnectNextFtpServer(const std::vector<std::string>& order, int& position) {
    Form1FtpAttempts attempts(*this);
    net::ConnectNextFtpServer(order, position, FtpConfig.FtpPassword, attempts);
}

// --- The check's network operations ---------------------------------------------------------

namespace {

// A login's failure as the check takes it: a server's refusal or cause is noted by `note`;
// another orvane::Error is dropped when `dropErrors` (a hand-over goes on to the next server),
// and anything else escapes to the step's boundary.
void TakeLoginFailure(std::exception_ptr failure, bool dropErrors,
                      const std::function<void(const net::ServerError&)>& note) {
    if (!failure) {
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const net::ServerError& error) {
        note(error);
    } catch (const Error&) {
        if (!dropErrors) {
            throw;
        }
    }
}

// Hands a client to the thread of an operation and back: its events go to `log` and its
// waits watch `stop` while the operation runs there.
class LentFtpClient {
public:
    LentFtpClient(net::FtpClient& client, net::FtpEvents* own, net::FtpEventLog& log,
                  const std::atomic<bool>& stop)
        : m_client(client), m_own(own) {
        m_client.SetEvents(&log);
        m_client.SetStopFlag(&stop);
    }
    ~LentFtpClient() {
        m_client.SetEvents(m_own);
        m_client.SetStopFlag(nullptr);
    }
    LentFtpClient(const LentFtpClient&) = delete;
    LentFtpClient& operator=(const LentFtpClient&) = delete;

private:
    net::FtpClient& m_client;
    net::FtpEvents* m_own;
};

}  // namespace

void TForm1::AwaitFtp(std::function<void(net::FtpClient&)> operation) {
    // Only the operation's thread touches the client until it has arrived; its events wait
    // in the log and reach the handlers here, on the window's thread, in their order.
    net::FtpClient* client = FtpClient.get();
    net::FtpHandlers* handlers = m_ftpEvents.get();
    auto log = std::make_shared<net::FtpEventLog>(*client);
    m_wait = CheckWait{};
    m_wait.arrived = [this, handlers, log] {
        net::FtpTotals totals;
        handlers->ReadTotalsFrom(&totals);
        log->Replay(*handlers, totals);
        handlers->ReadTotalsFrom(nullptr);
        FreeRetiredFtpClients();
    };
    m_net.Start(
        [client, handlers, log,
         operation = std::move(operation)](const platform::BackgroundWork::Channel& channel) {
            LentFtpClient lent(*client, handlers, *log, channel.StopFlag());
            operation(*client);
        },
        [this](std::exception_ptr failure) { NetArrived(failure); });
}

void TForm1::AwaitHttpGet(std::string name, std::uint64_t sizeLimit, std::string* into) {
    // The get runs over a copy of the window's HTTP state, with handlers of its own; the
    // state (and the body, after a success) is taken back when it has arrived.
    struct Get {
        net::HttpWindowState state;
        std::string body;
    };
    auto get = std::make_shared<Get>();
    get->state = static_cast<const net::HttpWindowState&>(*this);
    net::HttpClient* client = &NMHTTP1;
    m_wait = CheckWait{};
    m_wait.arrived = [this, get, into] {
        static_cast<net::HttpWindowState&>(*this) = get->state;
        if (get->state.getSucceeded) {
            into->swap(get->body);
        }
        m_view.SetStatusText(StatusText);
    };
    m_net.Start(
        [client, get, name = std::move(name),
         sizeLimit](const platform::BackgroundWork::Channel& channel) {
            net::HttpWindowHandlers handlers(get->state, *client);
            net::HttpEvents* own = client->Events();
            client->SetEvents(&handlers);
            client->SetStopFlag(&channel.StopFlag());
            struct GiveBack {
                net::HttpClient& client;
                net::HttpEvents* own;
                ~GiveBack() {
                    client.SetEvents(own);
                    client.SetStopFlag(nullptr);
                }
            } giveBack{*client, own};
            net::HttpGetToStream(*client, get->state, name, get->body, sizeLimit);
        },
        [this](std::exception_ptr failure) { NetArrived(failure); });
}

void TForm1::AwaitHttpSignature(std::string* into) {
    AwaitHttpGet(std::string(update::kSignatureFileName), kMaxSignatureFileBytes, into);
}

void TForm1::AwaitFtpDownload(std::string remoteName, std::string localPath,
                              std::uint64_t sizeLimit) {
    if (!FtpClient) {
        throw PlayerError(MessageId::NoFtpConnection, LangCode, {remoteName});
    }
    AwaitFtp([remoteName = std::move(remoteName), localPath = std::move(localPath), sizeLimit](
                 net::FtpClient& client) { client.Download(remoteName, localPath, sizeLimit); });
}

void TForm1::NetArrived(std::exception_ptr failure) {
    m_wait.failure = failure;
    m_wait.due = true;
    // The run's steps and the check's share the operation's thread, never at once.
    if (m_run.then) {
        DeliverRunStep();
    } else {
        RunStep();
    }
}

CheckPhase TForm1::Then(NetThen then) {
    if (!m_net.Busy()) {
        // Nothing was started (a line skipped, no client): the step goes on at once.
        return then({});
    }
    m_wait.then = std::move(then);
    return m_phase;
}

void TForm1::StopNetWait() {
    m_net.Cancel();
    m_wait = CheckWait{};
    // A read still retrying comes to nothing: its bytes find no wait of theirs.
    m_fileWait = 0;
    m_fileBytes.reset();
}

CheckPhase TForm1::AwaitFile(const std::string& path, FileThen then) {
    const std::uint64_t read = ++m_fileReads;
    m_fileWait = read;
    m_wait.arrived = [] {};
    m_wait.then = [this, then = std::move(then)](std::exception_ptr) {
        std::optional<std::string> bytes = std::move(m_fileBytes);
        m_fileBytes.reset();
        return then(std::move(bytes));
    };
    update::LoadFileRetrying(
        path, [this, read, life = std::weak_ptr<char>(m_life)](std::optional<std::string> bytes) {
            if (!life.expired()) {
                FileArrived(read, std::move(bytes));
            }
        });
    return m_phase;
}

void TForm1::FileArrived(std::uint64_t read, std::optional<std::string> bytes) {
    if (read != m_fileWait) {
        return;  // dropped by a close or an exit, or by the end of its check
    }
    m_fileWait = 0;
    m_fileBytes = std::move(bytes);
    m_wait.due = true;
    RunStep();
}

// --- The check's machine --------------------------------------------------------------------

CheckReaction TForm1::OnCheckEvent(CheckEvent event) {
    const CheckReaction reaction = ReactionTo(m_phase, event);
    switch (reaction) {
        case CheckReaction::Pass:
        case CheckReaction::Ignore:
            break;
        case CheckReaction::Hold:
            ++m_holds;
            break;
        case CheckReaction::Resume:
            if (m_holds > 0 && --m_holds == 0 && m_stepDue) {
                m_stepDue = false;
                PostStep();
            }
            break;
        case CheckReaction::Stop:
            if (event == CheckEvent::ExitConfirmed && m_holds > 0) {
                --m_holds;
            }
            if (m_stepRunning) {
                // The step on the stack returns from its wait first; RunStep ends the check.
                m_stopRequested = true;
            } else {
                // A network operation still running is cancelled; nothing of it arrives.
                StopNetWait();
                Enter(CheckPhase::Stopped);
            }
            break;
    }
    return reaction;
}

void TForm1::BeginCheck() {
    m_check = CheckSteps{};
    m_lastCheck = CheckOutcome::NotRun;
    m_stopRequested = false;
    m_listRefusal.reset();
    m_attemptCauses.clear();
    m_newsFetched = false;
    m_newsRefused = false;
    Enter(CheckPhase::Settings);
}

void TForm1::PostStep() {
    if (m_stepPosted) {
        return;
    }
    m_stepPosted = true;
    platform::PostCall([this, life = std::weak_ptr<char>(m_life)] {
        if (!life.expired()) {
            RunStep();
        }
    });
}

void TForm1::RunStep() {
    m_stepPosted = false;
    if (!CheckRunningIn(m_phase) || m_stepRunning || m_net.Busy() || m_fileWait != 0) {
        // Ended meanwhile, or delivered by a wait of the step on the stack, which posts the
        // next one when it returns, or while a network operation or a file read runs, whose
        // arrival goes on.
        return;
    }
    if (m_holds > 0) {
        m_stepDue = true;
        return;
    }
    m_stepRunning = true;
    // An error that escapes a step ends the check, its text in a box, as it ends a handler.
    CheckPhase next = CheckPhase::Failed;
    bool returned = false;
    Guarded([this, &next, &returned] {
        if (m_wait.due) {
            CheckWait wait = std::move(m_wait);
            m_wait = CheckWait{};
            wait.arrived();
            next = wait.then ? wait.then(wait.failure) : CheckPhase::Failed;
        } else {
            next = Step(m_phase);
        }
        returned = true;
    });
    m_stepRunning = false;
    if (m_stopRequested || !returned) {
        // An operation the step had started goes with it.
        StopNetWait();
        if (m_stopRequested) {
            next = CheckPhase::Stopped;
        }
    } else if (m_net.Busy() || m_fileWait != 0) {
        // The step waits for the network or a file: its arrival goes on from here.
        return;
    }
    Enter(next);
}

void TForm1::Enter(CheckPhase next) {
    m_phase = next;
    if (CheckRunningIn(next)) {
        PostStep();
        return;
    }
    EndCheck(next);
}

void TForm1::EndCheck(CheckPhase last) {
    switch (last) {
        case CheckPhase::Ready:
            break;  // the result step said which
        case CheckPhase::Failed:
            m_lastCheck = CheckOutcome::Failed;
            break;
        default:
            m_lastCheck = CheckOutcome::NotRun;
            break;
    }
    // What waited for the list's verdict goes, however the check ended.
    StopNetWait();
    m_check = CheckSteps{};
    platform::RemoveFile(platform::NativePath(NewsPartPath()));
    platform::RemoveFile(platform::NativePath(ListPartPath()));
    platform::RemoveFile(platform::NativePath(SignaturePartPath()));
    m_stopRequested = false;
    m_holds = 0;
    m_stepDue = false;
}

CheckPhase TForm1::Step(CheckPhase phase) {
    switch (phase) {
        case CheckPhase::Settings:
            return StepSettings();
        case CheckPhase::ServerDialog:
            return StepServerDialog();
        case CheckPhase::ServerOrder:
            return StepServerOrder();
        case CheckPhase::TryServer:
            return StepTryServer();
        case CheckPhase::HttpSignature:
            return StepHttpSignature();
        case CheckPhase::FtpListing:
            return StepFtpListing();
        case CheckPhase::FtpNextServer:
            return StepFtpNextServer();
        case CheckPhase::FtpList:
            return StepFtpList();
        case CheckPhase::FtpSignature:
            return StepFtpSignature();
        case CheckPhase::VerifyList:
            return StepVerifyList();
        case CheckPhase::FtpNews:
            return StepFtpNews();
        case CheckPhase::Compare:
            return StepCompare();
        case CheckPhase::Compared:
            return StepCompared();
        case CheckPhase::Result:
            return StepResult();
        case CheckPhase::NoUsableList:
            return StepNoUsableList();
        case CheckPhase::Idle:
        case CheckPhase::Ready:
        case CheckPhase::Failed:
        case CheckPhase::Stopped:
            break;
    }
    return phase;
}

// --- The check's steps ------------------------------------------------------------------------

CheckPhase TForm1::StepSettings() {
    if (!FtpConfig.TrustKey.empty() && !TrustKey) {
        const std::string settings = AppDir + std::string(update::kFtpConfigName);
        // A secret key is never shown back, not even in part.
        if (update::ParseTrustKeys(FtpConfig.TrustKey).problem ==
            update::TrustKeySetting::Problem::SecretKey) {
            ShowText(MessageId::SecretTrustKey, {settings});
        } else {
            ShowText(MessageId::MalformedTrustKey, {settings, ShownKeyText(FtpConfig.TrustKey)});
        }
        return CheckPhase::Failed;
    }
    if (TrustKey) {
        // Before any server: a damaged record is this install's fault, not a server's.
        const update::AcceptedSerial serial = update::ReadAcceptedSerial(AppDir);
        if (!serial.Usable()) {
            ShowText(SerialProblem(serial),
                     {AppDir + std::string(update::kAcceptedSerialFileName)});
            return CheckPhase::Failed;
        }
    }
    return CheckPhase::ServerDialog;
}

CheckPhase TForm1::StepServerDialog() {
    m_check.dialog = ui::Dialogs().CreateServerDialog(AppDir, LangCode);
    if (!m_check.dialog->Model().ServersLoaded()) {
        // Nothing can be tried, now or by a click: the update button goes dead honestly.
        SetButton1(false);
        ShowText(MessageId::ServerListMissing, {AppDir + std::string(ui::kServerListName)});
        return CheckPhase::Failed;
    }
    if (!m_check.dialog->ShowModal()) {
        // Cancelled: the player chose no server, so the patcher ends as after a declined
        // agreement, with nothing tried and nothing stored.
        Close();
        return CheckPhase::Stopped;
    }
    return CheckPhase::ServerOrder;
}

CheckPhase TForm1::StepServerOrder() {
    // The chosen server first, the others drawn, the end line last.
    const ui::ServerDialogModel& model = m_check.dialog->Model();
    const int entries = model.EntryCount();
    const int selected = model.SelectedIndex();
    if (selected == ui::kNoSelection || selected >= entries) {
        ShowText(MessageId::NoServerSelected);
        return CheckPhase::Failed;
    }
    std::optional<int> chosen;
    if (selected != entries - 1) {
        chosen = selected;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_check.order = BuildServerOrder(model.Lines(), chosen, RandomPickFromRand);
    m_check.dialog.reset();
    if (const std::optional<text::LocalText> problem =
            ServerOrderProblem(m_check.order, LangCode)) {
        platform::UserPrompt().ShowMessage(problem->bytes, ui::CharsetOf(*problem));
        return CheckPhase::Failed;
    }
    m_check.position = 0;
    return CheckPhase::TryServer;
}

bool TForm1::NextLineIsServer() const {
    const std::size_t next = static_cast<std::size_t>(m_check.position) + 1;
    return next < m_check.order.size() && m_check.order[next] != kEndLine;
}

CheckPhase TForm1::StepTryServer() {
    const int i = m_check.position;
    const std::string& line = m_check.order[static_cast<std::size_t>(i)];
    SetLabel(Form1Label::Label3, MessageId::Connecting, i + 1);
    const std::optional<thostinfo> parsed = ParseServerLine(line);
    if (!parsed) {
        // Judged when the order reaches it: one damaged line keeps no other server from
        // being tried.
        SkipServerLine(line);
        HttpMode = false;
        Connected = false;
        Stage = Stage::NothingFetched;
        return NextServerOrOn();
    }
    const thostinfo info = *parsed;
    HttpMode = info.port != 21;
    if (!HttpMode) {
        // The check's own attempts give an empty password, as the line has none.
        Form1FtpAttempts attempts(*this);
        if (!net::TryFtpServer(info, i, attempts)) {
            return CheckPhase::Stopped;
        }
        return Then([this](std::exception_ptr failure) {
            TakeLoginFailure(failure, false,
                             [this](const net::ServerError& error) { NoteFailure(error); });
            return NextServerOrOn();
        });
    }
    TryHttpServer(info, i);
    return Then([this, host = info.host](std::exception_ptr failure) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        HttpListEnded(host);
        if (TrustKey && Stage == Stage::ListFetchedOverHttp) {
            m_check.host = host;
            return CheckPhase::HttpSignature;
        }
        return NextServerOrOn();
    });
}

void TForm1::TryHttpServer(const thostinfo& info, int position) {
    m_view.SetLabelVisible(Form1Label::Label3, true);
    SetStatus(net::ConnectedServerText(position));
    NMHTTP1.SetTimeOut(info.timeOut);
    HttpBaseUrl = net::MakeHttpBaseUrl(info.host);
    static constexpr std::string_view kHttpsScheme = "https://";
    if (platform::EqualsIgnoringAsciiCase(info.host.substr(0, kHttpsScheme.size()), kHttpsScheme)) {
        // The client speaks plain HTTP; asked as "http://https://...", the server would fail
        // with a cause that misleads.
        Stage = Stage::NothingFetched;
        getSucceeded = false;
        lastError = make_error_code(net::HttpError::HttpsNotSupported);
    } else {
        AwaitHttpGet(std::string(kServerListFile), FtpConfig.MaxListBytes(), HttpBuffer.get());
    }
}

void TForm1::HttpListEnded(const std::string& host) {
    // A reply cut short of its announced size is no list: comparing a short list would call
    // an install up to date that is not. The next server is tried.
    if (Stage == Stage::ListFetchedOverHttp && NMHTTP1.ByteTotal() != 0 &&
        NMHTTP1.BytesReceived() != NMHTTP1.ByteTotal()) {
        Stage = Stage::NothingFetched;
        SetStatus(std::string(kServerListFile) + " arrived incomplete");
        NoteAttemptCause(host, text::FormatText(MessageId::CauseListIncomplete, LangCode,
                                                {std::to_string(NMHTTP1.BytesReceived()),
                                                 std::to_string(NMHTTP1.ByteTotal())}));
    } else if (Stage != Stage::ListFetchedOverHttp &&
               (NMHTTP1.ByteTotal() > FtpConfig.MaxListBytes() ||
                NMHTTP1.BytesReceived() > FtpConfig.MaxListBytes())) {
        // Stopped at its bound, unread past it; the next server is tried.
        SetStatus(ListTooLargeText(host, FtpConfig.MaxListBytes()));
        NoteAttemptCause(host, ListTooLargeReason(FtpConfig.MaxListBytes(), LangCode));
    } else if (Stage != Stage::ListFetchedOverHttp) {
        NoteAttemptCause(host, HttpFailureCause());
    }
}

CheckPhase TForm1::NextServerOrOn() {
    if (Stage == Stage::ListFetchedOverHttp || Connected || !NextLineIsServer()) {
        return AfterAttempts();
    }
    ++m_check.position;
    return CheckPhase::TryServer;
}

CheckPhase TForm1::AfterAttempts() {
    // The mode of the server tried last decides.
    if (HttpMode) {
        if (Stage != Stage::ListFetchedOverHttp) {
            return CheckPhase::NoUsableList;
        }
        NMHTTP1.SetTimeOut(kLongTimeOutMs);
        return CheckPhase::Compare;
    }
    if (!Connected) {
        return CheckPhase::NoUsableList;
    }
    FtpClient->SetTimeOut(kLongTimeOutMs);
    m_check.listingAfterHandOver = false;
    return CheckPhase::FtpListing;
}

CheckPhase TForm1::StepHttpSignature() {
    // A copy, checked and used as it was: nothing may change the list between the check and
    // its use.
    m_check.listBytes = *HttpBuffer;
    auto body = std::make_shared<std::string>();
    AwaitHttpSignature(body.get());
    return Then([this, body](std::exception_ptr failure) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        m_check.signature = HttpSignature(*body);
        return CheckPhase::VerifyList;
    });
}

CheckPhase TForm1::StepFtpListing() {
    FtpListing.Clear();
    if (FtpClient) {
        AwaitFtp([](net::FtpClient& client) {
            try {
                client.NameList();
            } catch (const std::exception&) {
                // FtpListing keeps what arrived; the step looks there.
            }
        });
    }
    return Then([this](std::exception_ptr failure) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        return FtpListingArrived();
    });
}

CheckPhase TForm1::FtpListingArrived() {
    if (FindInFtpListing(kServerListFile)) {
        if (m_check.listingAfterHandOver) {
            Connected = true;
        }
        return CheckPhase::FtpList;
    }
    if (m_check.listingAfterHandOver) {
        // The hand-over reached no server with the list either.
        if (Connected) {
            NoteAttemptCause(FtpClient->Host(),
                             text::FormatText(MessageId::CauseNoServerList, LangCode));
        }
        Connected = false;
        return CheckPhase::NoUsableList;
    }
    // This server has no update list: the following ones may.
    NoteAttemptCause(FtpClient->Host(), text::FormatText(MessageId::CauseNoServerList, LangCode));
    m_check.handOverForRefusal = false;
    return CheckPhase::FtpNextServer;
}

CheckPhase TForm1::StepFtpNextServer() {
    // One line of the order per step, over FTP whatever its port, with the configured
    // password. ConnectNextFtpServer tries the lines up to the end line: given the order cut
    // after the next line, it tries that one alone.
    auto handOver = [this] {
        if (m_check.handOverForRefusal) {
            if (!Connected) {
                return CheckPhase::NoUsableList;
            }
            FtpClient->SetTimeOut(kLongTimeOutMs);
            m_check.listingAfterHandOver = false;
            return CheckPhase::FtpListing;
        }
        // Listed again, also when no server was left to try: missing still, the check fails.
        m_check.listingAfterHandOver = true;
        return CheckPhase::FtpListing;
    };
    if (!NextLineIsServer()) {
        return handOver();
    }
    const auto next = m_check.order.begin() + m_check.position + 2;
    std::vector<std::string> upToNext(m_check.order.begin(), next);
    upToNext.emplace_back(kEndLine);
    // An exit or a close meanwhile has stopped it before the login, and ends the check.
    ConnectNextFtpServer(upToNext, m_check.position);
    return Then([this, handOver](std::exception_ptr failure) {
        // As the server loop does: a failed login is noted, and the next line is tried.
        TakeLoginFailure(failure, true,
                         [this](const net::ServerError& error) { NoteFailure(error); });
        if (!Connected && NextLineIsServer()) {
            return CheckPhase::FtpNextServer;
        }
        return handOver();
    });
}

CheckPhase TForm1::StepFtpList() {
    if (!TrustKey) {
        AwaitFtpDownload(std::string(kServerListFile), AppDir + std::string(kServerListFile),
                         FtpConfig.MaxListBytes());
        return Then([this](std::exception_ptr failure) {
            try {
                if (failure) {
                    std::rethrow_exception(failure);
                }
            } catch (const std::exception&) {
                if (StoppedAtLimit(FtpClient.get(), FtpConfig.MaxListBytes())) {
                    // What arrived up to the bound is no list.
                    platform::RemoveFile(
                        platform::NativePath(AppDir + std::string(kServerListFile)));
                    throw ListTooLargeError(FtpClient->Host(), FtpConfig.MaxListBytes(), LangCode);
                }
                throw;
            }
            return AfterFtpList();
        });
    }
    m_check.host = ParseServerLine(m_check.order[static_cast<std::size_t>(m_check.position)])->host;
    m_check.signature.reset();
    AwaitFtpDownload(std::string(kServerListFile), ListPartPath(), FtpConfig.MaxListBytes());
    return Then([this](std::exception_ptr failure) {
        try {
            if (failure) {
                std::rethrow_exception(failure);
            }
        } catch (const std::exception&) {
            if (!StoppedAtLimit(FtpClient.get(), FtpConfig.MaxListBytes())) {
                throw;
            }
            // Oversized, as a padded list would be: refused, and the next server is tried.
            m_listRefusal = text::FormatText(
                MessageId::ListRefused, LangCode,
                {m_check.host, ListTooLargeReason(FtpConfig.MaxListBytes(), LangCode).bytes});
            m_attemptCauses.push_back(m_listRefusal->bytes);
            return FtpListRefused();
        }
        return FindInFtpListing(update::kSignatureFileName) ? CheckPhase::FtpSignature
                                                            : CheckPhase::VerifyList;
    });
}

CheckPhase TForm1::StepFtpSignature() {
    AwaitFtpDownload(std::string(update::kSignatureFileName), SignaturePartPath(),
                     kMaxSignatureFileBytes);
    return Then([this](std::exception_ptr failure) { return FtpSignatureArrived(failure); });
}

CheckPhase TForm1::FtpSignatureArrived(std::exception_ptr failure) {
    const std::string part = SignaturePartPath();
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
        std::string bytes;
        platform::File file;
        if (file.Open(platform::NativePath(part), platform::OpenMode::Read,
                      platform::ShareMode::Read) &&
            file.Size() >= 0 && static_cast<std::uint64_t>(file.Size()) <= kMaxSignatureFileBytes) {
            file.Close();
            if (update::LoadFile(part, bytes)) {
                m_check.signature = std::move(bytes);
            }
        } else {
            m_check.signature = std::string(kOversizedSignature);
        }
    } catch (const std::exception&) {
        // Counted as a missing signature, unless it was stopped for its size.
        if (FtpClient &&
            (FtpClient->BytesRecvd() > static_cast<std::int64_t>(kMaxSignatureFileBytes) ||
             FtpClient->BytesAnnounced() > static_cast<std::int64_t>(kMaxSignatureFileBytes))) {
            m_check.signature = std::string(kOversizedSignature);
        }
    }
    platform::RemoveFile(platform::NativePath(part));
    return CheckPhase::VerifyList;
}

CheckPhase TForm1::StepVerifyList() {
    if (HttpMode) {
        if (AcceptServerList(m_check.listBytes, m_check.signature, m_check.host)) {
            *HttpBuffer = m_check.listBytes;
            return AfterAttempts();
        }
        // As a server without the list: the next one is tried.
        Stage = Stage::NothingFetched;
        Connected = false;
        return NextServerOrOn();
    }
    const std::string part = ListPartPath();
    if (!update::LoadFile(part, m_check.listBytes)) {
        throw PlayerError(MessageId::ListUnreadable, LangCode, {part, m_check.host});
    }
    if (!AcceptServerList(m_check.listBytes, m_check.signature, m_check.host)) {
        platform::RemoveFile(platform::NativePath(part));
        return FtpListRefused();
    }
    const std::string listPath = AppDir + std::string(kServerListFile);
    if (!platform::RenameReplace(platform::NativePath(part), platform::NativePath(listPath))) {
        throw PlayerError(MessageId::ListNotPlaced, LangCode, {listPath});
    }
    return AfterFtpList();
}

CheckPhase TForm1::FtpListRefused() {
    // As a server without the list: the following ones are tried (never this one again).
    if (!NextLineIsServer()) {
        return CheckPhase::NoUsableList;
    }
    m_check.handOverForRefusal = true;
    return CheckPhase::FtpNextServer;
}

CheckPhase TForm1::AfterFtpList() {
    // A data connection cut early while the server still reports success leaves a short
    // list, which has no size of its own to be checked against: compared, it would call an
    // install up to date that is not. What the server announced tells.
    if (FtpClient && FtpClient->BytesAnnounced() > 0 &&
        FtpClient->BytesRecvd() != FtpClient->BytesAnnounced()) {
        throw PlayerError(MessageId::ListIncomplete, LangCode,
                          {FtpClient->Host(), std::to_string(FtpClient->BytesRecvd()),
                           std::to_string(FtpClient->BytesAnnounced())});
    }
    return FindInFtpListing(kNewsFile) ? CheckPhase::FtpNews : CheckPhase::Compare;
}

CheckPhase TForm1::StepFtpNews() {
    // Put in place only once the list's header vouches for it (PlaceFetchedNews). Bounded like
    // the list: a page past [LIMITS] LISTMB is not read on and not shown, and the check goes
    // on without it.
    AwaitFtpDownload(std::string(kNewsFile), NewsPartPath(), FtpConfig.MaxListBytes());
    return Then([this](std::exception_ptr failure) { return FtpNewsArrived(failure); });
}

CheckPhase TForm1::FtpNewsArrived(std::exception_ptr failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
        m_newsFetched = true;
    } catch (const std::exception&) {
        if (!StoppedAtLimit(FtpClient.get(), FtpConfig.MaxListBytes())) {
            throw;
        }
        platform::RemoveFile(platform::NativePath(NewsPartPath()));
        SetStatus(std::string(kNewsFile) + " from " + FtpClient->Host() + " is larger than the " +
                  std::to_string(FtpConfig.MaxListBytes() >> 20) +
                  " MiB that [LIMITS] LISTMB in FtpConfig.ini allows; the page is not shown");
        m_newsRefused = true;
    }
    return CheckPhase::Compare;
}

CheckPhase TForm1::StepCompare() {
    ProgressEnabled = true;
    m_view.SetGaugeProgress(0);
    SetLabel(Form1Label::Label4, MessageId::ZeroPercent);
    const std::string localListPath = AppDir + std::string(kLocalListFile);
    if (!platform::FileExists(platform::NativePath(localListPath))) {
        update::WriteNewFile(localListPath, kNewLocalList);
    }
    // Its attempts wait as posted calls; the lists are built once its bytes have come.
    return AwaitFile(localListPath, [this](std::optional<std::string> bytes) {
        return LocalListArrived(std::move(bytes));
    });
}

CheckPhase TForm1::LocalListArrived(std::optional<std::string> bytes) {
    // Built aside, taken by the next step.
    m_check.lists = std::make_unique<update::UpdateLists>();
    if (HttpMode) {
        update::BuildUpdateListFromBytes(*m_check.lists, update::ServerListBuffer(*HttpBuffer),
                                         std::move(bytes));
    } else {
        update::BuildUpdateListFromBytes(
            *m_check.lists, update::ServerListFile(AppDir + std::string(kServerListFile)),
            std::move(bytes));
    }
    return CheckPhase::Compared;
}

CheckPhase TForm1::StepCompared() {
    if (!m_check.lists->ListBuilt) {
        // Without the local list nothing can be compared: saying "nothing to update" would be
        // wrong, over FTP as over HTTP.
        ShowMessage(MessageId::FailedToInitialize);
        return CheckPhase::Failed;
    }
    Lists = std::move(m_check.lists);
    PlaceFetchedNews();
    if (Lists->InstallStateUnknown) {
        ShowText(MessageId::LocalListUnknown, {AppDir + std::string(kLocalListFile)});
    }
    return CheckPhase::Result;
}

CheckPhase TForm1::StepResult() {
    FindRemovals();
    // Files to delete count as work, so a run follows.
    const std::size_t count = Lists->PendingNames.size() + Lists->Removals.size();
    SetLabel(Form1Label::Label3, MessageId::FilesRemaining, static_cast<std::int64_t>(count));
    m_view.SetLabelTop(Form1Label::Label3, kLabel3ResultTop);
    if (count > 0) {
        SetButton1(true);
        m_lastCheck = CheckOutcome::FilesPending;
    } else {
        SetButton1(false);
        m_view.SetLabelVisible(Form1Label::Label3, true);
        SetLabel(Form1Label::Label3, MessageId::NothingToUpdate);
        ShowStart();
        Stage = Stage::NothingToUpdate;
        LocalListSaved = true;
        m_lastCheck = CheckOutcome::NothingToUpdate;
    }
    ShowNewsPage();
    return CheckPhase::Ready;
}

CheckPhase TForm1::StepNoUsableList() {
    ShowNoUsableList();
    return CheckPhase::Failed;
}

// --- The news page ----------------------------------------------------------------------------

std::string TForm1::NewsPartPath() const {
    return AppDir + std::string(kNewsFile) + std::string(kPartSuffix);
}

void TForm1::PlaceFetchedNews() {
    if (!m_newsFetched || !Lists || Lists->ServerList.empty()) {
        return;
    }
    const std::string part = NewsPartPath();
    const std::string server = FtpClient ? FtpClient->Host() : std::string();
    switch (update::CheckNewsPage(Lists->ServerList[0], part, TrustKey.has_value())) {
        case update::NewsPageVerdict::Matches:
        case update::NewsPageVerdict::Unchecked:
            if (platform::RenameReplace(platform::NativePath(part),
                                        platform::NativePath(AppDir + std::string(kNewsFile)))) {
                return;
            }
            SetStatus(std::string(kNewsFile) + " from " + server +
                      " could not be put in place; the page is not shown");
            break;
        case update::NewsPageVerdict::Differs:
            SetStatus(std::string(kNewsFile) + " from " + server +
                      " does not match the update list; the page is not shown");
            break;
        case update::NewsPageVerdict::NotVouched:
            SetStatus(std::string(kNewsFile) + " from " + server +
                      " has no digest in the signed update list; the page is not shown");
            break;
    }
    // The page the server meant is not shown, so no older one stands in for it.
    m_newsRefused = true;
}

void TForm1::ShowNewsPage() {
    m_view.ShowNews(m_newsRefused ? std::string() : AppDir + std::string(kNewsFile));
}

void TForm1::ShowNoUsableList() {
    SetLabel(Form1Label::Label3, MessageId::Disconnected);
    if (m_attemptCauses.empty()) {
        ShowMessage(MessageId::Disconnected);
        return;
    }
    std::string causes;
    for (const std::string& cause : m_attemptCauses) {
        causes += causes.empty() ? "" : "\n";
        causes += cause;
    }
    ShowText(MessageId::NoUsableList, {causes});
}

void TForm1::NoteAttemptCause(std::string_view server, const text::LocalText& cause) {
    std::string line(server);
    line += ": ";
    line += cause.bytes;
    m_attemptCauses.push_back(std::move(line));
}

void TForm1::NoteFailure(const net::ServerError& error) {
    if (error.Cause()) {
        NoteAttemptCause(error.Server(), ConnectionCause(error.Cause(), error.Details(), LangCode));
        return;
    }
    // The server's own reply line (a refused login): its bytes as they came.
    NoteAttemptCause(error.Server(), {error.what(), text::kEnglish});
}

text::LocalText TForm1::HttpFailureCause() const {
    if (lastError) {
        return ConnectionCause(lastError, {}, LangCode);
    }
    // A reply came and was no success: its status says why.
    return text::FormatText(MessageId::CauseHttpStatus, LangCode,
                            {std::to_string(NMHTTP1.ReplyCode())});
}

void TForm1::SkipServerLine(const std::string& line) {
    ShowText(MessageId::ServerLineSkipped, {line});
    const std::string_view host = update::FieldView(2, line);
    NoteAttemptCause(host.empty() ? std::string_view(line) : host,
                     text::FormatText(MessageId::CauseLineSkipped, LangCode));
}

// --- Signed update lists ----------------------------------------------------------------------

bool TForm1::AcceptServerList(std::string_view listBytes, std::optional<std::string_view> signature,
                              std::string_view server) {
    const update::AcceptedSerial accepted = update::ReadAcceptedSerial(AppDir);
    if (!accepted.Usable()) {
        throw PlayerError(SerialProblem(accepted), LangCode,
                          {AppDir + std::string(update::kAcceptedSerialFileName)});
    }
    const std::optional<std::uint64_t> lastAccepted = accepted.Last();
    const update::ListCheck check =
        update::CheckSignedList(listBytes, signature, *TrustKey, lastAccepted,
                                static_cast<std::int64_t>(std::time(nullptr)));
    if (check.verdict != update::ListVerdict::Accepted) {
        const text::LocalText reason = RefusalReason(check, lastAccepted, LangCode);
        m_listRefusal = text::FormatText(MessageId::ListRefused, LangCode, {server, reason.bytes});
        if (CheckRunning()) {
            m_attemptCauses.push_back(m_listRefusal->bytes);
        }
        return false;
    }
    m_listRefusal.reset();
    // An equal serial is the same list again; only a higher one needs writing.
    const std::optional<std::uint64_t> recorded = update::ReadAcceptedSerial(AppDir).Last();
    if ((!recorded || *recorded != check.header.serial) &&
        !update::WriteAcceptedSerial(AppDir, check.header.serial)) {
        // The list is good, so the update goes on; but without the record an older list would
        // pass unnoticed later, which the player or operator has to hear of.
        ShowText(MessageId::SerialNotRecorded,
                 {AppDir + std::string(update::kAcceptedSerialFileName)});
    }
    return true;
}

std::optional<std::string> TForm1::HttpSignature(std::string& signature) const {
    if (!getSucceeded) {
        // Refused unread past the bound: no signature, and not a missing one either.
        if (NMHTTP1.ByteTotal() > kMaxSignatureFileBytes ||
            NMHTTP1.BytesReceived() > kMaxSignatureFileBytes) {
            return std::string(kOversizedSignature);
        }
        return std::nullopt;
    }
    return std::move(signature);
}

std::string TForm1::ListPartPath() const {
    return AppDir + std::string(kServerListFile) + std::string(kPartSuffix);
}

std::string TForm1::SignaturePartPath() const {
    return AppDir + std::string(update::kSignatureFileName) + std::string(kPartSuffix);
}

// --- What the FTP handlers show, and what the FTP server loop needs -------------------------

bool Form1FtpView::HasStatusLine() const {
    return m_form.statusLineExists;
}

void Form1FtpView::SetStatusLine(const std::string& text) {
    m_form.SetStatus(text);
}

void Form1FtpView::ShowMessage(const std::string& text) {
    platform::UserPrompt().ShowMessage(text, platform::Charset::Ascii);
}

void Form1FtpView::StartGauge(std::int64_t maximum) {
    m_form.m_view.SetGaugeMax(maximum);
    m_form.m_view.SetGaugeProgress(0);
}

void Form1FtpView::ShowProgress(std::int64_t received, const std::string& label) {
    m_form.m_view.SetGaugeProgress(received);
    // Local names are shown as the list holds them; the label's character set is Big5.
    m_form.SetLabelBytes(Form1Label::Label4, label, platform::Charset::Big5);
    m_form.m_view.SetLabelTop(Form1Label::Label4, kLabel4ProgressTop);
}

std::string Form1FtpView::FirstPendingName() const {
    return m_form.FirstPendingName();
}

net::FtpClient& Form1FtpAttempts::MakeClient() {
    m_form.MakeFtpClient();
    return *m_form.FtpClient;
}

std::optional<net::thostinfo> Form1FtpAttempts::HostInfo(const std::string& serverLine,
                                                         const std::string& password) {
    std::optional<thostinfo> info = ParseServerLine(serverLine);
    if (!info) {
        m_form.SkipServerLine(serverLine);
        return std::nullopt;
    }
    info->password = password;
    return *info;
}

void Form1FtpAttempts::ShowStatusLabel() {
    m_form.m_view.SetLabelVisible(Form1Label::Label3, true);
}

void Form1FtpAttempts::SetStatusLine(const std::string& text) {
    m_form.SetStatus(text);
}

bool Form1FtpAttempts::AbortRequested() const {
    // A closing window starts no further login.
    return m_form.AbortRequested || m_form.Closing;
}

bool Form1FtpAttempts::Connected() const {
    return m_form.Connected;
}

void Form1FtpAttempts::Connect(net::FtpClient& client) {
    m_form.FtpConnect(client);
}

// --- The transfer of the update run -----------------------------------------------------------

bool Form1Transfer::HttpMode() const {
    return m_form.HttpMode;
}

namespace {

// How much of its file a sink holds from an earlier attempt, where the sink keeps one.
template <typename Sink>
std::uint64_t HeldOf(const Sink& sink) {
    if constexpr (requires { sink.HeldBytes(); }) {
        return sink.HeldBytes();
    } else {
        return 0;
    }
}

// The entry's sink as the FTP client feeds it.
struct EntrySinkFeed final : net::FetchSink {
    explicit EntrySinkFeed(update::EntryFileSink& s) : sink(s) {}
    update::EntryFileSink& sink;
    void Restart() override { sink.Restart(); }
    void Body(std::string_view bytes) override { sink.Body(bytes); }
    std::uint64_t HeldBytes() const override { return HeldOf(sink); }
};

}  // namespace

std::int64_t Form1Transfer::DownloadInto(const std::string& remoteName, update::EntryFileSink& sink,
                                         std::uint64_t sizeLimit) {
    EntrySinkFeed feed(sink);
    return Download(remoteName, std::string(), sizeLimit, &feed);
}

std::int64_t Form1Transfer::Download(const std::string& remoteName, const std::string& localPath,
                                     std::uint64_t sizeLimit) {
    return Download(remoteName, localPath, sizeLimit, nullptr);
}

std::int64_t Form1Transfer::Download(const std::string& remoteName, const std::string& localPath,
                                     std::uint64_t sizeLimit, net::FetchSink* sink) {
    std::int64_t total = 0;
    try {
        total = m_form.FtpDownload(remoteName, localPath, sizeLimit, sink);
    } catch (const std::exception&) {
        // Stopped past the entry's size: a size mismatch, as a short file is.
        const net::FtpClient* client = m_form.FtpClient.get();
        if (client && client->BytesRecvd() >= 0 &&
            static_cast<std::uint64_t>(client->BytesRecvd()) > sizeLimit) {
            return client->BytesRecvd();
        }
        if (client && client->BytesAnnounced() > 0 &&
            static_cast<std::uint64_t>(client->BytesAnnounced()) > sizeLimit) {
            return client->BytesAnnounced();
        }
        throw;
    }
    m_form.CountTransferred(total > 0 ? static_cast<std::uint64_t>(total) : 0);
    return total;
}

update::HttpGetResult Form1Transfer::Get(std::string_view name, std::string& buffer,
                                         std::uint64_t sizeLimit) {
    m_form.HttpGet(name, buffer, sizeLimit);
    return LastGet();
}

update::HttpGetResult Form1Transfer::GetInto(std::string_view name, update::EntryFileSink& sink,
                                             std::uint64_t sizeLimit) {
    ToEntrySink feed;
    feed.sink = &sink;
    net::HttpGetToSink(m_form.NMHTTP1, m_form, name, feed, sizeLimit);
    m_form.m_view.SetStatusText(m_form.StatusText);
    return LastGet();
}

update::HttpGetResult Form1Transfer::LastGet() {
    update::HttpGetResult result;
    result.GetSucceeded = m_form.getSucceeded;
    result.ByteTotal = m_form.NMHTTP1.ByteTotal();
    result.BytesReceived = m_form.NMHTTP1.BytesReceived();
    if (!result.GetSucceeded && m_form.NMHTTP1.LastError()) {
        result.Failure = net::CauseAndAdvice(m_form.NMHTTP1.LastError());
        result.FailureCause = m_form.NMHTTP1.LastError();
    }
    m_form.CountTransferred(result.BytesReceived);
    return result;
}

update::ParallelGet* Form1Transfer::Parallel() {
    ParallelGetSettings settings;
    if (m_form.HttpMode) {
        if (m_form.FtpConfig.HttpParallel <= 1) {
            return nullptr;
        }
        settings.baseUrl = m_form.HttpBaseUrl;
        settings.parallel = m_form.FtpConfig.HttpParallel;
        settings.timeOutMs = m_form.NMHTTP1.TimeOut();
        settings.attempts = net::kHttpGetAttempts;
    } else {
        // Over FTP the chunks go over sessions of their own, as the files fetched ahead do.
        const net::FtpClient* client = m_form.FtpClient.get();
        if (m_form.FtpConfig.FtpParallel <= 1 || client == nullptr || !client->Connected()) {
            return nullptr;
        }
        settings.parallel = m_form.FtpConfig.FtpParallel;
        settings.timeOutMs = client->TimeOut();
        settings.attempts = net::kFtpFetchAttempts;
        settings.makePool = [server = m_form.FtpServerInUse(), sessions = settings.parallel,
                             attempts = settings.attempts] {
            return std::make_unique<net::FtpFetchPool>(server, sessions, attempts);
        };
    }
    TForm1& form = m_form;
    settings.stopped = [&form] { return form.LiveLocalList() == nullptr; };
    settings.arrived = [&form](std::uint64_t bytes) { form.CountTransferred(bytes); };
    // Made afresh: the server in use may have changed since the last one.
    m_parallel = std::make_unique<ParallelGets>(std::move(settings));
    return m_parallel.get();
}

// Chunk rebuilds: the window stays alive while a large file is cut or copied.
bool Form1Transfer::Breathe() {
    platform::Pump();
    return m_form.LiveLocalList() == nullptr;
}

}  // namespace orvane::app
