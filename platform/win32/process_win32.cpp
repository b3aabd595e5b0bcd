#include <windows.h>
#include <shellapi.h>

#include <utility>

#include "platform/process.h"

namespace orvane::platform {
namespace {

StartRecorder& Recorder() {
    static StartRecorder recorder;
    return recorder;
}

// One argument quoted so that the child's C runtime (and CommandLineToArgvW) reads it back
// as exactly one argument with the same bytes: blanks, tabs and quotes put it in quotes, a
// quote is escaped, and backslashes are doubled only where a quote follows them. The second
// byte of a double-byte character is never taken for a backslash.
std::string QuoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
        if (::IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < argument.size()) {
            quoted += argument[++i];
        }
    }
    // The closing quote follows: double the backslashes before it.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace

bool StartCommandLine(const std::string& commandLine) {
    if (const StartRecorder recorder = Recorder()) {
        return recorder(StartRequest{commandLine, {}, {}});
    }
    // What WinExec(commandLine, SW_SHOWNORMAL) does, without its wait of up to 30 seconds
    // for the started program to become idle: the system finds the program in the command
    // line (a quoted path, or the shortest blank-delimited prefix that names a program) and
    // passes the whole line on.
    std::string buffer = commandLine;  // CreateProcessA may write into its command line
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (const StartRecorder recorder = Recorder()) {
        return recorder(StartRequest{{}, program, arguments});
    }
    std::string parameters;
    for (const std::string& argument : arguments) {
        if (!parameters.empty()) {
            parameters += ' ';
        }
        parameters += QuoteArgument(argument);
    }
    // ShellExecute reports success as a value above 32.
    const HINSTANCE result =
        ::ShellExecuteA(nullptr, "open", program.c_str(),
                        arguments.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

StartRecorder SetStartRecorder(StartRecorder recorder) {
    return std::exchange(Recorder(), std::move(recorder));
}

}  // namespace orvane::platform
