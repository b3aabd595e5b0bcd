// The Windows view under Wine: the skinned windows built from their descriptions, driven by
// posted window messages as the system would deliver them.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/pump.h"
#include "tests/support/big5_names.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"
#include "ui/region_data.h"
#include "ui/skin_layout.h"
#include "ui/stored_resources.h"
#include "ui/win32/dialogs_win32.h"
#include "ui/win32/main_window.h"
#include "ui/win32/picture.h"
#include "ui/win32/prompt.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {
namespace {

// Not the program's own title: the end-to-end tests look for windows of that title in the
// same Wine session, at the same time.
constexpr wchar_t kTitle[] = L"OVftpup (view test)";

// A 24-bit bottom-up BMP of one colour with a differently coloured bottom-left pixel.
std::string Bmp(int width, int height, std::uint32_t rgb, std::uint32_t corner) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(stride * height);
    std::string b(54 + dataSize, '\0');
    auto put32 = [&b](std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[o + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = (x == 0 && y == 0) ? corner : rgb;  // row 0 is the bottom
            const std::size_t o = 54 + static_cast<std::size_t>(y) * stride + x * 3;
            b[o] = static_cast<char>(c & 0xFF);
            b[o + 1] = static_cast<char>((c >> 8) & 0xFF);
            b[o + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return b;
}

// Copies the default skin into `dir` file by file (the runtime's recursive copy is not
// dependable under Wine).
void CopyDefaultSkin(const test::TempDir& dir) {
    const std::filesystem::path from = std::string(ORVANE_SOURCE_DIR) + "/resources/skin/FTP";
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        dir.Write("FTP/" + entry.path().filename().string(), bytes);
    }
}

std::string DefaultSkinDir() {
    return std::string(ORVANE_SOURCE_DIR) + "\\resources\\skin\\";
}

void PumpAll() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LPARAM Point(int x, int y) {
    return MAKELPARAM(x, y);
}

POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A real press and release, posted to the window as the system queues them.
void PostClick(HWND hwnd, POINT p) {
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, Point(p.x, p.y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(p.x, p.y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, Point(p.x, p.y));
}

TEST(Win32MainWindow, TitledAndShapedByTheStoredOutline) {
    // A title of this process alone, so that the lookup finds this window only.
    const std::wstring own = std::wstring(kTitle) + L" " + std::to_wstring(GetCurrentProcessId());
    MainWindow window(own);
    wchar_t title[64] = {};
    GetWindowTextW(window.Handle(), title, 64);
    EXPECT_EQ(std::wstring(title), own);
    EXPECT_EQ(FindWindowW(nullptr, own.c_str()), window.Handle());

    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window.Handle(), rgn), ERROR);
    RegionData outline;
    std::string error;
    ASSERT_TRUE(ReadMask2(StoredMask2(layout::kMask2Main), outline, error)) << error;
    // Every stored rectangle is inside, and the rounded corners are outside.
    for (const RegionRect& r : outline.rects) {
        EXPECT_TRUE(PtInRegion(rgn, r.left, r.top)) << r.left << "," << r.top;
        EXPECT_TRUE(PtInRegion(rgn, r.right - 1, r.bottom - 1));
    }
    for (const POINT p : {POINT{0, 0}, POINT{5, 5}, POINT{1, 590}, POINT{695, 599}})
        EXPECT_FALSE(PtInRegion(rgn, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(PtInRegion(rgn, 348, 300));
    DeleteObject(rgn);
}

TEST(Win32MainWindow, BackgroundMovesTheWindowAndButtonsTakeTheMouse) {
    MainWindow window(kTitle);
    window.Window().MoveWindowTo(100, 50);
    const POINT button = Centre(window.Window().Box("Image2"));
    const auto hit = [&](POINT p) {
        return SendMessageW(window.Handle(), WM_NCHITTEST, 0, Point(100 + p.x, 50 + p.y));
    };
    EXPECT_EQ(hit(POINT{348, 300}), HTCAPTION);
    EXPECT_EQ(hit(button), HTCLIENT);
    // A hidden button is background.
    EXPECT_EQ(hit(Centre(window.Window().Box("Image6"))), HTCLIENT);
    window.Window().SetVisible("Image6", false);
    EXPECT_EQ(hit(Centre(window.Window().Box("Image6"))), HTCAPTION);
}

TEST(Win32MainWindow, PostedClickReachesTheButtonsHandlers) {
    test::TempDir dir;
    test::RecordingPrompt prompt;
    MainWindow window(kTitle);
    ASSERT_TRUE(window.LoadSkin(DefaultSkinDir()));
    window.Window().Show();
    std::vector<std::string> events;
    window.Window().On().click = [&](const std::string& b) { events.push_back("click " + b); };
    window.Window().On().release = [&](const std::string& b) {
        events.push_back("release " + b + " " + window.Window().ButtonCurrentName(b));
    };
    PostClick(window.Handle(), Centre(window.Window().Box("Image4")));
    PumpAll();
    EXPECT_EQ(events, (std::vector<std::string>{"click Image4",
                                                "release Image4 Ftp\\FTP_cool_d_D_001b.bmp"}));
    // Pressed away from the button and released outside it: a release without a click.
    events.clear();
    const POINT p = Centre(window.Window().Box("Image2"));
    PostMessageW(window.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Point(p.x, p.y));
    PumpAll();
    EXPECT_EQ(window.Window().ButtonCurrentName("Image2"), "Ftp\\FTP_cool_a_H_001b.bmp");
    PostMessageW(window.Handle(), WM_LBUTTONUP, 0, Point(348, 300));
    PumpAll();
    EXPECT_EQ(events, (std::vector<std::string>{"release Image2 Ftp\\FTP_cool_a_D_001b.bmp"}));
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST(Win32MainWindow, ClicksThatCloseTheWindowEndCleanly) {
    auto window = std::make_unique<MainWindow>(kTitle);
    window->Window().On().click = [&](const std::string&) { window->Window().Destroy(); };
    PostClick(window->Handle(), Centre(window->Window().Box("Image4")));
    PumpAll();
    EXPECT_TRUE(window->Window().Destroyed());
    window.reset();
    PumpAll();
}

TEST(Win32MainWindow, DamagedOrMissingSkinKeepsTheBuiltInPictures) {
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"missing background", nullptr, "", "Cannot open file"},
        {"truncated background", "Ftp/FTP_KAVRA_002b.bmp",
         Bmp(696, 600, 0x102030, 0).substr(0, 5000), "Bitmap image is not valid"},
        {"not a bitmap", "Ftp/FTP_KAVRA_002b.bmp", "GIF89a...", "Bitmap image is not valid"},
        {"hostile size", "Ftp/FTP_KAVRA_002b.bmp",
         [] {
             std::string b = Bmp(2, 2, 0, 0);
             b[18] = b[19] = b[20] = '\x7f';  // width 0x7f7f7f02
             return b;
         }(),
         "Bitmap image is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.file)
            dir.Write(c.file, c.bytes);
        test::RecordingPrompt prompt;
        MainWindow window(kTitle);
        EXPECT_FALSE(window.LoadSkin(dir.Path()));
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_NE(prompt.boxes[0].text.find(c.message), std::string::npos) << prompt.boxes[0].text;
        EXPECT_EQ(window.Window().PictureOf("CoolForm1"),
                  StoredPicture(":/builtin/background_main.png"));
        EXPECT_FALSE(window.Window().PictureOf("CoolForm1").IsNull());
        EXPECT_EQ(window.Window().ButtonCurrentName("Image2"), "");
    }
}

TEST(Win32MainWindow, LabelTextsAreConvertedFromTheirCodePage) {
    MainWindow window(kTitle);
    const std::wstring hello = L"\x4f60\x597d";  // 你好
    window.SetLabelText("Label3", "\xa7\x41\xa6\x6e", platform::Charset::Big5);
    EXPECT_EQ(window.Window().LabelText("Label3"), hello);
    window.SetLabelText("Label3", "\xc4\xe3\xba\xc3", platform::Charset::Gb2312);
    EXPECT_EQ(window.Window().LabelText("Label3"), hello);
    window.SetLabelText("Label4", "42%", platform::Charset::Ascii);
    EXPECT_EQ(window.Window().LabelText("Label4"), L"42%");
    // Centred over the gauge.
    const RECT gauge = window.Window().Box("Gauge1");
    const RECT label = window.Window().Box("Label4");
    EXPECT_GT(label.right - label.left, 0);
    EXPECT_EQ(label.left,
              gauge.left + ((gauge.right - gauge.left) - (label.right - label.left)) / 2);
    // Bytes that are no character do not stop the conversion.
    EXPECT_FALSE(ToWide("\xff\xff\x81", platform::Charset::Big5).empty());
}

// True when the face draws every character of `text` with a glyph of its own.
bool FaceHasAll(const std::wstring& face, const std::wstring& text) {
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, face.c_str());
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    const DWORD done = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                                        glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return done != GDI_ERROR && std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
}

TEST(Win32MainWindow, ChineseTextsAreDrawnInAFaceThatHasTheirCharacters) {
    // The test prefix runs US English with none of Windows' Chinese faces, only a free CJK
    // font: the first families of the descriptions (新細明體, Arial) are not there or have
    // no Chinese, and the text must still find its glyphs.
    ASSERT_TRUE(FontFamilyInstalled(L"Noto Sans CJK TC"))
        << "the test prefix has no CJK font (fonts-noto-cjk, linked by cmake/wine-run.sh)";
    MainWindow window(kTitle);
    struct Case {
        const char* label;
        const char* bytes;
        platform::Charset charset;
        std::wstring text;
        std::wstring face;  // the one chosen on this system
    };
    const std::vector<Case> cases = {
        {"Label3", "\xa7\x41\xa6\x6e", platform::Charset::Big5, L"\x4f60\x597d",
         L"Noto Sans CJK TC"},
        {"Label3", "\xc4\xe3\xba\xc3", platform::Charset::Gb2312, L"\x4f60\x597d",
         L"Noto Sans CJK SC"},
        // The transfer label names files: Arial's line, until a name has Chinese in it.
        {"Label4", "data\\\xa7\x41.dat 42%", platform::Charset::Big5, L"data\\\x4f60.dat 42%",
         L"Noto Sans CJK TC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        window.SetLabelText(c.label, c.bytes, c.charset);
        ASSERT_EQ(window.Window().LabelText(c.label), c.text);
        const std::wstring face = window.Window().LabelFace(c.label);
        EXPECT_EQ(face, c.face);
        EXPECT_TRUE(FaceHasAll(face, c.text));
    }
    window.SetLabelText("Label4", "42%", platform::Charset::Ascii);
    EXPECT_TRUE(FaceHasAll(window.Window().LabelFace("Label4"), L"42%"));
    EXPECT_NE(window.Window().LabelFace("Label4"), L"Noto Sans CJK TC");
}

TEST(Win32MainWindow, AsciiTextsNamingFilesReadInTheSystemsCodePageBig5) {
    // A message naming a file of a game folder with a Chinese name, on a Chinese system.
    ORVANE_REQUIRE_BIG5_NAMES();
    MainWindow window(kTitle);
    window.SetLabelText("Label3", "Cannot open file C:\\\xa7\x41\xa6\x6e\\FTP\\a.bmp",
                        platform::Charset::Ascii);
    EXPECT_EQ(window.Window().LabelText("Label3"),
              L"Cannot open file C:\\\x4f60\x597d\\FTP\\a.bmp");
}

TEST(Win32MainWindow, GaugeNeverShowsMoreThanItsMaximum) {
    MainWindow window(kTitle);
    window.Window().SetGauge("Gauge1", 100, 250);
    EXPECT_EQ(window.Window().GaugeProgress("Gauge1"), 100);
    window.Window().SetGauge("Gauge1", 0, 5);
    EXPECT_EQ(window.Window().GaugeProgress("Gauge1"), 0);
    const Picture shot = window.Window().Render();
    ASSERT_FALSE(shot.IsNull());
    // The empty gauge shows its background colour (black).
    const RECT g = window.Window().Box("Gauge1");
    EXPECT_EQ(shot.At(g.left + 1, g.top + 1) & 0xFFFFFF, 0u);
    window.Window().SetGauge("Gauge1", 10, 10);
    EXPECT_EQ(window.Window().Render().At(g.left + 1, g.top + 1) & 0xFFFFFF, 0x000080u);  // navy
}

// The tool of the gauge's tool tip under a point of the window, 0 for none.
UINT_PTR ToolAt(MainWindow& window, POINT p) {
    TTHITTESTINFOW hit{};
    hit.hwnd = window.Handle();
    hit.pt = p;
    hit.ti.cbSize = TTTOOLINFOW_V2_SIZE;
    if (!SendMessageW(window.Window().ToolTipWindow(), TTM_HITTESTW, 0,
                      reinterpret_cast<LPARAM>(&hit)))
        return 0;
    return hit.ti.uId;
}

// Pumps until `done` holds or the system has had ten seconds; whether it held.
template <typename Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpAll();
    }
    return done();
}

TEST(Win32MainWindow, GaugeToolTipIsTheOverallProgressInThePlayersLanguage) {
    // clang-format off
    const struct {
        const char* name;
        platform::Charset charset;
        std::string bytes;
        std::wstring shown;
    } cases[] = {
        {"Big5", platform::Charset::Big5,
         "\xC0\xC9\xAE\xD7 3/12\xA1\x41\xB3\xD1\xBE\x6C 3 \xA4\xC0 20 \xAC\xED",
         L"\x6A94\x6848 3/12\xFF0C\x5269\x9918 3 \x5206 20 \x79D2"},
        {"GB2312", platform::Charset::Gb2312,
         "\xB5\xB5\xB0\xB8 3/12\xA3\xAC\xCA\xA3\xD3\xE0 3 \xB7\xD6 20 \xC3\xEB",
         L"\x6863\x6848 3/12\xFF0C\x5269\x4F59 3 \x5206 20 \x79D2"},
        {"ASCII", platform::Charset::Ascii,
         "3 of 12 files, 1.2 of 500.0 MiB, 2.4 MiB/s, 3 min 20 s left",
         L"3 of 12 files, 1.2 of 500.0 MiB, 2.4 MiB/s, 3 min 20 s left"},
    };
    // clang-format on
    MainWindow window(kTitle);
    EXPECT_EQ(window.Window().ToolTipWindow(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetProgressToolTip(c.bytes, c.charset);
        EXPECT_EQ(window.Window().ToolTipText("Gauge1"), c.shown);
    }
    // The tip lies over the gauge, and only while the gauge is shown.
    const RECT gauge = window.Window().Box("Gauge1");
    const UINT_PTR tool = ToolAt(window, Centre(gauge));
    EXPECT_NE(tool, 0u);
    EXPECT_EQ(ToolAt(window, POINT{gauge.left, gauge.top}), tool);
    EXPECT_EQ(ToolAt(window, POINT{gauge.right, gauge.bottom}), 0u);
    EXPECT_EQ(ToolAt(window, POINT{348, 300}), 0u);
    window.Window().SetVisible("Gauge1", false);
    EXPECT_EQ(ToolAt(window, Centre(gauge)), 0u);
    window.Window().SetVisible("Gauge1", true);
    EXPECT_EQ(ToolAt(window, Centre(gauge)), tool);
    // An overlong text is cut, not refused.
    window.SetProgressToolTip(std::string(5000, 'x'), platform::Charset::Ascii);
    EXPECT_EQ(window.Window().ToolTipText("Gauge1"), std::wstring(kMaxToolTipChars, L'x'));
}

TEST(Win32MainWindow, GaugeToolTipShowsOnHoverAndChangesWhileShown) {
    MainWindow window(kTitle);
    window.Window().MoveWindowTo(100, 50);
    window.Window().Show();
    window.SetProgressToolTip("1 of 2 files", platform::Charset::Ascii);
    HWND tip = window.Window().ToolTipWindow();
    ASSERT_NE(tip, nullptr);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
    // The mouse rests on the gauge. The gauge is drawn on the background, which answers hit
    // tests as the caption: the system sends the window non-client moves.
    const POINT g = Centre(window.Window().Box("Gauge1"));
    ASSERT_TRUE(SetCursorPos(100 + g.x, 50 + g.y));
    PostMessageW(window.Handle(), WM_NCMOUSEMOVE, HTCAPTION, Point(100 + g.x, 50 + g.y));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    RECT before{};
    GetWindowRect(tip, &before);

    // The run goes on: the tip shown takes the new text and grows to it.
    const std::wstring longer = L"2 of 2 files, 1.2 of 500.0 MiB, 2.4 MiB/s, 3 min 20 s left";
    window.SetProgressToolTip(ToUtf8(longer), platform::Charset::Ascii);
    PumpAll();
    EXPECT_TRUE(IsWindowVisible(tip));
    wchar_t current[kMaxToolTipChars + 1] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.lpszText = current;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(std::wstring(current), longer);
    RECT after{};
    GetWindowRect(tip, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left);

    // Hiding the gauge takes the tip away with it.
    window.Window().SetVisible("Gauge1", false);
    PumpAll();
    EXPECT_FALSE(IsWindowVisible(tip));

    // Shown again, the mouse still on it: hiding the window (the game start) takes it too.
    window.Window().SetVisible("Gauge1", true);
    PostMessageW(window.Handle(), WM_NCMOUSEMOVE, HTCAPTION, Point(100 + g.x + 1, 50 + g.y));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    window.Window().Hide();
    PumpAll();
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST(Win32MainWindow, NewsPageWithoutHtmlEngineShowsTextAndClickableLinks) {
    test::TempDir dir;
    dir.Write("bulletin.htm",
              "<html><head><meta charset=big5><title>x</title></head><body>"
              "<a href=\"http://news.example/1\">\xb7\x73\xbb\x44</a> today<br>second line"
              "</body></html>");
    MainWindow window(kTitle);
    window.Window().SetVisible("WebBrowser1", true);
    ASSERT_TRUE(window.ShowLocalPage(dir.Path() + "bulletin.htm", platform::Charset::Gb2312));
    ASSERT_FALSE(window.Window().NewsUsesHtmlView("WebBrowser1"));
    const auto& lines = window.Window().NewsLines("WebBrowser1");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].spans[0].href, "http://news.example/1");
    std::vector<std::string> links;
    window.Window().On().link = [&](const std::string& href) { links.push_back(href); };
    HWND news = window.Window().ChildHandle("WebBrowser1");
    PostMessageW(news, WM_LBUTTONDOWN, MK_LBUTTON, Point(8, 10));
    PostMessageW(news, WM_LBUTTONUP, 0, Point(8, 10));
    PumpAll();
    EXPECT_EQ(links, std::vector<std::string>{"http://news.example/1"});
    // A page that cannot be read leaves the view as it was.
    EXPECT_FALSE(window.ShowLocalPage(dir.Path() + "missing.htm", platform::Charset::Big5));
    EXPECT_EQ(window.Window().NewsLines("WebBrowser1").size(), 2u);
    EXPECT_EQ(window.Window().NewsCodePage("WebBrowser1"), 950u);  // as declared
}

TEST(Win32MainWindow, NewsPageWithoutDeclarationIsReadInThePlayersLanguage) {
    test::TempDir dir;
    dir.Write("bulletin.htm", "<p>caf\xe9 \xa7\x41\xa6\x6e</p>");
    const struct {
        platform::Charset fallback;
        unsigned codePage;
    } cases[] = {{platform::Charset::Big5, 950},
                 {platform::Charset::Gb2312, 936},
                 {platform::Charset::Ascii, GetACP()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        MainWindow window(kTitle);
        ASSERT_TRUE(window.ShowLocalPage(dir.Path() + "bulletin.htm", c.fallback));
        ASSERT_FALSE(window.Window().NewsUsesHtmlView("WebBrowser1"));
        EXPECT_EQ(window.Window().NewsCodePage("WebBrowser1"), c.codePage);
    }
}

// The pixels of `box` in a shot, row by row.
std::vector<std::uint32_t> Pixels(const Picture& shot, const RECT& box) {
    std::vector<std::uint32_t> out;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x)
            out.push_back(shot.At(x, y) & 0xFFFFFF);
    }
    return out;
}

