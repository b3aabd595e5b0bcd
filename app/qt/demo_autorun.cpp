#include "app/qt/demo_autorun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/qt/form1_view_qt.h"
#include "app/tform1.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/server_dialog_view.h"

namespace orvane::app {

namespace {

constexpr int kPollMs = 100;
constexpr int kSettlePolls = 10;        // one second between steps
constexpr int kGiveUpPolls = 120 * 10;  // two minutes

// A left click on the widget's centre, through the same events a mouse sends.
void Click(QWidget* widget) {
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers directly and returns only when the widget has handled the event,
    // including any modal dialog the handler opens.
    QCoreApplication::sendEvent(widget, &press);
    // The last button argument is the state after the event: the left button for the press, none
    // for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace

std::unique_ptr<DemoAutorun> DemoAutorun::FromEnvironment(QtForm1View& view, TForm1& form) {
    // Any value other than exactly "1" gives a null pointer, so the caller must expect one.
    if (qEnvironmentVariable("ORVANE_DEMO_AUTORUN") != QLatin1String("1"))
        return nullptr;
    return std::make_unique<DemoAutorun>(view, form,
                                         qEnvironmentVariable("ORVANE_DEMO_SCREENSHOTS"));
}

DemoAutorun::DemoAutorun(QtForm1View& view, TForm1& form, QString screenshotDir)
    : m_view(view), m_form(form), m_screenshotDir(std::move(screenshotDir)) {
    m_poll = new QTimer(this);
    // The pauses and the time limit are counted in polls, so changing this interval changes them
    // as well.
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &DemoAutorun::Poll);
    m_poll->start();
}

DemoAutorun::~DemoAutorun() = default;

void DemoAutorun::Shoot(const char* name) {
    // With no folder set, screenshots are simply skipped and the run goes on.
    if (m_screenshotDir.isEmpty())
        return;
    QDir().mkpath(m_screenshotDir);
    QWidget& window = m_view.Window();
    QWidget* target =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
    // On a real display the screen's pixels, so the outline shows; elsewhere the widget.
    QPixmap shot;
    // "xcb" is Qt's X11 platform. Window 0 stands for the whole screen there, so the rectangle
    // taken is the frame's, in screen coordinates.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && target->windowHandle()) {
        const QRect r = target->frameGeometry();
        shot = target->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    } else {
        shot = target->grab();
    }
    const QString path = QDir(m_screenshotDir).filePath(QString::fromLatin1(name) + ".png");
    if (shot.save(path))
        std::fprintf(stderr, "demo: screenshot %s\n", qPrintable(path));
}

void DemoAutorun::Press(QWidget* button, const char* name) {
    std::fprintf(stderr, "demo: pressing %s\n", name);
    // Set before the click, because a dialog opened by it lets Poll run again before Click
    // returns.
    m_settle = kSettlePolls;
    Click(button);
}

void DemoAutorun::Poll() {
    if (++m_polls > kGiveUpPolls) {
        std::fprintf(stderr, "demo: the run did not end within two minutes; closing\n");
        m_failed = true;
        m_poll->stop();
        m_view.CloseWindow();
        return;
    }
    // A box or the server dialog is open: this runs in its modal loop.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        std::fprintf(stderr, "demo: message box: %s\n", qPrintable(box->text()));
        Shoot("message");
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
            yes->click();
            return;
        }
        // A message is something that went wrong in a demo.
        m_failed = true;
        QAbstractButton* close = box->button(QMessageBox::Ok);
        if (!close)
            close = box->button(QMessageBox::Abort);
        if (!close)
            close = box->defaultButton();
        if (close)
            close->click();
        else
            box->reject();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (qobject_cast<ui::TForm2View*>(modal) && !m_serverConfirmed) {
            if (m_settle == 0) {
                m_settle = kSettlePolls;
                return;
            }
            if (--m_settle > 0)
                return;
            Shoot("server-dialog");
            if (auto* confirm = modal->findChild<ui::TImageButton*>(QStringLiteral("Image1c"))) {
                m_serverConfirmed = true;
                Press(confirm, "the server dialog's confirm button");
            }
        }
        return;
    }
    if (m_settle > 0) {
        --m_settle;
        return;
    }
    ui::TForm1View& window = m_view.Window();
    if (m_form.StartShown() && !m_startPressed && window.isVisible()) {
        // Let the finished run settle on screen first.
        if (m_startSeen++ < kSettlePolls)
            return;
        Shoot(m_updatePressed ? "main-after-update" : "main-up-to-date");
        m_startPressed = true;
        Press(window.Image3, "start");
        return;
    }
    if (!m_updatePressed && m_form.LastCheck() == CheckOutcome::FilesPending &&
        m_form.UpdateButtonEnabled()) {
        Shoot("main-before-update");
        m_updatePressed = true;
        Press(window.Image2, "update");
        return;
    }
    // A check still running reads as failed until it succeeds.
    if (!m_form.CheckRunning() && m_form.LastCheck() == CheckOutcome::Failed) {
        std::fprintf(stderr, "demo: the check failed; closing\n");
        Shoot("main-check-failed");
        m_failed = true;
        m_poll->stop();
        m_view.CloseWindow();
    }
}

}  // namespace orvane::app
