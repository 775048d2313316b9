#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
#   scripts/bootstrap.sh [fuzz]    fuzz: also clang-14 and its libFuzzer and sanitizer run-times
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
          libgoogle-perftools-dev libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev)
[ "${1:-}" = "fuzz" ] && packages+=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
