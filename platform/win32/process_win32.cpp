// windows.h first: shellapi.h builds on its definitions.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "platform/process.h"

namespace orvane::platform {
namespace {

// `text` in the system's ANSI code page as UTF-16, as the ANSI functions read it. A byte that
// is no character there becomes what the system makes of it, so the quoting below judges the
// very characters the started program receives.
std::wstring FromAnsi(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), n);
    }
    return wide;
}

// One argument quoted so that the child's C runtime (and CommandLineToArgvW) reads it back
// as exactly one argument with the same characters: blanks, tabs and quotes put it in quotes,
// a quote is escaped, and backslashes are doubled only where a quote follows them. Quoted as
// UTF-16, so that no byte of a double-byte character (a lead byte before a quote, a second
// byte 0x5C) is taken for a quote or a backslash, or hides one.
std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows: double the backslashes before it.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// The program that an unquoted command line names, found as CreateProcess finds it: the
// shortest blank-delimited prefix that names an existing file (".exe" added when it has no
// extension), searched along the system's path for a relative name. `end` is where the
// program's arguments begin. Empty when no prefix names a program.
std::string FindProgram(const std::string& commandLine, std::size_t& end) {
    std::size_t blank = commandLine.find(' ');
    for (;;) {
        const std::string candidate = commandLine.substr(0, blank);
        if (!candidate.empty()) {
            std::string found(MAX_PATH, '\0');
            const DWORD n = ::SearchPathA(nullptr, candidate.c_str(), ".exe",
                                          static_cast<DWORD>(found.size()), found.data(), nullptr);
            if (n > 0 && n < found.size()) {
                found.resize(n);
                const DWORD attributes = ::GetFileAttributesA(found.c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    end = blank == std::string::npos ? commandLine.size() : blank;
                    return found;
                }
            }
        }
        if (blank == std::string::npos) {
            return std::string();
        }
        blank = commandLine.find(' ', blank + 1);
    }
}

}  // namespace

bool StartCommandLine(const std::string& commandLine) {
    if (const StartRecorder* recorder = detail::InstalledStartRecorder()) {
        return (*recorder)(StartRequest{commandLine, {}, {}});
    }
    // What WinExec(commandLine, SW_SHOWNORMAL) does, without its wait of up to 30 seconds
    // for the started program to become idle. The program is a quoted path, or else the
    // shortest blank-delimited prefix that names a program, as the system finds it. An
    // unquoted program path is passed on in quotes: a game folder such as
    // "C:\Program Files\Orvane\" would otherwise split into arguments, and the launcher
    // would see "Files\Orvane\playgate.exe" as its first argument instead of "sss".
    std::string program;
    std::string buffer = commandLine;  // CreateProcessA may write into its command line
    std::size_t end = 0;
    if (commandLine.empty() || commandLine[0] != '"') {
        program = FindProgram(commandLine, end);
        if (!program.empty()) {
            buffer = '"' + program + '"' + commandLine.substr(end);
        }
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(program.empty() ? nullptr : program.c_str(), buffer.data(), nullptr,
                          nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (const StartRecorder* recorder = detail::InstalledStartRecorder()) {
        return (*recorder)(StartRequest{{}, program, arguments});
    }
    std::wstring parameters;
    for (const std::string& argument : arguments) {
        if (!parameters.empty()) {
            parameters += L' ';
        }
        parameters += QuoteArgument(FromAnsi(argument));
    }
    // ShellExecute reports success as a value above 32.
    const std::wstring file = FromAnsi(program);
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", file.c_str(),
                        arguments.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace orvane::platform
