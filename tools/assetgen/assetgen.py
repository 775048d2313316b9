#!/usr/bin/env python3
"""Writes the game's pictures and sounds into levels/assets/.

Every picture is painted from signed distance functions: a shape answers, for
any point, how far it is from its outline (negative inside). Coverage of a
pixel is then a clamp of that distance, which gives smooth edges at any size
without supersampling, and shading (rim, highlight, gradients) reads the same
distance. Pieces and bombs are light grey and white so that the sprite colour
tints them; icons and collectibles carry their own colours.

Output is bit-for-bit repeatable: no clock, no system random, fixed zlib level.

The campaign's own art (full-colour pieces, the tray, chapter backgrounds...)
is painted by art.py into levels/assets/art.

Usage: python3 tools/assetgen/assetgen.py [levels/assets]
       python3 tools/assetgen/assetgen.py --app-icons FOLDER   (the web page's icons)
"""
import math
import os
import struct
import sys
import zlib

import music

# ----------------------------------------------------------------------------
# PNG writing


def write_png(path, size, pixels, height=None):
    """pixels: list of rows, each a list of (r, g, b, a) floats in 0..1; size
    is the width, and the height too unless it is given."""
    raw = bytearray()
    prev = bytes(size * 4)
    for row in pixels:
        line = bytearray()
        for r, g, b, a in row:
            line += bytes((q(r), q(g), q(b), q(a)))
        # The "up" filter keeps smooth gradients small.
        raw.append(2)
        raw += bytes((line[i] - prev[i]) & 0xFF for i in range(len(line)))
        prev = bytes(line)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, height or size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def q(v):
    return max(0, min(255, int(round(v * 255))))


# ----------------------------------------------------------------------------
# Shapes in unit coordinates (0..1, y down). Each returns a distance function.


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smooth(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Not exact, but close enough for soft highlights.
    k = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    def d(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / ll) if ll else 0
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w
    return d


def polygon(points, r=0.0):
    """Signed distance to a polygon (even-odd inside), rounded by r."""
    pts = list(points)
    n = len(pts)
    def d(x, y):
        best = 1e9
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey
            t = clamp((wx * ex + wy * ey) / ll) if ll else 0
            dd = (wx - ex * t) ** 2 + (wy - ey * t) ** 2
            if dd < best:
                best = dd
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        dist = math.sqrt(best)
        return (-dist if inside else dist) - r
    return d


def regular(cx, cy, radius, sides, rot=0.0, r=0.0):
    return polygon([(cx + radius * math.sin(rot + 2 * math.pi * i / sides),
                     cy - radius * math.cos(rot + 2 * math.pi * i / sides)) for i in range(sides)], r)


def star_points(cx, cy, outer, inner, points, rot=0.0):
    pts = []
    for i in range(points * 2):
        rad = outer if i % 2 == 0 else inner
        a = rot + math.pi * i / points
        pts.append((cx + rad * math.sin(a), cy - rad * math.cos(a)))
    return pts


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def ring(cx, cy, r, w):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - w


def heart(cx, cy, s):
    pts = []
    for i in range(48):
        t = 2 * math.pi * i / 48
        hx = 16 * math.sin(t) ** 3
        hy = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + hx * s / 17, cy - hy * s / 17 - s * 0.05))
    return polygon(pts)


# ----------------------------------------------------------------------------
# Painting


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    def paint(self, shape, colour, soft=1.0):
        """Paints `shape` over the canvas. colour is an (r, g, b, a) tuple or a
        function (u, v, d) -> (r, g, b, a), d being the distance in pixels."""
        n = self.size
        for j in range(n):
            v = (j + 0.5) / n
            row = self.px[j]
            for i in range(n):
                u = (i + 0.5) / n
                d = shape(u, v) * n
                cover = clamp(0.5 - d / soft)
                if cover <= 0:
                    continue
                c = colour(u, v, d) if callable(colour) else colour
                a = c[3] * cover
                if a <= 0:
                    continue
                r0, g0, b0, a0 = row[i]
                ao = a + a0 * (1 - a)
                if ao <= 0:
                    continue
                row[i] = ((c[0] * a + r0 * a0 * (1 - a)) / ao,
                          (c[1] * a + g0 * a0 * (1 - a)) / ao,
                          (c[2] * a + b0 * a0 * (1 - a)) / ao, ao)

    def save(self, path):
        write_png(path, self.size, self.px)


def grey(v, a=1.0):
    return (v, v, v, a)


def shadow(cv, shape, dy=0.035, strength=0.35, blur=6.0):
    moved = lambda x, y: shape(x, y - dy)
    cv.paint(moved, lambda u, v, d: (0, 0, 0, strength * (1 - smooth(-blur, blur, d))), soft=blur * 2)


