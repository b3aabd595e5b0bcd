#include "ui/win32/font_chain.h"

#include <algorithm>

namespace orvane::ui::win32 {
namespace {

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

// How many characters of `text` the font selected into `dc` has no glyph for (control
// characters are never drawn and do not count).
std::size_t MissingGlyphs(HDC dc, std::wstring_view text) {
    if (text.empty())
        return 0;
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return text.size();
    std::size_t missing = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x20 && glyphs[i] == 0xFFFF)
            ++missing;
    }
    return missing;
}

}  // namespace

ChineseForm ChineseFormOf(platform::Charset charset, ChineseForm otherwise) {
    switch (charset) {
        case platform::Charset::Big5:
            return ChineseForm::Traditional;
        case platform::Charset::Gb2312:
            return ChineseForm::Simplified;
        case platform::Charset::Ascii:
            break;
    }
    return otherwise;
}

ChineseForm ChineseFormOfCodePage(unsigned codePage, ChineseForm otherwise) {
    if (codePage == 950)
        return ChineseForm::Traditional;
    if (codePage == 936)
        return ChineseForm::Simplified;
    return otherwise;
}

ChineseForm ChineseFormOfLanguage(char langCode) {
    return langCode == 's' ? ChineseForm::Simplified : ChineseForm::Traditional;
}

const std::vector<std::wstring>& SystemChineseFaces(ChineseForm form) {
    static const std::vector<std::wstring> traditional = {
        L"新細明體",       L"PMingLiU",           L"細明體",           L"MingLiU",
        L"微軟正黑體",     L"Microsoft JhengHei", L"Noto Sans CJK TC", L"Noto Sans Mono CJK TC",
        L"AR PL UMing TW", L"AR PL UKai TW",
    };
    static const std::vector<std::wstring> simplified = {
        L"新宋体",
        L"NSimSun",
        L"宋体",
        L"SimSun",
        L"微软雅黑",
        L"Microsoft YaHei",
        L"Noto Sans CJK SC",
        L"Noto Sans Mono CJK SC",
        L"AR PL UMing CN",
        L"AR PL UKai CN",
    };
    return form == ChineseForm::Simplified ? simplified : traditional;
}

bool FontFamilyInstalled(const std::wstring& family) {
    if (family.empty() || family.size() >= LF_FACESIZE)
        return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

FontChain::FontChain(std::vector<std::wstring> families, int pixels, bool fixedPitch,
                     bool underline)
    : m_families(std::move(families)),
      m_pixels(pixels),
      m_fixedPitch(fixedPitch),
      m_underline(underline) {}

FontChain::~FontChain() {
    for (const auto& [face, font] : m_fonts) {
        if (font)
            DeleteObject(font);
    }
    if (m_mapped)
        DeleteObject(m_mapped);
}

HFONT FontChain::Make(const std::wstring& face) {
    return CreateFontW(-m_pixels, 0, 0, 0, FW_NORMAL, FALSE, m_underline ? TRUE : FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       static_cast<DWORD>((m_fixedPitch ? FIXED_PITCH : DEFAULT_PITCH) |
                                          (m_fixedPitch ? FF_MODERN : FF_SWISS)),
                       face.c_str());
}

HFONT FontChain::Installed(const std::wstring& face) {
    const auto known = m_fonts.find(face);
    if (known != m_fonts.end())
        return known->second;
    HFONT font = FontFamilyInstalled(face) ? Make(face) : nullptr;
    m_fonts.emplace(face, font);
    return font;
}

HFONT FontChain::For(std::wstring_view text, ChineseForm form) {
    const ChineseForm other =
        form == ChineseForm::Simplified ? ChineseForm::Traditional : ChineseForm::Simplified;
    // The description's families in their order, except that faces of the other form wait
    // until the system's faces of this one have been tried.
    const std::vector<std::wstring>& otherFaces = SystemChineseFaces(other);
    const auto ofOtherForm = [&otherFaces](const std::wstring& family) {
        return std::find(otherFaces.begin(), otherFaces.end(), family) != otherFaces.end();
    };
    std::vector<const std::wstring*> order;
    for (const std::wstring& family : m_families) {
        if (!ofOtherForm(family))
            order.push_back(&family);
    }
    for (const std::wstring& face : SystemChineseFaces(form))
        order.push_back(&face);
    for (const std::wstring& family : m_families) {
        if (ofOtherForm(family))
            order.push_back(&family);
    }
    for (const std::wstring& face : otherFaces)
        order.push_back(&face);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = nullptr;
    HFONT best = nullptr;
    std::size_t bestMissing = text.size() + 1;
    for (const std::wstring* face : order) {
        HFONT font = Installed(*face);
        if (!font)
            continue;
        HGDIOBJ previous = SelectObject(dc, font);
        if (!old)
            old = previous;
        const std::size_t missing = MissingGlyphs(dc, text);
        if (missing < bestMissing) {
            best = font;
            bestMissing = missing;
        }
        if (missing == 0)
            break;
    }
    if (old)
        SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (best)
        return best;
    if (!m_mapped)
        m_mapped = Make(m_families.empty() ? std::wstring() : m_families.front());
    return m_mapped;
}

std::wstring FontChain::FaceOf(HFONT font) const {
    LOGFONTW described{};
    if (!font || !GetObjectW(font, sizeof described, &described))
        return {};
    return described.lfFaceName;
}

}  // namespace orvane::ui::win32
