#!/usr/bin/env bash
# Records the golden traces and the bot summary again. Run it only for a change
# that is meant to alter play, and say in its commit which traces changed and why.
#   tests/golden/regenerate.sh [MATCH3_SIM]
set -euo pipefail
cd "$(dirname "$0")/../.."
sim="${1:-build/debug/tools/sim/match3-sim}"
g=tests/golden
for level in scored timed collected; do
  for seed in 1 7; do
    "$sim" play "levels/test/$level.json" --seed "$seed" --script "$g/swaps.script" --check > "$g/$level-$seed.trace"
  done
done
"$sim" play levels/test/timed.json --seed 3 --script "$g/end.script" --check > "$g/timed-end.trace"
"$sim" play levels/test/flow.json --seed 1 --script "$g/end.script" > "$g/flow-end.trace"
"$sim" bot levels/test/scored.json --plays 50 --seed 1 --json "$g/bot-scored-50.json" > /dev/null 2>&1
