#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
#   scripts/bootstrap.sh [fuzz]    fuzz: also clang-14 and its libFuzzer and sanitizer run-times
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
          libgoogle-perftools-dev libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev)
[ "${1:-}" = "fuzz" ] && packages+=(clang-14 libclang-rt-14-dev)
"$(dirname "$0")"/install-packages.sh "${packages[@]}"
