// Posted calls on the Windows face under Wine: a message each to a message-only window, run
// in order by the thread's message loop, by the pump, and by a modal box's own loop.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/pump.h"
#include "ui/win32/prompt.h"

namespace orvane::ui::win32 {
namespace {

// Runs the thread's messages until `done` or the quit message.
template <typename Done>
void RunLoopUntil(Done done) {
    // A timer keeps the loop from waiting for ever when a call never comes.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    MSG msg;
    int idleTicks = 0;
    while (!done() && idleTicks < 200 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) {
            ++idleTicks;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
}

class Win32PostedCalls : public ::testing::Test {
protected:
    Win32PostedCalls() { InstallWin32Pump(); }
    ~Win32PostedCalls() override { RemoveWin32Pump(); }
};

TEST_F(Win32PostedCalls, TheLoopRunsThemInOrderAndThoseTheyPostAfter) {
    std::vector<std::string> ran;
    platform::PostCall([&] {
        ran.push_back("a");
        platform::PostCall([&] { ran.push_back("c"); });
    });
    platform::PostCall([&] { ran.push_back("b"); });
    // Posted, not run: the handler that posted them has not returned to a loop yet.
    EXPECT_TRUE(ran.empty());
    // Nothing goes to the queue of their own while the poster is installed.
    EXPECT_EQ(platform::RunPostedCalls(), 0u);
    RunLoopUntil([&] { return ran.size() == 3; });
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

// A thread of its own posts many calls: all run on the window's thread, from its message
// loop, in the order they were posted.
TEST_F(Win32PostedCalls, CallsPostedFromAnotherThreadRunOnTheWindowsThreadInOrder) {
    constexpr int kCalls = 5000;
    const DWORD window = GetCurrentThreadId();
    std::vector<int> ran;
    int elsewhere = 0;
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) {
            platform::PostCall([&, i] {
                elsewhere += GetCurrentThreadId() != window ? 1 : 0;
                ran.push_back(i);
            });
        }
    });
    poster.join();
    RunLoopUntil([&] { return ran.size() == static_cast<std::size_t>(kCalls); });
    EXPECT_EQ(elsewhere, 0);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(Win32PostedCalls, ThePumpRunsThem) {
    int ran = 0;
    for (int i = 0; i < 3; ++i) {
        platform::PostCall([&] { ++ran; });
    }
    platform::Pump();
    EXPECT_EQ(ran, 3);
}

// Posts a call that closes the box titled `title` once it is up, looking again on each turn
// of the loop that runs it (at most `tries` times).
void PostBoxCloser(const wchar_t* title, int tries, bool& closed) {
    platform::PostCall([title, tries, &closed] {
        if (HWND box = FindWindowW(L"#32770", title)) {
            closed = true;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        } else if (tries > 1) {
            PostBoxCloser(title, tries - 1, closed);
        }
    });
}

TEST_F(Win32PostedCalls, AModalBoxsLoopRunsThem) {
    // Only the posted call, run by the box's own loop, closes the box.
    static constexpr wchar_t kTitle[] = L"posted-calls-test";
    bool closed = false;
    PostBoxCloser(kTitle, 100000, closed);
    MessageBoxW(nullptr, L"waits for a posted call", kTitle, MB_OK);
    EXPECT_TRUE(closed);
}

TEST_F(Win32PostedCalls, RemovedCallsNeverRun) {
    bool ran = false;
    platform::PostCall([&] { ran = true; });
    RemoveWin32Pump();
    InstallWin32Pump();
    platform::Pump();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace orvane::ui::win32
