/*
 * Gives each object its own directory under the system's temporary folder, resolves relative names
 * against it for writing, reading and probing, and deletes the whole tree on destruction.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvane::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter keeps two objects of one process apart even when both read the same clock tick.
    const fs::path path = fs::temp_directory_path() / ("orvane-test-" + std::to_string(stamp) +
                                                       "-" + std::to_string(counter++));
    fs::create_directories(path);
    // Joining an empty name adds the trailing separator, so callers can append a file name to
    // Path() directly.
    m_path = (path / "").string();
}

TempDir::~TempDir() {
    // With an error_code, a file that cannot be removed does not raise a filesystem exception out
    // of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void TempDir::Write(std::string_view relative, std::string_view bytes) const {
    const fs::path path = fs::path(m_path) / fs::path(std::string(relative));
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through write(), so this check covers both.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string TempDir::Read(std::string_view relative) const {
    const fs::path path = fs::path(m_path) / fs::path(std::string(relative));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::Exists(std::string_view relative) const {
    return fs::exists(fs::path(m_path) / fs::path(std::string(relative)));
}

}  // namespace orvane::test
