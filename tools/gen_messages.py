#!/usr/bin/env python3
"""Writes the message catalogue's C++ from ui/text/messages.toml.

Run by the build (ui/text/CMakeLists.txt) on the build machine, for every build:

    gen_messages.py TABLE GOLDEN OUTDIR

writes OUTDIR/message_id.h (enum class MessageId) and OUTDIR/message_rows.cpp (the rows
behind GetText). It fails, naming the row, when a text cannot be stored as it must be (a
character without a Big5 form, English that is not ASCII, a placeholder its args do not
name) or when a traditional or English form differs from the bytes GOLDEN fixes.
"""

import os
import re
import sys
import tomllib

KEYS = {"note", "args", "zh-TW", "en", "en-one", "zh-CN-from", "form"}
FORMS = {"three", "english", "big5"}
COUNT = "{count}"
PLACE = re.compile(r"%([1-9])")
IDENTIFIER = re.compile(r"[A-Z][A-Za-z0-9]*\Z")
# The count GetText is given for the golden rows of a text that takes one.
GOLDEN_NUMBERS = (1, 12)


class RowError(Exception):
    pass


def encode_big5(name, key, text):
    out = bytearray()
    for i, ch in enumerate(text):
        try:
            out += ch.encode("big5")
        except UnicodeEncodeError:
            raise RowError(
                f"[{name}] {key}: the character {ch!r} (U+{ord(ch):04X}) at {i} has no Big5 form"
            ) from None
    return bytes(out)


def encode_ascii(name, key, text):
    for i, ch in enumerate(text):
        if ord(ch) > 0x7E or (ord(ch) < 0x20 and ch != "\n"):
            raise RowError(f"[{name}] {key}: {ch!r} (U+{ord(ch):04X}) at {i} is not ASCII")
    return text.encode("ascii")


def split_count(name, key, text, encode):
    """(head, tail, counted), encoded; split before encoding, so a trail byte of Big5 that
    happens to be '{' is never taken for the place of the count."""
    n = text.count(COUNT)
    if n > 1:
        raise RowError(f"[{name}] {key}: {COUNT} more than once")
    if n == 0:
        return (encode(name, key, text), b"", False)
    head, tail = text.split(COUNT)
    return (encode(name, key, head), encode(name, key, tail), True)


def check_places(name, key, text, args):
    used = {int(d) for d in PLACE.findall(text)}
    wanted = set(range(1, len(args) + 1))
    if used != wanted:
        have = ", ".join(f"%{d}" for d in sorted(used)) or "none"
        raise RowError(
            f"[{name}] {key}: uses {have}, but args names {len(args)} (%1 to %{len(args)})"
            if args
            else f"[{name}] {key}: uses {have}, but the row has no args"
        )


def read_rows(path):
    with open(path, "rb") as f:
        try:
            table = tomllib.load(f)
        except tomllib.TOMLDecodeError as e:
            raise RowError(f"not a valid table: {e}") from None
    rows = []
    for name, row in table.items():
        if not isinstance(row, dict):
            raise RowError(f"{name} = ...: every message is a table [{name}]")
        if not IDENTIFIER.match(name):
            raise RowError(f"[{name}]: an identifier is a C++ name in PascalCase")
        unknown = set(row) - KEYS
        if unknown:
            raise RowError(f"[{name}]: unknown key {', '.join(sorted(unknown))}")
        for key, value in row.items():
            if key == "args":
                if not isinstance(value, list) or not all(isinstance(a, str) for a in value):
                    raise RowError(f"[{name}] args: a list of texts")
            elif not isinstance(value, str):
                raise RowError(f"[{name}] {key}: a text in double quotes")
        rows.append((name, row))
    if not rows:
        raise RowError("no message")
    return rows


def build_row(name, row):
    form = row.get("form", "three")
    if form not in FORMS:
        raise RowError(f"[{name}] form: one of {', '.join(sorted(FORMS))}")
    args = row.get("args", [])
    if len(args) > 9:
        raise RowError(f"[{name}] args: at most 9")
    needed = {"three": ("zh-TW", "en"), "english": ("en",), "big5": ("zh-TW",)}[form]
    allowed = set(needed) | ({"zh-CN-from", "en-one"} if form == "three" else set())
    for key in needed:
        if key not in row:
            raise RowError(f"[{name}]: no {key}")
    for key in ("zh-TW", "en", "en-one", "zh-CN-from"):
        if key in row and key not in allowed:
            raise RowError(f"[{name}] {key}: not for a text of form {form}")
    if form != "three" and args:
        raise RowError(f"[{name}] args: a text in one form takes none")
    texts = {}
    for key in ("zh-TW", "zh-CN-from", "en", "en-one"):
        if key not in row:
            continue
        text = row[key]
        if not text:
            raise RowError(f"[{name}] {key}: empty")
        if form == "three":
            check_places(name, key, text, args)
        encode = encode_ascii if key.startswith("en") else encode_big5
        texts[key] = split_count(name, key, text, encode)
    counted = [key for key, text in texts.items() if text[2]]
    if counted and form != "three":
        raise RowError(f"[{name}] {counted[0]}: a text in one form takes no {COUNT}")
    if counted and args:
        # FormatText, which puts arguments in, is given no count.
        raise RowError(f"[{name}] {counted[0]}: a text takes {COUNT} or args, not both")
    if "en-one" in texts and not texts["en"][2]:
        raise RowError(f"[{name}] en-one: only for an English text with {COUNT}")
    return {
        "name": name,
        "note": row.get("note", ""),
        "args": args,
        "form": form,
        "traditional": texts.get("zh-TW", (b"", b"", False)),
        "simplifiedFrom": texts.get("zh-CN-from", texts.get("zh-TW", (b"", b"", False))),
        "english": texts.get("en", (b"", b"", False)),
        "englishOne": texts.get("en-one", texts.get("en", (b"", b"", False))),
    }


