// The entry point: reads the command line, then runs headless or in the window of the toolkit
// the program is built with. A second windowed copy yields to the first.

#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/tform1.h"
#include "app/windowed.h"
#include "platform/paths.h"
#include "platform/window_lookup.h"
#include "ui/skin_files.h"

namespace {

// Where a game folder without its own skin takes it from: beside the program (the Windows
// zip, a build tree), or where the Linux packages install it (PREFIX/share/orvane/skin for
// PREFIX/bin/orvane).
std::vector<std::string> DefaultSkinDirs() {
    const std::string own = orvane::platform::ExecutableDir();
    std::vector<std::string> dirs{own};
#ifndef _WIN32
    dirs.push_back(own + "../share/orvane/skin/");
#endif
    return dirs;
}

}  // namespace

int main(int argc, char** argv) {
    using orvane::app::CommandLine;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line =
        orvane::app::ParseCommandLine(arguments, orvane::platform::ExecutableDir());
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
    orvane::ui::SetDefaultSkinDir(orvane::ui::FindSkinDir(DefaultSkinDirs()));
    return orvane::app::RunWindowed(line.options);
}
