#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>

#include "platform/error.h"
#include "platform/paths.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/qt/agreement_dialog_view.h"
#include "ui/qt/cool_form.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/server_dialog_view.h"
#include "ui/qt/skin.h"
#include "ui/skin_description.h"
#include "ui/skin_files.h"
#include "ui/skin_layout.h"

namespace orvane::ui {
namespace {

// The skin files each window names, as the windows were designed.
struct ButtonFiles {
    // The button's corner in the window after the skin is loaded. No size is kept, since the
    // skin's button pictures are all 76 x 29.
    int left;
    int top;
    // Compared exactly with CurrentName() and PressedName(), so the backslash and the "Ftp" or
    // "FTP" spelling matter here, even though the file lookup ignores case.
    const char* up;
    const char* pressed;
};
// The order counts: the tests pair these rows by index with their own lists of view buttons, and
// it is the order in which LoadSkin takes the buttons. The first two share one place, and Image3
// starts hidden.
const ButtonFiles kMainButtons[] = {
    {69, 558, "Ftp\\FTP_cool_a_D_001b.bmp", "Ftp\\FTP_cool_a_H_001b.bmp"},   // Image2, update
    {69, 558, "Ftp\\FTP_cool_b_D_001b.bmp", "Ftp\\FTP_cool_b_H_001b.bmp"},   // Image3, start
    {189, 558, "Ftp\\FTP_cool_k_D_001b.bmp", "Ftp\\FTP_cool_k_H_001b.bmp"},  // Image1, force
    {309, 558, "Ftp\\FTP_cool_n_D_001b.bmp", "Ftp\\FTP_cool_n_H_001b.bmp"},  // Image7, account
    {429, 558, "Ftp\\FTP_cool_c_D_001b.bmp", "Ftp\\FTP_cool_c_H_001b.bmp"},  // Image6, home
    {549, 558, "Ftp\\FTP_cool_d_D_001b.bmp", "Ftp\\FTP_cool_d_H_001b.bmp"},  // Image4, exit
};
// Used by index below: 1 is the agree button and 2 the disagree button.
const ButtonFiles kDialogButtons[] = {
    {322, 558, "FTP\\FTP_cool_e_D_001b.bmp", "FTP\\FTP_cool_e_H_001b.bmp"},  // TForm2 Image1c
    {200, 558, "FTP\\FTP_cool_g_D_001b.bmp", "FTP\\FTP_cool_g_H_001b.bmp"},  // TForm3 Image2
    {444, 558, "FTP\\FTP_cool_h_D_001b.bmp", "FTP\\FTP_cool_h_H_001b.bmp"},  // TForm3 Image3
};
constexpr const char* kMainBackground = "Ftp\\FTP_KAVRA_002b.bmp";
constexpr const char* kProgressFrame = "FTP\\fbar1.bmp";

// Copies skin files of the default skin into `dir`.
void CopySkin(const test::TempDir& dir, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        std::string rel(name);
        // Skin names hold one backslash between folder and file; it becomes a slash to suit the
        // file system. For a name without one, find returns npos and replace throws.
        rel.replace(rel.find('\\'), 1, "/");
        // The picture is decoded and written again at 24 bits per pixel, so the pixels are kept
        // but the bytes may differ from the skin's own file.
        dir.Write(rel, test::BmpBytes(LoadSkinBitmap(test::DefaultSkinDir(), name)));
    }
}

// One file on disk is asked for under three spellings. Where the file system tells case apart, as
// on Linux, opening the name directly would miss it, so the folder and the file name both have to
// be matched loosely.
TEST(SkinFiles, FolderAndFileNamesMatchWithoutRegardToCase) {
    test::TempDir dir;
    dir.Write("FTP/FTP_cool_a_D_001b.bmp",
              test::BmpBytes(test::KeyedBitmap(76, 29, 0xFF112233, 0xFFFF00FF)));
    for (const char* name : {"Ftp\\FTP_cool_a_D_001b.bmp", "FTP\\FTP_cool_a_D_001b.bmp",
                             "ftp\\ftp_COOL_a_d_001B.BMP"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SkinFileExists(dir.Path(), name));
        EXPECT_EQ(LoadSkinBitmap(dir.Path(), name).size(), QSize(76, 29));
    }
}

TEST(SkinFiles, AGameFolderWithoutItsSkinFolderTakesTheDefaultSkin) {
    struct RestoreDefault {
        std::string previous = SetDefaultSkinDir(test::DefaultSkinDir());
        ~RestoreDefault() { SetDefaultSkinDir(previous); }
    } restore;
    test::RecordingPrompt prompt;
    test::TempDir bare;  // settings only, no FTP folder
    bare.Write("isp0.dat", "end\r\n");
    EXPECT_EQ(SkinFilePath(bare.Path(), "FTP\\FTP_cool_a_D_001b.bmp"),
              platform::NativePath(test::DefaultSkinDir() + "FTP\\FTP_cool_a_D_001b.bmp"));
    {
        TForm1View view;
        EXPECT_TRUE(view.LoadSkin(bare.Path()));
        EXPECT_TRUE(prompt.boxes.empty());
        EXPECT_EQ(view.CoolForm1->Picture().size(), QSize(696, 600));
    }
    // A skin folder of its own (in any case) is the game's, whole: a file it lacks is missing,
    // not taken from the default skin.
    test::TempDir own;
    CopySkin(own, {kMainBackground});  // into "Ftp"
    {
        TForm1View view;
        EXPECT_FALSE(view.LoadSkin(own.Path()));
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_NE(prompt.boxes[0].text.find(own.Path()), std::string::npos) << prompt.boxes[0].text;
    }
    // Without a default skin the bare folder's missing file is reported.
    SetDefaultSkinDir("");
    {
        TForm1View view;
        EXPECT_FALSE(view.LoadSkin(bare.Path()));
        ASSERT_EQ(prompt.boxes.size(), 2u);
        EXPECT_NE(prompt.boxes[1].text.find(bare.Path()), std::string::npos)
            << prompt.boxes[1].text;
    }
}

TEST(SkinFiles, TheDefaultSkinIsTheFirstCandidateHoldingASkinFolder) {
    test::TempDir none, lower, upper;
    none.Write("isp0.dat", "end\r\n");
    lower.Write("ftp/a.bmp", "");
    upper.Write("FTP/a.bmp", "");
    EXPECT_EQ(FindSkinDir({none.Path(), lower.Path(), upper.Path()}), lower.Path());
    EXPECT_EQ(FindSkinDir({none.Path(), upper.Path()}), upper.Path());
    EXPECT_EQ(FindSkinDir({none.Path(), none.Path() + "missing/"}), "");
    EXPECT_EQ(FindSkinDir({}), "");
}

// A row of 13 pixels takes 39 bytes, padded to 40; seven rows and 54 bytes of headers make 334.
// The loop tries lengths 0 to 333, so even a file short of just its last padding byte has to be
// refused.
TEST(SkinFiles, EveryProperPrefixOfABitmapIsRefused) {
    const std::string good = test::BmpBytes(test::KeyedBitmap(13, 7, 0xFF808080, 0xFF00FF00));
    // Shows that the uncut file decodes, so the refusals below come from the cut alone.
    EXPECT_EQ(DecodeBitmap(good, "x.bmp").size(), QSize(13, 7));
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(DecodeBitmap(std::string_view(good).substr(0, length), "x.bmp"), Error);
    }
}

