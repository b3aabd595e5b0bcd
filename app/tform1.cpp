#include "app/tform1.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "net/ftp_client.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "ui/agreement_check.h"
#include "ui/text/language.h"
#include "ui/web_links.h"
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
    : AppDir(std::move(appDir)), m_view(view), m_exit(ExitProcessNow) {}

TForm1::~TForm1() = default;

void TForm1::SetExitFunction(ExitFunction exitFunction) {
    m_exit = exitFunction ? std::move(exitFunction) : ExitFunction(ExitProcessNow);
}

void TForm1::FormCreate() {
    FtpConfig = update::ReadFtpConfig(AppDir + std::string(update::kFtpConfigName));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const FormPosition position = FormPlacement(m_view.PrimaryScreenSize());
    m_view.MoveTo(position.left, position.top);
    ForceUpdating = false;

    ui::CheckAgreement({AppDir, FtpConfig.AgreementKey,
                        [this](const std::string& path) { m_view.ShowNews(path); }},
                       AbortRequested, AgreementDeclined);
    if (AgreementDeclined) {
        return;
    }
    CheckPending = false;
    ProgressEnabled = false;
    LangCode = text::GetLangCode(platform::ThreadLanguageId());
    m_view.LoadSkin(AppDir);
    CheckPending = true;
    TimerArmed = false;
    HttpBuffer = std::make_unique<std::string>();
    WorkBuffer = std::make_unique<std::string>();
}

void TForm1::FormShow() {
    if (AgreementDeclined) {
        m_view.CloseWindow();
        return;
    }
    TimerArmed = true;
}

void TForm1::Timer1Timer() {
    if (TimerArmed) {
        FormResize();
    }
}

void TForm1::FormResize() {
    TimerArmed = false;
    if (AgreementDeclined) {
        m_view.CloseWindow();
        return;
    }
    m_view.PlaceNewsView();
    if (!CheckPending) {
        return;
    }
    CheckPending = false;
}

void TForm1::FormClose() {
    if (Closing) {
        return;
    }
    Closing = true;
    if (!Lists) {
        return;
    }
    if (!LocalListSaved) {
        update::SaveList(Lists->LocalList, AppDir + "update2.dat");
    }
    Lists.reset();
    if (Connected) {
        m_exit(0);
    }
}

void TForm1::FormDestroy() {
    FtpClient.reset();
    HttpBuffer.reset();
    WorkBuffer.reset();
}

void TForm1::Image2MouseUp() {}
void TForm1::Image1MouseUp() {}
void TForm1::Button1Click() {}
void TForm1::Button4Click() {}
void TForm1::Image3Click() {}

void TForm1::Image6Click() {
    ui::OpenHomePage(FtpConfig);
}

void TForm1::Image7Click() {
    ui::OpenAccountPage(FtpConfig);
}

}  // namespace orvane::app
