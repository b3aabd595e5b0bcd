#include "app/headless.h"

#include <cstdio>

namespace orvane::app {

int RunHeadless(const Options& options) {
    (void)options;
    std::fputs("orvane: headless mode is not built yet\n", stderr);
    return 1;
}

}  // namespace orvane::app