TEST(SkinFiles, HostileHeadersAreRefused) {
    std::string good = test::BmpBytes(test::KeyedBitmap(13, 7, 0xFF808080, 0xFF00FF00));
    // Works on a fresh copy and overwrites as many bytes as it is given, so the file keeps its
    // length and each case differs from a good bitmap in one field. The offsets are those of the
    // BMP headers: 10 pixel data offset, 14 info header size, 18 width, 22 height, 28 depth.
    const auto patched = [&good](std::size_t offset, std::string_view value) {
        std::string bytes = good;
        bytes.replace(offset, value.size(), value);
        return bytes;
    };
    // Values are little-endian: ff ff ff 7f is 2147483647, and 00 00 00 80 is -2147483648, whose
    // sign can't be turned in 32 bits. Strings with zero bytes carry an explicit length, or they
    // would end at the first zero.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge width", patched(18, std::string("\xff\xff\xff\x7f", 4))},
        {"huge height", patched(22, std::string("\xff\xff\xff\x7f", 4))},
        {"most negative height", patched(22, std::string("\0\0\0\x80", 4))},
        {"zero width", patched(18, std::string("\0\0\0\0", 4))},
        {"pixel offset past the end", patched(10, std::string("\xff\xff\0\0", 4))},
        {"odd depth", patched(28, std::string("\x07\0", 2))},
        {"tiny info header", patched(14, std::string("\x05\0\0\0", 4))},
        {"info header past the end", patched(14, std::string("\xff\xff\0\0", 4))},
        {"not BM", patched(0, "XX")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DecodeBitmap(c.bytes, "x.bmp"), Error);
    }
}