def shaded(cv, shape, n, base=0.70, rim=0.06, light=(0.36, 0.30), tone=None):
    """A glossy body: lighter at the top, a darker rim, a soft highlight."""
    tone = tone or (1.0, 1.0, 1.0)
    lx, ly = light
    hi = ellipse(lx, ly, 0.20, 0.12)
    def col(u, v, d):
        depth = -d / n
        g = base + 0.20 * (0.5 - v)
        g *= 0.72 + 0.28 * smooth(0.0, rim, depth)
        g += 0.10 * smooth(rim, 0.25, depth)
        h = 1 - smooth(-0.03, 0.08, hi(u, v))
        g = g + (1.0 - g) * 0.95 * h
        g = clamp(g)
        return (g * tone[0], g * tone[1], g * tone[2], 1.0)
    cv.paint(shape, col)


def body(size, shape, **kw):
    cv = Canvas(size)
    shadow(cv, shape)
    shaded(cv, shape, size, **kw)
    return cv


# ----------------------------------------------------------------------------
# Pictures

PIECE = 128


def piece_shapes():
    c = 0.5
    return {
        "piece_blue": circle(c, c, 0.40),
        "piece_green": box(c, c, 0.36, 0.36, 0.10),
        "piece_orange": regular(c, c, 0.37, 6, math.pi / 6, 0.04),
        "piece_purple": regular(c, c, 0.40, 4, 0.0, 0.05),
        "piece_red": heart(c, c + 0.02, 0.44),
        "piece_yellow": polygon(star_points(c, c + 0.03, 0.44, 0.22, 5), 0.035),
        "piece_cyan": regular(c, c + 0.07, 0.38, 3, 0.0, 0.07),
        "piece_indigo": regular(c, c + 0.02, 0.39, 5, 0.0, 0.05),
        "piece_magenta": union(box(c, c, 0.38, 0.15, 0.07), box(c, c, 0.15, 0.38, 0.07)),
        "piece_teal": intersect(circle(c - 0.12, c + 0.12, 0.44), circle(c + 0.12, c - 0.12, 0.44)),
        "piece_wild": polygon(star_points(c, c, 0.43, 0.28, 8, math.pi / 8), 0.03),
    }


def mark(cv, shape, dark=0.22):
    """A darker engraving on a white-based body, with a light edge so it reads
    on every tint."""
    cv.paint(lambda x, y: shape(x, y) - 0.018, grey(1.0, 0.9))
    cv.paint(shape, grey(dark))


def arrow_bar(horizontal):
    c = 0.5
    def tri(tip, back, w):
        if horizontal:
            return polygon([(tip, c), (back, c - w), (back, c + w)])
        return polygon([(c, tip), (c - w, back), (c + w, back)])
    bar = box(c, c, 0.22, 0.055) if horizontal else box(c, c, 0.055, 0.22)
    return union(bar, tri(0.12, 0.30, 0.13), tri(0.88, 0.70, 0.13))


