#include "ui/win32/skin_window.h"

#include <algorithm>

#include "ui/win32/skin_control.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {
namespace {

using detail::Kind;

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

}  // namespace

namespace detail {

std::unique_ptr<SkinControl> MakeControl(const ControlDescription& d, const FormDescription& form,
                                         ChineseForm chineseForm) {
    auto c = std::make_unique<SkinControl>();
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
        c->font = c->fonts->For(L"", chineseForm);
    if (c->kind == Kind::Background) {
        c->left = c->top = 0;
        c->width = d.width.value_or(form.width);
        c->height = d.height.value_or(form.height);
    }
    return c;
}

void CreateStandardChild(SkinControl& c, HWND parent) {
    const ControlDescription& d = *c.description;
    if (c.kind == Kind::List) {
        c.child = CreateWindowExW(0, L"LISTBOX", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY |
                                      LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                  c.left, c.top, c.width, c.height, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                                  GetModuleHandleW(nullptr), nullptr);
    } else {
        c.child = CreateWindowExW(
            0, L"EDIT", L"",
            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | (d.readOnly ? ES_READONLY : 0) |
                (d.verticalScrollBar ? WS_VSCROLL : 0),
            c.left, c.top, c.width, c.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    if (c.font)
        SendMessageW(c.child, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
}

}  // namespace detail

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

}  // namespace orvane::ui::win32
