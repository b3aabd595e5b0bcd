#pragma once

// A window for TForm1 that records what it is told, a prompt with scripted answers, and a game
// directory: enough to run the shell's handlers without a display.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1_view.h"
#include "app/tform1.h"
#include "platform/pump.h"
#include "platform/user_prompt.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"

namespace orvane::app {

// Puts a form in a state its machines own otherwise, for the tests of the handlers' guards.
struct FormHooks {
    // As if a run (Stage::Updating) or a forced run went on, or one had ended.
    static void SetRunState(TForm1& form, Stage stage, bool forcing) {
        form.Stage = stage;
        form.ForceUpdating = forcing;
    }
    static void ShowStart(TForm1& form) { form.ShowStart(); }
    static void EnableUpdateButton(TForm1& form) { form.SetButton1(true); }
    static void SetLocalListSaved(TForm1& form, bool saved) { form.LocalListSaved = saved; }
    // As a confirmed exit leaves it, without the close that follows.
    static void RequestAbort(TForm1& form) { form.AbortRequested = true; }
};

}  // namespace orvane::app

namespace orvane::app::test {

class FakeView final : public IForm1View {
public:
    // Not owned. It is null until the fixture sets it, because the view must exist before the form
    // that is built on it.
    TForm1* form = nullptr;
    ScreenSize screen{1024, 768};

    FormPosition moved{-9999, -9999};
    bool skinLoaded = false;
    std::string label3, label4;
    std::vector<std::string> label3History;
    bool label3Visible = false;
    int label3Top = 0, label4Top = 0;
    std::int64_t gaugeMax = 0, gaugeProgress = 0;
    std::vector<std::string> statusHistory;
    bool button1Enabled = true;
    bool startVisible = false;
    int newsPlaced = 0;
    std::vector<std::string> newsShown;
    bool hidden = false;
    int closeRequests = 0;
    std::vector<EntryProgress> entries;
    std::function<void(const EntryProgress&)> onEntryDone;
    std::vector<std::string> toolTips;  // the overall progress, each text as it was set

    ScreenSize PrimaryScreenSize() override { return screen; }
    void MoveTo(int left, int top) override { moved = {left, top}; }
    bool LoadSkin(const std::string&) override {
        skinLoaded = true;
        return true;
    }
    void SetLabelText(Form1Label label, std::string_view text, platform::Charset) override {
        if (label == Form1Label::Label3) {
            label3 = std::string(text);
            label3History.push_back(label3);
        } else {
            label4 = std::string(text);
        }
    }
    void SetLabelVisible(Form1Label label, bool visible) override {
        if (label == Form1Label::Label3) {
            label3Visible = visible;
        }
    }
    void SetLabelTop(Form1Label label, int top) override {
        (label == Form1Label::Label3 ? label3Top : label4Top) = top;
    }
    void CentreOnGauge(Form1Label) override {}
    void SetGaugeMax(std::int64_t maximum) override { gaugeMax = maximum; }
    void SetGaugeProgress(std::int64_t progress) override { gaugeProgress = progress; }
    void SetGaugeVisible(bool) override {}
    void SetStatusText(std::string_view text) override {
        statusHistory.push_back(std::string(text));
    }
    void SetButton1Enabled(bool enabled) override { button1Enabled = enabled; }
    void SetStartVisible(bool visible) override { startVisible = visible; }
    void PlaceNewsView() override { ++newsPlaced; }
    void ShowNews(const std::string& path) override { newsShown.push_back(path); }
    void HideWindow() override { hidden = true; }
    void CloseWindow() override {
        ++closeRequests;
        if (form) {
            form->FormClose();
        }
    }
    void SetProgressToolTip(std::string_view text) override { toolTips.emplace_back(text); }
    void ShowEntryDone(const EntryProgress& progress) override {
        entries.push_back(progress);
        if (onEntryDone) {
            onEntryDone(progress);
        }
    }

