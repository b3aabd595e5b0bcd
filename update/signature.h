#pragma once

// Ed25519 keys and signatures (RFC 8032), from libgcrypt: the publisher signs update3.dat,
// the patcher checks it against the public keys its settings name.
//
// A list is not signed as it stands: libgcrypt takes a message as one S-expression datum,
// whose length it holds in 16 bits, so a list of 64 KiB or more would abort it. What is signed
// is ListSignedMessage, a fixed context line and the SHA-512 of the list (pure Ed25519 over
// it, so any Ed25519 implementation, openssl's among them, can make or check one).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The longest message SignEd25519 and VerifyEd25519 take, far below libgcrypt's 64 KiB.
inline constexpr std::size_t kMaxDirectMessageBytes = 4096;

// Signs a short `message` (kMaxDirectMessageBytes at most). Throws orvane::Error when
// libgcrypt refuses the key or the message is longer.
Ed25519Signature SignEd25519(const Ed25519SecretKey& key, std::string_view message);

// True only when `signature` is a valid, strict signature of a short `message` by `key`: its
// S below the group order L (libgcrypt alone also takes S + L). False for a longer message.
bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature);

// Whether the signature's S (its second half, little-endian) is below the group order L.
bool HasCanonicalScalar(const Ed25519Signature& signature);

// Whether libgcrypt can take `key` at all: false for a value it would end the process on
// (a y-coordinate below 2^192), which no genuine key has.
bool IsUsablePublicKey(const Ed25519PublicKey& key);

// What the signature of an update list covers: this line, then the 64 bytes of the SHA-512
// of the list's exact bytes.
inline constexpr std::string_view kListSignatureContext = "orvane-list-sha512-v1\n";
std::string ListSignedMessage(std::string_view list);

// An update list of any length signed, and checked, through ListSignedMessage.
Ed25519Signature SignList(const Ed25519SecretKey& key, std::string_view list);
bool VerifyList(const Ed25519PublicKey& key, std::string_view list,
                const Ed25519Signature& signature);

// The public keys a list may be signed with: the current one and, while a key change is
// under way, the next one.
inline constexpr std::size_t kMaxTrustKeys = 2;
using TrustKeys = std::vector<Ed25519PublicKey>;

// [TRUST] KEY read: one or two public keys (see ParseEd25519PublicKey) apart by blanks or
// a comma. A secret key pasted in its place (the key file's line, or a seed beside its own
// public key) is told apart, so that it is never shown back.
struct TrustKeySetting {
    enum class Problem { None, Malformed, SecretKey, TooMany };
    Problem problem = Problem::None;
    TrustKeys keys;  // when no problem
};
TrustKeySetting ParseTrustKeys(std::string_view text);

// Whether `text` holds a secret key file's tag anywhere (any case).
bool HoldsSecretKeyTag(std::string_view text);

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
