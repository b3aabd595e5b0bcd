#pragma once

// What the files of SkinWindow share: one control's state, and the steps each concern's file
// gives the window's assembly and painting. Only for the files of ui/win32 that implement
// SkinWindow.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/skin_description.h"
#include "ui/win32/font_chain.h"
#include "ui/win32/news_view.h"
#include "ui/win32/picture.h"

namespace orvane::ui::win32::detail {

// The window's one timer (the description's Timer1) and the list child's control id.
inline constexpr UINT_PTR kTimerId = 1;
inline constexpr int kListId = 100;

// What a control is, by its description's class name; Other is kept but never drawn.
enum class Kind { Background, Picture, Button, Label, Gauge, List, Memo, News, Other };

// One control of the window: as designed, then as the program has changed it.
struct SkinControl {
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

// skin_controls.cpp: the control as `d` designs it (the background fills `form` unless it
// gives its own size), its font chosen for `chineseForm`.
std::unique_ptr<SkinControl> MakeControl(const ControlDescription& d, const FormDescription& form,
                                         ChineseForm chineseForm);
// skin_controls.cpp: the list's or memo's child window in `parent`, in the control's font.
void CreateStandardChild(SkinControl& c, HWND parent);

// cool_form.cpp: gives the window the outline of the stored "Mask2" property `mask2`; throws
// orvane::Error when the stored outline is broken.
void ApplyOutline(HWND window, const std::string& mask2);

// gauge.cpp: paints the gauge into the window's pixels (`width` x `height`).
void DrawGauge(std::uint32_t* pixels, int width, int height, const SkinControl& gauge);

}  // namespace orvane::ui::win32::detail