// Headers that Qt's decoder would take (or refuse without a reason) are refused before it,
// with the reason every view gives for them.
TEST(SkinFiles, HeadersBeyondTheSkinsLimitsAreRefusedWithTheirReason) {
    const std::string good = test::BmpBytes(test::KeyedBitmap(13, 7, 0xFF808080, 0xFF00FF00));
    const auto patched = [&good](std::size_t offset, std::string_view value) {
        std::string bytes = good;
        bytes.replace(offset, value.size(), value);
        return bytes;
    };
    // 16385 is one pixel over the limit, in an otherwise complete file. The pixel offset 16 falls
    // inside the 54 header bytes and gets the same reason as an offset past the end. Compression
    // is the field at offset 30: 4 stands for JPEG, and 1 is RLE8, which belongs to 8-bit pictures
    // and not to these 24-bit ones.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"wider than 16384 pixels, complete",
         test::BmpBytes(test::KeyedBitmap(16385, 7, 0xFF808080, 0xFF00FF00)), "too large"},
        {"pixel data inside the headers", patched(10, std::string("\x10\0\0\0", 4)),
         "pixel data past the end of the file"},
        {"JPEG compression", patched(30, std::string("\x04\0\0\0", 4)),
         "unsupported compression 4"},
        {"RLE8 at 24 bits", patched(30, std::string("\x01\0\0\0", 4)), "unsupported compression 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the text is compared as well as the type; ADD_FAILURE covers a
        // bitmap that decodes after all. The full message reads like "Bitmap image is not valid:
        // x.bmp (too large)".
        try {
            DecodeBitmap(c.bytes, "x.bmp");
            ADD_FAILURE() << "decoded";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("Bitmap image is not valid: x.bmp (") + c.reason + ")");
        }
    }
    // The other side of the limit: exactly 16384 pixels wide is still accepted.
    EXPECT_EQ(
        DecodeBitmap(test::BmpBytes(test::KeyedBitmap(16384, 7, 0xFF808080, 0xFF00FF00)), "x.bmp")
            .size(),
        QSize(16384, 7));
}

