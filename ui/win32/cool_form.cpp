#include "ui/win32/skin_window.h"

#include "platform/error.h"
#include "ui/region_data.h"
#include "ui/skin_files.h"
#include "ui/stored_resources.h"
#include "ui/win32/skin_control.h"

namespace orvane::ui::win32 {

namespace detail {

void ApplyOutline(HWND window, const std::string& mask2) {
    RegionData region;
    std::string error;
    if (!ReadMask2(StoredMask2(mask2.c_str()), region, error))
        throw Error("window outline " + mask2 + ": " + error);
    if (region.present) {
        HRGN rgn = ExtCreateRegion(nullptr, static_cast<DWORD>(region.raw.size()),
                                   reinterpret_cast<const RGNDATA*>(region.raw.data()));
        if (!rgn) {
            // Build it rectangle by rectangle when GDI refuses the block as a whole.
            rgn = CreateRectRgn(0, 0, 0, 0);
            for (const RegionRect& r : region.rects) {
                HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
                CombineRgn(rgn, rgn, part, RGN_OR);
                DeleteObject(part);
            }
        }
        SetWindowRgn(window, rgn, FALSE);  // the window owns the region now
    }
}

}  // namespace detail

using detail::Kind;

void SkinWindow::LoadBackground(const std::string& appDir) {
    for (auto& c : m_controls) {
        if (c->kind != Kind::Background)
            continue;
        c->picture = LoadSkinBitmap(appDir, c->description->skin);
        c->drawn = c->picture;
        Invalidate(*c);
    }
}

}  // namespace orvane::ui::win32
