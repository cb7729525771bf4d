#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: the bundled course's real
files (with the selector byte the targets take from the end) and small
broken files made by hand.

usage: make_seeds.py COURSE_DIR SOURCE_DIR OUT_DIR
  COURSE_DIR  the compiled course (build/course)
  SOURCE_DIR  the source tree (for the course and the compiler's fixture)
  OUT_DIR     seeds go to OUT_DIR/<target>/
Merge them into tests/fuzz/<target>/corpus with libFuzzer's -merge=1.
"""
import os
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    course, source, out = sys.argv[1:]

    def real(name):
        with open(os.path.join(course, name), "rb") as f:
            return f.read()

    def src(rel):
        with open(os.path.join(source, rel), "rb") as f:
            return f.read()

    def seed(target, name, data):
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    def sel(*values):
        return bytes(values)

    # ---- catalogue: 12 records of 553 bytes, then the exercise (selector)
    cat = real("GF_EXA.DAT")
    for r in range(12):
        seed("catalogue", "bundled-%02d" % r, cat + sel(r))

    def record(letters, solution, codes):
        rec = bytearray(553)
        for off, cap, text in ((0, 40, letters), (41, 255, solution), (297, 255, codes)):
            rec[off] = min(len(text), 255)
            rec[off + 1:off + 1 + min(len(text), cap)] = text[:cap]
        return bytes(rec)

    seed("catalogue", "empty", b"")
    seed("catalogue", "short-record", cat[:552] + sel(0))
    seed("catalogue", "eleven-records", cat[:553 * 11] + sel(11))
    seed("catalogue", "lengths-ff", b"\xff" * 553 * 12 + sel(3))
    seed("catalogue", "no-blank", record(b"b|v", b"", b"") * 12 + sel(0))
    seed("catalogue", "many-blanks", record(b"b|v", b"b" * 255, b"1  " * 85) * 12 + sel(1))
    seed("catalogue", "odd-letters", record(b"||\xfc|", b"\xfc_\x00", b"\xfe5b99e0  ") * 12 + sel(4))
    seed("catalogue", "accents", record(b"'|^", b"' ^", b"71 72b\xfe0") * 12 + sel(8))

    # ---- exercise texts: sections closed by a line of 0xFE
    texts = real("GF_EJER.TXT")
    for r in (0, 4, 8, 10, 11):
        seed("exercise_text", "bundled-%02d" % r, texts + sel(r))
    seed("exercise_text", "empty", sel(0))
    seed("exercise_text", "unclosed", b"Ha_\xa1a una _ez.\r\n" + sel(0))
    seed("exercise_text", "unclosed-last", texts.rsplit(b"\xfe", 1)[0] + sel(11))
    seed("exercise_text", "only-ends", b"\xfe\r\n" * 13 + sel(5))
    seed("exercise_text", "long-line", b"_" * 300 + b"\r\n\xfe\r\n" + sel(0))
    seed("exercise_text", "full-page-blanks", (b"_ " * 120 + b"\r\n") * 20 + b"\xfe\r\n" + sel(1))
    seed("exercise_text", "lf-cr-eof", b"a_b\nc_d\re_f\r\n\x1a_g\r\n\xfe\r\n" + sel(2))
    seed("exercise_text", "marks", b"\xfd" * 7 + b"a\xfdb\xfd\xfa\xfa==\xfa\r\n\xfe\r\n" + sel(9))
    seed("exercise_text", "breaks", (b"\xfa" * 40 + b"_\r\n") * 4 + b"\xfe\r\n" + sel(3))

    # ---- page background: 4000 bytes of screen
    screen = real("GF_PRES.SCR")
    for r in (0, 8):
        seed("screen_file", "bundled-%02d" % r, screen + sel(r))
    seed("screen_file", "empty", sel(0))
    seed("screen_file", "short", screen[:3999] + sel(0))
    seed("screen_file", "long", screen * 2 + sel(0))
    seed("screen_file", "blanks-everywhere", b"_\x1f" * 2000 + sel(2))
    seed("screen_file", "mark-colours", b"\xfd\x74" * 2000 + sel(9))

    # ---- saved exercise: one byte
    for name, data in (("zero", b"\x00"), ("last", b"\x0b"), ("past-end", b"\x0c"), ("ff", b"\xff"),
                       ("empty", b""), ("two-bytes", b"\x02\x05"), ("text", b"3\r\n")):
        seed("paused", name, data)

    # ---- rule cards: 512-byte records; selector2 = blank, selector = exercise
    rules = real("REGLAS.DAT")
    for blank, r in ((1, 0), (5, 4), (3, 8), (2, 10), (1, 11)):
        seed("rules", "bundled-%02d-%d" % (r, blank), rules + sel(blank, r))
    seed("rules", "empty", sel(1, 0))
    seed("rules", "ten-records", rules[:5120] + sel(7, 2))
    seed("rules", "half-record", rules[:700] + sel(1, 0))
    rec = bytearray(b"\xff" * 512)
    rec[256 + 100] = 0xFE
    seed("rules", "lengths-ff", bytes(rec) * 140 + sel(4, 6))
    rec = bytearray(512)
    rec[0] = 3
    rec[1:4] = b"\xfd\xfa="
    rec[256] = 5
    rec[257:262] = b"\xfe\xfe \xfe "
    seed("rules", "separators", bytes(rec) * 140 + sel(9, 3))

    # ---- practices: sections after empty lines, answer key first
    prac = real("GF_PRAC.TXT")
    for record_number, r in ((1, 0), (40, 4), (75, 8), (99, 10), (135, 1)):
        seed("practice", "bundled-%03d-%02d" % (record_number, r), prac + sel(record_number, r))
    seed("practice", "empty", sel(1, 0))
    seed("practice", "no-empty-lines", b"bbv\r\nHa_\xa1a _ez _arco\r\n" + sel(1, 0))
    seed("practice", "short-key", b"\r\nb\r\n_ _ _ _ _ _\r\n" + sel(2, 1))
    seed("practice", "long-key", b"\r\n" + b"b" * 255 + b"\r\n_ _\r\n" + sel(2, 0))
    seed("practice", "many-rows", b"\r\nbvbv\r\n" + (b"_ " * 100 + b"\r\n") * 30 + sel(2, 3))
    seed("practice", "accents", b"\r\n' ^+\r\n\xfda\xfd \xfde\xfd \xfdu\xfd \xfdm\xfd\r\n" + sel(2, 8))
    seed("practice", "only-empty-lines", b"\r\n" * 200 + sel(139, 5))

    # ---- help pages
    for name in ("Ejerc1.Hlp", "Ejerc9.Hlp", "GF_PRAC.HLP"):
        seed("help", "bundled-" + name, real(name))
    seed("help", "empty", b"")
    seed("help", "escapes", b"#24#25#26#27 ## #9 #\r\n#\r\n#0\r\n#35#35#35\r\n")
    seed("help", "long-lines", (b"x" * 200 + b"\r\n") * 3)
    seed("help", "many-lines", b"".join(b"linea %d\r\n" % i for i in range(150)))
    seed("help", "lf-only-eof", b"uno\ndos\ntres\x1acuatro\r\n")
    seed("help", "controls", bytes(range(0, 32)) + b"\r\n" + bytes(range(128, 256)))

    # ---- pictures: selector = picture + 5 * adapter
    pictures = ("N#1.Fts", "Diploma.Fts", "Saludo.Fts", "Libro.Fts", "Caballo.Fts")
    for p, name in enumerate(pictures):
        seed("picture", "bundled-%d-vga" % p, real(name) + sel(p))
    seed("picture", "bundled-0-cga", real(pictures[0]) + sel(10))
    seed("picture", "bundled-1-herc", real(pictures[1]) + sel(16))
    seed("picture", "empty", sel(0))
    seed("picture", "one-line", b"0123456789:;<=>?\r\n" + sel(1))
    seed("picture", "wide", b"9" * 1000 + b"\r\n" + b"12" * 500 + b"\r\nlast\r\n" + sel(7))
    seed("picture", "tall", b"5\r\n" * 600 + sel(3))
    seed("picture", "high-bytes", bytes(range(32, 256)) + b"\r\n" + bytes(range(255, 31, -1)) + b"\r\nx" + sel(13))

    # ---- graphics driver and font files: selector even = driver, odd = font
    seed("driver_font", "bundled-egavga", real("EGAVGA.BGI") + sel(0))
    for i, name in enumerate(("TRIP.CHR", "LITT.CHR", "SANS.CHR", "GOTH.CHR")):
        seed("driver_font", "bundled-" + name, real(name) + sel(2 * i + 1))
    seed("driver_font", "driver-huge", b"GRAFOLIN BGI 1\r\ndriver EGAVGA\r\nmode vga 9 2 2048 2048 256\r\n\x1a" + sel(0))
    seed("driver_font", "driver-tiny", b"GRAFOLIN BGI 1\r\nmode vga 9 2 1 1 2\r\n" + sel(0))
    seed("driver_font", "font-truncated", real("TRIP.CHR")[:1100] + sel(1))
    seed("driver_font", "empty", sel(1))

    # ---- key scripts
    seed("key_script", "typical", b"# start\nkey Enter\nwait 250\nkeys b\\xA4\\r\nkey F3\nkeys \\e\nkey pgdn\n")
    seed("key_script", "utf8", "keys ¿Dónde está?\\t\\\\\nkey Space\n".encode())
    seed("key_script", "regress-waits-wrap-round", b"wait 4294967295\nwait 4294967295\nkeys a\nwait 0\nkey up\n")
    seed("key_script", "faults", b"keys \\x4\nkey Nothing\nwait x\nkeys\n")
    seed("key_script", "crlf", b"  key Esc  \r\n\tkeys \xc3\xb1\r\n#\r\n")

    # ---- terminal input
    seed("input_decoder", "arrows", b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOP\x1bOQ\x1b[15~\x1b[24~")
    seed("input_decoder", "utf8", "áéíóúñü¿¡€\x7f\n".encode())
    seed("input_decoder", "cut-short", b"\x1b[1;5\xc3")
    seed("input_decoder", "linux-console", b"\x1b[[A\x1b[[E\x1b[[Z\x1bOM\x1bx")
    seed("input_decoder", "regress-nul-byte-pairs-with-next-key", b"\x00H\x01\x1b\x1b[\x00\x9b")
    seed("input_decoder", "long-csi", b"\x1b[" + b"9" * 40 + b";" * 40 + b"~")

    # ---- course compiler sources: selector = file
    for n in range(1, 13):
        seed("coursec_exercise", "fixture-%02d" % n, src("tests/tools/fixture/exercises/%02d.txt" % n) + sel(n - 1))
    for n in (1, 9, 12):
        seed("coursec_exercise", "bundled-%02d" % n, src("course/exercises/%02d.txt" % n) + sel(n - 1))
    seed("coursec_exercise", "broken-blanks", "letters: b|v\n---\nHa{b:3ía {:7} {b:} {v:999z} }{ {{\n".encode() + sel(0))
    seed("coursec_exercise", "bad-utf8", b"letters: \xff|v\n---\n\xc3{b:3}\xe2\x82\n" + sel(0))
    seed("coursec_exercise", "long", b"letters: b|v\n---\n" + b"a{b:3}" * 120 + b"\n" + sel(0))
    for i, name in enumerate(("letras", "acentos", "mayusculas", "puntuacion")):
        seed("coursec_rules", "fixture-" + name, src("tests/tools/fixture/rules/%s.txt" % name) + sel(i))
    seed("coursec_rules", "bundled-bv", src("course/rules/bv.txt") + sel(0))
    seed("coursec_rules", "broken", b"kind: nothing\nrule 18z\nrule\nstatement:\npractice: {b\nrule 999\nwatch: *a\n" + sel(0))


if __name__ == "__main__":
    main()