    bool SawLabel3(const std::string& text) const {
        for (const std::string& seen : label3History) {
            if (seen == text) {
                return true;
            }
        }
        return false;
    }
    bool SawStatus(const std::string& text) const {
        for (const std::string& seen : statusHistory) {
            if (seen == text) {
                return true;
            }
        }
        return false;
    }
};

// Message boxes recorded; questions answered from `answers` (No when it runs out).
class ScriptedPrompt final : public platform::IUserPrompt {
public:
    struct Box {
        std::string kind;
        std::string text;
        platform::Charset charset = platform::Charset::Ascii;
    };
    std::vector<Box> boxes;
    std::deque<bool> answers;
    // Runs after the question is recorded and before the answer is taken, so it may still fill
    // `answers`.
    std::function<void()> onQuestion;
    std::function<void()> onMessage;

    // SetUserPrompt hands back the prompt it replaces; the destructor needs it to restore the
    // state from before the test.
    ScriptedPrompt() : m_previous(platform::SetUserPrompt(this)) {}
    ~ScriptedPrompt() override { platform::SetUserPrompt(m_previous); }

    void ShowMessage(std::string_view text, platform::Charset charset) override {
        boxes.push_back({"message", std::string(text), charset});
        if (onMessage) {
            onMessage();
        }
    }
    // Recorded with its own kind, and unlike ShowMessage it runs no hook.
    void ShowError(std::string_view text, platform::Charset charset) override {
        boxes.push_back({"error", std::string(text), charset});
    }
    // Takes one answer per question from the front. With answers {true}, the first question gets
    // Yes and the second gets No.
    bool AskYesNo(std::string_view text, platform::Charset charset) override {
        boxes.push_back({"question", std::string(text), charset});
        if (onQuestion) {
            onQuestion();
        }
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> Texts(const std::string& kind) const {
        std::vector<std::string> texts;
        for (const Box& box : boxes) {
            if (box.kind == kind) {
                texts.push_back(box.text);
            }
        }
        return texts;
    }

private:
    platform::IUserPrompt* m_previous;
};

// Installs a pump for the lifetime of the object.
class ScopedPump {
public:
    // Tests declare this after the locals their pump captures, so the pump is taken out before
    // those locals go.
    explicit ScopedPump(platform::PumpFunction pump) : m_previous(platform::SetPump(pump)) {}
    ~ScopedPump() { platform::SetPump(m_previous); }
    ScopedPump(const ScopedPump&) = delete;
    ScopedPump& operator=(const ScopedPump&) = delete;

private:
    platform::PumpFunction m_previous;
};

// A form over a fresh game directory, with the fake view, the scripted prompt and scripted
// dialogs installed, and an exit function that records instead of ending the process.
struct FormFixture {
    orvane::test::TempDir dir;
    FakeView view;
    ScriptedPrompt prompt;
    ui::ScriptedDialogs dialogs;
    // Holds on to `dialogs`, so it must be declared after it.
    ui::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TForm1> form;
    std::vector<int> exits;

    FormFixture() {
        form = std::make_unique<TForm1>(view, dir.Path());
        // Only possible once the form exists; from here on CloseWindow reaches FormClose.
        view.form = form.get();
        // Captures `this`, so the fixture must stay where it was built.
        form->SetExitFunction([this](int code) { exits.push_back(code); });
    }
    ~FormFixture() {
        if (form) {
            // Runs in the destructor body, while the view, the prompt and `exits` are all still
            // alive for the form to call.
            form->FormDestroy();
        }
    }

    // FormCreate, then the language (the locale of the test machine does not decide it).
    void Create(char langCode = 'n') {
        form->FormCreate();
        if (!form->AgreementDeclined) {
            form->LangCode = langCode;
        }
    }
    // Runs the check's steps that wait in the queue of posted calls (there is no event loop
    // here), until the check has ended.
    void RunSteps() { platform::RunPostedCalls(); }
    // Runs the posted calls as a face's event loop does: the window's own events (the pump)
    // before each one, so a click a test makes from the pump comes between two steps.
    void RunLoop() {
        do {
            platform::Pump();
        } while (platform::RunOnePostedCall());
    }
    // Creation, show and the check, as the first timer tick after the show starts it.
    void CreateAndCheck(char langCode = 'n') {
        Create(langCode);
        form->FormShow();
        form->Timer1Timer();
        RunSteps();
    }
};

}  // namespace orvane::app::test
