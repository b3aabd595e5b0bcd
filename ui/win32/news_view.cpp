/*
 * Lays the text of a news page out into word boxes, paints and scrolls them with a hand-drawn bar,
 * and passes clicked links to a callback. The SkinWindow operations at the end load a page and
 * show it in an HTML view when one can be made, else as text. Layout turns lines into words,
 * contentHeight and bar, which painting, hit tests and scrolling then read, so it must run again
 * after lines or codePage change. Word boxes are in page coordinates: scroll is subtracted for
 * drawing and added for hit tests.
 */
#include "ui/win32/news_view.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/file.h"
#include "ui/win32/html_view.h"
#include "ui/win32/skin_control.h"
#include "ui/win32/skin_window.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {
namespace {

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

}  // namespace

namespace detail {

NewsText::NewsText()
    : fonts(NewsFamilies(), kNewsPixels, false, false),
      linkFonts(NewsFamilies(), kNewsPixels, false, true) {}

HWND NewsText::Create(HWND parent, const RECT& box, bool visible) {
    HWND hwnd = CreateWindowExW(0, kNewsClass, L"", WS_CHILD | (visible ? WS_VISIBLE : 0), box.left,
                                box.top, box.right - box.left, box.bottom - box.top, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    // Messages sent during CreateWindowExW find no object yet and get default handling, so
    // creation alone lays nothing out. The window keeps this bare pointer, so the object must stay
    // at its address for as long as the window gets messages.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return hwnd;
}

RECT NewsText::Client(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return client;
}

int NewsText::LayOut(HDC dc, int width, int lineHeight, ChineseForm form) {
    words.clear();
    int y = 4;
    for (const NewsLine& line : lines) {
        int x = 4;
        for (const NewsSpan& span : line.spans) {
            const std::wstring text = ToWide(span.text, codePage);
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find(L' ', start);
                // The space stays with the word before it, so adding up the widths also gives the
                // gaps: "a bc" becomes "a " and "bc".
                end = end == std::wstring::npos ? text.size() : end + 1;
                Word w{text.substr(start, end - start), span.href, {}, nullptr};
                w.font = (span.href.empty() ? fonts : linkFonts).For(w.text, form);
                SelectObject(dc, w.font);
                SIZE size{};
                GetTextExtentPoint32W(dc, w.text.c_str(), static_cast<int>(w.text.size()), &size);
                // The first word of a row is never moved down, so one wider than the view sticks
                // out instead of leaving an empty row above it. With width 200, a word of 60
                // pixels at x 150 would end at 210 and starts a new row.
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
        // A line without spans still takes a row, which keeps blank lines.
        y += lineHeight;
    }
    return y + 4;
}

void NewsText::Layout(HWND hwnd) {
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
    // The first pass uses the full width; if the text is taller than the view, a second one makes
    // room for the bar. A view 300 pixels wide gives 292, then 278. Narrower text never gets
    // shorter, so bar needs no second check.
    contentHeight = LayOut(dc, std::max<int>(1, client.right - 8), lineHeight, form);
    bar = contentHeight > client.bottom;
    if (bar) {
        contentHeight =
            LayOut(dc, std::max<int>(1, client.right - kNewsBarWidth - 8), lineHeight, form);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    dragging = false;
    // Needs the new contentHeight: a page that got shorter pulls scroll back to its new end.
    ScrollTo(hwnd, scroll);
}

int NewsText::MaxScroll(const RECT& client) const {
    return std::max(0, contentHeight - static_cast<int>(client.bottom));
}

void NewsText::ScrollTo(HWND hwnd, int position) {
    scroll = std::clamp(position, 0, MaxScroll(Client(hwnd)));
    InvalidateRect(hwnd, nullptr, TRUE);
}

RECT NewsText::Thumb(const RECT& client) const {
    const int track = std::max(0, static_cast<int>(client.bottom) - 2 * kNewsBarMargin);
    // A view 200 high on a page of 800 has a track of 196 and a thumb of 196 * 200 / 800 = 49; at
    // scroll 300 of 600 its top is 2 + 147 * 300 / 600 = 75, rounded down. The lower bound is cut
    // to the track because std::clamp needs its low end no higher than its high end.
    const int height = std::clamp(static_cast<int>(static_cast<long long>(track) * client.bottom /
                                                   std::max(1, contentHeight)),
                                  std::min(track, kNewsThumbMin), track);
    const int range = MaxScroll(client);
    const int top =
        kNewsBarMargin +
        (range > 0 ? static_cast<int>(static_cast<long long>(track - height) * scroll / range) : 0);
    return RECT{client.right - kNewsBarWidth + kNewsBarMargin, top, client.right - kNewsBarMargin,
                top + height};
}

void NewsText::DragTo(HWND hwnd, int thumbTop) {
    const RECT client = Client(hwnd);
    const RECT thumb = Thumb(client);
    const int free =
        static_cast<int>(client.bottom) - 2 * kNewsBarMargin - (thumb.bottom - thumb.top);
    // Without free track there is no position to derive, and a zero would divide below.
    if (free <= 0)
        return;
    // Undoes the sum in Thumb: 147 free pixels and a top of 75 give 73 * 600 / 147 = 297, not 300,
    // as both divisions round down. ScrollTo clamps positions past the ends.
    ScrollTo(hwnd, static_cast<int>(static_cast<long long>(thumbTop - kNewsBarMargin) *
                                    MaxScroll(client) / free));
}

void NewsText::Paint(HWND hwnd, HDC dc) {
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

// The pointer leads into words, so it holds only until the next LayOut clears them.
const NewsText::Word* NewsText::WordAt(int x, int y) const {
    for (const Word& w : words) {
        const POINT p{x, y + scroll};
        if (!w.href.empty() && PtInRect(&w.box, p))
            return &w;
    }
    return nullptr;
}

bool NewsText::InBar(HWND hwnd, int x) const {
    return bar && x >= Client(hwnd).right - kNewsBarWidth;
}

LRESULT CALLBACK NewsText::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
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
            // Claims the background is erased, since Paint fills it; a separate erase would
            // flicker.
            return 1;
        case WM_SIZE:
            self->Layout(hwnd);
            return 0;
        case WM_MOUSEWHEEL:
            // One wheel notch is 120, so it moves the page 60 pixels; turning away from the user
            // is positive and scrolls up.
            self->ScrollTo(hwnd, self->scroll - GET_WHEEL_DELTA_WPARAM(wParam) / 2);
            return 0;
        case WM_LBUTTONDOWN: {
            const int x = GET_X_LPARAM(lParam);
            const int y = GET_Y_LPARAM(lParam);
            if (!self->InBar(hwnd, x))
                return 0;
            const RECT client = Client(hwnd);
            const RECT thumb = self->Thumb(client);
            // A press on the track beside the thumb moves by one view height. A press on the thumb
            // starts a drag and remembers where it was held, so the thumb does not jump to the
            // pointer.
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
            // Reached through ReleaseCapture and also when another window takes the capture, so
            // the drag ends either way.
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
            // Checked first, so letting go of the thumb over a link does not open it.
            if (self->dragging) {
                ReleaseCapture();  // ends the drag (WM_CAPTURECHANGED)
                return 0;
            }
            const int x = GET_X_LPARAM(lParam);
            if (self->InBar(hwnd, x))
                return 0;
            if (const Word* w = self->WordAt(x, GET_Y_LPARAM(lParam))) {
                if (self->link) {
                    // Copied because the callback may load another page, and laying that out
                    // destroys the word.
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

}  // namespace detail

bool SkinWindow::ShowNewsPage(const std::string& control, const std::string& nativePath,
                              unsigned fallbackCodePage) {
    Control& c = Find(control);
    // The file is read whole before the view is touched, so a failure to open, measure or read it
    // leaves the page shown before in place.
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::Read))
        return false;
    const std::int64_t size = file.Size();
    if (size < 0 || size > static_cast<std::int64_t>(kMaxNewsPageBytes))
        return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // A read may return less than asked for; if the file ends early, the resize below drops the
    // unfilled rest.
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
        // Tried again with each page while the text view is in use. The old child is destroyed
        // only once the new one exists, so a failed attempt leaves the text view in place.
        if (HWND view = detail::CreateHtmlView(m_hwnd, c.Rect(), url)) {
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
    // A code page declared in the page wins over the caller's. It must be set before the lines are
    // made and laid out, as both steps use it.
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
    // Needed to drop the old words, which Paint would otherwise go on drawing.
    c.news->Layout(c.child);
}

bool SkinWindow::NewsUsesHtmlView(const std::string& control) const {
    return Find(control).htmlView;
}

unsigned SkinWindow::NewsCodePage(const std::string& control) const {
    const Control& c = Find(control);
    // Describes the text view: pages shown in the HTML view do not change it.
    return c.news ? c.news->codePage : 0;
}

int SkinWindow::NewsScrollPosition(const std::string& control) const {
    const Control& c = Find(control);
    return c.news ? c.news->scroll : 0;
}

const std::vector<NewsLine>& SkinWindow::NewsLines(const std::string& control) const {
    // Static, so that the reference returned for a control without a text view stays valid.
    static const std::vector<NewsLine> none;
    const Control& c = Find(control);
    return c.news ? c.news->lines : none;
}

}  // namespace orvane::ui::win32
