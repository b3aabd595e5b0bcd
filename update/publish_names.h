#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

// Names and versions of a publication. Local names are the players' code page bytes with
// backslashes, as the update list holds them; source paths are UTF-8 with '/' between
// folders, relative to the game build.

// Why one folder or file name (a single component, in UTF-8 and in the players' code
// page) cannot be published, or nothing when it can: blanks, control characters, a
// backslash, what Windows cannot hold or takes for a device. A code-page form whose second
// byte of a character is 0x5C (許 in Big5) is fine: the patcher steps over such characters.
std::optional<std::string> ComponentProblem(std::string_view utf8, std::string_view codePage);

// Why a whole local name cannot be published, or nothing: the package reader's and update
// run's rule for names below the game directory (IsSafeMemberName) and list-field rules.
std::optional<std::string> LocalNameProblem(std::string_view localName);

// The name under which a file is served: flat (no folders, since the patcher downloads
// into the game directory under this name without making folders), ASCII only (the same
// bytes on every server's file system and in a URL), and distinct for distinct local
// names. Letters, digits, '.', '-' and '_' stay, '\' becomes '+', every other byte "~XX"
// (upper-case hex), and the dot of a final ".gz" too, so that only compressed files' names
// (with `suffix` ".gz") end in ".gz". Names that would pass 120 bytes keep a prefix and end in '='
// and 16 hex digits of the name's SHA-256. `suffix` (".gz" for compressed files) is appended.
std::string RemoteNameFor(std::string_view localName, std::string_view suffix);
inline constexpr std::size_t kMaxRemoteNameLength = 120;

// Whether a --plain pattern matches a source path. A pattern without a folder separator
// matches the file name alone; one with a separator ('/' or '\') matches the whole path
// (a leading separator stands for the root of the build).
// '*' matches any run of characters within one name, "**" any run across folders, '?'
// one character; ASCII letters match without regard to case.
bool MatchesPattern(std::string_view pattern, std::string_view sourcePath);

// The game launcher: PlayGate.exe at the root of the build, in any case. It is published
// under kLauncherLocalName, which the patcher swaps in at its next start.
bool IsLauncherPath(std::string_view sourcePath);
inline constexpr std::string_view kLauncherLocalName = "PlayGate.exe.tmp";

// The version that new and changed files get: above `highest` (the highest version an
// earlier publication gave, if any) in byte order. With `base`, it is the base followed by
// the lowest two-digit counter 01 to 99 that is above `highest` (a base such as 20261221
// gives 2026122101, then 2026122102 when published again); without, the successor of
// `highest` (its trailing digits counted up in the same width, or a digit appended), or
// 0000000001 for a first publication. Raises orvane::Error when the base is not a usable
// version or all its counters are taken.
std::string NextVersion(const std::optional<std::string>& highest,
                        const std::optional<std::string>& base);

}  // namespace orvane::update
