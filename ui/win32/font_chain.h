#pragma once

// Fonts for texts in any of the program's languages on any Windows system. A window
// description names its font's families in order; on a system whose language is not
// Chinese none of the Chinese ones may be installed, and a font the system picks by itself
// draws Big5 and GB texts as boxes. So each text is drawn in the first installed family that
// has all of its characters, then in the system's Traditional or Simplified Chinese faces,
// chosen by the text's language.

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_prompt.h"

namespace orvane::ui::win32 {

// The Chinese form a text is written in, which decides whose faces are tried first.
enum class ChineseForm { Traditional, Simplified };

// The form of a text in `charset`: Big5 traditional, GB2312 simplified, ASCII `otherwise`.
ChineseForm ChineseFormOf(platform::Charset charset, ChineseForm otherwise);
// The form of a text in code page `codePage` (950, 936), or `otherwise` for any other.
ChineseForm ChineseFormOfCodePage(unsigned codePage, ChineseForm otherwise);
// The form of the player's language letter ('s' simplified, any other traditional).
ChineseForm ChineseFormOfLanguage(char langCode);

// The system's faces of `form` (Windows' own, then the free ones a Linux system under Wine
// has), in the order they are tried.
const std::vector<std::wstring>& SystemChineseFaces(ChineseForm form);

// True when a font family of that name is installed.
bool FontFamilyInstalled(const std::wstring& family);

// A font description's families at one size, with the fonts made on first use and kept.
class FontChain {
public:
    FontChain(std::vector<std::wstring> families, int pixels, bool fixedPitch, bool underline);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    // The font to draw `text` in: the first installed face, of the families and then of the
    // system's faces of `form` and of the other form (a family that is one of the other
    // form's faces waits for those), that has a glyph for every character;
    // failing that the one with the most. With no face installed, the first family as the
    // system maps it.
    HFONT For(std::wstring_view text, ChineseForm form);
    // The face name of a font that For() returned.
    std::wstring FaceOf(HFONT font) const;

private:
    HFONT Make(const std::wstring& face);
    // The installed font of `face`, or null.
    HFONT Installed(const std::wstring& face);

    std::vector<std::wstring> m_families;
    int m_pixels;
    bool m_fixedPitch;
    bool m_underline;
    std::map<std::wstring, HFONT> m_fonts;  // null for a face that is not installed
    HFONT m_mapped = nullptr;               // the first family, as the system maps it
};

}  // namespace orvane::ui::win32
