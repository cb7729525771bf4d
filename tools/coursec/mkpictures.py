#!/usr/bin/env python3
"""Draws the course's pictures (N#1, Diploma, Saludo, Libro, Caballo) from
simple shapes and writes them in the tutor's .Fts format: one character a
pixel, "0" for none, "1"-"9" and ":"-"?" for the colours 1 to 15. The last
line of a .Fts file is never drawn, so a blank row closes each file.

Run by hand; the output is committed:
    tools/coursec/mkpictures.py course/pictures [preview-folder]
With a preview folder it also writes PNG previews (1:1 and 4x) on the light
grey of the message panel, through ImageMagick's convert.
"""
import math
import os
import subprocess
import sys

# The 16 colours of the VGA palette.
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
    (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = 1, 2, 3, 4, 5, 6, 7
DARK, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = 8, 9, 10, 11, 12, 13, 14, 15


class Canvas:
    """A drawing of width x height design units, rendered at `scale` pixels a
    unit below `top` empty pixel rows (the room a picture leaves for the line
    of its message above it)."""

    def __init__(self, width, height, scale=1.0, top=0):
        self.scale, self.top = scale, top
        self.w, self.h = int(round(width * scale)), int(round(height * scale)) + top
        self.px = [[0] * self.w for _ in range(self.h)]

    def dot(self, x, y, c):
        x, y = int(round(x * self.scale)), int(round(y * self.scale)) + self.top
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, inside, c):
        for y in range(self.top, self.h):
            for x in range(self.w):
                if inside((x + 0.5) / self.scale, (y - self.top + 0.5) / self.scale):
                    self.px[y][x] = c

    def ellipse(self, cx, cy, rx, ry, c, outline=None):
        self.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, c)
        if outline is not None:
            self.ring(cx, cy, rx, ry, outline)

    def ring(self, cx, cy, rx, ry, c, width=1.0, start=0, end=360):
        def on(x, y):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            inside_arc = (start <= a <= end) if start <= end else (a >= start or a <= end)
            return inside_arc and abs(d - 1) * min(rx, ry) <= width / 2 + 0.35
        self.fill(on, c)

    def rect(self, x0, y0, x1, y1, c):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, c)

    def polygon(self, points, c):
        def inside(x, y):
            hit = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return hit
        self.fill(inside, c)

    def line(self, x0, y0, x1, y1, c, width=1.0):
        def near(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
        self.fill(near, c)

    def outline(self, c, of):
        """Draws colour c around every pixel whose colour is in `of`."""
        edge = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] == 0:
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        nx, ny = x + dx, y + dy
                        if 0 <= nx < self.w and 0 <= ny < self.h and self.px[ny][nx] in of:
                            edge.append((x, y))
                            break
        for x, y in edge:
            self.px[y][x] = c

    def lines(self):
        return ["".join(chr(48 + c) for c in row) for row in self.px]


# Each picture fits the empty lines that its message leaves for it on every
# adapter (the rows from the picture's first row, 30 above the middle of the
# screen, to the next line of text): on CGA, the smallest, 38 rows for the
# trophy, 50 for the diploma and the greeting, and for the book rows 7 to 37
# (its message has a line just above the picture's first row).
def trophy():
    cv = Canvas(56, 66, 36 / 66)
    # cup: a bowl narrowing to the stem
    cv.polygon([(10, 4), (46, 4), (44, 20), (38, 32), (31, 37), (25, 37), (18, 32), (12, 20)], YELLOW)
    cv.ring(10, 14, 7, 8, YELLOW, width=3, start=90, end=270)  # handles
    cv.ring(46, 14, 7, 8, YELLOW, width=3, start=270, end=90)
    cv.line(15, 8, 17, 20, WHITE, 1.5)  # shine
    cv.ellipse(28, 4, 18, 2.5, WHITE)  # rim
    cv.rect(25, 37, 31, 46, YELLOW)  # stem
    cv.rect(29, 37, 31, 46, BROWN)
    cv.polygon([(19, 50), (37, 50), (33, 46), (23, 46)], YELLOW)
    cv.rect(14, 50, 42, 62, BROWN)  # base
    cv.rect(17, 53, 39, 59, YELLOW)
    # the number one on the cup
    cv.polygon([(25, 12), (29, 8), (32, 8), (32, 28), (28, 28), (28, 14), (25, 16)], RED)
    cv.rect(24, 27, 36, 29, RED)
    cv.outline(DARK, {YELLOW, BROWN, WHITE, RED})
    return cv


def diploma():
    cv = Canvas(76, 56, 48 / 56)
    cv.rect(8, 6, 68, 44, WHITE)  # the sheet
    for x in (7, 69):  # rolled ends
        cv.ellipse(x, 25, 5, 22, YELLOW)
        cv.ellipse(x, 25, 2, 20, BROWN)
    cv.rect(20, 11, 56, 13, BLUE)  # heading
    for y, x1 in ((18, 60), (22, 62), (26, 58), (30, 50)):
        cv.line(16, y, x1, y, DARK, width=1)
    cv.line(16, 38, 36, 38, DARK)  # signature line
    cv.line(18, 36, 22, 34, BLUE, 1)
    cv.line(22, 34, 26, 37, BLUE, 1)
    cv.line(26, 37, 31, 34, BLUE, 1)
    # the seal with its ribbons
    cv.polygon([(50, 40), (46, 54), (50, 51), (53, 55)], RED)
    cv.polygon([(58, 40), (62, 54), (58, 51), (55, 55)], RED)
    cv.ellipse(54, 38, 8, 8, LRED)
    cv.ring(54, 38, 8, 8, RED, width=1.5)
    cv.ellipse(54, 38, 3, 3, YELLOW)
    cv.outline(DARK, {WHITE, YELLOW, BROWN, LRED, RED})
    return cv


