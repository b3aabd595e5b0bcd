/*
 * Joins skin names to the application directory as native paths, tests whether such files exist,
 * and draws banner numbers with std::rand.
 */
#include "ui/skin_files.h"

#include <cstdlib>

#include "platform/file.h"
#include "platform/paths.h"
#include "ui/skin_layout.h"

namespace orvane::ui {

std::string SkinFilePath(const std::string& appDir, std::string_view relativeName) {
    return platform::NativePath(appDir + std::string(relativeName));
}

bool SkinFileExists(const std::string& appDir, std::string_view relativeName) {
    return platform::FileExists(SkinFilePath(appDir, relativeName));
}

int DrawBannerNumber() {
    // With kBannerCount at 4, a draw of 10 gives banner 2.
    return std::rand() % layout::kBannerCount;
}

}  // namespace orvane::ui
