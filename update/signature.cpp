/*
 * Makes, checks, reads and writes Ed25519 keys and signatures, with libgcrypt doing the curve work
 * and S-expressions carrying the bytes in and out of it. Signing, checking and key generation call
 * InitCrypto before they build an expression. A list of any length is first reduced by
 * ListSignedMessage to a short message, which then takes the same path as a direct one through
 * SignEd25519 or VerifyEd25519. The parsers answer bad text with an empty optional or a problem
 * value, while generating and signing throw Error. Two of the parsers also make and check a trial
 * signature, to tell whether a seed and a public key are a pair.
 */
#include "update/signature.h"

#include <gcrypt.h>

#include <cstring>
#include <memory>

#include "platform/error.h"
#include "update/crypto_init.h"
#include "update/digest.h"

namespace orvane::update {
namespace {

// The secret key file's first word, so a file of another kind is recognised as such.
constexpr std::string_view kSecretKeyTag = "orvane-ed25519-secret";

// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr std::array<std::uint8_t, 32> kGroupOrder = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// gcry_sexp_t is itself a pointer, so the alias below strips it to the pointed-to type that
// unique_ptr expects.
struct SexpFree {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpFree>;

// For each %b libgcrypt reads an int length and then a pointer from the variable arguments, so
// callers must cast sizes to int. The result is null on failure and has to be tested before use.
Sexp Build(const char* format, auto... args) {
    gcry_sexp_t sexp = nullptr;
    if (gcry_sexp_build(&sexp, nullptr, format, args...) != 0)
        return nullptr;
    return Sexp(sexp);
}

// The bytes of the token `name` inside `sexp` (its first data element).
std::string TokenData(gcry_sexp_t sexp, const char* name) {
    // The search returns a new expression of its own, which must be released apart from `sexp`.
    Sexp token(gcry_sexp_find_token(sexp, name, 0));
    if (!token)
        return {};
    std::size_t length = 0;
    // Element 0 is the token's name and element 1 its value. The pointer leads into `token`, so
    // the bytes are copied out before that is released. A missing token or value gives an empty
    // string.
    const char* data = gcry_sexp_nth_data(token.get(), 1, &length);
    return data ? std::string(data, length) : std::string();
}

// libgcrypt may write an EdDSA point with the 0x40 prefix of its native point format.
std::string WithoutPointPrefix(std::string bytes) {
    // Both tests are needed: a plain 32-byte key may begin with 0x40 too, and must keep that byte.
    if (bytes.size() == kEd25519KeySize + 1 && static_cast<unsigned char>(bytes[0]) == 0x40) {
        bytes.erase(0, 1);
    }
    return bytes;
}

// libgcrypt leaves leading zero bytes off an MPI's data; the seed is always 32 bytes.
std::string LeftPadded(std::string bytes, std::size_t size) {
    // A 31-byte value gets one zero byte in front. A value that is too long comes back as it is,
    // for the caller's size check to refuse.
    if (bytes.size() < size)
        bytes.insert(0, size - bytes.size(), '\0');
    return bytes;
}

template <std::size_t N>
bool CopyExact(const std::string& bytes, std::array<std::uint8_t, N>& out) {
    // On a size mismatch `out` is left untouched.
    if (bytes.size() != N)
        return false;
    std::memcpy(out.data(), bytes.data(), N);
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Gives -1 for every character outside the alphabet, '=' included, so padding anywhere but at the
// very end makes the decoder refuse the text.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard base64 of exactly 32 bytes: 43 digits, then one optional '='. The unused low bits
// of the last digit must be zero, so every key has exactly one spelling.
std::optional<std::string> DecodeBase64Key(std::string_view text) {
    // 44 characters without a closing '=' stay 44 and fail the length test below.
    if (text.size() == 44 && text.back() == '=')
        text.remove_suffix(1);
    if (text.size() != 43)
        return std::nullopt;
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int value = Base64Value(c);
        if (value < 0)
            return std::nullopt;
        // Older bits fall off the top of the 32-bit value without harm, since at most the low 12
        // are still needed at this point.
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>(bits >> count & 0xFF));
        }
    }
    // 43 digits carry 258 bits, 32 bytes and 2 spare ones, so `count` is 2 here and the mask is 3.
    // A last digit of 'E' (4) passes, while 'B' (1) would spell the same bytes as 'A' and is
    // refused.
    if ((bits & ((1u << count) - 1)) != 0)
        return std::nullopt;
    return bytes;
}

Sexp PublicKeySexp(const Ed25519PublicKey& key) {
    return Build("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                 static_cast<int>(key.size()), key.data());
}

// Both callers have already held the message to kMaxDirectMessageBytes, so the cast to int cannot
// overflow.
Sexp DataSexp(std::string_view message) {
    return Build("(data (flags eddsa) (hash-algo sha512) (value %b))",
                 static_cast<int>(message.size()), message.data());
}

}  // namespace

namespace {

// Whether the public key is the seed's: libgcrypt signs with the public key it is given,
// so a signature with a foreign one does not verify.
bool KeysBelongTogether(const Ed25519SecretKey& key) {
    // Signs a fixed text with the seed and checks it with the public key, which succeeds when the
    // two are a pair. An Error thrown by SignEd25519 passes on to the caller.
    static constexpr std::string_view kProbe = "orvane key check";
    return VerifyEd25519(key.publicKey, kProbe, SignEd25519(key, kProbe));
}

}  // namespace

Ed25519SecretKey GenerateEd25519Key() {
    InitCrypto();
    Sexp params = Build("(genkey (ecc (curve Ed25519) (flags eddsa)))");
    gcry_sexp_t pair = nullptr;
    if (!params || gcry_pk_genkey(&pair, params.get()) != 0) {
        throw Error("libgcrypt could not make an Ed25519 key");
    }
    // `pair` is owned from here on, so the throw below does not leak it. The private part is a
    // separate expression with its own owner.
    Sexp owned(pair);
    Sexp secret(gcry_sexp_find_token(pair, "private-key", 0));
    Ed25519SecretKey key;
    // "d" may come short of its leading zeros and "q" may carry the point prefix, so each is
    // brought to 32 bytes before the exact copy.
    if (!secret ||
        !CopyExact(LeftPadded(TokenData(secret.get(), "d"), kEd25519KeySize), key.seed) ||
        !CopyExact(WithoutPointPrefix(TokenData(secret.get(), "q")), key.publicKey)) {
        throw Error("libgcrypt made an Ed25519 key of an unexpected form");
    }
    return key;
}

Ed25519Signature SignEd25519(const Ed25519SecretKey& key, std::string_view message) {
    // Refused with an exception here, before libgcrypt is handed a datum it might abort on.
    if (message.size() > kMaxDirectMessageBytes) {
        throw Error("a message of " + std::to_string(message.size()) +
                    " bytes is too long to sign directly; lists are signed through their digest");
    }
    InitCrypto();
    Sexp secret = Build("(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))",
                        static_cast<int>(key.publicKey.size()), key.publicKey.data(),
                        static_cast<int>(key.seed.size()), key.seed.data());
    Sexp data = DataSexp(message);
    gcry_sexp_t result = nullptr;
    if (!secret || !data || gcry_pk_sign(&result, data.get(), secret.get()) != 0) {
        throw Error("libgcrypt could not sign with this Ed25519 key");
    }
    Sexp owned(result);
    // A missing "r" or "s" is an empty string, which the padding turns into 32 zero bytes; a value
    // over 32 bytes fails the size test below.
    const std::string r = LeftPadded(TokenData(result, "r"), 32);
    const std::string s = LeftPadded(TokenData(result, "s"), 32);
    Ed25519Signature signature{};
    if (r.size() != 32 || s.size() != 32)
        throw Error("libgcrypt gave a signature of an unexpected form");
    // The signature is R in bytes 0 to 31 and S in bytes 32 to 63, the layout HasCanonicalScalar
    // and VerifyEd25519 rely on.
    std::memcpy(signature.data(), r.data(), 32);
    std::memcpy(signature.data() + 32, s.data(), 32);
    return signature;
}

bool IsUsablePublicKey(const Ed25519PublicKey& key) {
    // libgcrypt 1.10 ends the process ("mulm_25519: different sizes") when it meets a point
    // whose y-coordinate is below 2^192, that is whose bytes 24 to 31 (the sign bit aside)
    // are all zero. A genuine key has that chance in 2^63, so such a value is refused as no
    // key before libgcrypt sees it.
    for (std::size_t i = 24; i < kEd25519KeySize; ++i) {
        // The coordinate is little-endian, so its highest bytes come last, and the top bit of byte
        // 31 is the sign of x. With bytes 24 to 30 zero and byte 31 at 0x80, the mask leaves 0 and
        // the key is refused.
        const std::uint8_t byte = i + 1 == kEd25519KeySize ? key[i] & 0x7F : key[i];
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature) {
    // These tests need no libgcrypt, and the last one has to come before any call that hands it
    // the key.
    if (message.size() > kMaxDirectMessageBytes || !HasCanonicalScalar(signature) ||
        !IsUsablePublicKey(key)) {
        return false;
    }
    InitCrypto();
    Sexp publicKey = PublicKeySexp(key);
    Sexp data = DataSexp(message);
    Sexp sig =
        Build("(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32, signature.data() + 32);
    if (!publicKey || !data || !sig)
        return false;
    // Any nonzero code counts as a failed check, whether the signature is wrong or libgcrypt could
    // not process it.
    return gcry_pk_verify(sig.get(), data.get(), publicKey.get()) == 0;
}

bool HasCanonicalScalar(const Ed25519Signature& signature) {
    // Compares from the most significant byte, the last, downwards; the first difference decides.
    // A top byte of 0x0F against 0x10 in L is below it, 0x11 is above, and 0x10 moves on to the
    // next byte. Testing before the decrement lets the unsigned index reach 0 and stop.
    for (std::size_t i = kGroupOrder.size(); i-- > 0;) {
        const std::uint8_t s = signature[kEd25519KeySize + i];
        if (s != kGroupOrder[i]) {
            return s < kGroupOrder[i];
        }
    }
    return false;  // S == L
}

std::string ListSignedMessage(std::string_view list) {
    InitCrypto();
    constexpr std::size_t kSha512Size = 64;
    std::string message(kListSignatureContext);
    // The string must have its full size, 22 + 64 = 86 bytes, before the hash is written straight
    // into its tail.
    message.resize(kListSignatureContext.size() + kSha512Size);
    gcry_md_hash_buffer(GCRY_MD_SHA512, message.data() + kListSignatureContext.size(), list.data(),
                        list.size());
    return message;
}

Ed25519Signature SignList(const Ed25519SecretKey& key, std::string_view list) {
    return SignEd25519(key, ListSignedMessage(list));
}

bool VerifyList(const Ed25519PublicKey& key, std::string_view list,
                const Ed25519Signature& signature) {
    // The cheap bound check first: a forged S >= L costs no hashing of a long list.
    return HasCanonicalScalar(signature) && VerifyEd25519(key, ListSignedMessage(list), signature);
}

bool HoldsSecretKeyTag(std::string_view text) {
    if (text.size() < kSecretKeyTag.size())
        return false;
    // Adding on the left avoids an unsigned subtraction. Letters of the text are lowered before
    // comparing, so kSecretKeyTag itself must stay in lower case.
    for (std::size_t at = 0; at + kSecretKeyTag.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; same && i < kSecretKeyTag.size(); ++i) {
            const char c = text[at + i];
            same =
                (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == kSecretKeyTag[i];
        }
        if (same)
            return true;
    }
    return false;
}

TrustKeySetting ParseTrustKeys(std::string_view text) {
    TrustKeySetting setting;
    // Looked for before the text is split, because a pasted key file line would otherwise be
    // reported as Malformed.
    if (HoldsSecretKeyTag(text)) {
        setting.problem = TrustKeySetting::Problem::SecretKey;
        return setting;
    }
    const auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
    };
    // The words are views into `text`; a run of separators counts as one, so "a, b" gives two
    // words.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && separator(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !separator(text[end]))
            ++end;
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    if (words.empty()) {
        setting.problem = TrustKeySetting::Problem::Malformed;
        return setting;
    }
    for (std::string_view word : words) {
        const std::optional<Ed25519PublicKey> key = ParseEd25519PublicKey(word);
        if (!key) {
            // One bad word rejects the whole setting, and the keys read before it are dropped.
            setting.keys.clear();
            setting.problem = TrustKeySetting::Problem::Malformed;
            return setting;
        }
        setting.keys.push_back(*key);
    }
    if (setting.keys.size() == 2) {
        // The key file's line without its tag is a seed and its own public key: two words
        // that read as keys, one of which is the secret.
        for (int order = 0; order < 2; ++order) {
            Ed25519SecretKey pair;
            pair.seed = setting.keys[order];
            pair.publicKey = setting.keys[1 - order];
            if (KeysBelongTogether(pair)) {
                setting.keys.clear();
                setting.problem = TrustKeySetting::Problem::SecretKey;
                return setting;
            }
        }
    }
    // Repeated keys are not merged: the same key written three times is TooMany.
    if (setting.keys.size() > kMaxTrustKeys) {
        setting.keys.clear();
        setting.problem = TrustKeySetting::Problem::TooMany;
    }
    return setting;
}

std::optional<Ed25519PublicKey> ParseEd25519PublicKey(std::string_view text) {
    text = Trimmed(text);
    // The two spellings cannot be confused, as 64 hex digits are too long for base64's 43 or 44
    // characters.
    std::optional<std::string> bytes = ParseHex(text, kEd25519KeySize);
    if (!bytes)
        bytes = DecodeBase64Key(text);
    Ed25519PublicKey key{};
    if (!bytes || !CopyExact(*bytes, key) || !IsUsablePublicKey(key))
        return std::nullopt;
    return key;
}

std::string FormatEd25519PublicKey(const Ed25519PublicKey& key) {
    return ToHex(key.data(), key.size()) + "\n";
}

std::string FormatEd25519SecretKey(const Ed25519SecretKey& key) {
    return std::string(kSecretKeyTag) + " " + ToHex(key.seed.data(), key.seed.size()) + " " +
           ToHex(key.publicKey.data(), key.publicKey.size()) + "\n";
}

std::optional<Ed25519SecretKey> ParseEd25519SecretKey(std::string_view text) {
    text = Trimmed(text);
    const std::size_t hexSize = 2 * kEd25519KeySize;
    // The length is tested first, which keeps the subscripts in range. The line is 21 + 2 + 128 =
    // 151 characters, with blanks at 21 and 86, the seed from 22 and the public key from 87.
    if (text.size() != kSecretKeyTag.size() + 2 + 2 * hexSize ||
        text.substr(0, kSecretKeyTag.size()) != kSecretKeyTag ||
        text[kSecretKeyTag.size()] != ' ' || text[kSecretKeyTag.size() + 1 + hexSize] != ' ') {
        return std::nullopt;
    }
    const auto seed = ParseHex(text.substr(kSecretKeyTag.size() + 1, hexSize), kEd25519KeySize);
    const auto pub = ParseHex(text.substr(kSecretKeyTag.size() + 2 + hexSize), kEd25519KeySize);
    Ed25519SecretKey key;
    if (!seed || !pub || !CopyExact(*seed, key.seed) || !CopyExact(*pub, key.publicKey)) {
        return std::nullopt;
    }
    // A public key that does not belong to the seed would sign lists nobody can check.
    if (!KeysBelongTogether(key))
        return std::nullopt;
    return key;
}

std::string FormatSignatureFile(const Ed25519Signature& signature) {
    return ToHex(signature.data(), signature.size()) + "\r\n";
}

std::optional<Ed25519Signature> ParseSignatureFile(std::string_view text) {
    // Blanks are taken off the end alone, unlike in Trimmed, so a leading blank stays in the text
    // handed to ParseHex.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    const std::optional<std::string> bytes = ParseHex(text, kEd25519SignatureSize);
    Ed25519Signature signature{};
    if (!bytes || !CopyExact(*bytes, signature))
        return std::nullopt;
    return signature;
}

}  // namespace orvane::update
