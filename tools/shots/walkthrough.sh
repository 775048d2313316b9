#!/usr/bin/env bash
# Screenshots of a new player's first steps through the campaign: the map on
# a fresh save, level 1 won, level 2 opened with the stars saved, and the map
# after a restart. Needs a build (scripts/test.sh or scripts/play.sh) and
# python3; runs without a display.
#   tools/shots/walkthrough.sh OUTDIR [BUILD] [SEED]
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:?give a folder for the screenshots}"
build="${2:-build/debug}"
seed="${3:-5}"
match3="$build/match3"
sim="$build/tools/sim/match3-sim"
mkdir -p "$out"
save="$out/progress.json"
rm -f "$save" "$save".bad*
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
shot() {  # NAME SCRIPT-TEXT
  printf '%s\n' "$2" > "$out/$1.script"
  "$match3" --seed "$seed" --save "$save" --script "$out/$1.script" --screenshot "$out/$1.png" --frames 2
}
# The map on a fresh machine: no save yet.
shot 1-map-fresh "wait 0.2"
rm -f "$save"
win=$(tools/shots/walkthrough.py "$sim" levels/campaign/campaign.json "$seed" 1)
shot 2-level1-won "$win"
shot 3-level2-opening "$win"$'\n'"next"$'\n'"wait 1.5"
# A restart: a new launch on the same save opens the map with level 1's stars.
shot 4-map-after-restart "wait 0.2"
cp "$save" "$out/progress-after.json"
echo "screenshots in $out"
