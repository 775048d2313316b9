#!/usr/bin/env bash
# Installs what is missing, builds, and plays the default level in a window.
# Without a display it checks the level headless instead.
#   scripts/play.sh [LEVEL]
set -euo pipefail
cd "$(dirname "$0")/.."
level="${1:-levels/test/scored.json}"
[ -f "$level" ] || level="levels/demo.json"
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${MATCH3_JOBS:-$(nproc)}"
if [ -x build/release/match3 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/release/match3 --level "$level"
fi
echo "No display (or no SDL build): checking the level headless instead."
exec build/release/tools/sim/match3-sim check "$level"
