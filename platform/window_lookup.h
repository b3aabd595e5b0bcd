#pragma once

#include <string>

namespace orvane::platform {

// Looks for a top-level window with exactly this title (any window class). When there is
// one, brings it to the foreground, shows it with the default show command and returns true.
bool ActivateWindowByTitle(const std::string& title);

}  // namespace orvane::platform
