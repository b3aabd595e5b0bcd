#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pump.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/qt_pump.h"

namespace orvane::ui {
namespace {

// Answers the next message box by pressing `answer`, after recording what it showed.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// The zero timer fires inside the box's own event loop, once the prompt call has opened it. `seen`
// is held by reference and must live until then.
void AnswerNextBox(BoxSeen& seen, QMessageBox::StandardButton answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->standardButtons()};
        box->button(answer)->click();
    });
}

TEST(QtUserPrompt, BoxesCarryTheTitleTheButtonsAndTheDecodedText) {
    QtUserPrompt prompt;
    BoxSeen seen;

    AnswerNextBox(seen, QMessageBox::Ok);
    // These Big5 bytes and the GB2312 bytes further down spell the same two characters, so the
    // result depends on the charset passed.
    prompt.ShowMessage("\xa8\xe4\xa5\xa6", platform::Charset::Big5);
    EXPECT_EQ(seen.title, "Orvane Ftp");
    EXPECT_EQ(seen.text, QString::fromUtf8("其它"));
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);

    AnswerNextBox(seen, QMessageBox::Abort);
    prompt.ShowError("Cannot open file \"x\".", platform::Charset::Ascii);
    EXPECT_EQ(seen.text, "Cannot open file \"x\".");
    EXPECT_EQ(seen.buttons, QMessageBox::Abort);

    AnswerNextBox(seen, QMessageBox::Yes);
    EXPECT_TRUE(prompt.AskYesNo("\xc6\xe4\xcb\xfc", platform::Charset::Gb2312));
    EXPECT_EQ(seen.text, QString::fromUtf8("其它"));
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    AnswerNextBox(seen, QMessageBox::No);
    EXPECT_FALSE(prompt.AskYesNo("Exit?", platform::Charset::Ascii));
}

TEST(QtPump, PumpHandlesWaitingEvents) {
    InstallQtPump();
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    platform::Pump();
    EXPECT_TRUE(ran);
    RemoveQtPump();
    ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    platform::Pump();  // no pump installed: nothing is processed
    EXPECT_FALSE(ran);
    // The timer was still waiting, not lost; processing events directly runs it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// Calls posted through the installed poster run from Qt's loop in the order they were posted,
// also from a modal box's own loop, and no longer once it is removed.
TEST(QtPump, PostedCallsRunFromTheLoopInOrder) {
    InstallQtPump();
    std::vector<int> ran;
    platform::PostCall([&ran] {
        ran.push_back(1);
        platform::PostCall([&ran] { ran.push_back(3); });
    });
    platform::PostCall([&ran] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(platform::RunPostedCalls(), 0u);  // not in the queue of their own
    platform::Pump();
    platform::Pump();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    // The box is answered by a posted call, run by the box's loop.
    QtUserPrompt prompt;
    bool answered = false;
    platform::PostCall([&answered] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answered = true;
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(prompt.AskYesNo("Exit?", platform::Charset::Ascii));
    EXPECT_TRUE(answered);

    RemoveQtPump();
    bool queued = false;
    platform::PostCall([&queued] { queued = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(queued);  // back in the queue of their own
    EXPECT_EQ(platform::RunPostedCalls(), 1u);
    EXPECT_TRUE(queued);
}

// A thread of its own posts many calls through the installed poster: all run on the window's
// thread, from Qt's loop, in the order they were posted.
TEST(QtPump, CallsPostedFromAnotherThreadRunOnTheWindowsThreadInOrder) {
    InstallQtPump();
    constexpr int kCalls = 20000;
    const std::thread::id window = std::this_thread::get_id();
    std::vector<int> ran;
    int elsewhere = 0;
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) {
            platform::PostCall([&, i] {
                elsewhere += std::this_thread::get_id() != window ? 1 : 0;
                ran.push_back(i);
            });
        }
    });
    poster.join();
    // Every call is queued by now; the loop delivers them (a turn may not take them all).
    for (int turn = 0; turn < 1000 && ran.size() < static_cast<std::size_t>(kCalls); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    RemoveQtPump();
    EXPECT_EQ(elsewhere, 0);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    }
}

}  // namespace
}  // namespace orvane::ui
