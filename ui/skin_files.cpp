#include "ui/skin_files.h"

#include <cstdlib>
#include <utility>

#include "platform/file.h"
#include "platform/paths.h"
#include "ui/skin_layout.h"

namespace orvane::ui {

namespace {

std::string g_defaultSkinDir;

constexpr std::string_view kSkinFolder = "FTP";

}  // namespace

std::string SkinFilePath(const std::string& appDir, std::string_view relativeName) {
    const std::string own = platform::NativePath(appDir + std::string(relativeName));
    if (g_defaultSkinDir.empty()) {
        return own;
    }
    const std::size_t separator = relativeName.find('\\');
    if (separator == std::string_view::npos ||
        platform::DirectoryExists(
            platform::NativePath(appDir + std::string(relativeName.substr(0, separator))))) {
        return own;
    }
    return platform::NativePath(g_defaultSkinDir + std::string(relativeName));
}

std::string SetDefaultSkinDir(std::string dir) {
    return std::exchange(g_defaultSkinDir, std::move(dir));
}

std::string FindSkinDir(const std::vector<std::string>& candidates) {
    for (const std::string& dir : candidates) {
        if (platform::DirectoryExists(platform::NativePath(dir + std::string(kSkinFolder)))) {
            return dir;
        }
    }
    return {};
}

bool SkinFileExists(const std::string& appDir, std::string_view relativeName) {
    return platform::FileExists(SkinFilePath(appDir, relativeName));
}

int DrawBannerNumber() {
    // With kBannerCount at 4, a draw of 10 gives banner 2.
    return std::rand() % layout::kBannerCount;
}

}  // namespace orvane::ui
