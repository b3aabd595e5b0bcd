// The live transfer line of headless mode in a real Windows console (Wine's), read back from
// the console's own buffer: redrawn in place, no escape sequence shown, cleared before the
// next line; into a file, whole lines only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/console_face.h"
#include "platform/console.h"
#include "tests/support/temp_dir.h"

namespace orvane::app {
namespace {

using platform::Charset;

constexpr SHORT kColumns = 80;

// A console of the test's own, written through a C stream as the program writes to the one
// it attaches to.
class OwnConsole {
public:
    OwnConsole() {
        ::FreeConsole();
        if (!::AllocConsole())
            return;
        m_handle =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE)
            return;
        ::SetConsoleScreenBufferSize(m_handle, COORD{kColumns, 200});
        platform::UseUtf8Console();  // as headless mode does
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_handle), _O_WRONLY);
        m_stream = fd >= 0 ? _fdopen(fd, "w") : nullptr;
    }
    ~OwnConsole() {
        if (m_stream)
            std::fclose(m_stream);  // also the handle
        ::FreeConsole();
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    std::FILE* Stream() const { return m_stream; }

    // The rows from the top to the cursor's, blanks at their ends left out.
    std::vector<std::string> Rows() const {
        std::fflush(m_stream);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        std::vector<std::string> rows;
        if (!::GetConsoleScreenBufferInfo(m_handle, &info))
            return rows;
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ::ReadConsoleOutputCharacterW(m_handle, row.data(), info.dwSize.X, COORD{0, y}, &read);
            row.resize(read);
            row.erase(row.find_last_not_of(L' ') + 1);
            std::string utf8(row.size() * 3, '\0');
            utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(
                CP_UTF8, 0, row.data(), static_cast<int>(row.size()), utf8.data(),
                static_cast<int>(utf8.size()), nullptr, nullptr)));
            rows.push_back(utf8);
        }
        return rows;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::FILE* m_stream = nullptr;
};

// A run's output: a line, the transfer redrawn with shorter and longer texts, the overall
// progress beside it, then the entry's line.
void WriteRun(ConsoleView& view) {
    view.Line("server: Web");
    view.SetLabelText(Form1Label::Label4, "0%", Charset::Ascii);
    view.SetLabelText(Form1Label::Label4, "data\\map.dat 1048576 of 4194304", Charset::Ascii);
    view.SetProgressToolTip("1 of 2 files, 1.0 of 4.0 MiB", Charset::Ascii);
    view.SetLabelText(Form1Label::Label4, "data\\map.dat 4194304 of 4194304", Charset::Ascii);
    // Longer than the console is wide: still one row.
    view.SetProgressToolTip(
        "2 of 2 files, 4.0 of 4.0 MiB, 2.4 MiB/s, 3 min 20 s left, and more to say here",
        Charset::Ascii);
    view.SetLabelText(Form1Label::Label4, "data\\\xa6\x61\xb9\xcf.dat 1 of 9", Charset::Big5);
    view.SetLabelText(Form1Label::Label4, "a.dat 9 of 9", Charset::Ascii);
    view.Line("[1/1] data\\map.dat: updated");
}

TEST(ConsoleLiveLine, IsRedrawnInPlaceInAConsole) {
    OwnConsole console;
    ASSERT_NE(console.Stream(), nullptr) << "no console could be made (AllocConsole)";
    ConsoleView view(console.Stream(), true);
    view.Line("server: Web");
    view.SetLabelText(Form1Label::Label4, "data\\map.dat 1048576 of 4194304", Charset::Ascii);
    // The live line is shown on the row after the line, and nothing of an escape sequence.
    EXPECT_EQ(console.Rows(),
              (std::vector<std::string>{"orvane: server: Web",
                                        "orvane: data\\map.dat 1048576 of 4194304"}));
    // A Chinese name reads as its characters (the console takes UTF-8).
    view.SetLabelText(Form1Label::Label4, "data\\\xa6\x61\xb9\xcf.dat 1 of 9", Charset::Big5);
    EXPECT_EQ(console.Rows().back(), "orvane: data\\\u5730\u5716.dat 1 of 9");
    view.SetLabelText(Form1Label::Label4, "a.dat 9 of 9", Charset::Ascii);
    // A shorter text leaves nothing of the longer one behind.
    EXPECT_EQ(console.Rows(),
              (std::vector<std::string>{"orvane: server: Web", "orvane: a.dat 9 of 9"}));
}

TEST(ConsoleLiveLine, LeavesOnlyTheLinesWhenTheRunGoesOn) {
    OwnConsole console;
    ASSERT_NE(console.Stream(), nullptr) << "no console could be made (AllocConsole)";
    ConsoleView view(console.Stream(), true);
    WriteRun(view);
    EXPECT_EQ(console.Rows(),
              (std::vector<std::string>{"orvane: server: Web",
                                        "orvane: [1/1] data\\map.dat: updated", ""}));
}

TEST(ConsoleLiveLine, StaysOnOneRowWhenLongerThanTheConsoleIsWide) {
    OwnConsole console;
    ASSERT_NE(console.Stream(), nullptr) << "no console could be made (AllocConsole)";
    ConsoleView view(console.Stream(), true);
    view.SetProgressToolTip(std::string(200, 'x'), Charset::Ascii);
    view.SetLabelText(Form1Label::Label4, "data\\map.dat 1 of 2", Charset::Ascii);
    view.SetLabelText(Form1Label::Label4, "data\\map.dat 2 of 2", Charset::Ascii);
    const std::vector<std::string> rows = console.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("orvane: data\\map.dat 2 of 2  (xxx", 0), 0u) << rows[0];
    EXPECT_LT(rows[0].size(), static_cast<std::size_t>(kColumns));
}

TEST(ConsoleLiveLine, IsLeftOutOfAFileAndAConsoleIsTheOnlyTerminal) {
    const test::TempDir dir;
    const std::string path = dir.Path() + "run.log";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Standard error redirected to a file (or NUL) is no terminal.
    const int saved = _dup(2);
    ASSERT_GE(saved, 0);
    std::fflush(stderr);
    _dup2(_fileno(file), 2);
    const bool fileIsTerminal = platform::StandardErrorIsTerminal();
    std::FILE* nul = std::fopen("NUL", "w");
    ASSERT_NE(nul, nullptr);
    _dup2(_fileno(nul), 2);
    const bool nulIsTerminal = platform::StandardErrorIsTerminal();
    _dup2(saved, 2);
    _close(saved);
    std::fclose(nul);
    EXPECT_FALSE(fileIsTerminal);
    EXPECT_FALSE(nulIsTerminal);
    {
        ConsoleView view(file, fileIsTerminal);
        WriteRun(view);
    }
    std::fclose(file);
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "orvane: server: Web\r\norvane: [1/1] data\\map.dat: updated\r\n");
}

}  // namespace
}  // namespace orvane::app
