// The main window's Qt face: what TForm1 tells the window lands on the designed controls, and
// the window's events reach TForm1's handlers. Offscreen, with the message, dialog and
// process-start seams recording instead of showing or starting anything.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/form1_view_qt.h"
#include "app/tform1.h"
#include "platform/process.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/qt_pump.h"

namespace orvane::app {
namespace {

using test::TempDir;

// Runs the event loop until `done` holds; false when it does not within a generous limit
// (a working program is far quicker, so the limit only ends a hung run).
template <typename Done>
bool WaitFor(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

void CopySkin(const TempDir& game) {
    const QDir skin(QStringLiteral(ORVANE_SOURCE_DIR "/resources/skin/FTP"));
    QDir().mkpath(QString::fromStdString(game.Path() + "FTP"));
    for (const QString& name : skin.entryList(QDir::Files))
        QFile::copy(skin.filePath(name), QString::fromStdString(game.Path() + "FTP/") + name);
}

// The window, its face and TForm1 for a game directory, with every seam recording.
class QtFace : public ::testing::Test {
protected:
    QtFace() : m_dialogs(m_scripted) {
        CopySkin(game);
        ui::InstallQtPump();
        platform::SetStartRecorder([this](const platform::StartRequest& request) {
            starts.push_back(request);
            return true;
        });
    }
    ~QtFace() override {
        platform::SetStartRecorder({});
        ui::RemoveQtPump();
    }

    // Creates the window, its face and TForm1 (FormCreate has run).
    void Create() {
        form.reset();
        view.reset();
        window = std::make_unique<ui::TForm1View>();
        view = std::make_unique<QtForm1View>(*window);
        form = std::make_unique<TForm1>(*view, game.Path());
        form->SetExitFunction([this](int code) { exitCodes.push_back(code); });
        view->Bind(*form);
        form->FormCreate();
    }

    TempDir game;
    test::RecordingPrompt prompt;
    ui::ScriptedDialogs m_scripted;
    ui::ScopedDialogs m_dialogs;
    std::vector<platform::StartRequest> starts;
    std::vector<int> exitCodes;
    std::unique_ptr<ui::TForm1View> window;
    std::unique_ptr<QtForm1View> view;
    std::unique_ptr<TForm1> form;
};

TEST_F(QtFace, CreatesTheWindowTitledForTheSingleInstanceRuleAndPlacesIt) {
    Create();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("OVftpup"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const FormPosition at = FormPlacement({screen.width(), screen.height()});
    EXPECT_EQ(window->pos(), QPoint(at.left, at.top));
    // The skin came from the game directory, and the start button waits hidden.
    EXPECT_EQ(window->Image2->CurrentName(), "Ftp\\FTP_cool_a_D_001b.bmp");
    EXPECT_EQ(window->Image4->CurrentName(), "Ftp\\FTP_cool_d_D_001b.bmp");
    EXPECT_FALSE(window->Image3->isVisibleTo(window.get()));
}

// Show and resize reach TForm1 from the event loop, and the check starts exactly once.
TEST_F(QtFace, ShowingTheWindowStartsTheCheckOnceFromTheEventLoop) {
    Create();
    ASSERT_TRUE(form->CheckPending());
    window->Timer1->setInterval(10);
    window->show();
    // Nothing ran inside show() itself.
    EXPECT_TRUE(form->CheckPending());
    ASSERT_TRUE(WaitFor([&] { return !form->CheckPending(); }));
    ASSERT_TRUE(WaitFor([&] { return !form->TimerArmed(); }));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QtFace, LabelsShowTheirLegacyTextCentredOverTheGauge) {
    Create();
    struct Case {
        Form1Label label;
        std::string bytes;
        platform::Charset charset;
        QString shown;
    };
    const Case cases[] = {
        {Form1Label::Label3,
         "\xB3\x73\xBD\x75\xA4\xA4"
         "1...",
         platform::Charset::Big5, QStringLiteral(u"連線中1...")},
        {Form1Label::Label3, "\xC1\xAC\xCF\xDF\xD6\xD0...", platform::Charset::Gb2312,
         QStringLiteral(u"连线中...")},
        {Form1Label::Label3, "3files remain to be updated", platform::Charset::Ascii,
         QStringLiteral("3files remain to be updated")},
        {Form1Label::Label4, "0%", platform::Charset::Ascii, QStringLiteral("0%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        view->SetLabelText(c.label, c.bytes, c.charset);
        QLabel* label = c.label == Form1Label::Label3 ? window->Label3 : window->Label4;
        EXPECT_EQ(label->text(), c.shown);
        const QProgressBar* gauge = window->Gauge1;
        EXPECT_EQ(label->x(), gauge->x() + (gauge->width() - label->width()) / 2);
    }
    view->SetLabelTop(Form1Label::Label4, 530);
    EXPECT_EQ(window->Label4->y(), 530);
    view->SetLabelVisible(Form1Label::Label3, false);
    EXPECT_FALSE(window->Label3->isVisibleTo(window.get()));
}

TEST_F(QtFace, TheGaugeShowsAnyByteTotalAndNeverMoreThanFull) {
    Create();
    struct Case {
        std::int64_t maximum;
        std::int64_t progress;
        int steps;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 500, 0},  // no total: an empty gauge
        {1000, 250, QtForm1View::kGaugeSteps / 4},
        {5'000'000'000, 2'500'000'000, QtForm1View::kGaugeSteps / 2},  // beyond an int
        {1000, 1000, QtForm1View::kGaugeSteps},
        {1000, 4000, QtForm1View::kGaugeSteps},  // more than announced: full, not beyond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.maximum);
        view->SetGaugeMax(c.maximum);
        view->SetGaugeProgress(c.progress);
        EXPECT_EQ(window->Gauge1->value(), c.steps);
        EXPECT_EQ(window->Gauge1->maximum(), QtForm1View::kGaugeSteps);
    }
}

// The news view reads the page in the charset its meta tag names; no page shows an empty view.
// The gauge's painted fill, as the window shows it (not a fresh rendering): a file of 40 MB
// arriving in 64 KiB blocks, with the byte label over the gauge changing at every block as in
// a run. Only columns beside the label are judged, since the label's text covers the rest.
TEST_F(QtFace, TheGaugesPaintedFillFollowsTheValue) {
    Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QProgressBar* gauge = window->Gauge1;
    const QPoint origin = gauge->mapTo(window.get(), QPoint(0, 0));
    const int row = origin.y() + gauge->height() / 2;
    auto shown = [&] { return window->screen()->grabWindow(window->winId()).toImage(); };
    QApplication::processEvents();
    const QRgb empty = shown().pixel(origin.x() + gauge->width() / 2, row);

    constexpr std::int64_t kTotal = 40'000'000;
    constexpr std::int64_t kBlock = 64 * 1024;
    view->SetGaugeMax(kTotal);
    std::int64_t received = 0;
    for (const int percent : {1, 10, 25, 50, 75, 99, 100}) {
        SCOPED_TRACE(std::to_string(percent) + "%");
        while (received < kTotal * percent / 100) {
            received = std::min(kTotal, received + kBlock);
            view->SetGaugeProgress(received);
            view->SetLabelText(Form1Label::Label4, std::to_string(received) + " bytes",
                               platform::Charset::Ascii);
            view->SetLabelTop(Form1Label::Label4, window->Label4->y());
            QApplication::processEvents();
        }
        QApplication::processEvents();
        const QImage image = shown();
        const QRect label = window->Label4->geometry();
        const int filled = static_cast<int>(gauge->width() * received / kTotal);
        int wrong = 0;
        std::string where;
        for (int x = 0; x < gauge->width(); ++x) {
            const int column = origin.x() + x;
            if ((column >= label.left() - 1 && column <= label.right() + 1) ||
                std::abs(x - filled) <= 1) {
                continue;  // under the label, or the edge of the fill
            }
            const bool isFill = image.pixel(column, row) != empty;
            if (isFill != (x < filled)) {
                ++wrong;
                if (where.empty())
                    where = "first at column " + std::to_string(x);
            }
        }
        EXPECT_EQ(wrong, 0) << where << ", fill should end at " << filled << " of "
                            << gauge->width();
    }
}

// The overall progress on the gauge's tool tip stays current while the mouse rests on it:
// the tip on screen takes each new text, and a tip of another control is left alone.
TEST_F(QtFace, TheProgressToolTipOnScreenTakesEachNewText) {
    Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QProgressBar* gauge = window->Gauge1;
    const QPoint inside = gauge->mapToGlobal(gauge->rect().center());
    view->SetProgressToolTip("3 of 40 files, 1 MB of 20 MB");
    QToolTip::showText(inside, gauge->toolTip(), gauge);
    ASSERT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    for (const char* text : {"4 of 40 files, 2 MB of 20 MB", "40 of 40 files, 20 MB of 20 MB"}) {
        view->SetProgressToolTip(text);
        QApplication::processEvents();
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(text));
        EXPECT_EQ(gauge->toolTip(), QString::fromLatin1(text));
    }
    // In the player's language too.
    view->SetProgressToolTip("\xA4\xA4", platform::Charset::Big5);
    QApplication::processEvents();
    EXPECT_EQ(QToolTip::text(), QStringLiteral(u"中"));

    QToolTip::showText(inside, QStringLiteral("another control's tip"), window->Label4);
    view->SetProgressToolTip("5 of 40 files");
    QApplication::processEvents();
    EXPECT_EQ(QToolTip::text(), QStringLiteral("another control's tip"));
    EXPECT_EQ(gauge->toolTip(), QStringLiteral("5 of 40 files"));
    QToolTip::hideText();
}

TEST_F(QtFace, TheNewsViewShowsTheLocalPageInItsOwnCharset) {
    Create();
    struct Case {
        const char* what;
        std::string page;
        QString text;
    };
    const std::string head =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    const Case cases[] = {
        {"Big5", head + "big5\"></head><body>\xC5\x77\xAA\xEF news</body></html>",
         QStringLiteral(u"歡迎 news")},
        {"GB2312", head + "gb2312\"></head><body>\xBB\xB6\xD3\xAD news</body></html>",
         QStringLiteral(u"欢迎 news")},
        {"UTF-8", head + "utf-8\"></head><body>\xE6\xAD\xA1\xE8\xBF\x8E news</body></html>",
         QStringLiteral(u"歡迎 news")},
    };
    window->WebBrowser1->hide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.Write("bulletin.htm", c.page);
        view->ShowNews(game.Path() + "bulletin.htm");
        EXPECT_TRUE(window->WebBrowser1->isVisibleTo(window.get()));
        EXPECT_EQ(window->WebBrowser1->toPlainText().trimmed(), c.text);
    }
    // A page that is gone leaves no old news behind.
    std::remove((game.Path() + "bulletin.htm").c_str());
    view->ShowNews(game.Path() + "bulletin.htm");
    EXPECT_TRUE(window->WebBrowser1->toPlainText().isEmpty());
    EXPECT_EQ(view->NewsShownCount(), 4);
}

// A web link of the page opens in the browser as its only argument; anything else a page
// links to opens nothing.
TEST_F(QtFace, ALinkInTheNewsOpensInTheBrowserOnlyWhenItIsAWebAddress) {
    game.Write("FtpConfig.ini", "[HOMEPAGE]\r\nBROWSER=/opt/browser/run\r\n");
    Create();
    struct Case {
        QUrl link;
        bool opens;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("http://www.orvane.com/news?id=3")), true},
        {QUrl(QStringLiteral("HTTPS://www.orvane.com/")), true},
        {QUrl::fromLocalFile(QStringLiteral("/etc/passwd")), false},
        {QUrl(QStringLiteral("javascript:alert(1)")), false},
        {QUrl(QStringLiteral("other.htm")), false},
        {QUrl(QStringLiteral("#top")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toString().toStdString());
        starts.clear();
        emit window->WebBrowser1->anchorClicked(c.link);
        ASSERT_EQ(starts.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(starts[0].program, "/opt/browser/run");
            EXPECT_EQ(starts[0].arguments,
                      std::vector<std::string>{c.link.toString(QUrl::FullyEncoded).toStdString()});
        }
    }
}

TEST_F(QtFace, TheWebButtonsOpenTheirPagesOnRelease) {
    game.Write("FtpConfig.ini",
               "[HOMEPAGE]\r\nHOME=http://home.example/\r\nACCOUNT=http://account.example/\r\n"
               "BROWSER=/opt/browser/run\r\n");
    Create();
    QTest::mouseClick(window->Image6, Qt::LeftButton);
    QTest::mouseClick(window->Image7, Qt::RightButton);  // any button's release counts
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"http://home.example/"});
    EXPECT_EQ(starts[1].arguments, std::vector<std::string>{"http://account.example/"});
}

// Every close passes through FormClose once, whoever asks for it.
TEST_F(QtFace, ClosingTheWindowRunsFormCloseOnce) {
    Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view->CloseWindow();
    EXPECT_TRUE(form->IsClosing());
    EXPECT_TRUE(view->Closing());
    EXPECT_FALSE(window->isVisible());
    view->CloseWindow();  // a second request while closing does nothing
    EXPECT_FALSE(window->isVisible());

    // The window system's close (the window's own close event) takes the same path.
    Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->close();
    EXPECT_TRUE(form->IsClosing());
    EXPECT_TRUE(view->Closing());
}

}  // namespace
}  // namespace orvane::app
