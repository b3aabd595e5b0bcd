#include "ui/win32/prompt.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/pump.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {
namespace {

constexpr wchar_t kTitle[] = L"Orvane Ftp";

int Box(std::string_view text, platform::Charset charset, UINT type) {
    const std::wstring wide = ToWide(text, charset);
    // Without an active window on this thread the owner is null and the box stands alone.
    return MessageBoxW(GetActiveWindow(), wide.c_str(), kTitle, type | MB_SETFOREGROUND);
}

// The message that tells the posting window a call waits.
constexpr UINT kRunPostedCall = WM_APP + 0x51;
constexpr wchar_t kPostingClass[] = L"OrvanePostedCalls";

// The calls and the count below are reached from every thread that posts.
std::mutex& PostedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<platform::PostedCall>& PostedCalls() {
    static std::deque<platform::PostedCall> calls;
    return calls;
}

HWND& PostingWindow() {
    static HWND window = nullptr;
    return window;
}

// Messages posted and not yet handled. A post that fails (a full message queue) leaves its
// call waiting; the next message handled posts again for it.
std::size_t& Outstanding() {
    static std::size_t outstanding = 0;
    return outstanding;
}

// Under PostedMutex. PostMessage may be called from any thread; the window's own thread
// handles the message.
void PostOneMessage() {
    if (PostingWindow() && PostMessageW(PostingWindow(), kRunPostedCall, 0, 0)) {
        ++Outstanding();
    }
}

LRESULT CALLBACK PostingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunPostedCall) {
        // One message per call, so they run in the order they were posted.
        platform::PostedCall call;
        {
            std::lock_guard<std::mutex> lock(PostedMutex());
            if (Outstanding() > 0) {
                --Outstanding();
            }
            if (PostedCalls().empty()) {
                return 0;
            }
            call = std::move(PostedCalls().front());
            PostedCalls().pop_front();
            if (PostedCalls().size() > Outstanding()) {
                PostOneMessage();
            }
        }
        // Outside the lock: the call may post.
        call();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakePostingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PostingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kPostingClass;
    RegisterClassW(&windowClass);  // fails harmlessly when registered before
    return CreateWindowExW(0, kPostingClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

}  // namespace

void Win32Prompt::ShowMessage(std::string_view text, platform::Charset charset) {
    Box(text, charset, MB_OK);
}

void Win32Prompt::ShowError(std::string_view text, platform::Charset charset) {
    // The system's boxes have no lone Abort button: one OK button with the error sign.
    Box(text, charset, MB_OK | MB_ICONERROR);
}

bool Win32Prompt::AskYesNo(std::string_view text, platform::Charset charset) {
    // A box that could not be shown returns 0, which counts as no.
    return Box(text, charset, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void InstallWin32Pump() {
    platform::SetPump([] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    {
        std::lock_guard<std::mutex> lock(PostedMutex());
        if (!PostingWindow()) {
            PostingWindow() = MakePostingWindow();
        }
    }
    platform::SetPoster([](platform::PostedCall call) {
        std::lock_guard<std::mutex> lock(PostedMutex());
        PostedCalls().push_back(std::move(call));
        PostOneMessage();
    });
}

void RemoveWin32Pump() {
    platform::SetPump({});
    platform::SetPoster({});
    std::deque<platform::PostedCall> dropped;
    {
        std::lock_guard<std::mutex> lock(PostedMutex());
        if (PostingWindow()) {
            DestroyWindow(PostingWindow());
            PostingWindow() = nullptr;
        }
        dropped.swap(PostedCalls());
        Outstanding() = 0;
    }
}

}  // namespace orvane::ui::win32
