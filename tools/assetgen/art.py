"""The campaign's art: pieces that carry their own colours, bombs in the shape
of their colour, the board's tray and cells, blockers, effects, the HUD's
icons and a background for each chapter.

Where the fixtures' pictures are light grey for a tint, these are painted in
full colour, each piece built as a phone player reads one at a glance: a
silhouette of its own, a fill that is lighter at the top, a dark outline, a
glossy highlight and a soft shadow under it.

Pictures are painted as in assetgen.py, from signed distance functions; a
shape may name the box it covers so that large pictures (the backgrounds)
paint only where a shape can reach.
"""
import math
import os

import assetgen as ag
from assetgen import (box, circle, clamp, ellipse, polygon, regular, ring, segment, smooth, star_points,
                      subtract, union, intersect)


# ----------------------------------------------------------------------------
# A canvas of any shape. Coordinates run 0..aspect across (aspect = w / h) and
# 0..1 down, so shapes keep their proportions; distances are in units of the
# height.


class Picture:
    def __init__(self, width, height=None):
        self.w = width
        self.h = height or width
        self.aspect = self.w / self.h
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * self.w for _ in range(self.h)]

    def paint(self, shape, colour, soft=1.0, bounds=None):
        """Paints `shape` over the picture. colour is (r, g, b, a) or a
        function (u, v, d) -> (r, g, b, a), d the distance in pixels.
        bounds = (u0, v0, u1, v1) limits the pixels looked at."""
        n = self.h
        i0, j0, i1, j1 = 0, 0, self.w, self.h
        if bounds:
            u0, v0, u1, v1 = bounds
            i0 = max(0, int(u0 * n) - 2)
            i1 = min(self.w, int(u1 * n) + 3)
            j0 = max(0, int(v0 * n) - 2)
            j1 = min(self.h, int(v1 * n) + 3)
        fn = callable(colour)
        for j in range(j0, j1):
            v = (j + 0.5) / n
            row = self.px[j]
            for i in range(i0, i1):
                u = (i + 0.5) / n
                d = shape(u, v) * n
                cover = 0.5 - d / soft
                if cover <= 0:
                    continue
                if cover > 1:
                    cover = 1.0
                c = colour(u, v, d) if fn else colour
                a = c[3] * cover
                if a <= 0:
                    continue
                r0, g0, b0, a0 = row[i]
                ao = a + a0 * (1 - a)
                if ao <= 0:
                    continue
                k = a0 * (1 - a)
                row[i] = ((c[0] * a + r0 * k) / ao, (c[1] * a + g0 * k) / ao, (c[2] * a + b0 * k) / ao, ao)

    def fill(self, colour):
        """Paints every pixel: colour(u, v) -> (r, g, b, a)."""
        n = self.h
        for j in range(self.h):
            v = (j + 0.5) / n
            self.px[j] = [colour((i + 0.5) / n, v) for i in range(self.w)]

    def save(self, path):
        ag.write_png(path, self.w, self.px, self.h)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def scale(c, k):
    return (clamp(c[0] * k), clamp(c[1] * k), clamp(c[2] * k))


def toward_white(c, t):
    return (c[0] + (1 - c[0]) * t, c[1] + (1 - c[1]) * t, c[2] + (1 - c[2]) * t)


def grow(shape, r):
    return lambda x, y: shape(x, y) - r


