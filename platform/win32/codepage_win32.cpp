/*
 * Converts text between a legacy code page and UTF-8 by way of UTF-16, and tells which code page
 * names use and which bytes lead a double-byte character. Both conversions check the code page,
 * then go through ToWide and FromWide; a failure in either step gives nullopt instead of altered
 * text. No state is kept here, so the name code page is asked of the system at each call.
 */
#include <windows.h>

#include "platform/codepage.h"

namespace orvane::platform {
namespace {

// The Windows code page for a conversion, or 0 for one the system does not have.
UINT SystemCodePage(int codePage) {
    const bool known = codePage > 0 && ::IsValidCodePage(static_cast<UINT>(codePage)) != 0;
    // The || binds tighter than ?:, so either test is enough.
    return IsSupportedCodePage(codePage) || known ? static_cast<UINT>(codePage) : 0;
}

std::optional<std::wstring> ToWide(UINT codePage, std::string_view bytes) {
    // MultiByteToWideChar fails for a length of 0, so empty text is answered here as a success.
    if (bytes.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(bytes.size());
    // The first call only measures, and malformed bytes already fail there. For B3 5C in Big5 the
    // size is 1, one UTF-16 unit.
    const int size =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(),
                              size) != size) {
        return std::nullopt;
    }
    return wide;
}

// `wide` in `codePage`; nothing when a character has no form there. The flag and the default
// character report a look-alike for code pages other than UTF-8, which takes neither.
std::optional<std::string> FromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) {
        return std::string();
    }
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int length = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    BOOL* lossyOut = utf8 ? nullptr : &lossy;
    const int size =
        ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, lossyOut);
    // A replaced character still counts towards the size, so a positive size alone does not prove
    // a faithful conversion.
    if (size <= 0 || lossy) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), size, nullptr,
                              lossyOut) != size ||
        lossy) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

bool SetNameCodePage(int codePage) {
    // Nothing is stored: NameCodePage keeps following the thread's locale whatever is passed here.
    return IsSupportedCodePage(codePage);
}

int NameCodePage() {
    DWORD codePage = 0;
    // LOCALE_RETURN_NUMBER writes a DWORD into the buffer, whose size is counted in wide
    // characters: 4 / 2 = 2.
    const int n =
        ::GetLocaleInfoW(::GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                         reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / 2);
    // A locale with no ANSI code page reports 0, and the system's own is used then.
    return n > 0 && codePage != 0 ? static_cast<int>(codePage) : static_cast<int>(::GetACP());
}

bool IsLeadByte(unsigned char byte, int codePage) {
    return ::IsDBCSLeadByteEx(static_cast<UINT>(codePage), byte) != 0;
}

std::optional<std::string> AnsiToUtf8(std::string_view bytes, int codePage) {
    const UINT from = SystemCodePage(codePage);
    if (from == 0) {
        return std::nullopt;
    }
    const std::optional<std::wstring> wide = ToWide(from, bytes);
    if (!wide) {
        return std::nullopt;
    }
    return FromWide(CP_UTF8, *wide);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text, int codePage) {
    const UINT to = SystemCodePage(codePage);
    if (to == 0) {
        return std::nullopt;
    }
    const std::optional<std::wstring> wide = ToWide(CP_UTF8, text);
    if (!wide) {
        return std::nullopt;
    }
    return FromWide(to, *wide);
}

}  // namespace orvane::platform
