/*
 * Turns the form's calls into text on one stream and answers its questions without a player. Text
 * passes through ToUtf8, which converts it from its charset, and PrintableText, which replaces
 * control characters, before it is written and flushed. ConsolePrompt and both dialogs hold a
 * reference to the ConsoleView and write through it, so the view has to outlive them. On a
 * terminal the view may leave a live transfer line open at the cursor; Line and Raw erase it
 * first, so new output should go through them.
 */
#include "app/console_face.h"

#include <filesystem>

#include "app/tform1.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "ui/dialogs_charset.h"

namespace orvane::app {

namespace {

// The prefix of every line the console face writes.
constexpr std::string_view kLinePrefix = "orvane: ";

std::string AsciiOnly(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte < 0x80 && (byte >= 0x20 || c == '\n' || c == '\t')) ? c : '?';
    }
    return text;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, platform::Charset charset) {
    int codePage = 0;
    switch (charset) {
        case platform::Charset::Ascii:
            return AsciiOnly(bytes);
        case platform::Charset::Big5:
            codePage = platform::kCodePageBig5;
            break;
        case platform::Charset::Gb2312:
            codePage = platform::kCodePageGbk;  // GB2312 is a part of it
            break;
    }
    // The usual case, the whole text in one call. When it fails, the loop below limits the loss to
    // the characters that do not decode.
    if (std::optional<std::string> text = platform::AnsiToUtf8(bytes, codePage)) {
        return *text;
    }
    // A damaged text: convert what decodes, character by character.
    std::string text;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t next = platform::NextCharPos(bytes, pos, codePage);
        const std::string_view character = bytes.substr(pos, next - pos);
        if (std::optional<std::string> one = platform::AnsiToUtf8(character, codePage)) {
            text += *one;
        } else {
            // One mark for the whole character, even when it has two bytes.
            text += '?';
        }
        // Moves on by at least one byte, so the loop ends even if NextCharPos returns the position
        // it was given.
        pos = next > pos ? next : pos + 1;
    }
    return text;
}

std::string PrintableText(std::string_view text, bool keepLineBreaks) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        const auto byte = static_cast<unsigned char>(c);
        const bool next = pos + 1 < text.size();
        if (keepLineBreaks && (c == '\n' || c == '\t')) {
            shown += c;
        } else if (keepLineBreaks && c == '\r' && next && text[pos + 1] == '\n') {
            // CR LF ends a line as LF does; the LF follows.
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += '?';
        } else if (byte == 0xC2 && next && static_cast<unsigned char>(text[pos + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[pos + 1]) <= 0x9F) {
            // U+0080 to U+009F: the C1 controls, C2 80 to C2 9F in UTF-8.
            shown += '?';
            // Steps over the second byte of the pair, which would otherwise be copied as a stray
            // continuation byte.
            ++pos;
        } else {
            shown += c;
        }
    }
    return shown;
}

// --- ConsoleView ----------------------------------------------------------------------------

ScreenSize ConsoleView::PrimaryScreenSize() {
    // There is no screen to measure, so the form's own size is given; a form centred on it would
    // sit at 0, 0.
    return {kFormWidth, kFormHeight};
}

void ConsoleView::MoveTo(int, int) {}

bool ConsoleView::LoadSkin(const std::string&) {
    return true;  // nothing is drawn
}

void ConsoleView::SetLabelText(Form1Label label, std::string_view text, platform::Charset charset) {
    const std::string utf8 = ToUtf8(text, charset);
    if (label == Form1Label::Label3) {
        // Setting the same text again writes no second line. m_label3 starts empty, so an empty
        // first text writes nothing either.
        if (utf8 != m_label3) {
            m_label3 = utf8;
            Line(utf8);
        }
        return;
    }
    // Label4: the running transfer, redrawn in place on a terminal only.
    if (m_terminal) {
        std::fputs("\r", m_out);
        // fputs needs a closing NUL. data() has one here because kLinePrefix covers a whole string
        // literal; a view of part of a string would not do.
        std::fputs(kLinePrefix.data(), m_out);
        std::fputs(PrintableText(utf8).c_str(), m_out);
        // Erases the rest of the old line, which shows when the new text is shorter. The cursor
        // stands after the new text at this point, so that text stays.
        std::fputs("\x1b[K", m_out);
        // The run's overall progress after the transfer, cleared by the next redraw.
        if (!m_overall.empty()) {
            // m_overall has already been through PrintableText in SetProgressToolTip.
            std::fputs(("  (" + m_overall + ")").c_str(), m_out);
        }
        // The live line has no line feed, so a buffered stream could hold it back without this
        // flush.
        std::fflush(m_out);
        m_liveLineShown = true;
    }
}