constexpr std::uint32_t Rgb(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST(Win32MainWindow, ButtonsKeepTheirSkinPictureUnderTheMouse) {
    test::RecordingPrompt prompt;
    MainWindow window(kTitle);
    ASSERT_TRUE(window.LoadSkin(DefaultSkinDir()));
    window.Window().Show();
    PumpAll();
    const RECT box = window.Window().Box("Image2");
    const std::vector<std::uint32_t> before = Pixels(window.Window().Render(), box);
    const POINT p = Centre(box);
    PostMessageW(window.Handle(), WM_MOUSEMOVE, 0, Point(p.x, p.y));
    PumpAll();
    const Picture over = window.Window().Render();
    EXPECT_EQ(Pixels(over, box), before);
    // As the skin drew it: no lighter or greyed copy.
    const Picture& up = window.Window().PictureOf("Image2");
    EXPECT_EQ(over.At(p.x, p.y) & 0xFFFFFF, up.At(p.x - box.left, p.y - box.top) & 0xFFFFFF);
    EXPECT_TRUE(prompt.boxes.empty());
}

// The news view's scroll bar strip in window coordinates.
RECT NewsBar(MainWindow& window) {
    const RECT news = window.Window().Box("WebBrowser1");
    return RECT{news.right - 14, news.top, news.right, news.bottom};
}

// The rows of the strip where the thumb is drawn: first and one past the last (0, 0: none).
std::pair<int, int> ThumbRows(const Picture& shot, const RECT& bar) {
    int first = 0, last = 0;
    const int x = (bar.left + bar.right) / 2;
    for (int y = bar.top; y < bar.bottom; ++y) {
        if ((shot.At(x, y) & 0xFFFFFF) == Rgb(kScrollThumbColour)) {
            if (!first)
                first = y;
            last = y + 1;
        }
    }
    return {first, last};
}

TEST(Win32MainWindow, NewsViewScrollBarIsTheSkinsAndOnlyThereWhenThePageIsLonger) {
    test::TempDir dir;
    dir.Write("short.htm", "<p>Server maintenance is over.</p>");
    std::string tall = "<html><body>";
    for (int i = 0; i < 200; ++i)
        tall += "<p>line " + std::to_string(i) + " of the patch notes, long enough to fill</p>";
    dir.Write("tall.htm", tall + "</body></html>");
    MainWindow window(kTitle);
    window.Window().SetVisible("WebBrowser1", true);
    window.Window().Show();
    const RECT bar = NewsBar(window);
    // Every pixel of the strip is the panel's or the thumb's: no system bar, no text under it.
    const auto stripColours = [&] {
        std::vector<std::uint32_t> colours = Pixels(window.Window().Render(), bar);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        return colours;
    };
    const std::vector<std::uint32_t> panel{Rgb(kPanelColour)};
    EXPECT_EQ(stripColours(), panel) << "empty";
    ASSERT_TRUE(window.ShowLocalPage(dir.Path() + "short.htm", platform::Charset::Ascii));
    EXPECT_EQ(stripColours(), panel) << "short page";
    HWND news = window.Window().ChildHandle("WebBrowser1");
    SendMessageW(news, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(window.Window().NewsScrollPosition("WebBrowser1"), 0);

    ASSERT_TRUE(window.ShowLocalPage(dir.Path() + "tall.htm", platform::Charset::Ascii));
    std::vector<std::uint32_t> both{Rgb(kPanelColour), Rgb(kScrollThumbColour)};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(stripColours(), both) << "tall page";
    const auto [top, bottom] = ThumbRows(window.Window().Render(), bar);
    EXPECT_EQ(top, bar.top + 2);
    EXPECT_GE(bottom - top, 24);
    EXPECT_LT(bottom - top, (bar.bottom - bar.top) / 4);  // the view shows a small part

    // Dragged by its thumb, the page follows; released, the mouse moves it no more.
    const int x = (bar.left + bar.right) / 2 - window.Window().Box("WebBrowser1").left;
    const int y = (top + bottom) / 2 - bar.top;
    SendMessageW(news, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    SendMessageW(news, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y + 60));
    SendMessageW(news, WM_LBUTTONUP, 0, Point(x, y + 60));
    SendMessageW(news, WM_MOUSEMOVE, 0, Point(x, y + 120));
    const int dragged = window.Window().NewsScrollPosition("WebBrowser1");
    EXPECT_GT(dragged, 0);
    EXPECT_NEAR(ThumbRows(window.Window().Render(), bar).first, top + 60, 1);  // rounded
    // A press below the thumb goes a page down, the wheel further down to the end.
    SendMessageW(news, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, bar.bottom - bar.top - 3));
    SendMessageW(news, WM_LBUTTONUP, 0, Point(x, bar.bottom - bar.top - 3));
    EXPECT_EQ(window.Window().NewsScrollPosition("WebBrowser1"), dragged + (bar.bottom - bar.top));
    for (int i = 0; i < 200; ++i)
        SendMessageW(news, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(ThumbRows(window.Window().Render(), bar).second, bar.bottom - 2);
    // The thumb is no link: nothing opens from a press on the bar.
    std::vector<std::string> links;
    window.Window().On().link = [&](const std::string& href) { links.push_back(href); };
    SendMessageW(news, WM_LBUTTONUP, 0, Point(x, 10));
    EXPECT_TRUE(links.empty());
}

TEST(Win32MainWindow, TransferLabelStaysInsideTheGaugeAlsoUnderBig5) {
    // Runs again with code page 950 (ui_win32_tests.big5), where file names are Chinese.
    MainWindow window(kTitle);
    window.Window().Show();
    window.Window().SetGauge("Gauge1", 100, 40);
    const RECT gauge = window.Window().Box("Gauge1");
    window.SetLabelText("Label4", "", platform::Charset::Ascii);
    const Picture empty = window.Window().Render();
    const struct {
        const char* bytes;
        platform::Charset charset;
    } cases[] = {
        {"data\\map.dat 1048576 of 4194304", platform::Charset::Ascii},
        {"62%", platform::Charset::Ascii},
        {"data\\\xa7\x41\xa6\x6e.dat 42 of 99", platform::Charset::Big5},
        {"data\\\xc4\xe3\xba\xc3.dat 42 of 99", platform::Charset::Gb2312},
        {"\xa7\x41\xa6\x6e\xa1\x41\xa4\xa4\xa4\xe5 qypg", platform::Charset::Big5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        window.SetLabelText("Label4", c.bytes, c.charset);
        const RECT label = window.Window().Box("Label4");
        EXPECT_GE(label.top, gauge.top);
        EXPECT_LE(label.bottom, gauge.bottom);
        // What the text changes lies inside the gauge, and it changes something.
        const Picture shot = window.Window().Render();
        int changed = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (shot.At(x, y) == empty.At(x, y))
                    continue;
                ++changed;
                ASSERT_TRUE(y >= gauge.top && y < gauge.bottom && x >= gauge.left &&
                            x < gauge.right)
                    << "drawn at " << x << "," << y << " in face "
                    << ToUtf8(window.Window().LabelFace("Label4"));
            }
        }
        EXPECT_GT(changed, 20);
    }
}

TEST(Win32MainWindow, ChineseCharactersAreDrawnAsGlyphsNotBoxes) {
    // Two different characters drawn as the missing-glyph box look the same; drawn with
    // their glyphs they differ, and neither is blank.
    test::TempDir dir;
    MainWindow window(kTitle);
    window.Window().SetVisible("Label3", true);
    window.Window().SetVisible("WebBrowser1", true);
    window.Window().Show();
    const struct {
        const char* name;
        const char* first;  // one character in each form
        const char* second;
        platform::Charset charset;
        const char* meta;
    } cases[] = {
        {"Big5", "\xa7\x41", "\xa6\x6e", platform::Charset::Big5, "big5"},  // 你, 好
        {"GB2312", "\xc4\xe3", "\xba\xc3", platform::Charset::Gb2312, "gb2312"},
    };
    const RECT news = window.Window().Box("WebBrowser1");
    const RECT newsText{news.left, news.top, news.left + 40, news.top + 30};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetLabelText("Label3", "", platform::Charset::Ascii);
        window.Window().ClearNewsPage("WebBrowser1");
        const Picture blank = window.Window().Render();
        std::vector<std::vector<std::uint32_t>> label, page;
        for (const char* text : {c.first, c.second}) {
            window.SetLabelText("Label3", text, c.charset);
            dir.Write("page.htm", std::string("<meta charset=") + c.meta + "><p>" + text);
            ASSERT_TRUE(window.ShowLocalPage(dir.Path() + "page.htm", platform::Charset::Ascii));
            const Picture shot = window.Window().Render();
            RECT box = window.Window().Box("Label3");
            box.right = box.left + 24;
            label.push_back(Pixels(shot, box));
            EXPECT_NE(label.back(), Pixels(blank, box));
            page.push_back(Pixels(shot, newsText));
            EXPECT_NE(page.back(), Pixels(blank, newsText));
        }
        EXPECT_NE(label[0], label[1]) << "the label draws boxes";
        EXPECT_NE(page[0], page[1]) << "the news view draws boxes";
    }
}

