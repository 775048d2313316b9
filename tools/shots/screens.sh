#!/usr/bin/env bash
# The pictures of docs/screens/, taken in the window program without a
# display (SDL's offscreen driver) at a fixed frame step, so that the same
# build gives the same pictures: a level's opening, play, a cascade with its
# floating points, a bomb going off, a won level's closing message, the map
# after it, a wide and a tablet-sized screen, and a burst of six frames of
# the cascade. Each is squeezed to a palette by pngquant where it is there.
#   tools/shots/screens.sh [BUILD] [OUTDIR]     (default build/release, docs/screens)
# Needs a build (the release preset) and python3; pngquant optional.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
out="${2:-docs/screens}"
match3="$build/match3"
sim="$build/tools/sim/match3-sim"
for program in "$match3" "$sim"; do
  [ -x "$program" ] || { echo "screens.sh: $program is missing (build the release preset)" >&2; exit 2; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

squeeze() {  # FROM TO
  if command -v pngquant > /dev/null; then
    pngquant --quality 55-85 --speed 1 --strip --force --output "$2" "$1"
  else
    cp "$1" "$2"
  fi
}
# NAME SIZE SCRIPT-TEXT [MATCH3 ARGS...]: the frame after the script.
shot() {
  local name=$1 size=$2 text=$3
  shift 3
  printf '%s\n' "$text" > "$work/$name.txt"
  "$match3" --size "$size" --seed 5 --script "$work/$name.txt" --screenshot "$work/$name.png" --frames 1 "$@" > /dev/null
  squeeze "$work/$name.png" "$out/$name.png"
}

phone=405x720
level1=levels/campaign/level01.json
# Level 1 is laid out so that its first swap makes a line and a cascade.
cascade=$'begin\nwait 2\nswap 2 0 3 0'

shot 1-opening "$phone" "wait 1" --level levels/campaign/level02.json
shot 2-play "$phone" $'begin\nwait 2' --level "$level1"
shot 3-cascade "$phone" "$cascade"$'\nframes 20' --level "$level1"
bomb=$(tools/shots/bomb.py "$sim" levels/campaign/level04.json 5)
shot 4-bomb "$phone" "$bomb"$'\nframes 19' --level levels/campaign/level04.json
# A new player wins level 1 from the map; the map afterwards, from the save.
win=$(tools/shots/walkthrough.py "$sim" levels/campaign/campaign.json 5 1)
shot 5-won "$phone" "$win" --save "$work/progress.json"
shot 6-map "$phone" "wait 0.5" --save "$work/progress.json"
shot 7-wide 960x540 $'begin\nwait 2' --level "$level1"
shot 8-tablet 600x800 $'begin\nwait 2' --level levels/campaign/level07.json
# The cascade, frame by frame: the swap, the pop, the points, the fall.
for n in 4 10 16 22 30 40; do
  shot "burst-$n" 270x480 "$cascade"$'\nframes '"$n" --level "$level1"
done
du -ch "$out"/*.png | tail -1 | sed 's/\ttotal/ in all/' | sed "s|^|screens.sh: $out: |"
