#!/usr/bin/env bash
# Builds the browser versions of SDL2, freetype, SDL2_ttf and SDL2_image
# (stb back end) from Debian's source packages with emcmake and our own
# CMakeLists (scripts/web-deps/), into build/web-deps/prefix. Emscripten's
# own SDL ports download at build time, which our machines cannot do. The
# build is kept until a source package's version, the compiler or the
# recipe (this script and scripts/web-deps/) changes.
#   scripts/web-deps.sh            build if anything changed
#   scripts/web-deps.sh --force    build again from the sources
# MATCH3_JOBS sets the number of build jobs (default: the number of cores);
# MATCH3_WEB_DEPS another folder for the build (one kept between clones).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
force=0
for arg in "$@"; do
  case "$arg" in
    --force) force=1 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web-deps.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
  esac
done
jobs="${MATCH3_JOBS:-$(nproc)}"
deps="${MATCH3_WEB_DEPS:-$root/build/web-deps}"
prefix="$deps/prefix"
apt_dir="$deps/apt"
sources=(libsdl2 freetype libsdl2-ttf libsdl2-image)

# Debian's emscripten runs its JavaScript tools with the node modules Debian keeps.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# A private apt: the machine's archive with deb-src lines, its own lists and cache.
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
python3 scripts/apt-src-lines.py > "$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Dir::Cache::archives=$apt_dir/cache/archives" -o "APT::Sandbox::User=root" -q)

# The archive is across the network, which now and then drops a download:
# each fetch is tried three times, and a last failure shows the log's end.
try3() {  # log command...
  local log="$1" try; shift
  for try in 1 2 3; do
    "$@" >"$log" 2>&1 && return 0
    [ "$try" = 3 ] || { echo "web-deps.sh: '$*' failed (try $try of 3), trying again" >&2; sleep $((try * 10)); }
  done
  tail -n 5 "$log" | sed 's/^/  | /' >&2
  return 1
}

versions=""
if try3 "$apt_dir/update.log" apt-get "${apt_opts[@]}" update; then
  for s in "${sources[@]}"; do
    v=$(apt-cache "${apt_opts[@]}" showsrc "$s" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)
    [ -n "$v" ] || { echo "web-deps.sh: no source package '$s' in $apt_dir/sources.list" >&2; exit 1; }
    versions+="$s=$v "
  done
elif [ -f "$deps/stamp" ]; then
  echo "web-deps.sh: cannot reach the archive (see $apt_dir/update.log); keeping the build in $prefix" >&2
  exit 0
else
  echo "web-deps.sh: apt-get update failed, see $apt_dir/update.log" >&2
  exit 1
fi
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
# The recipe: this script's build steps and the libraries' CMakeLists, so a
# change to either builds them again.
recipe=$(cat "$0" scripts/web-deps/CMakeLists.txt scripts/web-deps/freetype/*.h | sha256sum | cut -c1-16)
stamp="$versions nlohmann-json3-dev=$json_version emcc=$(emcc -dumpversion) recipe=$recipe"
if [ "$force" = 0 ] && [ -f "$deps/stamp" ] && [ "$(cat "$deps/stamp")" = "$stamp" ]; then
  echo "Browser libraries are up to date in $prefix"
  exit 0
fi

echo "Building the browser libraries: $versions"
start=$SECONDS
rm -rf "$deps/src" "$deps/work" "$prefix" "$deps/stamp"
mkdir -p "$deps/src" "$deps/work" "$prefix"
(cd "$deps/src" && for s in "${sources[@]}"; do
   try3 "$deps/work/source-$s.log" apt-get "${apt_opts[@]}" source "$s" ||
     { echo "web-deps.sh: could not fetch the source of $s, see $deps/work/source-$s.log" >&2; exit 1; }
 done)
srcdir() { find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Keeps the host's pkg-config files and headers out: only the prefix counts.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
# One build of all four from scripts/web-deps/CMakeLists.txt, which skips the
# libraries' own configure checks (minutes of links under emcc).
t=$SECONDS log="$deps/work/libraries.log"
echo "  configuring"
emcmake cmake -S scripts/web-deps -B "$deps/work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL2_SOURCE="$(srcdir libsdl2)" -DFREETYPE_SOURCE="$(srcdir freetype)" \
  -DSDL2_TTF_SOURCE="$(srcdir libsdl2-ttf)" -DSDL2_IMAGE_SOURCE="$(srcdir libsdl2-image)" >"$log" 2>&1 ||
  { echo "web-deps.sh: the libraries did not configure, see $log" >&2; exit 1; }
echo "  building with $jobs jobs"
cmake --build "$deps/work/build" -j"$jobs" >>"$log" 2>&1 && cmake --install "$deps/work/build" >>"$log" 2>&1 ||
  { echo "web-deps.sh: the libraries did not build, see $log" >&2; exit 1; }
echo "  built in $((SECONDS - t)) s"

# The game finds its libraries through pkg-config.
mkdir -p "$prefix/lib/pkgconfig"
pc() {  # name library version requires extra-libs cflags
  cat > "$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for the browser build
Version: $3
Requires: $4
Libs: -L\${libdir} -l$2 $5
Cflags: $6
PC
}
version_of() { local v="${versions#*$1=}"; v="${v%% *}"; echo "${v%%+*}"; }
pc sdl2 SDL2 "$(version_of libsdl2)" "" "" "-I\${includedir}/SDL2"
pc freetype2 freetype "$(version_of freetype)" "" "" "-I\${includedir}/freetype2"
pc SDL2_ttf SDL2_ttf "$(version_of libsdl2-ttf)" "sdl2 freetype2" "" "-I\${includedir}/SDL2"
pc SDL2_image SDL2_image "$(version_of libsdl2-image)" sdl2 "" "-I\${includedir}/SDL2"

# nlohmann-json is header-only: the host's headers and a package config that CMake finds in the prefix.
mkdir -p "$prefix/include" "$prefix/lib/cmake/nlohmann_json"
cp -r /usr/include/nlohmann "$prefix/include/"
cat > "$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<'CM'
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
CM
cat > "$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<CM
set(PACKAGE_VERSION "${json_version%%-*}")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
CM

# The sources are large and every later run starts from them afresh.
rm -rf "$deps/src"
echo "$stamp" > "$deps/stamp"
echo "Browser libraries built in $((SECONDS - start)) s into $prefix"
