/*
 * Shows the program's messages and questions in blocking system boxes, and supplies the message
 * pump for waits elsewhere. The three prompts differ in buttons and icon and share one helper for
 * conversion and display.
 */
#include "ui/win32/prompt.h"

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
        // Takes what is waiting and returns when the queue is empty, so it does not block.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
}

void RemoveWin32Pump() {
    platform::SetPump({});
}

}  // namespace orvane::ui::win32
