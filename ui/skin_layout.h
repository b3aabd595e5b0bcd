#pragma once

// What the skinned windows share. Each window's controls, places, designed pictures and skin
// file names are in its stored description (resources/forms/*.json, read by
// skin_description.h); its outline is the stored "Mask2" property next to it. Skin names are
// relative to the application directory and use backslashes; their folder is spelt "Ftp" or
// "FTP" as each window was designed, which name one folder.

#include <string_view>

namespace orvane::ui::layout {

inline constexpr int kWindowWidth = 696;
inline constexpr int kWindowHeight = 600;

// Qt resource paths of the stored window descriptions.
inline constexpr const char* kFormMain = ":/forms/tform1.json";
inline constexpr const char* kFormServer = ":/forms/tform2.json";
inline constexpr const char* kFormAgreement = ":/forms/tform3.json";

// Qt resource paths of the stored window outlines (the "Mask2" property of each CoolForm1).
inline constexpr const char* kMask2Main = ":/forms/tform1.mask2";
inline constexpr const char* kMask2Server = ":/forms/tform2.mask2";
inline constexpr const char* kMask2Agreement = ":/forms/tform3.mask2";

// The banner every window was designed with.
inline constexpr const char* kBuiltinBanner = ":/builtin/banner.png";

// Banner files: kBannerPrefix + r + kBannerSuffix, r from 0 to 3.
inline constexpr std::string_view kBannerPrefix = "FTP\\FTP_Bar";
inline constexpr std::string_view kBannerSuffix = ".bmp";
inline constexpr int kBannerCount = 4;

}  // namespace orvane::ui::layout
