/*
 * Sends mouse events straight to a TImageButton and checks what it draws, which bitmap it holds
 * and which signals it emits. The fixture writes an up and a pressed bitmap into a temporary
 * directory and logs each signal with the bitmap name current at that moment, so the log shows the
 * order of signals and swaps. Failure cases replace the skin names with files that cannot be
 * loaded. The last test covers TPictureBox, which shares no fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/qt/image_button.h"
#include "ui/qt/skin.h"

namespace orvane::ui {
namespace {

constexpr QRgb kLime = 0xFF00FF00;
constexpr QRgb kFuchsia = 0xFFFF00FF;
constexpr QRgb kPlate = 0xFF3366AA;
// The parent's fill, different from the bitmap colours, so finding it in a grab means the button
// drew nothing there.
constexpr QRgb kBehind = 0xFF102030;

// A button over a plain parent, its skin files in a temporary application directory.
class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(200, 100);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(kBehind));
        parent.setPalette(palette);
        button = new TImageButton(&parent);
        button->move(10, 10);
        Write("FTP/up.bmp", test::KeyedBitmap(76, 29, kPlate, kLime));
        Write("FTP/down.bmp", test::KeyedBitmap(70, 25, 0xFF223344, kFuchsia));
        // SetSkin just sets the names; LoadUp reads the first file, which must exist by then. The
        // names differ from the written paths in letter case and separator and still have to be
        // found.
        button->SetSkin(dir.Path(), "Ftp\\up.bmp", "Ftp\\down.bmp");
        button->LoadUp();
        // CurrentName() is read when the signal arrives, not when it is connected, so an entry
        // tells which bitmap was loaded at that point.
        QObject::connect(button, &TImageButton::clicked,
                         [this] { events.push_back("clicked:" + button->CurrentName()); });
        QObject::connect(button, &TImageButton::released, [this](Qt::MouseButton) {
            events.push_back("released:" + button->CurrentName());
        });
    }
    void Write(std::string_view name, const QImage& image) {
        dir.Write(name, test::BmpBytes(image));
    }
    // As in real mouse events, the held buttons include the pressed one on a press and no longer
    // include it on a release. The default point lies inside both bitmaps.
    void Send(QEvent::Type type, Qt::MouseButton which, QPoint at = {5, 5}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(button->mapToGlobal(at)), which, held,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }

    test::TempDir dir;
    QWidget parent;
    TImageButton* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(ImageButtonTest, KeyColourOfEachBitmapIsLeftOut) {
    // Up bitmap keyed lime, pressed bitmap keyed fuchsia: each by its own bottom-left pixel.
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed, fuchsia" : "up, lime");
        // The second pass leaves the button held while it is grabbed; the release after the loop
        // ends that press.
        if (pressed)
            Send(QEvent::MouseButtonPress, Qt::LeftButton);
        // Grabbing the parent draws the button over it, so left-out pixels show the parent's
        // colour.
        const QImage shot = parent.grab().toImage();
        const QPoint origin = button->pos();
        EXPECT_EQ(shot.pixel(origin + QPoint(3, 3)), kBehind);  // key pixels inside
        EXPECT_EQ(shot.pixel(origin + QPoint(0, button->height() - 1)),
                  kBehind);                                       // the key pixel itself
        EXPECT_NE(shot.pixel(origin + QPoint(20, 10)), kBehind);  // the plate is drawn
        // The top byte of a pixel is its alpha: 0 for a key pixel, 0xFF for the plate.
        EXPECT_EQ(button->DrawnBitmap().pixel(3, 3) >> 24, 0u);
        EXPECT_EQ(button->DrawnBitmap().pixel(20, 10) >> 24, 0xFFu);
    }
    Send(QEvent::MouseButtonRelease, Qt::LeftButton);
}

TEST_F(ImageButtonTest, OtherColoursStayOpaque) {
    // Lime in a fuchsia-keyed bitmap is drawn, and the other way round.
    Write("FTP/mixed.bmp", [] {
        // The plate is lime, the key of the up bitmap, but this bitmap's own key is fuchsia. Lime
        // must therefore be drawn, so the key cannot carry over from the bitmap loaded before.
        QImage image = test::KeyedBitmap(20, 10, kLime, kFuchsia);
        return image;
    }());
    button->LoadBitmap("FTP\\mixed.bmp");
    EXPECT_EQ(button->DrawnBitmap().pixel(10, 5), kLime);
    EXPECT_EQ(button->DrawnBitmap().pixel(3, 3) >> 24, 0u);
}

TEST_F(ImageButtonTest, PressAndReleaseSwapBitmapsAndSize) {
    EXPECT_EQ(button->size(), QSize(76, 29));
    for (const Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(which);
        // The log collects over the whole test, so each mouse button starts with an empty one.
        events.clear();
        Send(QEvent::MouseButtonPress, which);
        EXPECT_EQ(button->CurrentName(), "Ftp\\down.bmp");
        EXPECT_EQ(button->size(), QSize(70, 25));  // sized to the bitmap
        Send(QEvent::MouseButtonRelease, which);
        EXPECT_EQ(button->CurrentName(), "Ftp\\up.bmp");
        EXPECT_EQ(button->size(), QSize(76, 29));
        // The click action runs for the left button only, before the up bitmap comes back.
        if (which == Qt::LeftButton) {
            EXPECT_EQ(events,
                      (std::vector<std::string>{"clicked:Ftp\\down.bmp", "released:Ftp\\up.bmp"}));
        } else {
            EXPECT_EQ(events, (std::vector<std::string>{"released:Ftp\\up.bmp"}));
        }
    }
}

TEST_F(ImageButtonTest, LeftReleaseOutsideIsNoClick) {
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    // The point (150, 80) is beyond the 70 by 25 pressed bitmap. The up bitmap still comes back
    // and released is still emitted, but clicked is not.
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {150, 80});
    EXPECT_EQ(events, (std::vector<std::string>{"released:Ftp\\up.bmp"}));
}

TEST_F(ImageButtonTest, UnloadableBitmapIsReportedKeptAndStopsTheReleaseAction) {
    const std::string good = dir.Read("FTP/up.bmp");
    // The rows go from no file to a file with too little in it. 54 bytes are the 14-byte file
    // header and the 40-byte info header, with no pixels after them. The missing row must come
    // first, because later rows leave their bad files in the directory.
    const struct {
        const char* name;
        std::string bytes;  // empty: no file at all
        const char* report;
    } cases[] = {
        {"missing", "", "Cannot open file"},
        {"not a bitmap", "GIF89a and not a bitmap at all", "Bitmap image is not valid"},
        {"truncated", good.substr(0, good.size() / 2), "Bitmap image is not valid"},
        {"header only", good.substr(0, 54), "Bitmap image is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompt for each row, so its boxes are counted from zero.
        test::RecordingPrompt prompt;
        events.clear();
        // Changing the names loads nothing, so the good up bitmap stays current until a press
        // tries the bad file.
        button->SetSkin(dir.Path(), "Ftp\\bad_up.bmp", "Ftp\\bad_down.bmp");
        if (!c.bytes.empty()) {
            dir.Write("FTP/bad_up.bmp", c.bytes);
            dir.Write("FTP/bad_down.bmp", c.bytes);
        }
        Send(QEvent::MouseButtonPress, Qt::RightButton);
        EXPECT_EQ(button->CurrentName(), "Ftp\\up.bmp");  // the previous bitmap stays
        Send(QEvent::MouseButtonRelease, Qt::RightButton);
        EXPECT_EQ(button->CurrentName(), "Ftp\\up.bmp");
        EXPECT_TRUE(events.empty());  // no release action
        // One box comes from the failed load on the press and one from the failed load on the
        // release.
        ASSERT_EQ(prompt.boxes.size(), 2u);
        for (const auto& box : prompt.boxes) {
            EXPECT_NE(box.text.find(c.report), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("bad_"), std::string::npos) << box.text;  // names the file
        }
        button->SetSkin(dir.Path(), "Ftp\\up.bmp", "Ftp\\down.bmp");
    }
}

TEST_F(ImageButtonTest, ReleaseWithoutReloadKeepsThePressedBitmap) {
    // With reloading off there is no load on release that could fail, so released is emitted while
    // the pressed bitmap stays.
    button->SetReloadUpOnRelease(false);
    Send(QEvent::MouseButtonPress, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(button->CurrentName(), "Ftp\\down.bmp");
    EXPECT_EQ(events, (std::vector<std::string>{"released:Ftp\\down.bmp"}));
}

TEST_F(ImageButtonTest, ASlotMayDeleteTheButton) {
    // Qt calls slots in the order they were connected, so the fixture's entry is logged before
    // this one deletes the button.
    QObject::connect(button, &TImageButton::clicked, [this] { delete button; });
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    // A QPointer turns null when its object is destroyed, so it can be tested after the delete,
    // unlike the plain pointer. After emitting clicked, the button must not touch its members or
    // go on to reload and emit released.
    QPointer<TImageButton> watch(button);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(events.size(), 1u);  // clicked only
    button = nullptr;
}

TEST(PictureBox, KeepsItsBoxUnlessAutoSized) {
    QWidget parent;
    parent.resize(100, 50);
    TPictureBox box(&parent);
    box.setGeometry(0, 0, 30, 20);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(5, 5, qRgb(1, 2, 3));
    box.SetPicture(picture);
    EXPECT_EQ(box.size(), QSize(30, 20));  // a banner box clips its picture
    // The mask drops the alpha byte, leaving red 1, green 2 and blue 3 as 0x010203.
    EXPECT_EQ(box.grab().toImage().pixel(5, 5) & 0xFFFFFF, 0x010203u);
    box.SetAutoSize(true);
    // The picture is set again with auto-sizing on, and the box then takes its full 60 by 40.
    box.SetPicture(picture);
    EXPECT_EQ(box.size(), QSize(60, 40));
}

}  // namespace
}  // namespace orvane::ui