TEST(Win32Dialogs, ServerDialogListsTheServersAndStoresTheClickedChoice) {
    test::TempDir dir;
    dir.Write("isp0.dat",
              "Hinet 10.0.0.1 21 5000 guest\r\n"
              "\xA4\xA4\xB5\xD8 10.0.0.3 21 5000 guest\r\n"
              "end\r\n");
    test::RecordingPrompt prompt;
    Win32ServerDialog dialog(dir.Path(), 't', nullptr);
    // The skin is missing in this folder: reported, the set-up ends, nothing is listed.
    EXPECT_FALSE(dialog.Model().ServersLoaded());
    EXPECT_EQ(prompt.boxes.size(), 1u);

    // With the default skin copied beside the list.
    CopyDefaultSkin(dir);
    prompt.boxes.clear();
    Win32ServerDialog skinned(dir.Path(), 't', nullptr);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{});
    ASSERT_TRUE(skinned.Model().ServersLoaded());
    SkinWindow& w = skinned.Window();
    EXPECT_EQ(w.ListCount("ListBox1"), 3);
    EXPECT_EQ(w.ListSelection("ListBox1"), 1);  // no isp1.dat: position 1
    // A real click on the first entry, then on the confirm button.
    HWND list = w.ChildHandle("ListBox1");
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 5));
    PostMessageW(list, WM_LBUTTONUP, 0, Point(20, 5));
    PostClick(w.Handle(), Centre(w.Box("Image1c")));
    skinned.ShowModal();
    EXPECT_EQ(skinned.Model().SelectedIndex(), 0);
    EXPECT_EQ(dir.Read("isp1.dat"), "0\r\n");
}

