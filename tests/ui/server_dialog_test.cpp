/*
 * Tests the server dialog TForm2 against a temporary folder holding the default skin and a server
 * list in isp0.dat. Tests build the dialog from that folder, and those that need its modal loop go
 * through RunModal with a scripted player. Results are read from the widgets, from the model, from
 * the boxes the prompt recorded and from isp1.dat, where a confirmed choice is stored as a row
 * number.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QListWidget>
#include <QTest>

#include "tests/ui/dialog_test_support.h"
#include "ui/qt/dialogs_qt.h"
#include "ui/qt/image_button.h"
#include "ui/qt/server_dialog.h"

namespace orvane::ui {
namespace {

using testing::CopyDefaultSkin;
using testing::RecordingPrompt;
using testing::RunModal;

// Gives rows 0 to 2, named by the first word of each line. The "end" line is not listed, and the
// dialog adds its any-server entry as row 3.
constexpr char kThreeServers[] =
    "Hinet 10.0.0.1 21 5000 guest\r\n"
    "Seednet 10.0.0.2 80 5000 guest\r\n"
    "\xA4\xA4\xB5\xD8 10.0.0.3 21 5000 guest\r\n"  // 中華 in Big5
    "end\r\n";

QStringList ListTexts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.item(i)->text();
    }
    return texts;
}

// The recording prompt is a member, so it is installed before a test builds its dialog and catches
// boxes shown during construction.
class ServerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CopyDefaultSkin(m_dir);
        // isp1.dat is left out, so a test starts without a stored choice unless it writes one.
        m_dir.Write("isp0.dat", kThreeServers);
    }

    // Notes the button's picture between press and release, the one moment when the pressed
    // picture can be seen; after a confirm the button is back to its normal one.
    void PressAndRelease(TImageButton* button, Qt::MouseButton mouse = Qt::LeftButton) {
        const QPoint centre = button->rect().center();
        QTest::mousePress(button, mouse, {}, centre);
        m_pressedPicture = button->CurrentName();
        QTest::mouseRelease(button, mouse, {}, centre);
    }

    test::TempDir m_dir;
    RecordingPrompt m_prompt;
    std::string m_pressedPicture;
};

TEST_F(ServerDialogTest, ShowsTheListAsDesigned) {
    TForm2 dialog(m_dir.Path(), 'n', nullptr);
    ASSERT_TRUE(dialog.Model().ServersLoaded());
    EXPECT_TRUE(m_prompt.Texts().empty());
    EXPECT_EQ(ListTexts(*dialog.ListBox1),
              (QStringList{"Hinet", "Seednet", QString::fromUtf8("中華"), "Other"}));
    EXPECT_EQ(dialog.ListBox1->currentRow(), 1);  // no isp1.dat: the second entry
    EXPECT_EQ(dialog.windowTitle(), "Orvane Online Update");
    EXPECT_EQ(dialog.ListBox1->geometry(), QRect(20, 163, 654, 389));
    EXPECT_EQ(dialog.ListBox1->font().pixelSize(), 16);
    EXPECT_TRUE(dialog.ListBox1->font().fixedPitch());
    EXPECT_EQ(dialog.size(), QSize(696, 600));
    EXPECT_EQ(dialog.Image1c->pos(), QPoint(322, 558));
    EXPECT_EQ(dialog.Image1c->size(), dialog.Image1c->Bitmap().size());
    EXPECT_EQ(dialog.Image1c->CurrentName(), "FTP\\FTP_cool_e_D_001b.bmp");
}

TEST_F(ServerDialogTest, TheAnyServerEntryInEachLanguage) {
    struct Row {
        char lang;
        QString text;
    } rows[] = {{'n', "Other"}, {'t', QString::fromUtf8("其它")}, {'s', QString::fromUtf8("其它")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        TForm2 dialog(m_dir.Path(), row.lang, nullptr);
        // Has to stop the test on failure, since item(3) is null in a shorter list.
        ASSERT_EQ(dialog.ListBox1->count(), 4);
        EXPECT_EQ(dialog.ListBox1->item(3)->text(), row.text);
    }
}

TEST_F(ServerDialogTest, AStoredPositionPastTheListLeavesNoSelection) {
    // The list has rows 0 to 3, so 9 points past its end. The expected result is no selection, not
    // the default second entry.
    m_dir.Write("isp1.dat", "9\r\n");
    TForm2 dialog(m_dir.Path(), 'n', nullptr);
    EXPECT_TRUE(dialog.ListBox1->selectedItems().isEmpty());
    EXPECT_EQ(dialog.Model().SelectedIndex(), -1);
}

TEST_F(ServerDialogTest, ConfirmStoresTheClickedEntryAndCloses) {
    // Longer than what the confirm writes: the exact comparison with "3\r\n" below would fail if
    // the old tail stayed in the file.
    m_dir.Write("isp1.dat", "0\r\nan older and longer text\r\n");
    TForm2 dialog(m_dir.Path(), 'n', nullptr);
    // Read after the loop has ended; the dialog object outlives ShowModal(), so its widgets and
    // model can still be checked.
    bool confirmed = false;
    RunModal(
        dialog, [&] { confirmed = dialog.ShowModal(); },
        [&] {
            QListWidget* list = dialog.ListBox1;
            // An item view takes its mouse events on the viewport, and visualItemRect() is in
            // viewport coordinates too.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(3)).center());
            PressAndRelease(dialog.Image1c);
        });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(m_pressedPicture, "FTP\\FTP_cool_e_H_001b.bmp");
    EXPECT_EQ(dialog.Model().SelectedIndex(), 3);
    EXPECT_TRUE(dialog.Model().AnyServerSelected());
    EXPECT_EQ(m_dir.Read("isp1.dat"), "3\r\n");
    // isHidden() is true only for a widget hidden itself, so this checks the button and not merely
    // that its dialog has closed.
    EXPECT_TRUE(dialog.Image1c->isHidden());
    EXPECT_EQ(dialog.Image1c->CurrentName(), "FTP\\FTP_cool_e_D_001b.bmp");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ServerDialogTest, AnyMouseButtonConfirms) {
    TForm2 dialog(m_dir.Path(), 'n', nullptr);
    RunModal(
        dialog, [&] { dialog.ShowModal(); },
        [&] { PressAndRelease(dialog.Image1c, Qt::RightButton); });
    // No entry was clicked, so the stored row is the default one, 1.
    EXPECT_EQ(m_dir.Read("isp1.dat"), "1\r\n");
}

TEST_F(ServerDialogTest, ADoubleClickDoesNotCloseIt) {
    TForm2 dialog(m_dir.Path(), 'n', nullptr);
    // Shown without a modal loop, so the test can look at the dialog straight after the double
    // click. The click does select row 0, but nothing may be stored before a confirm.
    dialog.show();
    QListWidget* list = dialog.ListBox1;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(m_dir.Exists("isp1.dat"));
    EXPECT_EQ(dialog.Model().SelectedIndex(), 0);
}

TEST_F(ServerDialogTest, EscapeAndTheCloseButtonCancelWithoutStoring) {
    struct Row {
        const char* name;
        std::function<void(TForm2&)> cancel;
    };
    const Row rows[] = {
        {"Escape", [](TForm2& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        // The list has the key focus once the player has clicked in it.
        {"Escape in the list",
         [](TForm2& dialog) { QTest::keyClick(dialog.ListBox1, Qt::Key_Escape); }},
        // What the window's close button (and Alt+F4) sends.
        {"close button", [](TForm2& dialog) { dialog.close(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written anew for each way to cancel, so a row that changed the file cannot affect the
        // next.
        m_dir.Write("isp1.dat", "2\r\n");
        TForm2 dialog(m_dir.Path(), 'n', nullptr);
        // Starts as true so that the check below passes only if ShowModal() really returned false.
        bool confirmed = true;
        RunModal(
            dialog, [&] { confirmed = dialog.ShowModal(); },
            [&] {
                // Moves the selection away from the stored row 2; a cancel that stored it would
                // leave "0\r\n" in the file.
                dialog.ListBox1->setCurrentRow(0);
                row.cancel(dialog);
            });
        EXPECT_FALSE(confirmed);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(m_dir.Read("isp1.dat"), "2\r\n");
    }
}

TEST_F(ServerDialogTest, CoversTheMainWindowWhenShown) {
    QWidget mainWindow(nullptr, Qt::FramelessWindowHint);
    // Frameless, so pos() is the corner given here. The size is the dialog's own, 696 by 600,
    // which makes equal positions mean that the window is covered.
    mainWindow.setGeometry(123, 45, 696, 600);
    mainWindow.show();
    TForm2 dialog(m_dir.Path(), 'n', &mainWindow);
    dialog.show();
    EXPECT_EQ(dialog.pos(), mainWindow.pos());
}

TEST_F(ServerDialogTest, ABrokenSkinEndsTheSetUpWithItsMessage) {
    // Each row damages one skin file. The truncated bitmap is 5 bytes long, the "BM" mark and part
    // of the size field, so even its 14-byte file header is incomplete.
    struct Row {
        const char* name;
        const char* file;
        std::string bytes;  // empty: the file is removed
        const char* messageStart;
    } rows[] = {
        {"background missing", "FTP/FTP_KAVRA_001b.bmp", "", "Cannot open file"},
        {"background not a bitmap", "FTP/FTP_KAVRA_001b.bmp", "GIF89a not a bitmap",
         "Bitmap image is not valid"},
        {"background truncated", "FTP/FTP_KAVRA_001b.bmp", "BM\x36\x10\x0e",
         "Bitmap image is not valid"},
        {"confirm button missing", "FTP/FTP_cool_e_D_001b.bmp", "", "Cannot open file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps the damage of one from reaching the next. The prompt is
        // shared by all rows, which is why its boxes are cleared below.
        test::TempDir dir;
        CopyDefaultSkin(dir);
        dir.Write("isp0.dat", kThreeServers);
        if (row.bytes.empty()) {
            // Plain joining works because Path() ends with a separator.
            std::filesystem::remove(dir.Path() + row.file);
        } else {
            dir.Write(row.file, row.bytes);
        }
        m_prompt.boxes.clear();
        TForm2 dialog(dir.Path(), 'n', nullptr);
        // The list file itself is good here; the servers stay unloaded because the set-up ends at
        // the skin error, after exactly one box.
        EXPECT_FALSE(dialog.Model().ServersLoaded());
        EXPECT_EQ(dialog.ListBox1->count(), 0);
        ASSERT_EQ(m_prompt.Texts().size(), 1u);
        // rfind() with position 0 can match only at the start, so this tests the beginning of the
        // message and leaves the rest, such as a file name, open.
        EXPECT_EQ(m_prompt.Texts()[0].rfind(row.messageStart, 0), 0u) << m_prompt.Texts()[0];
    }
}

TEST_F(ServerDialogTest, AMissingBannerKeepsTheBuiltInOne) {
    // remove() returns false for a file that is not there and does not throw, so the loop does not
    // depend on how many banners the skin has.
    for (int r = 0; r < 4; ++r) {
        std::filesystem::remove(m_dir.Path() + "FTP/FTP_Bar" + std::to_string(r) + ".bmp");
    }
    TForm2 dialog(m_dir.Path(), 'n', nullptr);
    EXPECT_TRUE(dialog.Model().ServersLoaded());
    EXPECT_TRUE(m_prompt.Texts().empty());
}

TEST_F(ServerDialogTest, QtDialogsCreateTheWindowForTheCheck) {
    QtDialogs dialogs;
    ScopedDialogs installed(dialogs);
    std::unique_ptr<IServerDialog> dialog = Dialogs().CreateServerDialog(m_dir.Path(), 't');
    // The modal run needs the QDialog and the button, which the interface does not offer; the cast
    // also proves which class was created.
    auto* window = dynamic_cast<TForm2*>(dialog.get());
    ASSERT_NE(window, nullptr);
    RunModal(
        *window, [&] { dialog->ShowModal(); }, [&] { PressAndRelease(window->Image1c); });
    // Confirmed without a click in the list, so the default row 1 is chosen: the second line of
    // isp0.dat, given back without its line end.
    EXPECT_EQ(dialog->Model().SelectedIndex(), 1);
    EXPECT_EQ(*dialog->Model().SelectedLine(), "Seednet 10.0.0.2 80 5000 guest");
    EXPECT_EQ(m_dir.Read("isp1.dat"), "1\r\n");
}

}  // namespace
}  // namespace orvane::ui
