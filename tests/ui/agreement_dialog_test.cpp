/*
 * Runs the agreement dialog TForm3 against a temporary application directory holding a copy of the
 * default skin. The constructor loads the pictures, places the buttons and asks for the news page,
 * so the layout and error tests look at the dialog before or without showing it. The decision
 * tests then run it modally and press its buttons. The last test goes through CheckAgreement,
 * which makes the dialog itself and reports the outcome in two flags.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "tests/ui/dialog_test_support.h"
#include "ui/agreement_check.h"
#include "ui/qt/agreement_dialog.h"
#include "ui/qt/dialogs_qt.h"
#include "ui/qt/image_button.h"
#include "ui/qt/skin.h"
#include "update/agreement_file.h"

namespace orvane::ui {
namespace {

using testing::CopyDefaultSkin;
using testing::RecordingPrompt;
using testing::RunModal;

// Both texts are compared whole, so any change of wording in the dialog fails the test.
constexpr char kBackgroundError[] = "CoolForm1.Picture.LoadFromFile Error";
constexpr char kDisagreeError[] =
    "image3.Picture.LoadFromFile(apps3 FTP\\FTP_cool_h_D_001b.bmp error";

// m_prompt is not handed to the dialog, yet it records the boxes the dialog raises. It therefore
// has to exist before a TForm3 is made, which being a fixture member ensures.
class AgreementDialogTest : public ::testing::Test {
protected:
    void SetUp() override { CopyDefaultSkin(m_dir); }

    // The callback captures the fixture and collects each page asked for in m_news, so a dialog
    // made from this set-up must not outlive the test.
    AgreementDialogSetup MakeSetup() {
        return {m_dir.Path(), [this](const std::string& path) { m_news.push_back(path); }};
    }

    // Both events go to the centre of the button as it was before the press, so the release
    // normally lands inside and counts as a click.
    static void PressAndRelease(TImageButton* button, Qt::MouseButton mouse = Qt::LeftButton) {
        const QPoint centre = button->rect().center();
        QTest::mousePress(button, mouse, {}, centre);
        QTest::mouseRelease(button, mouse, {}, centre);
    }

    test::TempDir m_dir;
    RecordingPrompt m_prompt;
    std::vector<std::string> m_news;
};

// Each row is stored scrambled and loaded with the same key, 0x5A. CR LF, a lone CR and a lone LF
// each count as one line end: "a\rb\nc" shows three lines. Empty text still gives one line,
// because a text document has at least one block. The four Big5 bytes become two characters.
TEST_F(AgreementDialogTest, ShowsTheTextAsTheFileHoldsIt) {
    struct Row {
        const char* name;
        std::string text;
        QString shown;
        int lines;
    } rows[] = {
        {"abc", "abc", "abc", 1},
        {"empty", "", "", 1},
        {"CR LF lines", "first\r\nsecond\r\n\r\nfourth", "first\nsecond\n\nfourth", 4},
        {"lone CR and LF", "a\rb\nc", "a\nb\nc", 3},
        {"Big5", "\xA6\x50\xB7\x4E", QString::fromUtf8("同意"), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string scrambled = row.text;
        update::ScrambleBytes(scrambled, 0x5A);
        m_dir.Write("data/agree.dat", scrambled);
        TForm3 dialog(MakeSetup());
        ASSERT_TRUE(LoadAgreement(dialog, m_dir.Path() + "data\\agree.dat", 0x5A));
        EXPECT_EQ(dialog.Memo1->toPlainText(), row.shown);
        EXPECT_EQ(dialog.Memo1->document()->blockCount(), row.lines);
    }
}

// ShowModal is not called here, so all of this, including the single request for bulletin.htm, is
// the constructor's work.
TEST_F(AgreementDialogTest, IsLaidOutAsDesigned) {
    TForm3 dialog(MakeSetup());
    EXPECT_TRUE(m_prompt.Texts().empty());
    EXPECT_EQ(dialog.size(), QSize(696, 600));
    EXPECT_EQ(dialog.pos(), CentredWindowPosition(QGuiApplication::primaryScreen()->size()));
    EXPECT_EQ(dialog.Image2->pos(), QPoint(200, 558));
    EXPECT_EQ(dialog.Image3->pos(), QPoint(444, 558));
    EXPECT_EQ(dialog.Image2->CurrentName(), "FTP\\FTP_cool_g_D_001b.bmp");
    EXPECT_EQ(dialog.Image3->CurrentName(), "FTP\\FTP_cool_h_D_001b.bmp");
    EXPECT_EQ(dialog.Memo1->geometry(), QRect(20, 164, 653, 388));
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    EXPECT_EQ(m_news, std::vector<std::string>{m_dir.Path() + "bulletin.htm"});
}

TEST_F(AgreementDialogTest, TheButtonsAndTheSystemCloseDecide) {
    struct Row {
        const char* name;
        std::function<void(TForm3&)> player;
        bool accepted;
        // Empty when the row presses no button, which skips the picture check.
        std::string pressedPicture;
    } rows[] = {
        {"agree", [](TForm3& d) { PressAndRelease(d.Image2); }, true, "FTP\\FTP_cool_g_H_001b.bmp"},
        {"agree with the right button",
         [](TForm3& d) { PressAndRelease(d.Image2, Qt::RightButton); }, true,
         "FTP\\FTP_cool_g_H_001b.bmp"},
        {"disagree", [](TForm3& d) { PressAndRelease(d.Image3); }, false,
         "FTP\\FTP_cool_h_H_001b.bmp"},
        {"closed by the system", [](TForm3& d) { d.close(); }, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TForm3 dialog(MakeSetup());
        // Starts as the opposite of the expected answer, so the row fails if ShowModal never
        // assigns a result.
        bool accepted = !row.accepted;
        RunModal(
            dialog, [&] { accepted = dialog.ShowModal(); },
            [&] {
                // QDialog rejects on Escape by default. The key goes first, so the player's own
                // action has to be what decides.
                QTest::keyClick(&dialog, Qt::Key_Escape);  // does nothing
                row.player(dialog);
            });
        EXPECT_EQ(accepted, row.accepted);
        if (!row.pressedPicture.empty()) {
            // The up picture is not shown again: the dialog ends on the release.
            const TImageButton* button = row.accepted ? dialog.Image2 : dialog.Image3;
            EXPECT_EQ(button->CurrentName(), row.pressedPicture);
        }
    }
}

TEST_F(AgreementDialogTest, MissingGuardedPicturesAreReportedInTheSystemsWords) {
    std::filesystem::remove(m_dir.Path() + "FTP/FTP_KAVRA_002b.bmp");
    // The bytes start with the bitmap signature but are 12 in all, less than the 14-byte file
    // header. A missing file and a damaged one are thus both covered.
    m_dir.Write("FTP/FTP_cool_h_D_001b.bmp", "BM truncated");
    TForm3 dialog(MakeSetup());
    // Both boxes are already there before the dialog is shown, the background's ahead of the
    // disagree button's.
    EXPECT_EQ(m_prompt.Texts(), (std::vector<std::string>{kBackgroundError, kDisagreeError}));
    EXPECT_EQ(dialog.Image3->pos(), QPoint(444, 558));  // placed as usual
    EXPECT_EQ(m_news.size(), 1u);                       // the set-up went on to its end
    RunModal(
        dialog, [&] { EXPECT_FALSE(dialog.ShowModal()); }, [&] { PressAndRelease(dialog.Image3); });
}

// Unlike the guarded pictures, a failed agree picture ends the set-up early. The buttons stay at
// (192, 560) and (444, 560) instead of moving to y 558, and no news page is requested. The dialog
// can still be answered.
TEST_F(AgreementDialogTest, AMissingAgreePictureSkipsTheRestButTheButtonsWork) {
    std::filesystem::remove(m_dir.Path() + "FTP/FTP_cool_g_D_001b.bmp");
    TForm3 dialog(MakeSetup());
    ASSERT_EQ(m_prompt.Texts().size(), 1u);
    // rfind with start position 0 matches at the beginning alone, so this is a prefix test.
    EXPECT_EQ(m_prompt.Texts()[0].rfind("Cannot open file", 0), 0u) << m_prompt.Texts()[0];
    EXPECT_EQ(dialog.Image2->pos(), QPoint(192, 560));  // the designed places
    EXPECT_EQ(dialog.Image3->pos(), QPoint(444, 560));
    EXPECT_TRUE(m_news.empty());
    RunModal(
        dialog, [&] { EXPECT_TRUE(dialog.ShowModal()); }, [&] { PressAndRelease(dialog.Image2); });
}

TEST_F(AgreementDialogTest, TheCheckThroughTheWindows) {
    std::string scrambled = "Terms";
    update::ScrambleBytes(scrambled, 0x21);
    m_dir.Write("data/agree.dat", scrambled);
    // The dialog is made inside the check: the player finds it among the top-level windows.
    struct Row {
        const char* name;
        bool agree;
    } rows[] = {{"agree", true}, {"disagree", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QtDialogs dialogs;
        // QtDialogs is installed for this row alone, and must be in place before CheckAgreement
        // asks for a dialog.
        ScopedDialogs installed(dialogs);
        QString shownText;
        // Queued before the blocking call below, so it fires inside the dialog's modal loop.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<TForm3*>(w); dialog && dialog->isVisible()) {
                    shownText = dialog->Memo1->toPlainText();
                    PressAndRelease(row.agree ? dialog->Image2 : dialog->Image3);
                }
            }
        });
        // Both flags start false: agreeing has to leave them so, and declining has to set both.
        bool abortRequested = false;
        bool agreementDeclined = false;
        CheckAgreement({m_dir.Path(), 0x21, {}}, abortRequested, agreementDeclined);
        EXPECT_EQ(shownText, "Terms");
        EXPECT_EQ(abortRequested, !row.agree);
        EXPECT_EQ(agreementDeclined, !row.agree);
    }
}

}  // namespace
}  // namespace orvane::ui
