/*
 * Finds a window by title alone and reports only whether one was found, ignoring the results of
 * both activation calls.
 */
#include <windows.h>

#include "platform/window_lookup.h"

namespace orvane::platform {

bool ActivateWindowByTitle(const std::string& title) {
    HWND window = ::FindWindowA(nullptr, title.c_str());
    if (window == nullptr) {
        return false;
    }
    ::SetForegroundWindow(window);
    ::ShowWindow(window, SW_SHOWDEFAULT);
    return true;
}

}  // namespace orvane::platform
