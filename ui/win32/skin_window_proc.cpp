#include "ui/win32/skin_window.h"

#include <windowsx.h>

#include "ui/win32/skin_control.h"
#include "ui/win32/skin_style.h"

namespace orvane::ui::win32 {

using detail::Kind;
using detail::kListId;
using detail::kTimerId;

LRESULT CALLBACK SkinWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SkinWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || self->m_hwnd != hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT SkinWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = m_hwnd;
    // The tool tips watch the mouse through the window. The background and the controls drawn
    // on it answer hit tests as the caption, so the mouse over them comes as non-client
    // messages: they reach the tool tips in client coordinates.
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            RelayToToolTip(message, wParam, lParam);
            break;
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            const UINT client = message == WM_NCMOUSEMOVE     ? WM_MOUSEMOVE
                                : message == WM_NCLBUTTONDOWN ? WM_LBUTTONDOWN
                                                              : WM_RBUTTONDOWN;
            RelayToToolTip(client, 0, MAKELPARAM(p.x, p.y));
            break;
        }
        default:
            break;
    }
    switch (message) {
        case WM_NCHITTEST: {
            // The background moves the window; buttons and child controls are the client's.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            if (ButtonAt(p.x, p.y) || m_pressed)
                return HTCLIENT;
            return HTCAPTION;
        }
        case WM_NCLBUTTONDBLCLK:
            return 0;  // no maximising by a double click on the background
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // A window under a modal dialog takes no press, whoever sent it.
            if (m_pressed || !IsWindowEnabled(hwnd))
                return 0;
            Control* button = ButtonAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (!button)
                return 0;
            m_pressed = button;
            SetCapture(hwnd);
            PressButton(*button);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            Control* button = m_pressed;
            if (!button)
                return 0;
            m_pressed = nullptr;
            ReleaseCapture();
            const RECT r = button->Rect();
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ReleaseButton(*button, message == WM_LBUTTONUP, PtInRect(&r, p) != FALSE);
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (m_pressed && reinterpret_cast<HWND>(lParam) != hwnd) {
                Control* button = m_pressed;
                m_pressed = nullptr;
                ReleaseButton(*button, false, false);
            }
            return 0;
        case WM_TIMER:
            if (wParam == kTimerId && m_events.timer)
                m_events.timer();
            return 0;
        case WM_SHOWWINDOW:
            if (wParam && m_events.show)
                m_events.show();
            break;
        case WM_SIZE:
            if (m_events.resize)
                m_events.resize();
            return 0;
        case WM_CLOSE:
            if (m_events.close)
                m_events.close();
            return 0;
        case WM_KEYDOWN:
            return 0;  // Escape closes nothing
        case WM_COMMAND:
            if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE &&
                m_events.listSelection) {
                const LRESULT sel =
                    SendMessageW(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0);
                m_events.listSelection(sel == LB_ERR ? -1 : static_cast<int>(sel));
            }
            return 0;
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            for (const auto& c : m_controls) {
                if (c->kind == Kind::List && c->description->itemHeight > 0)
                    mi->itemHeight = static_cast<UINT>(c->description->itemHeight);
            }
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            FontChain* fonts = nullptr;
            for (const auto& c : m_controls) {
                if (c->child == di->hwndItem && c->fonts)
                    fonts = c->fonts.get();
            }
            detail::DrawListItem(*di, fonts, m_chineseForm);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return detail::ColourAsPanel(reinterpret_cast<HDC>(wParam), m_panelBrush);
        case WM_DESTROY:
            KillTimer(hwnd, kTimerId);
            return 0;
        case WM_NCDESTROY:
            // Destroyed by the system or by Destroy(): nothing reaches this object any more.
            m_hwnd = nullptr;
            m_toolTip = nullptr;
            m_pressed = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace orvane::ui::win32
