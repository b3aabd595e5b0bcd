#include "ui/win32/skin_style.h"

#include <string>

#include "ui/win32/skin_window.h"

namespace orvane::ui::win32::detail {

void DrawListItem(const DRAWITEMSTRUCT& item, FontChain* fonts, ChineseForm form) {
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    HBRUSH brush = CreateSolidBrush(selected ? RGB(0xc9, 0x9a, 0x2e) : kPanelColour);
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    const LRESULT length = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
    if (length > 0) {
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, selected ? RGB(0x10, 0x10, 0x10) : kPanelTextColour);
        RECT r = item.rcItem;
        r.left += 4;
        HGDIOBJ old = nullptr;
        if (fonts)
            old = SelectObject(item.hDC, fonts->For(text, form));
        DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        if (old)
            SelectObject(item.hDC, old);
    }
}

LRESULT ColourAsPanel(HDC dc, HBRUSH panel) {
    SetTextColor(dc, kPanelTextColour);
    SetBkColor(dc, kPanelColour);
    return reinterpret_cast<LRESULT>(panel);
}

}  // namespace orvane::ui::win32::detail
