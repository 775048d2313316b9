#!/usr/bin/env bash
# Our window game beside Debian's gweled, another match-3 game, under one
# Xvfb, taking turns: time to the first frame, CPU idle on the opening screen,
# CPU in play (a swap of neighbouring cells every half second), peak
# resident memory; medians over the rounds and our figure over gweled's.
#   bench/window.sh [--match3 PROGRAM] [--rounds N] [--idle SECONDS] [--play SECONDS]
# Ours plays levels/test/scored.json with seed 1.
# Needs: apt-get install xvfb xdotool gweled (and the X11, XTest and libpng headers).
# Both programs get the same silent sound device (ALSA's null device): gweled
# does not start without one.
set -euo pipefail
cd "$(dirname "$0")/.."

match3=build/release/match3
rounds=3
idle=10
play=10
while [ $# -gt 0 ]; do
  case "$1" in
    --match3) match3="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --play) play="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "window.sh: unknown argument \"$1\" (try --help)" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool c++; do
  command -v "$tool" > /dev/null || { echo "window.sh: $tool is missing (apt-get install xvfb xdotool gweled)" >&2; exit 2; }
done
gweled=/usr/games/gweled
[ -x "$gweled" ] || { echo "window.sh: $gweled is missing (apt-get install gweled)" >&2; exit 2; }
[ -x "$match3" ] || { echo "window.sh: $match3 is missing (build the release preset, or give --match3)" >&2; exit 2; }

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

c++ -O2 -std=c++17 bench/window_probe.cpp -o "$work/probe" -lX11 -lXtst -lpng
export HOME="$work/home"
mkdir -p "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"

# A screen as tall as our window, black behind the windows (the probe waits
# for the first pixel that is not).
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 600x1000x24 -br -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core over the next SECONDS, running COMMAND meanwhile.
cpu_over() {
  local pid=$1 seconds=$2 before after
  shift 2
  before=$(cpu_ticks "$pid")
  "$@"
  after=$(cpu_ticks "$pid")
  awk -v a="$before" -v b="$after" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) * 100 / t / s }'
}
sleep_for() { sleep "$1"; }

# Swaps of random neighbours for SECONDS: cell pitch P, first cell's centre
# at (X0, Y0) on the screen, C columns, R rows; a drag, or (gweled, which
# takes no drags) a click on each.
swaps() {
  local how=$1 seconds=$2 x0=$3 y0=$4 p=$5 cols=$6 rows=$7 end c r dx dy up
  end=$(($(date +%s%N) + seconds * 1000000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    c=$((RANDOM % (cols - 1))) r=$((RANDOM % (rows - 1)))
    if [ $((RANDOM % 2)) = 0 ]; then dx=1 dy=0; else dx=0 dy=1; fi
    up=
    [ "$how" = click ] && up="mouseup 1"
    xdotool mousemove $((x0 + c * p)) $((y0 + r * p)) mousedown 1 sleep 0.05 $up \
      mousemove $((x0 + (c + dx) * p)) $((y0 + (r + dy) * p)) sleep 0.05 ${up:+mousedown 1} mouseup 1
    sleep 0.4
  done
}

# One run of one program; prints "first idle play rss".
run() {
  local name=$1 pid ms idle_cpu play_cpu rss line
  shift
  for _ in $(seq 50); do
    line=$("$work/probe" first-frame "$@" 2>> "$work/$name.log") && break
    line=
    sleep 0.2
  done
  [ -n "$line" ] || { echo "window.sh: $name showed nothing (see its log below)" >&2; tail -5 "$work/$name.log" >&2; exit 1; }
  read -r pid ms <<< "$line"
  sleep 2
  idle_cpu=$(cpu_over "$pid" "$idle" sleep_for "$idle")
  if [ "$name" = match3 ]; then
    # The start button, then the 8 x 9 board of 54-pixel cells.
    xdotool mousemove 300 690 click 1
    sleep 2
    play_cpu=$(cpu_over "$pid" "$play" swaps drag "$play" 111 284 54 8 9)
  else
    # "Normal" on the welcome screen, then the 8 x 8 board of 48-pixel cells.
    xdotool mousemove 51 178 click 1
    sleep 2
    play_cpu=$(cpu_over "$pid" "$play" swaps click "$play" 24 51 48 8 8)
  fi
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  [ -n "${SHOTS:-}" ] && "$work/probe" shot "$SHOTS/$name.png"
  kill "$pid"
  while kill -0 "$pid" 2> /dev/null; do sleep 0.05; done
  sleep 0.5
  echo "$ms $idle_cpu $play_cpu $rss"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/match3.txt"
: > "$work/gweled.txt"
for round in $(seq "$rounds"); do
  echo "round $round of $rounds: match3" >&2
  run match3 "$match3" --level levels/test/scored.json --seed 1 >> "$work/match3.txt"
  echo "round $round of $rounds: gweled" >&2
  run gweled "$gweled" >> "$work/gweled.txt"
done

column_median() { awk -v k="$2" '{print $k}' "$work/$1.txt" | median; }
printf '%-22s %12s %12s %10s\n' "" match3 gweled ratio
for row in "1:first frame (ms)" "2:idle CPU (%)" "3:in play CPU (%)" "4:peak RSS (MB)"; do
  k=${row%%:*} label=${row#*:}
  a=$(column_median match3 "$k") b=$(column_median gweled "$k")
  if [ "$k" = 4 ]; then a=$(awk -v v="$a" 'BEGIN { printf "%.1f", v / 1024 }'); b=$(awk -v v="$b" 'BEGIN { printf "%.1f", v / 1024 }'); fi
  printf '%-22s %12s %12s %10s\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0) }')"
done
echo "(medians of $rounds rounds; $idle s idle, $play s in play; per-round figures: first idle play rss)" >&2
paste -d' ' <(sed 's/^/match3 /' "$work/match3.txt") >&2
paste -d' ' <(sed 's/^/gweled /' "$work/gweled.txt") >&2
