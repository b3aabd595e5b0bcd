#pragma once

#include <string>
#include <string_view>

namespace orvane::ui {

// The file that a skin name names: `appDir` (native, with its trailing separator) followed by
// a relative name with backslashes, such as "Ftp\\FTP_cool_a_D_001b.bmp". Folder and file
// names are matched without regard to case, so "Ftp" and "FTP" name one folder.
std::string SkinFilePath(const std::string& appDir, std::string_view relativeName);

// True when the skin file exists (a regular file).
bool SkinFileExists(const std::string& appDir, std::string_view relativeName);

// Draws a banner number from 0 to 3 (std::rand, seeded once when the main window is created).
int DrawBannerNumber();

}  // namespace orvane::ui
