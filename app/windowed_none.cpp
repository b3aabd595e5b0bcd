// The windowed run of a build without a window toolkit: only headless mode is there.

#include <cstdio>

#include "app/headless.h"
#include "app/windowed.h"

namespace orvane::app {

int RunWindowed(const Options&) {
    std::fputs("orvane: this build has no window; run it with --headless (see --help)\n", stderr);
    return kExitUsage;
}

}  // namespace orvane::app
