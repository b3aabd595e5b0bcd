#include "app/headless.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/console_face.h"
#include "app/tform1.h"
#include "platform/console.h"
#include "platform/pump.h"
#include "platform/user_prompt.h"
#include "ui/dialogs.h"
#include "update/entry_digests.h"

namespace orvane::app {

namespace {

// The number in the test hook's variable, or -1 without one.
long TestExitAfter() {
    const char* value = std::getenv(kTestExitAfterVariable);
    // An unset variable and an empty one both mean that there is no hook.
    if (!value || !*value) {
        return -1;
    }
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // The whole value must be a number: "3x" leaves `end` at the 'x' and gives -1, as "-2" does.
    // "0" is valid and asks for the exit at the first pump.
    return (*end == '\0' && n >= 0) ? n : -1;
}

// The closing line of a headless run: what the exit status says.
void ReportStatus(ConsoleView& console, int status) {
    switch (status) {
        case kExitUpToDate:
            console.Line("the install is up to date");
            return;
        case kExitAgreement:
            console.Line("stopped: the agreement was not accepted (exit status 3)");
            return;
        case kExitCheckFailed:
            console.Line("stopped: no update list could be fetched and compared (exit status 4)");
            return;
        case kExitNotUpToDate:
            console.Line("the install is not up to date (exit status 5)");
            return;
        case kExitInterrupted:
            console.Line("stopped on request; what was applied is recorded (exit status 6)");
            return;
        default:
            console.Line("stopped by an error (exit status " + std::to_string(status) + ")");
            return;
    }
}

// --verify: one line for every installed file (a package's members too) that differs from
// the server's list, and one for every name that leads outside the game folder (refused,
// never read). True when there was any.
bool ReportInstallMismatches(ConsoleView& console, const TForm1& form) {
    const std::vector<update::InstallMismatch> mismatches =
        update::FindInstallMismatches(form.Lists->ServerList, form.AppDir);
    std::size_t differing = 0;
    std::size_t refused = 0;
    for (const update::InstallMismatch& mismatch : mismatches) {
        // Line shows the name's control bytes (a NUL, an escape sequence) as '?'.
        std::string name = ToUtf8(mismatch.localName, platform::Charset::Big5);
        if (!mismatch.package.empty()) {
            name += " (from the package " + ToUtf8(mismatch.package, platform::Charset::Big5) + ")";
        }
        switch (mismatch.kind) {
            case update::InstallMismatch::Kind::Missing:
                console.Line("verify: " + name + " is missing");
                ++differing;
                break;
            case update::InstallMismatch::Kind::Differs:
                console.Line("verify: " + name + " differs from the update list");
                ++differing;
                break;
            case update::InstallMismatch::Kind::Refused:
                console.Line("verify: " + name +
                             " is refused: the update list names a file outside the game folder or "
                             "one Windows cannot make");
                ++refused;
                break;
        }
    }
    console.Line("verify: " + std::to_string(differing) +
                 (differing == 1 ? " file differs" : " files differ") + " from the update list" +
                 (differing == 0 ? "" : "; orvane --headless --force repairs them"));
    if (refused > 0) {
        console.Line("verify: " + std::to_string(refused) + (refused == 1 ? " line" : " lines") +
                     " of the update list refused; the update server's operator must correct "
                     "the list");
    }
    return !mismatches.empty();
}

// No window: the steps of the check and the run come from the queue of posted calls, with
// the pump before each one as a window's loop takes its events between them, and while a
// network operation of the check runs on its own thread, every kIdleIntervalMs meanwhile.
void RunEventLoop() {
    const auto pump = [] { platform::Pump(); };
    do {
        platform::Pump();
    } while (platform::RunOnePostedCall(pump));
}

}  // namespace

int HeadlessStatus(const TForm1& form, bool interrupted) {
    if (form.AgreementDeclined) {
        return kExitAgreement;
    }
    if (interrupted) {
        return kExitInterrupted;
    }
    switch (form.LastRun()) {
        case RunOutcome::Finished:
            return form.EntriesNotApplied() == 0 ? kExitUpToDate : kExitNotUpToDate;
        case RunOutcome::Stopped:
            return kExitNotUpToDate;
        case RunOutcome::NotRun:
            break;
    }
    switch (form.LastCheck()) {
        case CheckOutcome::NothingToUpdate:
            return kExitUpToDate;
        case CheckOutcome::FilesPending:
            return kExitNotUpToDate;
        case CheckOutcome::NotRun:
        case CheckOutcome::Failed:
            break;
    }
    return kExitCheckFailed;
}

namespace {

// After the check: the forced or plain run the options ask for, then the game's start or the
// close.
void UpdateAndStart(TForm1& form, ConsoleView& console, ConsolePrompt& prompt,
                    const Options& options, const bool& interrupted) {
    if (!console.Closed()) {
        if (options.force && (form.LastCheck() == CheckOutcome::FilesPending ||
                              form.LastCheck() == CheckOutcome::NothingToUpdate)) {
            prompt.AnswerNext(true);  // --force answers the force question
            form.Image1MouseUp();
            prompt.ForgetNextAnswer();
        } else if (form.LastCheck() == CheckOutcome::FilesPending) {
            form.Image2MouseUp();
        }
        RunEventLoop();
    }
    if (console.Closed()) {
        return;
    }
    if (options.start && HeadlessStatus(form, interrupted) == kExitUpToDate) {
        console.Line("starting the game");
        form.Image3Click();
        return;
    }
    if (options.start) {
        console.Line("the game is not started: the install is not up to date");
    }
    console.CloseWindow();
}

}  // namespace

int RunHeadless(const Options& options) {
    platform::UseUtf8Console();
    ConsoleView console(stderr, platform::StandardErrorIsTerminal());
    ConsolePrompt prompt(console, options.yes);
    ConsoleDialogs dialogs(console, options.yes);
    platform::IUserPrompt* previousPrompt = platform::SetUserPrompt(&prompt);
    ui::ScopedDialogs scopedDialogs(dialogs);

    TForm1 form(console, options.appDir);
    console.SetForm(&form);
    bool interrupted = false;
    form.SetExitFunction([&form, &interrupted, &console](int) {
        // The close ends the process while a client is connected: with the headless status.
        const int status = HeadlessStatus(form, interrupted);
        ReportStatus(console, status);
        ExitProcessNow(status);
    });

    // The pump has no window to serve; it is where an interrupt (or the test hook) becomes
    // a confirmed exit, as a click on the exit button would between two steps or in a wait.
    const long exitAfter = TestExitAfter();
    platform::WatchInterrupts();
    bool exitRequested = false;
    const platform::PumpFunction watch = [&] {
        if (exitRequested || console.Closed()) {
            return;
        }
        const bool hook = exitAfter >= 0 && console.EntriesDone() >= exitAfter;
        if (!hook && !platform::InterruptRequested()) {
            return;
        }
        exitRequested = true;
        interrupted = true;
        console.Line(hook ? "exit requested (test hook)" : "interrupted: saving and exiting");
        prompt.AnswerNext(true);
        form.Button4Click();
        prompt.ForgetNextAnswer();
    };
    platform::PumpFunction previousPump = platform::SetPump(watch);

    int status = kExitError;
    try {
        form.FormCreate();
        form.FormShow();
        if (!console.Closed()) {
            form.FormResize();  // the check's first step
            RunEventLoop();
        }
        bool verifyFound = false;
        if (options.verify && !console.Closed() && form.Lists &&
            (form.LastCheck() == CheckOutcome::FilesPending ||
             form.LastCheck() == CheckOutcome::NothingToUpdate)) {
            verifyFound = ReportInstallMismatches(console, form);
        }
        if (options.verify && !options.force) {
            // A check of the installation only: nothing is changed.
            status = verifyFound ? kExitNotUpToDate : HeadlessStatus(form, interrupted);
            if (!console.Closed()) {
                console.CloseWindow();
            }
            form.FormDestroy();
            ReportStatus(console, status);
            platform::SetPump(std::move(previousPump));
            platform::SetUserPrompt(previousPrompt);
            return status;
        }
        UpdateAndStart(form, console, prompt, options, interrupted);
        status = HeadlessStatus(form, interrupted);
        form.FormDestroy();
    } catch (const std::exception& e) {
        console.Line(std::string("error: ") + e.what());
        status = kExitError;
    }
    ReportStatus(console, status);

    platform::SetPump(std::move(previousPump));
    platform::SetUserPrompt(previousPrompt);
    return status;
}

}  // namespace orvane::app