TEST(DefaultSkin, EveryBitmapIsThereAndFitsTheLayout) {
    const std::string skin = test::DefaultSkinDir();
    const auto size = [&skin](std::string_view name) { return LoadSkinBitmap(skin, name).size(); };
    // The first and last names differ only in the case of the folder, so both lead to the same
    // file; they are listed as the windows spell them.
    for (const char* name :
         {"Ftp\\FTP_KAVRA_002b.bmp", "FTP\\FTP_KAVRA_001b.bmp", "FTP\\FTP_KAVRA_002b.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(size(name), QSize(696, 600));
    }
    std::vector<ButtonFiles> buttons(std::begin(kMainButtons), std::end(kMainButtons));
    buttons.insert(buttons.end(), std::begin(kDialogButtons), std::end(kDialogButtons));
    for (const auto& b : buttons) {
        for (const char* name : {b.up, b.pressed}) {
            SCOPED_TRACE(name);
            const QImage bitmap = LoadSkinBitmap(skin, name);
            EXPECT_EQ(bitmap.size(), QSize(76, 29));
            // The bottom-left pixel of a 29-row picture is at row 28, and its colour is the one
            // treated as transparent. The mask below drops the alpha byte before the comparison
            // with magenta.
            const QRgb key = bitmap.pixel(0, 28);
            EXPECT_EQ(key & 0xFFFFFF, 0xFF00FFu);
            EXPECT_NE(bitmap.pixel(10, 14), key);  // the plate is not keyed out
        }
        // The pressed state differs from the up state.
        EXPECT_NE(LoadSkinBitmap(skin, b.up), LoadSkinBitmap(skin, b.pressed));
    }
    for (int r = 0; r < layout::kBannerCount; ++r) {
        EXPECT_EQ(size("FTP\\FTP_Bar" + std::to_string(r) + ".bmp"), QSize(657, 119));
    }
    const QImage frame = LoadSkinBitmap(skin, kProgressFrame);
    EXPECT_EQ(frame.size(), QSize(646, 21));
    // Row 20 is the last of 21, so this is again the bottom-left pixel, here with white as the
    // key.
    EXPECT_EQ(frame.pixel(0, 20) & 0xFFFFFF, 0xFFFFFFu);  // white transparent
}

// Checks the view straight from its constructor, with no skin loaded. The values are fixed by the
// design, so a change in the layout constants has to be repeated here.
TEST(MainWindowView, DesignedControlsAtTheirPlaces) {
    TForm1View view;
    EXPECT_EQ(view.size(), QSize(696, 600));
    EXPECT_EQ(view.windowTitle(), "update");
    EXPECT_EQ(view.Image9->geometry(), QRect(20, 43, 657, 119));
    EXPECT_EQ(view.Image5->geometry(), QRect(24, 525, 646, 21));
    // The frame has nearly the same rectangle as the gauge and stays hidden until a skin is
    // loaded.
    EXPECT_TRUE(view.Image5->isHidden());
    EXPECT_EQ(view.Gauge1->geometry(), QRect(24, 525, 646, 22));
    EXPECT_EQ(view.WebBrowser1->geometry(), QRect(22, 164, 653, 334));
    EXPECT_TRUE(view.Label3->isHidden());
    EXPECT_FALSE(view.Label4->isHidden());
    EXPECT_EQ(view.Label3->y(), 508);
    EXPECT_EQ(view.Label4->y(), 527);
    EXPECT_EQ(view.Label3->font().pixelSize(), 16);
    EXPECT_EQ(view.Label3->font().families().front(), QString::fromUtf8("新細明體"));
    EXPECT_EQ(view.Label4->font().families().front(), "Arial");
    EXPECT_TRUE(view.Image3->isHidden());
    EXPECT_TRUE(view.Button1->isHidden());
    EXPECT_TRUE(view.Button4->isHidden());
    EXPECT_EQ(view.Button1->pos(), QPoint(422, 204));
    EXPECT_EQ(view.Button4->pos(), QPoint(470, 332));
    EXPECT_TRUE(view.ListBox1->isHidden());
    EXPECT_TRUE(view.ListBox3->isHidden());
    EXPECT_TRUE(view.StatusBar1->isHidden());
    EXPECT_EQ(view.StatusBar1->geometry(), QRect(0, 0, 1, 1));
    EXPECT_EQ(view.Timer1->interval(), 1000);
    // The timer runs from construction on, but it can fire only once an event loop is running.
    EXPECT_TRUE(view.Timer1->isActive());
    EXPECT_EQ(view.Image8->pos(), QPoint(0, 0));
    EXPECT_FALSE(view.Image8->Picture().isNull());
    EXPECT_EQ(view.Image9->Picture(), BuiltinPicture(layout::kBuiltinBanner));
    // Every button shows its designed picture before any skin is loaded.
    for (TImageButton* button :
         {view.Image2, view.Image3, view.Image1, view.Image7, view.Image6, view.Image4}) {
        EXPECT_EQ(button->Bitmap().size(), QSize(76, 29));
    }
}

TEST(MainWindowView, DefaultSkinLoadsEveryControl) {
    test::RecordingPrompt prompt;
    TForm1View view;
    ASSERT_TRUE(view.LoadSkin(test::DefaultSkinDir()));
    EXPECT_TRUE(prompt.boxes.empty());
    // Same order as kMainButtons, so that index i names the same button in both.
    TImageButton* const buttons[] = {view.Image2, view.Image3, view.Image1,
                                     view.Image7, view.Image6, view.Image4};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const ButtonFiles& b = kMainButtons[i];
        SCOPED_TRACE(b.up);
        EXPECT_EQ(buttons[i]->geometry(), QRect(b.left, b.top, 76, 29));
        EXPECT_EQ(buttons[i]->CurrentName(), b.up);
        EXPECT_EQ(buttons[i]->PressedName(), b.pressed);
    }
    EXPECT_EQ(view.CoolForm1->Picture().size(), QSize(696, 600));
    EXPECT_FALSE(view.CoolForm1->Mask().HasRegion());  // the skin replaced the designed picture
    EXPECT_FALSE(view.mask().isEmpty());               // the window keeps its outline
    // One of the skin's banners has replaced the built-in one; which one isn't fixed, so only its
    // size is checked.
    EXPECT_NE(view.Image9->Picture(), BuiltinPicture(layout::kBuiltinBanner));
    EXPECT_EQ(view.Image9->Picture().size(), QSize(657, 119));
}

