#!/usr/bin/env python3
"""Generates ui/text/big5_gb_table.cpp, the Big5 to GB2312 table behind Big5ToGB.

Not part of the normal build: the generated file is committed. Run it from the repository
root after changing the rules below:

    python3 tools/gen_big5_table.py            # writes ui/text/big5_gb_table.cpp
    python3 tools/gen_big5_table.py --check    # only prints the counts
    python3 tools/gen_big5_table.py --verify   # fails when the committed file differs

It needs Debian's opencc (for opencc_dict) and libopencc-data (TSCharacters.ocd2) and installs
them with apt-get when they are missing. Character sets come from glibc's iconv, called through
ctypes: Python's own big5 codec decodes a few positions differently from glibc.

The rules, for every one of the 94 x 157 positions (lead A1..FE, trail 40..7E and A1..FE):
  * Only the standard Big5 ranges A140-A3BF, A440-C67E and C940-F9D5 hold characters; every
    other position, and any position glibc cannot decode, is 0x2020 (two blanks).
  * An ideograph (CJK ideograph by its Unicode name, taken in its NFC form, so the
    compatibility duplicate at C94A becomes U+5140) maps to itself when GB2312 has it, else to
    the first simplified form in OpenCC's TSCharacters that GB2312 has, else to 0x2020.
  * Any other character is a symbol: its own GB2312 code; else the GB2312 position that GBK
    gives it; else a look-alike from LOOK_ALIKES; else its NFKC form when GB2312 has that (an
    ASCII result taken in its full-width form); else 0x2020. A1A1 (ideographic space) and A3AE
    (full-width full stop) are never emitted.
  * OVERRIDES win over everything: 0xB5DB (著) gives 0xD7C5 (着), the form in everyday use.

With glibc 2.36, OpenCC 1.1.6 and Unicode data 14.0.0 (Debian 12) this gives 7,111 mapped
positions and 7,647 of 0x2020; the tests in tests/ui_text check those counts and the rows
the patcher's texts depend on.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

STANDARD_RANGES = [(0xA140, 0xA3BF), (0xA440, 0xC67E), (0xC940, 0xF9D5)]
NO_COUNTERPART = 0x2020
NEVER_EMITTED = {0xA1A1, 0xA3AE}
LOOK_ALIKES = {
    "\u2027": "\u30fb",  # ‧ hyphenation point -> ・ (A1A4)
    "\u2022": "\u30fb",  # • bullet -> ・
    "\ufe51": "\u3001",  # ﹑ small ideographic comma -> 、
    "\uff64": "\u3001",  # ､ half-width ideographic comma -> 、
    "\u223c": "\uff5e",  # ∼ tilde operator -> ～
    "\u00af": "\uffe3",  # ¯ macron -> ￣
    "\u203e": "\uffe3",  # ‾ overline -> ￣
    "\u2215": "\uff0f",  # ∕ division slash -> ／
    "\ufe68": "\uff3c",  # ﹨ small reverse solidus -> ＼
    "\u00a5": "\uffe5",  # ¥ yen sign -> ￥
    "\u2252": "\u2248",  # ≒ approximately equal -> ≈
    "\u2266": "\u2264",  # ≦ -> ≤
    "\u2267": "\u2265",  # ≧ -> ≥
    "\u2295": "\u2299",  # ⊕ -> ⊙
    "\u301d": "\u201c",  # 〝 -> “
    "\u301e": "\u201d",  # 〞 -> ”
    "\u2035": "\u2018",  # ‵ -> ‘
}
OVERRIDES = {0xB5DB: 0xD7C5}  # 著 -> 着
TS_CHARACTERS = "/usr/share/opencc/TSCharacters.ocd2"
ROWS = 0xFE - 0xA1 + 1
COLUMNS = 157
ENTRIES = ROWS * COLUMNS


class Iconv:
    """One glibc iconv conversion, from `source` to `target`."""

    def __init__(self, source, target):
        self._libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self._libc.iconv_open.restype = ctypes.c_void_p
        self._libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self._libc.iconv.restype = ctypes.c_size_t
        self._libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                                     ctypes.POINTER(ctypes.c_size_t),
                                     ctypes.POINTER(ctypes.c_char_p),
                                     ctypes.POINTER(ctypes.c_size_t)]
        self._cd = self._libc.iconv_open(target.encode(), source.encode())
        if self._cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"iconv_open({source} -> {target}) failed")

    def __call__(self, data):
        """The converted bytes, or None when iconv rejects or only partly converts `data`."""
        self._libc.iconv(self._cd, None, None, None, None)  # reset the shift state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(64)
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(64)
        result = self._libc.iconv(self._cd, ctypes.byref(inptr), ctypes.byref(inleft),
                                  ctypes.byref(outptr), ctypes.byref(outleft))
        if result == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        return outbuf.raw[:64 - outleft.value]


def EnsurePackages():
    if shutil.which("opencc_dict") and os.path.exists(TS_CHARACTERS):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends", "opencc",
                           "libopencc-data"], check=True)


def LoadTsCharacters():
    """Traditional character -> its simplified forms, in OpenCC's order."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "ts.txt")
        subprocess.run(["opencc_dict", "-i", TS_CHARACTERS, "-o", out, "-f", "ocd2", "-t",
                        "text"], check=True)
        table = {}
        with open(out, encoding="utf-8") as f:
            for line in f:
                key, _, values = line.rstrip("\n").partition("\t")
                table[key] = values.split(" ")
        return table


