#!/usr/bin/env python3
"""Draws the client's own pictures into assets/pictures: the lobby banners, the game menu's icons, the draw
buttons' two backgrounds, the refresh icon and the program's desktop icon; and the web page's icons into web/page.
Flat geometric shapes in the palette of docs/architecture.md, anti-aliased from signed distances, written as PNG
with the standard library only. Run from anywhere; it overwrites."""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")
# The web page's icons, for the manifest that makes it installable.
WEB_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "page")

BACKGROUND = (0x0B, 0x10, 0x20)
SURFACE = (0x15, 0x1B, 0x2E)
RAISED = (0x1C, 0x24, 0x40)
VIOLET = (0x7C, 0x3A, 0xED)
VIOLET_DARK = (0x4C, 0x1D, 0x95)
GOLD = (0xFB, 0xBF, 0x24)
LIGHT = (0xE5, 0xE7, 0xEB)
RED = (0xEF, 0x44, 0x44)
TEXT = (0xF3, 0xF4, 0xF6)


def write_png(path, width, height, pixels):
    """pixels: bytearray of RGBA rows."""
    stride = width * 4
    raw = bytearray()
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        # Filter "sub": flat areas become runs of zeros, which deflate well.
        out = bytearray(row)
        for x in range(stride - 1, 3, -1):
            out[x] = (row[x] - row[x - 4]) & 255
        raw += b"\x01" + out

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


# Signed distances in pixels: negative inside.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return d


def segment(ax, ay, bx, by, width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - width / 2
    return d


def polygon(points):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def arc(cx, cy, r, width, start_deg, end_deg):
    """A ring limited to the angles from start to end (degrees, counter-clockwise from +x, y up)."""
    base = ring(cx, cy, r, width)
    a0, a1 = math.radians(start_deg), math.radians(end_deg)

    def d(x, y):
        angle = math.atan2(-(y - cy), x - cx) % (2 * math.pi)
        if (angle - a0) % (2 * math.pi) <= (a1 - a0) % (2 * math.pi):
            return base(x, y)
        ends = [(cx + r * math.cos(a), cy - r * math.sin(a)) for a in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return d


def clipped(shape, clip):
    return lambda x, y: max(shape(x, y), clip(x, y))


class Canvas:
    def __init__(self, width, height, fill=None):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]
        if fill:
            self.layer(lambda x, y: -1e9, fill)

    def layer(self, shape, color, alpha=1.0, gradient=None):
        """Paints shape over what is there. gradient(x, y) -> colour overrides the flat colour."""
        for y in range(self.height):
            for x in range(self.width):
                d = shape(x + 0.5, y + 0.5)
                if d >= 0.5:
                    continue
                coverage = min(1.0, 0.5 - d) * alpha
                c = gradient(x, y) if gradient else color
                p = self.pixels[y * self.width + x]
                out_a = coverage + p[3] * (1 - coverage)
                for i in range(3):
                    p[i] = (c[i] / 255 * coverage + p[i] * p[3] * (1 - coverage)) / out_a if out_a else 0
                p[3] = out_a

    def save(self, name):
        data = bytearray()
        for p in self.pixels:
            data += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in p)
        write_png(os.path.join(OUT, name), self.width, self.height, data)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def banner(name, accent, variant):
    w, h = 760, 300
    c = Canvas(w, h)
    card = box(0, 0, w, h, 24)
    c.layer(card, None, gradient=lambda x, y: mix(VIOLET_DARK, RAISED, min(1.0, (x / w) * 0.8 + (y / h) * 0.4)))
    # Big soft discs and rings at the right, the space at the left kept for the banner's text.
    if variant == 0:
        c.layer(clipped(circle(640, 60, 170), card), VIOLET, 0.55)
        c.layer(clipped(ring(600, 250, 110, 18), card), accent, 0.9)
        c.layer(circle(700, 210, 22), accent)
    elif variant == 1:
        for i in range(5):
            c.layer(clipped(box(430 + i * 62, 220 - i * 38, 470 + i * 62, 300, 10), card), accent if i == 4 else VIOLET, 0.5 + i * 0.1)
        c.layer(circle(690, 50, 18), accent)
    else:
        c.layer(clipped(circle(560, 330, 200), card), VIOLET, 0.45)
        for i, (x, y) in enumerate(((520, 90), (610, 120), (690, 80))):
            c.layer(circle(x, y, 28 - i * 4), accent if i != 1 else LIGHT, 0.95)
    c.layer(segment(48, 236, 220, 236, 10), accent)
    c.save(name)


def draw_background(name, color):
    # Sized like the draw controls (two to a row), drawn at twice the layout size.
    w, h = 344, 96
    c = Canvas(w, h)
    c.layer(box(0, 0, w, h, 20), color)
    c.save(name)


def refresh_icon():
    s = 96
    c = Canvas(s, s)
    c.layer(arc(48, 48, 30, 10, 60, 350), GOLD)
    # The arrow head at the arc's open end, pointing along the turn.
    c.layer(polygon([(58, 4), (82, 26), (50, 36)]), GOLD)
    c.save("refresh.png")


