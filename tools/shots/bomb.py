#!/usr/bin/env python3
"""Writes a play script that makes a bomb on a level and sets it off, for a
screenshot of a bomb going off.

Usage: tools/shots/bomb.py SIM LEVEL SEED > script.txt

Plays `match3-sim play` one step at a time: first the swap that makes a line
of four or more (and so a bomb), then, once the board has settled, a swap
that puts the bomb in a line of its colour. The script ends in the frame of
that last swap's release; a screenshot some frames later shows the blast. The
steps play the same in the window program with the same seed.
"""
import json
import subprocess
import sys

COLOURS = set("BCGIMPORTYW")


def run(sim, level, seed, script):
    out = subprocess.run([sim, "play", level, "--seed", str(seed)], input="\n".join(script) + "\n",
                         capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("bomb: match3-sim failed: " + out.stderr.strip())
    return [json.loads(line) for line in out.stdout.splitlines()]


def grid_of(rows):
    # Rows come from the top; the game counts y from the bottom.
    return [[t.split(":")[0] for t in row.split()] for row in reversed(rows)]


def colour(token):
    return token[0] if token and token[0] in COLOURS else None


def run_length(g, x, y, dx, dy):
    c = colour(g[y][x])
    if c is None:
        return 0
    n, h, w = 1, len(g), len(g[0])
    for s in (1, -1):
        k = 1
        while 0 <= x + s * k * dx < w and 0 <= y + s * k * dy < h and colour(g[y + s * k * dy][x + s * k * dx]) == c:
            n += 1
            k += 1
    return n


def swaps(g):
    h, w = len(g), len(g[0])
    for y in range(h):
        for x in range(w):
            for x2, y2 in ((x + 1, y), (x, y + 1)):
                if x2 < w and y2 < h and colour(g[y][x]) and colour(g[y2][x2]):
                    yield x, y, x2, y2


def longest_after(g, x, y, x2, y2, cells=None):
    g[y][x], g[y2][x2] = g[y2][x2], g[y][x]
    best = 0
    for cx, cy in cells or ((x, y), (x2, y2)):
        best = max(best, run_length(g, cx, cy, 1, 0), run_length(g, cx, cy, 0, 1))
    g[y][x], g[y2][x2] = g[y2][x2], g[y][x]
    return best


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sim, level, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    script = ["begin", "wait 3"]
    g = grid_of(run(sim, level, seed, script + ["dump"])[-1]["rows"])
    four = next((s for s in swaps(g) if longest_after(g, *s) >= 4), None)
    if four is None:
        sys.exit("bomb: no swap makes a line of four on this board")
    script += ["swap %d %d %d %d" % four, "wait 3"]
    g = grid_of(run(sim, level, seed, script + ["dump"])[-1]["rows"])
    bombs = [(x, y) for y in range(len(g)) for x in range(len(g[0])) if len(g[y][x]) == 2 and g[y][x][1] in "-|+"]
    # Any swap that puts a bomb in a line: the bomb itself moved, or a piece
    # moved in beside it.
    for s in swaps(g):
        for bx, by in bombs:
            at = (bx, by)
            if at == (s[0], s[1]):
                at = (s[2], s[3])
            elif at == (s[2], s[3]):
                at = (s[0], s[1])
            if longest_after(g, *s, cells=[at]) >= 3:
                script += ["swap %d %d %d %d" % s]
                print("\n".join(script))
                return
    sys.exit("bomb: the bomb it made cannot be swapped into a line")


if __name__ == "__main__":
    main()
