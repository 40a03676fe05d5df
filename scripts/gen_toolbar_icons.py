#!/usr/bin/env python3
"""Draws the main window's toolbar pictures (16 x 16 XPM) into Viewer/mainwindow/icons/.

One style for all: a dark outline, flat fills from one small palette, no shading. Deterministic:
running it again gives the same files. Run from the source root: scripts/gen_toolbar_icons.py
"""
import math
import os

PALETTE = {
    ".": "None",
    "#": "#24364F",  # outline
    "w": "#FFFFFF",
    "b": "#2F6FC6",  # blue
    "l": "#A8CBF2",  # light blue
    "g": "#2C9A4B",  # green
    "r": "#CF3A30",  # red
    "y": "#F0C232",  # yellow
    "k": "#8D939C",  # grey
    "c": "#DCE2E9",  # light grey
    "d": "#2F5D3A",  # board green
    "p": "#F2B9C4",  # skin / pink
}

N = 16


class Canvas:
    def __init__(self):
        self.px = [["." for _ in range(N)] for _ in range(N)]

    def set(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def box(self, x0, y0, x1, y1, fill, line="#"):
        self.fill(x0, y0, x1, y1, line)
        if x1 - x0 >= 2 and y1 - y0 >= 2:
            self.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            t = i / n if n else 0
            self.set(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

    def disk(self, cx, cy, r, fill, line="#"):
        for y in range(N):
            for x in range(N):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    self.set(x, y, line if d > r - 1.1 else fill)

    def poly(self, pts, c):
        """Fills a polygon given in pixel-centre coordinates."""
        for y in range(N):
            for x in range(N):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def rows(self):
        return ["".join(r) for r in self.px]


def inside(pts, x, y):
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def arrow_down(c, x, y0, y1, col):
    c.fill(x - 1, y0, x, y1 - 2, col)
    for i in range(3):
        c.fill(x - 1 - (2 - i), y1 - 2 + i, x + (2 - i), y1 - 2 + i, col)


def icon_start(c):
    c.disk(8, 8, 7.6, "g")
    c.poly([(6, 4.5), (6, 11.5), (11.8, 8)], "w")


def icon_stop(c):
    c.disk(8, 8, 7.6, "r")
    c.fill(5, 5, 10, 10, "w")


def icon_download(c):
    # a monitor's box with its screen, the record going down into a tray
    c.box(1, 1, 14, 7, "c")
    c.fill(3, 3, 9, 5, "l")
    c.line(3, 5, 5, 3, "b")
    c.line(5, 3, 7, 5, "b")
    c.line(7, 5, 9, 4, "b")
    c.fill(11, 3, 12, 3, "g")
    arrow_down(c, 8, 8, 13, "b")
    c.fill(1, 14, 14, 14, "#")
    c.fill(1, 12, 1, 13, "#")
    c.fill(14, 12, 14, 13, "#")


def icon_openfile(c):
    c.poly([(0.5, 3.5), (5.5, 3.5), (7, 5), (13.5, 5), (13.5, 13.5), (0.5, 13.5)], "#")
    c.poly([(1.5, 4.5), (5, 4.5), (6.5, 6), (12.5, 6), (12.5, 12.5), (1.5, 12.5)], "y")
    c.poly([(3, 7.5), (15.5, 7.5), (13.5, 13.8), (0.5, 13.8)], "#")
    c.poly([(3.8, 8.5), (14.2, 8.5), (12.8, 12.8), (1.9, 12.8)], "w")
    c.fill(4, 10, 11, 10, "y")


def icon_mainscreen(c):
    for x0, y0 in ((0, 1), (8, 1), (0, 8), (8, 8)):
        c.box(x0, y0, x0 + 7, y0 + 6, "w")
        c.fill(x0 + 1, y0 + 1, x0 + 6, y0 + 1, "b")


def icon_viewbed(c):
    c.box(0, 1, 15, 14, "w")
    c.fill(1, 2, 14, 3, "b")
    c.line(3, 6, 6, 9, "#")
    c.line(12, 6, 9, 9, "#")
    c.fill(3, 6, 4, 6, "#")
    c.fill(3, 7, 3, 7, "#")
    c.fill(11, 6, 12, 6, "#")
    c.fill(12, 7, 12, 7, "#")
    c.line(3, 12, 12, 12, "g")


def icon_patientinfo(c):
    c.box(0, 2, 15, 13, "w")
    c.disk(5, 6.5, 2.6, "p")
    c.poly([(1.5, 12.5), (2.2, 10), (4, 9.2), (6, 9.2), (7.8, 10), (8.5, 12.5)], "b")
    c.fill(10, 5, 13, 5, "k")
    c.fill(10, 7, 13, 7, "k")
    c.fill(10, 9, 12, 9, "k")


def icon_chalkboard(c):
    c.box(0, 1, 15, 12, "d")
    c.line(2, 4, 9, 4, "w")
    c.line(2, 7, 12, 7, "w")
    c.line(2, 10, 7, 10, "w")
    c.line(4, 13, 2, 15, "#")
    c.line(11, 13, 13, 15, "#")


def icon_movebed(c):
    # a bed, and an arrow to the right
    c.fill(1, 4, 1, 13, "#")
    c.box(1, 8, 14, 11, "l")
    c.box(2, 5, 5, 8, "w")
    c.fill(14, 7, 14, 13, "#")
    c.fill(7, 1, 11, 2, "g")
    c.poly([(11, -0.5), (15, 1.5), (11, 3.5)], "g")


def icon_diagnose(c):
    c.box(2, 1, 13, 15, "w")
    c.fill(5, 0, 10, 2, "#")
    c.fill(6, 1, 9, 1, "k")
    c.line(4, 9, 6, 11, "g")
    c.line(4, 10, 6, 12, "g")
    c.line(7, 11, 11, 5, "g")
    c.line(7, 12, 11, 6, "g")


def icon_print(c):
    c.box(4, 0, 11, 5, "w")
    c.box(0, 5, 15, 11, "c")
    c.fill(12, 7, 13, 7, "g")
    c.box(3, 9, 12, 15, "w")
    c.fill(5, 11, 10, 11, "k")
    c.fill(5, 13, 9, 13, "k")


def icon_archive(c):
    # a recording going down into the archive box
    c.box(0, 7, 15, 10, "k")
    c.box(1, 10, 14, 15, "c")
    c.fill(6, 12, 9, 12, "#")
    arrow_down(c, 8, 0, 8, "b")


def icon_partogram(c):
    c.box(0, 0, 15, 15, "w")
    for x in (4, 8, 12):
        c.line(x, 1, x, 14, "c")
    for y in (4, 8, 12):
        c.line(1, y, 14, y, "c")
    c.line(1, 13, 5, 10, "r")
    c.line(5, 10, 9, 8, "r")
    c.line(9, 8, 14, 2, "r")
    c.line(1, 11, 14, 11, "b")


def icon_archives(c):
    # a cabinet of three drawers
    c.box(1, 0, 14, 15, "c")
    for y in (5, 10):
        c.line(1, y, 14, y, "#")
    for y in (2, 7, 12):
        c.fill(6, y, 9, y + 1, "k")
        c.fill(6, y, 9, y, "#")


def icon_setup(c):
    cx, cy = 8, 8
    for y in range(N):
        for x in range(N):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            tooth = math.cos(a * 8) > 0.2
            r = 7.6 if tooth else 5.6
            if d <= r:
                c.set(x, y, "#" if d > r - 1.1 else "k")
    c.disk(8, 8, 2.7, "w")


def icon_help(c):
    c.disk(8, 8, 7.6, "b")
    c.fill(6, 3, 9, 3, "w")
    c.fill(5, 4, 6, 5, "w")
    c.fill(9, 4, 10, 6, "w")
    c.fill(8, 7, 9, 8, "w")
    c.fill(7, 8, 8, 9, "w")
    c.fill(7, 11, 8, 12, "w")


def icon_login(c):
    # a key
    c.disk(4.5, 8, 4.2, "y")
    c.fill(3, 7, 4, 8, "#")
    c.fill(8, 7, 15, 9, "#")
    c.fill(8, 8, 14, 8, "y")
    c.fill(11, 10, 12, 11, "#")
    c.fill(14, 10, 15, 12, "#")


def icon_logout(c):
    # a person and a door: change of user
    c.box(8, 0, 15, 15, "l")
    c.fill(10, 8, 10, 8, "#")
    c.disk(4, 4, 2.6, "p")
    c.poly([(0.5, 14.5), (1.2, 9), (3, 7.5), (5, 7.5), (6.8, 9), (7.5, 14.5)], "b")


def icon_close(c):
    # a door standing open with the way out
    c.box(3, 0, 12, 15, "c")
    c.poly([(3.5, 0.5), (9, 2.5), (9, 15.5), (3.5, 14.5)], "#")
    c.poly([(4.5, 1.8), (8, 3.2), (8, 14.2), (4.5, 13.4)], "y")
    c.set(7, 8, "#")
    c.fill(10, 7, 14, 8, "r")
    c.poly([(13, 5), (16, 7.9), (13, 10.8)], "r")


def icon_info(c):
    c.disk(8, 8, 7.6, "b")
    c.fill(7, 3, 8, 4, "w")
    c.fill(7, 6, 8, 12, "w")
    c.fill(6, 6, 6, 6, "w")
    c.fill(6, 12, 9, 12, "w")


ICONS = {
    "Start": icon_start,
    "Stop": icon_stop,
    "Download": icon_download,
    "OpenFile": icon_openfile,
    "MainScreen": icon_mainscreen,
    "ViewBed": icon_viewbed,
    "PatientInfo": icon_patientinfo,
    "Chalkboard": icon_chalkboard,
    "MoveBed": icon_movebed,
    "Diagnose": icon_diagnose,
    "Print": icon_print,
    "Archive": icon_archive,
    "Partogram": icon_partogram,
    "Archives": icon_archives,
    "Setup": icon_setup,
    "Help": icon_help,
    "Login": icon_login,
    "Logout": icon_logout,
    "Close": icon_close,
    "Info": icon_info,
}


def xpm_text(comment, var, rows, palette):
    """An XPM file of the rows (one character a pixel), with the colours of the palette it uses."""
    used = sorted({ch for r in rows for ch in r})
    out = ["/* XPM */", "/* %s */" % comment,
           "static const char *const %s[] = {" % var,
           '"%d %d %d 1",' % (len(rows[0]), len(rows), len(used))]
    out += ['"%s c %s",' % (ch, palette[ch]) for ch in used]
    out += ['"%s"%s' % (r, "," if i < len(rows) - 1 else "") for i, r in enumerate(rows)]
    out.append("};")
    return "\n".join(out) + "\n"


def xpm(name, rows):
    return xpm_text("toolbar picture: %s" % name, "toolbar_%s" % name.lower(), rows, PALETTE)


def main():
    folder = os.path.join("Viewer", "mainwindow", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, draw in ICONS.items():
        c = Canvas()
        draw(c)
        with open(os.path.join(folder, name + ".xpm"), "w", encoding="ascii", newline="\n") as f:
            f.write(xpm(name, c.rows()))


if __name__ == "__main__":
    main()
