#!/usr/bin/env bash
# Installs what is missing, builds, and plays in a window: the campaign from
# its map, or one level. Without a display it checks the levels headless.
#   scripts/play.sh            the campaign (levels/campaign/campaign.json)
#   scripts/play.sh LEVEL      one level
# MATCH3_JOBS sets the number of build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
level="${1:-}"
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${MATCH3_JOBS:-$(nproc)}"
if [ -x build/release/match3 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  if [ -n "$level" ]; then exec build/release/match3 --level "$level"; fi
  exec build/release/match3
fi
echo "No display (or no SDL build): checking the levels headless instead."
if [ -n "$level" ]; then exec build/release/tools/sim/match3-sim check "$level"; fi
mapfile -t levels < <(grep -o '"\(map\|file\)": *"[^"]*"' levels/campaign/campaign.json | sed 's/.*"\([^"]*\)"$/levels\/\1/')
exec build/release/tools/sim/match3-sim check "${levels[@]}"
