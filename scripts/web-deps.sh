#!/usr/bin/env bash
# Builds the browser versions of SDL2, freetype, SDL2_ttf and SDL2_image
# (stb back end) from Debian's source packages with emcmake, into
# build/web-deps/prefix. Emscripten's own SDL ports download at build time,
# which our machines cannot do. The build is kept until a source package's
# version, the compiler or the recipe below changes.
#   scripts/web-deps.sh            build if anything changed
#   scripts/web-deps.sh --force    build again from the sources
# MATCH3_JOBS sets the number of build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
force=0
for arg in "$@"; do
  case "$arg" in
    --force) force=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web-deps.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
  esac
done
jobs="${MATCH3_JOBS:-$(nproc)}"
deps="$root/build/web-deps"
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

versions=""
if apt-get "${apt_opts[@]}" update >"$apt_dir/update.log" 2>&1; then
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
# Raise the recipe number when a change below alters what gets built.
recipe=1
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
   apt-get "${apt_opts[@]}" source "$s" >"$deps/work/source-$s.log" 2>&1 ||
     { echo "web-deps.sh: could not fetch the source of $s, see $deps/work/source-$s.log" >&2; exit 1; }
 done)
srcdir() { find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Keeps the host's pkg-config files and headers out: only the prefix counts.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

build() {  # name source-dir cmake-options...
  local name="$1" src="$2"; shift 2
  local t=$SECONDS log="$deps/work/$name.log"
  echo "  $name: configuring"
  emcmake cmake -S "$src" -B "$deps/work/$name" "${common[@]}" "$@" >"$log" 2>&1 ||
    { echo "web-deps.sh: $name did not configure, see $log" >&2; exit 1; }
  echo "  $name: building"
  cmake --build "$deps/work/$name" -j"$jobs" >>"$log" 2>&1 && cmake --install "$deps/work/$name" >>"$log" 2>&1 ||
    { echo "web-deps.sh: $name did not build, see $log" >&2; exit 1; }
  echo "  $name: done in $((SECONDS - t)) s"
}

build SDL2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
build freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build SDL2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON
build SDL2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_INSTALL=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# The static SDL2_ttf and SDL2_image install no pkg-config files; the game finds its libraries through them.
mkdir -p "$prefix/lib/pkgconfig"
pc() {  # name library version requires extra-libs
  cat > "$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for the browser build
Version: $3
Requires: $4
Libs: -L\${libdir} -l$2 $5
Cflags: -I\${includedir}/SDL2
PC
}
version_of() { local v="${versions#*$1=}"; echo "${v%% *}"; }
pc SDL2_ttf SDL2_ttf "$(version_of libsdl2-ttf)" sdl2 "-lfreetype"
pc SDL2_image SDL2_image "$(version_of libsdl2-image)" sdl2 ""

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