// Clicks the confirm button of `dialog` once every message posted before it has been handled
// (the system makes a timer's message only when no posted one waits): a cancel that does not
// end the dialog is then seen as a confirm, not as a test that never ends.
struct {
    HWND dialog = nullptr;
    POINT button{};
} g_confirmLater;
void CALLBACK ConfirmLater(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (IsWindow(g_confirmLater.dialog))
        PostClick(g_confirmLater.dialog, g_confirmLater.button);
}

TEST(Win32Dialogs, EscapeTheCloseButtonAndAltF4CancelTheServerDialog) {
    const struct {
        const char* name;
        bool toList;  // else to the dialog's own window
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"Escape in the list", true, WM_KEYDOWN, VK_ESCAPE, 1},
        {"Escape in the window", false, WM_KEYDOWN, VK_ESCAPE, 1},
        {"Alt+F4 in the list", true, WM_SYSKEYDOWN, VK_F4, 1 | (KF_ALTDOWN << 16)},
        {"Alt+F4 in the window", false, WM_SYSKEYDOWN, VK_F4, 1 | (KF_ALTDOWN << 16)},
        {"close button", false, WM_SYSCOMMAND, SC_CLOSE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write("isp0.dat",
                  "Hinet 10.0.0.1 21 5000 guest\r\n"
                  "Seednet 10.0.0.2 21 5000 guest\r\n"
                  "end\r\n");
        dir.Write("isp1.dat", "1\r\n");
        CopyDefaultSkin(dir);
        test::RecordingPrompt prompt;
        Win32ServerDialog dialog(dir.Path(), 't', nullptr);
        ASSERT_TRUE(dialog.Model().ServersLoaded());
        SkinWindow& w = dialog.Window();
        HWND list = w.ChildHandle("ListBox1");
        // The player moves to the first entry (the list takes the key focus), then cancels.
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 5));
        PostMessageW(list, WM_LBUTTONUP, 0, Point(20, 5));
        PostMessageW(c.toList ? list : w.Handle(), c.message, c.wParam, c.lParam);
        g_confirmLater = {w.Handle(), Centre(w.Box("Image1c"))};
        SetTimer(nullptr, 0, 10, ConfirmLater);
        EXPECT_FALSE(dialog.ShowModal());
        EXPECT_TRUE(w.Destroyed());
        EXPECT_EQ(dir.Read("isp1.dat"), "1\r\n");  // the move is not stored
        EXPECT_EQ(prompt.Texts(), std::vector<std::string>{});
        PumpAll();
    }
}

