// TForm1's ways to end: the exit button and the start button.

#include "app/tform1.h"
#include "ui/text/messages.h"
#include "update/entry_digests.h"
#include "update/launcher.h"
#include "update/list_line.h"

namespace orvane::app {

void TForm1::Button4Click() {
    Guarded([this] {
        // The steps of a check or a run wait while the question is open; No (or an error out
        // of the question) lets them go on.
        struct Release {
            TForm1& form;
            bool held;
            ~Release() {
                if (held) {
                    form.OnEvent(CheckEvent::ExitDeclined);
                }
            }
        } release{*this, OnEvent(CheckEvent::ExitAsked) == CheckReaction::Hold};
        if (!Ask(text::MessageId::ExitQuestion)) {
            return;
        }
        release.held = false;
        // Yes ends a running check or run before anything of the close runs.
        OnEvent(CheckEvent::ExitConfirmed);
        SetLabel(Form1Label::Label3, text::MessageId::PleaseWait);
        AbortRequested = true;
        Close();
    });
}

void TForm1::Image3Click() {
    if (OnEvent(CheckEvent::Start) == CheckReaction::Ignore || ForceUpdating ||
        Stage == Stage::Updating) {
        return;
    }
    m_view.HideWindow();
    // The window is hidden now: whatever happens below, the updater closes at the end.
    Guarded([this] {
        update::ExpectedLauncher expected;
        expected.digestRequired = TrustKey.has_value();
        if (Lists && !Closing) {
            expected.digest =
                update::InstalledDigestFor(Lists->ServerList, update::kWaitingLauncherName);
        }
        switch (update::ReplaceLauncher(AppDir, expected)) {
            case update::LauncherReplacement::Failed:
                ShowMessage(text::MessageId::CloseGameLauncher);
                break;
            case update::LauncherReplacement::Refused:
                ForgetWaitingLauncher();
                ShowText(text::MessageId::LauncherRefused,
                         {AppDir + std::string(update::kWaitingLauncherName)});
                break;
            case update::LauncherReplacement::NotDue:
            case update::LauncherReplacement::Replaced:
                break;
        }
    });
    // Whether the launcher started is not looked at.
    Guarded([this] { update::StartGame(AppDir, FtpConfig.ExeFile); });
    Close();
}

void TForm1::ForgetWaitingLauncher() {
    update::LineList* local = LiveLocalList();
    if (local == nullptr) {
        return;
    }
    // Blanked rather than removed: to-do entries of this start name local lines by position.
    bool changed = false;
    for (std::size_t i = 1; i < local->size(); ++i) {
        if (update::NamesMatch(update::FieldView(1, (*local)[i]), update::kWaitingLauncherName)) {
            local->Set(i, {});
            changed = true;
        }
    }
    // The close saves the list, so the next check fetches the launcher again.
    if (changed) {
        LocalListSaved = false;
    }
}

}  // namespace orvane::app
