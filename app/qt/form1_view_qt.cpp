#include "app/qt/form1_view_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>

#include "app/tform1.h"
#include "ui/dialogs_charset.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/qt_prompt.h"
#include "ui/web_links.h"

namespace orvane::app {

QtForm1View::QtForm1View(ui::TForm1View& window) : m_window(window) {
    // The title a second copy looks for (the designed caption is "update").
    m_window.setWindowTitle(QString::fromUtf8(kMainWindowTitle.data(),
                                              static_cast<qsizetype>(kMainWindowTitle.size())));
    m_window.Gauge1->setRange(0, kGaugeSteps);
    m_window.Gauge1->setValue(0);
}

QtForm1View::~QtForm1View() = default;

void QtForm1View::Bind(TForm1& form) {
    m_form = &form;
    ui::TForm1View& w = m_window;
    connect(
        &w, &ui::TForm1View::formShow, this, [this] { m_form->FormShow(); }, Qt::QueuedConnection);
    connect(
        &w, &ui::TForm1View::formResize, this, [this] { m_form->FormResize(); },
        Qt::QueuedConnection);
    connect(w.Timer1, &QTimer::timeout, this, [this] { m_form->Timer1Timer(); });
    connect(&w, &ui::TForm1View::formClose, this, [this](QCloseEvent*) {
        m_closing = true;
        m_form->FormClose();
        // The event loop ends once control is back with it, also when the window was hidden
        // before (the game start) and so is not the last visible window being closed.
        QCoreApplication::quit();
    });
    // The image buttons: update and force update act on release, the start and exit buttons on
    // a click (left button released over them), the two web buttons on release.
    connect(w.Image2, &ui::TImageButton::released, this,
            [this](Qt::MouseButton) { m_form->Image2MouseUp(); });
    connect(w.Image1, &ui::TImageButton::released, this,
            [this](Qt::MouseButton) { m_form->Image1MouseUp(); });
    connect(w.Image7, &ui::TImageButton::released, this,
            [this](Qt::MouseButton) { m_form->Image7Click(); });
    connect(w.Image6, &ui::TImageButton::released, this,
            [this](Qt::MouseButton) { m_form->Image6Click(); });
    connect(w.Image3, &ui::TImageButton::clicked, this, [this] { m_form->Image3Click(); });
    connect(w.Image4, &ui::TImageButton::clicked, this, [this] { m_form->Button4Click(); });
    connect(w.Button1, &QPushButton::clicked, this, [this] { m_form->Button1Click(); });
    connect(w.Button4, &QPushButton::clicked, this, [this] { m_form->Button4Click(); });
    connect(w.WebBrowser1, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { OpenLink(url); });
}

QLabel* QtForm1View::Label(Form1Label label) const {
    return label == Form1Label::Label3 ? m_window.Label3 : m_window.Label4;
}

ScreenSize QtForm1View::PrimaryScreenSize() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return {screen->size().width(), screen->size().height()};
    return {};
}

void QtForm1View::MoveTo(int left, int top) {
    m_window.move(left, top);
}

bool QtForm1View::LoadSkin(const std::string& appDir) {
    return m_window.LoadSkin(appDir);
}

void QtForm1View::SetLabelText(Form1Label label, std::string_view text, platform::Charset charset) {
    m_window.SetLabelText(Label(label), text, charset);
}

void QtForm1View::SetLabelVisible(Form1Label label, bool visible) {
    Label(label)->setVisible(visible);
}

void QtForm1View::SetLabelTop(Form1Label label, int top) {
    QLabel* l = Label(label);
    l->move(l->x(), top);
}

void QtForm1View::CentreOnGauge(Form1Label label) {
    m_window.CentreOnGauge(Label(label));
}

void QtForm1View::SetGaugeMax(std::int64_t maximum) {
    m_gaugeMax = maximum;
    UpdateGauge();
}

void QtForm1View::SetGaugeProgress(std::int64_t progress) {
    m_gaugeProgress = progress;
    UpdateGauge();
}

void QtForm1View::UpdateGauge() {
    // The bar counts steps, not bytes: a byte total beyond an int still shows, and progress
    // beyond the maximum shows a full bar.
    int value = 0;
    if (m_gaugeMax > 0 && m_gaugeProgress > 0) {
        const std::int64_t shown = std::min(m_gaugeProgress, m_gaugeMax);
        value = static_cast<int>(static_cast<long double>(shown) * kGaugeSteps /
                                 static_cast<long double>(m_gaugeMax));
    }
    m_window.Gauge1->setValue(value);
}

void QtForm1View::SetGaugeVisible(bool visible) {
    m_window.Gauge1->setVisible(visible);
}

void QtForm1View::SetStatusText(std::string_view text) {
    m_window.StatusBar1->showMessage(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void QtForm1View::SetButton1Enabled(bool enabled) {
    m_window.Button1->setEnabled(enabled);
}

void QtForm1View::SetStartVisible(bool visible) {
    m_window.Image3->setVisible(visible);
    if (visible)
        m_window.Image3->raise();
}

void QtForm1View::PlaceNewsView() {
    m_window.PlaceNewsView();
}

void QtForm1View::ShowNews(const std::string& path) {
    const platform::Charset fallback =
        ui::CharsetOf(m_form ? m_form->LangCode : static_cast<char>(0));
    m_window.WebBrowser1->show();
    if (!m_window.ShowLocalPage(path, fallback)) {
        // No page (missing, unreadable, too large): an empty view rather than an old page.
        m_window.WebBrowser1->clear();
    }
    ++m_newsShown;
}

void QtForm1View::HideWindow() {
    m_window.hide();
}

void QtForm1View::CloseWindow() {
    if (m_closing)
        return;
    m_window.close();
}

void QtForm1View::SetProgressToolTip(std::string_view text) {
    ShowProgressToolTip(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void QtForm1View::SetProgressToolTip(std::string_view text, platform::Charset charset) {
    // The overall progress comes in the player's language: Big5, GB2312 or ASCII.
    ShowProgressToolTip(ui::DecodeText(text, charset));
}

void QtForm1View::ShowProgressToolTip(const QString& text) {
    QProgressBar* gauge = m_window.Gauge1;
    // A tip already on screen keeps the text it was shown with while the mouse rests, so the
    // gauge's own tip, if that is the one showing, gets the new text in place.
    const bool showing = QToolTip::isVisible() && !gauge->toolTip().isEmpty() &&
                         QToolTip::text() == gauge->toolTip();
    gauge->setToolTip(text);
    if (showing && QToolTip::text() != text) {
        QToolTip::showText(QCursor::pos(), text, gauge);
    }
}

void QtForm1View::OpenLink(const QUrl& url) {
    // A link within the page scrolls to its anchor; a web address opens in the player's
    // browser. Anything else (local files, other schemes) opens nothing: the page comes from a
    // server, and its links must not become commands on the player's machine.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        m_window.WebBrowser1->scrollToAnchor(url.fragment());
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    ui::OpenInBrowser(address, m_form ? m_form->FtpConfig.Browser : std::string());
}

}  // namespace orvane::app