TEST(Win32Dialogs, TheMainWindowTakesNoClickWhileADialogIsUp) {
    test::TempDir dir;
    dir.Write("isp0.dat", "Hinet 10.0.0.1 21 5000 guest\r\nend\r\n");
    CopyDefaultSkin(dir);
    test::RecordingPrompt prompt;
    MainWindow main(kTitle);
    std::vector<std::string> clicks;
    main.Window().On().click = [&](const std::string& b) { clicks.push_back(b); };
    Win32ServerDialog dialog(dir.Path(), 't', main.Handle());
    ASSERT_TRUE(dialog.Model().ServersLoaded());
    // While the dialog is up: a click on the main window's exit button, then the confirm.
    PostClick(main.Handle(), Centre(main.Window().Box("Image4")));
    PostClick(dialog.Window().Handle(), Centre(dialog.Window().Box("Image1c")));
    dialog.ShowModal();
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(IsWindowEnabled(main.Handle()));
    // Afterwards the main window takes clicks again.
    PostClick(main.Handle(), Centre(main.Window().Box("Image4")));
    PumpAll();
    EXPECT_EQ(clicks, std::vector<std::string>{"Image4"});
}

TEST(Win32Dialogs, AgreementDialogAnswers) {
    test::TempDir dir;
    CopyDefaultSkin(dir);
    test::RecordingPrompt prompt;
    const struct {
        const char* name;
        int action;  // 0 agree, 1 disagree, 2 closed by the system
        bool agreed;
    } cases[] = {{"agree", 0, true}, {"disagree", 1, false}, {"closed", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> news;
        AgreementDialogSetup setup{dir.Path(), [&](const std::string& p) { news.push_back(p); }};
        Win32AgreementDialog dialog(setup);
        EXPECT_EQ(news, std::vector<std::string>{dir.Path() + "bulletin.htm"});
        dialog.SetAgreementText("line 1\r\n\xa7\x41\xa6\x6e\rline 3\n");
        EXPECT_EQ(dialog.Window().MemoText("Memo1"), L"line 1\r\n\x4f60\x597d\r\nline 3\r\n");
        SkinWindow& w = dialog.Window();
        if (c.action == 2)
            PostMessageW(w.Handle(), WM_CLOSE, 0, 0);
        else
            PostClick(w.Handle(), Centre(w.Box(c.action == 0 ? "Image2" : "Image3")));
        EXPECT_EQ(dialog.ShowModal(), c.agreed);
    }
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{});
}

