#pragma once

#include <QImage>
#include <QWidget>
#include <string>
#include <string_view>

namespace orvane::ui {

// A bitmap button of the skinned windows: shows its up bitmap, swaps to the pressed bitmap
// while a mouse button is held, and runs its actions on release. Every bitmap it shows is drawn
// transparently by the colour of that bitmap's bottom-left pixel, and the control takes the
// size of its current bitmap.
//
// Order on a release: clicked() (left button released over the button), then the up bitmap is
// loaded again, then released(). A bitmap that cannot be loaded is reported through the message
// seam (platform::UserPrompt) and the button keeps its previous bitmap; after a failed reload
// on release, released() is not emitted. A slot may delete the button's window.
class TImageButton : public QWidget {
    Q_OBJECT

public:
    explicit TImageButton(QWidget* parent = nullptr);

    // The skin files this button loads on press and release: `appDir` (native, with trailing
    // separator) followed by names relative to it. An empty name is never loaded.
    void SetSkin(const std::string& appDir, std::string upName, std::string pressedName);
    const std::string& UpName() const { return m_upName; }
    const std::string& PressedName() const { return m_pressedName; }

    // When false, a release only emits the signals and leaves the pressed bitmap in place
    // (the agreement dialog's buttons close the dialog on release).
    void SetReloadUpOnRelease(bool reload) { m_reloadUpOnRelease = reload; }

    // Loads a skin file (appDir + relative name); throws orvane::Error with the user's text
    // when it cannot, keeping the previous bitmap.
    void LoadBitmap(std::string_view relativeName);
    // As LoadBitmap, but reports a failure through the message seam; false on failure.
    bool LoadBitmapReporting(std::string_view relativeName);
    // Loads the up bitmap (UpName()); throws like LoadBitmap.
    void LoadUp() { LoadBitmap(m_upName); }

    // Shows a bitmap given in memory (a designed, built-in picture).
    void SetBitmap(const QImage& bitmap);
    // The bitmap as loaded, and as drawn (key colour made transparent).
    const QImage& Bitmap() const { return m_bitmap; }
    const QImage& DrawnBitmap() const { return m_drawn; }
    // The relative name of the skin file shown last ("" for a built-in picture).
    const std::string& CurrentName() const { return m_currentName; }

signals:
    // Any mouse button went down (after the pressed bitmap was loaded).
    void pressed(Qt::MouseButton button);
    // The click action: the left button was released over the button.
    void clicked();
    // The release action: a mouse button was released and the up bitmap is shown again.
    void released(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string m_appDir;
    std::string m_upName;
    std::string m_pressedName;
    std::string m_currentName;
    QImage m_bitmap;
    QImage m_drawn;
    bool m_reloadUpOnRelease = true;
};

// A plain picture control: banners, the fixed top-left picture, the progress frame. The picture
// is drawn opaque and unscaled from the top-left corner and clipped to the control's box (when
// transparent, pixels of the bottom-left colour are left out).
class TPictureBox : public QWidget {
    Q_OBJECT

public:
    explicit TPictureBox(QWidget* parent = nullptr);

    void SetTransparent(bool transparent);
    // When true the control takes the size of each picture; when false it keeps its box.
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    void SetPicture(const QImage& picture);
    // Loads a skin file; throws orvane::Error with the user's text, keeping the previous one.
    void LoadPictureFromFile(const std::string& appDir, std::string_view relativeName);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QImage m_drawn;
    bool m_transparent = false;
    bool m_autoSize = false;
};

}  // namespace orvane::ui
