/*
 * Gives a window its skin: a picture laid under the other controls, an outline cut from stored
 * rectangles, and dragging by the picture in place of a title bar. Attaching the control makes the
 * parent window frameless and installs an event filter through which the picture follows its size.
 * Picture and outline are linked by order: SetPicture clears the recorded outline, so
 * ReadMask2Property has to come after it for the outline to stay on record.
 */
#include "ui/qt/cool_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/user_prompt.h"
#include "ui/qt/skin.h"
#include "ui/region_data.h"

namespace orvane::ui {

// The flag is kept apart from the region, so an empty region that was set still differs from none.
void TRegionType::SetRegion(const QRegion& region) {
    m_region = region;
    m_hasRegion = true;
}

void TRegionType::Clear() {
    m_region = QRegion();
    m_hasRegion = false;
}

namespace {

QRegion ToQRegion(const RegionData& data) {
    QRegion region;
    for (const RegionRect& r : data.rects) {
        // Right and bottom lie just outside the rectangle: left 10 and right 30 give a width of
        // 20, columns 10 to 29.
        region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return region;
}

}  // namespace

// Unreadable data and data without a region both give an empty region; the caller cannot tell them
// apart.
QRegion RegionFromMask2(std::string_view property) {
    RegionData data;
    std::string error;
    if (!ReadMask2(property, data, error) || !data.present)
        return {};
    return ToQRegion(data);
}

// The base starts without a parent so that the real one goes through SetParent, which also sets
// the frame flag and the filter.
TCoolForm::TCoolForm(QWidget* parent) : QWidget(nullptr), m_mask(new TRegionType(this)) {
    // The picture covers the control: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (parent)
        SetParent(parent);
}

TCoolForm::~TCoolForm() {
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    delete m_mask;
}

// The filter has to leave the old parent before setParent, after which parentWidget() names the
// new one. Qt hides a widget when its parent or window flags change, so attach before the window
// is shown. A parent that is no window brings up a message but is still followed.
void TCoolForm::SetParent(QWidget* parent) {
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(parent);
    if (!parent)
        return;
    if (parent->isWindow()) {
        parent->setWindowFlag(Qt::FramelessWindowHint, true);
    } else {
        platform::UserPrompt().ShowMessage(kNotOnFormMessage, platform::Charset::Ascii);
    }
    parent->installEventFilter(this);
    move(0, 0);
    FollowParent();
    lower();
}

// Takes ownership of `holder` and deletes the previous one. Passing the current holder is ignored,
// as it would otherwise be deleted and then used.
void TCoolForm::SetMask(TRegionType* holder) {
    if (!holder || holder == m_mask)
        return;
    delete m_mask;
    m_mask = holder;
    m_mask->SetOwner(this);
}

// The value is ignored: the picture stays at the top edge, and SetLeft pins it to the left edge
// likewise.
void TCoolForm::SetTop(int) {
    move(x(), 0);
}
void TCoolForm::SetLeft(int) {
    move(0, y());
}

// Ends the following for the width alone. After SetWidth(500), a parent resized to 800 x 700 gives
// 500 x 700 while the height still follows.
void TCoolForm::SetWidth(int value) {
    m_followWidth = false;
    resize(value, height());
}

void TCoolForm::SetHeight(int value) {
    m_followHeight = false;
    resize(width(), value);
}

void TCoolForm::FollowParent() {
    if (!parentWidget())
        return;
    const QSize p = parentWidget()->size();
    resize(m_followWidth ? p.width() : width(), m_followHeight ? p.height() : height());
}

bool TCoolForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FollowParent();
    return QWidget::eventFilter(watched, event);
}

bool TCoolForm::ReadMask2Property(std::string_view bytes, std::string& error) {
    RegionData data;
    // Unreadable data returns before anything is changed, so the earlier outline stays.
    if (!ReadMask2(bytes, data, error))
        return false;
    if (!data.present) {
        m_mask->Clear();
        return true;
    }
    const QRegion region = ToQRegion(data);
    m_mask->SetRegion(region);
    // From here on the outline belongs to the window; it is set once, before it is shown.
    if (QWidget* form = parentWidget(); form && form->isWindow())
        form->setMask(region);
    return true;
}

std::string TCoolForm::WriteMask2Property() const {
    if (!m_mask->HasRegion())
        return WriteMask2({});
    // The region's own rectangles, as the region functions hand them out: y-x banded order.
    std::vector<RegionRect> rects;
    for (const QRect& r : m_mask->Region()) {
        // QRect::right() is left + width - 1, so the outer edge is computed: left 10 and width 20
        // give 30, as ToQRegion expects when reading it back.
        rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    return WriteMask2(MakeRegionBlock(rects));
}

void TCoolForm::SetPicture(const QImage& picture) {
    if (parentWidget()) {
        // Held as a bitmap: anything else becomes an empty one.
        m_picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    } else {
        m_picture = picture;
    }
    // Clears only the recorded outline; a mask already set on the window stays in force.
    m_mask->Clear();
    update();
}

void TCoolForm::LoadPictureFromFile(const std::string& appDir, std::string_view relativeName) {
    // The bitmap is loaded first, so if that throws, the old picture and outline remain.
    SetPicture(LoadSkinBitmap(appDir, relativeName));
}

void TCoolForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Qt does not erase the background of an opaque widget, so the parts a small or missing
    // picture leaves open must be filled here.
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture);
}

void TCoolForm::mousePressEvent(QMouseEvent* event) {
    // Only the left button moves the window; Draggable is not consulted.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    ++m_moveRequests;
    emit moveStarted();
    QWidget* form = window();
    QWindow* handle = form->windowHandle();
    if (handle && handle->startSystemMove()) {
        m_manualMove = false;
    } else {
        // No move offered by the window manager: follow the mouse until the button is released.
        m_manualMove = true;
        // The distance from window corner to mouse stays fixed during the drag: pressed at (500,
        // 300) with the window at (400, 250) it is (100, 50), so a mouse at (520, 310) puts the
        // window at (420, 260).
        m_pressOffset = event->globalPosition().toPoint() - form->pos();
    }
    event->accept();
}

void TCoolForm::mouseMoveEvent(QMouseEvent* event) {
    // Move events report held buttons in buttons(); button() is NoButton for them.
    if (m_manualMove && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - m_pressOffset);
    }
    event->accept();
}

void TCoolForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_manualMove = false;
    event->accept();
}

}  // namespace orvane::ui
