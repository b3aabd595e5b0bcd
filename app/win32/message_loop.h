#pragma once

// The Windows face's message loop.

#include <windows.h>

namespace orvane::app {

// Runs the thread's messages until WM_QUIT and returns its code. The window's input and
// painting go before posted messages: the steps of the check and the update run come as
// posted messages, each step posting the next, and GetMessage hands posted messages out
// before input, painting and timers, so a stretch of quick steps (entries already fetched
// ahead) would leave the window unpainted and deaf to the exit button until it ended.
inline int RunMessageLoop() {
    MSG msg;
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_PAINT)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            return static_cast<int>(msg.wParam);
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace orvane::app
