// What the X server shows: the window outline as applied to the real window. The server's
// root window is white (run_under_xvfb.sh), so a pixel the outline leaves out reads white.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QThread>

#include "ui/qt/cool_form.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/skin.h"
#include "ui/skin_layout.h"

namespace orvane::ui {
namespace {

constexpr QRgb kRoot = 0xFFFFFFFF;
constexpr QRgb kFill = 0xFFCC2211;

// Lets the server map and paint the window.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

QImage GrabScreen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// A window of the main window's size, filled with kFill and cut to the stored outline.
struct ShapedWindow {
    ShapedWindow() {
        form.setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
        QImage fill(layout::kWindowWidth, layout::kWindowHeight, QImage::Format_RGB32);
        fill.fill(kFill);
        cool.SetPicture(fill);
        if (!cool.ReadMask2Property(StoredMask2(layout::kMask2Main), error) && error.empty()) {
            error = "the stored outline was refused";
        }
    }
    QWidget form;
    TCoolForm cool{&form};
    std::string error;
};

struct Sample {
    QPoint at;
    bool inside;
};
const Sample kSamples[] = {
    {{100, 100}, true}, {{40, 5}, true},     {{10, 5}, false},
    {{0, 0}, false},    {{694, 100}, false}, {{694, 20}, true},
};

TEST(WindowOutline, TheServerShowsTheStoredOutline) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ShapedWindow window;
    QWidget& form = window.form;
    ASSERT_TRUE(window.error.empty()) << window.error;
    form.move(120, 80);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Settle();
    const QImage shot = GrabScreen(form.geometry());
    ASSERT_EQ(shot.size(), QSize(696, 600));
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(testing::Message() << s.at.x() << "," << s.at.y());
        EXPECT_EQ(shot.pixel(s.at) | 0xFF000000u, s.inside ? kFill : kRoot);
    }
    // The whole picture agrees with the rectangles: every pixel in them drawn, none outside.
    const QRegion outline = RegionFromMask2(StoredMask2(layout::kMask2Main));
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb expected = outline.contains(QPoint(x, y)) ? kFill : kRoot;
            if ((shot.pixel(x, y) | 0xFF000000u) != expected)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(WindowOutline, TheSkinnedMainWindowIsBorderlessAndShaped) {
    TForm1View view;
    ASSERT_TRUE(view.LoadSkin(ORVANE_SOURCE_DIR "/resources/skin/"));
    view.move(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Settle();
    // No frame: the window's client area starts at the position it was given.
    EXPECT_EQ(view.geometry().topLeft(), QPoint(200, 100));
    const QImage shot = GrabScreen(view.geometry());
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(testing::Message() << s.at.x() << "," << s.at.y());
        if (s.inside) {
            EXPECT_NE(shot.pixel(s.at) | 0xFF000000u, kRoot);
        } else {
            EXPECT_EQ(shot.pixel(s.at) | 0xFF000000u, kRoot);
        }
    }
}

TEST(WindowOutline, DraggingTheBackgroundMovesTheRealWindow) {
    // No window manager runs on this server, so the move is the program's own fallback.
    ShapedWindow window;
    QWidget& form = window.form;
    TCoolForm& cool = window.cool;
    ASSERT_TRUE(window.error.empty()) << window.error;
    form.move(100, 60);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Settle();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(form.pos() + at), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&cool, &event);
    };
    send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {380, 340}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {300, 300}, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(cool.MoveRequests(), 1);
    // What the server shows: the window's body now starts 80 right and 40 down.
    const QImage shot = GrabScreen(QRect(0, 0, 1024, 768));
    EXPECT_EQ(shot.pixel(180 + 100, 100 + 100) | 0xFF000000u, kFill);
    EXPECT_EQ(shot.pixel(180 + 10, 100 + 5) | 0xFF000000u, kRoot);   // outside the tab, moved
    EXPECT_EQ(shot.pixel(100 + 50, 60 + 100) | 0xFF000000u, kRoot);  // where the body was
}

}  // namespace
}  // namespace orvane::ui
