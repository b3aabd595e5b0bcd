#pragma once

// The news view without an HTML engine: the page's text in lines, links underlined and
// clickable, scrolled by the wheel and by a scroll bar of its own in the skin's colours (the
// system's would be a light bar on the dark panel), shown only while the page is taller than
// the view. SkinWindow's news operations (news_view.cpp) use it when the system's HTML view
// (html_view.h) cannot be created.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/news_text.h"
#include "ui/win32/font_chain.h"

namespace orvane::ui::win32::detail {

inline constexpr wchar_t kNewsClass[] = L"OrvaneNewsText";

struct NewsText {
    struct Word {
        std::wstring text;
        std::string href;
        RECT box{};
        HFONT font = nullptr;
    };
    NewsText();

    std::vector<NewsLine> lines;
    unsigned codePage = 1252;
    std::vector<Word> words;  // laid out
    int contentHeight = 0;
    int scroll = 0;
    bool bar = false;       // the scroll bar is shown
    bool dragging = false;  // the thumb is held
    int dragOffset = 0;     // from the thumb's top to where it is held
    FontChain fonts;
    FontChain linkFonts;
    ChineseForm playerForm = ChineseForm::Traditional;
    std::function<void(const std::string&)> link;

    // Its child window of class kNewsClass in `parent` over `box`, answering to this object.
    HWND Create(HWND parent, const RECT& box, bool visible);
    // The view's client area.
    static RECT Client(HWND hwnd);
    // Lays the words out in `width` pixels; the height of the whole text.
    int LayOut(HDC dc, int width, int lineHeight, ChineseForm form);
    // Lays the page out for the view's size, with room for the scroll bar when it needs one,
    // and keeps the scroll position within the page.
    void Layout(HWND hwnd);
    // How far the page scrolls down: its height past the view's.
    int MaxScroll(const RECT& client) const;
    // Scrolls to `position` (clamped to the page) and redraws.
    void ScrollTo(HWND hwnd, int position);
    // The thumb in the bar at the right edge: as tall as the view's share of the page (at
    // least kNewsThumbMin), placed by the scroll position.
    RECT Thumb(const RECT& client) const;
    // Scrolls so that the thumb's top is at `thumbTop`.
    void DragTo(HWND hwnd, int thumbTop);
    // Draws the panel, the words in view and the thumb into `dc`.
    void Paint(HWND hwnd, HDC dc);
    // The link word at a point of the view, or null.
    const Word* WordAt(int x, int y) const;
    // Whether `x` lies in the scroll bar while it is shown.
    bool InBar(HWND hwnd, int x) const;
    // The window procedure of kNewsClass: painting, the wheel, the bar and the links.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace orvane::ui::win32::detail
