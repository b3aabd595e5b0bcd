#include "ui/win32/main_window.h"

#include "platform/error.h"
#include "ui/skin_layout.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {

MainWindow::MainWindow(const std::wstring& title)
    : m_window(StoredForm(layout::kFormMain), title) {}

bool MainWindow::LoadSkin(const std::string& appDir) {
    try {
        m_window.LoadBackground(appDir);
        for (const char* button : {"Image2", "Image3", "Image1", "Image7", "Image6", "Image4"})
            m_window.LoadButtonSkin(button, appDir);
        m_window.LoadBannerIfPresent("Image9", appDir);
        m_window.LoadPictureSkin("Image5", appDir);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    return true;
}

void MainWindow::SetLabelText(const std::string& label, std::string_view text,
                              platform::Charset charset) {
    std::optional<ChineseForm> form;
    if (charset != platform::Charset::Ascii)
        form = ChineseFormOf(charset, ChineseForm::Traditional);
    m_window.SetLabelText(label, ToWide(text, charset), form);
    CentreOnGauge(label);
}

void MainWindow::SetProgressToolTip(std::string_view text, platform::Charset charset) {
    m_window.SetToolTip("Gauge1", ToWide(text, charset));
}

void MainWindow::CentreOnGauge(const std::string& label) {
    const RECT gauge = m_window.Box("Gauge1");
    const RECT box = m_window.Box(label);
    const int width = box.right - box.left;
    // A gauge from 100 to 300 and a label 50 wide give 100 + (200 - 50) / 2 = 175.
    m_window.Move(label, gauge.left + ((gauge.right - gauge.left) - width) / 2, box.top);
}

void MainWindow::PlaceNewsView() {
    // Read from the description, not the current box, so a view that was moved goes back.
    const ControlDescription& news = m_window.Form().Control("WebBrowser1");
    m_window.Move("WebBrowser1", news.left.value_or(0), news.top.value_or(0));
}

bool MainWindow::ShowLocalPage(const std::string& nativePath, platform::Charset fallback) {
    return m_window.ShowNewsPage("WebBrowser1", nativePath, CodePageOf(fallback));
}

}  // namespace orvane::ui::win32
