/*
 * Two painted skin widgets, a clickable one and a passive one, keep the given image beside a
 * drawable copy, and painting uses only the copy. A file is read completely before any member
 * changes, so a failed load leaves the old picture standing. The mouse handlers open message boxes
 * and emit signals, during which the widget may be destroyed, so they check a guard before
 * touching members again.
 */
#include "ui/qt/image_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "platform/error.h"
#include "platform/user_prompt.h"
#include "ui/qt/skin.h"

namespace orvane::ui {

TImageButton::TImageButton(QWidget* parent) : QWidget(parent) {}

void TImageButton::SetSkin(const std::string& appDir, std::string upName, std::string pressedName) {
    m_appDir = appDir;
    m_upName = std::move(upName);
    m_pressedName = std::move(pressedName);
}

void TImageButton::SetBitmap(const QImage& bitmap) {
    m_bitmap = bitmap;
    m_drawn = WithKeyColourTransparent(bitmap);
    // An image handed over in memory has no file name. LoadBitmap therefore sets the name after
    // this call; set earlier, it would be wiped here.
    m_currentName.clear();
    if (!bitmap.isNull())
        resize(bitmap.size());
    update();
}

void TImageButton::LoadBitmap(std::string_view relativeName) {
    QImage image = LoadSkinBitmap(m_appDir, relativeName);
    SetBitmap(image);
    m_currentName.assign(relativeName);
}

bool TImageButton::LoadBitmapReporting(std::string_view relativeName) {
    try {
        LoadBitmap(relativeName);
        return true;
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
}

void TImageButton::paintEvent(QPaintEvent*) {
    if (m_drawn.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_drawn);
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    QPointer<TImageButton> self(this);
    if (!m_pressedName.empty())
        LoadBitmapReporting(m_pressedName);
    if (self)
        emit pressed(event->button());
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const Qt::MouseButton button = event->button();
    QPointer<TImageButton> self(this);
    // Qt keeps sending the mouse to the pressed widget, so a release can arrive from outside it. A
    // button 40 pixels wide accepts x from 0 to 39; at 40 no click is emitted.
    if (button == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        if (!self)
            return;
    }
    if (m_reloadUpOnRelease && !m_upName.empty()) {
        if (!LoadBitmapReporting(m_upName))
            return;
        if (!self)
            return;
    }
    emit released(button);
}

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent) {}

void TPictureBox::SetTransparent(bool transparent) {
    m_transparent = transparent;
    // Runs the kept picture through SetPicture again to derive m_drawn anew; with auto-size on,
    // this also restores the picture's size.
    SetPicture(m_picture);
}

void TPictureBox::SetPicture(const QImage& picture) {
    m_picture = picture;
    m_drawn = m_transparent ? WithKeyColourTransparent(picture) : picture;
    if (m_autoSize && !picture.isNull())
        resize(picture.size());
    update();
}

void TPictureBox::LoadPictureFromFile(const std::string& appDir, std::string_view relativeName) {
    SetPicture(LoadSkinBitmap(appDir, relativeName));
}

void TPictureBox::paintEvent(QPaintEvent*) {
    if (m_drawn.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_drawn);
}

}  // namespace orvane::ui
