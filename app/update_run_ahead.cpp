// TForm1's fetch-ahead for the update run over HTTP: made from the settings and the server in
// use, and shown on the gauge and the progress label as the single gets are.

#include <algorithm>
#include <chrono>

#include "platform/error.h"
#include "update/update_list.h"

#include "app/fetch_ahead.h"
#include "app/form1_parts.h"
#include "app/overall_progress.h"
#include "app/tform1.h"
#include "net/ftp_fetch_pool.h"
#include "net/ftp_session.h"
#include "net/net_error.h"
#include "ui/dialogs_charset.h"
#include "update/chunk_plans.h"
#include "update/entry_digests.h"

namespace orvane::app {

std::unique_ptr<FetchAhead> TForm1::MakeFetchAhead() {
    if (!Lists) {
        return nullptr;
    }
    if (!HttpMode) {
        return MakeFtpFetchAhead();
    }
    if (FtpConfig.HttpParallel <= 1) {
        // One at a time: each get at its entry's turn, into a temporary as fetched ahead.
        RemoveStaleFetches(Lists->TodoList, AppDir);
        return nullptr;
    }
    FetchAheadSettings settings;
    settings.baseUrl = HttpBaseUrl;
    settings.appDir = AppDir;
    settings.parallel = FtpConfig.HttpParallel;
    settings.aheadBytes = std::uint64_t{FtpConfig.HttpMemoryMB} << 20;
    settings.timeOutMs = NMHTTP1.TimeOut();
    settings.attempts = net::kHttpGetAttempts;
    settings.maxBody = NMHTTP1.MaxBody();
    settings.decodeLimit = FtpConfig.MaxFileBytes();
    settings.minRate = NMHTTP1.MinRate();
    if (ForceUpdating) {
        // The same test UpdateOneFile makes with keepMatching, so a kept file is never fetched.
        settings.keeps = [appDir = AppDir](std::string_view entry) {
            return update::InstalledFileMatches(entry, appDir);
        };
    } else {
        // A file rebuilt from chunks fetches its chunks at its turn, several at once; the
        // whole file is fetched only when that fails.
        settings.keeps = [](std::string_view entry) { return update::IsChunkedEntry(entry); };
    }
    auto fetchAhead = std::make_unique<FetchAhead>(Lists->TodoList, std::move(settings),
                                                   [this] { return LiveLocalList() == nullptr; });
    fetchAhead->SetProgress([this](std::uint64_t received, std::uint64_t total) {
        // What the packet handler shows for a single get.
        m_view.SetGaugeMax(static_cast<std::int64_t>(total));
        m_view.SetGaugeProgress(static_cast<std::int64_t>(std::min(received, total)));
        SetLabelBytes(Form1Label::Label4,
                      net::HttpProgressText(FirstPendingName(), received, total),
                      platform::Charset::Big5);
        m_view.SetLabelTop(Form1Label::Label4, kLabel4ProgressTop);
        ShowRunProgress(false);
    });
    fetchAhead->SetFinished([this](bool succeeded) {
        getSucceeded = succeeded;
        StatusText = std::string(succeeded ? net::HttpSuccessText(net::kHttpCmdGet)
                                           : net::HttpFailureText(net::kHttpCmdGet));
        m_view.SetStatusText(StatusText);
    });
    return fetchAhead;
}

net::thostinfo TForm1::FtpServerInUse() const {
    net::thostinfo server;
    server.host = FtpClient->Host();
    server.port = FtpClient->Port();
    server.timeOut = FtpClient->TimeOut();
    server.userId = FtpClient->UserID();
    server.password = FtpClient->Password();
    return server;
}

std::unique_ptr<FetchAhead> TForm1::MakeFtpFetchAhead() {
    // One at a time is the check's session downloading each file at its turn, as ever.
    if (!Lists || FtpConfig.FtpParallel <= 1 || !FtpClient || !FtpClient->Connected()) {
        return nullptr;
    }
    FetchAheadSettings settings;
    settings.appDir = AppDir;  // remote names are given to RETR as they stand: no base
    settings.parallel = FtpConfig.FtpParallel;
    settings.timeOutMs = FtpClient->TimeOut();
    settings.attempts = net::kFtpFetchAttempts;
    settings.maxBody = net::kNoSizeLimit;  // every file is bounded by its entry's size
    settings.decodeLimit = FtpConfig.MaxFileBytes();
    settings.minRate = net::RateFloor(FtpConfig.MinRate, FtpConfig.RateWindow());
    if (ForceUpdating) {
        settings.keeps = [appDir = AppDir](std::string_view entry) {
            return update::InstalledFileMatches(entry, appDir);
        };
    } else {
        settings.keeps = [](std::string_view entry) { return update::IsChunkedEntry(entry); };
    }
    settings.failingServer = net::ServerName(FtpClient->Host(), FtpClient->Port());
    settings.makePool = [server = FtpServerInUse(), sessions = settings.parallel,
                         attempts = settings.attempts] {
        return std::make_unique<net::FtpFetchPool>(server, sessions, attempts);
    };
    auto fetchAhead = std::make_unique<FetchAhead>(Lists->TodoList, std::move(settings),
                                                   [this] { return LiveLocalList() == nullptr; });
    fetchAhead->SetProgress([this](std::uint64_t received, std::uint64_t total) {
        // What the packet handler shows for a single download.
        if (!ProgressEnabled) {
            return;
        }
        m_ftpView->StartGauge(static_cast<std::int64_t>(total));
        m_ftpView->ShowProgress(
            static_cast<std::int64_t>(received),
            net::FtpProgressText(FirstPendingName(), static_cast<std::int64_t>(received),
                                 static_cast<std::int64_t>(total)));
        ShowRunProgress(false);
    });
    fetchAhead->SetFinished([this](bool succeeded) {
        // The status lines of the single download's end and failure.
        if (succeeded) {
            SetStatus(net::kFtpStatusTransferStop);
        } else {
            SetStatus(net::FtpFailureText(net::kFtpDownloadOperation));
        }
    });
    return fetchAhead;
}

namespace {
// The tool tip changes at most this often while a file arrives.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
}  // namespace

void TForm1::BeginRunProgress() {
    m_runProgress = Lists ? std::make_unique<RunProgress>(Lists->TodoList) : nullptr;
}

void TForm1::CountTransferred(std::uint64_t bytes) {
    if (m_runProgress) {
        m_runProgress->entryBytes += bytes;
        m_runProgress->transferred += bytes;
        ShowRunProgress(false);
    }
}

void TForm1::EndRunProgress() {
    m_runProgress.reset();
}

void TForm1::EntryDoneForProgress(std::size_t filesDone) {
    if (!m_runProgress) {
        return;
    }
    RunProgress& run = *m_runProgress;
    while (run.filesDone < filesDone && run.filesDone < run.sizes.size()) {
        run.doneBytes += run.sizes[run.filesDone++];
    }
    run.entryBytes = 0;
    ShowRunProgress(true);
}

void TForm1::ShowRunProgress(bool now, std::uint64_t currentBytes) {
    if (!m_runProgress) {
        return;
    }
    RunProgress& run = *m_runProgress;
    const auto time = OverallProgress::Clock::now();
    if (!now && time - run.lastShown < kProgressInterval) {
        return;
    }
    run.lastShown = time;
    // Fetched ahead, the bytes of every fetch count, and the chunks fetched beside it; one at
    // a time, the entries done and the file on its way.
    const std::uint64_t bytes = m_fetchAhead != nullptr
                                    ? m_fetchAhead->BytesReceived() + run.transferred
                                    : run.BytesNow(currentBytes);
    run.overall.Update(run.filesDone, bytes, time);
    const text::LocalText tip = OverallProgressText(run.overall.Figures(), LangCode);
    m_view.SetProgressToolTip(tip.bytes, ui::CharsetOf(tip));
}

}  // namespace orvane::app
