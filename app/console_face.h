#pragma once

// The console face of TForm1 for headless mode: the window, the message boxes and the two
// dialogs on standard error. Texts are written in UTF-8, converted from their Big5 or GB2312
// bytes.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/form1_view.h"
#include "platform/user_prompt.h"
#include "ui/dialogs.h"

namespace orvane::app {

class TForm1;

// `bytes` in `charset` as UTF-8. Bytes that do not decode become '?', so a damaged text still
// shows what it can.
std::string ToUtf8(std::string_view bytes, platform::Charset charset);

// UTF-8 `text` as the console shows it: a control character (C0 such as NUL, CR or ESC, DEL,
// and C1 such as U+009B, which some terminals take for ESC [) becomes '?', so a name or text
// from a server or a list can neither end a line early nor act on the terminal. With
// `keepLineBreaks` (a text of several lines) LF and tab stay, and CR LF becomes LF.
std::string PrintableText(std::string_view text, bool keepLineBreaks = false);

// The window on a console: Label3's texts become lines, Label4's progress a live line when
// the stream is a terminal, each entry of a run a line of its own. Closing runs FormClose.
class ConsoleView final : public IForm1View {
public:
    ConsoleView(std::FILE* out, bool terminal) : m_out(out), m_terminal(terminal) {}

    // The form whose FormClose the close runs.
    void SetForm(TForm1* form) { m_form = form; }
    bool Closed() const { return m_closed; }
    // Entries of update runs done so far.
    int EntriesDone() const { return m_entriesDone; }

    ScreenSize PrimaryScreenSize() override;
    void MoveTo(int left, int top) override;
    bool LoadSkin(const std::string& appDir) override;
    void SetLabelText(Form1Label label, std::string_view text, platform::Charset charset) override;
    void SetLabelVisible(Form1Label label, bool visible) override;
    void SetLabelTop(Form1Label label, int top) override;
    void CentreOnGauge(Form1Label label) override;
    void SetGaugeMax(std::int64_t maximum) override;
    void SetGaugeProgress(std::int64_t progress) override;
    void SetGaugeVisible(bool visible) override;
    void SetStatusText(std::string_view text) override;
    void SetButton1Enabled(bool enabled) override;
    void SetStartVisible(bool visible) override;
    void PlaceNewsView() override;
    void ShowNews(const std::string& path) override;
    void HideWindow() override;
    void CloseWindow() override;
    void ShowEntryDone(const EntryProgress& progress) override;
    using IForm1View::SetProgressToolTip;
    // The run's overall progress: on a terminal beside the live transfer line, otherwise a
    // line of its own at most every ten seconds.
    void SetProgressToolTip(std::string_view text, platform::Charset charset) override;

    // Writes one line ("orvane: " + text, through PrintableText), clearing a live line first.
    void Line(std::string_view text);
    // Writes a text of several lines (the agreement) through PrintableText keeping its line
    // breaks, clearing a live line first.
    void Raw(std::string_view text);

private:
    void ClearLiveLine();

    std::FILE* m_out;
    bool m_terminal;
    TForm1* m_form = nullptr;
    bool m_closed = false;
    int m_entriesDone = 0;
    bool m_liveLineShown = false;
    std::string m_label3;
    std::string m_overall;  // the overall progress, UTF-8
    std::chrono::steady_clock::time_point m_overallLine{};
};

// Message boxes as lines; questions answered by a fixed answer (--yes), or once by a given one.
class ConsolePrompt final : public platform::IUserPrompt {
public:
    ConsolePrompt(ConsoleView& view, bool answerYes) : m_view(view), m_answerYes(answerYes) {}

    // The next question only is answered `answer` (the force question under --force).
    void AnswerNext(bool answer) { m_next = answer; }
    void ForgetNextAnswer() { m_next.reset(); }

    void ShowMessage(std::string_view text, platform::Charset charset) override;
    void ShowError(std::string_view text, platform::Charset charset) override;
    bool AskYesNo(std::string_view text, platform::Charset charset) override;

private:
    ConsoleView& m_view;
    bool m_answerYes;
    std::optional<bool> m_next;
};

// The server dialog takes the remembered server (isp1.dat; the first line when none is
// remembered) without asking and without storing a choice; the agreement is shown as text
// and accepted only under --yes.
class ConsoleDialogs final : public ui::IDialogs {
public:
    ConsoleDialogs(ConsoleView& view, bool acceptAgreement)
        : m_view(view), m_acceptAgreement(acceptAgreement) {}

    std::unique_ptr<ui::IServerDialog> CreateServerDialog(const std::string& appDir,
                                                          char langCode) override;
    std::unique_ptr<ui::IAgreementDialog> CreateAgreementDialog(
        const ui::AgreementDialogSetup& setup) override;

private:
    ConsoleView& m_view;
    bool m_acceptAgreement;
};

}  // namespace orvane::app
