#pragma once

// The scrambled agreement text data\agree.dat: no header, no length, no checksum; byte i of
// the file is byte i of the text XOR a one-byte key (the [AGREEMENT] KEY setting). The same
// operation scrambles and unscrambles.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::update {

// The agreement file's name, relative to AppDir.
inline constexpr std::string_view kAgreementFileName = "data\\agree.dat";

// Only this much of the file is shown: an agreement is a few pages, and a file of any size
// must not exhaust memory or freeze the text box.
inline constexpr std::size_t kMaxAgreementBytes = 4 << 20;

// XORs every byte with the key, in place.
void ScrambleBytes(std::string& bytes, std::uint8_t key);

// Reads the agreement at `path` (a program path as platform::NativePath takes it) and
// unscrambles it into `text`: every byte of the file gives exactly one byte of text. False
// only when the file does not exist. A file that cannot be opened or read gives the text read
// so far (possibly none), and reading stops after kMaxAgreementBytes; both return true.
bool ReadAgreementText(const std::string& path, std::uint8_t key, std::string& text);

}  // namespace orvane::update
