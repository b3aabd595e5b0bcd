// Draws the Windows main window with the default skin and a news page, as the window itself
// paints it, into a PNG file: take_screenshot.exe SKIN_DIR OUT.png
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/recording_prompt.h"
#include "ui/win32/main_window.h"
#include "ui/win32/picture.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    orvane::test::RecordingPrompt prompt;
    const std::string skin = argv[1];
    orvane::ui::win32::MainWindow window(L"OVftpup");
    if (!window.LoadSkin(skin))
        return 1;
    window.Window().SetVisible("WebBrowser1", true);
    const bool shown = window.ShowLocalPage(skin + "bulletin.htm", orvane::platform::Charset::Big5);
    std::fprintf(stderr, "news page shown: %d, %zu lines\n", shown ? 1 : 0,
                 window.Window().NewsLines("WebBrowser1").size());
    window.Window().SetVisible("Label3", true);
    // Texts as an update run shows them: the files left, and the file with its bytes.
    window.SetLabelText("Label3", "12files remain to be updated", orvane::platform::Charset::Ascii);
    window.Window().SetGauge("Gauge1", 100, 62);
    window.SetLabelText("Label4", "data\\map.dat 24117248 of 38797312",
                        orvane::platform::Charset::Ascii);
    window.Window().Show();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    const orvane::ui::win32::Picture shot = window.Window().Render();
    // The outline: what lies outside it is white, as on a white desktop.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(window.Handle(), rgn) != ERROR;
    orvane::ui::win32::Picture out = shot;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            if (shaped && !PtInRegion(rgn, x, y))
                out.pixels[static_cast<std::size_t>(y) * out.width + x] = 0xFFFFFFFFu;
        }
    }
    if (!orvane::ui::win32::SavePng(out, argv[2]))
        return 1;
    DeleteObject(rgn);
    return 0;
}
