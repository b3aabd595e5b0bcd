#!/usr/bin/env python3
"""The catalogue generator refuses a table it cannot store as the players need it, naming the
row; run by ctest as ui_text.generator."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATOR = os.path.join(ROOT, "tools", "gen_messages.py")

GOLDEN = "# fixed\nFixed\t1\tt:A8E4A5A6\ts:C6E4CBFC\tn:4F74686572\t0:\n"
FIXED = '[Fixed]\nzh-TW = "其它"\nen = "Other"\n'


def run(table, golden=GOLDEN):
    with tempfile.TemporaryDirectory() as d:
        paths = {n: os.path.join(d, n) for n in ("t.toml", "g.golden")}
        with open(paths["t.toml"], "w", encoding="utf-8") as f:
            f.write(table)
        with open(paths["g.golden"], "w", encoding="ascii") as f:
            f.write(golden)
        p = subprocess.run([sys.executable, GENERATOR, paths["t.toml"], paths["g.golden"], d],
                           capture_output=True, text=True)
        made = {}
        for n in ("message_id.h", "message_rows.cpp"):
            if os.path.exists(os.path.join(d, n)):
                with open(os.path.join(d, n), encoding="utf-8") as f:
                    made[n] = f.read()
        return p.returncode, p.stderr, made


class Refusals(unittest.TestCase):
    CASES = [
        ("no Big5 form", FIXED + '[Bad]\nzh-TW = "简体"\nen = "x"\n',
         "[Bad] zh-TW: the character '简' (U+7B80) at 0 has no Big5 form"),
        ("emoji", FIXED + '[Bad]\nzh-TW = "好😀"\nen = "x"\n', "[Bad] zh-TW: the character"),
        ("English not ASCII", FIXED + '[Bad]\nzh-TW = "好"\nen = "caf\u00e9"\n',
         "[Bad] en: 'é' (U+00E9) at 3 is not ASCII"),
        ("a place args do not name", FIXED + '[Bad]\nzh-TW = "%1 好"\nen = "%1 x"\n',
         "[Bad] zh-TW: uses %1, but the row has no args"),
        ("a place missing in one form",
         FIXED + '[Bad]\nargs = ["a", "b"]\nzh-TW = "%1 好 %2"\nen = "%1 x"\n',
         "[Bad] en: uses %1, but args names 2"),
        ("the count twice", FIXED + '[Bad]\nzh-TW = "{count}好{count}"\nen = "x"\n',
         "[Bad] zh-TW: {count} more than once"),
        ("singular without a count", FIXED + '[Bad]\nzh-TW = "好"\nen = "x"\nen-one = "y"\n',
         "[Bad] en-one: only for an English text with {count}"),
        ("a count in one form", FIXED + '[Bad]\nform = "english"\nen = "{count} x"\n',
         "[Bad] en: a text in one form takes no {count}"),
        ("a count and args", FIXED + '[Bad]\nargs = ["a"]\nzh-TW = "%1 {count}"\nen = "%1"\n',
         "[Bad] zh-TW: a text takes {count} or args, not both"),
        ("unknown key", FIXED + '[Bad]\nzh-TW = "好"\nen = "x"\nzh-HK = "好"\n',
         "[Bad]: unknown key zh-HK"),
        ("no English", FIXED + '[Bad]\nzh-TW = "好"\n', "[Bad]: no en"),
        ("empty text", FIXED + '[Bad]\nzh-TW = ""\nen = "x"\n', "[Bad] zh-TW: empty"),
        ("not a C++ name", FIXED + '[bad-name]\nzh-TW = "好"\nen = "x"\n', "[bad-name]: an identifier"),
        ("args on one form", FIXED + '[Bad]\nform = "english"\nargs = ["a"]\nen = "%1"\n',
         "[Bad] args: a text in one form takes none"),
        ("duplicate row", FIXED + FIXED, "not a valid table"),
        ("bytes differ from the fixed ones", '[Fixed]\nzh-TW = "其他"\nen = "Other"\n',
         "[Fixed] the text for language t (count 1) is not the one"),
        ("English differs", '[Fixed]\nzh-TW = "其它"\nen = "Others"\n',
         "[Fixed] the text for language n (count 1)"),
        ("a fixed message gone", '[Other]\nzh-TW = "其它"\nen = "Other"\n',
         "no row [Fixed], whose bytes"),
    ]

    def test_refused_with_the_row_named(self):
        for what, table, message in self.CASES:
            with self.subTest(what):
                rc, err, made = run(table)
                self.assertEqual(rc, 1, err)
                self.assertIn(message, err)
                self.assertEqual(made, {})

    def test_a_good_table(self):
        rc, err, made = run(FIXED + '[Count]\nzh-TW = "還有{count}個"\nen = "{count}s"\n'
                            'en-one = "{count}"\nzh-CN-from = "還有"\n'
                            '[Quote]\nargs = ["a"]\nzh-TW = "「%1」\\n許"\nen = "\\"%1\\"\\\\"\n')
        self.assertEqual(rc, 0, err)
        self.assertIn("    Fixed,\n    Count,\n    Quote,  // %1 a\n", made["message_id.h"])
        self.assertIn("kMessageCount = 3;", made["message_id.h"])
        rows = made["message_rows.cpp"]
        # 還 C1D9, 有 A6B3: a digit after an escape starts a new literal; 許 ends in a backslash.
        self.assertIn('{"\\xC1\\xD9\\xA6\\xB3", "\\xAD\\xD3", true}', rows)
        self.assertIn('{"\\xA1u%1\\xA1v\\n\\xB3\\\\", "", false}', rows)
        self.assertIn('{"\\"%1\\"\\\\", "", false}', rows)
        # The plural and the singular English forms, each the count and what follows it.
        self.assertIn('{"", "s", true},\n     {"", "", true}}', rows)


if __name__ == "__main__":
    unittest.main()
