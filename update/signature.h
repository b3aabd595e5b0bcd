#pragma once

// Ed25519 keys and signatures (RFC 8032), from libgcrypt: the publisher signs update3.dat,
// the patcher checks it against the public key its settings name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

inline constexpr std::size_t kEd25519KeySize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

using Ed25519PublicKey = std::array<std::uint8_t, kEd25519KeySize>;
using Ed25519Signature = std::array<std::uint8_t, kEd25519SignatureSize>;

// A secret key: the 32-byte seed and the public key that belongs to it.
struct Ed25519SecretKey {
    std::array<std::uint8_t, kEd25519KeySize> seed{};
    Ed25519PublicKey publicKey{};
};

// A new key pair from libgcrypt's strong random source.
Ed25519SecretKey GenerateEd25519Key();

// Signs `message`. Throws orvane::Error when libgcrypt refuses the key.
Ed25519Signature SignEd25519(const Ed25519SecretKey& key, std::string_view message);

// True only when `signature` is a valid signature of `message` by `key`.
bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature);

// A public key as an operator writes it in a setting: 64 hex digits, or the 32 bytes in
// base64 (44 characters with their padding, or 43 without). Surrounding blanks are ignored;
// anything else gives nothing.
std::optional<Ed25519PublicKey> ParseEd25519PublicKey(std::string_view text);

// The public key file's content: 64 lower-case hex digits and a line end.
std::string FormatEd25519PublicKey(const Ed25519PublicKey& key);

// The secret key file: "orvane-ed25519-secret", the seed and the public key in hex, one
// line. Parsing checks that the public key belongs to the seed.
std::string FormatEd25519SecretKey(const Ed25519SecretKey& key);
std::optional<Ed25519SecretKey> ParseEd25519SecretKey(std::string_view text);

// update3.sig: the signature as 128 hex digits and CR LF. Parsing allows trailing line ends
// and blanks and nothing else.
std::string FormatSignatureFile(const Ed25519Signature& signature);
std::optional<Ed25519Signature> ParseSignatureFile(std::string_view text);

}  // namespace orvane::update
