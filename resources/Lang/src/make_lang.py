#!/usr/bin/env python3
"""Builds the language files Lang/<Language>.ini from the text tables beside this script.

Each *.tsv table holds one key per line: the key, then its text in every language in
the order of LANGUAGES. A line with only the key and one text is the same in every
language (glyph-only buttons, separators, sizes). Lines starting with '#' and blank
lines are ignored. The output is UTF-16LE with BOM and CR LF line ends, one section
named like the language, keys in table order, so every file holds the same keys.

Run it after editing a table:  python3 resources/Lang/src/make_lang.py
"""
import pathlib
import sys

LANGUAGES = ["English", "ChineseTraditional", "ChineseSimplified", "Japanese", "German",
             "Russian", "Korean", "Polish", "Spanish", "French", "Portuguese"]
# Windows character-set code of each language's script and a font the Linux packages provide.
CHARSET = {"English": 0, "ChineseTraditional": 136, "ChineseSimplified": 134, "Japanese": 128,
           "German": 0, "Russian": 204, "Korean": 129, "Polish": 238, "Spanish": 0,
           "French": 0, "Portuguese": 0}
CJK = {"ChineseTraditional", "ChineseSimplified", "Japanese", "Korean"}

HERE = pathlib.Path(__file__).resolve().parent


def read_tables():
    rows = []
    seen = set()
    for table in sorted(HERE.glob("*.tsv")):
        for number, line in enumerate(table.read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            key = cells[0].strip()
            where = f"{table.name}:{number}"
            if key in seen:
                sys.exit(f"{where}: key {key} appears twice")
            seen.add(key)
            if len(cells) == 2:
                texts = [cells[1]] * len(LANGUAGES)
            elif len(cells) == len(LANGUAGES) + 1:
                texts = cells[1:]
            else:
                sys.exit(f"{where}: {key} has {len(cells) - 1} texts, expected 1 or {len(LANGUAGES)}")
            rows.append((key, [t.strip() for t in texts]))
    return rows


def main():
    rows = read_tables()
    out_dir = HERE.parent
    for i, lang in enumerate(LANGUAGES):
        font = "WenQuanYi Micro Hei" if lang in CJK else "DejaVu Sans"
        lines = [f"[{lang}]", f"Font->Charset={CHARSET[lang]}", f"Font->Name={font}"]
        lines += [f"{key}={texts[i]}" for key, texts in rows]
        data = ("\r\n".join(lines) + "\r\n").encode("utf-16-le")
        (out_dir / f"{lang}.ini").write_bytes(b"\xff\xfe" + data)
    print(f"{len(rows)} keys written for {len(LANGUAGES)} languages")


if __name__ == "__main__":
    main()
