#!/usr/bin/env bash
# Measures the browser build (run scripts/web.sh first): what a first visit
# downloads (raw and gzip), in headless Chromium as a phone the time from
# navigation to the game ready to play and from the tap on "Play" to the
# first drawn frame, and the tab's CPU while idle on the opening screen. With --lighthouse also Lighthouse's mobile scores.
# Also the game's own work per frame during a colour bomb's cascade with the
# processor slowed four times; --cascade measures only that, and --profile
# FILE keeps the first cascade's CPU profile (Chromium's .cpuprofile).
#   bench/web.sh [--lighthouse]
#   bench/web.sh --cascade [--profile FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  ""|--lighthouse) ;;
  --cascade)
    case "${2:-}" in
      "") ;;
      --profile) [ -n "${3:-}" ] || { echo "web.sh: --profile needs a file (try --help)" >&2; exit 2; } ;;
      *) echo "web.sh: unknown option '$2' (try --help)" >&2; exit 2 ;;
    esac ;;
  *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
[ -f build/web/index.html ] || { echo "bench/web.sh: no build/web (run scripts/web.sh)" >&2; exit 1; }
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
if [ "${1:-}" = "--lighthouse" ]; then
  (cd bench/web && npm ci --no-audit --no-fund --loglevel=error)
fi
NODE_PATH="$PWD/tests/web/node_modules" node bench/web/measure.mjs "$@"
