#include "ui/win32/skin_window.h"

#include "platform/error.h"
#include "platform/user_prompt.h"
#include "ui/skin_files.h"
#include "ui/skin_layout.h"
#include "ui/win32/skin_control.h"

namespace orvane::ui::win32 {

using detail::Kind;

void SkinWindow::SetButtonPicture(Control& button, Picture picture, std::string name) {
    button.picture = std::move(picture);
    button.drawn = WithKeyColourTransparent(button.picture);
    button.currentName = std::move(name);
    if (!button.picture.IsNull()) {
        Invalidate(button);
        button.width = button.picture.width;  // the button takes its bitmap's size
        button.height = button.picture.height;
    }
    Invalidate(button);
}

void SkinWindow::SetButtonSkinNames(const std::string& button, const std::string& appDir) {
    Control& b = Find(button);
    b.appDir = appDir;
    b.upName = b.description->up;
    b.pressedName = b.description->pressed;
}

void SkinWindow::LoadButtonUp(const std::string& button) {
    Control& b = Find(button);
    if (b.upName.empty())
        return;
    SetButtonPicture(b, LoadSkinBitmap(b.appDir, b.upName), b.upName);
}

void SkinWindow::LoadButtonSkin(const std::string& button, const std::string& appDir) {
    SetButtonSkinNames(button, appDir);
    LoadButtonUp(button);
    Control& b = Find(button);
    if (b.description->skinLeft || b.description->skinTop)
        Move(button, b.description->skinLeft.value_or(b.left),
             b.description->skinTop.value_or(b.top));
}

void SkinWindow::LoadBannerIfPresent(const std::string& picture, const std::string& appDir) {
    const std::string name = std::string(layout::kBannerPrefix) +
                             std::to_string(DrawBannerNumber()) +
                             std::string(layout::kBannerSuffix);
    if (!SkinFileExists(appDir, name))
        return;
    Control& c = Find(picture);
    c.picture = LoadSkinBitmap(appDir, name);
    c.drawn = c.picture;
    Invalidate(c);
}

void SkinWindow::LoadPictureSkin(const std::string& picture, const std::string& appDir) {
    Control& c = Find(picture);
    c.picture = LoadSkinBitmap(appDir, c.description->skin);
    c.drawn = c.transparent ? WithKeyColourTransparent(c.picture) : c.picture;
    Invalidate(c);
}

const std::string& SkinWindow::ButtonCurrentName(const std::string& button) const {
    return Find(button).currentName;
}

SkinWindow::Control* SkinWindow::ButtonAt(int x, int y) {
    // The last one drawn lies on top.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        Control& c = **it;
        if (c.kind != Kind::Button || !c.visible)
            continue;
        const RECT r = c.Rect();
        const POINT p{x, y};
        if (!PtInRect(&r, p))
            continue;
        // A transparent pixel of the button is not the button.
        const Picture& pic = c.drawn;
        if (!pic.IsNull() && x - c.left < pic.width && y - c.top < pic.height &&
            (pic.At(x - c.left, y - c.top) >> 24) == 0)
            continue;
        return &c;
    }
    return nullptr;
}

void SkinWindow::PressButton(Control& button) {
    if (!button.pressedName.empty()) {
        try {
            SetButtonPicture(button, LoadSkinBitmap(button.appDir, button.pressedName),
                             button.pressedName);
        } catch (const Error& e) {
            platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        }
    }
    Invalidate(button);
}

void SkinWindow::ReleaseButton(Control& button, bool left, bool over) {
    const std::string name = button.name;
    HWND alive = m_hwnd;
    if (left && over && m_events.click) {
        m_events.click(name);
        if (!IsWindow(alive) || m_hwnd != alive)
            return;  // the click closed the window
    }
    if (button.reloadUpOnRelease && !button.upName.empty()) {
        try {
            SetButtonPicture(button, LoadSkinBitmap(button.appDir, button.upName), button.upName);
        } catch (const Error& e) {
            platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
            return;
        }
    }
    Invalidate(button);
    if (m_events.release)
        m_events.release(name);
}

}  // namespace orvane::ui::win32
