#pragma once

// Headless mode: the launcher shell's logic behind a console face, for operators and scripts.

#include "app/options.h"

namespace orvane::app {

class TForm1;

// Exit codes of the program (headless mode, and usage errors in either mode).
inline constexpr int kExitUpToDate = 0;     // the install is up to date at the end
inline constexpr int kExitError = 1;        // an unexpected error stopped the program
inline constexpr int kExitUsage = 2;        // the command line was wrong
inline constexpr int kExitAgreement = 3;    // the agreement was not accepted (no --yes)
inline constexpr int kExitCheckFailed = 4;  // no server gave the update list, or it could
                                            // not be compared with the local list
inline constexpr int kExitNotUpToDate = 5;  // the update stopped or left files behind
inline constexpr int kExitInterrupted = 6;  // stopped by an interrupt (Ctrl-C)

// Test hook: with this variable set to a number N, headless mode behaves as if the exit were
// confirmed at the first pump after the Nth entry of the run is done.
inline constexpr const char* kTestExitAfterVariable = "ORVANE_TEST_EXIT_AFTER_FILES";

// The exit status that the form's state stands for at the end of a headless run.
int HeadlessStatus(const TForm1& form, bool interrupted);

// Runs the check (and the update when files are pending) without a window; returns the
// process exit code.
int RunHeadless(const Options& options);

}  // namespace orvane::app
