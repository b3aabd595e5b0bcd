#pragma once

// The windowed run, implemented by the toolkit face the program is built with (app/qt/
// natively, app/win32/ on Windows).

#include "app/options.h"

namespace orvane::app {

// Runs the patcher in its window until the window closes; returns the process exit code.
// The single-instance test has already been made by the caller.
int RunWindowed(const Options& options);

}  // namespace orvane::app
