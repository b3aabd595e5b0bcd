// TForm1: creation, the once-only start of the check, the close and the shared helpers.

#include "app/tform1.h"

#include "app/fetch_ahead.h"
#include "app/overall_progress.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "app/connection_causes.h"
#include "app/form1_parts.h"
#include "app/player_error.h"
#include "net/ftp_client.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "ui/agreement_check.h"
#include "ui/dialogs_charset.h"
#include "ui/text/language.h"
#include "ui/web_links.h"
#include "update/chunk_plans.h"
#include "update/file_routines.h"

namespace orvane::app {

FormPosition FormPlacement(ScreenSize screen) {
    // C++ division truncates toward zero, as the placement wants on a small display.
    return {(screen.width - kFormWidth) / 2, (screen.height - kFormHeight) / 3};
}

void ExitProcessNow(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

TForm1::TForm1(IForm1View& view, std::string appDir)
    : AppDir(std::move(appDir)),
      Connected(connected),
      Stage(stage),
      HttpBaseUrl(httpBaseUrl),
      StatusText(status),
      m_view(view),
      m_exit(ExitProcessNow),
      m_ftpView(std::make_unique<Form1FtpView>(*this)),
      m_transfer(std::make_unique<Form1Transfer>(*this)),
      m_httpHandlers(*this, NMHTTP1) {
    NMHTTP1.SetEvents(&m_httpHandlers);
    m_httpHandlers.SetProgressDisplay(
        [this] { return FirstPendingName(); },
        [this](const net::HttpProgress& progress) {
            m_view.SetGaugeMax(static_cast<std::int64_t>(progress.maximum));
            m_view.SetGaugeProgress(static_cast<std::int64_t>(progress.position));
            SetLabelBytes(Form1Label::Label4, progress.text, platform::Charset::Big5);
            m_view.SetLabelTop(Form1Label::Label4, kLabel4ProgressTop);
            ShowRunProgress(false, progress.position);
        });
}

TForm1::~TForm1() {
    StopNetWait();
    EndRunProgress();
    NMHTTP1.SetEvents(nullptr);
}

void TForm1::SetExitFunction(ExitFunction exitFunction) {
    m_exit = exitFunction ? std::move(exitFunction) : ExitFunction(ExitProcessNow);
}

// --- Creation and the start of the check ---------------------------------------------------

void TForm1::FormCreate() {
    FtpConfig = update::ReadFtpConfig(AppDir + std::string(update::kFtpConfigName));
    // The settings that bound what is read: names' code page, the largest HTTP body.
    platform::SetNameCodePage(FtpConfig.CodePage);
    NMHTTP1.SetMaxBody(FtpConfig.MaxFileBytes());
    NMHTTP1.SetMinRate(net::RateFloor(FtpConfig.MinRate, FtpConfig.RateWindow()));
    TrustKey.reset();
    if (!FtpConfig.TrustKey.empty()) {
        update::TrustKeySetting setting = update::ParseTrustKeys(FtpConfig.TrustKey);
        if (setting.problem == update::TrustKeySetting::Problem::None) {
            TrustKey = std::move(setting.keys);
        }
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const FormPosition position = FormPlacement(m_view.PrimaryScreenSize());
    m_view.MoveTo(position.left, position.top);
    ForceUpdating = false;

    ui::CheckAgreement({AppDir, FtpConfig.AgreementKey,
                        [this](const std::string& path) { m_view.ShowNews(path); }},
                       AbortRequested, AgreementDeclined);
    if (AgreementDeclined) {
        // No language, no skin, no buffers: the window closes as soon as it is shown.
        return;
    }
    m_checkPending = false;
    ProgressEnabled = false;
    LangCode = text::GetLangCode(platform::ThreadLanguageId());
    m_view.LoadSkin(AppDir);
    m_checkPending = true;
    m_timerArmed = false;
    HttpBuffer = std::make_unique<std::string>();
}

void TForm1::FormShow() {
    if (AgreementDeclined) {
        Close();
        return;
    }
    m_timerArmed = true;
}

void TForm1::Timer1Timer() {
    if (m_timerArmed) {
        FormResize();
    }
}

void TForm1::FormResize() {
    m_timerArmed = false;
    if (AgreementDeclined) {
        Close();
        return;
    }
    m_view.PlaceNewsView();
    if (!m_checkPending) {
        return;
    }
    // Once only: a later tick or resize, also one during the check, places the news view.
    m_checkPending = false;
    BeginCheck();
}

// --- Close and destroy -----------------------------------------------------------------------

void TForm1::FormClose() {
    if (Closing) {
        return;
    }
    Closing = true;
    OnEvent(CheckEvent::Close);
    // Fetches of a running update end here, their temporary files with them.
    if (m_fetchAhead != nullptr) {
        m_fetchAhead->StopAll();
    }
    if (Lists) {
        if (!LocalListSaved) {
            update::SaveList(Lists->LocalList, AppDir + std::string(kLocalListFile));
        }
        Lists.reset();
    }
    // A client is still connected, possibly inside an operation that is waiting below this
    // handler: end here rather than return into it. Without lists there is nothing to save,
    // so this holds for a close during the check too.
    if (Connected) {
        m_exit(0);
    }
}

void TForm1::FormDestroy() {
    StopNetWait();
    statusLineExists = false;
    FtpClient.reset();
    m_ftpEvents.reset();
    FreeRetiredFtpClients();
    HttpBuffer.reset();
}

void TForm1::Close() {
    m_view.CloseWindow();
    // A view whose close does not come back through FormClose still closes the form.
    FormClose();
}

// --- Web buttons ------------------------------------------------------------------------------

void TForm1::Image6Click() {
    if (OnEvent(CheckEvent::WebPage) == CheckReaction::Pass) {
        ui::OpenHomePage(FtpConfig);
    }
}

void TForm1::Image7Click() {
    if (OnEvent(CheckEvent::WebPage) == CheckReaction::Pass) {
        ui::OpenAccountPage(FtpConfig);
    }
}

// --- Shared helpers ---------------------------------------------------------------------------

void TForm1::Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const PlayerError& e) {
        platform::UserPrompt().ShowError(e.Shown().bytes, ui::CharsetOf(e.Shown()));
    } catch (const net::ServerError& e) {
        const text::LocalText shown = ServerFailureText(e, LangCode);
        platform::UserPrompt().ShowError(shown.bytes, ui::CharsetOf(shown));
    } catch (const std::exception& e) {
        // The handler boundary: an error that escaped ends the handler, its text in a box.
        platform::UserPrompt().ShowError(e.what(), platform::Charset::Ascii);
    }
}

void TForm1::SetLabel(Form1Label label, text::MessageId id, std::int64_t number) {
    // Before the language is chosen a three-form text has none: the label stays as it was.
    const std::optional<text::LocalText> chosen = text::ChooseText(id, LangCode, number);
    if (!chosen) {
        return;
    }
    SetLabelBytes(label, chosen->bytes, ui::CharsetOf(*chosen));
}

void TForm1::SetLabelBytes(Form1Label label, std::string_view bytes, platform::Charset charset) {
    m_view.SetLabelText(label, bytes, charset);
}

namespace {

// A box needs a text even before the language is chosen: English then.
text::LocalText BoxText(text::MessageId id, char langCode, std::int64_t number) {
    if (std::optional<text::LocalText> chosen = text::ChooseText(id, langCode, number)) {
        return *chosen;
    }
    return text::GetText(id, text::kEnglish, number);
}

}  // namespace

void TForm1::ShowMessage(text::MessageId id, std::int64_t number) {
    const text::LocalText message = BoxText(id, LangCode, number);
    platform::UserPrompt().ShowMessage(message.bytes, ui::CharsetOf(message));
}

void TForm1::ShowText(text::MessageId id, std::initializer_list<std::string_view> args) {
    const text::LocalText message = text::FormatText(id, LangCode, args);
    platform::UserPrompt().ShowMessage(message.bytes, ui::CharsetOf(message));
}

bool TForm1::Ask(text::MessageId id) {
    const text::LocalText question = BoxText(id, LangCode, 0);
    return platform::UserPrompt().AskYesNo(question.bytes, ui::CharsetOf(question));
}

void TForm1::SetStatus(std::string_view text) {
    StatusText = std::string(text);
    m_view.SetStatusText(StatusText);
}

void TForm1::SetButton1(bool enabled) {
    Button1Enabled = enabled;
    m_view.SetButton1Enabled(enabled);
}

void TForm1::ShowStart() {
    StartVisible = true;
    m_view.SetStartVisible(true);
}

std::string TForm1::FirstPendingName() const {
    if (!Lists || Lists->PendingNames.empty()) {
        return {};
    }
    return Lists->PendingNames.front();
}

update::LineList* TForm1::LiveLocalList() {
    if (Closing || !Lists) {
        return nullptr;
    }
    return &Lists->LocalList;
}

}  // namespace orvane::app
