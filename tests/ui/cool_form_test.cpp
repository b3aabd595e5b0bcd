/*
 * Covers the stored window outline, called Mask2, and TCoolForm, the control that applies it to
 * its form. The first tests check the byte format through ReadMask2 and the control's property
 * methods, including damaged input. The next ones check how the control sizes itself, holds its
 * picture and owns its mask holder. The drag tests show a real TForm1View and send it mouse
 * events, counting move requests or following the window's position.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>
#include <QWindow>

#include "tests/support/recording_prompt.h"
#include "ui/qt/cool_form.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/skin.h"
#include "ui/region_data.h"
#include "ui/skin_layout.h"

namespace orvane::ui {
namespace {

std::string StoredMainMask() {
    return StoredMask2(layout::kMask2Main);
}

// The 340 bytes are a 4-byte count followed by a block of 336: a 32-byte header and 19 rectangles
// of 16 bytes, 32 + 304 = 336. All three stored paths must hold this same outline.
TEST(Mask2, StoredOutlineHasTheDesignedBytes) {
    for (const char* path : {layout::kMask2Main, layout::kMask2Server, layout::kMask2Agreement}) {
        SCOPED_TRACE(path);
        const std::string bytes = StoredMask2(path);
        ASSERT_EQ(bytes.size(), 340u);
        RegionData data;
        std::string error;
        std::size_t consumed = 0;
        ASSERT_TRUE(ReadMask2(bytes, data, error, &consumed)) << error;
        EXPECT_EQ(consumed, 340u);
        EXPECT_EQ(data.raw.size(), 336u);
        // Right and bottom are exclusive: x runs from 1 to 694. The widest rectangle, number 11,
        // sets both side edges of the bounds.
        EXPECT_EQ(data.bounds, (RegionRect{1, 0, 695, 604}));
        ASSERT_EQ(data.rects.size(), 19u);
        EXPECT_EQ(data.rects.front(), (RegionRect{42, 0, 48, 1}));
        EXPECT_EQ(data.rects[11], (RegionRect{1, 11, 695, 34}));
        EXPECT_EQ(data.rects[13], (RegionRect{4, 35, 691, 583}));
        EXPECT_EQ(data.rects.back(), (RegionRect{671, 603, 689, 604}));
        // Four little-endian 32-bit fields follow the count: header size 32, region type 1,
        // rectangle count 19 (0x13) and rectangle bytes 304 (0x130).
        EXPECT_EQ(bytes.substr(4, 16),
                  std::string("\x20\0\0\0\x01\0\0\0\x13\0\0\0\x30\x01\0\0", 16));
    }
}

// The written property must match byte for byte, so the order and division of the rectangles have
// to survive the trip through the control.
TEST(Mask2, ReadThenWrittenBackIdentically) {
    QWidget form;
    TCoolForm cool(&form);
    const std::string bytes = StoredMainMask();
    std::string error;
    ASSERT_TRUE(cool.ReadMask2Property(bytes, error)) << error;
    EXPECT_TRUE(cool.Mask().HasRegion());
    EXPECT_EQ(cool.WriteMask2Property(), bytes);
}

TEST(Mask2, FourZeroBytesAreNoRegionBothWays) {
    QWidget form;
    TCoolForm cool(&form);
    // A control that has read nothing writes the same four bytes that mean no region when read.
    EXPECT_EQ(cool.WriteMask2Property(), std::string(4, '\0'));
    std::string error;
    ASSERT_TRUE(cool.ReadMask2Property(std::string(4, '\0'), error)) << error;
    EXPECT_FALSE(cool.Mask().HasRegion());
    EXPECT_TRUE(form.mask().isEmpty());  // the window stays rectangular
    EXPECT_EQ(cool.WriteMask2Property(), std::string(4, '\0'));
}

TEST(Mask2, HostileBytesAreRefusedWithAReason) {
    const std::string good = StoredMainMask();
    // Overwrites bytes in place, so a patched copy keeps its 340 bytes and differs in the one
    // field under test. Offset 0 is the count, 4 the header size, 8 the region type, 12 the
    // rectangle count and 36 the first rectangle, after 4 + 32 bytes.
    const auto patched = [&good](std::size_t offset, std::string_view value) {
        std::string bytes = good;
        bytes.replace(offset, value.size(), value);
        return bytes;
    };
    // Several values sit just past a limit. Count 0x151 is 337, one more than the 336 bytes that
    // follow. Rectangle count 0x14 is 20, which needs 320 bytes where 304 are held. 0xffffffff
    // times 16 does not fit in 32 bits, so a check by plain 32-bit multiplication would be misled.
    // The inverted rectangle runs from left 48 to right 42.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"negative count", patched(0, std::string("\xff\xff\xff\xff", 4))},
        {"count beyond the bytes", patched(0, std::string("\x51\x01\0\0", 4))},
        {"block shorter than its header", std::string("\x08\0\0\0\x20\0\0\0\x01\0\0\0", 12)},
        {"wrong header size", patched(4, std::string("\x1f\0\0\0", 4))},
        {"wrong region type", patched(8, std::string("\x02\0\0\0", 4))},
        {"rectangle count too large", patched(12, std::string("\x14\0\0\0", 4))},
        {"rectangle count overflowing", patched(12, std::string("\xff\xff\xff\xff", 4))},
        {"inverted rectangle", patched(36, std::string("\x30\0\0\0\0\0\0\0\x2a\0\0\0", 12))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegionData data;
        std::string error;
        EXPECT_FALSE(ReadMask2(c.bytes, data, error));
        EXPECT_FALSE(error.empty());
        // A refused read must not leave data marked as present, even when the fault lies late in
        // the block, as with the rectangle.
        EXPECT_FALSE(data.present);
    }
    // Every truncation of the stored property is refused, none read past the end.
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        RegionData data;
        std::string error;
        // Lengths 0 to 3 cannot hold the count itself. From 4 to 339 the count still says 336 but
        // fewer bytes follow.
        EXPECT_FALSE(ReadMask2(std::string_view(good).substr(0, length), data, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Mask2, HostileBytesLeaveTheWindowAsItWas) {
    QWidget form;
    TCoolForm cool(&form);
    std::string error;
    // The count announces 16 bytes and none follow.
    EXPECT_FALSE(cool.ReadMask2Property(std::string("\x10\0\0\0", 4), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(cool.Mask().HasRegion());
    EXPECT_TRUE(form.mask().isEmpty());
}

TEST(CoolForm, OutlineSamplePixels) {
    TForm1View view;  // the outline is applied by the stored description, before showing
    const QRegion outline = view.mask();
    ASSERT_FALSE(outline.isEmpty());
    EXPECT_TRUE(outline.contains(QPoint(100, 100)));
    EXPECT_TRUE(outline.contains(QPoint(40, 5)));
    EXPECT_FALSE(outline.contains(QPoint(10, 5)));
    EXPECT_FALSE(outline.contains(QPoint(0, 0)));
    // Right edges are exclusive and differ by row. At y 20 the rectangle ends at 695, so x 694 is
    // inside; at y 100 it ends at 691, so the same x is outside.
    EXPECT_TRUE(outline.contains(QPoint(694, 20)));
    EXPECT_FALSE(outline.contains(QPoint(694, 100)));
    EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
}

TEST(CoolForm, FillsItsFormAndMakesItBorderless) {
    QWidget form;
    form.resize(696, 600);
    TCoolForm cool(&form);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(cool.geometry(), QRect(0, 0, 696, 600));
    EXPECT_TRUE(cool.Draggable());
}

TEST(CoolForm, PositionWritesPinToZeroSizeWritesSet) {
    QWidget form;
    form.resize(696, 600);
    TCoolForm cool(&form);
    // The control stays at its form's origin: 50 and -7 both end as 0, while the width and height
    // set below are taken as given.
    cool.SetTop(50);
    cool.SetLeft(-7);
    EXPECT_EQ(cool.pos(), QPoint(0, 0));
    cool.SetWidth(694);
    EXPECT_EQ(cool.width(), 694);
    cool.SetHeight(300);
    EXPECT_EQ(cool.size(), QSize(694, 300));
    form.resize(696, 600);  // an explicit size is kept
    EXPECT_EQ(cool.size(), QSize(694, 300));
}

TEST(CoolForm, PictureChangeDropsTheRegionButNotTheOutline) {
    QWidget form;
    form.resize(696, 600);
    TCoolForm cool(&form);
    std::string error;
    ASSERT_TRUE(cool.ReadMask2Property(StoredMainMask(), error));
    // Kept for comparison, because SetPicture drops the control's region but must leave the mask
    // already applied to the form.
    const QRegion outline = form.mask();
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    cool.SetPicture(small);
    EXPECT_FALSE(cool.Mask().HasRegion());
    EXPECT_EQ(form.mask(), outline);
    EXPECT_EQ(cool.size(), QSize(696, 600));  // a new picture does not resize the control
    EXPECT_EQ(cool.WriteMask2Property(), std::string(4, '\0'));
    // Held as a bitmap.
    QImage alpha(10, 10, QImage::Format_ARGB32);
    // The source has an alpha channel, and the control has to hold the picture without one.
    alpha.fill(Qt::transparent);
    cool.SetPicture(alpha);
    EXPECT_EQ(cool.Picture().format(), QImage::Format_RGB32);
}

TEST(CoolForm, MaskHolderBelongsToTheControl) {
    QWidget form;
    TCoolForm cool(&form);
    // SetMask takes over this very object rather than copying it: Mask() refers to the same
    // address and Owner() becomes the control. The test does not delete it.
    auto* holder = new TRegionType;
    holder->SetRegion(QRegion(0, 0, 5, 5));
    cool.SetMask(holder);
    EXPECT_EQ(&cool.Mask(), holder);
    EXPECT_EQ(holder->Owner(), &cool);
    cool.SetMask(nullptr);  // a null holder changes nothing
    EXPECT_EQ(&cool.Mask(), holder);
}

TEST(CoolForm, NotOnAFormIsReported) {
    // Made before the control, because the box is raised while TCoolForm is being constructed.
    test::RecordingPrompt prompt;
    QWidget form;
    QWidget panel(&form);
    TCoolForm cool(&panel);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, "Drop the CoolForm on a FORM!");
}

// Presses are sent to the window as the window system would, so Qt picks the control under
// the mouse.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.move(100, 100);
        view.show();
        // windowHandle() is null until the native window exists, so the tests must not send events
        // before the window is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QWindow* Window() { return view.windowHandle(); }
    TForm1View view;
};

// A press on the banner counts as one on the background, while the button and the news view keep
// their presses.
TEST_F(DragTest, OnlyALeftPressOnTheBackgroundMovesTheWindow) {
    const struct {
        const char* where;
        QPoint at;
        Qt::MouseButton button;
        int moves;
    } cases[] = {
        {"background left of the news view", {10, 300}, Qt::LeftButton, 1},
        {"banner over the background", {300, 100}, Qt::LeftButton, 1},
        {"background, right button", {10, 300}, Qt::RightButton, 0},
        {"background, middle button", {10, 300}, Qt::MiddleButton, 0},
        {"update button", {100, 570}, Qt::LeftButton, 0},
        {"news view", {300, 300}, Qt::LeftButton, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The counter runs on across the rows, which share one view, so each row checks the
        // difference.
        const int before = view.CoolForm1->MoveRequests();
        QTest::mousePress(Window(), c.button, {}, c.at);
        QTest::mouseRelease(Window(), c.button, {}, c.at);
        EXPECT_EQ(view.CoolForm1->MoveRequests() - before, c.moves);
    }
}

TEST_F(DragTest, ManualMoveFollowsTheMouseWithoutAWindowManagerMove) {
    // The offscreen platform offers no system move, so the fallback carries the window.
    const QPoint start = view.pos();
    // The global position is worked out from where the window stands at that moment, so after a
    // move the same local point lies elsewhere on the screen. The event goes straight to
    // CoolForm1, bypassing the window's choice of control.
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button,
                             Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(view.CoolForm1, &event);
    };
    send(QEvent::MouseButtonPress, {10, 300}, Qt::LeftButton, Qt::LeftButton);
    // From the press at (10, 300) to (60, 330) is a shift of (50, 30), which the window must
    // follow.
    send(QEvent::MouseMove, {60, 330}, Qt::NoButton, Qt::LeftButton);
    // The window has moved by now, so this point is (90, 30) from the press on the screen. The
    // position stays at (50, 30), so the release itself moves nothing.
    send(QEvent::MouseButtonRelease, {50, 300}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view.pos(), start + QPoint(50, 30));
    send(QEvent::MouseMove, {90, 390}, Qt::NoButton, Qt::NoButton);  // released: no more moving
    EXPECT_EQ(view.pos(), start + QPoint(50, 30));
    EXPECT_EQ(view.pos(), start + QPoint(50, 30));
}

}  // namespace
}  // namespace orvane::ui
