#pragma once

// Headless mode: the launcher shell's logic behind a console face, for operators and scripts.

#include "app/options.h"

namespace orvane::app {

// Exit codes of the program (headless mode, and usage errors in either mode).
inline constexpr int kExitUpToDate = 0;  // the install is up to date at the end
inline constexpr int kExitUsage = 2;     // the command line was wrong

// Runs the check (and the update when files are pending) without a window; returns the
// process exit code.
int RunHeadless(const Options& options);

}  // namespace orvane::app
