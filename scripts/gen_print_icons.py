#!/usr/bin/env python3
"""Draws the printed chart's event marks (XPM) into Viewer/printing/icons/.

Paper pictures: few colours, strong outlines, readable at 3 mm. Each mark keeps the proportions of
the rectangle it is printed into (the fetal movement arrow 30 x 80 pixels for 1.875 x 5 mm, the
others square). Deterministic: running it again gives the same files. Run from the source root:
scripts/gen_print_icons.py
"""
import math
import os

from gen_toolbar_icons import inside, xpm_text

PALETTE = {
    ".": "None",
    "#": "#000000",
    "w": "#FFFFFF",
    "k": "#808080",  # grey
    "c": "#C8C8C8",  # light grey
    "y": "#E8C000",  # yellow
    "t": "#00B0D0",  # cyan
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [["." for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def poly(self, pts, c):
        """Fills a polygon given in pixel-edge coordinates (pixel centres tested)."""
        for y in range(self.h):
            for x in range(self.w):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def outline(self, pts, c, fill=None):
        """A polygon with a one-pixel outline: the pixels inside whose neighbour lies outside."""
        mask = [[inside(pts, x + 0.5, y + 0.5) for x in range(self.w)] for y in range(self.h)]
        for y in range(self.h):
            for x in range(self.w):
                if not mask[y][x]:
                    continue
                edge = any(not (0 <= x + dx < self.w and 0 <= y + dy < self.h and mask[y + dy][x + dx])
                           for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge:
                    self.set(x, y, c)
                elif fill:
                    self.set(x, y, fill)

    def ring(self, cx, cy, r, width, c):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r - width <= d <= r:
                    self.set(x, y, c)

    def rows(self):
        return ["".join(r) for r in self.px]


def right_arrow(x0, x1, y0, y1, shaft):
    """The points of an arrow pointing right inside the box, the shaft shaft pixels high."""
    cy = (y0 + y1) / 2
    head = x1 - (y1 - y0) / 2
    return [(x0, cy - shaft / 2), (head, cy - shaft / 2), (head, y0), (x1, cy), (head, y1),
            (head, cy + shaft / 2), (x0, cy + shaft / 2)]


def icon_201(c):
    # The UA zero: a zero between two arrows pointing at it.
    c.ring(16, 16, 7, 2.6, "#")
    c.poly([(0, 10), (7, 16), (0, 22)], "#")
    c.poly([(32, 10), (25, 16), (32, 22)], "#")


def icon_202(c):
    # A fetal movement: a tall upward arrow, its head a third of its height.
    c.poly([(15, 0), (30, 26), (20, 26), (20, 80), (10, 80), (10, 26), (0, 26)], "#")


def icon_203(c):
    # A note: a figure holding up a sheet with lines.
    c.fill(2, 2, 4, 4, "#")             # head
    c.fill(3, 5, 3, 10, "#")            # body
    c.fill(1, 11, 2, 14, "#")           # legs
    c.fill(4, 11, 5, 14, "#")
    c.fill(4, 6, 6, 6, "#")             # arm to the sheet
    c.outline([(7, 1), (15, 1), (15, 12), (7, 12)], "#", "w")
    for y in (4, 6, 8, 10):
        c.fill(9, y, 13, y, "k")


def icon_204(c):
    # A monitor's mark: a grey outlined arrow pointing right.
    c.outline(right_arrow(0, 16, 2, 14, 6), "#", "c")


def icon_205(c):
    # Two grey rings.
    c.ring(5, 8, 4.6, 1.7, "k")
    c.ring(11, 8, 4.6, 1.7, "k")


def icon_206(c):
    # A yellow and a cyan ring.
    c.ring(5, 8, 4.6, 1.7, "y")
    c.ring(11, 8, 4.6, 1.7, "t")


def bed(c, body, line):
    c.fill(0, 3, 1, 14, line)           # head board
    c.fill(14, 7, 15, 14, line)         # foot board
    c.fill(2, 9, 13, 11, body)          # mattress
    c.fill(2, 6, 5, 8, body)            # pillow
    if body != line:
        c.outline([(2, 9), (14, 9), (14, 12), (2, 12)], line, body)
        c.outline([(2, 6), (6, 6), (6, 9), (2, 9)], line, body)


def icon_207(c):
    # A grey bed.
    bed(c, "k", "k")


def icon_208(c):
    # An outlined bed.
    bed(c, "w", "#")


def icon_210(c):
    # The start of a recording: a black arrow pointing right.
    c.poly(right_arrow(0, 16, 2, 14, 6), "#")


ICONS = {
    201: (32, 32, icon_201, "the UA zero"),
    202: (30, 80, icon_202, "fetal movement"),
    203: (16, 16, icon_203, "note"),
    204: (16, 16, icon_204, "monitor mark"),
    205: (16, 16, icon_205, "mark 5"),
    206: (16, 16, icon_206, "mark 6"),
    207: (16, 16, icon_207, "bed"),
    208: (16, 16, icon_208, "bed outline"),
    210: (16, 16, icon_210, "start of recording"),
}


def main():
    folder = os.path.join("Viewer", "printing", "icons")
    os.makedirs(folder, exist_ok=True)
    for number, (w, h, draw, text) in ICONS.items():
        c = Canvas(w, h)
        draw(c)
        with open(os.path.join(folder, "%d.xpm" % number), "w", encoding="ascii", newline="\n") as f:
            f.write(xpm_text("printed mark: %s" % text, "print_%d" % number, c.rows(), PALETTE))


if __name__ == "__main__":
    main()
