#!/usr/bin/env bash
# Soak: plays bot games with --check on the fixture levels, at the default
# board timings and at slow ones (fillMoveTime 1.5 s, swapTime 1 s), until
# MOVES swaps have been made in all, and sums up the games, moves and
# failures of each. Not part of CI: a million moves take a while.
#   scripts/soak.sh [MOVES] [--chunk GAMES] [--seed S]
# MOVES          swaps to make in all (default 1000000), shared evenly by the
#                levels and timings
# --chunk GAMES  games per bot run (default 200); progress after each run
# --seed S       seed of the first game (default 1)
# A failed game (a broken rule, or a game that does not end) is listed with its
# seed; the script exits 1 if there was any. MATCH3_JOBS sets the build jobs
# and the bot's --jobs (default: the number of cores, at most 4).
set -euo pipefail
cd "$(dirname "$0")/.."

moves=1000000 chunk=200 seed=1
while (($#)); do
  case "$1" in
    --help|-h) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --chunk) chunk="${2:?--chunk needs a number of games}"; shift ;;
    --seed) seed="${2:?--seed needs a number}"; shift ;;
    [0-9]*) moves="$1" ;;
    *) echo "soak.sh: unknown option \"$1\" (see --help)" >&2; exit 2 ;;
  esac
  shift
done
cores=$(nproc)
jobs="${MATCH3_JOBS:-$((cores < 4 ? cores : 4))}"

scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target match3-sim
sim=build/release/tools/sim/match3-sim
work=build/soak
rm -rf "$work" && mkdir -p "$work"
cp -r levels "$work/levels"

# The slow variants: a copy of the fixture with one board timing changed, in
# a copy of the levels folder so that its includes are found.
variant() {  # LEVEL NAME FIELD VALUE
  local to="$work/levels/test/$1-$2.json"
  sed "s/\"type\": \"Board\",/\"type\": \"Board\", \"$3\": $4,/" "levels/test/$1.json" >"$to"
  grep -q "\"$3\": $4" "$to" || { echo "soak.sh: cannot set $3 in levels/test/$1.json" >&2; exit 2; }
}
configs=()
for level in scored timed collected; do
  configs+=("$level:default")
  variant "$level" fill15 fillMoveTime 1.5 && configs+=("$level:fill15")
  variant "$level" swap1 swapTime 1 && configs+=("$level:swap1")
done
share=$(((moves + ${#configs[@]} - 1) / ${#configs[@]}))

echo "soak: $moves moves with --check over ${#configs[@]} levels and timings ($share each), $jobs jobs, $chunk games a run"
started=$SECONDS total=0 failures=0
declare -A games made failed wins walls
for config in "${configs[@]}"; do
  level="${config%%:*}" timing="${config#*:}"
  file="levels/test/$level.json"
  [ "$timing" = default ] || file="$work/levels/test/$level-$timing.json"
  games[$config]=0 made[$config]=0 failed[$config]=0 wins[$config]=0
  begun=$SECONDS next=$seed
  while ((made[$config] < share)); do
    log="$work/$level-$timing-$next"
    status=0
    "$sim" bot "$file" --plays "$chunk" --seed "$next" --think 0 --check --jobs "$jobs" \
      --json "$log.json" >"$log.out" 2>"$log.err" || status=$?
    if ((status != 0)) || [ ! -s "$log.json" ]; then
      failed[$config]=$((failed[$config] + 1)) failures=$((failures + 1))
      echo "soak: $level $timing, games from seed $next: FAILED (exit $status): $(grep -m1 -v '^bot:' "$log.err" || true)"
      # A timing that keeps failing says all it has to say in a few runs.
      if ((failed[$config] >= 3)); then echo "soak: $level $timing: stopped after 3 failed runs"; break; fi
    else
      read -r n used won < <(awk '/"plays":/ {split($0, a, ":"); p = a[2] + 0}
                                  /"wins":/ {split($0, a, ":"); w = a[2] + 0}
                                  /"movesUsed":/ {m = 1; next}
                                  m && /"mean":/ {split($0, a, ":"); mu = a[2] + 0; m = 0}
                                  END {printf "%d %d %d\n", p, p * mu + 0.5, w}' "$log.json")
      games[$config]=$((games[$config] + n)) made[$config]=$((made[$config] + used)) wins[$config]=$((wins[$config] + won))
      total=$((total + used))
    fi
    next=$((next + chunk))
    echo "soak: $level $timing: ${games[$config]} games, ${made[$config]}/$share moves; $total/$moves in all, $((SECONDS - started)) s"
  done
  walls[$config]=$((SECONDS - begun))
done

echo
printf '%-10s %-8s %8s %9s %6s %9s %8s\n' level timing games moves wins failures seconds
for config in "${configs[@]}"; do
  printf '%-10s %-8s %8d %9d %6d %9d %8d\n' "${config%%:*}" "${config#*:}" "${games[$config]}" "${made[$config]}" \
    "${wins[$config]}" "${failed[$config]}" "${walls[$config]}"
done
echo "soak: $total moves in $((SECONDS - started)) s, $failures failed runs (logs in $work)"
((failures == 0))