TEST(MainWindowView, MissingSkinFileEndsTheSetUpAtThatStep) {
    // LoadSkin takes the background, then Image2 and Image3, and fails at Image1. What was loaded
    // up to then stays in place, and the single message names the missing file.
    test::TempDir dir;
    // Background and the first two buttons present; the force button missing; no banners.
    CopySkin(dir, {kMainBackground, kMainButtons[0].up, kMainButtons[1].up});
    test::RecordingPrompt prompt;
    TForm1View view;
    EXPECT_FALSE(view.LoadSkin(dir.Path()));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_NE(prompt.boxes[0].text.find("FTP_cool_k_D_001b.bmp"), std::string::npos)
        << prompt.boxes[0].text;
    EXPECT_EQ(view.Image3->CurrentName(), kMainButtons[1].up);
    EXPECT_TRUE(view.Image1->CurrentName().empty());  // not loaded, and nothing after it
    EXPECT_TRUE(view.Image4->CurrentName().empty());
}

TEST(MainWindowView, WithoutBannerFilesTheBuiltInBannerStays) {
    test::TempDir dir;
    // Only the up pictures are copied, and LoadSkin still returns true: neither a missing pressed
    // picture nor a missing banner counts as a failed load.
    CopySkin(dir, {kMainBackground, kProgressFrame});
    for (const ButtonFiles& b : kMainButtons)
        CopySkin(dir, {b.up});
    test::RecordingPrompt prompt;
    // The banner is picked by chance on each load, so several loads are tried to cover different
    // picks.
    for (int run = 0; run < 8; ++run) {  // whatever number is drawn
        TForm1View view;
        EXPECT_TRUE(view.LoadSkin(dir.Path()));
        EXPECT_EQ(view.Image9->Picture(), BuiltinPicture(layout::kBuiltinBanner));
    }
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST(MainWindowView, LabelsAreCentredOverTheGauge) {
    TForm1View view;
    view.SetLabelText(view.Label4, "45%", platform::Charset::Ascii);
    EXPECT_EQ(view.Label4->text(), "45%");
    // The gauge starts at 24 and is 646 wide. A label 46 pixels wide would start at 24 + 600 / 2 =
    // 324. The width is read back from the label, since it depends on the font; the height on the
    // window stays 527.
    EXPECT_EQ(view.Label4->x(), 24 + (646 - view.Label4->width()) / 2);
    EXPECT_EQ(view.Label4->y(), 527);
}

// Both pages hold the same two characters, one in GB2312 bytes with a charset tag and one in Big5
// bytes without. Both calls pass Big5, so the first page reads right only if its own declaration
// wins over the argument.
TEST(MainWindowView, NewsPageInItsDeclaredOrTheFallbackEncoding) {
    test::TempDir dir;
    const QString other = QString::fromUtf8("其它");
    dir.Write("declared.htm",
              "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=gb2312\"></head>"
              "<body>\xc6\xe4\xcb\xfc</body></html>");
    dir.Write("plain.htm", "<html><body>\xa8\xe4\xa5\xa6</body></html>");
    TForm1View view;
    ASSERT_TRUE(view.ShowLocalPage(dir.Path() + "declared.htm", platform::Charset::Big5));
    EXPECT_TRUE(view.WebBrowser1->toPlainText().contains(other))
        << view.WebBrowser1->toPlainText().toStdString();
    ASSERT_TRUE(view.ShowLocalPage(dir.Path() + "plain.htm", platform::Charset::Big5));
    EXPECT_TRUE(view.WebBrowser1->toPlainText().contains(other));
    // A page that can't be opened returns false and leaves the last page on display, so the caller
    // can try another without blanking the view.
    EXPECT_FALSE(view.ShowLocalPage(dir.Path() + "missing.htm", platform::Charset::Big5));
    EXPECT_TRUE(view.WebBrowser1->toPlainText().contains(other));  // unchanged
}

TEST(ServerDialogView, LayoutAndSkin) {
    test::RecordingPrompt prompt;
    TForm2View view;
    EXPECT_EQ(view.size(), QSize(696, 600));
    EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
    // The outline is set by the constructor, before any skin is loaded.
    EXPECT_FALSE(view.mask().isEmpty());
    EXPECT_EQ(view.ListBox1->geometry(), QRect(20, 163, 654, 389));
    EXPECT_EQ(view.ListBox1->font().pixelSize(), 16);
    EXPECT_TRUE(view.ListBox1->font().fixedPitch());
    EXPECT_EQ(view.Image2->geometry(), QRect(20, 43, 657, 117));
    ASSERT_TRUE(view.LoadSkin(test::DefaultSkinDir()));
    // The background control is 694 wide, two pixels narrower than the window.
    EXPECT_EQ(view.CoolForm1->geometry(), QRect(0, 0, 694, 600));
    EXPECT_EQ(view.Image1c->geometry(), QRect(322, 558, 76, 29));
    EXPECT_EQ(view.Image1c->PressedName(), "FTP\\FTP_cool_e_H_001b.bmp");
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST(ServerDialogView, MissingBackgroundIsReported) {
    test::TempDir dir;
    test::RecordingPrompt prompt;
    TForm2View view;
    // The folder is empty, yet there is one message and not one for each file: the background is
    // loaded first and its failure ends the set-up.
    EXPECT_FALSE(view.LoadSkin(dir.Path()));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_NE(prompt.boxes[0].text.find("FTP_KAVRA_001b.bmp"), std::string::npos);
}

TEST(AgreementDialogView, DesignedPlacesUntilTheSkinLoads) {
    TForm3View view;
    // LoadSkin moves both buttons: Image2 from (192, 560) to (200, 558), and Image3 up by two
    // pixels. The old places are thus a sign that the set-up didn't reach that step, which the
    // next test relies on.
    EXPECT_EQ(view.Image2->pos(), QPoint(192, 560));
    EXPECT_EQ(view.Image3->pos(), QPoint(444, 560));
    EXPECT_EQ(view.Image2->size(), QSize(76, 29));
    EXPECT_EQ(view.Memo1->geometry(), QRect(20, 164, 653, 388));
    EXPECT_TRUE(view.Memo1->isReadOnly());
    EXPECT_EQ(view.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view.Image4->geometry(), QRect(20, 43, 654, 116));
    test::RecordingPrompt prompt;
    ASSERT_TRUE(view.LoadSkin(test::DefaultSkinDir(), {}));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_EQ(view.Image2->pos(), QPoint(200, 558));
    EXPECT_EQ(view.Image3->pos(), QPoint(444, 558));
    EXPECT_EQ(view.Image3->CurrentName(), "FTP\\FTP_cool_h_D_001b.bmp");
}

TEST(AgreementDialogView, GuardedAndUnguardedFailures) {
    {
        SCOPED_TRACE(
            "background and disagree missing: both reported by their own words, set-up goes on");
        test::TempDir dir;
        // Only the agree picture is there. The two functions handed to LoadSkin stand for the
        // background and the disagree picture, in that order.
        CopySkin(dir, {kDialogButtons[1].up});
        test::RecordingPrompt prompt;
        std::vector<std::string> reports;
        TForm3View view;
        // Where a function is given, it is called in place of the prompt, the set-up goes on and
        // the result is still true.
        EXPECT_TRUE(view.LoadSkin(dir.Path(), {[&] { reports.push_back("background"); },
                                               [&] { reports.push_back("disagree"); }}));
        EXPECT_EQ(reports, (std::vector<std::string>{"background", "disagree"}));
        EXPECT_TRUE(prompt.boxes.empty());
        EXPECT_EQ(view.Image2->pos(), QPoint(200, 558));
        EXPECT_EQ(view.Image3->pos(), QPoint(444, 558));
        // The disagree button keeps its built-in picture but has moved to its new place, so its
        // position doesn't depend on its file.
        EXPECT_EQ(view.Image3->Bitmap(), BuiltinPicture(":/builtin/button_h_up.png"));
    }
    {
        SCOPED_TRACE("agree missing: reported by the loader, the rest skipped");
        test::TempDir dir;
        // The reverse case: background and disagree are present and agree is missing. No function
        // exists for agree, so its failure goes to the prompt and LoadSkin returns false.
        CopySkin(dir, {"FTP\\FTP_KAVRA_002b.bmp", kDialogButtons[2].up});
        test::RecordingPrompt prompt;
        TForm3View view;
        EXPECT_FALSE(view.LoadSkin(dir.Path(), {}));
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_NE(prompt.boxes[0].text.find("FTP_cool_g_D_001b.bmp"), std::string::npos);
        EXPECT_EQ(view.Image2->pos(), QPoint(192, 560));
        EXPECT_EQ(view.Image3->pos(), QPoint(444, 560));
        // The disagree file is there but was never reached, and neither button has moved.
        EXPECT_TRUE(view.Image3->CurrentName().empty());
    }
}

TEST(DecodeText, LegacyBytesBecomeDisplayStrings) {
    const QString other = QString::fromUtf8("其它");
    EXPECT_EQ(DecodeText("\xa8\xe4\xa5\xa6", platform::Charset::Big5), other);
    EXPECT_EQ(DecodeText("\xc6\xe4\xcb\xfc", platform::Charset::Gb2312), other);
    EXPECT_EQ(DecodeText("Other", platform::Charset::Ascii), "Other");
    // The length is given because the text holds a zero byte. All three characters have to come
    // through; a decoder that stopped at the zero would return one.
    EXPECT_EQ(DecodeText(std::string_view("a\0b", 3), platform::Charset::Ascii).size(), 3);
}

}  // namespace
}  // namespace orvane::ui
