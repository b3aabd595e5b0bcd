#pragma once

// Message boxes and the exit question on the Windows API, and the message pump for the
// program's pumping waits.

#include <windows.h>

#include "platform/user_prompt.h"

namespace orvane::ui::win32 {

// Every text is converted from its code page to UTF-16; boxes are titled with the
// application title and owned by the active window of the program.
class Win32Prompt final : public platform::IUserPrompt {
public:
    void ShowMessage(std::string_view text, platform::Charset charset) override;
    void ShowError(std::string_view text, platform::Charset charset) override;
    bool AskYesNo(std::string_view text, platform::Charset charset) override;
};

// Installs the pump that dispatches the thread's waiting window messages (a WM_QUIT met is
// posted again for the main loop), and removes it. Calls posted with platform::PostCall go
// to a message-only window of the thread, which runs each in turn when its message is
// dispatched (by the main loop, a pump or a modal box's loop).
void InstallWin32Pump();
void RemoveWin32Pump();

}  // namespace orvane::ui::win32
