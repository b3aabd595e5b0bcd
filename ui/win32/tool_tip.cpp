#include "ui/win32/skin_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "ui/win32/skin_control.h"

namespace orvane::ui::win32 {

namespace {

TTTOOLINFOW ToolInfo(HWND hwnd, UINT_PTR id) {
    TTTOOLINFOW info{};
    // The size every common controls version takes (the full structure only version 6).
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = hwnd;
    info.uId = id;
    return info;
}

}  // namespace

void SkinWindow::SetToolTip(const std::string& control, std::wstring text) {
    Control& c = Find(control);
    if (!m_hwnd)
        return;
    if (text.size() > kMaxToolTipChars)
        text.resize(kMaxToolTipChars);
    if (!m_toolTip) {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        InitCommonControlsEx(&classes);
        // Owned by the window, so it goes with it; shown also while another program is active,
        // as the player may watch the run without clicking into it.
        m_toolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        if (!m_toolTip)
            return;
    }
    c.toolTip = std::move(text);
    TTTOOLINFOW info = ToolInfo(m_hwnd, c.toolId);
    info.lpszText = c.toolTip.data();  // the tool tip window keeps its own copy
    if (c.toolId == 0) {
        // Tools are numbered by their control's place in the window, from 1.
        for (std::size_t i = 0; i < m_controls.size(); ++i) {
            if (m_controls[i].get() == &c)
                info.uId = c.toolId = i + 1;
        }
        info.rect = c.Rect();
        if (!SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))) {
            c.toolId = 0;
            return;
        }
    } else {
        // Also redraws the tip in place when it is shown for this control.
        SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    UpdateToolRect(c);
}

std::wstring SkinWindow::ToolTipText(const std::string& control) const {
    const Control& c = Find(control);
    if (!m_toolTip || c.toolId == 0)
        return {};
    std::wstring text(kMaxToolTipChars + 1, L'\0');
    TTTOOLINFOW info = ToolInfo(m_hwnd, c.toolId);
    info.lpszText = text.data();
    SendMessageW(m_toolTip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&info));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

void SkinWindow::UpdateToolRect(const Control& control) {
    if (!m_toolTip || control.toolId == 0)
        return;
    // A hidden control, or one without text, has an empty place: the mouse never rests on it.
    const bool shown = control.visible && !control.toolTip.empty();
    TTTOOLINFOW info = ToolInfo(m_hwnd, control.toolId);
    info.rect = shown ? control.Rect() : RECT{};
    SendMessageW(m_toolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
    if (shown)
        return;
    TTTOOLINFOW current = ToolInfo(m_hwnd, 0);
    std::wstring text(kMaxToolTipChars + 1, L'\0');
    current.lpszText = text.data();
    if (SendMessageW(m_toolTip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)) &&
        current.uId == control.toolId)
        SendMessageW(m_toolTip, TTM_POP, 0, 0);
}

void SkinWindow::RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_toolTip)
        return;
    MSG msg{};
    msg.hwnd = m_hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    const DWORD at = GetMessagePos();
    msg.pt = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

}  // namespace orvane::ui::win32
