#pragma once

// How far a fetched entry may decode: the installed size its list line records, or, for lists
// without one, [LIMITS] MAXFILEMB; held in memory, never past MAXFILEMB.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "update/entry_reason.h"

namespace orvane::update {

// The field that records the size of a file as installed (a package: of its decoded
// container), after the digests; patchers that do not know it pass over it.
inline constexpr std::string_view kInstalledSizeField = "installed-size=";

// The installed size a to-do entry (or a server line) records, or nothing when it has no
// such field, or one that is no plain decimal number.
std::optional<std::uint64_t> InstalledSizeOf(std::string_view entry);

// The most an entry may decode to, and the text raised when its data goes past it.
struct DecodeBound {
    std::uint64_t bytes = 0;
    std::string overText;
    EntryReason over;  // overText as a reason
};

// For the entry of `localName`: its installed size when recorded (held in memory, when that is
// below `maxFileBytes`), else `maxFileBytes` with the text of [LIMITS] MAXFILEMB.
DecodeBound DecodeBoundOf(std::string_view entry, std::string_view localName,
                          std::uint64_t maxFileBytes, bool inMemory);

// Runs `decode`; its error of data past `bound` escapes as the bound's ReasonError, so that the
// player is told it in the player's language; other errors escape as they are.
template <class Decode>
auto WithinBound(const DecodeBound& bound, Decode&& decode) -> decltype(decode()) {
    try {
        return decode();
    } catch (const ReasonError&) {
        throw;
    } catch (const Error& error) {
        if (error.what() == bound.overText) {
            throw ReasonError(bound.over);
        }
        throw;
    }
}

// The text for data that decodes past the `installedSize` its list line records.
std::string InstalledSizeText(std::string_view localName, std::uint64_t installedSize);

}  // namespace orvane::update
