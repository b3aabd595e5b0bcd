#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// Starts a program from a command line and shows it normally, as WinExec(SW_SHOWNORMAL)
// does: the program is the first token (a quoted path, or the text up to the first blank);
// the rest is its command line. False when the program could not be started.
bool StartCommandLine(const std::string& commandLine);

// Starts `program` with `arguments` as its only arguments, through no shell (on Windows
// through ShellExecute's "open" verb with the arguments joined as its parameters).
// False when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Test seam: while a recorder is installed, both functions above call it instead of
// starting anything and return its answer. An empty function removes it.
struct StartRequest {
    std::string commandLine;             // set by StartCommandLine
    std::string program;                 // set by StartProgram
    std::vector<std::string> arguments;  // set by StartProgram
};
using StartRecorder = std::function<bool(const StartRequest&)>;
StartRecorder SetStartRecorder(StartRecorder recorder);

// The words of a command line as WinExec takes it apart: the first is the program, either a
// path between double quotes or the text up to the first blank; the others are the rest of
// the line split on blanks (space or tab), where a double-quoted stretch keeps its blanks and
// loses its quotes, and backslashes before a quote follow the rules of the Windows C runtime
// (2n and a quote: n backslashes and the quote toggles; 2n+1: n backslashes and a literal
// quote). Double-byte characters are stepped over whole (NameCodePage()). Empty for a line of
// blanks only. Shared by the systems that have no WinExec of their own.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

namespace detail {
// The recorder SetStartRecorder installed, or nullptr; for the per-system start functions.
const StartRecorder* InstalledStartRecorder();
}  // namespace detail

}  // namespace orvane::platform