def greeting():
    cv = Canvas(72, 60, 48 / 60)
    cv.ellipse(30, 32, 22, 22, YELLOW)  # the face
    cv.ellipse(22, 26, 3, 4.5, DARK)  # eyes
    cv.ellipse(38, 26, 3, 4.5, DARK)
    cv.dot(23, 24, WHITE)
    cv.dot(39, 24, WHITE)
    cv.ring(30, 33, 13, 11, DARK, width=2.2, start=25, end=155)  # smile
    cv.ellipse(15, 38, 3.5, 2.5, LRED)  # cheeks
    cv.ellipse(45, 38, 3.5, 2.5, LRED)
    # the waving hand, up on the right
    cv.ellipse(60, 20, 7, 8, YELLOW)
    for i, (x, top) in enumerate(((53, 8), (57, 4), (61, 3), (65, 5))):
        cv.rect(x - 1.5, top, x + 1.5, 18, YELLOW)
        cv.ellipse(x, top, 1.6, 1.6, YELLOW)
    cv.polygon([(52, 22), (47, 14), (49, 12), (55, 19)], YELLOW)  # thumb
    cv.rect(57, 27, 63, 33, YELLOW)  # wrist
    cv.outline(DARK, {YELLOW})
    for x in (49, 68):  # motion marks
        cv.line(x - 2, 2 + (x > 60) * 2, x, 6, BLUE, 1.2)
    cv.line(70, 12, 71, 16, BLUE, 1.2)
    cv.line(44, 6, 46, 10, BLUE, 1.2)
    return cv


def book():
    cv = Canvas(76, 50, 29 / 50, top=7)
    cv.polygon([(2, 12), (36, 8), (40, 10), (44, 8), (74, 12), (74, 46), (44, 42), (40, 45),
                (36, 42), (2, 46)], BLUE)  # the cover under the pages
    cv.polygon([(4, 8), (20, 4), (38, 8), (38, 40), (20, 37), (4, 40)], WHITE)  # left page
    cv.polygon([(42, 8), (58, 4), (72, 8), (72, 40), (58, 37), (42, 40)], WHITE)  # right page
    cv.line(40, 8, 40, 42, GREY, 2.5)  # the fold
    for k in range(7):
        y = 12 + k * 4
        cv.line(8, y - (k < 1), 34, y, DARK, 1)
        cv.line(46, y, 68, y - (k < 1), DARK, 1)
    cv.line(30, 4, 30, 16, RED, 2)  # a ribbon
    cv.polygon([(29, 16), (31, 16), (30, 18)], RED)
    cv.outline(DARK, {WHITE, BLUE})
    return cv


def horse():
    cv = Canvas(78, 64)
    body = BROWN
    cv.ellipse(38, 30, 21, 11, body)  # barrel
    cv.polygon([(48, 26), (55, 9), (62, 8), (63, 14), (60, 32), (50, 36)], body)  # neck
    cv.polygon([(56, 8), (61, 3), (66, 5), (72, 13), (76, 20), (74, 24), (69, 24), (63, 18), (59, 15)], body)
    cv.polygon([(58, 5), (58, -1), (62, 4)], body)  # ear
    cv.ellipse(21, 29, 7, 9, body)  # hindquarters
    legs = [((52, 36), (55, 49), (53, 58)), ((46, 37), (46, 49), (47, 58)),
            ((26, 35), (21, 47), (24, 58)), ((32, 37), (31, 49), (32, 58))]
    for (x0, y0), (x1, y1), (x2, y2) in legs:
        cv.line(x0, y0, x1, y1, body, 4.5)
        cv.line(x1, y1, x2, y2, body, 3.2)
        cv.rect(x2 - 2, y2, x2 + 2.4, y2 + 2, DARK)  # hoof
    # mane and tail
    for k in range(8):
        x = 55 + k * 0.9
        cv.line(x, 6 + k * 3, x - 4, 9 + k * 3, DARK, 2)
    cv.line(14, 24, 9, 32, DARK, 3)
    cv.line(9, 32, 8, 44, DARK, 3)
    cv.line(12, 26, 5, 40, DARK, 2)
    cv.ellipse(65, 10, 1.4, 1.4, DARK)  # eye
    cv.dot(74, 22, DARK)  # nostril
    cv.outline(DARK, {body})
    return cv


PICTURES = [("N#1", trophy), ("Diploma", diploma), ("Saludo", greeting), ("Libro", book),
            ("Caballo", horse)]


def write_preview(lines, path, scale):
    h, w = len(lines), max(len(l) for l in lines)
    data = bytearray()
    for row in lines:
        for ch in row.ljust(w, "0"):
            c = ord(ch) - 48
            data += bytes(PALETTE[GREY] if c == 0 else PALETTE[c])
    ppm = path + ".ppm"
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + bytes(data))
    subprocess.run(["convert", ppm, "-scale", "%d%%" % (scale * 100), path], check=True)
    os.remove(ppm)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "course/pictures"
    preview = sys.argv[2] if len(sys.argv) > 2 else None
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES:
        lines = draw().lines()
        with open(os.path.join(out, name + ".fts"), "w", newline="\n") as f:
            f.write("\n".join(lines + ["0" * len(lines[0])]) + "\n")
        if preview:
            os.makedirs(preview, exist_ok=True)
            write_preview(lines, os.path.join(preview, name.replace("#", "") + ".png"), 4)


if __name__ == "__main__":
    main()