def shift(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# ----------------------------------------------------------------------------
# Pieces

PIECE = 128

# Hue of each colour, its silhouette, and where its highlight sits.
HUES = {
    "red": (0.92, 0.15, 0.25),
    "blue": (0.15, 0.47, 0.98),
    "green": (0.16, 0.76, 0.30),
    "orange": (1.00, 0.55, 0.08),
    "purple": (0.62, 0.27, 0.93),
    "yellow": (1.00, 0.82, 0.10),
}


def name_of(hue):
    return next(k for k, h in HUES.items() if h == hue)


def silhouettes():
    c = 0.5
    return {
        "red": ag.heart(c, c + 0.03, 0.40),
        "blue": circle(c, c, 0.37),
        "green": box(c, c, 0.33, 0.33, 0.11),
        "orange": regular(c, c, 0.38, 6, math.pi / 6, 0.05),
        "purple": regular(c, c, 0.40, 4, 0.0, 0.06),
        # A drop, so that no piece looks like the score's star.
        "yellow": union(circle(c, c + 0.09, 0.27), polygon([(c, 0.10), (c + 0.235, c + 0.0), (c - 0.235, c + 0.0)], 0.02)),
    }


OUTLINE = 0.032


# Yellow darkened turns olive; it shades towards amber instead.
SHADES = {"yellow": ((1.0, 0.70, 0.05), (0.58, 0.33, 0.02))}


def paint_body(pic, shape, hue, bounds=(0, 0, 1, 1), name=None):
    """Shadow, outline, a fill lighter at the top and a darker rim inside."""
    n = pic.h
    pic.paint(shift(grow(shape, OUTLINE), 0, 0.045),
              lambda u, v, d: (0.02, 0.02, 0.08, 0.42 * (1 - smooth(-6, 6, d))), soft=10, bounds=bounds)
    bottom, dark = SHADES.get(name, (scale(hue, 0.78), scale(hue, 0.42)))
    pic.paint(grow(shape, OUTLINE), dark + (1.0,), bounds=bounds)
    top = toward_white(hue, 0.28)

    def fill(u, v, d):
        depth = -d / n
        t = clamp((v - 0.15) / 0.7)
        c = mix(top, bottom, t)
        # A band along the edge catches less light: the body looks round.
        c = scale(c, 0.80 + 0.20 * smooth(0.0, 0.07, depth))
        return c + (1.0,)
    pic.paint(shape, fill, bounds=bounds)


def paint_gloss(pic, shape, at=(0.40, 0.30), size=(0.20, 0.10), strength=0.8, bounds=(0, 0, 1, 1)):
    """A glossy highlight across the top, brighter at its upper edge, and a
    faint light bounced back along the lower rim, both kept inside the body."""
    gloss = intersect(ellipse(at[0], at[1], size[0], size[1]), grow(shape, -0.035))
    top, bottom = at[1] - size[1], at[1] + size[1]
    pic.paint(gloss, lambda u, v, d: (1, 1, 1, strength * (1.0 - 0.75 * clamp((v - top) / (bottom - top)))),
              soft=2.5, bounds=bounds)
    rim = subtract(grow(shape, -0.03), shift(grow(shape, -0.03), -0.015, -0.03))
    pic.paint(intersect(rim, lambda x, y: 0.6 - y), (1, 1, 1, 0.22), soft=3, bounds=bounds)


def piece(name, mark=None):
    pic = Picture(PIECE)
    shape = silhouettes()[name]
    hue = HUES[name]
    paint_body(pic, shape, hue, name=name)
    if mark:
        mark(pic, shape, hue)
    paint_gloss(pic, shape)
    return pic


def stripes(horizontal):
    """Three white bands across the piece, cut to its body."""
    def mark(pic, shape, hue):
        bands = []
        for k in (-1, 0, 1):
            if horizontal:
                bands.append(box(0.5, 0.5 + k * 0.17, 0.5, 0.045, 0.0))
            else:
                bands.append(box(0.5 + k * 0.17, 0.5, 0.045, 0.5, 0.0))
        cut = intersect(union(*bands), grow(shape, -0.01))
        pic.paint(grow(cut, 0.012), SHADES.get(name_of(hue), (None, scale(hue, 0.45)))[1] + (0.9,))
        pic.paint(cut, (1.0, 1.0, 1.0, 0.95))
    return mark


def wrapped(pic, shape, hue):
    """An adjacent bomb: a bright ring inside its outline and a glint that
    says it bursts."""
    rim = intersect(lambda x, y: abs(shape(x, y) + 0.05) - 0.026, grow(shape, 0))
    pic.paint(rim, (1.0, 1.0, 0.92, 0.95))
    burst = polygon(star_points(0.5, 0.52, 0.17, 0.055, 4, math.pi / 4), 0.01)
    pic.paint(grow(burst, 0.014), SHADES.get(name_of(hue), (None, scale(hue, 0.45)))[1] + (0.9,))
    pic.paint(burst, (1.0, 1.0, 1.0, 1.0))


def colour_bomb(out):
    pic = Picture(PIECE)
    orb = circle(0.5, 0.5, 0.37)
    pic.paint(shift(grow(orb, OUTLINE), 0, 0.045), lambda u, v, d: (0.02, 0.02, 0.08, 0.42 * (1 - smooth(-6, 6, d))), soft=10)
    pic.paint(grow(orb, OUTLINE), (0.95, 0.92, 1.0, 1.0))

    def body(u, v, d):
        depth = -d / PIECE
        g = 0.16 + 0.12 * (0.6 - v)
        g *= 0.7 + 0.3 * smooth(0.0, 0.08, depth)
        return (g * 0.8, g * 0.6, g * 1.2, 1.0)
    pic.paint(orb, body)
    # Sprinkles of every colour on a dark orb: it takes any of them.
    hues = [HUES[k] for k in ("red", "orange", "yellow", "green", "blue", "purple")]
    state = 11
    spots = []
    for ring_r, count in ((0.11, 5), (0.22, 9), (0.30, 12)):
        for k in range(count):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            a = 2 * math.pi * (k + (state % 100) / 250.0) / count
            spots.append((0.5 + ring_r * math.cos(a), 0.5 + ring_r * math.sin(a), hues[(k + count) % 6]))
    for x, y, h in spots:
        pic.paint(box(x, y, 0.026, 0.011, 0.011), toward_white(h, 0.15) + (1.0,))
    paint_gloss(pic, orb, at=(0.38, 0.30), size=(0.16, 0.08), strength=0.7)
    pic.save(os.path.join(out, "bomb_color.png"))


def pieces(out):
    for name in HUES:
        piece(name).save(os.path.join(out, "piece_%s.png" % name))
        piece(name, stripes(True)).save(os.path.join(out, "bomb_row_%s.png" % name))
        piece(name, stripes(False)).save(os.path.join(out, "bomb_column_%s.png" % name))
        piece(name, wrapped).save(os.path.join(out, "bomb_adjacent_%s.png" % name))
    colour_bomb(out)


# ----------------------------------------------------------------------------
# The board: a tray with a frame, light and dark cells, blockers


def tray(out):
    """A framed plate, stretched over the board with its frame kept (the
    outer quarter of the picture on each side is the frame)."""
    n = 128
    pic = Picture(n)
    outer = box(0.5, 0.5, 0.47, 0.47, 0.16)
    pic.paint(shift(outer, 0, 0.02), lambda u, v, d: (0, 0, 0.05, 0.45 * (1 - smooth(-8, 8, d))), soft=12)
    pic.paint(outer, (0.93, 0.84, 0.62, 1.0))
    pic.paint(grow(outer, -0.025), lambda u, v, d: mix((1.0, 0.95, 0.80), (0.80, 0.62, 0.38), v) + (1.0,))
    pic.paint(grow(outer, -0.075), (0.36, 0.25, 0.16, 1.0))
    plate = grow(outer, -0.09)
    # Opaque: the stretched middle is drawn in overlapping pieces.
    pic.paint(plate, lambda u, v, d: mix((0.07, 0.08, 0.18), (0.11, 0.13, 0.26), smooth(0, 8, -d)) + (1.0,))
    pic.save(os.path.join(out, "tray.png"))


def cells(out):
    n = 64
    for name, alpha in (("cell_light", 0.20), ("cell_dark", 0.09)):
        pic = Picture(n)
        sq = box(0.5, 0.5, 0.5, 0.5, 0.0)
        pic.paint(sq, lambda u, v, d: (0.78, 0.85, 1.0, alpha + 0.05 * (0.5 - v)))
        pic.save(os.path.join(out, name + ".png"))


def stone(out):
    n = 128
    pic = Picture(n)
    block = box(0.5, 0.5, 0.45, 0.45, 0.10)
    pic.paint(shift(block, 0, 0.03), lambda u, v, d: (0, 0, 0, 0.45 * (1 - smooth(-6, 6, d))), soft=10)
    pic.paint(grow(block, 0.02), (0.16, 0.13, 0.14, 1.0))

    def rock(u, v, d):
        depth = -d / n
        g = 0.52 + 0.16 * (0.5 - v) - 0.06 * (u - 0.5)
        g *= 0.72 + 0.28 * smooth(0.0, 0.06, depth)
        return (g * 1.02, g * 0.94, g * 0.88, 1.0)
    pic.paint(block, rock)
    # A bevel: light along the top and left, dark at the bottom and right.
    pic.paint(intersect(block, lambda x, y: -(block(x, y) + 0.05)), (1, 1, 1, 0.0))
    top = intersect(subtract(block, grow(block, -0.045)), lambda x, y: (x + y) - 0.95)
    pic.paint(top, (1.0, 0.96, 0.90, 0.35), soft=3)
    bottom = intersect(subtract(block, grow(block, -0.045)), lambda x, y: 1.05 - (x + y))
    pic.paint(bottom, (0.10, 0.06, 0.05, 0.35), soft=3)
    cracks = union(segment(0.30, 0.34, 0.44, 0.46, 0.012), segment(0.44, 0.46, 0.42, 0.62, 0.010),
                   segment(0.62, 0.66, 0.74, 0.74, 0.010))
    pic.paint(intersect(cracks, grow(block, -0.06)), (0.22, 0.18, 0.17, 0.8))
    pic.save(os.path.join(out, "stone.png"))


def ice(out):
    """Breakable ice over a cell, drawn over its piece: two hits left is a thick
    frozen block, one hit a thin cracked rim."""
    n = 128
    cell = box(0.5, 0.5, 0.49, 0.49, 0.12)
    crack = union(segment(0.18, 0.22, 0.34, 0.40, 0.012), segment(0.34, 0.40, 0.28, 0.58, 0.010),
                  segment(0.70, 0.16, 0.62, 0.34, 0.010), segment(0.62, 0.34, 0.80, 0.42, 0.009),
                  segment(0.76, 0.80, 0.62, 0.66, 0.010), segment(0.24, 0.82, 0.38, 0.74, 0.010))
    for name, frost, rim_w, cracked in (("ice_2", 0.40, 0.085, False), ("ice_1", 0.16, 0.045, True)):
        pic = Picture(n)
        pic.paint(cell, lambda u, v, d: (0.80, 0.92, 1.0, frost + 0.12 * (0.5 - v)))
        frame = subtract(cell, grow(cell, -rim_w))
        pic.paint(frame, lambda u, v, d: (0.92, 0.98, 1.0, 0.92))
        pic.paint(subtract(grow(cell, -rim_w + 0.01), grow(cell, -rim_w - 0.012)), (0.35, 0.62, 0.92, 0.9))
        pic.paint(subtract(cell, grow(cell, -0.012)), (0.30, 0.55, 0.85, 1.0))
        # Light catches the upper left of the block.
        streak = polygon([(0.16, 0.30), (0.30, 0.14), (0.38, 0.14), (0.16, 0.38)])
        pic.paint(intersect(streak, cell), (1, 1, 1, 0.55 if not cracked else 0.35))
        if cracked:
            pic.paint(intersect(crack, cell), (1, 1, 1, 0.9))
        else:
            for cx, cy in ((0.14, 0.14), (0.86, 0.14), (0.14, 0.86), (0.86, 0.86)):
                pic.paint(circle(cx, cy, 0.028), (0.35, 0.62, 0.92, 1.0))
                pic.paint(circle(cx - 0.007, cy - 0.007, 0.011), (1, 1, 1, 0.9))
        pic.save(os.path.join(out, name + ".png"))


# ----------------------------------------------------------------------------
# Effects


def effects(out):
    # A beam: a bright core with a glow, even along its length, soft at its
    # ends; stretched over a row or a column.
    n = 64
    pic = Picture(n)
    pic.paint(box(0.5, 0.5, 0.5, 0.5), lambda u, v, d: (1.0, 0.92, 0.6,
                                                       (1 - smooth(0.0, 0.5, abs(v - 0.5))) ** 1.2
                                                       * smooth(0.0, 0.12, min(u, 1 - u))))
    pic.paint(box(0.5, 0.5, 0.5, 0.11), lambda u, v, d: (1, 1, 1, smooth(0.0, 0.12, min(u, 1 - u))), soft=4)
    pic.save(os.path.join(out, "beam.png"))
    # The same standing up, for a column.
    upright = Picture(n)
    upright.px = [[pic.px[i][j] for i in range(n)] for j in range(n)]
    upright.save(os.path.join(out, "beam_v.png"))

    # A four-pointed glint.
    pic = Picture(64)
    glint = polygon(star_points(0.5, 0.5, 0.48, 0.10, 4), 0.0)
    pic.paint(circle(0.5, 0.5, 0.5), lambda u, v, d: (1, 1, 1, 0.5 * (1 - smooth(0, 0.3, math.hypot(u - 0.5, v - 0.5)))))
    pic.paint(glint, (1, 1, 1, 1), soft=2)
    pic.save(os.path.join(out, "spark.png"))

    # A star-shaped burst for bombs, an arrow for the hint.
    pic = Picture(128)
    rays = polygon(star_points(0.5, 0.5, 0.49, 0.20, 8), 0.0)
    pic.paint(rays, lambda u, v, d: (1, 0.95, 0.75, 0.85 * (1 - smooth(0.05, 0.5, math.hypot(u - 0.5, v - 0.5)))), soft=3)
    pic.paint(circle(0.5, 0.5, 0.22), lambda u, v, d: (1, 1, 1, 1 - smooth(0.0, 0.22, math.hypot(u - 0.5, v - 0.5))))
    pic.save(os.path.join(out, "burst.png"))

    pic = Picture(128)
    arrow = union(box(0.40, 0.5, 0.22, 0.075, 0.03), polygon([(0.92, 0.5), (0.58, 0.22), (0.58, 0.78)], 0.04))
    pic.paint(shift(grow(arrow, 0.04), 0, 0.03), lambda u, v, d: (0, 0, 0.1, 0.4 * (1 - smooth(-6, 6, d))), soft=10)
    pic.paint(grow(arrow, 0.035), (0.20, 0.15, 0.05, 1.0))
    pic.paint(arrow, lambda u, v, d: mix((1.0, 1.0, 0.85), (1.0, 0.80, 0.25), v) + (1.0,))
    pic.save(os.path.join(out, "hint_arrow.png"))


# ----------------------------------------------------------------------------
# Backgrounds, one a chapter: soft shapes on a gradient, portrait, made to be
# seen around and behind the board's tray.

BG_W, BG_H = 360, 640
A = BG_W / BG_H  # Width in units of the height.


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF


def gradient(stops):
    def colour(u, v):
        for k in range(len(stops) - 1):
            v0, c0 = stops[k]
            v1, c1 = stops[k + 1]
            if v <= v1 or k == len(stops) - 2:
                t = smooth(0, 1, clamp((v - v0) / (v1 - v0)))
                return mix(c0, c1, t) + (1.0,)
        return stops[-1][1] + (1.0,)
    return colour


def hill(cx, top, r):
    """A round hill whose top is at `top`."""
    return circle(cx, top + r, r), (cx - r, top, cx + r, 1.0)


def bokeh(pic, rnd, count, colour, rmin, rmax, v0=0.0, v1=1.0):
    for _ in range(count):
        x, y = rnd.next() * A, v0 + rnd.next() * (v1 - v0)
        r = rmin + rnd.next() * (rmax - rmin)
        a = colour[3] * (0.5 + 0.5 * rnd.next())
        pic.paint(circle(x, y, r), colour[:3] + (a,), soft=2, bounds=(x - r, y - r, x + r, y + r))


def chapter_meadow():
    pic = Picture(BG_W, BG_H)
    pic.fill(gradient([(0.0, (0.36, 0.70, 0.96)), (0.45, (0.70, 0.88, 0.98)), (0.62, (0.62, 0.85, 0.62)),
                       (1.0, (0.22, 0.55, 0.30))]))
    rnd = Lcg(3)
    pic.paint(circle(0.44, 0.13, 0.07), (1.0, 0.97, 0.80, 0.9), soft=3, bounds=(0.3, 0.0, 0.6, 0.25))
    pic.paint(circle(0.44, 0.13, 0.13), (1.0, 0.97, 0.80, 0.18), soft=20, bounds=(0.2, 0.0, 0.7, 0.3))
    for cx, cy, s in ((0.10, 0.20, 0.9), (0.42, 0.30, 0.7)):
        cloud = union(circle(cx, cy, 0.04 * s), circle(cx + 0.05 * s, cy - 0.02 * s, 0.05 * s),
                      circle(cx + 0.11 * s, cy, 0.04 * s), box(cx + 0.055 * s, cy + 0.02 * s, 0.06 * s, 0.02 * s))
        pic.paint(cloud, (1, 1, 1, 0.85), soft=3, bounds=(cx - 0.1, cy - 0.1, cx + 0.2, cy + 0.1))
    for (cx, top, r, c) in ((0.05, 0.60, 0.45, (0.45, 0.72, 0.42)), (0.55, 0.63, 0.40, (0.38, 0.66, 0.36)),
                            (0.25, 0.74, 0.50, (0.28, 0.56, 0.30)), (0.60, 0.82, 0.45, (0.20, 0.46, 0.25))):
        shape, b = hill(cx, top, r)
        pic.paint(shape, lambda u, v, d, c=c: scale(c, 1.0 + 0.15 * (0.8 - v)) + (1.0,), soft=2, bounds=b)
    bokeh(pic, rnd, 40, (1.0, 0.95, 0.7, 0.35), 0.004, 0.010, 0.70, 1.0)
    return pic


def chapter_lagoon():
    pic = Picture(BG_W, BG_H)
    pic.fill(gradient([(0.0, (0.10, 0.62, 0.78)), (0.5, (0.05, 0.38, 0.62)), (1.0, (0.03, 0.16, 0.36))]))
    rnd = Lcg(7)
    for k in range(5):
        x = 0.05 + k * 0.13
        ray = polygon([(x, 0.0), (x + 0.06, 0.0), (x + 0.18, 0.9), (x + 0.08, 0.9)])
        pic.paint(ray, (0.75, 0.95, 1.0, 0.07), soft=12, bounds=(x - 0.05, 0.0, x + 0.3, 0.95))
    # Coral and weed along the bottom.
    for cx, h, c in ((0.06, 0.20, (0.95, 0.42, 0.45)), (0.20, 0.13, (1.0, 0.62, 0.35)),
                     (0.46, 0.17, (0.85, 0.35, 0.65)), (0.52, 0.10, (1.0, 0.55, 0.50))):
        stalks = union(*[segment(cx + dx, 1.0, cx + dx * 1.8, 1.0 - h * f, 0.012) for dx, f in
                         ((-0.03, 0.8), (0.0, 1.0), (0.03, 0.75))])
        blobs = union(*[circle(cx + dx * 1.8, 1.0 - h * f, 0.022) for dx, f in ((-0.03, 0.8), (0.0, 1.0), (0.03, 0.75))])
        pic.paint(union(stalks, blobs), c + (1.0,), soft=2, bounds=(cx - 0.1, 1.0 - h - 0.05, cx + 0.1, 1.0))
    sand = circle(0.28, 1.0 + 0.9, 0.95)
    pic.paint(sand, lambda u, v, d: (0.86, 0.74, 0.52, 1.0), soft=2, bounds=(0.0, 0.9, A, 1.0))
    # Bubbles rise.
    for _ in range(28):
        x, y, r = rnd.next() * A, rnd.next(), 0.005 + rnd.next() * 0.014
        pic.paint(ring(x, y, r, 0.0018), (0.85, 0.97, 1.0, 0.55), soft=1.5, bounds=(x - r - 0.01, y - r - 0.01, x + r + 0.01, y + r + 0.01))
        pic.paint(circle(x - r * 0.35, y - r * 0.35, r * 0.25), (1, 1, 1, 0.6), bounds=(x - r, y - r, x + r, y + r))
    return pic


def chapter_dunes():
    pic = Picture(BG_W, BG_H)
    pic.fill(gradient([(0.0, (0.38, 0.22, 0.58)), (0.35, (0.95, 0.45, 0.45)), (0.58, (1.0, 0.76, 0.45)),
                       (1.0, (0.58, 0.30, 0.30))]))
    pic.paint(circle(0.30, 0.50, 0.12), lambda u, v, d: (1.0, 0.92, 0.55, 0.95), soft=3, bounds=(0.1, 0.3, 0.5, 0.7))
    pic.paint(circle(0.30, 0.50, 0.22), (1.0, 0.85, 0.55, 0.16), soft=30, bounds=(0.0, 0.2, 0.6, 0.8))
    for (cx, top, rx, c) in ((0.10, 0.56, 0.55, (0.86, 0.48, 0.38)), (0.55, 0.62, 0.50, (0.74, 0.38, 0.36)),
                             (0.20, 0.72, 0.60, (0.58, 0.28, 0.32)), (0.50, 0.84, 0.55, (0.42, 0.20, 0.28))):
        dune = ellipse(cx, top + 0.16, rx, 0.16)
        pic.paint(dune, lambda u, v, d, c=c: scale(c, 1.0 + 0.2 * (0.8 - v)) + (1.0,), soft=2,
                  bounds=(cx - rx, top, cx + rx, 1.0))
    rnd = Lcg(11)
    bokeh(pic, rnd, 30, (1.0, 0.95, 0.85, 0.5), 0.002, 0.004, 0.0, 0.3)
    return pic


def chapter_night():
    pic = Picture(BG_W, BG_H)
    pic.fill(gradient([(0.0, (0.04, 0.04, 0.16)), (0.55, (0.12, 0.10, 0.32)), (1.0, (0.20, 0.10, 0.30))]))
    # An aurora: a soft wavy band.
    def aurora(u, v):
        centre = 0.26 + 0.05 * math.sin(u * 9.0) + 0.03 * math.sin(u * 23.0 + 1.0)
        return (abs(v - centre) - 0.05) * 1.0
    pic.paint(aurora, lambda u, v, d: (0.35, 1.0, 0.70, 0.30 * (1 - smooth(-30, 10, d))), soft=24, bounds=(0, 0.1, A, 0.45))
    rnd = Lcg(5)
    for _ in range(110):
        x, y = rnd.next() * A, rnd.next() * 0.85
        r = 0.0015 + rnd.next() * 0.003
        pic.paint(circle(x, y, r), (1, 1, 0.95, 0.5 + 0.5 * rnd.next()), soft=1.2, bounds=(x - 0.01, y - 0.01, x + 0.01, y + 0.01))
    moon = subtract(circle(0.44, 0.12, 0.05), circle(0.465, 0.105, 0.045))
    pic.paint(moon, (1.0, 0.96, 0.80, 1.0), soft=2, bounds=(0.35, 0.04, 0.52, 0.2))
    for (cx, top, r, c) in ((0.0, 0.78, 0.40, (0.10, 0.07, 0.20)), (0.50, 0.82, 0.35, (0.08, 0.05, 0.16))):
        shape, b = hill(cx, top, r)
        pic.paint(shape, c + (1.0,), soft=2, bounds=b)
    return pic


CHAPTERS = (("chapter1", chapter_meadow), ("chapter2", chapter_lagoon), ("chapter3", chapter_dunes),
            ("chapter4", chapter_night))


def backgrounds(out):
    for name, paint in CHAPTERS:
        paint().save(os.path.join(out, "bg_%s.png" % name))


def sprites(out):
    os.makedirs(out, exist_ok=True)
    pieces(out)
    tray(out)
    cells(out)
    stone(out)
    ice(out)
    effects(out)
    backgrounds(out)
    hud(out)
    map_art(out)


# ----------------------------------------------------------------------------
# The HUD and the windows: framed panels made to be sliced, a glossy button
# to tint, icons drawn white to sit on a tinted button.


def panels(out):
    n = 128
    # The top bar: a deep plate with a gold rim.
    pic = Picture(n)
    outer = box(0.5, 0.5, 0.47, 0.47, 0.20)
    pic.paint(shift(outer, 0, 0.025), lambda u, v, d: (0, 0, 0.05, 0.5 * (1 - smooth(-8, 8, d))), soft=12)
    pic.paint(outer, lambda u, v, d: mix((1.0, 0.90, 0.62), (0.78, 0.56, 0.30), v) + (1.0,))
    pic.paint(grow(outer, -0.035), (0.22, 0.14, 0.10, 1.0))
    pic.paint(grow(outer, -0.05), lambda u, v, d: mix((0.20, 0.22, 0.46), (0.10, 0.10, 0.28), v) + (1.0,))
    pic.save(os.path.join(out, "hud_panel.png"))

    # The message window: lighter, with a double frame.
    pic = Picture(n)
    pic.paint(shift(outer, 0, 0.03), lambda u, v, d: (0, 0, 0.05, 0.55 * (1 - smooth(-10, 10, d))), soft=16)
    pic.paint(outer, lambda u, v, d: mix((1.0, 0.92, 0.66), (0.80, 0.58, 0.30), v) + (1.0,))
    pic.paint(grow(outer, -0.03), (0.30, 0.18, 0.12, 1.0))
    pic.paint(grow(outer, -0.045), lambda u, v, d: mix((0.34, 0.36, 0.70), (0.18, 0.18, 0.44), v) + (1.0,))
    pic.paint(subtract(grow(outer, -0.075), grow(outer, -0.085)), (1.0, 1.0, 1.0, 0.18))
    pic.save(os.path.join(out, "window.png"))

    # A pill of a button, white to take the tint of its image.
    pic = Picture(n)
    pill = box(0.5, 0.5, 0.46, 0.40, 0.22)
    pic.paint(shift(pill, 0, 0.04), lambda u, v, d: (0, 0, 0.05, 0.45 * (1 - smooth(-6, 6, d))), soft=10)
    pic.paint(grow(pill, 0.02), (0.30, 0.30, 0.34, 1.0))
    pic.paint(pill, lambda u, v, d: (lambda g: (g, g, g, 1.0))(0.80 + 0.20 * (0.55 - v)))
    gloss = intersect(box(0.5, 0.30, 0.40, 0.13, 0.12), grow(pill, -0.04))
    pic.paint(gloss, lambda u, v, d: (1, 1, 1, 0.55 * (1 - clamp((v - 0.17) / 0.26))), soft=2)
    pic.save(os.path.join(out, "button.png"))

    # A round button for the settings and the pause.
    pic = Picture(n)
    disc = circle(0.5, 0.5, 0.42)
    pic.paint(shift(disc, 0, 0.04), lambda u, v, d: (0, 0, 0.05, 0.45 * (1 - smooth(-6, 6, d))), soft=10)
    pic.paint(grow(disc, 0.03), (0.30, 0.30, 0.34, 1.0))
    pic.paint(disc, lambda u, v, d: (lambda g: (g, g, g, 1.0))(0.80 + 0.20 * (0.55 - v)))
    gloss = intersect(ellipse(0.5, 0.30, 0.30, 0.14), grow(disc, -0.04))
    pic.paint(gloss, lambda u, v, d: (1, 1, 1, 0.5 * (1 - clamp((v - 0.16) / 0.28))), soft=2)
    pic.save(os.path.join(out, "round_button.png"))

    # The score meter's bar: a dark groove and a bright fill, both sliced.
    pic = Picture(64)
    groove = box(0.5, 0.5, 0.48, 0.40, 0.30)
    pic.paint(grow(groove, 0.02), (0.95, 0.85, 0.60, 1.0))
    pic.paint(groove, (0.06, 0.06, 0.16, 1.0))
    pic.save(os.path.join(out, "meter_back.png"))
    pic = Picture(64)
    bar = box(0.5, 0.5, 0.46, 0.32, 0.28)
    pic.paint(bar, lambda u, v, d: mix((1.0, 0.95, 0.55), (1.0, 0.60, 0.10), v) + (1.0,))
    pic.paint(intersect(box(0.5, 0.36, 0.40, 0.08, 0.08), bar), (1, 1, 1, 0.55))
    pic.save(os.path.join(out, "meter_fill.png"))


def speaker():
    body = polygon([(0.22, 0.40), (0.34, 0.40), (0.50, 0.24), (0.50, 0.76), (0.34, 0.60), (0.22, 0.60)], 0.02)
    return body


def waves():
    return union(intersect(ring(0.50, 0.50, 0.14, 0.03), box(0.72, 0.5, 0.08, 0.2)),
                 intersect(ring(0.50, 0.50, 0.25, 0.03), box(0.80, 0.5, 0.09, 0.3)))


def note():
    return union(circle(0.36, 0.70, 0.09), circle(0.68, 0.62, 0.09), box(0.43, 0.45, 0.025, 0.25),
                 box(0.75, 0.37, 0.025, 0.25), polygon([(0.405, 0.20), (0.775, 0.12), (0.775, 0.24), (0.405, 0.32)]))


def phone():
    return subtract(box(0.5, 0.5, 0.15, 0.26, 0.05), box(0.5, 0.47, 0.10, 0.18, 0.01))


def shakes():
    return union(intersect(ring(0.5, 0.5, 0.30, 0.025), box(0.20, 0.5, 0.06, 0.14)),
                 intersect(ring(0.5, 0.5, 0.30, 0.025), box(0.80, 0.5, 0.06, 0.14)),
                 intersect(ring(0.5, 0.5, 0.40, 0.025), box(0.10, 0.5, 0.06, 0.18)),
                 intersect(ring(0.5, 0.5, 0.40, 0.025), box(0.90, 0.5, 0.06, 0.18)))


def motion():
    """A ball with speed lines: things that move."""
    return union(circle(0.60, 0.50, 0.15), box(0.30, 0.40, 0.10, 0.025, 0.02), box(0.26, 0.50, 0.14, 0.025, 0.02),
                 box(0.30, 0.60, 0.10, 0.025, 0.02))


def icon(out, name, glyph, struck):
    pic = Picture(128)
    shape = glyph
    if struck:
        # A slash with a dark edge, and the glyph cut around it.
        slash = segment(0.20, 0.20, 0.80, 0.80, 0.035)
        shape = subtract(shape, grow(slash, 0.04))
        pic.paint(grow(shape, 0.03), (0.05, 0.05, 0.12, 0.55))
        pic.paint(shape, (1, 1, 1, 0.9))
        pic.paint(grow(slash, 0.025), (0.05, 0.05, 0.12, 0.6))
        pic.paint(slash, (1.0, 0.45, 0.40, 1.0))
    else:
        pic.paint(grow(shape, 0.03), (0.05, 0.05, 0.12, 0.55))
        pic.paint(shape, (1, 1, 1, 1))
    pic.save(os.path.join(out, name + ".png"))


def icons(out):
    for name, glyph in (("sound", union(speaker(), waves())), ("music", note()),
                        ("vibration", union(phone(), shakes())), ("motion", motion())):
        icon(out, "icon_%s_on" % name, glyph, False)
        icon(out, "icon_%s_off" % name, glyph, True)
    icon(out, "icon_pause", union(box(0.38, 0.5, 0.07, 0.22, 0.03), box(0.62, 0.5, 0.07, 0.22, 0.03)), False)
    icon(out, "icon_settings", gear(), False)
    icon(out, "icon_close", union(segment(0.3, 0.3, 0.7, 0.7, 0.06), segment(0.7, 0.3, 0.3, 0.7, 0.06)), False)

    # Collect: an open sack with a gem, so that it reads apart from any star.
    pic = Picture(128)
    sack = union(circle(0.5, 0.62, 0.30), box(0.5, 0.30, 0.12, 0.07, 0.04))
    paint_body(pic, sack, (0.82, 0.56, 0.30))
    pic.paint(box(0.5, 0.37, 0.16, 0.025, 0.02), (0.45, 0.28, 0.12, 1.0))
    gem = regular(0.5, 0.64, 0.13, 4, 0.0, 0.02)
    paint_body(pic, gem, HUES["blue"])
    paint_gloss(pic, gem, at=(0.47, 0.58), size=(0.06, 0.03))
    pic.save(os.path.join(out, "icon_collect.png"))


def gear():
    teeth = [box(0.5 + 0.30 * math.cos(a), 0.5 + 0.30 * math.sin(a), 0.07, 0.07, 0.02)
             for a in [k * math.pi / 4 for k in range(8)]]
    return subtract(union(circle(0.5, 0.5, 0.26), *teeth), circle(0.5, 0.5, 0.11))


def hud(out):
    panels(out)
    icons(out)


# ----------------------------------------------------------------------------
# The map: round level nodes to tint, the marker of the next level, the
# path's dots and a ribbon for each chapter's title.


def map_art(out):
    n = 128
    pic = Picture(n)
    disc = circle(0.5, 0.5, 0.40)
    pic.paint(shift(disc, 0, 0.05), lambda u, v, d: (0, 0, 0.05, 0.5 * (1 - smooth(-8, 8, d))), soft=12)
    pic.paint(grow(disc, 0.05), (0.98, 0.94, 0.82, 1.0))
    pic.paint(grow(disc, 0.02), (0.20, 0.16, 0.22, 1.0))
    pic.paint(disc, lambda u, v, d: (lambda g: (g, g, g, 1.0))(0.78 + 0.22 * (0.55 - v)))
    gloss = intersect(ellipse(0.5, 0.30, 0.28, 0.13), grow(disc, -0.04))
    pic.paint(gloss, lambda u, v, d: (1, 1, 1, 0.5 * (1 - clamp((v - 0.17) / 0.26))), soft=2)
    pic.save(os.path.join(out, "node.png"))

    pic = Picture(n)
    pic.paint(ring(0.5, 0.5, 0.42, 0.06), lambda u, v, d: (1.0, 0.92, 0.45, 1 - smooth(-6, 6, d) * 0.0), soft=3)
    pic.paint(ring(0.5, 0.5, 0.42, 0.10), (1.0, 0.85, 0.35, 0.35), soft=10)
    pic.save(os.path.join(out, "node_ring.png"))

    pic = Picture(32)
    pic.paint(circle(0.5, 0.5, 0.40), (0.25, 0.18, 0.12, 0.9))
    pic.paint(circle(0.5, 0.5, 0.30), (1.0, 0.95, 0.80, 1.0))
    pic.save(os.path.join(out, "path_dot.png"))

    # A ribbon, sliced so that its notched ends keep their shape.
    pic = Picture(n)
    band = polygon([(0.02, 0.16), (0.98, 0.16), (0.86, 0.50), (0.98, 0.84), (0.02, 0.84), (0.14, 0.50)], 0.01)
    pic.paint(shift(band, 0, 0.04), lambda u, v, d: (0, 0, 0.05, 0.45 * (1 - smooth(-6, 6, d))), soft=10)
    pic.paint(grow(band, 0.02), (0.35, 0.10, 0.12, 1.0))
    pic.paint(band, lambda u, v, d: mix((0.95, 0.35, 0.38), (0.72, 0.16, 0.22), clamp((v - 0.16) / 0.68)) + (1.0,))
    pic.paint(intersect(box(0.5, 0.27, 0.5, 0.035), band), (1, 1, 1, 0.25))
    pic.save(os.path.join(out, "banner.png"))
