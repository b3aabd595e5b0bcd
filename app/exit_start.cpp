// TForm1's ways to end: the exit button and the start button.

#include "app/tform1.h"
#include "ui/text/messages.h"
#include "update/launcher.h"

namespace orvane::app {

void TForm1::Button4Click() {
    Guarded([this] {
        if (!Ask(text::MessageId::ExitQuestion)) {
            return;
        }
        SetLabel(Form1Label::Label3, text::MessageId::PleaseWait);
        AbortRequested = true;
        Close();
    });
}

void TForm1::Image3Click() {
    if (ForceUpdating || Stage == kStageUpdating) {
        return;
    }
    m_view.HideWindow();
    // The window is hidden now: whatever happens below, the updater closes at the end.
    Guarded([this] {
        if (update::ReplaceLauncher(AppDir) == update::LauncherReplacement::Failed) {
            ShowMessage(text::MessageId::CloseGameLauncher);
        }
    });
    // Whether the launcher started is not looked at.
    Guarded([this] { update::StartGame(AppDir, FtpConfig.ExeFile); });
    Close();
}

}  // namespace orvane::app