class Tables:
    def __init__(self):
        self.big5 = Iconv("BIG5", "UTF-32LE")
        self.gb2312 = Iconv("UTF-32LE", "GB2312")
        self.gb2312_decode = Iconv("GB2312", "UTF-32LE")
        self.gbk = Iconv("UTF-32LE", "GBK")

    def Decode(self, code):
        out = self.big5(bytes([code >> 8, code & 0xFF]))
        if out is None or len(out) != 4:
            return None
        return out.decode("utf-32-le")

    def Gb2312(self, ch):
        """The two-byte GB2312 code of the single character `ch`, or None."""
        if len(ch) != 1:
            return None
        out = self.gb2312(ch.encode("utf-32-le"))
        if out is None or len(out) != 2:
            return None
        return out[0] << 8 | out[1]

    def GbkPositionInGb2312(self, ch):
        """The code GBK gives `ch` when that code is a position GB2312 defines, or None."""
        out = self.gbk(ch.encode("utf-32-le"))
        if out is None or len(out) != 2:
            return None
        if not (0xA1 <= out[0] <= 0xFE and 0xA1 <= out[1] <= 0xFE):
            return None
        if self.gb2312_decode(out) is None:
            return None
        return out[0] << 8 | out[1]


def IsIdeograph(ch):
    # The word IDEOGRAPH, not IDEOGRAPHIC: CJK UNIFIED IDEOGRAPH-xxxx, CJK COMPATIBILITY
    # IDEOGRAPH-xxxx and the enclosed ideographs such as CIRCLED IDEOGRAPH CORRECT, which
    # therefore never fall back to their NFKC form. Punctuation such as IDEOGRAPHIC COMMA is a
    # symbol.
    return "IDEOGRAPH" in unicodedata.name(ch, "").replace("-", " ").split()


def MapIdeograph(ch, tables, ts):
    ch = unicodedata.normalize("NFC", ch)
    code = tables.Gb2312(ch)
    if code is not None:
        return code
    for simplified in ts.get(ch, []):
        code = tables.Gb2312(simplified)
        if code is not None:
            return code
    return NO_COUNTERPART


def MapSymbol(ch, tables):
    code = tables.Gb2312(ch)
    if code is None:
        code = tables.GbkPositionInGb2312(ch)
    if code is None and ch in LOOK_ALIKES:
        code = tables.Gb2312(LOOK_ALIKES[ch])
    if code is None:
        compat = unicodedata.normalize("NFKC", ch)
        if len(compat) == 1 and 0x21 <= ord(compat) <= 0x7E:
            compat = chr(ord(compat) + 0xFEE0)
        code = tables.Gb2312(compat)
    if code is None or code in NEVER_EMITTED:
        return NO_COUNTERPART
    return code


def BuildTable():
    EnsurePackages()
    tables = Tables()
    ts = LoadTsCharacters()
    table = [NO_COUNTERPART] * ENTRIES
    for lead in range(0xA1, 0xFF):
        trails = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
        for column, trail in enumerate(trails):
            code = lead << 8 | trail
            index = (lead - 0xA1) * COLUMNS + column
            if not any(low <= code <= high for low, high in STANDARD_RANGES):
                continue
            ch = tables.Decode(code)
            if ch is None:
                continue
            if code in OVERRIDES:
                table[index] = OVERRIDES[code]
            elif IsIdeograph(unicodedata.normalize("NFC", ch)):
                table[index] = MapIdeograph(ch, tables, ts)
            else:
                table[index] = MapSymbol(ch, tables)
    return table


def RenderSource(table):
    lines = [
        "// Generated by tools/gen_big5_table.py; do not edit. Rerun the generator instead.",
        "// Big5 position (lead A1..FE, trail 40..7E then A1..FE) -> GB2312 code, high byte",
        "// first; 0x2020 where the character has no counterpart.",
        "",
        '#include "ui/text/big5.h"',
        "",
        "namespace orvane::text {",
        "",
        "// clang-format off",
        "const std::array<std::uint16_t, kBig5TableSize> Big5GBTable = {{",
    ]
    for lead in range(ROWS):
        lines.append(f"    // lead byte {0xA1 + lead:02X}")
        row = table[lead * COLUMNS:(lead + 1) * COLUMNS]
        for start in range(0, COLUMNS, 10):
            chunk = row[start:start + 10]
            lines.append("    " + " ".join(f"0x{v:04X}," for v in chunk))
    lines += ["}};", "// clang-format on", "", "}  // namespace orvane::text", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="print the counts only")
    parser.add_argument("--verify", action="store_true",
                        help="compare with the existing output file instead of writing it")
    parser.add_argument("--output", default="ui/text/big5_gb_table.cpp")
    args = parser.parse_args()
    table = BuildTable()
    mapped = sum(1 for v in table if v != NO_COUNTERPART)
    print(f"{mapped} mapped, {ENTRIES - mapped} without counterpart "
          f"(Unicode data {unicodedata.unidata_version})")
    if args.check:
        return
    source = RenderSource(table)
    if args.verify:
        with open(args.output, encoding="ascii", newline="") as f:
            if f.read() != source:
                sys.exit(f"{args.output} differs from what the rules give")
        print(f"{args.output} is up to date")
        return
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(source)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
