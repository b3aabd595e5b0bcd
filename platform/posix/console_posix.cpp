/*
 * Handles the terminal and interrupts through ioctl, an escape sequence and signal handlers.
 * WatchInterrupts installs one handler for both signals; it shares only an atomic flag with
 * InterruptRequested, which the program has to poll.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace orvane::platform {

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void NoteInterrupt(int signalNumber) {
    // exchange returns the old value, so the first signal only sets the flag. SIGINT followed by
    // SIGTERM also counts as two.
    if (g_interrupted.exchange(true)) {
        // The second one: the user insists.
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
    }
}

}  // namespace

void UseUtf8Console() {}

bool StandardErrorIsTerminal() {
    return isatty(fileno(stderr)) == 1;
}

void UseParentConsole() {}

int TerminalColumns(std::FILE* terminal) {
    winsize size{};
    return ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void ClearToLineEnd(std::FILE* terminal) {
    std::fputs("\x1b[K", terminal);
}

void WatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
    return g_interrupted.load();
}

}  // namespace orvane::platform
