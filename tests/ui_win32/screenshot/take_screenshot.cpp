// Draws the Windows main window with the default skin and a news page, as the window itself
// paints it, into a PNG file: take_screenshot.exe SKIN_DIR OUT.png
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/recording_prompt.h"
#include "ui/win32/main_window.h"
#include "ui/win32/picture.h"

namespace {

void Chunk(std::FILE* out, const char* type, const std::vector<unsigned char>& data) {
    const auto be32 = [out](std::uint32_t v) {
        const unsigned char b[4] = {
            static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        std::fwrite(b, 1, 4, out);
    };
    be32(static_cast<std::uint32_t>(data.size()));
    std::fwrite(type, 1, 4, out);
    if (!data.empty())
        std::fwrite(data.data(), 1, data.size(), out);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty())
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    be32(static_cast<std::uint32_t>(crc));
}

}  // namespace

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
    window.SetLabelText("Label3", "Updating data\\map.dat", orvane::platform::Charset::Ascii);
    window.Window().SetGauge("Gauge1", 100, 62);
    window.SetLabelText("Label4", "62%", orvane::platform::Charset::Ascii);
    window.Window().Show();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    const orvane::ui::win32::Picture shot = window.Window().Render();
    // The outline: what lies outside it is white, as on a white desktop.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(window.Handle(), rgn) != ERROR;
    // RGB rows, each with filter byte 0.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(shot.height) * (shot.width * 3 + 1));
    for (int y = 0; y < shot.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < shot.width; ++x) {
            std::uint32_t p = shot.At(x, y);
            if (shaped && !PtInRegion(rgn, x, y))
                p = 0xFFFFFFFFu;
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return 1;
    packed.resize(packedSize);
    std::vector<unsigned char> header = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(shot.width >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(shot.height >> (24 - 8 * i));
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, out);
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    std::fclose(out);
    DeleteObject(rgn);
    return 0;
}
