#pragma once

#include <QWidget>
#include <string>
#include <string_view>

#include "platform/user_prompt.h"
#include "ui/qt/gauge.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTextBrowser;
class QTimer;

namespace orvane::ui {

class TCoolForm;
class TImageButton;
class TPictureBox;

// The main window TForm1 as designed: every control at its place with its designed pictures,
// fonts and colours, the stored outline applied and the window borderless. It holds no update
// logic; the launcher shell gives it its state and handlers through the controls and signals.
class TForm1View : public QWidget {
    Q_OBJECT

public:
    // Builds the window from its stored description (resources/forms/tform1.json): every
    // control at its place with its designed pictures, fonts and colours, the outline applied.
    // Throws orvane::Error when the program's own description is broken.
    explicit TForm1View(QWidget* parent = nullptr);
    ~TForm1View() override;

    // Loads the skin from `appDir` (native, with trailing separator) and lays out the controls:
    // background, the six buttons' up bitmaps, a banner FTP\FTP_Bar<r>.bmp when it exists, the
    // progress frame. A background or button bitmap that cannot be loaded is reported through
    // the message seam and ends the set-up at that step: false.
    bool LoadSkin(const std::string& appDir);

    // Shows a local HTML file (bulletin.htm) in the news view. The page's own charset
    // declaration decides its encoding; a page without one is read as `fallback`. Pictures and
    // links relative to the page resolve beside it. False, leaving the view as it was, when the
    // file cannot be read or is larger than 16 MiB.
    bool ShowLocalPage(const std::string& nativePath, platform::Charset fallback);

    // Puts the news view at its place (left 22, top 164, right 675, bottom 498).
    void PlaceNewsView();
    // Sets a label's left edge so that it is centred over Gauge1 (its top is untouched).
    void CentreOnGauge(QLabel* label);
    // Shows a text of legacy bytes in Label3 or Label4, sized to it and centred over Gauge1.
    void SetLabelText(QLabel* label, std::string_view text, platform::Charset charset);

    // The controls, by their design names.
    TCoolForm* CoolForm1 = nullptr;
    TPictureBox* Image8 = nullptr;        // fixed picture, top-left
    TPictureBox* Image9 = nullptr;        // banner, 657 x 119 box
    TPictureBox* Image5 = nullptr;        // progress frame, never shown
    QTextBrowser* WebBrowser1 = nullptr;  // news view (local bulletin.htm)
    TGauge* Gauge1 = nullptr;
    QLabel* Label3 = nullptr;          // status, hidden at first
    QLabel* Label4 = nullptr;          // percent or bytes over the gauge
    TImageButton* Image2 = nullptr;    // update
    TImageButton* Image3 = nullptr;    // start the game, hidden at first, over Image2
    TImageButton* Image1 = nullptr;    // force update
    TImageButton* Image7 = nullptr;    // account page
    TImageButton* Image6 = nullptr;    // home page
    TImageButton* Image4 = nullptr;    // exit
    QPushButton* Button1 = nullptr;    // hidden; carries the update, its enabled state gates it
    QPushButton* Button4 = nullptr;    // hidden; carries the exit
    QListWidget* ListBox1 = nullptr;   // hidden
    QListWidget* ListBox3 = nullptr;   // hidden
    QStatusBar* StatusBar1 = nullptr;  // hidden, 1 x 1
    QTimer* Timer1 = nullptr;          // 1000 ms, started with the window

signals:
    // Window events for the launcher shell.
    void formShow();
    void formResize();
    // The window is asked to close; a slot may ignore() the event.
    void formClose(QCloseEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orvane::ui
