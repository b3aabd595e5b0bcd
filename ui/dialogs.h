#pragma once

// The seam for the modal dialogs: the server selection dialog TForm2 and the agreement dialog
// TForm3. The Qt layer installs windows (ui/dialogs_qt.h); tests install ScriptedDialogs,
// whose dialogs answer from a script and never block. Message boxes have their own seam,
// platform::UserPrompt().

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/server_dialog_model.h"

namespace orvane::ui {

// The server selection dialog once its set-up has run.
class IServerDialog {
public:
    virtual ~IServerDialog() = default;
    // Its lists, selection and ServersLoaded; read by the caller after the dialog closed.
    virtual const ServerDialogModel& Model() const = 0;
    // Shows it modally over the main window until it closes (the confirm button stores the
    // choice in isp1.dat first). False when the player cancelled it (Escape, or the window's
    // close button): nothing is stored and no server is tried.
    virtual bool ShowModal() = 0;
};

// What the agreement dialog's set-up needs.
struct AgreementDialogSetup {
    std::string appDir;
    // The main window's news view, when it exists: the set-up lets it show the news page
    // kept from the last run (the path is AppDir + "bulletin.htm").
    std::function<void(const std::string& path)> showNews;
};

// The agreement dialog once its set-up has run.
class IAgreementDialog {
public:
    virtual ~IAgreementDialog() = default;
    // Replaces the text box's content by `text` (bytes as the file held them).
    virtual void SetAgreementText(const std::string& text) = 0;
    // Shows it modally: true (OK) when the agree button was released; false (Cancel) when
    // the disagree button was released or the window was closed by the system.
    virtual bool ShowModal() = 0;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Creates TForm2 for the files in `appDir` and the message language; its set-up runs.
    virtual std::unique_ptr<IServerDialog> CreateServerDialog(const std::string& appDir,
                                                              char langCode) = 0;
    // Creates TForm3; its set-up runs.
    virtual std::unique_ptr<IAgreementDialog> CreateAgreementDialog(
        const AgreementDialogSetup& setup) = 0;
};

// Installs the dialogs used from now on (nullptr restores the default) and returns the
// previous ones. The caller keeps ownership. Without any installed, dialogs are not shown:
// the server dialog closes unconfirmed and the agreement is declined, as a box without a
// window system answers No.
IDialogs* SetDialogs(IDialogs* dialogs);
IDialogs& Dialogs();

// Dialogs without windows that answer from a script, for tests of the handlers that use them.
// Their models and flows are the real ones; only the player is scripted.
class ScriptedDialogs final : public IDialogs {
public:
    // What the player does in one server dialog: optionally select an entry (as a click on
    // the list does), then confirm (the confirm button) or let it be closed otherwise.
    struct ServerAnswer {
        std::optional<int> select;
        bool confirm = true;
        bool cancel = false;  // closed as a Cancel: ShowModal returns false
    };
    // What the player does in one agreement dialog.
    enum class AgreementAnswer { Agree, Disagree, CloseBySystem };

    // Answers used in order; when they run out, the server dialog confirms its preselection
    // and the agreement is declined.
    std::deque<ServerAnswer> serverAnswers;
    std::deque<AgreementAnswer> agreementAnswers;

    // What happened, for the test to check.
    int serverDialogsCreated = 0;
    int serverDialogsShown = 0;
    int agreementDialogsCreated = 0;
    std::vector<std::string> agreementTextsShown;  // the text of each agreement dialog shown

    std::unique_ptr<IServerDialog> CreateServerDialog(const std::string& appDir,
                                                      char langCode) override;
    std::unique_ptr<IAgreementDialog> CreateAgreementDialog(
        const AgreementDialogSetup& setup) override;
};

// Installs dialogs for the lifetime of the object (tests).
class ScopedDialogs {
public:
    explicit ScopedDialogs(IDialogs& dialogs) : m_previous(SetDialogs(&dialogs)) {}
    ~ScopedDialogs() { SetDialogs(m_previous); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    IDialogs* m_previous;
};

}  // namespace orvane::ui
