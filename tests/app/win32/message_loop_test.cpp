// The Windows face's message loop under Wine: a chain of posted messages, each posting the
// next as the steps of a run do, does not keep the window from painting, and the quit message
// ends the loop with its code once every posted message before it has run.

#include <gtest/gtest.h>
#include <windows.h>

#include "app/win32/message_loop.h"

namespace orvane::app {
namespace {

constexpr UINT kStep = WM_APP + 7;
constexpr int kSteps = 300;

struct Log {
    HWND poster = nullptr;
    int steps = 0;
    int paintedAtStep = -1;
};
Log g_log;

LRESULT CALLBACK PosterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kStep) {
        ++g_log.steps;
        Sleep(1);  // a step that does a little work and no wait
        if (g_log.steps < kSteps) {
            PostMessageW(g_log.poster, kStep, 0, 0);
        } else {
            PostQuitMessage(7);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (g_log.paintedAtStep < 0) {
            g_log.paintedAtStep = g_log.steps;
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* className, WNDPROC proc, HWND parent) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, L"", parent ? 0 : WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                           parent, nullptr, windowClass.hInstance, nullptr);
}

TEST(Win32MessageLoop, TheWindowPaintsWhileStepsPostEachOtherAndQuitEndsTheLoop) {
    g_log = {};
    g_log.poster = MakeWindow(L"OrvaneLoopTestPoster", PosterProc, HWND_MESSAGE);
    HWND window = MakeWindow(L"OrvaneLoopTestWindow", WindowProc, nullptr);
    ASSERT_NE(g_log.poster, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    // The show's own painting first, then the chain begins with the window to paint again.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
    g_log.paintedAtStep = -1;
    InvalidateRect(window, nullptr, TRUE);
    PostMessageW(g_log.poster, kStep, 0, 0);

    EXPECT_EQ(RunMessageLoop(), 7);
    // Every step ran, and the window painted before the second: a loop that hands out posted
    // messages first paints only once the chain has ended.
    EXPECT_EQ(g_log.steps, kSteps);
    EXPECT_GE(g_log.paintedAtStep, 0);
    EXPECT_LE(g_log.paintedAtStep, 1);
    DestroyWindow(window);
    DestroyWindow(g_log.poster);
}

}  // namespace
}  // namespace orvane::app
