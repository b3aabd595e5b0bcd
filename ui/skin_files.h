#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::ui {

// The file that a skin name names: `appDir` (native, with its trailing separator) followed by
// a relative name with backslashes, such as "Ftp\\FTP_cool_a_D_001b.bmp". Folder and file
// names are matched without regard to case, so "Ftp" and "FTP" name one folder. When the
// game folder has no such skin folder at all, the name is taken below the default skin's
// folder instead (SetDefaultSkinDir), so that a game folder without its own skin still opens
// the window; a skin folder that exists is the game's, whole, even when a file is missing.
std::string SkinFilePath(const std::string& appDir, std::string_view relativeName);

// Where the default skin is (a folder holding FTP\, native, with its trailing separator); an
// empty text turns the fallback off. Returns the previous one.
std::string SetDefaultSkinDir(std::string dir);

// The first of `candidates` (native folders with their trailing separator) that holds a skin
// folder FTP, or an empty text.
std::string FindSkinDir(const std::vector<std::string>& candidates);

// True when the skin file exists (a regular file).
bool SkinFileExists(const std::string& appDir, std::string_view relativeName);

// Draws a banner number from 0 to 3 (std::rand, seeded once when the main window is created).
int DrawBannerNumber();

}  // namespace orvane::ui
