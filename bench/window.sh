#!/usr/bin/env bash
# Our window game beside Debian's gweled, another match-3 game, under one
# Xvfb, taking turns: time to the first frame, CPU idle on the opening screen,
# CPU in play (a swap of neighbouring cells every half second), peak
# resident memory; CPU while the player thinks on a board (a moves level, a
# timed level, a level with its hint pulsing, and gweled's board); the time
# from the first frame that changes after a still screen to the next one;
# medians over the rounds and our figures over gweled's.
#   bench/window.sh [--match3 PROGRAM] [--rounds N] [--idle SECONDS] [--play SECONDS]
# Ours plays levels/test/scored.json with seed 1, and thinks on it, on the
# campaign's level 3 (timed, its time-bonus pieces glowing) and level 1 (its
# hint pulsing after 5 s without a touch).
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
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
    start_at 300 690
    sleep 2
    play_cpu=$(cpu_over "$pid" "$play" swaps drag "$play" 111 284 54 8 9)
  else
    # "Normal" on the welcome screen, then the 8 x 8 board of 48-pixel cells.
    start_at 51 178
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

# Clicks at X Y until the screen answers (a click right after the window
# shows is now and then lost under Xvfb).
start_at() {
  for _ in 1 2 3 4 5; do
    xdotool mousemove "$1" "$2" click 1
    [ "$("$work/probe" changes 0.4 | wc -l)" -gt 0 ] && return 0
  done
  echo "window.sh: nothing answered a click at $1 $2" >&2
  return 1
}

# CPU while the player thinks: PROGRAM ARGS started, its start control (or
# gweled's "Normal") clicked at X Y, WAIT seconds without a touch, then the
# CPU over the next --idle seconds. Prints the figure. With TAP "tap", a tap
# below the board 3 s after the start hides a first-time tip (a player who
# has read it; its hand moves until the first touch) and WAIT counts from it.
think() {
  local x=$1 y=$2 wait=$3 tap=$4 pid ms line
  shift 4
  for _ in $(seq 50); do
    line=$("$work/probe" first-frame "$@" 2>> "$work/think.log") && break
    line=
    sleep 0.2
  done
  [ -n "$line" ] || { echo "window.sh: $1 showed nothing" >&2; exit 1; }
  read -r pid ms <<< "$line"
  sleep 2
  start_at "$x" "$y"
  if [ "$tap" = tap ]; then
    sleep 3
    xdotool mousemove 300 975 click 1
  fi
  sleep "$wait"
  cpu_over "$pid" "$idle" sleep_for "$idle"
  kill "$pid"
  while kill -0 "$pid" 2> /dev/null; do sleep 0.05; done
  sleep 0.5
}

# From the first changed frame after a still screen (a drag begun after 1.5 s
# without a touch) to the next frame, in milliseconds: the median of six.
second_frame() {
  local pid ms line gaps=() i c r probe
  line=$("$work/probe" first-frame "$match3" --level levels/test/scored.json --seed 1 2>> "$work/think.log") || exit 1
  read -r pid ms <<< "$line"
  sleep 2
  start_at 300 690
  sleep 2.5
  for i in 1 2 3 4 5 6; do
    "$work/probe" changes 1.5 > "$work/changes" &
    probe=$!
    sleep 0.3
    c=$((RANDOM % 7)) r=$((RANDOM % 8))
    xdotool mousemove $((111 + c * 54)) $((284 + r * 54)) mousedown 1 sleep 0.05 \
      mousemove $((111 + (c + 1) * 54)) $((284 + r * 54)) sleep 0.05 mouseup 1
    wait "$probe"
    gaps+=("$(awk 'NR == 1 { a = $1 } NR == 2 { printf "%.1f", $1 - a }' "$work/changes")")
    sleep 1.5
  done
  kill "$pid"
  while kill -0 "$pid" 2> /dev/null; do sleep 0.05; done
  printf '%s\n' "${gaps[@]}" | median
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

# The campaign's start control sits lower than the fixture's, in a 540 x 960
# window centred on the screen.
: > "$work/think.txt"
for round in $(seq "$rounds"); do
  echo "round $round of $rounds: thinking on a board" >&2
  # The campaign's screen fades clear and deals in about 2.5 s; the hint
  # shows 5 s after the board has come to rest, or after the touch that hides
  # a first-time tip.
  moves=$(think 300 690 3 - "$match3" --level levels/test/scored.json --seed 1)
  timed=$(think 300 720 2 tap "$match3" --level levels/campaign/level03.json --seed 1)
  hint=$(think 300 720 6 tap "$match3" --level levels/campaign/level01.json --seed 1)
  board=$(think 51 178 3 - "$gweled")
  gap=$(second_frame)
  echo "$moves $timed $hint $board $gap" >> "$work/think.txt"
done

column_median() { awk -v k="$2" '{print $k}' "$work/$1.txt" | median; }
printf '%-22s %12s %12s %10s\n' "" match3 gweled ratio
for row in "1:first frame (ms)" "2:idle CPU (%)" "3:in play CPU (%)" "4:peak RSS (MB)"; do
  k=${row%%:*} label=${row#*:}
  a=$(column_median match3 "$k") b=$(column_median gweled "$k")
  if [ "$k" = 4 ]; then a=$(awk -v v="$a" 'BEGIN { printf "%.1f", v / 1024 }'); b=$(awk -v v="$b" 'BEGIN { printf "%.1f", v / 1024 }'); fi
  printf '%-22s %12s %12s %10s\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0) }')"
done
board_idle=$(column_median think 4)
for row in "1:thinking, moves (%)" "2:thinking, timed (%)" "3:thinking, hint (%)"; do
  k=${row%%:*} label=${row#*:}
  a=$(column_median think "$k")
  printf '%-22s %12s %12s %10s\n' "$label" "$a" "$board_idle" "$(awk -v a="$a" -v b="$board_idle" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0) }')"
done
printf '%-22s %12s\n' "second frame (ms)" "$(column_median think 5)"
echo "(medians of $rounds rounds; $idle s idle, $play s in play; per-round figures: first idle play rss," >&2
echo " then thinking on the moves, timed and hint levels and on gweled's board, and the second frame)" >&2
paste -d' ' <(sed 's/^/match3 /' "$work/match3.txt") >&2
paste -d' ' <(sed 's/^/gweled /' "$work/gweled.txt") >&2
paste -d' ' <(sed 's/^/thinking /' "$work/think.txt") >&2
