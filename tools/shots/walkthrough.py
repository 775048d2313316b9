#!/usr/bin/env python3
"""Writes a play script that wins campaign levels, for screenshots of the flow.

Usage: tools/shots/walkthrough.py SIM CAMPAIGN SEED LEVEL... > script.txt

Plays through `match3-sim play --campaign` one swap at a time: after each
swap it waits three seconds (the window's script player knows no "settle"),
dumps the board and picks the swap that makes the longest line, until the
level's closing message shows. A level lost that way is retried. The script
then stands on the closing message of the last level won; its steps play the
same in the window program with the same seed.
"""
import json
import subprocess
import sys

COLOURS = set("BCGIMPORTYW")


def run(sim, campaign, seed, script):
    out = subprocess.run([sim, "play", "--campaign", campaign, "--seed", str(seed)],
                         input="\n".join(script) + "\n", capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("walkthrough: match3-sim failed: " + out.stderr.strip())
    return [json.loads(line) for line in out.stdout.splitlines()]


def colour(token):
    # A plain piece or a bomb of a colour; collectibles, holes and the colour bomb match nothing.
    return token[0] if token and token[0] in COLOURS else None


def line_length(grid, x, y):
    w, h = len(grid[0]), len(grid)
    c = grid[y][x]
    if c is None:
        return 0
    best = 0
    for dx, dy in ((1, 0), (0, 1)):
        n = 1
        for s in (1, -1):
            k = 1
            while 0 <= x + s * k * dx < w and 0 <= y + s * k * dy < h and grid[y + s * k * dy][x + s * k * dx] == c:
                n += 1
                k += 1
        best = max(best, n)
    return best if best >= 3 else 0


def best_swap(rows):
    # Rows come from the top; the game counts y from the bottom.
    grid = [[colour(t.split(":")[0]) for t in row.split()] for row in reversed(rows)]
    w, h = len(grid[0]), len(grid)
    best, choice = 0, None
    for x in range(w):
        for y in range(h):
            for x2, y2 in ((x + 1, y), (x, y + 1)):
                if x2 >= w or y2 >= h or grid[y][x] is None or grid[y2][x2] is None:
                    continue
                grid[y][x], grid[y2][x2] = grid[y2][x2], grid[y][x]
                score = line_length(grid, x, y) + line_length(grid, x2, y2)
                grid[y][x], grid[y2][x2] = grid[y2][x2], grid[y][x]
                if score > best:
                    best, choice = score, (x, y, x2, y2)
    return choice


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    sim, campaign, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    script = []
    for number in sys.argv[4:]:
        script += ["level " + number] if not script else ["next"]
        for attempt in range(8):
            script += ["begin", "wait 2"]
            while True:
                events = run(sim, campaign, seed, script + ["dump"])
                results = [e for e in events if e["event"] == "result"]
                if len(results) > sum(1 for s in script if s in ("next", "retry")):
                    break
                swap = best_swap(events[-1]["rows"])
                if swap is None:
                    sys.exit("walkthrough: no swap on the board")
                script += ["swap %d %d %d %d" % swap, "wait 3"]
            script += ["wait 2"]
            if results[-1]["winner"]:
                break
            script += ["retry"]
        else:
            sys.exit("walkthrough: level %s was not won" % number)
    print("\n".join(script))


if __name__ == "__main__":
    main()
