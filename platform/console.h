#pragma once

#include <cstdio>

// The console of a command-line run: whether standard error shows on a terminal, and the
// user's interrupt (Ctrl-C, or a polite termination request).

namespace orvane::platform {

// Makes the console show UTF-8 text as such (Windows: its output code page; elsewhere the
// terminal already does).
void UseUtf8Console();

// True when standard error is a terminal (a live progress line can be redrawn in place); on
// Windows only a console counts (the NUL device and files do not).
bool StandardErrorIsTerminal();

// A program without a console of its own (on Windows, built for the windows subsystem) writes
// to the console of the program that started it, a command prompt: the standard streams that
// lead nowhere are connected to it. Streams the caller redirected (a file, a pipe) are kept.
// Nothing elsewhere, and nothing when the parent has no console.
void UseParentConsole();

// The columns of the terminal or console `terminal` writes to (a longer line wraps onto the
// next row), or 0 when it has none or does not say.
int TerminalColumns(std::FILE* terminal);

// Blanks `terminal` from its cursor to the end of the line, the cursor staying where it is
// (an escape sequence on POSIX, the console buffer itself on Windows). The stream is
// flushed first.
void ClearToLineEnd(std::FILE* terminal);

// From now on an interrupt (SIGINT or SIGTERM on POSIX; Ctrl-C, Ctrl-Break or the console
// closing on Windows) no longer ends the process: it is only noted, for InterruptRequested.
// A second interrupt after the first has been noted ends the process as usual.
void WatchInterrupts();

// True once an interrupt has arrived since WatchInterrupts.
bool InterruptRequested();

}  // namespace orvane::platform
