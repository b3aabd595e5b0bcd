/*
 * Checks that QtUserPrompt shows message boxes with the right text, buttons and answers, and that
 * the installed Qt pump lets platform::Pump() process waiting events. The boxes block, so each
 * answer is queued beforehand.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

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

}  // namespace
}  // namespace orvane::ui
