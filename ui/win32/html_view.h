#pragma once

// The system's HTML view (the WebBrowser control), hosted by the ATL control window, for the
// news view.

#include <windows.h>

#include <string>

namespace orvane::ui::win32::detail {

// The view in `parent` over `box`, showing `url`; null when the system has no HTML engine.
HWND CreateHtmlView(HWND parent, const RECT& box, const std::wstring& url);

}  // namespace orvane::ui::win32::detail
