/*
 * Finds embedded files by exact path in a table built into the program, and gives their bytes as a
 * view or, for outlines, as a copy.
 */
#include "ui/stored_resources.h"

#include <cstddef>

namespace orvane::ui {

// The table written by cmake/embed_resources.cmake.
struct EmbeddedFile {
    const char* path;
    const unsigned char* bytes;
    std::size_t size;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

std::optional<std::string_view> StoredResource(std::string_view path) {
    for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
        if (path == kEmbeddedFiles[i].path)
            return std::string_view(reinterpret_cast<const char*>(kEmbeddedFiles[i].bytes),
                                    kEmbeddedFiles[i].size);
    }
    return std::nullopt;
}

std::string StoredMask2(const char* resourcePath) {
    // An absent file and an empty one give the same empty string here; StoredResource tells them
    // apart.
    const auto bytes = StoredResource(resourcePath);
    return bytes ? std::string(*bytes) : std::string();
}

}  // namespace orvane::ui
