#include "platform/file.h"

#include <utility>

// The parts of File that are the same on every system; opening, reading, writing and
// closing are in the per-system files.

namespace orvane::platform {

File::~File() {
    Close();
}

File::File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, kInvalid)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, kInvalid);
    }
    return *this;
}

}  // namespace orvane::platform
