#pragma once

// The main window on Qt: what TForm1 tells its window, carried out on the designed window
// ui::TForm1View, and the window's events handed to TForm1's handlers.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/form1_view.h"

class QLabel;
class QString;
class QUrl;

namespace orvane::ui {
class TForm1View;
}

namespace orvane::app {

class TForm1;

class QtForm1View final : public QObject, public IForm1View {
    Q_OBJECT

public:
    // The number of steps of the gauge: a byte total of any size is scaled to it.
    static constexpr int kGaugeSteps = 10000;

    // Titles the window kMainWindowTitle. `window` must outlive this object.
    explicit QtForm1View(ui::TForm1View& window);
    ~QtForm1View() override;

    // Hands the window's events to `form`'s handlers from now on (its show, resize and close,
    // Timer1's ticks, the image buttons and the hidden buttons, links in the news view).
    // Show and resize reach the form from the event loop, never from inside show(), so the
    // check they start (and the modal dialogs it opens) runs with the window on screen.
    void Bind(TForm1& form);

    ui::TForm1View& Window() { return m_window; }
    // The gauge's last maximum and progress as TForm1 gave them.
    std::int64_t GaugeMax() const { return m_gaugeMax; }
    std::int64_t GaugeProgress() const { return m_gaugeProgress; }
    // True once a close was requested or the window system closed the window.
    bool Closing() const { return m_closing; }
    // How often the news view was shown (the last step of a check that succeeded).
    int NewsShownCount() const { return m_newsShown; }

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
    void SetProgressToolTip(std::string_view text) override;
    void SetProgressToolTip(std::string_view text, platform::Charset charset) override;

private:
    QLabel* Label(Form1Label label) const;
    void UpdateGauge();
    void ShowProgressToolTip(const QString& text);
    void OpenLink(const QUrl& url);

    ui::TForm1View& m_window;
    TForm1* m_form = nullptr;
    std::int64_t m_gaugeMax = 0;
    std::int64_t m_gaugeProgress = 0;
    int m_newsShown = 0;
    bool m_closing = false;
};

}  // namespace orvane::app
