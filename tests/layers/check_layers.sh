#!/usr/bin/env bash
# The layer rule, checked on every include of the source tree:
#   - platform/ (the engine and its back ends) includes nothing from above it;
#   - the game's folders include nothing from above them: play/ (what the
#     programs share) and the programs (app/, tools/);
#   - inside the game, a folder includes only itself and the folders below
#     it: shared -> fx -> pieces -> board -> hud -> game;
#   - only platform/sdl, its tests (tests/platform/sdl) and app/ include SDL.
# Prints each wrong include as FILE:LINE: what is wrong, and fails if any.
#   tests/layers/check_layers.sh [ROOT]     check the tree at ROOT (default: this checkout)
#   tests/layers/check_layers.sh --self-test   show that a wrong include fails
set -uo pipefail

check() {
  local root="$1" failures=0 file rel line number text target top
  # Folders that hold no code of the game's layers.
  local -A programs=([play]=1 [app]=1 [tools]=1)
  local -A skip=([tests]=1 [bench]=1 [levels]=1 [scripts]=1)
  # The game's folders from the bottom up (the order of game/CMakeLists.txt).
  local -A rank=([shared]=1 [fx]=2 [pieces]=3 [board]=4 [hud]=5 [game]=6)
  while IFS= read -r file; do
    rel="${file#"$root"/}"
    top="${rel%%/*}"
    while IFS=: read -r number text; do
      [ -n "$number" ] || continue
      [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]*)[\>\"] ]] || continue
      target="${BASH_REMATCH[1]}"
      local first="${target%%/*}"
      if [[ "$target" =~ ^(SDL2/)?SDL[A-Za-z0-9_]*\.h$ ]]; then
        if [[ "$rel" != platform/sdl/* && "$rel" != tests/platform/sdl/* && "$rel" != app/* ]]; then
          echo "$rel:$number: includes SDL ($target); only platform/sdl and app/ may"
          failures=$((failures + 1))
        fi
        continue
      fi
      # Project headers are named from the root: "folder/...". Anything else
      # (the standard library, nlohmann, gtest) is not ours to judge.
      [[ "$target" == */* && -d "$root/$first" ]] || continue
      if [[ "$rel" == platform/* && "$first" != platform ]]; then
        echo "$rel:$number: includes $target; platform/ includes only platform/"
        failures=$((failures + 1))
      elif [[ -z "${programs[$top]:-}" && -z "${skip[$top]:-}" && "$top" != platform && -n "${programs[$first]:-}" ]]; then
        echo "$rel:$number: includes $target; the game includes nothing from play/ or the programs"
        failures=$((failures + 1))
      elif [[ -n "${rank[$top]:-}" && -n "${rank[$first]:-}" && "${rank[$first]}" -gt "${rank[$top]}" ]]; then
        echo "$rel:$number: includes $target; $top/ sits below $first/ (shared, fx, pieces, board, hud, game)"
        failures=$((failures + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file")
  done < <(find "$root" \( -path "$root/build*" -o -path "$root/.*" -o -name node_modules \) -prune -o \
                -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print | sort)
  if ((failures)); then
    echo "$failures wrong include(s)"
    return 1
  fi
  echo "layers ok"
}

self_test() {
  local dir
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' RETURN
  mkdir -p "$dir"/play "$dir"/platform/core "$dir"/platform/sdl "$dir"/shared "$dir"/fx "$dir"/pieces "$dir"/game "$dir"/board \
           "$dir"/hud "$dir"/app/desktop "$dir"/tools/sim
  printf '#include "platform/core/Engine.h"\n#include <vector>\n' > "$dir/platform/core/Good.cpp"
  printf '#include <SDL.h>\n' > "$dir/platform/sdl/Good.cpp"
  printf '#include <SDL.h>\n#include "game/Types.h"\n' > "$dir/app/desktop/main.cpp"
  printf '#include "game/Types.h"\n' > "$dir/tools/sim/Good.cpp"
  printf '#include "board/Board.h"\n' > "$dir/platform/core/Bad.cpp"
  printf '  #  include "play/Script.h"\n' > "$dir/platform/sdl/Bad.h"
  printf '#include <SDL2/SDL_ttf.h>\n' > "$dir/game/Bad.cpp"
  printf '#include "play/Trace.h"\n' > "$dir/board/Bad.cpp"
  printf '#include "shared/SharedTypes.h"\n#include "pieces/GamePiece.h"\n#include "fx/SoundManager.h"\n' > "$dir/board/Good.cpp"
  printf '#include "board/Board.h"\n#include "hud/UIManager.h"\n' > "$dir/game/Good.cpp"
  printf '#include "game/GameManager.h"\n' > "$dir/board/Up.cpp"
  printf '#include "board/Board.h"\n' > "$dir/pieces/Up.h"
  printf '#include "pieces/GamePiece.h"\n' > "$dir/fx/Up.cpp"
  printf '#include "game/Campaign.h"\n' > "$dir/hud/Up.cpp"
  local out expected
  out=$(check "$dir")
  expected="board/Bad.cpp:1: includes play/Trace.h; the game includes nothing from play/ or the programs
board/Up.cpp:1: includes game/GameManager.h; board/ sits below game/ (shared, fx, pieces, board, hud, game)
fx/Up.cpp:1: includes pieces/GamePiece.h; fx/ sits below pieces/ (shared, fx, pieces, board, hud, game)
game/Bad.cpp:1: includes SDL (SDL2/SDL_ttf.h); only platform/sdl and app/ may
hud/Up.cpp:1: includes game/Campaign.h; hud/ sits below game/ (shared, fx, pieces, board, hud, game)
pieces/Up.h:1: includes board/Board.h; pieces/ sits below board/ (shared, fx, pieces, board, hud, game)
platform/core/Bad.cpp:1: includes board/Board.h; platform/ includes only platform/
platform/sdl/Bad.h:1: includes play/Script.h; platform/ includes only platform/
8 wrong include(s)"
  if [ "$out" != "$expected" ]; then
    echo "the check did not report the eight wrong includes as expected; it said:"
    echo "$out"
    return 1
  fi
  echo "self-test ok"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check "$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
fi
