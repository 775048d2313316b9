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
missing=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
scripts/web.sh
# The test's one package, at the version in the lock file.
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cd tests/web && node --test