def bombs(out):
    base = box(0.5, 0.5, 0.38, 0.38, 0.14)
    for name, shape in (("bomb_row", arrow_bar(True)), ("bomb_column", arrow_bar(False))):
        cv = body(PIECE, base)
        mark(cv, shape)
        cv.save(os.path.join(out, name + ".png"))

    cv = body(PIECE, base)
    cells = [box(0.5 + dx * 0.19, 0.5 + dy * 0.19, 0.065, 0.065, 0.02)
             for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
    mark(cv, union(*cells))
    cv.save(os.path.join(out, "bomb_adjacent.png"))

    # The colour bomb clears any colour, so it wears all of them.
    cv = Canvas(PIECE)
    orb = circle(0.5, 0.5, 0.41)
    shadow(cv, orb)
    hues = [(0.20, 0.45, 1.0), (0.20, 0.85, 0.35), (1.0, 0.85, 0.15),
            (1.0, 0.50, 0.10), (0.95, 0.20, 0.25), (0.70, 0.30, 0.95)]
    def wheel(u, v, d):
        a = (math.atan2(v - 0.5, u - 0.5) + math.pi) / (2 * math.pi) * len(hues)
        i = int(a) % len(hues)
        t = smooth(0.0, 1.0, a - int(a))
        h0, h1 = hues[i], hues[(i + 1) % len(hues)]
        depth = -d / PIECE
        k = 0.65 + 0.35 * smooth(0.0, 0.06, depth)
        return tuple(clamp((h0[c] * (1 - t) + h1[c] * t) * k) for c in range(3)) + (1.0,)
    cv.paint(orb, wheel)
    cv.paint(circle(0.5, 0.5, 0.17), lambda u, v, d: grey(0.10 + 0.10 * (0.5 - v)))
    spark = polygon(star_points(0.5, 0.5, 0.13, 0.04, 4))
    cv.paint(spark, grey(1.0))
    cv.paint(ellipse(0.36, 0.28, 0.14, 0.07), lambda u, v, d: grey(1.0, 0.55 * (1 - smooth(-8, 0, d))), soft=8)
    cv.save(os.path.join(out, "bomb_color.png"))


def collectibles(out):
    # A gold coin with a star.
    cv = Canvas(PIECE)
    coin = circle(0.5, 0.5, 0.38)
    shadow(cv, coin)
    shaded(cv, coin, PIECE, base=0.86, rim=0.07, tone=(1.0, 0.78, 0.22))
    cv.paint(ring(0.5, 0.5, 0.29, 0.012), (0.75, 0.50, 0.08, 0.9))
    cv.paint(polygon(star_points(0.5, 0.51, 0.20, 0.09, 5), 0.01), (1.0, 0.93, 0.55, 1.0))
    cv.save(os.path.join(out, "collectible_0.png"))

    # A faceted gem.
    cv = Canvas(PIECE)
    outline = [(0.26, 0.22), (0.74, 0.22), (0.90, 0.40), (0.50, 0.88), (0.10, 0.40)]
    gem = polygon(outline, 0.015)
    shadow(cv, gem)
    cv.paint(gem, (0.78, 0.16, 0.55, 1.0))
    facets = [
        ([(0.26, 0.22), (0.40, 0.40), (0.10, 0.40)], (1.0, 0.55, 0.80)),
        ([(0.26, 0.22), (0.74, 0.22), (0.60, 0.40), (0.40, 0.40)], (1.0, 0.72, 0.90)),
        ([(0.74, 0.22), (0.90, 0.40), (0.60, 0.40)], (0.95, 0.40, 0.70)),
        ([(0.10, 0.40), (0.40, 0.40), (0.50, 0.88)], (0.85, 0.25, 0.60)),
        ([(0.40, 0.40), (0.60, 0.40), (0.50, 0.88)], (0.98, 0.45, 0.75)),
        ([(0.60, 0.40), (0.90, 0.40), (0.50, 0.88)], (0.62, 0.10, 0.42)),
    ]
    for pts, colour in facets:
        cv.paint(intersect(polygon(pts), gem), colour + (1.0,))
    cv.paint(ellipse(0.38, 0.28, 0.09, 0.04), grey(1.0, 0.8))
    cv.save(os.path.join(out, "collectible_1.png"))


TILE = 128


def tiles(out):
    cell = box(0.5, 0.5, 0.47, 0.47, 0.10)

    def glass(cv, alpha):
        def col(u, v, d):
            depth = -d / TILE
            edge = 1 - smooth(0.0, 0.05, depth)
            return grey(0.92 + 0.08 * edge, alpha + (0.85 - alpha) * edge * 0.6)
        cv.paint(cell, col)

    cv = Canvas(TILE)
    glass(cv, 0.30)
    cv.save(os.path.join(out, "tile_normal.png"))

    # A stone block: opaque, darker, with mortar lines.
    cv = Canvas(TILE)
    def stone(u, v, d):
        depth = -d / TILE
        g = 0.50 + 0.10 * (0.5 - v)
        g *= 0.75 + 0.25 * smooth(0.0, 0.05, depth)
        return grey(g)
    cv.paint(cell, stone)
    joints = union(box(0.5, 0.36, 0.46, 0.012), box(0.5, 0.64, 0.46, 0.012),
                   box(0.40, 0.18, 0.012, 0.16), box(0.64, 0.50, 0.012, 0.13),
                   box(0.30, 0.82, 0.012, 0.16), box(0.76, 0.82, 0.012, 0.16))
    cv.paint(intersect(joints, cell), grey(0.28, 0.9))
    cv.paint(box(0.5, 0.12, 0.40, 0.02, 0.02), grey(0.75, 0.5))
    cv.save(os.path.join(out, "tile_obstacle.png"))

    # Breakable: an ice block that cracks, then a plain cell with scars.
    cracks_a = union(segment(0.30, 0.18, 0.46, 0.46, 0.010), segment(0.46, 0.46, 0.38, 0.78, 0.010),
                     segment(0.46, 0.46, 0.74, 0.60, 0.010), segment(0.74, 0.60, 0.84, 0.82, 0.008))
    cracks_b = union(cracks_a, segment(0.46, 0.46, 0.70, 0.22, 0.010),
                     segment(0.60, 0.33, 0.86, 0.36, 0.008), segment(0.38, 0.78, 0.18, 0.86, 0.008),
                     segment(0.40, 0.62, 0.14, 0.56, 0.008))

    def ice(cv):
        def col(u, v, d):
            depth = -d / TILE
            g = 0.84 + 0.14 * (0.5 - v) + 0.1 * (1 - smooth(0.0, 0.06, depth))
            return grey(clamp(g), 0.92)
        cv.paint(cell, col)
        cv.paint(polygon([(0.16, 0.20), (0.34, 0.12), (0.18, 0.40)]), grey(1.0, 0.65))

    cv = Canvas(TILE)
    glass(cv, 0.30)
    cv.paint(intersect(cracks_a, cell), grey(1.0, 0.35))
    cv.save(os.path.join(out, "tile_breakable_0.png"))

    cv = Canvas(TILE)
    ice(cv)
    cv.paint(intersect(cracks_b, cell), grey(0.45, 0.9))
    cv.save(os.path.join(out, "tile_breakable_1.png"))

    cv = Canvas(TILE)
    ice(cv)
    cv.paint(intersect(segment(0.62, 0.70, 0.80, 0.82, 0.006), cell), grey(0.6, 0.7))
    cv.save(os.path.join(out, "tile_breakable_2.png"))


def effects(out):
    cv = Canvas(64)
    cv.paint(circle(0.5, 0.5, 0.5),
             lambda u, v, d: grey(1.0, (1 - smooth(0.0, 0.5, math.hypot(u - 0.5, v - 0.5))) ** 1.6))
    cv.save(os.path.join(out, "particle.png"))

    cv = Canvas(128)
    cv.paint(circle(0.5, 0.5, 0.5),
             lambda u, v, d: grey(1.0, (1 - smooth(0.0, 0.5, math.hypot(u - 0.5, v - 0.5))) ** 2.4))
    cv.save(os.path.join(out, "glow.png"))

    cv = Canvas(128)
    cv.paint(ring(0.5, 0.5, 0.40, 0.05),
             lambda u, v, d: grey(1.0, 1 - smooth(-0.04, 0.05, abs(math.hypot(u - 0.5, v - 0.5) - 0.40))), soft=4)
    cv.save(os.path.join(out, "ring.png"))

    outline = polygon(star_points(0.5, 0.53, 0.46, 0.21, 5), 0.02)
    cv = Canvas(128)
    shadow(cv, outline, strength=0.3)
    shaded(cv, outline, 128, base=0.88, rim=0.05, light=(0.40, 0.30), tone=(1.0, 0.82, 0.20))
    cv.save(os.path.join(out, "star.png"))

    cv = Canvas(128)
    cv.paint(outline, grey(0.55, 0.55))
    cv.paint(lambda x, y: outline(x, y) + 0.03, grey(0.20, 0.75))
    cv.save(os.path.join(out, "star_empty.png"))


def widgets(out):
    # The panel is stretched by the message window, so its corners stay small.
    cv = Canvas(128)
    frame = box(0.5, 0.5, 0.49, 0.49, 0.08)
    cv.paint(frame, lambda u, v, d: grey(0.78 + 0.06 * (1 - v)))
    cv.paint(lambda x, y: frame(x, y) + 0.035, lambda u, v, d: grey(0.96 + 0.04 * (0.5 - v)))
    cv.save(os.path.join(out, "panel.png"))

    cv = Canvas(128)
    pill = box(0.5, 0.5, 0.48, 0.40, 0.18)
    shadow(cv, pill, dy=0.04, strength=0.3)
    def btn(u, v, d):
        depth = -d / 128
        g = 0.80 + 0.20 * (0.5 - v) * 1.6
        g *= 0.78 + 0.22 * smooth(0.0, 0.05, depth)
        if v < 0.48:
            g += 0.10 * smooth(0.0, 0.04, depth)
        return grey(clamp(g))
    cv.paint(pill, btn)
    cv.save(os.path.join(out, "button.png"))

    cv = Canvas(128)
    cv.paint(circle(0.5, 0.5, 0.47), lambda u, v, d: grey(0.80 + 0.2 * smooth(0, 4, -d)))
    cv.save(os.path.join(out, "clock.png"))

    cv = Canvas(64)
    cv.paint(lambda x, y: -1.0, grey(1.0))
    cv.save(os.path.join(out, "white.png"))


def icons(out):
    n = 128
    def disc(cv, colour):
        c = circle(0.5, 0.5, 0.44)
        shadow(cv, c, strength=0.3)
        shaded(cv, c, n, base=0.86, tone=colour)

    cv = Canvas(n)
    for r, colour in ((0.44, (0.90, 0.20, 0.22)), (0.34, (1.0, 1.0, 1.0)),
                      (0.24, (0.90, 0.20, 0.22)), (0.14, (1.0, 1.0, 1.0)), (0.06, (0.90, 0.20, 0.22))):
        cv.paint(circle(0.5, 0.5, r), colour + (1.0,))
    cv.paint(segment(0.50, 0.50, 0.86, 0.14, 0.018), (0.35, 0.22, 0.12, 1.0))
    cv.paint(polygon([(0.86, 0.14), (0.96, 0.10), (0.90, 0.04), (0.80, 0.08)]), (0.95, 0.85, 0.3, 1.0))
    cv.save(os.path.join(out, "icon_goal.png"))

    cv = Canvas(n)
    gold = (1.0, 0.80, 0.20)
    cup = union(intersect(circle(0.5, 0.22, 0.30), box(0.5, 0.40, 0.30, 0.18)),
                box(0.5, 0.26, 0.30, 0.08))
    handles = union(ring(0.22, 0.36, 0.10, 0.025), ring(0.78, 0.36, 0.10, 0.025))
    stem = union(box(0.5, 0.66, 0.05, 0.10), box(0.5, 0.80, 0.20, 0.05, 0.02), box(0.5, 0.88, 0.26, 0.04, 0.02))
    trophy = union(cup, handles, stem)
    shadow(cv, trophy, strength=0.3)
    shaded(cv, trophy, n, base=0.86, tone=gold, light=(0.40, 0.30))
    cv.paint(polygon(star_points(0.5, 0.36, 0.11, 0.05, 5)), (1.0, 0.96, 0.70, 1.0))
    cv.save(os.path.join(out, "icon_win.png"))

    cv = Canvas(n)
    disc(cv, (0.55, 0.60, 0.75))
    cv.paint(circle(0.36, 0.42, 0.05), grey(0.15))
    cv.paint(circle(0.64, 0.42, 0.05), grey(0.15))
    cv.paint(intersect(ring(0.5, 0.86, 0.22, 0.03), box(0.5, 0.60, 0.30, 0.10)), grey(0.15))
    cv.paint(polygon([(0.66, 0.52), (0.70, 0.62), (0.66, 0.66), (0.62, 0.62)], 0.01), (0.55, 0.80, 1.0, 1.0))
    cv.save(os.path.join(out, "icon_lose.png"))

    cv = Canvas(n)
    disc(cv, (0.25, 0.78, 0.35))
    cv.paint(union(segment(0.28, 0.52, 0.44, 0.68, 0.05), segment(0.44, 0.68, 0.74, 0.34, 0.05)), grey(1.0))
    cv.save(os.path.join(out, "icon_complete.png"))

    cv = Canvas(n)
    disc(cv, (0.92, 0.25, 0.25))
    cv.paint(union(segment(0.32, 0.32, 0.68, 0.68, 0.05), segment(0.68, 0.32, 0.32, 0.68, 0.05)), grey(1.0))
    cv.save(os.path.join(out, "icon_failed.png"))

    cv = Canvas(n)
    bag = union(circle(0.5, 0.60, 0.32), box(0.5, 0.24, 0.10, 0.06, 0.03))
    shadow(cv, bag, strength=0.3)
    shaded(cv, bag, n, base=0.80, tone=(0.80, 0.55, 0.30), light=(0.38, 0.45))
    cv.paint(box(0.5, 0.31, 0.14, 0.025, 0.02), (0.45, 0.28, 0.12, 1.0))
    cv.paint(polygon(star_points(0.5, 0.62, 0.14, 0.06, 5)), (1.0, 0.90, 0.35, 1.0))
    cv.save(os.path.join(out, "icon_collect.png"))

    cv = Canvas(n)
    watch = union(circle(0.5, 0.56, 0.36), box(0.5, 0.14, 0.07, 0.06, 0.02))
    shadow(cv, watch, strength=0.3)
    shaded(cv, watch, n, base=0.82, tone=(0.35, 0.70, 1.0))
    cv.paint(circle(0.5, 0.56, 0.28), grey(0.97))
    for k in range(12):
        a = 2 * math.pi * k / 12
        cv.paint(segment(0.5 + 0.24 * math.sin(a), 0.56 - 0.24 * math.cos(a),
                         0.5 + 0.27 * math.sin(a), 0.56 - 0.27 * math.cos(a), 0.008), grey(0.3))
    cv.paint(segment(0.5, 0.56, 0.5, 0.36, 0.022), grey(0.15))
    cv.paint(segment(0.5, 0.56, 0.64, 0.56, 0.022), grey(0.15))
    cv.paint(circle(0.5, 0.56, 0.03), (0.9, 0.2, 0.2, 1.0))
    cv.save(os.path.join(out, "icon_timer.png"))

    # Moves: two arrows passing each other, as in a swap.
    cv = Canvas(n)
    disc(cv, (0.65, 0.40, 0.95))
    top = union(box(0.44, 0.38, 0.18, 0.045), polygon([(0.78, 0.38), (0.60, 0.26), (0.60, 0.50)]))
    bottom = union(box(0.56, 0.62, 0.18, 0.045), polygon([(0.22, 0.62), (0.40, 0.50), (0.40, 0.74)]))
    cv.paint(union(top, bottom), grey(1.0))
    cv.save(os.path.join(out, "icon_moves.png"))

    # Lock: a shackle over a body with a keyhole, on the map's closed levels.
    cv = Canvas(n)
    shackle = intersect(ring(0.5, 0.40, 0.20, 0.055), box(0.5, 0.30, 0.30, 0.20))
    lock = union(shackle, box(0.5, 0.44, 0.255, 0.02), box(0.5, 0.64, 0.30, 0.22, 0.06))
    shadow(cv, lock, strength=0.3)
    shaded(cv, lock, n, base=0.84, tone=(0.95, 0.75, 0.30), light=(0.40, 0.40))
    cv.paint(union(circle(0.5, 0.60, 0.06), box(0.5, 0.70, 0.025, 0.07)), grey(0.20))
    cv.save(os.path.join(out, "icon_lock.png"))


def rule_sprites(out):
    """The campaign's extra rules: the burst of two bombs going off together,
    the cage over a locked piece, the teaching hand, and the confetti of a
    finished chapter."""
    # Eight soft rays around a bright core; white, so the emitter tints it.
    cv = Canvas(128)
    rays = polygon(star_points(0.5, 0.5, 0.49, 0.12, 8), 0.01)
    cv.paint(rays, lambda u, v, d: grey(1.0, 0.85 * (1 - smooth(0.0, 0.5, math.hypot(u - 0.5, v - 0.5)))))
    cv.paint(circle(0.5, 0.5, 0.16), lambda u, v, d: grey(1.0, 1 - smooth(-10, 0, d) * 0.3), soft=6)
    cv.save(os.path.join(out, "burst.png"))

    # The cage: a dark frame and three bars with a light edge, open between
    # them so the piece inside shows; it reads as locked at a glance.
    cv = Canvas(TILE)
    frame = subtract(box(0.5, 0.5, 0.46, 0.46, 0.12), box(0.5, 0.5, 0.38, 0.38, 0.07))
    bars = union(*[box(x, 0.5, 0.028, 0.40, 0.02) for x in (0.30, 0.5, 0.70)])
    cage = union(frame, bars)
    shadow(cv, cage, dy=0.02, strength=0.45, blur=3.0)
    cv.paint(lambda x, y: cage(x, y) - 0.012, grey(0.12, 0.95))
    def metal(u, v, d):
        g = 0.62 + 0.30 * (0.5 - v) + 0.18 * (1 - smooth(0.0, 6.0, -d))
        return (clamp(g * 0.92), clamp(g * 0.95), clamp(g), 1.0)
    cv.paint(cage, metal)
    cv.paint(union(*[box(x, 0.5, 0.034, 0.05, 0.02) for x in (0.30, 0.70)]), (0.35, 0.30, 0.26, 1.0))
    cv.save(os.path.join(out, "cage.png"))

    # A pointing hand, finger up: white with a dark outline, seen on any tile.
    cv = Canvas(128)
    palm = box(0.55, 0.72, 0.19, 0.16, 0.08)
    finger = segment(0.42, 0.16, 0.42, 0.60, 0.062)
    knuckles = union(*[segment(x, 0.55, x, 0.62, 0.05) for x in (0.54, 0.63, 0.71)])
    thumb = segment(0.40, 0.74, 0.27, 0.60, 0.055)
    hand = union(palm, finger, knuckles, thumb)
    shadow(cv, hand, dy=0.03, strength=0.4, blur=4.0)
    cv.paint(lambda x, y: hand(x, y) - 0.025, grey(0.12))
    cv.paint(hand, lambda u, v, d: grey(clamp(0.97 - 0.10 * v)))
    cv.paint(segment(0.42, 0.19, 0.42, 0.24, 0.032), grey(0.82))
    cv.save(os.path.join(out, "hand.png"))

    # A small rounded strip of paper for the confetti.
    cv = Canvas(32)
    cv.paint(box(0.5, 0.5, 0.40, 0.22, 0.06), lambda u, v, d: grey(1.0 - 0.15 * v))
    cv.save(os.path.join(out, "confetti.png"))


def sprites(out):
    os.makedirs(out, exist_ok=True)
    for name, shape in piece_shapes().items():
        body(PIECE, shape).save(os.path.join(out, name + ".png"))
    bombs(out)
    collectibles(out)
    tiles(out)
    effects(out)
    rule_sprites(out)
    widgets(out)
    icons(out)
    badges(out)


# Strokes of the digits 1 to 5 in a unit box (x right, y down), for badges.
DIGIT_STROKES = {
    1: [((0.35, 0.2), (0.55, 0.0)), ((0.55, 0.0), (0.55, 1.0))],
    2: [((0.0, 0.1), (0.5, 0.0)), ((0.5, 0.0), (1.0, 0.15)), ((1.0, 0.15), (1.0, 0.4)), ((1.0, 0.4), (0.0, 1.0)),
        ((0.0, 1.0), (1.0, 1.0))],
    3: [((0.0, 0.0), (1.0, 0.0)), ((1.0, 0.0), (0.4, 0.42)), ((0.4, 0.42), (1.0, 0.6)), ((1.0, 0.6), (0.9, 0.92)),
        ((0.9, 0.92), (0.0, 1.0))],
    4: [((0.75, 0.0), (0.0, 0.68)), ((0.0, 0.68), (1.0, 0.68)), ((0.75, 0.0), (0.75, 1.0))],
    5: [((1.0, 0.0), (0.08, 0.0)), ((0.08, 0.0), (0.0, 0.45)), ((0.0, 0.45), (0.75, 0.42)), ((0.75, 0.42), (1.0, 0.7)),
        ((1.0, 0.7), (0.7, 1.0)), ((0.7, 1.0), (0.0, 0.95))],
}


def badges(out):
    """ "+1" to "+5" on a warm gold pill: the seconds a time-bonus piece adds."""
    n = 128
    pill = box(0.5, 0.5, 0.47, 0.30, 0.26)
    for value, strokes in DIGIT_STROKES.items():
        cv = Canvas(n)
        shadow(cv, pill, dy=0.03, strength=0.4)
        cv.paint(pill, lambda u, v, d: (1.0, 0.62 + 0.25 * (0.5 - v), 0.12, 1.0))
        cv.paint(lambda x, y: pill(x, y) + 0.03, lambda u, v, d: (1.0, 0.80 + 0.2 * (0.5 - v), 0.25, 1.0))
        w = 0.045
        plus = union(segment(0.17, 0.5, 0.39, 0.5, w), segment(0.28, 0.39, 0.28, 0.61, w))
        x0, y0, sx, sy = 0.50, 0.31, 0.28, 0.38
        digit = union(*[segment(x0 + a[0] * sx, y0 + a[1] * sy, x0 + b[0] * sx, y0 + b[1] * sy, w)
                        for a, b in strokes])
        mark_shape = union(plus, digit)
        cv.paint(lambda x, y: mark_shape(x, y - 0.012), (0.45, 0.20, 0.0, 0.55))
        cv.paint(mark_shape, (1.0, 1.0, 1.0, 1.0))
        cv.save(os.path.join(out, "badge_%d.png" % value))


def app_icon(size, maskable):
    """The home-screen icon: three pieces of a line on the page's background.
    A maskable icon is cut to any shape by the phone, so it fills its square
    and keeps the pieces inside the middle 80%."""
    cv = Canvas(size)
    background = (0.106, 0.082, 0.188, 1.0)
    if maskable:
        cv.paint(box(0.5, 0.5, 0.5, 0.5), background)
        scale = 0.72
    else:
        cv.paint(box(0.5, 0.5, 0.47, 0.47, 0.20), background)
        scale = 0.90
    shapes = piece_shapes()
    pieces = (("piece_blue", (0.25, 0.49, 1.0)), ("piece_red", (1.0, 0.31, 0.42)), ("piece_yellow", (1.0, 0.81, 0.25)))
    cell = 0.29 * scale
    for k, (name, tone) in enumerate(pieces):
        cx, cy = 0.5 + (k - 1) * cell, 0.5
        local = shapes[name]
        # The piece's own square, centred on (cx, cy) and `cell` wide.
        shape = (lambda f, x0, y0: lambda x, y: f((x - x0) / cell + 0.5, (y - y0) / cell + 0.5) * cell)(local, cx, cy)
        shadow(cv, shape, dy=0.012, blur=size / 96)
        shaded(cv, shape, size, tone=tone)
    return cv


def app_icons(out):
    os.makedirs(out, exist_ok=True)
    for size, maskable, name in ((192, False, "icon-192.png"), (180, False, "icon-180.png"),
                                 (512, False, "icon-512.png"), (512, True, "icon-maskable-512.png")):
        app_icon(size, maskable).save(os.path.join(out, name))


# ----------------------------------------------------------------------------
# Sounds: 16-bit PCM mono 44.1 kHz

RATE = 44100


# A small linear congruential generator: the same hiss every run.
Noise = music.Noise


def note_hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


def tone(buf, start, dur, hz, amp, attack=0.005, decay=None, partials=((1, 1.0),), vibrato=0.0):
    """Adds an enveloped tone into buf starting at `start` seconds."""
    decay = decay if decay is not None else dur
    s0 = int(start * RATE)
    count = int(dur * RATE)
    phase = 0.0
    for k in range(count):
        i = s0 + k
        if i >= len(buf):
            break
        t = k / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t * 5.0 / decay)
        # A short release at the end avoids a click.
        env *= min(1.0, (count - k) / (0.004 * RATE))
        f = hz * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t))
        phase += 2 * math.pi * f / RATE
        v = 0.0
        for mult, weight in partials:
            v += weight * math.sin(phase * mult)
        buf[i] += amp * env * v


