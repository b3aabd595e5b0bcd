// Helper process of the Win32 platform tests.
//
//   orvane_test_helper args OUTFILE [ARGS...]
//       Writes how it was started to OUTFILE: the show command it was given (or -1), then
//       its command line (GetCommandLineA), the same in UTF-8 (GetCommandLineW), then each
//       argument after OUTFILE as the C runtime parsed it, each
//       followed by a NUL byte. The file appears complete at once (written aside, then
//       renamed), so the test can poll for it.
//   orvane_test_helper exedir OUTFILE
//       Writes platform::ExecutableDir() as it finds it to OUTFILE, in the same way.
//   orvane_test_helper window TITLE
//       Creates a hidden top-level window titled TITLE and serves its messages until it is
//       closed, or for at most a minute.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"

namespace {

constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kGiveUpMs = 60000;

// Writes the bytes to `target` aside first, then renames them into place.
int WriteReport(const std::string& target, const std::string& report) {
    const std::string aside = target + ".part";
    std::FILE* out = std::fopen(aside.c_str(), "wb");
    if (out == nullptr) {
        return 2;
    }
    const bool written = std::fwrite(report.data(), 1, report.size(), out) == report.size();
    if (std::fclose(out) != 0 || !written) {
        return 2;
    }
    return ::MoveFileExA(aside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
}

int ReportArguments(int argc, char** argv) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

    std::string report = std::to_string(show);
    report += '\0';
    report += ::GetCommandLineA();
    report += '\0';
    const wchar_t* wide = ::GetCommandLineW();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    }
    report += utf8;  // with its NUL
    for (int i = 3; i < argc; ++i) {
        report += argv[i];
        report += '\0';
    }
    return WriteReport(argv[2], report);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            ::DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

int OwnWindow(const char* title) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OrvaneTestHelperWindow";
    if (::RegisterClassA(&windowClass) == 0) {
        return 3;
    }
    // Not WS_VISIBLE: the test checks that activating the window shows it.
    HWND window = ::CreateWindowExA(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW,
                                    CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 3;
    }
    ::SetTimer(window, kGiveUpTimer, kGiveUpMs, nullptr);
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "args") == 0) {
        return ReportArguments(argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "exedir") == 0) {
        return WriteReport(argv[2], orvane::platform::ExecutableDir());
    }
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        return OwnWindow(argv[2]);
    }
    std::fputs("usage: orvane_test_helper args OUTFILE [ARGS...] | exedir OUTFILE | window TITLE\n",
               stderr);
    return 1;
}
