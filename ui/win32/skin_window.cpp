#include "ui/win32/skin_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/user_prompt.h"
#include "ui/region_data.h"
#include "ui/skin_files.h"
#include "ui/skin_layout.h"
#include "ui/stored_resources.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"OrvaneSkinWindow";
constexpr wchar_t kNewsClass[] = L"OrvaneNewsText";
constexpr UINT_PTR kTimerId = 1;
constexpr int kListId = 100;

enum class Kind { Background, Picture, Button, Label, Gauge, List, Memo, News, Other };

Kind KindOf(const std::string& className) {
    if (className == "TCoolForm")
        return Kind::Background;
    if (className == "TImage")
        return Kind::Picture;
    if (className == "TImageButton")
        return Kind::Button;
    if (className == "TLabel")
        return Kind::Label;
    if (className == "TGauge")
        return Kind::Gauge;
    if (className == "TListBox")
        return Kind::List;
    if (className == "TMemo")
        return Kind::Memo;
    if (className == "TWebBrowser")
        return Kind::News;
    return Kind::Other;
}

COLORREF ToColorRef(const Colour& c, COLORREF fallback) {
    return c.valid ? RGB(c.red, c.green, c.blue) : fallback;
}

std::unique_ptr<FontChain> MakeFontChain(const std::optional<FontDescription>& font) {
    if (!font)
        return nullptr;
    std::vector<std::wstring> families;
    for (const std::string& family : font->families)
        families.push_back(ToWide(family, CP_UTF8));
    return std::make_unique<FontChain>(std::move(families), font->pixels, font->fixedPitch, false);
}

// The news view's text, as the Qt view's default: a sans-serif face at 14 pixels.
std::vector<std::wstring> NewsFamilies() {
    return {L"Arial", L"Liberation Sans", L"DejaVu Sans"};
}
constexpr int kNewsPixels = 14;
// The news view's scroll bar, as the Qt view's style sheet draws it: 14 pixels wide, the
// thumb 2 pixels inside and at least 24 tall.
constexpr int kNewsBarWidth = 14;
constexpr int kNewsBarMargin = 2;
constexpr int kNewsThumbMin = 24;

std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            out += L"\r\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else if (text[i] == L'\n') {
            out += L"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The news view without an HTML engine: the page's text in lines, links underlined and
// clickable, scrolled by the wheel and by a scroll bar of its own in the skin's colours (the
// system's would be a light bar on the dark panel), shown only while the page is taller than
// the view.
struct NewsText {
    struct Word {
        std::wstring text;
        std::string href;
        RECT box{};
        HFONT font = nullptr;
    };
    std::vector<NewsLine> lines;
    unsigned codePage = 1252;
    std::vector<Word> words;  // laid out
    int contentHeight = 0;
    int scroll = 0;
    bool bar = false;       // the scroll bar is shown
    bool dragging = false;  // the thumb is held
    int dragOffset = 0;     // from the thumb's top to where it is held
    FontChain fonts{NewsFamilies(), kNewsPixels, false, false};
    FontChain linkFonts{NewsFamilies(), kNewsPixels, false, true};
    ChineseForm playerForm = ChineseForm::Traditional;
    std::function<void(const std::string&)> link;

    static RECT Client(HWND hwnd) {
        RECT client{};
        GetClientRect(hwnd, &client);
        return client;
    }

    // Lays the words out in `width` pixels; the height of the whole text.
    int LayOut(HDC dc, int width, int lineHeight, ChineseForm form) {
        words.clear();
        int y = 4;
        for (const NewsLine& line : lines) {
            int x = 4;
            for (const NewsSpan& span : line.spans) {
                const std::wstring text = ToWide(span.text, codePage);
                std::size_t start = 0;
                while (start < text.size()) {
                    std::size_t end = text.find(L' ', start);
                    end = end == std::wstring::npos ? text.size() : end + 1;
                    Word w{text.substr(start, end - start), span.href, {}, nullptr};
                    w.font = (span.href.empty() ? fonts : linkFonts).For(w.text, form);
                    SelectObject(dc, w.font);
                    SIZE size{};
                    GetTextExtentPoint32W(dc, w.text.c_str(), static_cast<int>(w.text.size()),
                                          &size);
                    if (x > 4 && x + size.cx > width) {
                        x = 4;
                        y += lineHeight;
                    }
                    w.box = RECT{x, y, x + size.cx, y + lineHeight};
                    x += size.cx;
                    words.push_back(std::move(w));
                    start = end;
                }
            }
            y += lineHeight;
        }
        return y + 4;
    }

