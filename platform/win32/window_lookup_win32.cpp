#include <windows.h>

#include "platform/window_lookup.h"

namespace orvane::platform {

bool ActivateWindowByTitle(const std::string& title) {
    HWND window = ::FindWindowA(nullptr, title.c_str());
    if (window == nullptr) {
        return false;
    }
    // The player started this copy, so it may hand the foreground on: the first window
    // comes back from the task bar if it was minimised, on top of the others, and active.
    ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::BringWindowToTop(window);
    ::SetForegroundWindow(window);
    return true;
}

}  // namespace orvane::platform
