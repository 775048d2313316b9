#!/usr/bin/env bash
# Measures the search bot on a release build: 1,000 games of a 9 x 10 level,
# and the campaign's curve check (all three bots), each with its wall and CPU
# time. With fewer plays than the check's 2,401 it also gives the CPU time
# scaled to 2,401, as the games of a level cost alike whatever their number.
#   bench/search.sh [--plays N] [--jobs J] [--cores LIST] [--campaign FILE] [--only LIST]
#   (default 2401 plays, 8 jobs, levels/campaign/campaign.json; --cores pins the
#   run with taskset, for example 0-7)
set -euo pipefail
cd "$(dirname "$0")/.."
plays=2401 jobs=8 cores="" campaign=levels/campaign/campaign.json only=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --plays) plays="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --campaign) campaign="$2"; shift 2 ;;
    --only) only=(--only "$2"); shift 2 ;;
    *) echo "bench/search.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
sim=build/release/tools/sim/match3-sim
[ -x "$sim" ] || { echo "bench/search.sh: no $sim (cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs a command quietly; prints "WALL CPU" in seconds.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$out/time" "${pin[@]}" "$@" >"$out/stdout" 2>"$out/stderr" || {
    local rc=$?
    # The curve check exits 4 when the curve is missed: still a measurement.
    [ "$rc" = 4 ] || { cat "$out/stderr" >&2; exit "$rc"; }
  }
  tail -n 1 "$out/time" | awk '{printf "%.1f %.1f", $1, $2 + $3}'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r wall cpu <<<"$(timed "$sim" bot levels/campaign/level15.json --policy search --plays 1000 --jobs "$jobs")"
echo "1,000 search games of level 15 (9 x 10), --jobs $jobs: $wall s wall, $cpu s CPU"

read -r wall cpu <<<"$(timed "$sim" campaign "$campaign" --check-curve --plays "$plays" --jobs "$jobs" "${only[@]}")"
levels=$(grep -cE '^ *[0-9]+  ' "$out/stdout" || true)
echo "curve check of $campaign ($levels levels, three bots, $plays plays), --jobs $jobs: $wall s wall, $cpu s CPU"
if [ "$plays" != 2401 ]; then
  # Short runs leave threads idle at each level's end, so the wall time does
  # not scale; the CPU time does, and spread over the jobs it is the wall time
  # of a long run on that many free cores.
  awk -v c="$cpu" -v p="$plays" -v j="$jobs" \
    'BEGIN {s = c * 2401 / p; printf "  scaled to 2,401 plays: %.0f s CPU, %.1f min on %d free cores\n", s, s / j / 60, j}'
fi
grep -E 'misses|curve' "$out/stdout" | tail -3 || true
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
