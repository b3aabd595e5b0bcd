#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// Names inside lists and packages are byte strings in a Windows ANSI code page. In the
// double-byte ones the second byte of a character can be 0x5C, the backslash (許 is B3 5C in
// Big5), so a name is never searched for a backslash byte by byte: the routines here step
// over double-byte characters.
inline constexpr int kCodePageBig5 = 950;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageWestern = 1252;
inline constexpr int kDefaultNameCodePage = kCodePageBig5;

// Whether names can be in `codePage`: 950, 936 or 1252. (Windows converts by any code page
// it has as well, for a thread whose ANSI code page is another.)
bool IsSupportedCodePage(int codePage);

// Chooses the code page of names (the setting [FILES] CODEPAGE). On POSIX it decides how
// names are split and turned into the file system's UTF-8. On Windows the file functions take
// names in the thread's ANSI code page, so that one governs and the choice changes nothing.
// False, and nothing changed, for a code page that is not supported.
bool SetNameCodePage(int codePage);

// The code page names are split and converted by: on POSIX the one chosen (950 until then),
// on Windows the thread's ANSI code page.
int NameCodePage();

// Whether `byte` starts a double-byte character in `codePage` (in NameCodePage()).
bool IsLeadByte(unsigned char byte, int codePage);
bool IsLeadByte(unsigned char byte);

// The position just after the character that starts at `pos`, in `codePage` (in
// NameCodePage()): a lead byte takes the byte after it along unless that is the end or a
// byte no double-byte character ends in (below 0x40: NUL, '/', ':', '"', blanks...), so a
// damaged name never hides one of those.
std::size_t NextCharPos(std::string_view name, std::size_t pos, int codePage);
std::size_t NextCharPos(std::string_view name, std::size_t pos);

// The position of the first backslash at or after `from` that is a character of its own,
// never the trail byte of a double-byte character; npos when there is none. `from` must be
// at the start of a character.
std::size_t FindBackslash(std::string_view name, std::size_t from, int codePage);
std::size_t FindBackslash(std::string_view name, std::size_t from = 0);

// The position of the last backslash that is a character of its own; npos when there is none.
std::size_t FindLastBackslash(std::string_view name, int codePage);
std::size_t FindLastBackslash(std::string_view name);

// `bytes` in `codePage` (in NameCodePage()) as UTF-8; nothing when they are not a valid text
// of that code page (a lead byte without its trail, an unassigned byte).
std::optional<std::string> AnsiToUtf8(std::string_view bytes, int codePage);
std::optional<std::string> AnsiToUtf8(std::string_view bytes);

// FindBackslash and FindLastBackslash for any of the ASCII characters in `set` (such as
// "\\/:"), by NameCodePage().
std::size_t FindFirstOf(std::string_view name, std::string_view set, std::size_t from = 0);
std::size_t FindLastOf(std::string_view name, std::string_view set);

// UTF-8 `text` in `codePage` (in NameCodePage()); nothing when the text is not valid UTF-8 or
// the code page cannot write one of its characters (no look-alike is ever put in its place).
std::optional<std::string> Utf8ToAnsi(std::string_view text, int codePage);
std::optional<std::string> Utf8ToAnsi(std::string_view text);

}  // namespace orvane::platform
