#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <string>
#include <string_view>

namespace orvane::ui {

class TCoolForm;

// The outline holder of a TCoolForm: the region read from the stored "Mask2" property, and the
// control that owns it. Empty ("no region") once the control's picture has changed: the window
// keeps its outline, the control no longer holds it.
class TRegionType {
public:
    explicit TRegionType(TCoolForm* owner = nullptr) : m_owner(owner) {}

    bool HasRegion() const { return m_hasRegion; }
    const QRegion& Region() const { return m_region; }
    TCoolForm* Owner() const { return m_owner; }
    void SetOwner(TCoolForm* owner) { m_owner = owner; }

    void SetRegion(const QRegion& region);
    void Clear();

private:
    QRegion m_region;
    bool m_hasRegion = false;
    TCoolForm* m_owner;
};

// The skin background of a window: a picture control that fills its window, makes the window
// borderless, gives it its outline from the stored "Mask2" property and turns a left-button
// press on the background into a window move. The picture is drawn opaque and unscaled from
// the top-left corner; a new picture never resizes the control.
class TCoolForm : public QWidget {
    Q_OBJECT

public:
    // Shown when the control is placed on something that is not a window.
    static constexpr std::string_view kNotOnFormMessage = "Drop the CoolForm on a FORM!";

    // Fills `parent` (see SetParent); Draggable is true.
    explicit TCoolForm(QWidget* parent = nullptr);
    ~TCoolForm() override;

    // Attaches to `parent`; a top-level parent becomes borderless. The control goes to 0, 0.
    void SetParent(QWidget* parent);

    // The outline holder. SetMask makes a non-null holder this control's (and the control its
    // owner); the previous holder is freed.
    TRegionType& Mask() { return *m_mask; }
    const TRegionType& Mask() const { return *m_mask; }
    void SetMask(TRegionType* holder);

    bool Draggable() const { return m_draggable; }
    void SetDraggable(bool draggable) { m_draggable = draggable; }

    // Position writes pin the control to 0 on their axis, whatever value is written; size
    // writes set the size (and stop the control from following its parent on that axis).
    void SetTop(int value);
    void SetLeft(int value);
    void SetWidth(int value);
    void SetHeight(int value);

    // Reads the "Mask2" property from the stored window description. A count of 0 leaves the
    // control without region and the window rectangular. Otherwise the region becomes the
    // window's outline (QWidget::setMask of the top-level parent), to be done before the window
    // is shown. Malformed bytes: false with the reason in `error`; nothing is changed.
    bool ReadMask2Property(std::string_view bytes, std::string& error);
    // The "Mask2" property for the region the control holds: four zero bytes without one.
    std::string WriteMask2Property() const;

    // The picture. Setting it (also by loading) follows the picture-change rule: the control
    // drops its region (the window keeps its outline) and keeps its size.
    const QImage& Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);
    // Loads a BMP skin file (`appDir` + relative name, case-insensitive); throws orvane::Error
    // with the user's text when it cannot, and then keeps the previous picture.
    void LoadPictureFromFile(const std::string& appDir, std::string_view relativeName);

    // Test seam: how many window moves a press has started (system or manual).
    int MoveRequests() const { return m_moveRequests; }

signals:
    // A left press on the background is about to move the window.
    void moveStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowParent();

    TRegionType* m_mask;
    QImage m_picture;
    bool m_draggable = true;
    bool m_followWidth = true;
    bool m_followHeight = true;
    // Manual move when the window system offers none: the press point relative to the window.
    bool m_manualMove = false;
    QPoint m_pressOffset;
    int m_moveRequests = 0;
};

// The region that a "Mask2" property describes (the union of its rectangles); empty for a count
// of 0 and for malformed bytes.
QRegion RegionFromMask2(std::string_view property);

}  // namespace orvane::ui
