#!/usr/bin/env bash
# Builds the game for phone browsers into build/web/ (the page, its scripts,
# the wasm and the level package), installing what is missing first, and
# match3-sim for node (build/web-build/tools/sim/match3-sim.js).
#   scripts/web.sh                       build
#   scripts/web.sh --serve [--port N]    build, then serve on 127.0.0.1:N (8000)
#   scripts/web.sh --serve --host 0.0.0.0   ... reachable from a phone on this network
# MATCH3_JOBS sets the number of build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
serve=0
serve_args=()
while (($#)); do
  case "$1" in
    --serve) serve=1 ;;
    --port|--host)
      [ $# -ge 2 ] || { echo "web.sh: $1 needs a value (try --help)" >&2; exit 2; }
      serve_args+=("$1" "$2"); shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
if ((${#serve_args[@]})) && [ "$serve" = 0 ]; then
  echo "web.sh: --port and --host go with --serve" >&2
  exit 2
fi

# Debian's packages: the compiler, the tools that shrink the package's sounds and font.
packages=(emscripten nodejs python3 sox fonttools cmake ninja-build pkg-config nlohmann-json3-dev libcli11-dev
          fonts-dejavu-core)
scripts/install-packages.sh "${packages[@]}"

jobs="${MATCH3_JOBS:-$(nproc)}"
# Debian's emscripten runs its JavaScript tools with the node modules Debian keeps.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
scripts/web-deps.sh

prefix="${MATCH3_WEB_DEPS:-$root/build/web-deps}/prefix"
# Only the browser libraries: pkg-config would otherwise offer the host's SDL2.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
mkdir -p build
echo "Building the browser program"
emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMATCH3_BUILD_TESTING=OFF \
  -DMATCH3_BUILD_BENCH=OFF -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >build/web-configure.log 2>&1 ||
  { cat build/web-configure.log >&2; echo "web.sh: the browser build did not configure" >&2; exit 1; }
cmake --build build/web-build -j"$jobs" --target match3-web match3-editor match3-sim
python3 scripts/web-package.py build/web-build build/web

if [ "$serve" = 1 ]; then
  exec python3 scripts/web-serve.py build/web "${serve_args[@]}"
fi
