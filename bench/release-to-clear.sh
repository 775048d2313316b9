#!/usr/bin/env bash
# How long a swap takes to answer, as a player sees it: in the window, under
# Xvfb, from the mouse-up of a drag that makes a line to the first change at
# a cell of that line which the swap does not move (its piece popping, or
# gone). The drag, the release and the watching are the X side's
# (bench/window_probe.cpp); the cells are found where the window lays them
# out (bench/cell_points), and the swap on the board the level deals with
# the seed (match3-sim play). Prints the median over the rounds, and each.
#   bench/release-to-clear.sh [--match3 PROGRAM] [--rounds N] [--level FILE] [--seed N]
# Default: the campaign's first level, seed 1, 5 rounds, build/release.
# Needs: apt-get install xvfb xdotool (and the X11, XTest and libpng headers).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
match3=$build/match3
rounds=5
level=levels/campaign/level01.json
seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --match3) match3="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --level) level="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release-to-clear.sh: unknown argument \"$1\" (try --help)" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool c++ python3; do
  command -v "$tool" > /dev/null || { echo "release-to-clear.sh: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
for program in "$match3" "$build/tools/sim/match3-sim" "$build/bench/cell_points"; do
  [ -x "$program" ] || { echo "release-to-clear.sh: $program is missing (build the release preset)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The swap: the first one, in the order of the cells, that makes a line on
# the board the seed deals, and a cell of that line that stays where it is.
printf 'begin\nwait 3\ndump\n' > "$work/dump.txt"
"$build/tools/sim/match3-sim" play "$level" --seed "$seed" --script "$work/dump.txt" > "$work/trace.txt"
read -r x1 y1 x2 y2 wx wy < <(python3 - "$work/trace.txt" <<'EOF'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if '"board"' in l][-1]["rows"]
grid = [r.split(" ") for r in reversed(rows)]  # grid[y][x], y up
h, w = len(grid), len(grid[0])
colour = lambda t: t[0] if t and t[0] in "BCGIMPORTYW" and len(t) == 1 else None
def line_through(g, x, y):
    c = colour(g[y][x])
    if not c:
        return []
    for dx, dy in ((1, 0), (0, 1)):
        run = [(x, y)]
        for s in (1, -1):
            i = 1
            while 0 <= x + s * i * dx < w and 0 <= y + s * i * dy < h and colour(g[y + s * i * dy][x + s * i * dx]) == c:
                run.append((x + s * i * dx, y + s * i * dy))
                i += 1
        if len(run) >= 3:
            return run
    return []
for y in range(h):
    for x in range(w):
        for dx, dy in ((1, 0), (0, 1)):
            x2, y2 = x + dx, y + dy
            if x2 >= w or y2 >= h or not colour(grid[y][x]) or not colour(grid[y2][x2]):
                continue
            g = [row[:] for row in grid]
            g[y][x], g[y2][x2] = g[y2][x2], g[y][x]
            for cx, cy in ((x, y), (x2, y2)):
                still = [c for c in line_through(g, cx, cy) if c not in ((x, y), (x2, y2))]
                if still:
                    print(x, y, x2, y2, *still[0])
                    sys.exit(0)
sys.exit("release-to-clear.sh: no swap makes a line on the dealt board")
EOF
)
echo "swap ($x1, $y1)-($x2, $y2), watching ($wx, $wy)" >&2

# The same points in the window of 540 x 960.
points=$("$build/bench/cell_points" "$level" 540 960 "$seed" "$x1" "$y1" "$x2" "$y2" "$wx" "$wy")
read -r _ bx by <<< "$(grep '^begin' <<< "$points")"
mapfile -t cells < <(grep '^cell' <<< "$points" | awk '{print $4, $5}')

c++ -O2 -std=c++17 bench/window_probe.cpp -o "$work/probe" -lX11 -lXtst -lpng
export HOME="$work/home" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 600x1000x24 -br -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "release-to-clear.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

: > "$work/figures.txt"
for round in $(seq "$rounds"); do
  line=$("$work/probe" first-frame "$match3" --level "$level" --seed "$seed" 2>> "$work/match3.log") ||
    { echo "release-to-clear.sh: the window showed nothing" >&2; tail -5 "$work/match3.log" >&2; exit 1; }
  read -r pid _ <<< "$line"
  # Where the window stands on the screen.
  eval "$(xdotool search --sync --pid "$pid" | head -1 | xargs xdotool getwindowgeometry --shell)"
  at() { read -r px py <<< "$1"; echo $((X + px)) $((Y + py)); }
  sleep 1.5
  xdotool mousemove $((X + bx)) $((Y + by)) click 1
  sleep 3
  ms=$("$work/probe" release-to-clear $(at "${cells[0]}") $(at "${cells[1]}") $(at "${cells[2]}"))
  echo "round $round of $rounds: $ms ms" >&2
  echo "$ms" >> "$work/figures.txt"
  kill "$pid"
  while kill -0 "$pid" 2> /dev/null; do sleep 0.05; done
done
median=$(sort -g "$work/figures.txt" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "release to clear: $median ms (median of $rounds rounds; $level, seed $seed)"
