// The single-instance rule between two copies of the program on one X display: the first
// copy's main window is titled exactly "OVftpup"; a second copy brings it to the front and
// ends at once, without a window of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "x_connection.h"

namespace orvane::test {
namespace {

constexpr const char* kTitle = "OVftpup";
// Generous limits for a loaded machine; a working program is far quicker.
constexpr int kStartLimitMs = 60000;

// Runs the event loop until `done` holds or the limit passes.
template <typename Done>
bool WaitFor(Done done, int limitMs = kStartLimitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// A game directory with the default skin and nothing else: the window opens and stays.
void CopyDefaultSkin(const TempDir& game) {
    const QDir skin(QStringLiteral(ORVANE_SOURCE_DIR "/resources/skin/FTP"));
    QDir().mkpath(QString::fromStdString(game.Path() + "FTP"));
    for (const QString& name : skin.entryList(QDir::Files)) {
        QFile::copy(skin.filePath(name), QString::fromStdString(game.Path() + "FTP/") + name);
    }
}

TEST(SingleInstance, ASecondCopyRaisesTheFirstWindowAndEnds) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    XConnection x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(WindowsTitled(x, x.Root(), kTitle).empty()) << "a window is already there";
    TempDir game;
    CopyDefaultSkin(game);

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(ORVANE_BIN),
                {QStringLiteral("--dir"), QString::fromStdString(game.Path())});
    ASSERT_TRUE(first.waitForStarted());
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(WaitFor([&] {
        windows = WindowsTitled(x, x.Root(), kTitle);
        return !windows.empty() || first.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(windows.size(), 1u) << "the first copy shows no window titled " << kTitle;
    const xcb_window_t main = windows.front();
    // Exactly the title, in both properties a window manager or a second copy may read.
    EXPECT_EQ(x.Title(main, false), kTitle);
    EXPECT_EQ(x.Title(main, true), kTitle);

    // Another window over it, as when the player has switched away.
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(0, 0, 1024, 768);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    const auto coverId = static_cast<xcb_window_t>(cover.winId());
    ASSERT_TRUE(WaitFor([&] {
        const auto stack = x.Stack();
        return StackPosition(stack, coverId) > StackPosition(stack, main);
    }));

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(ORVANE_BIN),
                 {QStringLiteral("--dir"), QString::fromStdString(game.Path())});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }))
        << "the second copy did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    x.Sync();
    EXPECT_EQ(WindowsTitled(x, x.Root(), kTitle).size(), 1u);
    const auto stack = x.Stack();
    EXPECT_GT(StackPosition(stack, main), StackPosition(stack, coverId))
        << "the first copy's window was not brought to the front";
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy must go on";

    first.terminate();
    if (!first.waitForFinished(kStartLimitMs))
        first.kill();
}

}  // namespace
}  // namespace orvane::test
