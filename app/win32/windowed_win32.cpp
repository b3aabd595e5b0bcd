// The windowed run on Windows: the skinned main window on the Windows API, driven by the
// launcher shell's TForm1. The window's events call TForm1's handlers; TForm1 tells the window
// what to show through IForm1View.

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/form1_view.h"
#include "app/tform1.h"
#if ORVANE_DEMO_HOOKS
#include "app/win32/demo_autorun_win32.h"
#endif
#include "app/win32/message_loop.h"
#include "app/windowed.h"
#include "platform/error.h"
#include "ui/dialogs.h"
#include "ui/dialogs_charset.h"
#include "ui/news_text.h"
#include "ui/web_links.h"
#include "ui/win32/dialogs_win32.h"
#include "ui/win32/main_window.h"
#include "ui/win32/prompt.h"
#include "ui/win32/text.h"

// After the headers above, which may bring in the socket headers that must come first.
#include <windows.h>

namespace orvane::app {
namespace {

const char* LabelName(Form1Label label) {
    return label == Form1Label::Label3 ? "Label3" : "Label4";
}

class Win32Form1View final : public IForm1View {
public:
    explicit Win32Form1View(ui::win32::MainWindow& window) : m_window(window) {}

    void Attach(TForm1* form) { m_form = form; }

    ScreenSize PrimaryScreenSize() override {
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    void MoveTo(int left, int top) override { m_window.Window().MoveWindowTo(left, top); }
    bool LoadSkin(const std::string& appDir) override { return m_window.LoadSkin(appDir); }

    void SetLabelText(Form1Label label, std::string_view text, platform::Charset charset) override {
        UsePlayerLanguage();
        m_window.SetLabelText(LabelName(label), text, charset);
    }
    void SetLabelVisible(Form1Label label, bool visible) override {
        m_window.Window().SetVisible(LabelName(label), visible);
    }
    void SetLabelTop(Form1Label label, int top) override {
        const RECT box = m_window.Window().Box(LabelName(label));
        m_window.Window().Move(LabelName(label), box.left, top);
    }
    void CentreOnGauge(Form1Label label) override { m_window.CentreOnGauge(LabelName(label)); }

    void SetGaugeMax(std::int64_t maximum) override {
        m_maximum = maximum;
        m_window.Window().SetGauge("Gauge1", m_maximum, m_progress);
    }
    void SetGaugeProgress(std::int64_t progress) override {
        m_progress = progress;
        m_window.Window().SetGauge("Gauge1", m_maximum, m_progress);
    }
    void SetGaugeVisible(bool visible) override { m_window.Window().SetVisible("Gauge1", visible); }
    void SetStatusText(std::string_view text) override { m_status.assign(text); }
    void SetButton1Enabled(bool enabled) override { m_button1Enabled = enabled; }
    void SetStartVisible(bool visible) override { m_window.Window().SetVisible("Image3", visible); }

    void PlaceNewsView() override { m_window.PlaceNewsView(); }
    void ShowNews(const std::string& path) override {
        m_window.Window().SetVisible("WebBrowser1", true);
        // A page that declares no charset is read in the player's language, as the Qt view
        // reads it.
        UsePlayerLanguage();
        const platform::Charset fallback =
            ui::CharsetOf(m_form ? m_form->LangCode : static_cast<char>(0));
        if (!m_window.ShowLocalPage(path, fallback))
            m_window.Window().ClearNewsPage("WebBrowser1");
    }

    void HideWindow() override { m_window.Window().Hide(); }
    void CloseWindow() override {
        if (m_closing)
            return;
        m_closing = true;
        if (m_form)
            m_form->FormClose();
        m_window.Window().Hide();
        PostQuitMessage(0);
    }
    void SetProgressToolTip(std::string_view text) override {
        m_window.SetProgressToolTip(text, platform::Charset::Ascii);
    }
    void SetProgressToolTip(std::string_view text, platform::Charset charset) override {
        m_window.SetProgressToolTip(text, charset);
    }

private:
    // Texts of no known form are drawn first in the faces of the player's Chinese.
    void UsePlayerLanguage() {
        if (m_form)
            m_window.Window().SetChineseForm(ui::win32::ChineseFormOfLanguage(m_form->LangCode));
    }

    ui::win32::MainWindow& m_window;
    TForm1* m_form = nullptr;
    std::int64_t m_maximum = 0;
    std::int64_t m_progress = 0;
    std::string m_status;
    bool m_button1Enabled = true;
    bool m_closing = false;
};

}  // namespace

int RunWindowed(const Options& options) {
    ui::win32::Win32Prompt prompt;
    platform::SetUserPrompt(&prompt);
    ui::win32::InstallWin32Pump();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int code = 0;
    try {
        ui::win32::MainWindow window(ui::win32::ToWide(kMainWindowTitle, 1252));
        ui::win32::Win32Dialogs dialogs(window.Handle());
        ui::ScopedDialogs scopedDialogs(dialogs);
        Win32Form1View view(window);
        TForm1 form(view, options.appDir);
        view.Attach(&form);

        ui::win32::SkinWindow::Events& on = window.Window().On();
        // Update, force update and the two web buttons act on release (any mouse button, over
        // the button or away from it), the start and exit buttons on a click (the left button
        // released over them), as in the Qt view.
        on.release = [&form](const std::string& button) {
            if (button == "Image2")
                form.Image2MouseUp();
            else if (button == "Image1")
                form.Image1MouseUp();
            else if (button == "Image7")
                form.Image7Click();
            else if (button == "Image6")
                form.Image6Click();
        };
        on.click = [&form](const std::string& button) {
            if (button == "Image3")
                form.Image3Click();
            else if (button == "Image4")
                form.Button4Click();
        };
        on.timer = [&form] { form.Timer1Timer(); };
        on.close = [&view] { view.CloseWindow(); };
        on.link = [&form](const std::string& href) {
            const std::string address = ui::NewsLinkAddress(href, form.AppDir);
            if (!address.empty())
                ui::OpenInBrowser(address, form.FtpConfig.Browser);
        };

#if ORVANE_DEMO_HOOKS
        std::unique_ptr<Win32DemoAutorun> autorun =
            Win32DemoAutorun::FromEnvironment(window, form, view);
#endif
        form.FormCreate();
        if (!window.Window().Destroyed()) {
            window.Window().Show();
            form.FormShow();
            form.FormResize();  // starts the check; its steps come as messages of the loop
            code = RunMessageLoop();
        }
        view.CloseWindow();
        form.FormDestroy();
#if ORVANE_DEMO_HOOKS
        if (autorun && autorun->Failed())
            code = 1;
#endif
    } catch (const Error& e) {
        // Only the program's own window descriptions can fail here: nothing to show without them.
        prompt.ShowError(e.what(), platform::Charset::Ascii);
        code = 1;
    }
    ui::win32::RemoveWin32Pump();
    platform::SetUserPrompt(nullptr);
    return code;
}

}  // namespace orvane::app
