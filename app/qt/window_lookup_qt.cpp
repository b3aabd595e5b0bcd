// The window lookup by title on X11. Until the lookup through the window manager's client
// list is written, no window is found, so a second copy starts.

#include "platform/window_lookup.h"

namespace orvane::platform {

bool ActivateWindowByTitle(const std::string& title) {
    (void)title;
    return false;
}

}  // namespace orvane::platform