TEST(Win32Pictures, BitmapsOfEveryDepthAndBrokenOnes) {
    const Picture p = DecodeBitmap(Bmp(3, 2, 0x336699, 0xff00ff), "t.bmp");
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.At(0, 1), 0xFFFF00FFu);  // bottom-left, top row first
    EXPECT_EQ(p.At(2, 0), 0xFF336699u);
    const Picture keyed = WithKeyColourTransparent(p);
    EXPECT_EQ(keyed.At(0, 1), 0u);
    EXPECT_EQ(keyed.At(1, 1), 0xFF336699u);
    // Every bitmap of the default skin decodes.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORVANE_SOURCE_DIR) +
                                                                 "/resources/skin/FTP")) {
        EXPECT_FALSE(LoadBitmapFile(entry.path().string()).IsNull()) << entry.path();
    }
    // Every built-in picture decodes.
    for (const char* name : {":/builtin/background_main.png", ":/builtin/banner.png",
                             ":/builtin/button_a_up.png", ":/builtin/logo.png"})
        EXPECT_FALSE(StoredPicture(name).IsNull()) << name;
    const std::string good = Bmp(4, 4, 0x123456, 0);
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{53}, good.size() - 1})
        EXPECT_THROW(DecodeBitmap(good.substr(0, cut), "cut.bmp"), Error) << cut;
}

TEST(Win32Pump, PumpingWaitsDispatchWindowMessages) {
    InstallWin32Pump();
    MainWindow window(kTitle);
    int timers = 0;
    window.Window().On().timer = [&] { ++timers; };
    PostMessageW(window.Handle(), WM_TIMER, 1, 0);
    platform::WaitPumping(20);
    RemoveWin32Pump();
    EXPECT_EQ(timers, 1);
}

}  // namespace
}  // namespace orvane::ui::win32
