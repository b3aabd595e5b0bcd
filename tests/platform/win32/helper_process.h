#pragma once

#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/paths.h"

// Driving the helper process (helper/test_helper.cpp) from the Win32 tests. A started
// child is observed by polling for what it leaves behind, never by reading its output to
// the end: under Wine other processes may hold a pipe open long after the child is gone.
namespace orvane::test {

// The helper, built beside the test executable.
inline std::string HelperPath() {
    return platform::ExecutableDir() + "orvane_test_helper.exe";
}

// Polls until `done()` holds; false when it still does not after `limit`. The limit only
// ends a test whose child never answers; a passing test never waits for it.
template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        ::Sleep(10);
    }
    return true;
}

// What the helper's "args" mode wrote.
struct HelperReport {
    int show = -2;                       // the show command in its start-up information, or -1
    std::string commandLine;             // GetCommandLineA as it saw it
    std::string wideCommandLine;         // GetCommandLineW, in UTF-8
    std::vector<std::string> arguments;  // its arguments after the report file's name
};

inline bool ReadHelperReport(const std::string& path, HelperReport& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        parts.push_back(bytes.substr(start, end - start));
    }
    if (parts.size() < 3) {
        return false;
    }
    report.show = std::stoi(parts[0]);
    report.commandLine = parts[1];
    report.wideCommandLine = parts[2];
    report.arguments.assign(parts.begin() + 3, parts.end());
    return true;
}

// A child process that is ended when the object goes, whatever the test's outcome.
class ChildProcess {
public:
    explicit ChildProcess(std::string commandLine) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &info)) {
            ::CloseHandle(info.hThread);
            m_process = info.hProcess;
        }
    }
    ~ChildProcess() {
        if (m_process != nullptr) {
            if (::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(m_process, 1);
            }
            ::CloseHandle(m_process);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_process != nullptr; }
    // True when the child ends within `limit`.
    bool WaitForExit(DWORD limitMs = 30000) const {
        return m_process != nullptr && ::WaitForSingleObject(m_process, limitMs) == WAIT_OBJECT_0;
    }

private:
    HANDLE m_process = nullptr;
};

}  // namespace orvane::test
