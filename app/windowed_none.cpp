// The windowed run of a build without a window toolkit: only headless mode is there.

#include <cstdio>

#include "app/headless.h"
#include "app/windowed.h"
#include "platform/window_lookup.h"

namespace orvane::app {

int RunWindowed(const Options&) {
    std::fputs("orvane: this build has no window; run it with --headless (see --help)\n", stderr);
    return kExitUsage;
}

}  // namespace orvane::app

namespace orvane::platform {

// Without a window toolkit there is no window of another copy to bring forward.
bool ActivateWindowByTitle(const std::string&) {
    return false;
}

}  // namespace orvane::platform
