// TForm1's fetch-ahead for the update run over HTTP: made from the settings and the server in
// use, and shown on the gauge and the progress label as the single gets are.

#include <algorithm>

#include "app/fetch_ahead.h"
#include "app/form1_parts.h"
#include "app/tform1.h"

namespace orvane::app {

std::unique_ptr<FetchAhead> TForm1::MakeFetchAhead() {
    // One at a time is the single gets into HttpBuffer, exactly as ever.
    if (!HttpMode || !Lists || FtpConfig.HttpParallel <= 1) {
        return nullptr;
    }
    FetchAheadSettings settings;
    settings.baseUrl = HttpBaseUrl;
    settings.appDir = AppDir;
    settings.parallel = FtpConfig.HttpParallel;
    settings.timeOutMs = NMHTTP1.TimeOut();
    settings.attempts = net::kHttpGetAttempts;
    settings.maxBody = NMHTTP1.MaxBody();
    settings.decodeLimit = FtpConfig.MaxFileBytes();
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
    });
    fetchAhead->SetFinished([this](bool succeeded) {
        getSucceeded = succeeded;
        StatusText = std::string(succeeded ? net::HttpSuccessText(net::kHttpCmdGet)
                                           : net::HttpFailureText(net::kHttpCmdGet));
        m_view.SetStatusText(StatusText);
    });
    return fetchAhead;
}

}  // namespace orvane::app
