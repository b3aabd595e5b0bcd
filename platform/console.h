#pragma once

// The console of a command-line run: whether standard error shows on a terminal, and the
// user's interrupt (Ctrl-C, or a polite termination request).

namespace orvane::platform {

// Makes the console show UTF-8 text as such (Windows: its output code page; elsewhere the
// terminal already does).
void UseUtf8Console();

// True when standard error is a terminal (a live progress line can be redrawn in place).
bool StandardErrorIsTerminal();

// From now on an interrupt (SIGINT or SIGTERM on POSIX; Ctrl-C, Ctrl-Break or the console
// closing on Windows) no longer ends the process: it is only noted, for InterruptRequested.
// A second interrupt after the first has been noted ends the process as usual.
void WatchInterrupts();

// True once an interrupt has arrived since WatchInterrupts.
bool InterruptRequested();

}  // namespace orvane::platform
