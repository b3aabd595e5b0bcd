#pragma once

#include <string>

namespace orvane::platform {

// The command line registered for opening HTML files, as the system stores it: on Windows
// the default value of HKEY_CLASSES_ROOT "\htmlfile\shell\open\command" (read only); on
// POSIX the Exec line of the desktop entry that `xdg-mime query default text/html` names,
// with the program path put between double quotes. Empty when none is registered.
std::string RegisteredHtmlCommand();

}  // namespace orvane::platform
