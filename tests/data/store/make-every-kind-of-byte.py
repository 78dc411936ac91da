#!/usr/bin/env python3
"""Writes every-kind-of-byte.txt: a day file holding every kind of byte a day file may hold.

Run from anywhere: python3 tests/data/store/make-every-kind-of-byte.py
The output is deterministic; the committed file is what this script writes.
Python's "cp932" codec is the Windows code page 932 table, the same one the program uses.
"""
from pathlib import Path


def cp932(text: str) -> bytes:
    return text.encode("cp932")


parts = [
    # Japanese text with CR LF line breaks, full-width and half-width characters.
    cp932("ひよみ帳のテスト：今日は晴れ。日記をつける。\r\n"),
    cp932("ﾊﾝｶｸｶﾀｶﾅ と ＡＢＣ、①②③、㈱、～\r\n"),
    # A line ended by a lone LF, then one ended by a lone CR, then CR LF again.
    b"LF only line\n",
    b"CR only line\r",
    b"after the lone CR\r\n",
    # Zero bytes inside a line and a line made only of zero bytes.
    b"zero\x00byte\x00\x00inside\r\n",
    b"\x00\x00\x00\r\n",
    # Bytes without a character in the code page.
    b"undecodable: \x80 \xa0 \xfd \xfe \xff\r\n",
    # Duplicate codes: NEC row 13 and NEC-selected IBM kanji, each beside its canonical code.
    b"NEC \x87\x90 JIS \x81\xe0 / NEC-IBM \xed\x40 IBM \xfa\x5c\r\n",
    # Tab and Ctrl-Z are ordinary bytes.
    b"tab\there, Ctrl-Z\x1ahere\r\n",
    # Lead bytes that no trail byte follows: before LF, before a space, before CR LF.
    b"lead before LF \x81\n",
    b"lead before space \x82 x\r\n",
    b"lead before CR LF \x88\r\n",
    # A well-formed pair without a character, and the user-defined area.
    b"no character \x85\x40, user-defined \xf0\x40\xf9\xfc\r\n",
]

# A line of exactly 5000 bytes without a line break inside, mixing double-byte and ASCII.
long_line = b""
unit = cp932("日記") + b"ab"
while len(long_line) + len(unit) <= 5000:
    long_line += unit
long_line += b"z" * (5000 - len(long_line))
assert len(long_line) == 5000
parts.append(long_line + b"\r\n")

# The file ends with a lone lead byte and no line break.
parts.append(cp932("最後") + b"\x82")

out = Path(__file__).with_name("every-kind-of-byte.txt")
out.write_bytes(b"".join(parts))
print(f"{out}: {out.stat().st_size} bytes")
