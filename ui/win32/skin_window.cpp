#include "ui/win32/skin_window.h"

#include <commctrl.h>

#include "platform/error.h"
#include "ui/stored_resources.h"
#include "ui/win32/skin_control.h"

namespace orvane::ui::win32 {
namespace {

using detail::Kind;
using detail::kNewsClass;
using detail::kTimerId;
using detail::NewsText;

constexpr wchar_t kWindowClass[] = L"OrvaneSkinWindow";

void RegisterClasses() {
    // The static initialiser registers both classes once per process, however many windows are
    // built.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;  // replaced per window once its object is attached
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        wc.lpszClassName = kWindowClass;
        RegisterClassExW(&wc);
        WNDCLASSEXW news{};
        news.cbSize = sizeof(news);
        news.lpfnWndProc = NewsText::Proc;
        news.hInstance = GetModuleHandleW(nullptr);
        news.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        news.lpszClassName = kNewsClass;
        RegisterClassExW(&news);
        return true;
    }();
    (void)registered;
}

}  // namespace

SkinWindow::SkinWindow(const FormDescription& form, std::wstring title, HWND owner)
    : m_form(form), m_owner(owner) {
    RegisterClasses();
    m_panelBrush = CreateSolidBrush(kPanelColour);
    for (const ControlDescription& d : m_form.controls)
        m_controls.push_back(detail::MakeControl(d, m_form, m_chineseForm));

    m_hwnd = CreateWindowExW(owner ? 0 : WS_EX_APPWINDOW, kWindowClass, title.c_str(),
                             WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, 0,
                             m_form.width, m_form.height, owner, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    if (!m_hwnd)
        throw Error("cannot create the window " + m_form.className + " (error " +
                    std::to_string(GetLastError()) + ")");
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinWindow::WindowProc));

    for (auto& c : m_controls) {
        const ControlDescription& d = *c->description;
        if (!d.picture.empty()) {
            Picture designed = StoredPicture(d.picture);
            if (c->kind == Kind::Button)
                SetButtonPicture(*c, std::move(designed), {});
            else {
                c->picture = std::move(designed);
                c->drawn = c->transparent ? WithKeyColourTransparent(c->picture) : c->picture;
                if (c->autoSize && !c->picture.IsNull()) {
                    c->width = c->picture.width;
                    c->height = c->picture.height;
                }
            }
        }
        if (c->kind == Kind::Background && !d.mask2.empty())
            detail::ApplyOutline(m_hwnd, d.mask2);
        if ((c->kind == Kind::List || c->kind == Kind::Memo) && c->visible) {
            detail::CreateStandardChild(*c, m_hwnd);
        } else if (c->kind == Kind::News) {
            c->news = std::make_unique<NewsText>();
            c->news->playerForm = m_chineseForm;
            c->news->link = [this](const std::string& href) {
                if (m_events.link)
                    m_events.link(href);
            };
            c->child = c->news->Create(m_hwnd, c->Rect(), c->visible);
        } else if (c->name == "Timer1" && d.enabled && d.interval > 0) {
            SetTimer(m_hwnd, kTimerId, static_cast<UINT>(d.interval), nullptr);
        }
    }
}

SkinWindow::~SkinWindow() {
    Destroy();
    DeleteObject(m_panelBrush);
}

// Finds the first control of exactly this name, and throws when there is none, so a misspelt name
// is an Error rather than a silent no-op. The reference stays good, as each record has its own
// allocation.
SkinWindow::Control& SkinWindow::Find(const std::string& name) {
    for (auto& c : m_controls) {
        if (c->name == name)
            return *c;
    }
    throw Error("window " + m_form.className + " has no control " + name);
}

const SkinWindow::Control& SkinWindow::Find(const std::string& name) const {
    return const_cast<SkinWindow*>(this)->Find(name);
}

void SkinWindow::Invalidate(const Control& control) {
    if (!m_hwnd)
        return;
    RECT r = control.Drawn();
    InvalidateRect(m_hwnd, &r, FALSE);
}

void SkinWindow::SetVisible(const std::string& control, bool visible) {
    Control& c = Find(control);
    if (c.visible == visible)
        return;
    c.visible = visible;
    if (c.child)
        ShowWindow(c.child, visible ? SW_SHOWNA : SW_HIDE);
    if (!visible && m_pressed == &c) {
        m_pressed = nullptr;
        ReleaseCapture();
    }
    UpdateToolRect(c);
    Invalidate(c);
}

bool SkinWindow::IsVisible(const std::string& control) const {
    return Find(control).visible;
}

// Keeps the size and moves record, child window and tool tip area together. Both the old and the
// new box are repainted.
void SkinWindow::Move(const std::string& control, int left, int top) {
    Control& c = Find(control);
    Invalidate(c);
    c.left = left;
    c.top = top;
    if (c.child)
        SetWindowPos(c.child, nullptr, left, top, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateToolRect(c);
    Invalidate(c);
}

RECT SkinWindow::Box(const std::string& control) const {
    return Find(control).Rect();
}

void SkinWindow::SetChineseForm(ChineseForm form) {
    m_chineseForm = form;
    for (auto& c : m_controls) {
        if (c->news)
            c->news->playerForm = form;
    }
}

const Picture& SkinWindow::PictureOf(const std::string& control) const {
    return Find(control).picture;
}

void SkinWindow::MoveWindowTo(int left, int top) {
    if (m_hwnd)
        SetWindowPos(m_hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SkinWindow::Show() {
    if (!m_hwnd)
        return;
    ShowWindow(m_hwnd, SW_SHOW);
    // Paints at once instead of waiting for the message loop, which matters when the caller goes
    // on working.
    UpdateWindow(m_hwnd);
}

void SkinWindow::Hide() {
    // An owned tool tip stays up when its owner is hidden: it goes first.
    if (m_toolTip)
        SendMessageW(m_toolTip, TTM_POP, 0, 0);
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_HIDE);
}

void SkinWindow::Destroy() {
    if (!m_hwnd)
        return;
    HWND hwnd = m_hwnd;
    KillTimer(hwnd, kTimerId);
    if (m_owner)
        EnableWindow(m_owner, TRUE);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);  // also the tool tip window, which it owns
    m_hwnd = nullptr;
    m_toolTip = nullptr;
    m_pressed = nullptr;
}

void SkinWindow::RunModal(const bool& done) {
    if (!m_hwnd)
        return;
    if (m_owner)
        EnableWindow(m_owner, FALSE);
    Show();
    SetForegroundWindow(m_hwnd);
    MSG msg;
    while (!done && m_hwnd) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (m_owner)
        EnableWindow(m_owner, TRUE);
    if (m_hwnd)
        Hide();
}
}  // namespace orvane::ui::win32