def write_wav(path, buf):
    peak = max(1e-9, max(abs(v) for v in buf))
    music.write_pcm(path, buf, min(1.0, 0.89 / peak), RATE)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.06))
SOFT = ((1, 1.0), (2, 0.20), (3, 0.05))


def sounds(out):
    os.makedirs(out, exist_ok=True)

    # Clears: a pop with a rising chime, three pitches so a cascade climbs.
    for k, base in enumerate((3, 7, 10)):
        buf = silence(0.30)
        noise = Noise(7 + k)
        for i in range(int(0.025 * RATE)):
            buf[i] += 0.35 * noise.next() * (1 - i / (0.025 * RATE))
        tone(buf, 0.0, 0.28, note_hz(base + 12), 0.55, decay=0.18, partials=BELL)
        tone(buf, 0.03, 0.25, note_hz(base + 19), 0.30, decay=0.14, partials=SOFT)
        write_wav(os.path.join(out, "clear_%d.wav" % k), buf)

    buf = silence(0.55)
    for i, st in enumerate((15, 19, 22, 27)):
        tone(buf, i * 0.08, 0.30, note_hz(st), 0.45, decay=0.2, partials=BELL)
    write_wav(os.path.join(out, "bonus.wav"), buf)

    buf = silence(1.6)
    for i, st in enumerate((3, 7, 10)):
        tone(buf, i * 0.14, 0.3, note_hz(st), 0.5, decay=0.3, partials=BELL)
    for st in (3, 7, 10, 15):
        tone(buf, 0.45, 1.1, note_hz(st), 0.30, decay=1.0, partials=SOFT, vibrato=0.004)
    write_wav(os.path.join(out, "win.wav"), buf)

    buf = silence(1.3)
    for i, st in enumerate((7, 6, 5)):
        tone(buf, i * 0.25, 0.35, note_hz(st - 12), 0.5, decay=0.35, partials=SOFT)
    tone(buf, 0.75, 0.55, note_hz(4 - 12), 0.5, decay=0.6, partials=SOFT, vibrato=0.012)
    write_wav(os.path.join(out, "lose.wav"), buf)

    buf = silence(0.7)
    for i, st in enumerate((22, 27, 31, 34)):
        tone(buf, i * 0.05, 0.6 - i * 0.05, note_hz(st), 0.35, decay=0.35, partials=BELL)
    write_wav(os.path.join(out, "star.wav"), buf)

    buf = silence(0.12)
    tone(buf, 0.0, 0.12, note_hz(12), 0.6, attack=0.003, decay=0.5, partials=((1, 1.0), (3, 0.25), (5, 0.1)))
    write_wav(os.path.join(out, "beep.wav"), buf)

    # A swap that makes nothing: two soft low notes falling, quiet and short,
    # so that a miss is heard without being scolded.
    buf = silence(0.24)
    tone(buf, 0.0, 0.11, note_hz(-5), 0.30, attack=0.01, decay=0.12, partials=SOFT)
    tone(buf, 0.09, 0.15, note_hz(-10), 0.26, attack=0.01, decay=0.14, partials=SOFT)
    write_wav(os.path.join(out, "swap_back.wav"), buf)

    # Music: four bars in C at 150 beats a minute, melody over a walking bass.
    beat = 60.0 / 150
    buf = silence(16 * beat + 0.6)
    melody = [(3, 1), (7, 1), (10, 1), (7, 1), (5, 1), (8, 1), (12, 2),
              (10, 1), (8, 1), (7, 1), (5, 1), (3, 1), (2, 1), (3, 2)]
    t = 0.0
    for st, beats in melody:
        tone(buf, t, beats * beat * 0.95, note_hz(st), 0.28, attack=0.01, decay=beats * beat * 1.4, partials=SOFT)
        t += beats * beat
    bass = [-21, -14, -16, -9, -23, -16, -14, -21]
    for i, st in enumerate(bass):
        tone(buf, i * 2 * beat, 2 * beat * 0.9, note_hz(st), 0.32, attack=0.01, decay=2 * beat, partials=((1, 1.0), (2, 0.4)))
    for i in range(16):
        for st in ((3, 7), (0, 5), (-1, 3), (3, 7))[i // 4]:
            tone(buf, i * beat + beat / 2, beat * 0.3, note_hz(st), 0.07, attack=0.005, decay=0.12, partials=SOFT)
    write_wav(os.path.join(out, "music.wav"), buf)

    # The campaign's music: tracks made to loop, at a lower rate (music.py).
    music.write_tracks(out)


def main():
    import art  # Beside this file; it builds on the shapes above.
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--app-icons":
        app_icons(args[1])
        return
    if any(a in ("-h", "--help") for a in args) or len(args) > 1 or any(a.startswith("-") for a in args):
        print(__doc__.strip())
        sys.exit(0 if any(a in ("-h", "--help") for a in args) else 2)
    root = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "levels", "assets")
    sprites(os.path.join(root, "sprites"))
    art.sprites(os.path.join(root, "art"))
    sounds(os.path.join(root, "sounds"))


if __name__ == "__main__":
    main()
