#pragma once

// The files the program carries inside itself (resources/forms and resources/builtin, embedded
// at build time), named as ":/forms/tform1.json" or ":/builtin/banner.png".

#include <optional>
#include <string>
#include <string_view>

namespace orvane::ui {

// The bytes of the stored file; nothing when the program carries no such file.
std::optional<std::string_view> StoredResource(std::string_view path);

// The stored "Mask2" property bytes of a window description (empty when absent).
std::string StoredMask2(const char* resourcePath);

}  // namespace orvane::ui
