#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/console.h"

namespace orvane::platform {

namespace {

std::atomic<bool> g_interrupted{false};

// True when `handle` is a console (not a file, a pipe or the NUL device).
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A standard handle that the parent gave us no file, pipe or console for.
bool LeadsNowhere(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           ::GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

// Points the C runtime's `stream` (descriptor `fd`) at the console device `device`. The
// runtime set its streams up before there was a console, without a descriptor (-2) in a
// windows-subsystem program, and some runtimes (Wine's) do not reopen such a stream: it gets
// the descriptor first.
void ConnectStream(std::FILE* stream, int fd, const char* device, const char* mode, DWORD which) {
    if (_fileno(stream) < 0) {
        const int opened = _open(device, (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
        if (opened < 0) {
            return;
        }
        if (opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
        stream->_file = fd;
    }
    if (!std::freopen(device, mode, stream)) {
        return;
    }
    if (fd != 0) {
        // freopen opens the console for writing only, and the console functions that tell a
        // console and redraw the live line (GetConsoleMode, GetConsoleScreenBufferInfo) need
        // read access too: the descriptor gets a handle with both.
        const HANDLE both =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (both != INVALID_HANDLE_VALUE) {
            const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(both), _O_WRONLY);
            if (opened < 0) {
                ::CloseHandle(both);
            } else {
                std::fflush(stream);
                _dup2(opened, fd);
                _close(opened);
            }
        }
    }
    ::SetStdHandle(which, HandleOf(stream));
}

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
    // _isatty also says yes for NUL, where a redrawn line would only be noise.
    return IsConsole(HandleOf(stderr));
}

void UseParentConsole() {
    const bool input = LeadsNowhere(STD_INPUT_HANDLE);
    const bool output = LeadsNowhere(STD_OUTPUT_HANDLE);
    const bool error = LeadsNowhere(STD_ERROR_HANDLE);
    if (!(input || output || error) || !::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (input) {
        ConnectStream(stdin, 0, "CONIN$", "r", STD_INPUT_HANDLE);
    }
    if (output) {
        ConnectStream(stdout, 1, "CONOUT$", "w", STD_OUTPUT_HANDLE);
    }
    if (error) {
        ConnectStream(stderr, 2, "CONOUT$", "w", STD_ERROR_HANDLE);
    }
}

int TerminalColumns(std::FILE* terminal) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // The buffer's width: lines wrap there, whatever part of it the window shows.
    return ::GetConsoleScreenBufferInfo(HandleOf(terminal), &info) ? info.dwSize.X : 0;
}

void ClearToLineEnd(std::FILE* terminal) {
    std::fflush(terminal);
    const HANDLE console = HandleOf(terminal);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) {
        return;
    }
    // Escape sequences are printed as they are by consoles without virtual terminal
    // processing: blank the cells themselves.
    const DWORD cells = static_cast<DWORD>(std::max(0, info.dwSize.X - info.dwCursorPosition.X));
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(console, L' ', cells, info.dwCursorPosition, &done);
    ::FillConsoleOutputAttribute(console, info.wAttributes, cells, info.dwCursorPosition, &done);
}

void WatchInterrupts() {
    SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

bool InterruptRequested() {
    return g_interrupted.load();
}

}  // namespace orvane::platform