def app_icon(s=256, name="app-icon.png", full_bleed=False):
    # The desktop's icon of the program: a violet tile with a gold ring round three dots, like a drawn number. The
    # web page's icons are the same at a phone's sizes; the one a phone crops to its own shape (full_bleed) has the
    # tile fill the square, the ring already well inside the middle four fifths that every shape keeps.
    k = s / 256
    c = Canvas(s, s)
    tile = box(0, 0, s, s) if full_bleed else box(8 * k, 8 * k, 248 * k, 248 * k, 52 * k)
    c.layer(tile, None, gradient=lambda x, y: mix(VIOLET, VIOLET_DARK, min(1.0, (x + y) / (2 * s))))
    c.layer(ring(128 * k, 128 * k, 84 * k, 16 * k), GOLD)
    for x, color in ((88, LIGHT), (128, GOLD), (168, LIGHT)):
        c.layer(circle(x * k, 128 * k, 17 * k), color)
    c.save(name)


def icon(name, motif):
    s = 128
    c = Canvas(s, s)
    c.layer(box(4, 4, s - 4, s - 4, 26), RAISED)
    c.layer(ring(64, 64, 58, 2), (0x2E, 0x3A, 0x5C), 0.0)
    motif(c)
    c.save(os.path.join("games", name))


def dots(colors, y=64, r=13, gap=34):
    def draw(c):
        x0 = 64 - gap * (len(colors) - 1) / 2
        for i, color in enumerate(colors):
            c.layer(circle(x0 + i * gap, y, r), color)
    return draw


def stack(colors):
    def draw(c):
        for i, color in enumerate(colors):
            c.layer(box(32, 34 + i * 22, 96, 50 + i * 22, 8), color)
    return draw


def combine(*motifs):
    def draw(c):
        for m in motifs:
            m(c)
    return draw


def shape(fn, color):
    return lambda c: c.layer(fn, color)


GAMES = [
    ("1-single-ank.png", dots([GOLD], r=20)),
    ("2-jodi.png", dots([GOLD, VIOLET], r=17, gap=40)),
    ("3-single-pana.png", dots([GOLD, VIOLET, LIGHT])),
    ("4-double-pana.png", dots([GOLD, GOLD, VIOLET])),
    ("5-triple-pana.png", dots([GOLD, GOLD, GOLD])),
    ("6-pana-family.png", combine(shape(circle(64, 38, 14), GOLD), shape(segment(64, 50, 40, 80, 6), LIGHT),
                                  shape(segment(64, 50, 88, 80, 6), LIGHT), shape(circle(40, 88, 12), VIOLET),
                                  shape(circle(88, 88, 12), VIOLET))),
    ("7-sp.png", stack([GOLD, VIOLET, LIGHT])),
    ("8-dp.png", stack([GOLD, GOLD, VIOLET])),
    ("9-two-digit-pana.png", combine(stack([GOLD, VIOLET]), shape(circle(64, 96, 10), LIGHT))),
    ("10-sp-motor.png", combine(shape(ring(64, 64, 34, 10), VIOLET), shape(circle(64, 64, 12), GOLD),
                                shape(circle(64, 30, 8), LIGHT))),
    ("11-dp-motor.png", combine(shape(ring(64, 64, 34, 10), GOLD), shape(circle(64, 64, 12), VIOLET),
                                shape(circle(98, 64, 8), LIGHT), shape(circle(30, 64, 8), LIGHT))),
    ("12-jodi-family.png", combine(dots([GOLD, VIOLET], y=44, r=12, gap=32), dots([VIOLET, GOLD], y=84, r=12, gap=32))),
    ("13-red-jodi.png", dots([RED, RED], r=17, gap=40)),
    ("14-digit-base-jodi.png", combine(shape(box(30, 80, 98, 94, 6), LIGHT), dots([GOLD, VIOLET], y=54, r=14, gap=36))),
    ("15-odd-even.png", combine(shape(circle(64, 64, 32), LIGHT),
                                shape(clipped(circle(64, 64, 32), box(64, 0, 128, 128)), VIOLET))),
    ("16-half-sangam-a.png", combine(shape(circle(50, 64, 26), VIOLET), shape(ring(80, 64, 26, 8), GOLD))),
    ("17-half-sangam-b.png", combine(shape(ring(48, 64, 26, 8), GOLD), shape(circle(78, 64, 26), VIOLET))),
    ("18-full-sangam.png", combine(shape(circle(48, 64, 26), VIOLET), shape(circle(80, 64, 26), GOLD),
                                   shape(clipped(circle(48, 64, 26), circle(80, 64, 26)), LIGHT))),
]


def main():
    os.makedirs(os.path.join(OUT, "games"), exist_ok=True)
    banner("banner1.png", GOLD, 0)
    banner("banner2.png", GOLD, 1)
    banner("banner3.png", LIGHT, 2)
    draw_background("ColorImage.png", VIOLET)
    draw_background("BgRemove.png", LIGHT)
    refresh_icon()
    app_icon()
    for size in (192, 512):
        app_icon(size, os.path.join(WEB_PAGE, "icon-%d.png" % size))
    app_icon(512, os.path.join(WEB_PAGE, "icon-maskable-512.png"), full_bleed=True)
    for name, motif in GAMES:
        icon(name, motif)


if __name__ == "__main__":
    main()