def filled(text, number):
    head, tail, counted = text
    return head + str(number).encode("ascii") + tail if counted else head


def read_golden(path):
    golden = {}
    with open(path, encoding="ascii") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 6:
                raise RowError(f"{path}:{n}: {len(fields)} fields, not 6")
            golden[(fields[0], int(fields[1]))] = (n, fields[2:])
    return golden


def check_golden(rows, golden, path):
    """The traditional and English forms against the fixed bytes; the simplified one is made
    when shown, so the catalogue's test checks it."""
    names = {r["name"] for r in rows}
    for (name, _), (line, _) in sorted(golden.items(), key=lambda g: g[1][0]):
        if name not in names:
            raise RowError(f"no row [{name}], whose bytes {path}:{line} fixes")
    for r in rows:
        for number in GOLDEN_NUMBERS:
            key = (r["name"], number)
            if key not in golden:
                continue
            line, forms = golden[key]
            if r["form"] == "three":
                english = r["englishOne"] if number == 1 else r["english"]
                mine = {0: ("t", filled(r["traditional"], number)), 2: ("n", filled(english, number))}
            elif r["form"] == "english":
                mine = {i: ("n", r["english"][0]) for i in range(4)}
            else:
                mine = {i: ("t", r["traditional"][0]) for i in range(4)}
            for i, (enc, data) in mine.items():
                fixed = forms[i]
                made = f"{enc}:{data.hex().upper()}"
                if made != fixed:
                    lang = "tsn0"[i]
                    raise RowError(
                        f"[{r['name']}] the text for language {lang} (count {number}) is not "
                        f"the one {path}:{line} fixes:\n  fixed {fixed}\n  made  {made}"
                    )


def cpp_bytes(data):
    """A C++ string literal of `data`: printable ASCII as it is, other bytes escaped, and the
    literal split where a digit would run into a hex escape."""
    out = ['"']
    escaped = False
    for b in data:
        ch = chr(b)
        if 0x20 <= b <= 0x7E and ch not in '"\\':
            if escaped and ch in "0123456789abcdefABCDEF":
                out.append('" "')
            out.append(ch)
            escaped = False
        elif ch in '"\\':
            out.append("\\" + ch)
            escaped = False
        elif ch == "\n":
            out.append("\\n")
            escaped = False
        else:
            out.append(f"\\x{b:02X}")
            escaped = True
    out.append('"')
    return "".join(out)


def cpp_form(text):
    head, tail, counted = text
    return f"{{{cpp_bytes(head)}, {cpp_bytes(tail)}, {'true' if counted else 'false'}}}"


def comment(text):
    return text.replace("\\", "/").replace("\n", " ")


HEADER = "// Generated by tools/gen_messages.py from ui/text/messages.toml: edit the table.\n"


def write_id_header(rows, path):
    lines = [HEADER, "#pragma once", "", "#include <cstddef>", "", "namespace orvane::text {", ""]
    lines.append("// The player's texts, by the identifiers of ui/text/messages.toml.")
    lines.append("enum class MessageId {")
    for r in rows:
        what = r["note"]
        if r["args"]:
            places = ", ".join(f"%{i} {a}" for i, a in enumerate(r["args"], 1))
            what = f"{what}; {places}" if what else places
        lines.append(f"    {r['name']},{'  // ' + comment(what) if what else ''}")
    lines.append("};")
    lines.append("")
    lines.append(f"inline constexpr std::size_t kMessageCount = {len(rows)};")
    lines.append("")
    lines.append("}  // namespace orvane::text")
    write(path, "\n".join(lines) + "\n")


def write_rows(rows, path):
    forms = {"three": "MessageForm::Three", "english": "MessageForm::English", "big5": "MessageForm::Big5"}
    lines = [HEADER, '#include "ui/text/message_rows.h"', "", "namespace orvane::text {", ""]
    lines.append("const std::array<MessageRow, kMessageCount> kMessageRows = {{")
    for r in rows:
        lines.append(f"    {{\"{r['name']}\", {forms[r['form']]}, {len(r['args'])},")
        lines.append(f"     {cpp_form(r['traditional'])},")
        lines.append(f"     {cpp_form(r['simplifiedFrom'])},")
        lines.append(f"     {cpp_form(r['english'])},")
        lines.append(f"     {cpp_form(r['englishOne'])}}},")
    lines.append("}};")
    lines.append("")
    lines.append("}  // namespace orvane::text")
    write(path, "\n".join(lines) + "\n")


def write(path, content):
    # Only when it changed, so that an edit of one text recompiles what it must and no more.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    table, golden_path, outdir = argv[1:]
    try:
        rows = [build_row(name, row) for name, row in read_rows(table)]
        check_golden(rows, read_golden(golden_path), golden_path)
    except RowError as e:
        print(f"{table}: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"gen_messages.py: {e}", file=sys.stderr)
        return 1
    write_id_header(rows, f"{outdir}/message_id.h")
    write_rows(rows, f"{outdir}/message_rows.cpp")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
