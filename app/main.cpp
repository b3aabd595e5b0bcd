// The entry point: reads the command line, then runs headless or in the window of the toolkit
// the program is built with. A second windowed copy yields to the first.

#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/tform1.h"
#include "app/windowed.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/window_lookup.h"

int main(int argc, char** argv) {
    using orvane::app::CommandLine;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line =
        orvane::app::ParseCommandLine(arguments, orvane::platform::ExecutableDir());
    if (line.action != CommandLine::Action::Run || line.options.headless) {
        orvane::platform::UseParentConsole();
    }
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(orvane::app::HelpText().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs(orvane::app::VersionText().c_str(), stdout);
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "orvane: %s\n\n%s", line.error.c_str(),
                         orvane::app::HelpText().c_str());
            return orvane::app::kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    if (line.options.headless) {
        // A script may update an install while nobody plays: no window, no single-instance test.
        return orvane::app::RunHeadless(line.options);
    }
    // Another copy is running: bring its window forward and end silently.
    if (orvane::platform::ActivateWindowByTitle(std::string(orvane::app::kMainWindowTitle))) {
        return 0;
    }
    return orvane::app::RunWindowed(line.options);
}
