#pragma once

// Texts reach the Windows view as UTF-16, converted from the code page of their bytes, so that
// they read right whatever the system's own code page is.

#include <string>
#include <string_view>

#include "platform/user_prompt.h"

namespace orvane::ui::win32 {

// The code page of a legacy text: 950 for Big5, 936 for GB2312, the system's ANSI code page
// for ASCII (whose texts may name files, in that code page).
unsigned CodePageOf(platform::Charset charset);

// `bytes` in `codePage` as UTF-16. Bytes that are no character of the code page become
// U+FFFD (or the code page's default character); never fails.
std::wstring ToWide(std::string_view bytes, unsigned codePage);
std::wstring ToWide(std::string_view bytes, platform::Charset charset);

// UTF-16 as UTF-8 (for addresses taken from a page).
std::string ToUtf8(std::wstring_view text);

}  // namespace orvane::ui::win32
