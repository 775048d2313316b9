#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh          debug build
#   scripts/test.sh asan     AddressSanitizer and UndefinedBehaviorSanitizer build
# MATCH3_JOBS sets the number of build and test jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
scripts/bootstrap.sh
werror=()
[ "${CI:-}" = "true" ] && werror=(-DMATCH3_WERROR=ON)
cmake --preset "$preset" "${werror[@]}" >/dev/null
cmake --build --preset "$preset" -j"${MATCH3_JOBS:-$(nproc)}"
ctest --preset "$preset" -j"${MATCH3_JOBS:-$(nproc)}"
