#pragma once

#include <string>
#include <string_view>

namespace orvane::test {

// A fresh directory under the system's temporary folder, removed with everything in it
// when the object goes. Path() ends with the native separator, like AppDir.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }

    // Writes a file below the directory (relative name with '/'), creating its folders.
    void Write(std::string_view relative, std::string_view bytes) const;
    // The bytes of a file below the directory; throws when it cannot be read.
    std::string Read(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

private:
    std::string m_path;
};

}  // namespace orvane::test
