/*
 * Computes SHA-256 digests through libgcrypt and converts them to and from hex. Sha256 owns one
 * library handle from construction to destruction; bytes go in through Update and the result comes
 * out once through Final. The one-shot helpers for memory and files are built on that class, while
 * the parsers check their text strictly and return nothing rather than a partial result.
 */
#include "update/digest.h"

#include <gcrypt.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "update/crypto_init.h"

namespace orvane::update {
namespace {

// Files are hashed in blocks of this size.
constexpr std::size_t kHashBlock = 1 << 20;

gcry_md_hd_t Handle(void* handle) {
    return static_cast<gcry_md_hd_t>(handle);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

Sha256::Sha256() {
    InitCrypto();
    gcry_md_hd_t handle = nullptr;
    // A throw here skips the destructor, so no close is attempted on a handle that was not opened.
    if (gcry_md_open(&handle, GCRY_MD_SHA256, 0) != 0) {
        throw std::runtime_error("SHA-256 is not available from libgcrypt");
    }
    m_handle = handle;
}

Sha256::~Sha256() {
    gcry_md_close(Handle(m_handle));
}

void Sha256::Update(std::string_view bytes) {
    gcry_md_write(Handle(m_handle), bytes.data(), bytes.size());
}

Sha256Digest Sha256::Final() {
    Sha256Digest digest{};
    // gcry_md_read finalises the hash and returns a pointer into memory owned by the handle, so
    // the digest is copied out before the destructor closes it.
    const unsigned char* result = gcry_md_read(Handle(m_handle), GCRY_MD_SHA256);
    std::memcpy(digest.data(), result, digest.size());
    return digest;
}

std::string Sha256::HexDigest() {
    return ToHex(Final());
}

// Upper case is refused here, though ParseSha256Hex takes it.
bool IsHexDigest(std::string_view text) {
    return text.size() == 2 * kSha256Size &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

Sha256Digest Sha256Of(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

std::optional<Sha256Digest> Sha256OfFile(const std::string& path) {
    platform::File file;
    if (!file.Open(platform::NativePath(path), platform::OpenMode::Read,
                   platform::ShareMode::Read)) {
        return std::nullopt;
    }
    Sha256 hash;
    std::vector<char> block(kHashBlock);
    for (;;) {
        const std::int64_t got = file.Read(block.data(), block.size());
        // A read error gives no digest at all; hashing just the part already read would yield a
        // well-formed digest of a shorter file.
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.Update(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    return hash.Final();
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string ToHex(const Sha256Digest& digest) {
    return ToHex(digest.data(), digest.size());
}

std::optional<std::string> ParseHex(std::string_view text, std::size_t count) {
    if (text.size() != count * 2)
        return std::nullopt;
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        // HexValue's -1 has to be caught before the shift below. With valid digits, "4F" gives
        // high 4 and low 15, so the byte is 4 << 4 | 15 = 79.
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return bytes;
}

std::optional<Sha256Digest> ParseSha256Hex(std::string_view text) {
    const std::optional<std::string> bytes = ParseHex(text, kSha256Size);
    if (!bytes)
        return std::nullopt;
    Sha256Digest digest{};
    std::memcpy(digest.data(), bytes->data(), digest.size());
    return digest;
}

}  // namespace orvane::update
