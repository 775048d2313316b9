#!/usr/bin/env bash
# Measures the level editor (run scripts/web.sh first) in headless Chromium
# as a tablet, by touch: the time from a one-cell change to its check on the
# screen, and 400 greedy games of a 9 x 10 level on four workers.
#   bench/editor.sh [LEVEL [WORKERS]]    (default levels/campaign/level15.json, 4)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
[ -f build/web/editor.html ] || { echo "bench/editor.sh: no build/web (run scripts/web.sh)" >&2; exit 1; }
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node bench/web/editor.mjs "$@"
