#!/usr/bin/env bash
# Screenshots of the campaign's extra rules at work, from the small levels in
# levels/shots/: two bombs going off together, the finale, a cage breaking,
# two first-time tips, a chapter's celebration and the campaign's end. Needs a
# build with the window program; runs without a display.
#   tools/shots/rules.sh OUTDIR [BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:?give a folder for the screenshots}"
build="${2:-build/debug}"
mkdir -p "$out"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
shot() {  # NAME SEED SCRIPT-TEXT ARGS...
  local name=$1 seed=$2 script=$3
  shift 3
  printf '%s\n' "$script" > "$out/$name.script"
  "$build/match3" --seed "$seed" --script "$out/$name.script" --screenshot "$out/$name.png" "$@"
}
shot combo 4 $'begin\nwait 2\nswap 2 3 3 3\nwait 0.45' --level levels/shots/combo.json
shot finale 3 $'begin\nwait 2\nswap 2 0 3 0\nwait 5.4' --level levels/shots/finale.json
shot cage 4 $'begin\nwait 2\nswap 2 0 2 1\nwait 0.4' --level levels/shots/cages.json
shot tip-swap 4 $'begin\nwait 2.3' --level levels/campaign/level01.json
shot tip-color-bomb 4 $'begin\nwait 2.3' --level levels/campaign/level06.json
win=$'begin\nwait 2\nswap 2 0 3 0\nwait 14\nwait 1.5\nnext\nwait 1.2'
shot chapter 3 $'level 1\n'"$win" --campaign levels/shots/chapters.json
shot campaign-complete 3 $'level 1\n'"$win"$'\nnext\n'"$win" --campaign levels/shots/chapters.json
echo "screenshots in $out"