// These window calls have no counterpart on a console. Progress reaches the player through
// SetLabelText, ShowEntryDone and SetProgressToolTip instead.
void ConsoleView::SetLabelVisible(Form1Label, bool) {}
void ConsoleView::SetLabelTop(Form1Label, int) {}
void ConsoleView::CentreOnGauge(Form1Label) {}
void ConsoleView::SetGaugeMax(std::int64_t) {}
void ConsoleView::SetGaugeProgress(std::int64_t) {}
void ConsoleView::SetGaugeVisible(bool) {}
void ConsoleView::SetStatusText(std::string_view) {}
void ConsoleView::SetButton1Enabled(bool) {}
void ConsoleView::SetStartVisible(bool) {}
void ConsoleView::PlaceNewsView() {}
void ConsoleView::ShowNews(const std::string&) {}
void ConsoleView::HideWindow() {}

void ConsoleView::CloseWindow() {
    if (m_closed) {
        return;
    }
    // Set before FormClose runs, so a CloseWindow made from inside it returns at once and the form
    // is not closed twice.
    m_closed = true;
    if (m_form) {
        m_form->FormClose();
    }
}

void ConsoleView::ShowEntryDone(const EntryProgress& progress) {
    // Counts kept entries and those not updated as well, so EntriesDone is not the number of files
    // replaced.
    ++m_entriesDone;
    // index counts from zero: index 0 of 12 shows as [1/12].
    std::string text = "[" + std::to_string(progress.index + 1) + "/" +
                       std::to_string(progress.count) + "] " +
                       ToUtf8(progress.localName, platform::Charset::Big5);
    // Tested before applied, so an entry with both flags set reads as kept.
    if (progress.kept) {
        text += ": already installed, kept";
    } else if (progress.applied) {
        text += ": updated";
    } else {
        text += ": not updated";
        if (!progress.reason.empty()) {
            text += " (" + ToUtf8(progress.reason, platform::Charset::Big5) + ")";
        }
    }
    Line(text);
}

void ConsoleView::SetProgressToolTip(std::string_view text, platform::Charset charset) {
    m_overall = PrintableText(ToUtf8(text, charset));
    if (m_terminal) {
        return;  // shown with the next redraw of the live line
    }
    // A log is not a screen: a line now and then tells how far a long run has come.
    constexpr auto kProgressLineInterval = std::chrono::seconds(10);
    const auto now = std::chrono::steady_clock::now();
    // A time of zero means no call has come yet. With calls at 0, 4, 10 and 15 seconds, the first
    // starts the clock, the one at 10 writes a line and the other two write nothing.
    if (m_overallLine == std::chrono::steady_clock::time_point{}) {
        m_overallLine = now;  // the first line after the first interval, not at the start
        return;
    }
    if (now - m_overallLine >= kProgressLineInterval) {
        m_overallLine = now;
        Line("progress: " + m_overall);
    }
}

void ConsoleView::Line(std::string_view text) {
    ClearLiveLine();
    std::string line(kLinePrefix);
    // The prefix and the line feed stay outside PrintableText, which would turn the line feed into
    // '?'.
    line += PrintableText(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), m_out);
    std::fflush(m_out);
}

// Adds neither prefix nor final line feed; the caller ends the text itself.
void ConsoleView::Raw(std::string_view text) {
    ClearLiveLine();
    const std::string shown = PrintableText(text, true);
    std::fwrite(shown.data(), 1, shown.size(), m_out);
    std::fflush(m_out);
}

void ConsoleView::ClearLiveLine() {
    // The flag is set on a terminal only, so these escape codes do not get into a log.
    if (m_liveLineShown) {
        std::fputs("\r\x1b[K", m_out);
        m_liveLineShown = false;
    }
}

