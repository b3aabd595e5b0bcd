#pragma once

// The look of the standard controls inside the skinned windows, matched to the default skin:
// light text on the dark panels the backgrounds draw for them (the colours: skin_window.h).

#include <windows.h>

#include "ui/win32/font_chain.h"

namespace orvane::ui::win32::detail {

// Draws an entry of an owner-drawn list: the panel, or the selection's gold with dark text;
// the text in the first face of `fonts` (when given) that has its characters.
void DrawListItem(const DRAWITEMSTRUCT& item, FontChain* fonts, ChineseForm form);
// Colours a standard control's text and background as the panel; the brush to fill it with.
LRESULT ColourAsPanel(HDC dc, HBRUSH panel);

}  // namespace orvane::ui::win32::detail
