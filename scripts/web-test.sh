#!/usr/bin/env bash
# Builds the browser version (scripts/web.sh) and runs its tests: match3-sim
# under node against the native golden traces, and the page played by touch
# in Debian's headless Chromium as a phone. Screenshots go to build/web-test/.
#   scripts/web-test.sh
# MATCH3_JOBS sets the number of build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "") ;;
  *) echo "web-test.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
# Node's own npm comes with some node packages; Debian's where it does not.
packages=(chromium)
command -v npm >/dev/null || packages+=(npm)
scripts/install-packages.sh "${packages[@]}"
scripts/web.sh
# The test's one package, at the version in the lock file.
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cd tests/web && node --test