// --- ConsolePrompt --------------------------------------------------------------------------

void ConsolePrompt::ShowMessage(std::string_view text, platform::Charset charset) {
    // A box of several lines (the servers tried, the files not applied) is a line each.
    const std::string utf8 = ToUtf8(text, charset);
    // Split before Line is called, since Line would show each line feed as '?'. The view points
    // into utf8, which must stay unchanged during the loop.
    std::string_view rest = utf8;
    for (;;) {
        const std::size_t end = rest.find('\n');
        // On the last line end is npos and substr takes all that is left. An empty text therefore
        // still writes one line.
        m_view.Line(rest.substr(0, end));
        if (end == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(end + 1);
    }
}

void ConsolePrompt::ShowError(std::string_view text, platform::Charset charset) {
    m_view.Line("error: " + ToUtf8(text, charset));
}

bool ConsolePrompt::AskYesNo(std::string_view text, platform::Charset charset) {
    bool answer = m_answerYes;
    // An answer from AnswerNext goes before the fixed one and is used up here. With a fixed no and
    // AnswerNext(true), the first question gets yes and the second no.
    if (m_next) {
        answer = *m_next;
        m_next.reset();
    }
    m_view.Line(ToUtf8(text, charset) + (answer ? " -> yes" : " -> no (--yes answers yes)"));
    return answer;
}

// --- ConsoleDialogs -------------------------------------------------------------------------

namespace {

class ConsoleServerDialog final : public ui::IServerDialog {
public:
    ConsoleServerDialog(ConsoleView& view, const std::string& appDir, char langCode)
        : m_view(view) {
        m_model.Load(appDir, langCode);
        // Nothing remembered: the first server, not the dialog's second entry.
        const std::string choice = appDir + std::string(ui::kServerChoiceName);
        // Comes after Load, which fills the model. When the choice file exists, the selection Load
        // made stands.
        if (m_model.ServersLoaded() && !platform::FileExists(platform::NativePath(choice))) {
            m_model.Select(0);
        }
    }
    const ui::ServerDialogModel& Model() const override { return m_model; }
    bool ShowModal() override {
        // The choice is taken as it stands and not stored: a script never changes what the
        // player chose.
        const int selected = m_model.SelectedIndex();
        // Guards the index: with no selection, or one past the list, no line is written, and the
        // dialog still returns true.
        if (selected >= 0 && selected < m_model.EntryCount()) {
            const text::LocalText& entry = m_model.Entries()[static_cast<std::size_t>(selected)];
            m_view.Line("server: " + ToUtf8(entry.bytes, ui::CharsetOf(entry)));
        }
        return true;
    }

private:
    ConsoleView& m_view;
    ui::ServerDialogModel m_model;
};

class ConsoleAgreementDialog final : public ui::IAgreementDialog {
public:
    ConsoleAgreementDialog(ConsoleView& view, bool accept) : m_view(view), m_accept(accept) {}
    // Has to be called before ShowModal, which otherwise shows an empty agreement.
    void SetAgreementText(const std::string& text) override { m_text = text; }
    bool ShowModal() override {
        m_view.Line("agreement:");
        std::string text = ToUtf8(m_text, ui::AgreementCharset());
        // Raw adds no line feed, so without this one the accepted line would follow on the
        // agreement's last line.
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        m_view.Raw(text);
        m_view.Line(m_accept ? "agreement accepted (--yes)"
                             : "agreement not accepted: run with --yes to accept it");
        return m_accept;
    }

private:
    ConsoleView& m_view;
    bool m_accept;
    std::string m_text;
};

}  // namespace

std::unique_ptr<ui::IServerDialog> ConsoleDialogs::CreateServerDialog(const std::string& appDir,
                                                                      char langCode) {
    return std::make_unique<ConsoleServerDialog>(m_view, appDir, langCode);
}

// The setup is not used: the text comes through SetAgreementText and the answer from
// m_acceptAgreement.
std::unique_ptr<ui::IAgreementDialog> ConsoleDialogs::CreateAgreementDialog(
    const ui::AgreementDialogSetup&) {
    return std::make_unique<ConsoleAgreementDialog>(m_view, m_acceptAgreement);
}

}  // namespace orvane::app
