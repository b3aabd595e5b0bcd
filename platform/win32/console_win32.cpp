#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace orvane::platform {

namespace {

std::atomic<bool> g_interrupted{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI NoteInterrupt(DWORD event) {
    (void)event;
    // TRUE keeps the process alive the first time; the second time the default handler ends it.
    return g_interrupted.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void WatchInterrupts() {
    SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

bool InterruptRequested() {
    return g_interrupted.load();
}

}  // namespace orvane::platform
