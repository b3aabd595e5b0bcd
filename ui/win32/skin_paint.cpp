#include "ui/win32/skin_window.h"

#include <algorithm>

#include "ui/win32/picture.h"
#include "ui/win32/skin_control.h"

namespace orvane::ui::win32 {

using detail::Kind;

void SkinWindow::Compose(std::uint32_t* pixels, HDC dc) const {
    const int w = m_form.width;
    const int h = m_form.height;
    const std::uint32_t fill = m_form.color.valid ? (0xFF000000u | (m_form.color.red << 16) |
                                                     (m_form.color.green << 8) | m_form.color.blue)
                                                  : 0xFF000000u;
    std::fill(pixels, pixels + static_cast<std::size_t>(w) * h, fill);
    for (const auto& cp : m_controls) {
        const Control& c = *cp;
        if (!c.visible)
            continue;
        switch (c.kind) {
            case Kind::Background:
            case Kind::Picture:
                DrawPicture(pixels, w, h, c.drawn, c.left, c.top,
                            c.width > 0 ? c.width : c.drawn.width,
                            c.height > 0 ? c.height : c.drawn.height);
                break;
            case Kind::Button:
                // The skins have an up and a pressed picture only: the mouse over a button
                // leaves it as it is, as in the Qt view.
                DrawPicture(pixels, w, h, c.drawn, c.left, c.top, c.drawn.width, c.drawn.height);
                break;
            case Kind::Gauge:
                detail::DrawGauge(pixels, w, h, c);
                break;
            default:
                break;
        }
    }
    if (!dc)
        return;
    GdiFlush();
    SetBkMode(dc, TRANSPARENT);
    for (const auto& cp : m_controls) {
        const Control& c = *cp;
        if (c.kind != Kind::Label || !c.visible || c.text.empty())
            continue;
        HGDIOBJ old = SelectObject(dc, c.font ? c.font : GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, c.colour);
        RECT r{c.left, c.top + c.textShift, c.left + c.width, c.top + c.textShift + c.textHeight};
        DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &r,
                  DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
        SelectObject(dc, old);
    }
    GdiFlush();
}

Picture SkinWindow::Render() const {
    Picture out;
    out.width = m_form.width;
    out.height = m_form.height;
    BITMAPINFO info = TopDownDibInfo(out.width, out.height);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        DeleteDC(dc);
        return {};
    }
    HGDIOBJ old = SelectObject(dc, dib);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    Compose(pixels, dc);
    // Child windows draw themselves; they are copied in where the system can render them.
    for (const auto& c : m_controls) {
        if (c->child && c->visible && IsWindowVisible(c->child)) {
            HDC childDc = CreateCompatibleDC(dc);
            HBITMAP shot = CreateCompatibleBitmap(dc, c->width, c->height);
            HGDIOBJ oldShot = SelectObject(childDc, shot);
            RECT box{0, 0, c->width, c->height};
            FillRect(childDc, &box, m_panelBrush);
            if (c->news && !c->htmlView)
                c->news->Paint(c->child, childDc);
            else
                SendMessageW(c->child, WM_PRINT, reinterpret_cast<WPARAM>(childDc),
                             PRF_CLIENT | PRF_NONCLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
            BitBlt(dc, c->left, c->top, c->width, c->height, childDc, 0, 0, SRCCOPY);
            SelectObject(childDc, oldShot);
            DeleteObject(shot);
            DeleteDC(childDc);
        }
    }
    GdiFlush();
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t& p : out.pixels)
        p |= 0xFF000000u;
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return out;
}

void SkinWindow::Paint(HDC target) {
    BITMAPINFO info = TopDownDibInfo(m_form.width, m_form.height);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        DeleteDC(dc);
        return;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    Compose(static_cast<std::uint32_t*>(bits), dc);
    BitBlt(target, 0, 0, m_form.width, m_form.height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

}  // namespace orvane::ui::win32
