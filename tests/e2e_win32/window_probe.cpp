// Looks at the top-level windows of a title, for the tests of the Windows program.
//
//   orvane_window_probe TITLE          prints "windows=N visible=V foreground=F iconic=I" (V,
//                                      F and I 1 when the first window of that title is
//                                      visible / the foreground window / minimised); exit 0
//                                      when there is one
//   orvane_window_probe TITLE close    also asks each of them to close (WM_CLOSE)
//   orvane_window_probe TITLE minimize also minimises the first (another program is then
//                                      the foreground one)
//   orvane_window_probe TITLE escape   also presses Escape in the first: posted to the
//                                      control of its thread that has the key focus
//   orvane_window_probe TITLE list-escape
//                                      also clicks the first entry of its list box, then
//                                      presses Escape there
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    if (search->title == text)
        search->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    Search search;
    for (const char* p = argv[1]; *p; ++p)
        search.title += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    const bool visible = !search.found.empty() && IsWindowVisible(search.found.front());
    const bool foreground = !search.found.empty() && GetForegroundWindow() == search.found.front();
    const bool iconic = !search.found.empty() && IsIconic(search.found.front());
    std::printf("windows=%zu visible=%d foreground=%d iconic=%d\n", search.found.size(),
                visible ? 1 : 0, foreground ? 1 : 0, iconic ? 1 : 0);
    if (argc > 2 && std::strcmp(argv[2], "minimize") == 0 && !search.found.empty())
        ShowWindow(search.found.front(), SW_MINIMIZE);
    if (argc > 2 && std::strcmp(argv[2], "escape") == 0 && !search.found.empty()) {
        HWND target = search.found.front();
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(target, nullptr), &info) && info.hwndFocus &&
            GetAncestor(info.hwndFocus, GA_ROOT) == target)
            target = info.hwndFocus;
        wchar_t className[64] = {};
        GetClassNameW(target, className, 64);
        std::printf("escape to %ls\n", className);
        PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    if (argc > 2 && std::strcmp(argv[2], "list-escape") == 0 && !search.found.empty()) {
        HWND list = FindWindowExW(search.found.front(), nullptr, L"ListBox", nullptr);
        std::printf("list=%d\n", list ? 1 : 0);
        if (!list)
            return 1;
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
        PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
        PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    if (argc > 2 && std::strcmp(argv[2], "close") == 0) {
        for (HWND hwnd : search.found)
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
    return search.found.empty() ? 1 : 0;
}