    void Layout(HWND hwnd) {
        const RECT client = Client(hwnd);
        // A page in Big5 or GB reads its Chinese in that form's faces; any other in the
        // player's.
        const ChineseForm form = ChineseFormOfCodePage(codePage, playerForm);
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, fonts.For(L"", form));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        // Room for the tallest face a line may use: the Chinese faces are taller than Arial.
        int tallest = tm.tmHeight + tm.tmExternalLeading;
        for (const std::wstring& face : SystemChineseFaces(form)) {
            if (!FontFamilyInstalled(face))
                continue;
            FontChain one({face}, kNewsPixels, false, false);
            SelectObject(dc, one.For(L"", form));
            GetTextMetricsW(dc, &tm);
            tallest = std::max<int>(tallest, tm.tmHeight + tm.tmExternalLeading);
            break;
        }
        const int lineHeight = tallest + 2;
        contentHeight = LayOut(dc, std::max<int>(1, client.right - 8), lineHeight, form);
        bar = contentHeight > client.bottom;
        if (bar) {
            contentHeight =
                LayOut(dc, std::max<int>(1, client.right - kNewsBarWidth - 8), lineHeight, form);
        }
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        dragging = false;
        ScrollTo(hwnd, scroll);
    }

    int MaxScroll(const RECT& client) const {
        return std::max(0, contentHeight - static_cast<int>(client.bottom));
    }

    void ScrollTo(HWND hwnd, int position) {
        scroll = std::clamp(position, 0, MaxScroll(Client(hwnd)));
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    // The thumb in the bar at the right edge: as tall as the view's share of the page (at
    // least kNewsThumbMin), placed by the scroll position.
    RECT Thumb(const RECT& client) const {
        const int track = std::max(0, static_cast<int>(client.bottom) - 2 * kNewsBarMargin);
        const int height = std::clamp(static_cast<int>(static_cast<long long>(track) *
                                                       client.bottom / std::max(1, contentHeight)),
                                      std::min(track, kNewsThumbMin), track);
        const int range = MaxScroll(client);
        const int top =
            kNewsBarMargin +
            (range > 0 ? static_cast<int>(static_cast<long long>(track - height) * scroll / range)
                       : 0);
        return RECT{client.right - kNewsBarWidth + kNewsBarMargin, top,
                    client.right - kNewsBarMargin, top + height};
    }

    // Scrolls so that the thumb's top is at `thumbTop`.
    void DragTo(HWND hwnd, int thumbTop) {
        const RECT client = Client(hwnd);
        const RECT thumb = Thumb(client);
        const int free =
            static_cast<int>(client.bottom) - 2 * kNewsBarMargin - (thumb.bottom - thumb.top);
        if (free <= 0)
            return;
        ScrollTo(hwnd, static_cast<int>(static_cast<long long>(thumbTop - kNewsBarMargin) *
                                        MaxScroll(client) / free));
    }

    void Paint(HWND hwnd, HDC dc) {
        const RECT client = Client(hwnd);
        HBRUSH panel = CreateSolidBrush(kPanelColour);
        FillRect(dc, &client, panel);
        DeleteObject(panel);
        SetBkMode(dc, TRANSPARENT);
        for (const Word& w : words) {
            RECT box = w.box;
            OffsetRect(&box, 0, -scroll);
            if (box.bottom < 0 || box.top > client.bottom)
                continue;
            SelectObject(dc, w.font);
            SetTextColor(dc, w.href.empty() ? kPanelTextColour : kLinkColour);
            ExtTextOutW(dc, box.left, box.top, 0, nullptr, w.text.c_str(),
                        static_cast<UINT>(w.text.size()), nullptr);
        }
        if (!bar)
            return;
        // The track is the panel itself; the thumb a rounded bar, as in the Qt view.
        const RECT thumb = Thumb(client);
        HBRUSH brush = CreateSolidBrush(kScrollThumbColour);
        HPEN pen = CreatePen(PS_SOLID, 1, kScrollThumbColour);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        RoundRect(dc, thumb.left, thumb.top, thumb.right, thumb.bottom, 8, 8);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }

    const Word* WordAt(int x, int y) const {
        for (const Word& w : words) {
            const POINT p{x, y + scroll};
            if (!w.href.empty() && PtInRect(&w.box, p))
                return &w;
        }
        return nullptr;
    }

    bool InBar(HWND hwnd, int x) const { return bar && x >= Client(hwnd).right - kNewsBarWidth; }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<NewsText*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                self->Paint(hwnd, dc);
                EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;
            case WM_SIZE:
                self->Layout(hwnd);
                return 0;
            case WM_MOUSEWHEEL:
                self->ScrollTo(hwnd, self->scroll - GET_WHEEL_DELTA_WPARAM(wParam) / 2);
                return 0;
            case WM_LBUTTONDOWN: {
                const int x = GET_X_LPARAM(lParam);
                const int y = GET_Y_LPARAM(lParam);
                if (!self->InBar(hwnd, x))
                    return 0;
                const RECT client = Client(hwnd);
                const RECT thumb = self->Thumb(client);
                if (y < thumb.top) {
                    self->ScrollTo(hwnd, self->scroll - client.bottom);
                } else if (y >= thumb.bottom) {
                    self->ScrollTo(hwnd, self->scroll + client.bottom);
                } else {
                    self->dragging = true;
                    self->dragOffset = y - thumb.top;
                    SetCapture(hwnd);
                }
                return 0;
            }
            case WM_MOUSEMOVE:
                if (self->dragging)
                    self->DragTo(hwnd, GET_Y_LPARAM(lParam) - self->dragOffset);
                return 0;
            case WM_CAPTURECHANGED:
                self->dragging = false;
                return 0;
            case WM_SETCURSOR: {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd, &p);
                if (!self->InBar(hwnd, p.x) && self->WordAt(p.x, p.y)) {
                    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
                    return TRUE;
                }
                break;
            }
            case WM_LBUTTONUP: {
                if (self->dragging) {
                    ReleaseCapture();  // ends the drag (WM_CAPTURECHANGED)
                    return 0;
                }
                const int x = GET_X_LPARAM(lParam);
                if (self->InBar(hwnd, x))
                    return 0;
                if (const Word* w = self->WordAt(x, GET_Y_LPARAM(lParam))) {
                    if (self->link) {
                        const std::string href = w->href;
                        self->link(href);
                    }
                }
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

void RegisterClasses() {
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

// Whether the system has an HTML engine: its HTML document object can be created.
bool HtmlEngineAvailable() {
    static const bool available = [] {
        if (FAILED(OleInitialize(nullptr)))
            return false;
        // CLSID_HTMLDocument
        const CLSID document = {
            0x25336920, 0x03F9, 0x11cf, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
        IUnknown* object = nullptr;
        if (FAILED(CoCreateInstance(document, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&object))) ||
            !object)
            return false;
        object->Release();
        return true;
    }();
    return available;
}

// The system's HTML view (the WebBrowser control), hosted by the ATL control window, when the
// system has an HTML engine.
HWND CreateHtmlView(HWND parent, const RECT& box, const std::wstring& url) {
    if (!HtmlEngineAvailable())
        return nullptr;
    static const auto init = []() -> BOOL(WINAPI*)() {
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl)
            return nullptr;
        return reinterpret_cast<BOOL(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
    }();
    if (!init || !init())
        return nullptr;
    HWND view = CreateWindowExW(0, L"AtlAxWin", url.c_str(), WS_CHILD | WS_VISIBLE, box.left,
                                box.top, box.right - box.left, box.bottom - box.top, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without an HTML engine the host window exists but holds no control.
    if (view && !GetWindow(view, GW_CHILD)) {
        DestroyWindow(view);
        return nullptr;
    }
    return view;
}

}  // namespace

struct SkinWindow::Control {
    std::string name;
    Kind kind = Kind::Other;
    const ControlDescription* description = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool transparent = false;
    bool autoSize = false;
    Picture picture;  // as loaded
    Picture drawn;    // as drawn (key colour left out for buttons and transparent pictures)
    std::string appDir, upName, pressedName, currentName;
    bool reloadUpOnRelease = true;
    std::wstring text;
    COLORREF colour = RGB(0, 0, 0), backColour = RGB(0, 0, 0);
    std::unique_ptr<FontChain> fonts;  // from the description; null without a font
    HFONT font = nullptr;              // of `fonts`, the one its text is drawn in now
    int textShift = 0;                 // labels: the text's cell below the top (or above)
    int textHeight = 0;                // labels: the height of the text's cell
    std::int64_t maximum = 0, progress = 0;
    HWND child = nullptr;
    UINT_PTR toolId = 0;  // its tool in the tool tip window; 0 for none
    std::wstring toolTip;
    bool htmlView = false;
    std::unique_ptr<NewsText> news;

    RECT Rect() const { return RECT{left, top, left + width, top + height}; }
    // Where the control draws: a label's text may reach past its box.
    RECT Drawn() const {
        RECT r = Rect();
        if (kind == Kind::Label) {
            r.top = std::min<LONG>(r.top, top + textShift);
            r.bottom = std::max<LONG>(r.bottom, top + textShift + textHeight);
        }
        return r;
    }
};

SkinWindow::SkinWindow(const FormDescription& form, std::wstring title, HWND owner)
    : m_form(form), m_owner(owner) {
    RegisterClasses();
    m_panelBrush = CreateSolidBrush(kPanelColour);
    for (const ControlDescription& d : m_form.controls) {
        auto c = std::make_unique<Control>();
        c->name = d.name;
        c->kind = KindOf(d.className);
        c->description = &d;
        c->left = d.left.value_or(0);
        c->top = d.top.value_or(0);
        c->width = d.width.value_or(0);
        c->height = d.height.value_or(0);
        c->visible = d.visible;
        c->transparent = d.transparent;
        c->autoSize = d.autoSize;
        c->reloadUpOnRelease = d.reloadUpOnRelease;
        c->colour = ToColorRef(d.color, RGB(0, 0, 0));
        c->backColour = ToColorRef(d.backColor, RGB(0, 0, 0));
        c->fonts = MakeFontChain(d.font);
        if (c->fonts)
            c->font = c->fonts->For(L"", m_chineseForm);
        if (c->kind == Kind::Background) {
            c->left = c->top = 0;
            c->width = d.width.value_or(m_form.width);
            c->height = d.height.value_or(m_form.height);
        }
        m_controls.push_back(std::move(c));
    }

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
        if (c->kind == Kind::Background && !d.mask2.empty()) {
            RegionData region;
            std::string error;
            if (!ReadMask2(StoredMask2(d.mask2.c_str()), region, error))
                throw Error("window outline " + d.mask2 + ": " + error);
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
                SetWindowRgn(m_hwnd, rgn, FALSE);  // the window owns the region now
            }
        }
        const bool childVisible = c->visible;
        if (c->kind == Kind::List && childVisible) {
            c->child =
                CreateWindowExW(0, L"LISTBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY |
                                    LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                c->left, c->top, c->width, c->height, m_hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                                GetModuleHandleW(nullptr), nullptr);
            if (c->font)
                SendMessageW(c->child, WM_SETFONT, reinterpret_cast<WPARAM>(c->font), FALSE);
        } else if (c->kind == Kind::Memo && childVisible) {
            c->child = CreateWindowExW(0, L"EDIT", L"",
                                       WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL |
                                           (d.readOnly ? ES_READONLY : 0) |
                                           (d.verticalScrollBar ? WS_VSCROLL : 0),
                                       c->left, c->top, c->width, c->height, m_hwnd, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
            if (c->font)
                SendMessageW(c->child, WM_SETFONT, reinterpret_cast<WPARAM>(c->font), FALSE);
        } else if (c->kind == Kind::News) {
            c->news = std::make_unique<NewsText>();
            c->news->playerForm = m_chineseForm;
            c->news->link = [this](const std::string& href) {
                if (m_events.link)
                    m_events.link(href);
            };
            c->child = CreateWindowExW(
                0, kNewsClass, L"", WS_CHILD | (childVisible ? WS_VISIBLE : 0), c->left, c->top,
                c->width, c->height, m_hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
            SetWindowLongPtrW(c->child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c->news.get()));
        } else if (c->name == "Timer1" && d.enabled && d.interval > 0) {
            SetTimer(m_hwnd, kTimerId, static_cast<UINT>(d.interval), nullptr);
        }
    }
}

SkinWindow::~SkinWindow() {
    Destroy();
    DeleteObject(m_panelBrush);
}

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

void SkinWindow::LoadBackground(const std::string& appDir) {
    for (auto& c : m_controls) {
        if (c->kind != Kind::Background)
            continue;
        c->picture = LoadSkinBitmap(appDir, c->description->skin);
        c->drawn = c->picture;
        Invalidate(*c);
    }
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

void SkinWindow::SetLabelText(const std::string& label, std::wstring text,
                              std::optional<ChineseForm> form) {
    Control& c = Find(label);
    Invalidate(c);
    c.text = std::move(text);
    if (c.fonts)
        c.font = c.fonts->For(c.text, form.value_or(m_chineseForm));
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, c.font ? c.font : GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    TEXTMETRICW drawn{};
    GetTextMetricsW(dc, &drawn);
    c.textShift = 0;
    c.textHeight = r.bottom;
    c.height = r.bottom;
    if (c.fonts) {
        // The skin places a label for the first face of its font. A text drawn in another
        // (a Chinese face: a larger ascent and descent at the same size, so the transfer
        // label would reach past the gauge) keeps that face's baseline and line height.
        SelectObject(dc, c.fonts->For(L"", form.value_or(m_chineseForm)));
        TEXTMETRICW designed{};
        GetTextMetricsW(dc, &designed);
        c.textShift = static_cast<int>(designed.tmAscent - drawn.tmAscent);
        c.height = static_cast<int>(designed.tmHeight);
    }
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    c.width = r.right;
    Invalidate(c);
}

std::wstring SkinWindow::LabelFace(const std::string& label) const {
    const Control& c = Find(label);
    return c.fonts ? c.fonts->FaceOf(c.font) : std::wstring();
}

const std::wstring& SkinWindow::LabelText(const std::string& label) const {
    return Find(label).text;
}

void SkinWindow::SetGauge(const std::string& gauge, std::int64_t maximum, std::int64_t progress) {
    Control& c = Find(gauge);
    c.maximum = std::max<std::int64_t>(0, maximum);
    c.progress = std::clamp<std::int64_t>(progress, 0, c.maximum);
    Invalidate(c);
}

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

std::int64_t SkinWindow::GaugeMaximum(const std::string& gauge) const {
    return Find(gauge).maximum;
}

std::int64_t SkinWindow::GaugeProgress(const std::string& gauge) const {
    return Find(gauge).progress;
}

const Picture& SkinWindow::PictureOf(const std::string& control) const {
    return Find(control).picture;
}

const std::string& SkinWindow::ButtonCurrentName(const std::string& button) const {
    return Find(button).currentName;
}

void SkinWindow::SetListItems(const std::string& list, const std::vector<std::wstring>& items) {
    Control& c = Find(list);
    if (!c.child)
        return;
    SendMessageW(c.child, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items)
        SendMessageW(c.child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    if (c.description->itemHeight > 0)
        SendMessageW(c.child, LB_SETITEMHEIGHT, 0, c.description->itemHeight);
}

void SkinWindow::SetListSelection(const std::string& list, int index) {
    Control& c = Find(list);
    if (c.child)
        SendMessageW(c.child, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int SkinWindow::ListSelection(const std::string& list) const {
    const Control& c = Find(list);
    if (!c.child)
        return -1;
    const LRESULT r = SendMessageW(c.child, LB_GETCURSEL, 0, 0);
    return r == LB_ERR ? -1 : static_cast<int>(r);
}

int SkinWindow::ListCount(const std::string& list) const {
    const Control& c = Find(list);
    return c.child ? static_cast<int>(SendMessageW(c.child, LB_GETCOUNT, 0, 0)) : 0;
}

HWND SkinWindow::ChildHandle(const std::string& control) const {
    return Find(control).child;
}

void SkinWindow::SetMemoText(const std::string& memo, const std::wstring& text) {
    Control& c = Find(memo);
    if (!c.child)
        return;
    if (c.fonts) {
        c.font = c.fonts->For(text, m_chineseForm);
        SendMessageW(c.child, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
    }
    SetWindowTextW(c.child, WithCrLf(text).c_str());
}

std::wstring SkinWindow::MemoText(const std::string& memo) const {
    const Control& c = Find(memo);
    if (!c.child)
        return {};
    const int length = GetWindowTextLengthW(c.child);
    std::wstring out(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(c.child, out.data(), length + 1);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

bool SkinWindow::ShowNewsPage(const std::string& control, const std::string& nativePath,
                              unsigned fallbackCodePage) {
    Control& c = Find(control);
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::Read))
        return false;
    const std::int64_t size = file.Size();
    if (size < 0 || size > static_cast<std::int64_t>(kMaxNewsPageBytes))
        return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t got = file.Read(bytes.data() + done, bytes.size() - done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    if (!c.htmlView) {
        const std::wstring url = L"file:///" + ToWide(nativePath, CP_ACP);
        if (HWND view = CreateHtmlView(m_hwnd, c.Rect(), url)) {
            if (c.child)
                DestroyWindow(c.child);
            c.child = view;
            c.htmlView = true;
            ShowWindow(view, c.visible ? SW_SHOWNA : SW_HIDE);
            return true;
        }
    } else {
        // The hosted view navigates when its window text changes.
        SetWindowTextW(c.child, (L"file:///" + ToWide(nativePath, CP_ACP)).c_str());
        return true;
    }
    const int declared = DeclaredCodePage(bytes);
    c.news->codePage = declared ? static_cast<unsigned>(declared) : fallbackCodePage;
    c.news->lines = NewsTextFromHtml(bytes, c.news->codePage == CP_UTF8);
    c.news->scroll = 0;
    c.news->Layout(c.child);
    return true;
}

void SkinWindow::ClearNewsPage(const std::string& control) {
    Control& c = Find(control);
    if (c.htmlView) {
        SetWindowTextW(c.child, L"about:blank");
        return;
    }
    c.news->lines.clear();
    c.news->scroll = 0;
    c.news->Layout(c.child);
}

bool SkinWindow::NewsUsesHtmlView(const std::string& control) const {
    return Find(control).htmlView;
}

unsigned SkinWindow::NewsCodePage(const std::string& control) const {
    const Control& c = Find(control);
    return c.news ? c.news->codePage : 0;
}

int SkinWindow::NewsScrollPosition(const std::string& control) const {
    const Control& c = Find(control);
    return c.news ? c.news->scroll : 0;
}

const std::vector<NewsLine>& SkinWindow::NewsLines(const std::string& control) const {
    static const std::vector<NewsLine> none;
    const Control& c = Find(control);
    return c.news ? c.news->lines : none;
}

void SkinWindow::MoveWindowTo(int left, int top) {
    if (m_hwnd)
        SetWindowPos(m_hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SkinWindow::Show() {
    if (!m_hwnd)
        return;
    ShowWindow(m_hwnd, SW_SHOW);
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
            case Kind::Gauge: {
                const auto colour = [](COLORREF r) {
                    return 0xFF000000u | (GetRValue(r) << 16) | (GetGValue(r) << 8) | GetBValue(r);
                };
                const int filled =
                    c.maximum > 0 ? static_cast<int>(c.width * c.progress / c.maximum) : 0;
                for (int y = std::max(0, c.top); y < std::min(h, c.top + c.height); ++y) {
                    for (int x = std::max(0, c.left); x < std::min(w, c.left + c.width); ++x)
                        pixels[static_cast<std::size_t>(y) * w + x] =
                            x - c.left < filled ? colour(c.colour) : colour(c.backColour);
                }
                break;
            }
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
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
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
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_form.width;
    info.bmiHeader.biHeight = -m_form.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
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
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (di->itemID == static_cast<UINT>(-1))
                return TRUE;
            const bool selected = (di->itemState & ODS_SELECTED) != 0;
            HBRUSH brush = CreateSolidBrush(selected ? RGB(0xc9, 0x9a, 0x2e) : kPanelColour);
            FillRect(di->hDC, &di->rcItem, brush);
            DeleteObject(brush);
            const LRESULT length = SendMessageW(di->hwndItem, LB_GETTEXTLEN, di->itemID, 0);
            if (length > 0) {
                std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
                SendMessageW(di->hwndItem, LB_GETTEXT, di->itemID,
                             reinterpret_cast<LPARAM>(text.data()));
                text.resize(static_cast<std::size_t>(length));
                SetBkMode(di->hDC, TRANSPARENT);
                SetTextColor(di->hDC, selected ? RGB(0x10, 0x10, 0x10) : kPanelTextColour);
                RECT r = di->rcItem;
                r.left += 4;
                HGDIOBJ old = nullptr;
                for (const auto& c : m_controls) {
                    if (c->child == di->hwndItem && c->fonts)
                        old = SelectObject(di->hDC, c->fonts->For(text, m_chineseForm));
                }
                DrawTextW(di->hDC, text.c_str(), static_cast<int>(text.size()), &r,
                          DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
                if (old)
                    SelectObject(di->hDC, old);
            }
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kPanelTextColour);
            SetBkColor(dc, kPanelColour);
            return reinterpret_cast<LRESULT>(m_panelBrush);
        }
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
