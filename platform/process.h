#pragma once

#include <functional>
#include <string>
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

}  // namespace orvane::platform
